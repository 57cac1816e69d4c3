/*
 * Stores a class's registration as a small INI file, named after its class id, in a directory.
 * registerServer fills a record from constants and the type library's description, turns it into
 * text and writes that atomically; readRegistration takes the same path backwards, and
 * unregisterServer deletes the file. Free-text values are escaped on the way out and unescaped on
 * the way in, so toText and fromText have to agree on sections, keys and number bases. Failures
 * found here are thrown as Error, with the operation or the source named in the message.
 */
#include "trelvo/automation/Registration.h"

#include "trelvo/automation/ToolboxBitmap.h"
#include "trelvo/platform/basics/Error.h"
#include "trelvo/platform/files/AtomicFile.h"

#include <charconv>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

namespace fs = std::filesystem;

namespace trelvo {

namespace {

constexpr const char* kProgId = "Trelvo.Trelvoctl.1";
constexpr const char* kVersionIndependentProgId = "Trelvo.Trelvoctl";
// The control lives on its host's user-interface thread.
constexpr const char* kThreadingModel = "Apartment";

// A '\r' counts as blank so that text with CRLF line ends reads the same; '\n' is already taken
// off by getline. A string of blanks alone gives an empty one.
std::string trim(std::string_view s)
{
    std::size_t b = s.find_first_not_of(" \t\r");
    if (b == std::string_view::npos)
        return {};
    std::size_t e = s.find_last_not_of(" \t\r");
    return std::string(s.substr(b, e - b + 1));
}

[[noreturn]] void malformed(const std::string& source, const std::string& what)
{
    throw Error(ErrorCategory::IoError, "Reading " + source + ": " + what);
}

// A value goes on one line of its own: control characters, backslashes and
// spaces at either end are written as backslash escapes, so that no value can
// end its line and start a field of its own, or lose its outer spaces.
std::string escaped(std::string_view value)
{
    static const char* const hex = "0123456789ABCDEF";
    std::string out;
    for (std::size_t i = 0; i < value.size(); ++i) {
        // Unsigned, so that bytes from 0x80 up are not negative: those would pass the c < 0x20
        // test and index hex out of range. As it is, UTF-8 text goes through unchanged.
        const unsigned char c = static_cast<unsigned char>(value[i]);
        // Escaping just the outermost space is enough, because trim stops at the first character
        // that is not blank: two spaces and "a" become "\x20 a", and both spaces survive.
        const bool outerSpace = c == ' ' && (i == 0 || i + 1 == value.size());
        if (c == '\\')
            out += "\\\\";
        else if (c == '\n')
            out += "\\n";
        else if (c == '\r')
            out += "\\r";
        else if (c == '\t')
            out += "\\t";
        else if (c < 0x20 || c == 0x7F || outerSpace)
            out += {'\\', 'x', hex[c >> 4], hex[c & 0xF]};
        else
            out += static_cast<char>(c);
    }
    return out;
}

// Undoes escaped, and also takes \x with any two hex digits in either case. Any other sequence
// after a backslash throws, naming the key.
std::string unescaped(std::string_view value, const std::string& source, const std::string& key)
{
    std::string out;
    for (std::size_t i = 0; i < value.size(); ++i) {
        if (value[i] != '\\') {
            out += value[i];
            continue;
        }
        // A backslash at the very end yields '\0' here, which matches no escape and so ends in
        // malformed.
        const char next = i + 1 < value.size() ? value[i + 1] : '\0';
        if (next == '\\' || next == 'n' || next == 'r' || next == 't') {
            out += next == 'n' ? '\n' : next == 'r' ? '\r' : next == 't' ? '\t' : '\\';
            ++i;
            continue;
        }
        unsigned byte = 0;
        // Both digits must lie inside the value: "\x20" at i = 0 needs a size of at least 4.
        if (next == 'x' && i + 3 < value.size()) {
            const auto [p, ec] = std::from_chars(value.data() + i + 2, value.data() + i + 4, byte, 16);
            // from_chars stops at the first character that is no digit and still reports success,
            // so "\x2g" would pass as 2 without the check on p.
            if (ec == std::errc() && p == value.data() + i + 4) {
                out += static_cast<char>(byte);
                // Together with the loop's own increment this steps over the four characters of
                // the escape.
                i += 3;
                continue;
            }
        }
        malformed(source, key + " has a bad escape: '" + std::string(value) + "'");
    }
    return out;
}

// Parses the whole text in the constructor into a map keyed "Section.Key"; the accessors then look
// up and convert on demand. Syntax errors therefore surface at construction, missing or badly
// typed values only when asked for. Keys are case-sensitive, and unknown ones are kept but do no
// harm.
class IniReader {
public:
    IniReader(std::string_view text, const std::string& source) : m_source(source)
    {
        std::string section;
        std::istringstream in{std::string(text)};
        std::string raw;
        while (std::getline(in, raw)) {
            std::string line = trim(raw);
            // A ';' opens a comment only at the start of a line; further on it belongs to the
            // value.
            if (line.empty() || line[0] == ';')
                continue;
            if (line.front() == '[') {
                // A lone "[" fails this test too, so the line has at least two characters and
                // size() - 2 below cannot wrap.
                if (line.back() != ']')
                    malformed(source, "bad section line '" + line + "'");
                section = trim(std::string_view(line).substr(1, line.size() - 2));
                continue;
            }
            // The first '=' splits the line, so a value may contain more of them: "Name=a=b" gives
            // the value "a=b".
            std::size_t eq = line.find('=');
            if (eq == std::string::npos)
                malformed(source, "line without '=': '" + line + "'");
            // A repeated key keeps its last value.
            m_values[section + "." + trim(std::string_view(line).substr(0, eq))] =
                trim(std::string_view(line).substr(eq + 1));
        }
    }

    // Gives the value still escaped, as a reference into the map that lasts as long as the reader.
    // An empty value counts as present; only an absent key throws.
    const std::string& raw(const std::string& key) const
    {
        auto it = m_values.find(key);
        if (it == m_values.end())
            malformed(m_source, "no " + key);
        return it->second;
    }

    std::string text(const std::string& key) const { return unescaped(raw(key), m_source, key); }

    Guid guid(const std::string& key) const
    {
        std::optional<Guid> g = Guid::parse(raw(key));
        if (!g)
            malformed(m_source, key + " is no identifier: '" + raw(key) + "'");
        return *g;
    }

    long long number(const std::string& key, int base = 10) const
    {
        std::string_view s = raw(key);
        // from_chars does not know the "0x" prefix, so it is cut off first: "0x409" is parsed as
        // "409" and gives 1033.
        if (base == 16 && s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X'))
            s.remove_prefix(2);
        long long v = 0;
        auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v, base);
        // The whole value has to be consumed: an empty value, "12a" and a number too large for
        // long long all fail.
        if (ec != std::errc() || p != s.data() + s.size())
            malformed(m_source, key + " is no number: '" + raw(key) + "'");
        return v;
    }

private:
    std::string m_source;
    std::map<std::string, std::string> m_values;
};

std::string hex(std::uint32_t v)
{
    // to_chars writes no terminator, hence the string is built from buf to p. A 32-bit value has
    // at most eight hex digits, so the buffer suffices and ec needs no check.
    char buf[16];
    auto [p, ec] = std::to_chars(buf, buf + sizeof buf, v, 16);
    (void)ec;
    return "0x" + std::string(buf, p);
}

// A missing file or a path through something that is no directory becomes PathNotFound; other
// failures become IoError.
[[noreturn]] void fileSystemFailure(const char* operation, const std::string& path, const std::error_code& ec)
{
    ErrorCategory category = ec == std::errc::no_such_file_or_directory || ec == std::errc::not_a_directory
                                 ? ErrorCategory::PathNotFound
                                 : ErrorCategory::IoError;
    throw Error(category, std::string(operation) + ": '" + path + "': " + ec.message());
}

// An empty root would make registrationFile return a bare file name, and the call would then work
// on the current directory.
void requireRoot(const std::string& registryRoot, const char* operation)
{
    if (registryRoot.empty())
        throw Error(ErrorCategory::InvalidArgument, std::string(operation) + ": no registry location given");
}

} // namespace

std::string RegistrationRecord::toText() const
{
    std::ostringstream out;
    // The name is escaped even in this comment line, since a line break in it would otherwise turn
    // its remainder into a line of data.
    out << "; Registration of the class " << escaped(className) << "\n"
        << "[Class]\n"
        << "ClassId=" << classId.toString() << "\n"
        << "Name=" << escaped(className) << "\n"
        << "ProgId=" << escaped(progId) << "\n"
        << "VersionIndependentProgId=" << escaped(versionIndependentProgId) << "\n"
        << "Control=" << (control ? 1 : 0) << "\n"
        << "Library=" << escaped(libraryPath) << "\n"
        << "ThreadingModel=" << escaped(threadingModel) << "\n"
        << "ToolboxBitmap=" << toolboxBitmapId << "\n"
        << "Version=" << escaped(version) << "\n"
        << "\n[TypeLib]\n"
        << "Id=" << typeLibraryId.toString() << "\n"
        << "Version=" << escaped(typeLibraryVersion) << "\n"
        << "Locale=" << hex(typeLibraryLocale) << "\n"
        << "HelpString=" << escaped(typeLibraryHelpString) << "\n";
    return out.str();
}

// Each key read here is required, so a key added to this list makes records written before it
// unreadable.
RegistrationRecord RegistrationRecord::fromText(std::string_view text, const std::string& source)
{
    IniReader ini(text, source);
    RegistrationRecord r;
    r.classId = ini.guid("Class.ClassId");
    r.className = ini.text("Class.Name");
    r.progId = ini.text("Class.ProgId");
    r.versionIndependentProgId = ini.text("Class.VersionIndependentProgId");
    r.control = ini.number("Class.Control") != 0;
    r.libraryPath = ini.text("Class.Library");
    r.threadingModel = ini.text("Class.ThreadingModel");
    r.toolboxBitmapId = static_cast<int>(ini.number("Class.ToolboxBitmap"));
    r.version = ini.text("Class.Version");
    r.typeLibraryId = ini.guid("TypeLib.Id");
    r.typeLibraryVersion = ini.text("TypeLib.Version");
    // Read in base 16 to match hex() in toText.
    r.typeLibraryLocale = static_cast<std::uint32_t>(ini.number("TypeLib.Locale", 16));
    r.typeLibraryHelpString = ini.text("TypeLib.HelpString");
    return r;
}

// The version and type library fields come from the same description that the IDL is written from,
// so the two cannot drift apart. The class takes the library's version as its own.
RegistrationRecord trelvoctlRegistration()
{
    const TypeLibrary& lib = trelvoTypeLibrary();
    RegistrationRecord r;
    r.classId = kTrelvoctlClassId;
    r.className = "Trelvoctl";
    r.progId = kProgId;
    r.versionIndependentProgId = kVersionIndependentProgId;
    r.control = true;
    r.libraryPath = libraryFilePath();
    r.threadingModel = kThreadingModel;
    r.toolboxBitmapId = kToolboxBitmapId;
    r.version = lib.versionString();
    r.typeLibraryId = lib.id;
    r.typeLibraryVersion = lib.versionString();
    r.typeLibraryLocale = lib.locale;
    r.typeLibraryHelpString = lib.helpString;
    return r;
}

// Writing, reading and removing all get the path here. The braces of the class id are part of the
// name, as in "{3A265512-A428-42B8-A1D2-E84511F6AB07}.ini".
std::string registrationFile(const std::string& registryRoot, const Guid& classId)
{
    return (fs::path(registryRoot) / (classId.toString() + ".ini")).string();
}

void registerServer(const std::string& registryRoot)
{
    requireRoot(registryRoot, "DllRegisterServer");
    std::error_code ec;
    // An existing directory is no error to create_directories; it merely returns false, so ec
    // alone is tested.
    fs::create_directories(registryRoot, ec);
    if (ec)
        fileSystemFailure("DllRegisterServer", registryRoot, ec);
    const RegistrationRecord record = trelvoctlRegistration();
    writeFileAtomically(registrationFile(registryRoot, record.classId), record.toText(), "DllRegisterServer");
}

void unregisterServer(const std::string& registryRoot)
{
    requireRoot(registryRoot, "DllUnregisterServer");
    const std::string file = registrationFile(registryRoot, kTrelvoctlClassId);
    std::error_code ec;
    fs::remove(file, ec);
    // A record that is already gone counts as success, which makes repeated calls harmless. The
    // directory itself stays.
    if (ec && ec != std::errc::no_such_file_or_directory)
        fileSystemFailure("DllUnregisterServer", file, ec);
}

std::optional<RegistrationRecord> readRegistration(const std::string& registryRoot, const Guid& classId)
{
    const std::string file = registrationFile(registryRoot, classId);
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        std::error_code ec;
        // Opening fails both for an absent file and for one that cannot be read; only the first
        // means "not registered", the second throws.
        if (!fs::exists(file, ec))
            return std::nullopt;
        throw Error(ErrorCategory::IoError, "Reading registration record '" + file + "': cannot open it");
    }
    std::ostringstream content;
    content << in.rdbuf();
    return RegistrationRecord::fromText(content.str(), "registration record '" + file + "'");
}

} // namespace trelvo
