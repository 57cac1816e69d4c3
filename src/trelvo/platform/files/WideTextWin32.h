#pragma once
#include <string>
#include <string_view>

namespace trelvo {

/// UTF-16 text for Windows' wide calls from the library's UTF-8 text, and
/// back. Invalid sequences become U+FFFD.
std::wstring toWide(std::string_view utf8);
std::string fromWide(std::wstring_view utf16);

} // namespace trelvo
