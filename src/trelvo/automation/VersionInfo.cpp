/*
 * Builds the library's version block from the version macros on the first versionInfo call and
 * hands out the same constant object afterwards, with a lookup by key and a dotted text form.
 */
#include "trelvo/automation/VersionInfo.h"

#include "trelvo/Version.h"

namespace trelvo {

const std::string* VersionInfo::find(std::string_view key) const
{
    // Exact-case scan; the first match wins, and the pointer refers into the table itself.
    for (const auto& [k, v] : strings)
        if (k == key)
            return &v;
    return nullptr;
}

std::string VersionInfo::toString(const std::array<std::uint16_t, 4>& version)
{
    return std::to_string(version[0]) + "." + std::to_string(version[1]) + "." + std::to_string(version[2]) + "."
           + std::to_string(version[3]);
}

namespace {

// "1.00": major and two digits of minor, as the version block's strings give it.
std::string shortVersion()
{
    const std::string minor = std::to_string(TRELVO_VERSION_MINOR);
    // Pads only a one-digit minor: major 1 and minor 0 give "1.00", while minor 12 stays "12".
    return std::to_string(TRELVO_VERSION_MAJOR) + "." + (minor.size() < 2 ? "0" + minor : minor);
}

} // namespace

const VersionInfo& versionInfo()
{
    // The braces make a version macro beyond 16 bits a compile error.
    constexpr std::array<std::uint16_t, 4> version{TRELVO_VERSION_MAJOR, TRELVO_VERSION_MINOR, TRELVO_VERSION_PATCH, 0};
    static const VersionInfo info{
        version,
        version,
        0x0409,
        1200,
        {
            {"CompanyName", "Trelvo"},
            {"ProductName", "Trelvo"},
            {"FileVersion", shortVersion()},
            {"ProductVersion", shortVersion()},
            {"InternalName", "Trelvo"},
            {"OriginalFilename", "Trelvo.ocx"},
            {"OLESelfRegister", ""},
        },
    };
    return info;
}

} // namespace trelvo
