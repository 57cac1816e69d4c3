/*
 * Keeps one hook for the whole process, which savers ask before a step; while none is set, no step
 * fails.
 */
#include "trelvo/platform/files/AtomicFile.h"

namespace trelvo {

namespace {

std::function<bool(WriteStep)>& faultHook()
{
    static std::function<bool(WriteStep)> hook;
    return hook;
}

} // namespace

void setWriteFaultHook(std::function<bool(WriteStep)> hook)
{
    faultHook() = std::move(hook);
}

bool writeFaultInjected(WriteStep step)
{
    return faultHook() && faultHook()(step);
}

} // namespace trelvo
