#pragma once
#include "trelvo/platform/host/Host.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <exception>
#include <functional>
#include <memory>
#include <optional>

namespace trelvo {

class QtPrinter;

/// The Qt platform's host services. Surfaces are a QImageDevice shown by a
/// ChartWindow, a child of the container widget; timers are QTimers; the
/// screen's twips per pixel are 1440 / its logical DPI; the mouse pointer is
/// the application's override cursor; a yield runs the Qt event loop once;
/// the control's size is the container's size; the default printer is Qt
/// print support's; pictures are read with QImageReader and written as
/// Windows bitmaps, atomically.
///
/// The container must outlive every surface and control made on this host.
class QtHost : public QObject, public Host {
    Q_OBJECT
public:
    explicit QtHost(QWidget* container, QObject* parent = nullptr);
    ~QtHost() override;

    // Host
    SurfaceBackend createSurface(SurfaceRole role) override;
    std::unique_ptr<Timer> createTimer(std::function<void()> onTick) override;
    double twipsPerPixelX() const override;
    double twipsPerPixelY() const override;
    /// 1 (arrow) and 0 restore the pointer; 5 is the four-pointed size pointer;
    /// the other pointer numbers map to their nearest Qt cursor.
    void setMousePointer(std::int16_t pointer) override;
    void yield() override;
    void notifyChanged(std::string_view name) override;
    double controlWidth() const override;
    double controlHeight() const override;
    /// Fails with a PrinterError when there is no default printer.
    Printer& defaultPrinter() override;
    std::shared_ptr<const Picture> loadPicture(const std::string& fileName) override;
    void savePicture(const Picture& picture, const std::string& fileName) override;
    Picture grabDeviceArea(SurfaceWindow& window, bool clientArea, int left, int top, int width,
                           int height) override;
    void windowRect(SurfaceWindow& window, int& left, int& top, int& right, int& bottom) override;
    /// The system colours the application's palette defines (window, text,
    /// button face, highlight, ...); the classic ones for the rest.
    Rgb systemColor(int index) const override;
    /// The application's style hints: its double-click interval and distance.
    DoubleClickRule doubleClickRule() const override;

    QWidget* container() const { return m_container; }
    std::int16_t mousePointer() const { return m_pointer; }

    /// Where the default printer's name comes from: by default
    /// QPrinterInfo::defaultPrinter(); std::nullopt or an empty name means
    /// there is none. Tests and hosts with their own printer choice set it.
    using PrinterLookup = std::function<std::optional<QString>()>;
    void setPrinterLookup(PrinterLookup lookup) { m_printerLookup = std::move(lookup); }
    /// Qt print support's default printer, if any.
    static std::optional<QString> systemDefaultPrinter();

    /// An error that nobody called can receive (from an input handler or a
    /// timer tick): emitted as errorRaised, or logged when nothing listens.
    void reportError(std::exception_ptr error, const char* where) override;

    /// A file name as the core keeps it (local 8-bit encoding) and back.
    static std::string toFileName(const QString& name);
    static QString fromFileName(const std::string& name);

signals:
    /// The control's property-change notification (notifyChanged).
    void propertyNotified(const QString& name);
    /// A timer of a control on this host has ticked.
    void timerTicked();
    /// See reportError. category is a trelvo::ErrorCategory, or -1 for another exception.
    void errorRaised(const QString& message, int category);

private:
    QPointer<QWidget> m_container;
    std::int16_t m_pointer = 0;
    bool m_overrideCursor = false;
    PrinterLookup m_printerLookup;
    std::unique_ptr<QtPrinter> m_printer;
};

} // namespace trelvo
