#pragma once
#include "trelvo/figure/Figure.h"

#include <optional>

namespace trelvo {

/// Coordinate ranges, as the six range properties hold them.
struct Ranges {
    double Xmin = 0, Xmax = 0, Ymin = 0, Ymax = 0, Zmin = 0, Zmax = 0;
    bool operator==(const Ranges&) const = default;
};

/// The ranges that frame a figure: its points' bounding box with a margin
/// of a tenth of its largest extent on each side. A figure of one point (or
/// of coincident ones) still gets a frame around it: a tenth of the point's
/// x distance from 0, at least 1. None for a figure with no point.
std::optional<Ranges> rangesToFit(const Figure& figure);

} // namespace trelvo
