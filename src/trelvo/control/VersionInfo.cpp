/*
 * Serves one constant version record and looks up its named strings by a linear scan. The record
 * is built on the first call and shared by every caller afterwards.
 */
#include "trelvo/control/VersionInfo.h"

namespace trelvo {

// The match is exact, case included. The result points into this object, so it must not outlive
// it; an unknown key gives null.
const std::string* VersionInfo::find(std::string_view key) const
{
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

const VersionInfo& versionInfo()
{
    static const VersionInfo info{
        {1, 0, 0, 0},
        {1, 0, 0, 0},
        0x0409,
        1200,
        {
            {"CompanyName", "Trelvo"},
            {"ProductName", "Trelvo"},
            {"FileVersion", "1.00"},
            {"ProductVersion", "1.00"},
            {"InternalName", "Trelvo"},
            {"OriginalFilename", "Trelvo.ocx"},
            {"OLESelfRegister", ""},
        },
    };
    return info;
}

} // namespace trelvo
