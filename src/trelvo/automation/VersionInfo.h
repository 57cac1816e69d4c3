#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace trelvo {

/// The library's version block: the binary versions and one string table.
struct VersionInfo {
    std::array<std::uint16_t, 4> fileVersion{};
    std::array<std::uint16_t, 4> productVersion{};
    /// The language (0x0409, US English) and code page (1200, Unicode) of the string table.
    std::uint16_t language = 0;
    std::uint16_t codePage = 0;
    /// The string table in order, key and value.
    std::vector<std::pair<std::string, std::string>> strings;

    /// The value of a key of the string table, or null when the table has no such key.
    const std::string* find(std::string_view key) const;
    /// The library registers itself: the table holds an OLESelfRegister entry.
    bool selfRegistering() const { return find("OLESelfRegister") != nullptr; }
    /// "a.b.c.d".
    static std::string toString(const std::array<std::uint16_t, 4>& version);
};

/// The version block of the library.
const VersionInfo& versionInfo();

} // namespace trelvo
