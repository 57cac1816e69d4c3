/*
 * Stores a property bag as lines of key=type:value and reads them back. Each value passes through
 * a pair of opposite helpers, encode and decode, which in turn rely on one pair for numbers and
 * one for string escapes; a change to one side needs the same change on the other. Helpers that
 * parse throw a bare reason, to which fromText adds the line and load the path. Loading parses
 * everything into a local map first and touches the bag's content only when the whole text was
 * good.
 */
#include "trelvo/io/FilePropertyBag.h"

#include "trelvo/platform/basics/Error.h"
#include "trelvo/platform/basics/Numbers.h"
#include "trelvo/platform/files/AtomicFile.h"
#include "trelvo/platform/files/InputFile.h"

#include <cerrno>
#include <charconv>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <type_traits>
#include <map>
#include <vector>

namespace trelvo {

namespace {

constexpr const char* kHex = "0123456789ABCDEF";

// Keeps out what would change the meaning of a line: '=' ends the key and a leading '#' makes a
// comment. Bytes from 0x80 up fail whether char is signed or not, as they are then either negative
// or above 0x7F.
bool validKey(std::string_view key)
{
    if (key.empty() || key.front() == '#')
        return false;
    for (char c : key)
        if (c <= 0x20 || c >= 0x7F || c == '=')
            return false;
    return true;
}

template <typename T>
std::string number(T value)
{
    char buf[64];
    std::to_chars_result r;
    if constexpr (std::is_floating_point_v<T>)
        r = toChars(buf, buf + sizeof buf, value);
    else
        r = std::to_chars(buf, buf + sizeof buf, value);
    char* end = r.ptr; // 64 characters hold the shortest form of any double
    return std::string(buf, end);
}

std::string escaped(const std::string& s)
{
    std::string out;
    out.reserve(s.size());
    for (char ch : s) {
        // As a signed char, a byte from 0x80 up would be negative, pass the test for control
        // characters and index the digit table below its start. As unsigned it is copied
        // unchanged.
        const unsigned char c = static_cast<unsigned char>(ch);
        if (c == '\\') {
            out += "\\\\";
        } else if (c == '\r') {
            // A raw CR at the end of a string would be dropped as part of a CR LF line end when
            // read back, and a raw LF would split the line.
            out += "\\r";
        } else if (c == '\n') {
            out += "\\n";
        } else if (c < 0x20 || c == 0x7F) {
            out += "\\x";
            out += kHex[c >> 4];
            out += kHex[c & 0xF];
        } else {
            out += ch;
        }
    }
    return out;
}

std::string encode(const Variant& v)
{
    switch (v.type()) {
    case VarType::Empty: return "empty:";
    case VarType::Int16: return "int16:" + number(v.toInt16());
    case VarType::Int32: return "int32:" + number(v.toInt32());
    case VarType::Single: return "single:" + number(v.toSingle());
    case VarType::Double: return "double:" + number(v.toDouble());
    case VarType::String: return "string:" + escaped(v.toString());
    // Written as the 16-bit number and not as a word, so values other than 0 and -1 survive.
    case VarType::Bool: return "bool:" + number(v.toFlag16());
    }
    return "empty:";
}

// A bad line, reported with its number by the caller.
struct LineError {
    std::string reason;
};

template <typename T>
T parseNumber(std::string_view text, const char* type)
{
    T value{};
    std::from_chars_result r;
    if constexpr (std::is_floating_point_v<T>)
        r = fromChars(text.data(), text.data() + text.size(), value);
    else
        r = std::from_chars(text.data(), text.data() + text.size(), value);
    const auto [end, ec] = r;
    if (ec == std::errc::result_out_of_range)
        throw LineError{"'" + std::string(text) + "' is out of range for " + type};
    // The whole text must be used up: "12x" stops at the 'x' and is refused. The article follows
    // the type's first letter, giving "an int16" but "a double".
    if (ec != std::errc() || end != text.data() + text.size() || text.empty())
        throw LineError{"'" + std::string(text) + "' is not " + (type[0] == 'i' ? "an " : "a ") + type};
    return value;
}

int hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

// Reverses escaped() and refuses any escape it does not know, so a mistyped backslash is reported
// and not silently dropped.
std::string unescaped(std::string_view s)
{
    std::string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] != '\\') {
            out += s[i];
            continue;
        }
        // Steps onto the character after the backslash; at the end of the text there is none to
        // look at.
        if (++i == s.size())
            throw LineError{"the string ends in a lone backslash"};
        switch (s[i]) {
        case '\\': out += '\\'; break;
        case 'r': out += '\r'; break;
        case 'n': out += '\n'; break;
        case 'x': {
            // The bounds are tested before each digit is read, so a text ending in "\x4" yields -1
            // for the second digit and fails.
            const int hi = i + 1 < s.size() ? hexDigit(s[i + 1]) : -1;
            const int lo = i + 2 < s.size() ? hexDigit(s[i + 2]) : -1;
            if (hi < 0 || lo < 0)
                throw LineError{"'\\x' needs two hexadecimal digits"};
            out += static_cast<char>(hi * 16 + lo);
            // Skips the two digits; the loop's own increment then passes the second. For "\x1B"
            // the byte is 1 * 16 + 11 = 27.
            i += 2;
            break;
        }
        default: throw LineError{std::string("unknown escape '\\") + s[i] + "'"};
        }
    }
    return out;
}

Variant decode(std::string_view type, std::string_view text)
{
    if (type == "empty") {
        if (!text.empty())
            throw LineError{"an empty value has no text"};
        return {};
    }
    if (type == "int16")
        return parseNumber<std::int16_t>(text, "int16");
    if (type == "int32")
        return parseNumber<std::int32_t>(text, "int32");
    if (type == "single")
        return parseNumber<float>(text, "single");
    if (type == "double")
        return parseNumber<double>(text, "double");
    // Takes a number only: "-1" is accepted, "true" is not.
    if (type == "bool")
        return Bool16{parseNumber<std::int16_t>(text, "bool")};
    if (type == "string")
        return unescaped(text);
    throw LineError{"unknown type '" + std::string(type) + "'"};
}

} // namespace

std::string FilePropertyBag::toText() const
{
    std::string out;
    std::string_view longest;
    std::size_t longestLine = 0;
    // The longest line is tracked along the way, counting key, '=', type, value and line feed, so
    // that the size error can name the property to blame.
    for (const auto& [key, value] : values()) {
        if (!validKey(key))
            throw Error(ErrorCategory::InvalidArgument,
                        "FilePropertyBag: the name '" + escaped(key) + "' cannot be stored in a bag file");
        const std::size_t start = out.size();
        out += key;
        out += '=';
        out += encode(value);
        out += '\n';
        if (out.size() - start > longestLine) {
            longestLine = out.size() - start;
            longest = key;
        }
    }
    // A text of exactly the limit is still accepted.
    if (out.size() > kMaxPropertyBagFileBytes)
        throw Error(ErrorCategory::InvalidPropertyValue,
                    "FilePropertyBag: the properties take " + std::to_string(out.size()) + " bytes, more than the "
                        + std::to_string(kMaxPropertyBagFileBytes) + " a bag file holds ('" + std::string(longest)
                        + "' takes " + std::to_string(longestLine) + ")");
    return out;
}

void FilePropertyBag::fromText(std::string_view text)
{
    // Holds the parsed values until the last line has passed.
    std::map<std::string, Variant, std::less<>> read;
    int lineNumber = 0;
    std::size_t pos = 0;
    while (pos < text.size()) {
        ++lineNumber;
        std::size_t end = text.find('\n', pos);
        if (end == std::string_view::npos)
            end = text.size();
        std::string_view line = text.substr(pos, end - pos);
        // For a last line without a line feed this goes one past the size, which ends the loop.
        pos = end + 1;
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        // The first test also catches an empty line, so front() has a character to read. A '#'
        // after a blank starts no comment: such a line is parsed and fails.
        if (line.find_first_not_of(" \t") == std::string_view::npos || line.front() == '#')
            continue;
        try {
            // Only the first '=' and the first ':' after it split the line, so a string value may
            // contain both. "a=int16:5" gives key "a", type "int16" and text "5".
            const std::size_t eq = line.find('=');
            if (eq == std::string_view::npos)
                throw LineError{"expected key=type:value"};
            const std::string_view key = line.substr(0, eq);
            if (!validKey(key))
                throw LineError{"the key must be printable characters without blanks or '='"};
            const std::string_view rest = line.substr(eq + 1);
            const std::size_t colon = rest.find(':');
            if (colon == std::string_view::npos)
                throw LineError{"expected a type and ':' after '='"};
            Variant value = decode(rest.substr(0, colon), rest.substr(colon + 1));
            // emplace() leaves an existing key alone and reports false, so a repeated key is an
            // error and neither value wins.
            if (!read.emplace(std::string(key), std::move(value)).second)
                throw LineError{"'" + std::string(key) + "' is given twice"};
        } catch (const LineError& e) {
            throw Error(ErrorCategory::InvalidPropertyValue,
                        "line " + std::to_string(lineNumber) + ": '" + escaped(std::string(line)) + "': " + e.reason);
        }
    }
    // Every malformed line has thrown before this point, so the old content is given up only for a
    // complete replacement.
    clear();
    for (auto& [key, value] : read)
        set(key, std::move(value));
}

void FilePropertyBag::load(const std::string& path)
{
    const std::vector<std::uint8_t> bytes =
        InputFile(path, ErrorCategory::FileNotFound, "FilePropertyBag").readAll(kMaxPropertyBagFileBytes);
    const std::string text(bytes.begin(), bytes.end());
    // Keeps the category and puts the path in front of the line number and reason.
    try {
        fromText(text);
    } catch (const Error& e) {
        throw Error(e.category(), "FilePropertyBag: '" + path + "', " + e.what());
    }
}

void FilePropertyBag::save(const std::string& path) const
{
    // The text is complete before the write begins, so a key or size error leaves the file
    // untouched.
    writeFileAtomically(path, toText(), "FilePropertyBag");
}

} // namespace trelvo
