#pragma once
#include <cstdint>

namespace trelvo {

/// A 16-bit truth value: True is -1, False is 0. The exact value is kept.
using Flag16 = std::int16_t;
inline constexpr Flag16 kTrue = -1;
inline constexpr Flag16 kFalse = 0;

/// A colour 0x00BBGGRR, or a system-colour reference 0x80000000 + index.
using Color32 = std::int32_t;

/// A device colour 0x00RRGGBB as pixel devices take it.
using Rgb = std::uint32_t;

/// A colour 0x00BBGGRR as a device colour, and back: red and blue change places.
inline constexpr Rgb toRgb(Color32 color)
{
    const auto c = static_cast<std::uint32_t>(color);
    return ((c & 0xFFu) << 16) | (c & 0xFF00u) | ((c >> 16) & 0xFFu);
}
inline constexpr Color32 toColor32(Rgb rgb)
{
    return static_cast<Color32>(toRgb(static_cast<Color32>(rgb & 0xFFFFFFu)));
}

inline constexpr Flag16 toFlag(bool b) { return b ? kTrue : kFalse; }

/// Pen modes of a drawing surface.
inline constexpr std::int16_t kCopyPen = 13;
inline constexpr std::int16_t kNotXorPen = 10;

/// Application-wide mouse pointers: the host's default, the arrow, the
/// four-pointed size pointer, and (beyond the classic numbers) the closed
/// hand of a pan drag.
inline constexpr std::int16_t kPointerDefault = 0;
inline constexpr std::int16_t kPointerArrow = 1;
inline constexpr std::int16_t kPointerSize = 5;
inline constexpr std::int16_t kPointerPan = 16;

} // namespace trelvo
