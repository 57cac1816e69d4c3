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

/// The modifier bits of raw input (InputModifier): Shift, Ctrl, Alt, Meta.
unsigned inputModifiers(Qt::KeyboardModifiers modifiers);

/// The Button argument of mouse events: 1 left, 2 right, 4 middle.
std::int16_t mouseButtons(Qt::MouseButtons buttons);

} // namespace trelvo
