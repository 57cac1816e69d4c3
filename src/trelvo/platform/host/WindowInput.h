#pragma once
#include <cstdint>

namespace trelvo {

/// The raw input of a surface's window, as plain data: what a window system
/// gives, before any of the control's rules. A platform forwards each event
/// to the surface's `WindowInput` (Surface::input()) and nothing else; the
/// core derives the rest: the canvas position (inside the border, at the
/// centre of the pixel under the pointer), Click and DblClick, the Shift
/// argument, KeyPress from typed text, the focus events once each, and the
/// comforts a host switched on (wheel zoom, pan drags, keys left to the host).
///
/// Positions are pixels of the window, (0, 0) at its top-left corner with
/// the border included, y downwards; fractions are allowed (the pixel under
/// the pointer is the one the position lies in). Times are milliseconds
/// from any origin that does not go back (an event's timestamp); only the
/// time between two presses is ever used.

/// Mouse buttons as bits, as the control's events report them.
namespace InputButton {
inline constexpr std::int16_t Left = 1;
inline constexpr std::int16_t Right = 2;
inline constexpr std::int16_t Middle = 4;
} // namespace InputButton

/// Modifier keys held, as bits. The first three are the control's Shift
/// argument; Meta (the Windows or Command key) only ever keeps a key from
/// the chart when the host asks for that.
namespace InputModifier {
inline constexpr unsigned Shift = 1;
inline constexpr unsigned Ctrl = 2;
inline constexpr unsigned Alt = 4;
inline constexpr unsigned Meta = 8;
} // namespace InputModifier

/// A press, a move or a release of the pointer.
struct PointerEvent {
    double x = 0, y = 0;     ///< window pixels
    std::int16_t button = 0; ///< press and release: the button (one bit of InputButton); others are ignored
    std::int16_t buttons = 0; ///< the buttons held once the event has happened
    unsigned modifiers = 0;  ///< bits of InputModifier
    std::int64_t time = 0;   ///< milliseconds
};

/// A turn of the mouse wheel (or a touchpad's scroll) over the window.
struct WheelEvent {
    double x = 0, y = 0;    ///< window pixels
    int delta = 0;          ///< 120 a notch, positive away from the user; touchpads send parts of a notch
    unsigned modifiers = 0; ///< bits of InputModifier
    std::int64_t time = 0;  ///< milliseconds
};

/// A key going down or up.
struct KeyEvent {
    /// The key's virtual key code, as the control's key events report it:
    /// letters 65-90 (the upper-case codes), digits 48-57, arrows 37-40,
    /// Delete 46, the numeric pad 96-111, F1 112, Shift 16, Ctrl 17, Alt 18;
    /// 0 for a key that has none.
    std::int16_t keyCode = 0;
    unsigned modifiers = 0;  ///< bits of InputModifier
    bool autoRepeat = false; ///< a key held down sends it again
};

/// How a window system tells a double click from two clicks: the second
/// press of the same button within this many milliseconds of the first and
/// at most this many pixels from it each way.
struct DoubleClickRule {
    int milliseconds = 500;
    int distance = 2;
};

/// What became of a typed character.
struct TypedText {
    /// The chart had a use for it; what it did not take, a platform passes on.
    bool taken = false;
    /// The KeyAscii the chart took, after the host's KeyPress handlers (which
    /// may change it); 0 when it typed nothing or a handler cancelled it.
    std::int16_t keyAscii = 0;
};

/// Where a surface's window sends its input. Each call returns once the
/// control has handled the event; errors never come out of it (the host's
/// reportError hears of them). The calls that return a bool say whether the
/// chart took the event: what it did not take, a platform passes on to the
/// windows around it (a parent's shortcuts, a scrolling view).
class WindowInput {
public:
    virtual ~WindowInput() = default;

    virtual void pointerPressed(const PointerEvent& event) = 0;
    virtual void pointerMoved(const PointerEvent& event) = 0;
    virtual void pointerReleased(const PointerEvent& event) = 0;
    virtual bool wheelTurned(const WheelEvent& event) = 0;
    virtual bool keyPressed(const KeyEvent& event) = 0;
    virtual bool keyReleased(const KeyEvent& event) = 0;
    /// A character the key typed (Unicode), with the modifiers held; sent
    /// after the key's keyPressed. Control characters count: Enter 13,
    /// Backspace 8, Tab 9, Escape 27.
    virtual TypedText textTyped(char32_t character, unsigned modifiers) = 0;
    /// The window took or lost the keyboard focus; repeats are harmless.
    virtual void focusGained() = 0;
    virtual void focusLost() = 0;

protected:
    WindowInput() = default;
    WindowInput(const WindowInput&) = default;
    WindowInput& operator=(const WindowInput&) = default;
};

} // namespace trelvo
