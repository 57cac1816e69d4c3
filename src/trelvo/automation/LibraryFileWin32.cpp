/*
 * Finds the file of the module that holds libraryFilePath and returns its name converted from wide
 * text.
 */
#include "trelvo/automation/Registration.h"

#include "trelvo/platform/basics/Error.h"
#include "trelvo/platform/files/WideTextWin32.h"

#include <windows.h>

#include <vector>

namespace trelvo {

std::string libraryFilePath()
{
    HMODULE module = nullptr;
    // The module is looked up by an address inside it, and its reference count stays as it was, so
    // there is no handle to free.
    if (!GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                            reinterpret_cast<LPCWSTR>(&libraryFilePath), &module))
        throw Error(ErrorCategory::FileNotFound, "libraryFilePath: the loader does not know this library's file");
    std::vector<wchar_t> name(MAX_PATH);
    for (;;) {
        const DWORD n = GetModuleFileNameW(module, name.data(), static_cast<DWORD>(name.size()));
        if (n == 0)
            throw Error(ErrorCategory::IoError, "libraryFilePath: the library's file name cannot be read");
        // A result that fills the buffer was cut short, so the size doubles, from 260 to 520
        // characters first, until the name fits.
        if (n < name.size())
            return fromWide(std::wstring_view(name.data(), n));
        name.resize(name.size() * 2);
    }
}

} // namespace trelvo
