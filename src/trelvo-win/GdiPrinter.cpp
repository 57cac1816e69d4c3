/*
 * Prints pictures on a single page of the default printer's document. The first paintPicture opens
 * device context, document and page through startDocument, later ones draw on that same page, and
 * endDoc closes and sends it. A non-null m_dc means a document is open, and m_pageStarted tells
 * abandon whether it has to abort one. abandon puts both back to their initial values, so the
 * object can start another document after endDoc or a failed start.
 */
#include "trelvo-win/GdiPrinter.h"

#include "trelvo-win/PictureDrawing.h"

#include "trelvo/platform/basics/Error.h"
#include "trelvo/platform/files/WideTextWin32.h"

#include <winspool.h>

#include <cmath>
#include <vector>

namespace trelvo::win {

namespace {

[[noreturn]] void printerError(const std::string& what)
{
    throw Error(ErrorCategory::PrinterError, "Printer error: " + what);
}

int screenDpi()
{
    HDC screen = GetDC(nullptr);
    const int dpi = screen ? GetDeviceCaps(screen, LOGPIXELSX) : 96;
    if (screen)
        ReleaseDC(nullptr, screen);
    return dpi > 0 ? dpi : 96;
}

} // namespace

GdiPrinter::~GdiPrinter()
{
    abandon();
}

std::wstring GdiPrinter::defaultPrinterName()
{
    DWORD size = 0;
    // With no buffer the call only reports the needed length, terminator included; size stays 0
    // when there is no default printer.
    GetDefaultPrinterW(nullptr, &size);
    if (size == 0)
        return {};
    std::vector<wchar_t> name(size);
    if (!GetDefaultPrinterW(name.data(), &size))
        return {};
    return std::wstring(name.data());
}

void GdiPrinter::startDocument()
{
    const std::wstring name = defaultPrinterName();
    if (name.empty())
        printerError("there is no default printer");
    m_dc = CreateDCW(L"WINSPOOL", name.c_str(), nullptr, nullptr);
    if (!m_dc)
        printerError("the printer '" + fromWide(name) + "' cannot be opened");
    DOCINFOW doc{};
    doc.cbSize = sizeof doc;
    doc.lpszDocName = L"Trelvo chart";
    if (StartDocW(m_dc, &doc) <= 0) {
        abandon();
        printerError("the printer '" + fromWide(name) + "' refuses the document");
    }
    if (StartPage(m_dc) <= 0) {
        // abandon aborts only when m_pageStarted is set, which it is not yet, so the started
        // document is aborted here.
        AbortDoc(m_dc);
        abandon();
        printerError("the printer '" + fromWide(name) + "' cannot start a page");
    }
    m_pageStarted = true;
}

void GdiPrinter::paintPicture(const Picture& picture, double x, double y)
{
    if (!m_dc)
        startDocument();
    if (picture.width <= 0 || picture.height <= 0)
        return;
    // A picture pixel is taken as a screen pixel: at 96 dpi on screen and 600 dpi on paper the
    // scale is 6.25, and 100 pixels become 625.
    const double scaleX = GetDeviceCaps(m_dc, LOGPIXELSX) / static_cast<double>(screenDpi());
    const double scaleY = GetDeviceCaps(m_dc, LOGPIXELSY) / static_cast<double>(screenDpi());
    // 1440 twips make an inch, so x = 720 at 600 dpi lands on printer pixel 300.
    const int left = static_cast<int>(std::lround(x * GetDeviceCaps(m_dc, LOGPIXELSX) / 1440.0));
    const int top = static_cast<int>(std::lround(y * GetDeviceCaps(m_dc, LOGPIXELSY) / 1440.0));
    const int width = static_cast<int>(std::lround(picture.width * scaleX));
    const int height = static_cast<int>(std::lround(picture.height * scaleY));
    if (!stretchPicture(m_dc, picture, left, top, width, height))
        printerError("the picture cannot be drawn on the page");
}

void GdiPrinter::endDoc()
{
    if (!m_dc)
        return;
    const bool pageEnded = !m_pageStarted || EndPage(m_dc) > 0;
    // Cleared before abandon runs, which would otherwise abort a document that has just been sent.
    m_pageStarted = false;
    const bool ended = pageEnded && EndDoc(m_dc) > 0;
    if (!ended)
        AbortDoc(m_dc);
    // The context is released before the error is thrown, so a failed document does not block the
    // next one.
    abandon();
    if (!ended)
        printerError("the document cannot be sent to the printer");
}

void GdiPrinter::abandon()
{
    if (!m_dc)
        return;
    if (m_pageStarted)
        AbortDoc(m_dc);
    m_pageStarted = false;
    DeleteDC(m_dc);
    m_dc = nullptr;
}

} // namespace trelvo::win
