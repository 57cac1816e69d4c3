/*
 * Provides the core's host services on top of Qt: surfaces, timers, screen measures, pointer,
 * printer, picture files, colours and error reports. Measures and colours are taken from the
 * container widget, with application-wide values or zero once it is gone. Two pieces of state need
 * care: whether this host has an entry on the application's cursor stack, and the cached printer,
 * which must not be replaced during a document.
 */
#include "trelvo-qt/QtHost.h"

#include "trelvo-qt/ChartWindow.h"
#include "trelvo-qt/PictureReader.h"
#include "trelvo-qt/QImageDevice.h"
#include "trelvo-qt/QtPrinter.h"
#include "trelvo-qt/QtTimer.h"
#include "trelvo-qt/WindowCapture.h"
#include "trelvo/platform/basics/Error.h"
#include "trelvo/platform/files/AtomicFile.h"
#include "trelvo/platform/raster/Bitmap.h"

#include <QCoreApplication>
#include <QFile>
#include <QGuiApplication>
#include <QMetaMethod>
#include <QPalette>
#include <QPrinterInfo>
#include <QScreen>
#include <QStyleHints>
#include <QtDebug>

namespace trelvo {

namespace {

// A twip is 1/1440 inch, so 96 DPI gives 15 twips per pixel and 120 DPI gives 12. Without a
// container the primary screen counts, and without any screen 96 DPI is assumed.
double twipsPerPixel(const QWidget* container, bool horizontal)
{
    const QScreen* screen = container ? container->screen() : nullptr;
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    const double dpi = screen ? (horizontal ? screen->logicalDotsPerInchX() : screen->logicalDotsPerInchY()) : 96.0;
    return dpi > 0 ? 1440.0 / dpi : 15.0;
}

// The core hands back windows by their interface; one that another host made is refused with an
// error rather than cast blindly.
ChartWindow& chartWindow(SurfaceWindow& window)
{
    auto* chart = dynamic_cast<ChartWindow*>(&window);
    if (!chart)
        throw Error(ErrorCategory::InvalidArgument, "grabDeviceArea: not a window of the Qt host");
    return *chart;
}

// An empty result asks for no override at all, which differs from 4, an arrow forced on every
// widget.
std::optional<Qt::CursorShape> cursorFor(std::int16_t pointer)
{
    switch (pointer) {
    case 2: return Qt::CrossCursor;
    case 3: return Qt::IBeamCursor;
    case 4: return Qt::ArrowCursor;
    case 5:
    case 15: return Qt::SizeAllCursor;
    case 6: return Qt::SizeBDiagCursor;
    case 7: return Qt::SizeVerCursor;
    case 8: return Qt::SizeFDiagCursor;
    case 9: return Qt::SizeHorCursor;
    case 10: return Qt::UpArrowCursor;
    case 11: return Qt::WaitCursor;
    case 12: return Qt::ForbiddenCursor;
    case 13: return Qt::BusyCursor;
    case 14: return Qt::WhatsThisCursor;
    case kPointerPan: return Qt::ClosedHandCursor;
    default: return std::nullopt; // 0 default and 1 arrow: the widgets' own cursor
    }
}

} // namespace

QtHost::QtHost(QWidget* container, QObject* parent) : QObject(parent), m_container(container) {}

// The override cursor belongs to the application, not to this object, and would otherwise stay in
// force after the host has gone.
QtHost::~QtHost()
{
    if (m_overrideCursor)
        QGuiApplication::restoreOverrideCursor();
}

// The window keeps a reference to the device. Moving the unique_ptrs into the backend does not
// move the objects, so that reference stays valid. The window is also a Qt child of the container,
// which would delete it a second time if the container went first.
SurfaceBackend QtHost::createSurface(SurfaceRole role)
{
    auto device = std::make_unique<QImageDevice>();
    auto window = std::make_unique<ChartWindow>(*this, *device, m_container);
    window->setObjectName(role == SurfaceRole::Chart ? QStringLiteral("PictWChart") : QStringLiteral("PicToPrint"));
    if (role == SurfaceRole::Chart)
        window->QWidget::show();
    else
        window->QWidget::hide();
    SurfaceBackend backend;
    backend.device = std::move(device);
    backend.window = std::move(window);
    return backend;
}

std::unique_ptr<Timer> QtHost::createTimer(std::function<void()> onTick)
{
    return std::make_unique<QtTimer>(*this, std::move(onTick));
}

double QtHost::twipsPerPixelX() const
{
    return twipsPerPixel(m_container, true);
}

double QtHost::twipsPerPixelY() const
{
    return twipsPerPixel(m_container, false);
}

// Qt keeps override cursors on a stack, and this host puts at most one entry there, tracked by
// m_overrideCursor. Going from 11 to 2 to 0 sets the wait cursor, changes that same entry to a
// cross, then removes it. Setting a new entry each time would leave old ones behind after the
// single restore.
void QtHost::setMousePointer(std::int16_t pointer)
{
    m_pointer = pointer;
    const std::optional<Qt::CursorShape> shape = cursorFor(pointer);
    if (shape) {
        if (m_overrideCursor) {
            QGuiApplication::changeOverrideCursor(QCursor(*shape));
        } else {
            QGuiApplication::setOverrideCursor(QCursor(*shape));
            m_overrideCursor = true;
        }
    } else if (m_overrideCursor) {
        QGuiApplication::restoreOverrideCursor();
        m_overrideCursor = false;
    }
}

DoubleClickRule QtHost::doubleClickRule() const
{
    const QStyleHints* hints = QGuiApplication::styleHints();
    return {hints->mouseDoubleClickInterval(), hints->mouseDoubleClickDistance()};
}

// Handles the events that are pending and returns without waiting for more. Input, paint and timer
// handlers can run inside this call, so a caller must expect its state to have changed afterwards.
void QtHost::yield()
{
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

void QtHost::notifyChanged(std::string_view name)
{
    emit propertyNotified(QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size())));
}

// In twips: a container 400 pixels wide at 96 DPI gives 400 * 15 = 6000. The guarded pointer turns
// null when the container is destroyed, and the width is then 0.
double QtHost::controlWidth() const
{
    return m_container ? m_container->width() * twipsPerPixelX() : 0.0;
}

double QtHost::controlHeight() const
{
    return m_container ? m_container->height() * twipsPerPixelY() : 0.0;
}

std::optional<QString> QtHost::systemDefaultPrinter()
{
    const QPrinterInfo info = QPrinterInfo::defaultPrinter();
    if (info.isNull() || info.printerName().isEmpty())
        return std::nullopt;
    return info.printerName();
}

// The printer object is kept between calls and rebuilt only when the default's name changes, so a
// returned reference holds until a later call finds another name. The twips per pixel are those at
// the time it was built.
Printer& QtHost::defaultPrinter()
{
    // A document in progress stays on its printer until it ends.
    if (m_printer && m_printer->inDocument())
        return *m_printer;
    // A lookup that was set replaces the system's default entirely: if it names no printer, the
    // call fails even where the system has one.
    const std::optional<QString> name = m_printerLookup ? m_printerLookup() : systemDefaultPrinter();
    if (!name || name->isEmpty())
        throw Error(ErrorCategory::PrinterError, "Printer error: no default printer");
    if (!m_printer || m_printer->printerName() != *name)
        m_printer = std::make_unique<QtPrinter>(*name, twipsPerPixelX(), twipsPerPixelY());
    return *m_printer;
}

// An empty name is not an error but means no picture, and gives a null pointer. A file that cannot
// be read throws.
std::shared_ptr<const Picture> QtHost::loadPicture(const std::string& fileName)
{
    if (fileName.empty())
        return nullptr;
    return std::make_shared<const Picture>(readPictureFile(fromFileName(fileName)));
}

// The whole bitmap is encoded in memory before the file is touched, so a failure in encoding
// leaves an existing file as it was.
void QtHost::savePicture(const Picture& picture, const std::string& fileName)
{
    const std::vector<std::uint8_t> bytes = encodeBmp(picture);
    writeFileAtomically(fileName, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()),
                        "SavePicture");
}

// The namespace is spelled out because this method's name hides the free function, and an
// unqualified call would look only at the member.
Picture QtHost::grabDeviceArea(SurfaceWindow& window, bool clientArea, int left, int top, int width, int height)
{
    return trelvo::grabDeviceArea(chartWindow(window), clientArea, left, top, width, height);
}

void QtHost::windowRect(SurfaceWindow& window, int& left, int& top, int& right, int& bottom)
{
    windowScreenRect(chartWindow(window), left, top, right, bottom);
}

// The palette is fetched on each call, so a changed palette shows at the next query. Indexes
// without a counterpart in it go to the base class.
Rgb QtHost::systemColor(int index) const
{
    const QPalette palette = m_container ? m_container->palette() : QGuiApplication::palette();
    switch (index) {
    case 1: // desktop
    case 4: // menu
        return fromQColor(palette.color(QPalette::Window));
    case 5: return fromQColor(palette.color(QPalette::Base));           // window background
    case 7: return fromQColor(palette.color(QPalette::WindowText));     // menu text
    case 8: return fromQColor(palette.color(QPalette::Text));           // window text
    case 13: return fromQColor(palette.color(QPalette::Highlight));
    case 14: return fromQColor(palette.color(QPalette::HighlightedText));
    case 15: return fromQColor(palette.color(QPalette::Button));        // button face
    case 16: return fromQColor(palette.color(QPalette::Dark));          // button shadow
    case 17: return fromQColor(palette.color(QPalette::Disabled, QPalette::Text)); // grey text
    case 18: return fromQColor(palette.color(QPalette::ButtonText));
    case 20: return fromQColor(palette.color(QPalette::Light));         // button highlight
    case 21: return fromQColor(palette.color(QPalette::Shadow));        // 3D dark shadow
    case 22: return fromQColor(palette.color(QPalette::Midlight));      // 3D light
    case 23: return fromQColor(palette.color(QPalette::ToolTipText));
    case 24: return fromQColor(palette.color(QPalette::ToolTipBase));
    case 26: return fromQColor(palette.color(QPalette::Link));          // hot-tracked item
    default: return Host::systemColor(index);
    }
}

// The error goes one way only: to the signal if something is connected, otherwise to the log. The
// message is passed as an argument, not as the format, so a percent sign in it prints as it is.
void QtHost::reportError(std::exception_ptr error, const char* where)
{
    const ErrorReport report = reportOf(error, where);
    const QString message = QString::fromUtf8(report.message.c_str());
    if (isSignalConnected(QMetaMethod::fromSignal(&QtHost::errorRaised)))
        emit errorRaised(message, report.category);
    else
        qWarning("trelvo: error in %s: %s", where, qPrintable(message));
}

// Uses the same encoding as fromFileName, so the two must change together, or names kept by the
// core would no longer lead back to their files.
std::string QtHost::toFileName(const QString& name)
{
    return QFile::encodeName(name).toStdString();
}

QString QtHost::fromFileName(const std::string& name)
{
    return QFile::decodeName(QByteArray::fromStdString(name));
}

} // namespace trelvo
