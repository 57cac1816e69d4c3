#pragma once
#include "trelvo/platform/basics/Error.h"
#include "trelvo/platform/host/Picture.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace trelvo {

/// A rectangle of 32-bit pixels 0xFFRRGGBB in memory someone else owns: row
/// y starts at bits + y * stride.
struct PixelView {
    std::uint32_t* bits = nullptr;
    int width = 0;
    int height = 0;
    std::ptrdiff_t stride = 0; // in pixels

    std::uint32_t* row(int y) const { return bits + static_cast<std::ptrdiff_t>(y) * stride; }
    /// The part of the view from (left, top), width x height, cut to the view.
    PixelView area(int left, int top, int width, int height) const;
};

/// The pixel memory a raster device draws into: rows of 32-bit pixels. The
/// memory is its own (rows one after another, the pixel `alignedOffset`
/// pixels from the first on a 64-byte boundary, where a fill runs fastest),
/// or the platform's (a bitmap the window system can show), handed over with
/// the call that gives it back.
class PixelBuffer {
public:
    /// Allocates width x height pixels (not cleared). Fails with an
    /// out-of-memory error when the memory cannot be had or the size exceeds
    /// kMaxImagePixels.
    static std::shared_ptr<PixelBuffer> allocate(int width, int height, std::ptrdiff_t alignedOffset = 0);
    /// Pixels the caller keeps; `release` runs when the buffer goes.
    PixelBuffer(std::uint32_t* bits, int width, int height, std::ptrdiff_t stride, std::function<void()> release);
    virtual ~PixelBuffer();
    PixelBuffer(const PixelBuffer&) = delete;
    PixelBuffer& operator=(const PixelBuffer&) = delete;

    const PixelView& view() const { return m_view; }

    /// The largest image, in pixels, that a buffer is made for: 2^28 (16384 x 16384).
    static constexpr std::int64_t kMaxImagePixels = std::int64_t{1} << 28;
    /// The error of an image of width x height pixels that cannot be had, and why.
    static Error outOfMemory(int width, int height, const std::string& why);

private:
    PixelView m_view;
    std::function<void()> m_release;
};

/// Makes the pixel memory of a raster device: width x height, the pixel
/// alignedOffset pixels from the first on a 64-byte boundary where the platform can.
using PixelBufferFactory =
    std::function<std::shared_ptr<PixelBuffer>(int width, int height, std::ptrdiff_t alignedOffset)>;

/// Fills every pixel of the view with 0xFF000000 | rgb.
void fillPixels(const PixelView& view, std::uint32_t rgb);
/// Fills `count` pixels one after another from `first`, at the speed of memset.
void fillPixelRun(std::uint32_t* first, std::size_t count, std::uint32_t rgb);

/// Copies the rectangle (left, top, width, height) of the view into a
/// picture; what lies outside the view is black.
Picture copyPixels(const PixelView& view, int left, int top, int width, int height);

/// The colour of a window's single-line border.
inline constexpr std::uint32_t kBorderColor = 0x000000;

/// Draws the single-line border of a window, `width` pixels wide (0 draws
/// nothing), round the edge of the window's pixels.
void drawBorder(const PixelView& window, int width);

/// The picture of the rectangle (left, top, width, height) of a window of
/// windowWidth x windowHeight that shows `shown` (its image inside a border
/// `border` wide): of its client area, inside the border, or of the whole
/// window. What lies outside is black.
Picture copyWindowArea(const PixelView& shown, int windowWidth, int windowHeight, int border, bool clientArea,
                       int left, int top, int width, int height);

/// A view of a picture's pixels.
PixelView viewOf(Picture& picture);

} // namespace trelvo
