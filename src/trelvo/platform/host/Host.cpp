/*
 * Gives hosts that override nothing a default double-click rule, character codes below 256 and
 * silent error handling.
 */
#include "trelvo/platform/host/Host.h"

namespace trelvo {

DoubleClickRule Host::doubleClickRule() const
{
    return {};
}

std::int16_t Host::keyAsciiOf(char32_t character) const
{
    return character < 256 ? static_cast<std::int16_t>(character) : 0;
}

void Host::reportError(std::exception_ptr /*error*/, const char* /*where*/) {}

} // namespace trelvo
