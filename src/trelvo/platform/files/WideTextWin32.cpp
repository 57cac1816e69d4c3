/*
 * Converts text with two system calls each way: the first measures the result, the second fills a
 * string of that size.
 */
#include "trelvo/platform/files/WideTextWin32.h"

#include "trelvo/platform/basics/Error.h"

#include <windows.h>

#include <climits>

namespace trelvo {

std::wstring toWide(std::string_view utf8)
{
    // The system call fails on a length of 0, so empty text is answered here.
    if (utf8.empty())
        return {};
    if (utf8.size() > INT_MAX)
        throw Error(ErrorCategory::Overflow, "Text too long for a wide string");
    const int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    std::wstring out(static_cast<std::size_t>(n), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), out.data(), n);
    return out;
}

std::string fromWide(std::wstring_view utf16)
{
    if (utf16.empty())
        return {};
    // A UTF-16 unit needs at most three UTF-8 bytes, so this bound keeps the byte count within an
    // int.
    if (utf16.size() > INT_MAX / 3)
        throw Error(ErrorCategory::Overflow, "Wide text too long for a string");
    const int n =
        WideCharToMultiByte(CP_UTF8, 0, utf16.data(), static_cast<int>(utf16.size()), nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<std::size_t>(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, utf16.data(), static_cast<int>(utf16.size()), out.data(), n, nullptr, nullptr);
    return out;
}

} // namespace trelvo
