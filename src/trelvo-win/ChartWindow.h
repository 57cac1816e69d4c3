#pragma once
#include "trelvo/platform/host/SurfaceWindow.h"

#include <windows.h>

#include <functional>

namespace trelvo {
class Surface;
}

namespace trelvo::win {

class DibDevice;

/// The window of a drawing surface: a child of the control's window that
/// shows the surface's persistent image (border included) and forwards its
/// focus, keys, characters, mouse and wheel to the surface's input as they
/// come, each with the message's time, the window pixel and the button and
/// modifier bits. A pressed button captures the mouse until every button is
/// up. Over the window the pointer is the host's mouse pointer.
///
/// WM_CHAR answers with the code the chart took after the surface's
/// handlers (a host's KeyPress handler may change it; 0 when it cancelled it).
/// In the container's design mode the mouse and the keys are left to the container.
class ChartWindow final : public SurfaceWindow {
public:
    /// What the window needs of the control's own window, its parent.
    class Owner {
    public:
        /// The window this one is a child of.
        virtual HWND window() const = 0;
        /// Run mode: the chart answers the mouse and the keys; in design
        /// mode they are the container's.
        virtual bool userMode() const = 0;
        /// The cursor of the mouse pointer the control has set.
        virtual HCURSOR cursor() const = 0;
        /// Runs the work of a message this window takes, in the owner's message scope.
        virtual void runMessage(const std::function<void()>& work) = 0;
        /// The surface's image changed.
        virtual void surfaceChanged() = 0;
        /// The window took (true) or lost the keyboard focus.
        virtual void chartFocusChanged(bool hasFocus) = 0;

    protected:
        ~Owner() = default;
    };

    ChartWindow(Owner& owner, DibDevice& device);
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
    LRESULT key(UINT message, WPARAM wParam, LPARAM lParam);
    void mouse(UINT message, WPARAM wParam, LPARAM lParam);
    /// True when the chart took the wheel.
    bool wheel(WPARAM wParam, LPARAM lParam);
    void focus(bool gained);
    /// Hands an event to the surface's input, within the host's message scope.
    template <typename F>
    void deliver(F&& f);

    Owner& m_host;
    HWND m_hwnd = nullptr;
    DibDevice& m_device;
    Surface* m_surface = nullptr;
    int m_width = 0, m_height = 0;
    bool m_border = false;
};

} // namespace trelvo::win
