/*
 * Draws the toolbox picture in memory and encodes it as a bitmap file on request. The picture
 * starts out grey and is then overdrawn with lines, each replacing what lies beneath, so the
 * drawing order decides which colour shows where edges cross.
 */
#include "trelvo/automation/ToolboxBitmap.h"

#include "trelvo/platform/raster/Bitmap.h"

#include <cstdlib>

namespace trelvo {

namespace {

constexpr std::uint32_t kGrey = 0xFFC0C0C0;
constexpr std::uint32_t kRed = 0xFFFF0000;
constexpr std::uint32_t kGreen = 0xFF008000;
constexpr std::uint32_t kBlue = 0xFF0000FF;

// Bresenham's algorithm with dy kept negative; both end points are drawn. Coordinates index the
// pixels directly and must lie inside the picture.
void line(Picture& p, int x0, int y0, int x1, int y1, std::uint32_t color)
{
    const int dx = std::abs(x1 - x0), sx = x0 < x1 ? 1 : -1;
    const int dy = -std::abs(y1 - y0), sy = y0 < y1 ? 1 : -1;
    int err = dx + dy;
    for (;;) {
        p.pixels[static_cast<std::size_t>(y0) * p.width + x0] = color;
        if (x0 == x1 && y0 == y1)
            return;
        // Taken before err changes, so both tests see the same value and one step can move
        // diagonally.
        const int e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x0 += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y0 += sy;
        }
    }
}

void square(Picture& p, int left, int top, int size, std::uint32_t color)
{
    const int right = left + size, bottom = top + size;
    line(p, left, top, right, top, color);
    line(p, right, top, right, bottom, color);
    line(p, right, bottom, left, bottom, color);
    line(p, left, bottom, left, top, color);
}

} // namespace

Picture toolboxBitmap()
{
    Picture p;
    p.width = kToolboxBitmapWidth;
    p.height = kToolboxBitmapHeight;
    p.pixels.assign(static_cast<std::size_t>(p.width) * p.height, kGrey);

    // An oblique cube: the back face up and to the right of the front one, drawn first so the front stays whole.
    constexpr int size = 9, front = 1, frontTop = 4, depthX = 4, depthY = -3;
    // The back square covers x 5 to 14 and y 1 to 10, the front one x 1 to 10 and y 4 to 13, which
    // fits 16 by 15.
    square(p, front + depthX, frontTop + depthY, size, kBlue);
    for (int cx : {0, size})
        for (int cy : {0, size})
            line(p, front + cx, frontTop + cy, front + cx + depthX, frontTop + cy + depthY, kGreen);
    square(p, front, frontTop, size, kRed);
    return p;
}

std::vector<std::uint8_t> toolboxBitmapFile()
{
    return encodeBmp(toolboxBitmap());
}

} // namespace trelvo
