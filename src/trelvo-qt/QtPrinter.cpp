/*
 * Prints pictures through a QPainter on a QPrinter, which are made together at the first picture
 * and dropped together at the end. A non-null m_painter means that a document is open, and
 * paintPicture and endDoc decide by it. After endDoc the same object can start another document.
 */
#include "trelvo-qt/QtPrinter.h"

#include "trelvo-qt/QImageDevice.h"
#include "trelvo/platform/basics/Error.h"

#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>

namespace trelvo {

namespace {

[[noreturn]] void printerError(const std::string& what)
{
    throw Error(ErrorCategory::PrinterError, "Printer error: " + what);
}

} // namespace

QtPrinter::QtPrinter(const QString& printerName, double twipsPerPixelX, double twipsPerPixelY)
    : m_name(printerName), m_twipsPerPixelX(twipsPerPixelX), m_twipsPerPixelY(twipsPerPixelY)
{
}

QtPrinter::~QtPrinter()
{
    // A document never ended is abandoned, not printed.
    if (m_painter && m_printer) {
        m_printer->abort();
        m_painter->end();
    }
}

void QtPrinter::begin()
{
    const QPrinterInfo info = QPrinterInfo::printerInfo(m_name);
    if (info.isNull())
        printerError("the printer '" + m_name.toStdString() + "' is not available");
    m_printer = std::make_unique<QPrinter>(info, QPrinter::HighResolution);
    m_printer->setDocName(QStringLiteral("Trelvo"));
    m_printer->setFullPage(false);
    m_painter = std::make_unique<QPainter>();
    // Both pointers go back to null before the throw, so the next paintPicture tries begin again.
    if (!m_painter->begin(m_printer.get())) {
        m_painter.reset();
        m_printer.reset();
        printerError("cannot start a document on '" + m_name.toStdString() + "'");
    }
}

void QtPrinter::paintPicture(const Picture& picture, double x, double y)
{
    // Checked before begin, so an empty picture starts no document.
    if (picture.width <= 0 || picture.height <= 0)
        throw Error(ErrorCategory::InvalidPicture, "PaintPicture: the picture is empty");
    if (!m_painter)
        begin();
    const double dpiX = m_printer->logicalDpiX();
    const double dpiY = m_printer->logicalDpiY();
    // 1440 twips make an inch. At 600 dpi and 15 twips per pixel, x = 720 lands at 300 and a
    // picture 100 pixels wide covers 100 * 15 * 600 / 1440 = 625 dots.
    const QRectF target(x * dpiX / 1440.0, y * dpiY / 1440.0, picture.width * m_twipsPerPixelX * dpiX / 1440.0,
                        picture.height * m_twipsPerPixelY * dpiY / 1440.0);
    m_painter->setRenderHint(QPainter::SmoothPixmapTransform, false);
    m_painter->drawImage(target, toQImage(picture));
}

void QtPrinter::endDoc()
{
    if (!m_painter)
        return;
    // The outcome is read before the reset and thrown after it, so a failed document does not stay
    // open.
    const bool ended = m_painter->end();
    const bool failed = !ended || m_printer->printerState() == QPrinter::Error
                        || m_printer->printerState() == QPrinter::Aborted;
    m_painter.reset();
    m_printer.reset();
    if (failed)
        printerError("'" + m_name.toStdString() + "' did not take the document");
}

} // namespace trelvo
