#pragma once
#include <windows.h>
#include <objidl.h>

#include <cstdint>

namespace trelvo {
class Trelvoctl;
}

namespace trelvo::win {

/// The control's persisted properties in a stream: a 12-byte header (the
/// bytes "TRVP", a format version and the length of what follows, both
/// 32-bit little-endian) and the properties as the text property bag writes
/// them, values equal to their defaults left out.
void writePropertyStream(IStream& stream, Trelvoctl& control);
/// Reads what writePropertyStream wrote into the control's fields. A stream
/// that ends early or holds anything else fails with the library's error.
void readPropertyStream(IStream& stream, Trelvoctl& control);
/// The bytes writePropertyStream would write now.
std::uint64_t propertyStreamSize(Trelvoctl& control);

} // namespace trelvo::win
