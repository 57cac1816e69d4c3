// Writes what the Windows build compiles from the core's own data: the
// toolbox bitmap and the version block. (The type library's IDL comes from
// the member table, through tools/members.)
//   trelvo-win-resources OUTPUT-FOLDER
// The build runs it under Wine.
#include "trelvo/automation/ToolboxBitmap.h"
#include "trelvo/automation/VersionInfo.h"

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

using namespace trelvo;

namespace {

bool write(const std::string& path, const std::string& content)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << content;
    out.close();
    if (!out) {
        std::fprintf(stderr, "trelvo-win-resources: cannot write %s\n", path.c_str());
        return false;
    }
    return true;
}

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

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: trelvo-win-resources OUTPUT-FOLDER\n");
        return 2;
    }
    const std::string dir = std::string(argv[1]) + "/";
    const std::vector<std::uint8_t> bitmap = toolboxBitmapFile();
    const bool ok = write(dir + "toolbox.bmp", std::string(bitmap.begin(), bitmap.end()))
                    && write(dir + "version.rc", versionScript(versionInfo()));
    return ok ? 0 : 1;
}
