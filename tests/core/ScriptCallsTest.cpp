// The call file that the Windows tests run in VBScript and JScript, made
// here through the late-bound dispatch with the same literal types a
// script gives: the saved figure must be the golden file, byte for byte.
#include "trelvo/automation/TrelvoctlObject.h"
#include "trelvo/platform/host/HeadlessHost.h"

#include <gtest/gtest.h>

#include <charconv>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <unistd.h>

using namespace trelvo;
namespace fs = std::filesystem;

namespace {

const fs::path kCalls = fs::path(TRELVO_TEST_DATA) / "script-calls";

std::string trim(std::string_view s)
{
    const std::size_t b = s.find_first_not_of(' ');
    const std::size_t e = s.find_last_not_of(' ');
    return b == std::string_view::npos ? std::string() : std::string(s.substr(b, e - b + 1));
}

// A literal as VBScript types it: a whole number as an Integer when it fits
// 16 bits, else a Long, else a Double; a number with a point or an exponent
// as a Double.
Variant literal(const std::string& text)
{
    if (text == "True" || text == "False")
        return Bool16{text == "True" ? kTrue : kFalse};
    if (text.find_first_of(".eE") == std::string::npos) {
        long long v = 0;
        auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
        if (ec == std::errc() && p == text.data() + text.size()) {
            if (v >= std::numeric_limits<std::int16_t>::min() && v <= std::numeric_limits<std::int16_t>::max())
                return static_cast<std::int16_t>(v);
            if (v >= std::numeric_limits<std::int32_t>::min() && v <= std::numeric_limits<std::int32_t>::max())
                return static_cast<std::int32_t>(v);
        }
    }
    double d = 0;
    auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), d);
    if (ec != std::errc() || p != text.data() + text.size())
        throw std::runtime_error("not a literal: '" + text + "'");
    return d;
}

std::string readAll(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

} // namespace

TEST(ScriptCalls, TheCallFileSavesTheGoldenFigure)
{
    HeadlessHost host;
    TrelvoctlObject object(host);
    // A script's control starts as a new instance, shown before its first call.
    object.control().InitProperties();
    object.control().Show();
    object.control().Resize();

    std::ifstream calls(kCalls / "figure-calls.txt");
    ASSERT_TRUE(calls) << kCalls;
    std::string line;
    int count = 0;
    while (std::getline(calls, line)) {
        if (line.empty() || line[0] == '\'')
            continue;
        ASSERT_EQ(line.rfind("c.", 0), 0u) << line;
        line = line.substr(2);
        std::vector<VariantRef> args;
        std::string name;
        MemberKind kind = MemberKind::Method;
        if (const std::size_t eq = line.find(" = "); eq != std::string::npos) {
            name = line.substr(0, eq);
            kind = MemberKind::PropertyPut;
            args.emplace_back(literal(trim(line.substr(eq + 3))));
        } else {
            const std::size_t space = line.find(' ');
            name = line.substr(0, space);
            for (std::size_t at = space; at != std::string::npos;) {
                const std::size_t comma = line.find(',', at + 1);
                args.emplace_back(literal(trim(line.substr(at + 1, comma - at - 1))));
                at = comma;
            }
        }
        const InvokeResult r = object.dispatch().Invoke(name, kind, args);
        ASSERT_TRUE(r.ok()) << line << ": " << r.error->message;
        ++count;
    }
    EXPECT_GT(count, 10);

    const fs::path saved = fs::temp_directory_path() / ("trelvo-calls-" + std::to_string(::getpid()) + ".txt");
    object.control().SaveFigure(saved.string());
    const std::string bytes = readAll(saved);
    fs::remove(saved);
    EXPECT_EQ(bytes, readAll(kCalls / "figure-calls.expected.txt"));
}
