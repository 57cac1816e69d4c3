/*
 * Each drawing call is appended to one log in call order, and nothing is painted. Beside the log
 * only the size, border width and last clear colour are kept, and snapshot builds its picture from
 * these alone.
 */
#include "trelvo/platform/raster/RecordingDevice.h"

#include "trelvo/platform/raster/PixelBuffer.h"

namespace trelvo {

void RecordingDevice::resize(int width, int height, Rgb fill)
{
    m_width = width;
    m_height = height;
    // The fill is logged only; m_fill still holds the last clear's colour.
    calls.push_back({Op::Resize, 0, 0, width, height, 0, fill, PenMode::Copy, {}});
}

void RecordingDevice::clear(Rgb color, const Picture*)
{
    m_fill = color;
    calls.push_back({Op::Clear, 0, 0, 0, 0, 0, color, PenMode::Copy, {}});
}

void RecordingDevice::dot(int x, int y, int diameter, Rgb color, PenMode mode)
{
    calls.push_back({Op::Dot, x, y, x, y, diameter, color, mode, {}});
}

void RecordingDevice::line(int x1, int y1, int x2, int y2, int width, Rgb color, PenMode mode)
{
    calls.push_back({Op::Line, x1, y1, x2, y2, width, color, mode, {}});
}

void RecordingDevice::rectangle(int x1, int y1, int x2, int y2, int width, Rgb color, PenMode mode)
{
    calls.push_back({Op::Rectangle, x1, y1, x2, y2, width, color, mode, {}});
}

void RecordingDevice::text(int x, int y, std::string_view text, Rgb color)
{
    // Copies the characters, since the view's own storage may be gone when the log is read.
    calls.push_back({Op::Text, x, y, x, y, 0, color, PenMode::Copy, std::string(text)});
}

Picture RecordingDevice::snapshot() const
{
    // No pixels are kept: the image shows as its last clear colour.
    Picture p;
    p.width = m_width + 2 * m_border;
    p.height = m_height + 2 * m_border;
    // A 100 by 50 device with border 3 gives 106 * 56 = 5936 pixels, each with its top byte set to
    // 0xFF.
    p.pixels.assign(static_cast<std::size_t>(p.width) * p.height, 0xFF000000u | m_fill);
    drawBorder(viewOf(p), m_border);
    return p;
}

} // namespace trelvo
