/*
 * Builds pictures of a chart window from the image its device holds and works out the palette of
 * the display. grabWindowImage measures the window and passes its size to grabDeviceArea, which
 * copies the pixels and asks displayPalette whether they must be reduced to 256 colours. The only
 * mutable state shared here is the static palette override, which takes precedence over the
 * screen's own depth.
 */
#include "trelvo-qt/WindowCapture.h"

#include "trelvo-qt/ChartWindow.h"
#include "trelvo-qt/QImageDevice.h"

#include <QList>
#include <QScreen>
#include <QWidget>
#include <algorithm>

namespace trelvo {

namespace {

std::optional<bool>& paletteOverride()
{
    static std::optional<bool> value;
    return value;
}

} // namespace

void setPaletteDisplayOverride(std::optional<bool> hasPalette)
{
    paletteOverride() = hasPalette;
}

std::vector<std::uint32_t> systemPalette256()
{
    static const std::uint32_t low[10] = {
        0x000000, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080, 0x008080, 0xC0C0C0, 0xC0DCC0, 0xA6CAF0,
    };
    static const std::uint32_t high[10] = {
        0xFFFBF0, 0xA0A0A4, 0x808080, 0xFF0000, 0x00FF00, 0xFFFF00, 0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF,
    };
    std::vector<std::uint32_t> p;
    p.reserve(256);
    p.insert(p.end(), std::begin(low), std::end(low));
    for (int r = 0; r < 6; ++r)
        for (int g = 0; g < 6; ++g)
            for (int b = 0; b < 6; ++b)
                p.push_back(static_cast<std::uint32_t>((r * 51) << 16 | (g * 51) << 8 | (b * 51)));
    for (int i = 1; i <= 20; ++i) {
        // Adding 10 rounds the division to the nearest value: the ramp runs from 265 / 21 = 12 to
        // 5110 / 21 = 243, so it repeats neither the cube's black nor its white. The 20 greys
        // bring the table to 10 + 216 + 20 + 10 = 256 entries.
        const std::uint32_t v = static_cast<std::uint32_t>((255 * i + 10) / 21);
        p.push_back(v << 16 | v << 8 | v);
    }
    p.insert(p.end(), std::begin(high), std::end(high));
    return p;
}

std::vector<std::uint32_t> displayPalette(const QWidget& widget)
{
    bool hasPalette = false;
    // The test is on whether a value is set, not on the value: an override of false still keeps
    // the screen from being asked.
    if (paletteOverride()) {
        hasPalette = *paletteOverride();
    } else {
        const QScreen* screen = widget.screen();
        hasPalette = screen && screen->depth() == 8;
    }
    return hasPalette ? systemPalette256() : std::vector<std::uint32_t>{};
}

Picture pictureFromBitmap(QImage bitmap, std::vector<std::uint32_t> palette)
{
    Picture picture = fromQImage(bitmap);
    picture.palette = std::move(palette);
    return picture;
}

Picture grabDeviceArea(ChartWindow& window, bool clientArea, int left, int top, int width, int height)
{
    const QImageDevice& device = window.device();
    Picture picture = copyWindowArea(device.windowPixels(), window.width(), window.height(), window.borderWidth(),
                                     clientArea, left, top, width, height);
    std::vector<std::uint32_t> palette = displayPalette(window);
    if (palette.size() == 256 && picture.width > 0 && picture.height > 0) {
        // An 8-bit display shows only its palette's colours: so does its capture.
        QList<QRgb> table;
        table.reserve(256);
        // QRgb holds alpha in its top byte, which the palette leaves zero; without 0xFF there the
        // table's colours would be transparent.
        for (std::uint32_t c : palette)
            table.push_back(0xFF000000u | c);
        picture = fromQImage(toQImage(picture).convertToFormat(QImage::Format_Indexed8, table,
                                                                Qt::ThresholdDither | Qt::AvoidDither));
    }
    // Set last, because the conversion above replaces the whole picture.
    picture.palette = std::move(palette);
    return picture;
}

Picture grabWindowImage(ChartWindow& window)
{
    int left = 0, top = 0, right = 0, bottom = 0;
    windowScreenRect(window, left, top, right, bottom);
    return grabDeviceArea(window, false, 0, 0, right - left, bottom - top);
}

void windowScreenRect(const ChartWindow& window, int& left, int& top, int& right, int& bottom)
{
    const QPoint origin = window.mapToGlobal(QPoint(0, 0));
    left = origin.x();
    top = origin.y();
    right = left + window.width();
    bottom = top + window.height();
}

} // namespace trelvo
