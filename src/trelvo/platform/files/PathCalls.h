#pragma once
#include <string>
#include <sys/stat.h>

namespace trelvo {

/// stat() and open() of a path in the library's UTF-8 text. Windows takes
/// file names in UTF-16 (its narrow calls would read the bytes in the ANSI
/// code page), so its build has them in PathCallsWin32.cpp.
int statPath(const std::string& path, struct stat& st);
int openPath(const std::string& path, int flags);

} // namespace trelvo
