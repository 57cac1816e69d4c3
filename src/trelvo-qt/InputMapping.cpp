/*
 * Translates Qt's key codes, modifier flags and mouse button flags into the Windows numbers that
 * the surface's input works with. The functions keep no state, so each result depends on the
 * arguments alone. A key goes through the numeric pad table first if it carries the pad flag, then
 * through the contiguous ranges, then through the table of single keys; the first match wins, and
 * 0 means that there is no code.
 */
#include "trelvo-qt/InputMapping.h"

#include "trelvo/platform/host/WindowInput.h"

namespace trelvo {

namespace {

// Returns 0 for a key outside the pad's own codes, which the caller takes as a sign to go on with
// the main tables. Key_5 gives 96 + 5 = 101 here, while the main keyboard's 5 gives 53.
std::int16_t keypadKey(int qtKey)
{
    if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9)
        return static_cast<std::int16_t>(96 + (qtKey - Qt::Key_0));
    switch (qtKey) {
    case Qt::Key_Asterisk: return 106; // VK_MULTIPLY
    case Qt::Key_Plus: return 107;     // VK_ADD
    case Qt::Key_Minus: return 109;    // VK_SUBTRACT
    case Qt::Key_Period:
    case Qt::Key_Comma: return 110;    // VK_DECIMAL (a comma on some layouts)
    case Qt::Key_Slash: return 111;    // VK_DIVIDE
    default: return 0;                 // the pad's navigation keys map as the main ones
    }
}

} // namespace

std::int16_t windowsVirtualKey(int qtKey, Qt::KeyboardModifiers modifiers)
{
    // This has to come before the digit range and the punctuation cases, which accept the same Qt
    // codes: a pad plus is 107, a main plus 187.
    if (modifiers & Qt::KeypadModifier) {
        if (std::int16_t pad = keypadKey(qtKey))
            return pad;
    }
    if (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z)
        return static_cast<std::int16_t>(qtKey); // Qt's codes are the upper-case letters
    if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9)
        return static_cast<std::int16_t>(qtKey);
    // Qt's function key codes do not fit in 16 bits, so the offset is taken before the cast: F24
    // is 112 + 23 = 135.
    if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F24)
        return static_cast<std::int16_t>(112 + (qtKey - Qt::Key_F1));
    switch (qtKey) {
    case Qt::Key_Backspace: return 8;
    case Qt::Key_Tab:
    // Qt reports Shift+Tab as a key of its own; Windows has one Tab code and leaves Shift to the
    // modifiers.
    case Qt::Key_Backtab: return 9;
    case Qt::Key_Clear: return 12;
    case Qt::Key_Return:
    case Qt::Key_Enter: return 13;
    case Qt::Key_Shift: return 16;
    case Qt::Key_Control: return 17;
    case Qt::Key_Alt:
    case Qt::Key_AltGr: return 18;
    case Qt::Key_Pause: return 19;
    case Qt::Key_CapsLock: return 20;
    case Qt::Key_Escape: return 27;
    case Qt::Key_Space: return 32;
    case Qt::Key_PageUp: return 33;
    case Qt::Key_PageDown: return 34;
    case Qt::Key_End: return 35;
    case Qt::Key_Home: return 36;
    case Qt::Key_Left: return 37;
    case Qt::Key_Up: return 38;
    case Qt::Key_Right: return 39;
    case Qt::Key_Down: return 40;
    case Qt::Key_Select: return 41;
    case Qt::Key_Printer: return 42;
    case Qt::Key_Execute: return 43;
    case Qt::Key_Print:
    case Qt::Key_SysReq: return 44; // VK_SNAPSHOT
    case Qt::Key_Insert: return 45;
    case Qt::Key_Delete: return 46;
    case Qt::Key_Help: return 47;
    case Qt::Key_Meta:
    case Qt::Key_Super_L: return 91; // VK_LWIN
    case Qt::Key_Super_R: return 92;
    case Qt::Key_Menu: return 93;    // VK_APPS
    case Qt::Key_Sleep: return 95;
    case Qt::Key_NumLock: return 144;
    case Qt::Key_ScrollLock: return 145;
    // The main keyboard's punctuation, by its key on a US layout; a shifted
    // symbol reports the key it is on, as Windows does.
    case Qt::Key_Exclam: return '1';
    // The literal is the digit's own code, so '2' is 50, just as for the unshifted key. A press
    // with Shift and a release after Shift is lifted therefore give the same code.
    case Qt::Key_At: return '2';
    case Qt::Key_NumberSign: return '3';
    case Qt::Key_Dollar: return '4';
    case Qt::Key_Percent: return '5';
    case Qt::Key_AsciiCircum: return '6';
    case Qt::Key_Ampersand: return '7';
    case Qt::Key_Asterisk: return '8';
    case Qt::Key_ParenLeft: return '9';
    case Qt::Key_ParenRight: return '0';
    case Qt::Key_Semicolon:
    case Qt::Key_Colon: return 186;      // VK_OEM_1
    case Qt::Key_Equal:
    case Qt::Key_Plus: return 187;       // VK_OEM_PLUS
    case Qt::Key_Comma:
    case Qt::Key_Less: return 188;       // VK_OEM_COMMA
    case Qt::Key_Minus:
    case Qt::Key_Underscore: return 189; // VK_OEM_MINUS
    case Qt::Key_Period:
    case Qt::Key_Greater: return 190;    // VK_OEM_PERIOD
    case Qt::Key_Slash:
    case Qt::Key_Question: return 191;   // VK_OEM_2
    case Qt::Key_QuoteLeft:
    case Qt::Key_AsciiTilde: return 192; // VK_OEM_3
    case Qt::Key_BracketLeft:
    case Qt::Key_BraceLeft: return 219;  // VK_OEM_4
    case Qt::Key_Backslash:
    case Qt::Key_Bar: return 220;        // VK_OEM_5
    case Qt::Key_BracketRight:
    case Qt::Key_BraceRight: return 221; // VK_OEM_6
    case Qt::Key_Apostrophe:
    case Qt::Key_QuoteDbl: return 222;   // VK_OEM_7
    default: return 0;
    }
}

unsigned inputModifiers(Qt::KeyboardModifiers modifiers)
{
    unsigned m = 0;
    if (modifiers & Qt::ShiftModifier)
        m |= InputModifier::Shift;
    if (modifiers & Qt::ControlModifier)
        m |= InputModifier::Ctrl;
    if (modifiers & Qt::AltModifier)
        m |= InputModifier::Alt;
    if (modifiers & Qt::MetaModifier)
        m |= InputModifier::Meta;
    return m;
}

// Buttons held together add up: left and middle give 1 | 4 = 5. Further buttons, such as back and
// forward, add nothing.
std::int16_t mouseButtons(Qt::MouseButtons buttons)
{
    std::int16_t b = 0;
    if (buttons & Qt::LeftButton)
        b |= 1;
    if (buttons & Qt::RightButton)
        b |= 2;
    if (buttons & Qt::MiddleButton)
        b |= 4;
    return b;
}

} // namespace trelvo
