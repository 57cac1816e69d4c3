#pragma once
#include "trelvo/platform/SurfaceWindow.h"

#include <windows.h>

namespace trelvo {
class Surface;
}

namespace trelvo::win {

class DibDevice;
class WinHost;

/// The window of a drawing surface: a child of the control's window that
/// shows the surface's persistent image (border included) and reports its
/// focus and keys to the surface: WM_KEYDOWN and WM_KEYUP with the virtual
/// key code and the Shift state, WM_CHAR as the character's ANSI code.
/// WM_CHAR answers with the code the chart took after the surface's
/// handlers (a host's KeyPress handler may change it; 0 when it cancelled it).
class ChartWindow final : public SurfaceWindow {
public:
    ChartWindow(WinHost& host, DibDevice& device);
    ~ChartWindow() override;
    ChartWindow(const ChartWindow&) = delete;
    ChartWindow& operator=(const ChartWindow&) = delete;

    void bind(Surface& surface) override { m_surface = &surface; }
    void setGeometry(int left, int top, int width, int height) override;
    void setBorder(bool singleLine) override;
    void setVisible(bool visible) override;
    void setFocus() override;
    std::int32_t windowHandle() const override;
    std::int32_t deviceContextHandle() const override;
    void imageChanged() override;

    HWND handle() const { return m_hwnd; }
    DibDevice& device() const { return m_device; }
    int width() const { return m_width; }
    int height() const { return m_height; }
    bool border() const { return m_border; }

private:
    static LRESULT CALLBACK windowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    void paint(HDC dc, const RECT& area);
    LRESULT key(UINT message, WPARAM wParam);
    /// Hands an event to the surface's handlers, within the host's message scope.
    template <typename F>
    void deliver(F&& f);

    WinHost& m_host;
    HWND m_hwnd = nullptr;
    DibDevice& m_device;
    Surface* m_surface = nullptr;
    int m_width = 0, m_height = 0;
    bool m_border = false;
};

} // namespace trelvo::win
