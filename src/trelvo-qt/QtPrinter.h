#pragma once
#include "trelvo/platform/host/Host.h"

#include <QString>
#include <memory>

class QPainter;
class QPrinter;

namespace trelvo {

/// A document on a Qt print-support printer (CUPS on Linux). The document
/// starts with the first picture painted and goes to the printer at endDoc;
/// an endDoc with nothing painted prints nothing.
class QtPrinter : public Printer {
public:
    /// The printer of that name; pictures are sized from the screen's twips per pixel.
    QtPrinter(const QString& printerName, double twipsPerPixelX, double twipsPerPixelY);
    ~QtPrinter() override;

    /// Draws the picture at its own size (its pixels at the screen's
    /// resolution) with its top-left corner at (x, y) twips from the top-left
    /// of the page's printable area.
    void paintPicture(const Picture& picture, double x, double y) override;
    void endDoc() override;

    bool inDocument() const { return m_painter != nullptr; }
    const QString& printerName() const { return m_name; }

private:
    void begin();

    QString m_name;
    double m_twipsPerPixelX, m_twipsPerPixelY;
    std::unique_ptr<QPrinter> m_printer;
    std::unique_ptr<QPainter> m_painter;
};

} // namespace trelvo
