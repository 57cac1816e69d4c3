#include "trelvo/platform/files/PathCalls.h"

#include "trelvo/platform/files/WideTextWin32.h"

#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <io.h>

namespace trelvo {

int statPath(const std::string& path, struct stat& st)
{
    struct _stat64 wide {};
    if (_wstat64(toWide(path).c_str(), &wide) != 0)
        return -1;
    st = {};
    st.st_mode = wide.st_mode;
    // A size beyond what this build's stat holds reads as the largest it does:
    // more than any bounded read takes.
    st.st_size = wide.st_size > LONG_MAX ? LONG_MAX : static_cast<decltype(st.st_size)>(wide.st_size);
    return 0;
}

int openPath(const std::string& path, int flags)
{
    return _wopen(toWide(path).c_str(), flags | _O_NOINHERIT);
}

} // namespace trelvo
