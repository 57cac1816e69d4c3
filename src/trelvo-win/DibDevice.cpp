#include "trelvo-win/DibDevice.h"

#include "trelvo-win/PictureDrawing.h"
#include "trelvo/platform/basics/Error.h"

#include <algorithm>

namespace trelvo::win {

namespace {

// Pixels of a cache line: the rasteriser wants its rows to start on one.
constexpr int kLinePixels = 16;

} // namespace

DibDevice::DibDevice()
    : RasterDevice([this](int width, int height, int alignedColumn) { return makeBuffer(width, height, alignedColumn); })
{
    m_dc = CreateCompatibleDC(nullptr);
    if (!m_dc)
        throw Error(ErrorCategory::IoError, "The chart's device context cannot be made");
}

DibDevice::~DibDevice()
{
    // The buffer (and its bitmap) goes with the base; take the bitmap out first.
    if (m_originalBitmap)
        SelectObject(m_dc, m_originalBitmap);
    m_selected = nullptr;
    DeleteDC(m_dc);
}

std::shared_ptr<PixelBuffer> DibDevice::makeBuffer(int width, int height, int alignedColumn)
{
    if (width < 0 || height < 0 || std::int64_t{width} * height > PixelBuffer::kMaxImagePixels)
        throw Error(ErrorCategory::OutOfMemory, "The chart's image cannot be " + std::to_string(width) + " x "
                                                    + std::to_string(height) + " pixels");
    // The bitmap's memory starts on a page; shift the window's pixels so that
    // their aligned column falls on a cache line, and round each row up to whole lines.
    const int first = (kLinePixels - alignedColumn % kLinePixels) % kLinePixels;
    const int stride = (first + std::max(width, 1) + kLinePixels - 1) / kLinePixels * kLinePixels;
    const int rows = std::max(height, 1);
    BITMAPINFO info = topDownBitmapInfo(stride, rows);
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(m_dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!bitmap || !bits)
        throw Error(ErrorCategory::OutOfMemory, "The chart's bitmap of " + std::to_string(width) + " x "
                                                    + std::to_string(height) + " pixels cannot be made");
    HGDIOBJ previous = SelectObject(m_dc, bitmap);
    if (!m_originalBitmap)
        m_originalBitmap = previous;
    m_selected = bitmap;
    m_firstColumn = first;
    auto* pixels = static_cast<std::uint32_t*>(bits) + first;
    return std::make_shared<PixelBuffer>(pixels, width, height, stride, [this, bitmap] {
        if (m_selected == bitmap) {
            SelectObject(m_dc, m_originalBitmap);
            m_selected = nullptr;
        }
        DeleteObject(bitmap);
    });
}

void DibDevice::paintTo(HDC target, int x, int y) const
{
    const PixelView& shown = windowPixels();
    if (!m_selected || shown.width <= 0 || shown.height <= 0)
        return;
    BitBlt(target, x, y, shown.width, shown.height, m_dc, m_firstColumn, 0, SRCCOPY);
}

} // namespace trelvo::win
