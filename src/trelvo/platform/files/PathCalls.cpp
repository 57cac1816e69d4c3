/*
 * Hands paths unchanged to the system's stat and open, whose failures are -1 with errno set.
 */
#include "trelvo/platform/files/PathCalls.h"

#include <fcntl.h>

namespace trelvo {

int statPath(const std::string& path, struct stat& st)
{
    return ::stat(path.c_str(), &st);
}

int openPath(const std::string& path, int flags)
{
    return ::open(path.c_str(), flags);
}

} // namespace trelvo
