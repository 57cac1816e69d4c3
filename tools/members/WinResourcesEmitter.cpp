// The Windows library's resources that come from the core's data: the
// toolbox bitmap (a .bmp file) and the version block (a resource script).
#include "Emitter.h"

#include "trelvo/automation/ToolboxBitmap.h"
#include "trelvo/automation/VersionInfo.h"

#include <cstdio>
#include <sstream>

namespace trelvo::members {

// Named apart from the other emitters, with which a unity build compiles it.
namespace winresources {

// A resource script string, quotes doubled; a value carries its terminating NUL.
std::string rcString(const std::string& s, bool terminated)
{
    std::string out = "\"";
    for (char c : s)
        out += c == '"' ? std::string("\"\"") : std::string(1, c);
    return out + (terminated ? "\\0\"" : "\"");
}

std::string versionNumbers(const std::array<std::uint16_t, 4>& v)
{
    return std::to_string(v[0]) + "," + std::to_string(v[1]) + "," + std::to_string(v[2]) + "," + std::to_string(v[3]);
}

std::string versionScript(const VersionInfo& info)
{
    char block[16];
    std::snprintf(block, sizeof block, "%04X%04X", info.language, info.codePage);
    std::ostringstream rc;
    // FILEOS 4 is 32-bit Windows, FILETYPE 2 a DLL.
    rc << "1 VERSIONINFO\n"
       << "FILEVERSION " << versionNumbers(info.fileVersion) << "\n"
       << "PRODUCTVERSION " << versionNumbers(info.productVersion) << "\n"
       << "FILEFLAGSMASK 0x3F\nFILEFLAGS 0x0\nFILEOS 0x4\nFILETYPE 0x2\nFILESUBTYPE 0x0\n"
       << "BEGIN\n  BLOCK \"StringFileInfo\"\n  BEGIN\n    BLOCK \"" << block << "\"\n    BEGIN\n";
    for (const auto& [key, value] : info.strings)
        rc << "      VALUE " << rcString(key, false) << ", " << rcString(value, true) << "\n";
    rc << "    END\n  END\n  BLOCK \"VarFileInfo\"\n  BEGIN\n    VALUE \"Translation\", 0x" << std::hex
       << info.language << ", " << std::dec << info.codePage << "\n  END\nEND\n";
    return rc.str();
}

} // namespace winresources

const Emitter& winResourcesEmitter()
{
    static const Emitter e{
        "win-resources",
        {"the toolbox bitmap, as a .bmp file", "the version block, as a resource script"},
        [] {
            const std::vector<std::uint8_t> bitmap = toolboxBitmapFile();
            return std::vector<std::string>{std::string(bitmap.begin(), bitmap.end()),
                                            winresources::versionScript(versionInfo())};
        },
    };
    return e;
}

} // namespace trelvo::members
