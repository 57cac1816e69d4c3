#pragma once
#include "trelvo/platform/raster/RasterDevice.h"

#include <windows.h>

namespace trelvo::win {

/// The chart's pixels in a DIB section: the core's rasteriser draws straight
/// into the bitmap's memory (text too, from the library's glyphs), GDI shows
/// it. The bitmap is
/// selected into a memory device context for its whole life: that context is
/// the surface's hDC.
class DibDevice final : public RasterDevice {
public:
    DibDevice();
    ~DibDevice() override;
    DibDevice(const DibDevice&) = delete;
    DibDevice& operator=(const DibDevice&) = delete;

    /// The memory device context that holds the bitmap.
    HDC deviceContext() const { return m_dc; }
    /// Copies what the window shows (image and border) to `target` at (x, y).
    void paintTo(HDC target, int x, int y) const;

private:
    std::shared_ptr<PixelBuffer> makeBuffer(int width, int height, int alignedColumn);

    HDC m_dc = nullptr;
    HGDIOBJ m_originalBitmap = nullptr;
    HBITMAP m_selected = nullptr;
    /// The column of the bitmap where the window's pixels begin.
    int m_firstColumn = 0;
};

} // namespace trelvo::win
