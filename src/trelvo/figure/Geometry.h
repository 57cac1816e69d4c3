#pragma once
#include "trelvo/platform/basics/Types.h"

#include <cstdint>

namespace trelvo {

/// x, y, z in model units.
struct Coord3D {
    double x = 0, y = 0, z = 0;
    bool operator==(const Coord3D&) const = default;
};

/// A position in canvas units.
struct ScreenPoint {
    double x = 0, y = 0;
    bool operator==(const ScreenPoint&) const = default;
};

/// A figure point: model coordinates, dot size in pixels, colour.
struct Point3D {
    double x = 0, y = 0, z = 0;
    std::int16_t width = 0;
    Color32 color = 0;
    bool operator==(const Point3D&) const = default;
};

/// A figure segment between two points of the point table.
struct Segment3D {
    std::int16_t p1 = 0, p2 = 0;
    std::int16_t width = 0;
    Color32 color = 0;
    bool operator==(const Segment3D&) const = default;
};

} // namespace trelvo
