#pragma once
#include <QString>
#include <Qt>
#include <cstdint>

namespace trelvo {

/// The Windows virtual key code of a Qt key: letters 65-90 (upper case),
/// digits 48-57, arrows 37-40, the numeric pad 96-111 when the key carries
/// Qt::KeypadModifier, F1-F24 112-135, the US-layout punctuation codes
/// 186-222, and so on; 0 for a key without one.
std::int16_t windowsVirtualKey(int qtKey, Qt::KeyboardModifiers modifiers);

/// The ASCII/ANSI code a key press types (KeyAscii), or 0 when it types
/// nothing: the event's text when it is one Latin-1 character, else the
/// control characters of Enter, Backspace, Tab and Escape. An Alt
/// combination without Ctrl types nothing, as on Windows.
std::int16_t keyAscii(int qtKey, Qt::KeyboardModifiers modifiers, const QString& text);

/// The Shift argument of key and mouse events: 1 Shift, 2 Ctrl, 4 Alt.
std::int16_t shiftState(Qt::KeyboardModifiers modifiers);

/// The Button argument of mouse events: 1 left, 2 right, 4 middle.
std::int16_t mouseButtons(Qt::MouseButtons buttons);

} // namespace trelvo
