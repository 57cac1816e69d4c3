#pragma once
#include "trelvo/platform/basics/Types.h"
#include "trelvo/platform/host/Picture.h"

#include <string_view>

namespace trelvo {

enum class PenMode { Copy, NotXor };

/// The device-pixel painting a platform supplies under a drawing surface:
/// a persistent image the size of the surface's inner area. Coordinates are
/// whole device pixels; the surface has already turned its user scale into them.
class PixelDevice {
public:
    virtual ~PixelDevice() = default;

    virtual int width() const = 0;
    virtual int height() const = 0;
    /// The width in pixels of the window's single-line border round the
    /// image (0 for none); it takes effect at the next resize.
    virtual void setBorder(int width) = 0;
    /// New size of the image, inside the border; what fits stays at the
    /// top-left, the rest is filled.
    virtual void resize(int width, int height, Rgb fill) = 0;
    /// Fill with a colour, then lay the background picture at the top-left.
    virtual void clear(Rgb color, const Picture* background) = 0;
    /// A round dot `diameter` pixels across centred on (x, y).
    virtual void dot(int x, int y, int diameter, Rgb color, PenMode mode) = 0;
    virtual void line(int x1, int y1, int x2, int y2, int width, Rgb color, PenMode mode) = 0;
    /// The outline of the rectangle with corners (x1, y1) and (x2, y2).
    virtual void rectangle(int x1, int y1, int x2, int y2, int width, Rgb color, PenMode mode) = 0;
    /// Text with its top-left corner at (x, y).
    virtual void text(int x, int y, std::string_view text, Rgb color) = 0;
    /// A copy of what the window shows: the persistent image inside its border.
    virtual Picture snapshot() const = 0;
};

} // namespace trelvo
