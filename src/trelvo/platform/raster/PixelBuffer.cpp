/*
 * Owns and fills the 32-bit pixel memory that raster drawing uses, and copies rectangles out of
 * it. Cutting to bounds happens in the view's area method, so fills, borders and copies pass it
 * rectangles that may hang over an edge or be empty. Sizes are checked against the image limit
 * before memory is requested, and both an excessive size and a failed allocation end in the same
 * out-of-memory error. Fills go through one run routine that picks its method by length and
 * colour.
 */
#include "trelvo/platform/raster/PixelBuffer.h"

#include "trelvo/platform/basics/Error.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <string>

namespace trelvo {

namespace {

constexpr std::size_t kAlignment = 64;
constexpr int kPixelsPerLine = kAlignment / sizeof(std::uint32_t);

[[noreturn]] void refuse(int width, int height, const std::string& why)
{
    throw PixelBuffer::outOfMemory(width, height, why);
}

const std::string& largestImage()
{
    // The 16384 x 16384 is written by hand and must change together with kMaxImagePixels.
    static const std::string text =
        "exceeds the largest image of " + std::to_string(PixelBuffer::kMaxImagePixels) + " pixels (16384 x 16384)";
    return text;
}

} // namespace

Error PixelBuffer::outOfMemory(int width, int height, const std::string& why)
{
    return Error(ErrorCategory::OutOfMemory, "Out of memory: an image of " + std::to_string(width) + " x "
                                                 + std::to_string(height) + " pixels " + why);
}

PixelView PixelView::area(int left, int top, int w, int h) const
{
    // 64 bits: a far-off rectangle must not wrap round into the view.
    const auto clampTo = [](std::int64_t v, int lo, int hi) { return static_cast<int>(std::clamp<std::int64_t>(v, lo, hi)); };
    const int x0 = clampTo(left, 0, width), y0 = clampTo(top, 0, height);
    // The lower bound x0 keeps the width from going negative. In a view 100 wide, left = -5 and w
    // = 20 give x0 = 0 and x1 = 15, so 15 columns remain.
    const int x1 = clampTo(std::int64_t{left} + std::max(0, w), x0, width);
    const int y1 = clampTo(std::int64_t{top} + std::max(0, h), y0, height);
    if (x1 == x0 || y1 == y0)
        return {nullptr, 0, 0, stride};
    return {row(y0) + x0, x1 - x0, y1 - y0, stride};
}

std::shared_ptr<PixelBuffer> PixelBuffer::allocate(int width, int height, std::ptrdiff_t alignedOffset)
{
    width = std::max(0, width);
    height = std::max(0, height);
    if (static_cast<std::int64_t>(width) * height > kMaxImagePixels)
        refuse(width, height, largestImage());
    // Rows one after another, so that a fill of many rows is one run; shifted
    // so that the aligned pixel starts a cache line.
    const std::ptrdiff_t stride = width;
    // For offset 5 the shift is 11, putting that pixel at index 16, a line start. The outer
    // remainder turns a shift of 16 into 0.
    const std::ptrdiff_t shift = (kPixelsPerLine - alignedOffset % kPixelsPerLine) % kPixelsPerLine;
    const std::size_t bytes = (static_cast<std::size_t>(stride) * height + shift) * sizeof(std::uint32_t);
    // At least one byte is requested even for an empty image, and nothrow lets the null check
    // below report failure with the image's size.
    void* memory = ::operator new(std::max<std::size_t>(bytes, 1), std::align_val_t{kAlignment}, std::nothrow);
    if (!memory)
        refuse(width, height, "cannot be allocated (" + std::to_string(bytes) + " bytes)");
    // The shifted pointer is for drawing only; the release must free the unshifted one, with the
    // alignment it was allocated with.
    auto* bits = static_cast<std::uint32_t*>(memory) + shift;
    return std::make_shared<PixelBuffer>(bits, width, height, stride, [memory] {
        ::operator delete(memory, std::align_val_t{kAlignment});
    });
}

PixelBuffer::PixelBuffer(std::uint32_t* bits, int width, int height, std::ptrdiff_t stride,
                         std::function<void()> release)
    : m_view{bits, width, height, stride}, m_release(std::move(release))
{
}

PixelBuffer::~PixelBuffer()
{
    // Calling an empty std::function throws, which would end the program from a destructor.
    if (m_release)
        m_release();
}

// A fill of a whole image is the floor of a redraw, so it must run at the
// speed of memset: a loop of 32-bit stores runs several times slower.
void fillPixelRun(std::uint32_t* p, std::size_t n, std::uint32_t rgb)
{
    const std::uint32_t value = 0xFF000000u | rgb;
    // Short runs (the rows of a pen) are cheaper stored one by one than set up for a call.
    if (n < 64) {
        for (; n > 0; --n)
            *p++ = value;
        return;
    }
    const std::uint32_t low = value & 0xFFu;
    // True when all four bytes match. The top byte is 0xFF, so only white (0xFFFFFF) qualifies;
    // black does not.
    if (value == low * 0x01010101u) {
        std::memset(p, static_cast<int>(low), n * sizeof(std::uint32_t));
        return;
    }
#if (defined(__GNUC__) || defined(__clang__)) && (defined(__x86_64__) || defined(__i386__))
    // The string store fills as fast as memset does.
    asm volatile("rep stosl" : "+D"(p), "+c"(n) : "a"(value) : "memory");
#else
    for (; n >= 16; n -= 16, p += 16)
        for (int i = 0; i < 16; ++i)
            p[i] = value;
    for (; n > 0; --n)
        *p++ = value;
#endif
}

void fillPixels(const PixelView& view, std::uint32_t rgb)
{
    if (view.width <= 0 || view.height <= 0)
        return;
    // Without gaps between rows the whole view is one run; otherwise the pixels between rows
    // belong to something else and must stay untouched.
    if (view.stride == view.width) {
        fillPixelRun(view.bits, static_cast<std::size_t>(view.width) * view.height, rgb);
        return;
    }
    for (int y = 0; y < view.height; ++y)
        fillPixelRun(view.row(y), static_cast<std::size_t>(view.width), rgb);
}

void drawBorder(const PixelView& window, int width)
{
    if (width <= 0)
        return;
    fillPixels(window.area(0, 0, window.width, width), kBorderColor);
    fillPixels(window.area(0, window.height - width, window.width, width), kBorderColor);
    // The sides leave out the rows already drawn at top and bottom. In a window too low for both,
    // the height goes negative and area makes it empty.
    fillPixels(window.area(0, width, width, window.height - 2 * width), kBorderColor);
    fillPixels(window.area(window.width - width, width, width, window.height - 2 * width), kBorderColor);
}

Picture copyPixels(const PixelView& view, int left, int top, int width, int height)
{
    Picture out;
    out.width = std::max(0, width);
    out.height = std::max(0, height);
    if (static_cast<std::int64_t>(out.width) * out.height > PixelBuffer::kMaxImagePixels)
        refuse(out.width, out.height, largestImage());
    try {
        // Starting from opaque black settles whatever the view does not cover.
        out.pixels.assign(static_cast<std::size_t>(out.width) * out.height, 0xFF000000u);
    } catch (const std::bad_alloc&) {
        refuse(out.width, out.height, "cannot be allocated for a copy");
    }
    const PixelView from = view.area(left, top, width, height);
    // Where the rectangle starts before the view, the copy moves in by as much: left = -3 and
    // width 10 fill columns 3 to 9.
    const std::int64_t dx = std::max<std::int64_t>(0, -std::int64_t{left}), dy = std::max<std::int64_t>(0, -std::int64_t{top});
    for (int y = 0; y < from.height; ++y)
        std::memcpy(out.pixels.data() + static_cast<std::size_t>(y + dy) * out.width + dx, from.row(y),
                    static_cast<std::size_t>(from.width) * sizeof(std::uint32_t));
    return out;
}

Picture copyWindowArea(const PixelView& shown, int windowWidth, int windowHeight, int border, bool clientArea,
                       int left, int top, int width, int height)
{
    if (shown.width < windowWidth || shown.height < windowHeight)
        refuse(windowWidth, windowHeight, "was never allocated for the window: there is nothing to capture");
    PixelView area = shown.area(0, 0, windowWidth, windowHeight);
    if (clientArea)
        area = area.area(border, border, area.width - 2 * border, area.height - 2 * border);
    return copyPixels(area, left, top, width, height);
}

PixelView viewOf(Picture& picture)
{
    // The view borrows the picture's storage, so resizing its pixels or destroying it leaves the
    // view dangling.
    return {picture.pixels.data(), picture.width, picture.height, picture.width};
}

} // namespace trelvo
