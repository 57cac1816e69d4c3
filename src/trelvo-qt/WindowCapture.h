#pragma once
#include "trelvo/platform/host/Picture.h"

#include <QImage>
#include <cstdint>
#include <optional>
#include <vector>

class QWidget;

namespace trelvo {

class ChartWindow;

/// The window capture of the Qt platform (the APIprinterAndWindows
/// routines). A capture renders what the chart window shows (its
/// persistent image and its border) rather than reading the screen back, so
/// it is exact whether or not the window is covered, and on a high-DPI screen
/// it has one pixel per logical pixel, the image's own pixels.

/// The picture of the whole window, border included, at the size of its
/// rectangle on the screen.
Picture grabWindowImage(ChartWindow& window);

/// The picture of the rectangle (left, top, width, height), in pixels, of
/// the window's client area (the inner image; clientArea true) or of the
/// whole window with its border (clientArea false). What lies outside the
/// window is black. On a display with a 256-entry palette the pixels are
/// those the palette can show and the picture carries a copy of the palette.
Picture grabDeviceArea(ChartWindow& window, bool clientArea, int left, int top, int width, int height);

/// A picture that takes over the bitmap and the palette (empty for none).
Picture pictureFromBitmap(QImage bitmap, std::vector<std::uint32_t> palette);

/// The window's rectangle on the screen in pixels, border included.
void windowScreenRect(const ChartWindow& window, int& left, int& top, int& right, int& bottom);

/// The 256-entry palette (0x00RRGGBB) of the display the widget is on, when
/// that display works with one (an 8-bit screen); empty otherwise.
std::vector<std::uint32_t> displayPalette(const QWidget& widget);

/// The palette an 8-bit display shows: the 20 static Windows colours at both
/// ends, a 6x6x6 colour cube and a grey ramp between them.
std::vector<std::uint32_t> systemPalette256();

/// Test hook: pretend that every display has (true) or lacks (false) a
/// 256-entry palette; std::nullopt asks the screen again.
void setPaletteDisplayOverride(std::optional<bool> hasPalette);

} // namespace trelvo
