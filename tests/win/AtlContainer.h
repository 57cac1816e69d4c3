#pragma once
// A container of the control as an application would be one: a top-level
// window with a button and Wine's ATL control host (an AtlAxWin child) in
// it, its own message loop, real input through SendInput, and the pixels of
// its windows.
#include "ClientSupport.h"

#include "trelvo/platform/host/Picture.h"
#include "TrelvoInterfaces.h"

#include <functional>

namespace trelvo::wintest {

/// The few functions of the ATL host library that the container calls.
/// mingw has no ATL headers: they are declared here and looked up in
/// atl.dll (or atl100.dll, whose window class is AtlAxWin100) at run time.
struct AtlHost {
    using InitFn = BOOL(WINAPI*)();
    using CreateControlExFn = HRESULT(WINAPI*)(LPCOLESTR name, HWND window, IStream* stream, IUnknown** container,
                                                IUnknown** control, REFIID sinkInterface, IUnknown* sink);
    using GetControlFn = HRESULT(WINAPI*)(HWND window, IUnknown** control);
    using AttachControlFn = HRESULT(WINAPI*)(IUnknown* control, HWND window, IUnknown** container);

    InitFn AtlAxWinInit = nullptr;
    CreateControlExFn AtlAxCreateControlEx = nullptr;
    GetControlFn AtlAxGetControl = nullptr;
    AttachControlFn AtlAxAttachControl = nullptr;
    const wchar_t* windowClass = nullptr;

    /// The library, loaded once for the process; null functions when it is not there.
    static const AtlHost& get();
};

/// The size of the host window and so of the control, in pixels.
inline constexpr int kControlWidth = 400;
inline constexpr int kControlHeight = 300;

class Container {
public:
    Container();
    ~Container();
    Container(const Container&) = delete;
    Container& operator=(const Container&) = delete;

    HWND window() const { return m_window; }
    HWND button() const { return m_button; }
    /// The AtlAxWin child that hosts the control.
    HWND hostWindow() const { return m_host; }

    /// A new control by its programmatic id in a new host window, created
    /// from `stream` when one is given; its events go to `sink` (connected
    /// by the container itself: the host ignores the sink it is handed).
    bool host(IStream* stream = nullptr);
    /// An object made elsewhere, in a new host window.
    bool attach(IUnknown* object);
    /// Destroys the host window, and with it the host's hold on the control.
    void unhost();

    ComPtr<_Trelvoctl> control;
    EventSink* sink = nullptr;
    /// The chart's window (the control's hwnd property).
    HWND chart() const;

    /// Runs the container's message loop until `done` holds or the deadline
    /// passes: keys go to the control's TranslateAccelerator first, then to
    /// the dialog navigation of the top-level window. False at the deadline.
    bool pumpUntil(const std::function<bool()>& done, DWORD milliseconds = 10000);
    /// Runs the loop until no message is waiting.
    void pump();
    /// Told of every message the loop takes, before it goes on.
    std::function<void(const MSG&)> onMessage;
    /// Where keys go first; the control itself when none is set.
    ComPtr<IOleInPlaceActiveObject> activeObject;

private:
    void dispatch(MSG& message);
    void connect(IUnknown* object);
    void disconnect();

    HWND m_window = nullptr;
    HWND m_button = nullptr;
    HWND m_host = nullptr;
    DWORD m_cookie = 0;
};

/// Moves the pointer to a point of a window's client area, as the user would.
void pointerTo(HWND window, POINT at);
/// Presses or releases the left (or another) mouse button where the pointer is.
void mouseButton(bool down, DWORD downFlag = MOUSEEVENTF_LEFTDOWN, DWORD upFlag = MOUSEEVENTF_LEFTUP);
/// Presses and releases a key, as the user would.
void pressKey(WORD virtualKey);
/// Holds a key down (true) or lets it go.
void holdKey(WORD virtualKey, bool down);

/// A memory device context with a 32-bit bitmap of its own, for drawing
/// into and reading back.
class MemoryCanvas {
public:
    MemoryCanvas(int width, int height);
    ~MemoryCanvas();
    MemoryCanvas(const MemoryCanvas&) = delete;
    MemoryCanvas& operator=(const MemoryCanvas&) = delete;
    HDC dc() const { return m_dc; }
    Picture pixels() const;

private:
    int m_width, m_height;
    HDC m_dc = nullptr;
    HBITMAP m_bitmap = nullptr;
    HGDIOBJ m_old = nullptr;
    void* m_bits = nullptr;
};

/// The pixels of a window's client area as its device context has them
/// (BitBlt from the window's DC).
Picture windowPixels(HWND window);
/// The middle of the pixels of one colour (0xRRGGBB); false when there is none.
bool findColour(const Picture& picture, std::uint32_t rgb, POINT& at);
/// Writes a picture as a bitmap file.
void writePicture(const Picture& picture, const std::wstring& path);

} // namespace trelvo::wintest
