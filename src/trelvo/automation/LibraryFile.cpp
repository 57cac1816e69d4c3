/*
 * Finds the file this code was loaded from by asking the loader which module holds the address of
 * libraryFilePath itself.
 */
#include "trelvo/automation/Registration.h"

#include "trelvo/platform/basics/Error.h"

#include <dlfcn.h>

#include <filesystem>

namespace trelvo {

std::string libraryFilePath()
{
    Dl_info info{};
    if (dladdr(reinterpret_cast<const void*>(&libraryFilePath), &info) == 0 || !info.dli_fname)
        throw Error(ErrorCategory::FileNotFound, "libraryFilePath: the loader does not know this library's file");
    std::error_code ec;
    // The loader may report a relative name, so it is resolved against the current directory.
    std::filesystem::path path = std::filesystem::absolute(info.dli_fname, ec);
    if (ec)
        throw Error(ErrorCategory::IoError,
                    std::string("libraryFilePath: '") + info.dli_fname + "': " + ec.message());
    return path.lexically_normal().string();
}

} // namespace trelvo
