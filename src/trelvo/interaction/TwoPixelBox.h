#pragma once
#include "trelvo/figure/Geometry.h"

namespace trelvo {

class Surface;

/// The box two screen pixels around the pointer, in canvas units, measured
/// afresh from the chart each time: a position is inside when it is nearer
/// than tolX horizontally and tolY vertically, both strictly. The same
/// half-sizes frame the red square of a point mark.
struct TwoPixelBox {
    double tolX = 0;
    double tolY = 0;

    /// Measures the box on the chart's current scale and outer size; fails
    /// (division by zero, overflow) on a chart of no size.
    static TwoPixelBox measure(const Surface& chart, double twipsPerPixelX, double twipsPerPixelY);

    bool contains(const ScreenPoint& p, double x, double y) const;
};

} // namespace trelvo
