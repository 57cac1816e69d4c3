/*
 * Maps user coordinates to device pixels, has a PixelDevice draw them, and tells the SurfaceWindow
 * when the image has changed. A drawing call checks its colour, converts its coordinates, cuts
 * far-off ones back to a margin around the image, draws, and then calls changed(). Move,
 * setBorderStyle and an auto-sized setPicture go through resizeDevice, which must run after the
 * new size or border is stored because it derives the inner area from them. Input travels the
 * other way, from window pixels through canvasX and canvasY to user coordinates.
 */
#include "trelvo/platform/host/Surface.h"

#include "trelvo/platform/basics/Checked.h"
#include "trelvo/platform/basics/Error.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace trelvo {

namespace {

constexpr std::uint32_t kSystemColorFlag = 0x80000000u;

// Device positions must fit 32 bits; primitives are clipped to this margin
// around the image so that far-off coordinates cost nothing.
constexpr double kMaxDevice = 2147483647.0;
constexpr double kClipMargin = 64.0;

int toPixels(double twips, double twipsPerPixel)
{
    // Halves go to the even neighbour in the default rounding mode: 37.5 twips at 15 a pixel is
    // 2.5, hence 2. The limit below keeps the cast to int defined.
    double px = std::nearbyint(twips / twipsPerPixel);
    if (!std::isfinite(px) || std::fabs(px) > 1e7)
        throw Error(ErrorCategory::Overflow, "Move: size out of range");
    return static_cast<int>(px);
}

// Liang-Barsky clip of a segment to [lo, hi] on both axes.
bool clipSegment(double& x1, double& y1, double& x2, double& y2, double loX, double loY, double hiX, double hiY)
{
    // t0 and t1 bound the visible part of the segment, 0 being its start and 1 its end. Each edge
    // it enters through raises t0 and each it leaves through lowers t1. With x from -100 to 300
    // and a low edge of -65, t0 becomes -35 / -400 = 0.0875, which puts the new start at x = -65.
    double t0 = 0, t1 = 1;
    double dx = x2 - x1, dy = y2 - y1;
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {x1 - loX, hiX - x1, y1 - loY, hiY - y1};
    for (int i = 0; i < 4; ++i) {
        // Parallel to this edge: there is no crossing to divide for, so the segment is either
        // wholly beyond it or not cut by it.
        if (p[i] == 0) {
            if (q[i] < 0)
                return false;
        } else {
            double t = q[i] / p[i];
            if (p[i] < 0)
                t0 = std::max(t0, t);
            else
                t1 = std::min(t1, t);
            if (t0 > t1)
                return false;
        }
    }
    // Both ends are worked out before either is written, since the second still needs the old
    // start.
    double nx1 = x1 + t0 * dx, ny1 = y1 + t0 * dy;
    double nx2 = x1 + t1 * dx, ny2 = y1 + t1 * dy;
    x1 = nx1; y1 = ny1; x2 = nx2; y2 = ny2;
    return true;
}

int devicePixel(double v)
{
    // A plain cast would round towards zero and put -0.5 on pixel 0; floor puts it on -1.
    return static_cast<int>(std::floor(v));
}

} // namespace

Rgb Host::systemColor(int index) const
{
    return defaultSystemColor(index);
}

Rgb defaultSystemColor(int index)
{
    static const Rgb table[31] = {
        0xC8C8C8, 0x000000, 0x99B4D1, 0xBFCDDB, 0xF0F0F0, 0xFFFFFF, 0x646464, 0x000000,
        0x000000, 0x000000, 0xB4B4B4, 0xF4F7FC, 0xABABAB, 0x3399FF, 0xFFFFFF, 0xF0F0F0,
        0xA0A0A0, 0x6D6D6D, 0x000000, 0x000000, 0xFFFFFF, 0x696969, 0xE3E3E3, 0x000000,
        0xFFFFE1, 0x000000, 0x0066CC, 0xB9D1EA, 0xD7E4F2, 0x3399FF, 0xF0F0F0,
    };
    // An index outside 0 to 30 gives 0, not an error; resolve can pass up to 255.
    return index >= 0 && index <= 30 ? table[index] : 0;
}

// The device and window pointers borrow from m_backend, so it must stay declared before them. The
// bind call comes last, when every member has its starting value.
Surface::Surface(Host& host, SurfaceRole role)
    : m_host(host), m_backend(host.createSurface(role)), m_device(m_backend.device.get()),
      m_window(m_backend.window.get())
{
    m_window->bind(*this);
}

void Surface::Move(double left, double top, double width, double height)
{
    // All four conversions come before the first assignment, so an overflow leaves the old
    // placement whole. A negative size becomes 0.
    int l = toPixels(left, m_host.twipsPerPixelX());
    int t = toPixels(top, m_host.twipsPerPixelY());
    int w = std::max(0, toPixels(width, m_host.twipsPerPixelX()));
    int h = std::max(0, toPixels(height, m_host.twipsPerPixelY()));
    bool resized = w != m_widthPx || h != m_heightPx;
    m_leftPx = l;
    m_topPx = t;
    m_widthPx = w;
    m_heightPx = h;
    m_window->setGeometry(l, t, w, h);
    // A change of position alone keeps scale and device as they are. Resize is reported last, so
    // that its handler sees the new size.
    if (resized) {
        resizeDevice();
        if (m_events)
            m_events->Resize();
    }
}

int Surface::innerWidthPixels() const
{
    // The border style doubles as the border's thickness in pixels, taken off both sides; a
    // bordered surface 1 pixel wide has an inner width of 0, not -1.
    return std::max(0, m_widthPx - 2 * m_borderStyle);
}

int Surface::innerHeightPixels() const
{
    return std::max(0, m_heightPx - 2 * m_borderStyle);
}

void Surface::resizeDevice()
{
    // Until Scale is called the user unit is the twip: 200 inner pixels at 15 twips give a scale
    // width of 3000. A scale set by the user survives each resize.
    if (!m_userScale) {
        m_scaleLeft = 0;
        m_scaleTop = 0;
        m_scaleWidth = innerWidthPixels() * m_host.twipsPerPixelX();
        m_scaleHeight = innerHeightPixels() * m_host.twipsPerPixelY();
    }
    m_device->resize(innerWidthPixels(), innerHeightPixels(), resolve(m_backColor));
    changed();
}

void Surface::Scale(double x1, double y1, double x2, double y2)
{
    double w = x2 - x1;
    double h = y2 - y1;
    // Testing w and h also catches finite corners whose difference overflows. A negative size is
    // allowed and flips the axis: Scale(0, 100, 100, 0) puts y = 100 at the top.
    if (!std::isfinite(x1) || !std::isfinite(y1) || !std::isfinite(w) || !std::isfinite(h))
        throw Error(ErrorCategory::Overflow, "Scale: overflow");
    if (w == 0 || h == 0)
        throw Error(ErrorCategory::InvalidArgument, "Scale: a width or height of 0 is not allowed");
    m_scaleLeft = x1;
    m_scaleTop = y1;
    m_scaleWidth = w;
    m_scaleHeight = h;
    m_userScale = true;
}

void Surface::setDrawMode(std::int16_t mode)
{
    if (mode < 1 || mode > 16)
        throw Error(ErrorCategory::InvalidPropertyValue, "DrawMode: invalid property value");
    m_drawMode = mode;
}

void Surface::setDrawStyle(std::int16_t style)
{
    if (style < 0 || style > 6)
        throw Error(ErrorCategory::InvalidPropertyValue, "DrawStyle: invalid property value");
    m_drawStyle = style;
}

void Surface::setDrawWidth(std::int16_t width)
{
    if (width < 1)
        throw Error(ErrorCategory::InvalidPropertyValue, "DrawWidth: a width below 1 is not allowed");
    m_drawWidth = width;
}

void Surface::setFillStyle(std::int16_t style)
{
    if (style < 0 || style > 7)
        throw Error(ErrorCategory::InvalidPropertyValue, "FillStyle: invalid property value");
    m_fillStyle = style;
}

void Surface::checkColor(Color32 color, const char* what) const
{
    // Unsigned, so that the top bit can be tested as a flag. 0x8000001E (index 30) passes and
    // 0x8000001F fails; without the flag, everything above 0xFFFFFF fails.
    auto c = static_cast<std::uint32_t>(color);
    if ((c & kSystemColorFlag) != 0) {
        if ((c & ~kSystemColorFlag) > 30)
            throw Error(ErrorCategory::InvalidPropertyValue, std::string(what) + ": not a system colour");
    } else if (c > 0xFFFFFFu) {
        throw Error(ErrorCategory::InvalidPropertyValue, std::string(what) + ": invalid colour");
    }
}

void Surface::setFillColor(Color32 color)
{
    checkColor(color, "FillColor");
    m_fillColor = color;
}

void Surface::setBackColor(Color32 color)
{
    checkColor(color, "BackColor");
    // Only stored: the image takes the new colour at the next Cls, setPicture or resize.
    m_backColor = color;
}

void Surface::setForeColor(Color32 color)
{
    checkColor(color, "ForeColor");
    m_foreColor = color;
}

Rgb Surface::resolve(Color32 color) const
{
    // Properties keep the system-colour reference itself, and the host is asked for its colour at
    // each use.
    auto c = static_cast<std::uint32_t>(color);
    if ((c & kSystemColorFlag) != 0)
        return m_host.systemColor(static_cast<int>(c & 0xFFu));
    return toRgb(static_cast<Color32>(c & 0xFFFFFFu));
}

Color32 Surface::QBColor(int index)
{
    // Entries are in 0x00BBGGRR order, so entry 1, 0x800000, is dark blue and not dark red.
    static const Color32 palette[16] = {
        0x000000, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080, 0x008080, 0xC0C0C0,
        0x808080, 0xFF0000, 0x00FF00, 0xFFFF00, 0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF,
    };
    if (index < 0 || index > 15)
        throw Error(ErrorCategory::InvalidArgument, "QBColor: index outside 0 to 15");
    return palette[index];
}

double Surface::toDeviceX(double x) const
{
    // With a scale left of 100, a scale width of 200 and 400 inner pixels, x = 150 gives 50 * 400
    // / 200 = 100. The result keeps its fraction for the callers to floor, and a division by zero
    // ends in the overflow error too.
    double d = (x - m_scaleLeft) * innerWidthPixels() / m_scaleWidth;
    if (!std::isfinite(d) || std::fabs(d) > kMaxDevice)
        throw Error(ErrorCategory::Overflow, "Surface: coordinate overflow");
    return d;
}

double Surface::toDeviceY(double y) const
{
    double d = (y - m_scaleTop) * innerHeightPixels() / m_scaleHeight;
    if (!std::isfinite(d) || std::fabs(d) > kMaxDevice)
        throw Error(ErrorCategory::Overflow, "Surface: coordinate overflow");
    return d;
}

double Surface::canvasX(double pixelX) const
{
    int w = innerWidthPixels();
    // The inverse of toDeviceX; without any inner pixels it answers the left edge instead of
    // dividing by 0.
    return w > 0 ? m_scaleLeft + pixelX * m_scaleWidth / w : m_scaleLeft;
}

double Surface::canvasY(double pixelY) const
{
    int h = innerHeightPixels();
    return h > 0 ? m_scaleTop + pixelY * m_scaleHeight / h : m_scaleTop;
}

double Surface::inputX(double windowX) const
{
    // Window position 10.7 with a border of 1 gives 10 - 1 + 0.5 = 9.5. The half keeps the point
    // away from the pixel's edge, where rounding on the way back could land on its neighbour.
    return canvasX(std::floor(windowX) - m_borderStyle + 0.5);
}

double Surface::inputY(double windowY) const
{
    return canvasY(std::floor(windowY) - m_borderStyle + 0.5);
}

bool Surface::overWindow(double windowX, double windowY) const
{
    return windowX >= 0 && windowY >= 0 && windowX < m_widthPx && windowY < m_heightPx;
}

namespace {

int windowPixel(double device, int border)
{
    // The device position may already be the largest int, so adding the border can pass it; hence
    // a second range check.
    const double p = std::floor(device) + border;
    if (p > std::numeric_limits<int>::max() || p < std::numeric_limits<int>::min())
        throw Error(ErrorCategory::Overflow, "Surface: coordinate overflow");
    return static_cast<int>(p);
}

} // namespace

int Surface::windowPixelX(double x) const
{
    return windowPixel(toDeviceX(x), m_borderStyle);
}

int Surface::windowPixelY(double y) const
{
    return windowPixel(toDeviceY(y), m_borderStyle);
}

PenMode Surface::penMode() const
{
    // Any accepted DrawMode other than kNotXorPen draws as a plain copy.
    return m_drawMode == kNotXorPen ? PenMode::NotXor : PenMode::Copy;
}

void Surface::changed()
{
    m_window->imageChanged();
}

void Surface::PSet(double x, double y, Color32 color)
{
    checkColor(color, "PSet");
    double dx = toDeviceX(x);
    double dy = toDeviceY(y);
    // A wide dot centred outside the image can still reach into it, so the pen width is added to
    // the margin. Dots further off skip the device but still move the current position.
    double reach = kClipMargin + m_drawWidth;
    if (dx > -reach && dy > -reach && dx < m_device->width() + reach && dy < m_device->height() + reach) {
        m_device->dot(devicePixel(dx), devicePixel(dy), m_drawWidth, resolve(color), penMode());
        changed();
    }
    m_currentX = x;
    m_currentY = y;
}

void Surface::drawDeviceLine(double x1, double y1, double x2, double y2, Rgb color)
{
    const double reach = kClipMargin + m_drawWidth;
    const double hiX = m_device->width() + reach, hiY = m_device->height() + reach;
    auto within = [&](double x, double y) { return x >= -reach && x <= hiX && y >= -reach && y <= hiY; };
    // Both branches must yield the same end: start + (end - start) can differ from end in the last
    // bit, enough for floor to choose another pixel.
    if (within(x1, y1) && within(x2, y2)) {
        // The clip would cut nothing; it gives the end as start + (end - start), and so does this.
        x2 = x1 + (x2 - x1);
        y2 = y1 + (y2 - y1);
    } else if (!clipSegment(x1, y1, x2, y2, -reach, -reach, hiX, hiY)) {
        return;
    }
    m_device->line(devicePixel(x1), devicePixel(y1), devicePixel(x2), devicePixel(y2), m_drawWidth, color,
                   penMode());
    changed();
}

void Surface::LineTo(double x2, double y2, Color32 color)
{
    Line(m_currentX, m_currentY, x2, y2, color);
}

void Surface::Line(double x1, double y1, double x2, double y2, Color32 color)
{
    checkColor(color, "Line");
    // Every coordinate is converted before drawing, so an overflow draws nothing and leaves the
    // current position alone.
    double a = toDeviceX(x1), b = toDeviceY(y1), c = toDeviceX(x2), d = toDeviceY(y2);
    drawDeviceLine(a, b, c, d, resolve(color));
    m_currentX = x2;
    m_currentY = y2;
}

void Surface::LineBoxRelative(double dx1, double dy1, double dx2, double dy2, Color32 color)
{
    checkColor(color, "Line");
    double ax = checkedValue(m_currentX + dx1, "Line"), ay = checkedValue(m_currentY + dy1, "Line");
    // Corner B counts from A, not from the current position: from (10, 10), offsets (5, 5) and
    // (20, 0) give A = (15, 15) and B = (35, 15).
    double bx = checkedValue(ax + dx2, "Line"), by = checkedValue(ay + dy2, "Line");
    double x1 = toDeviceX(ax), y1 = toDeviceY(ay), x2 = toDeviceX(bx), y2 = toDeviceY(by);
    // Far-off corners are pulled in to just outside the image: the visible edges stay the same.
    double reach = kClipMargin + m_drawWidth;
    // Clamping suits a box because its sides stay level and upright; a slanted line would change
    // direction, so drawDeviceLine clips instead. On an image 400 wide with a pen of 1, a corner
    // at 5000 moves to 465.
    auto clampX = [&](double v) { return std::clamp(v, -reach, m_device->width() + reach); };
    auto clampY = [&](double v) { return std::clamp(v, -reach, m_device->height() + reach); };
    m_device->rectangle(devicePixel(clampX(x1)), devicePixel(clampY(y1)), devicePixel(clampX(x2)),
                        devicePixel(clampY(y2)), m_drawWidth, resolve(color), penMode());
    changed();
    m_currentX = bx;
    m_currentY = by;
}

void Surface::Print(std::string_view text)
{
    double dx = toDeviceX(m_currentX);
    double dy = toDeviceY(m_currentY);
    // Text beyond this range is dropped without an error. The current position stays put in either
    // case.
    if (std::fabs(dx) < 1e6 && std::fabs(dy) < 1e6) {
        m_device->text(devicePixel(dx), devicePixel(dy), text, resolve(m_foreColor));
        changed();
    }
}

void Surface::Cls()
{
    m_device->clear(resolve(m_backColor), m_picture.get());
    // This is the user origin, not the top-left corner, when the scale starts elsewhere.
    m_currentX = 0;
    m_currentY = 0;
    changed();
}

void Surface::setPicture(std::shared_ptr<const Picture> picture)
{
    m_picture = std::move(picture);
    // The outer size grows to the picture plus its border, and this must precede the clear below
    // so that the picture is laid on the resized image. Change is reported here, but not Resize.
    if (m_autoSize && m_picture) {
        m_widthPx = m_picture->width + 2 * m_borderStyle;
        m_heightPx = m_picture->height + 2 * m_borderStyle;
        m_window->setGeometry(m_leftPx, m_topPx, m_widthPx, m_heightPx);
        resizeDevice();
    }
    m_device->clear(resolve(m_backColor), m_picture.get());
    changed();
    if (m_events)
        m_events->Change();
}

void Surface::setBorderStyle(std::int16_t style)
{
    if (style != 0 && style != 1)
        throw Error(ErrorCategory::InvalidPropertyValue, "BorderStyle: only 0 (none) and 1 (single line) are allowed");
    if (style == m_borderStyle)
        return;
    // The outer size stays, so a border takes 2 pixels from the inner width and height. It is
    // stored first because resizeDevice reads it.
    m_borderStyle = style;
    m_window->setBorder(style == 1);
    m_device->setBorder(style);
    resizeDevice();
}

void Surface::setVisible(bool visible)
{
    m_visible = visible;
    m_window->setVisible(visible);
}

void Surface::SetFocus()
{
    m_window->setFocus();
}

// All four values are saved whatever the flags say; they only choose what is put back, as in Mode
// | Width. The surface must outlive the guard.
PenGuard::PenGuard(Surface& surface, int what)
    : m_surface(surface), m_what(what), m_mode(surface.DrawMode()), m_style(surface.DrawStyle()),
      m_width(surface.DrawWidth()), m_fill(surface.FillStyle())
{
}

PenGuard::~PenGuard()
{
    // The saved values were valid when read, so putting them back cannot fail.
    if (m_what & Style)
        m_surface.setDrawStyle(m_style);
    if (m_what & Mode)
        m_surface.setDrawMode(m_mode);
    if (m_what & Width)
        m_surface.setDrawWidth(m_width);
    if (m_what & Fill)
        m_surface.setFillStyle(m_fill);
}

} // namespace trelvo
