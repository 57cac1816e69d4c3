#pragma once
#include "trelvo/platform/host/Host.h"

#include <windows.h>

#include <string>

namespace trelvo::win {

/// The default printer's document through its GDI device context: the first
/// picture starts the document and its page, EndDoc ends and sends it.
class GdiPrinter final : public Printer {
public:
    GdiPrinter() = default;
    ~GdiPrinter() override;
    GdiPrinter(const GdiPrinter&) = delete;
    GdiPrinter& operator=(const GdiPrinter&) = delete;

    /// The name of the default printer; empty when there is none.
    static std::wstring defaultPrinterName();

    /// At the picture's own size: its screen pixels become as many printer
    /// pixels as cover the same length. (x, y) is in twips from the page's corner.
    void paintPicture(const Picture& picture, double x, double y) override;
    void endDoc() override;

private:
    void startDocument();
    void abandon();

    HDC m_dc = nullptr;
    bool m_pageStarted = false;
};

} // namespace trelvo::win
