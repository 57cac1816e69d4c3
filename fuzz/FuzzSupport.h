// What the harnesses that drive a whole control share: the input read as a
// stream of choices, a headless control, and the checks of its tables.
#pragma once
#include "trelvo/control/Trelvoctl.h"
#include "trelvo/platform/basics/Error.h"
#include "trelvo/platform/host/HeadlessHost.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <limits>
#include <memory>
#include <string>

namespace trelvo::fuzz {

[[noreturn]] inline void fault(const char* harness, const std::string& what)
{
    std::fprintf(stderr, "%s: %s\n", harness, what.c_str());
    std::abort();
}

/// The fuzzer's bytes as a stream of choices; past the end every choice is 0.
class FuzzInput {
public:
    FuzzInput(const std::uint8_t* data, std::size_t size) : m_data(data), m_size(size) {}

    bool empty() const { return m_pos >= m_size; }
    std::uint8_t byte() { return empty() ? 0 : m_data[m_pos++]; }
    int below(int n) { return n > 0 ? byte() % n : 0; }
    bool flip() { return byte() & 1; }

    std::int16_t int16()
    {
        const std::uint16_t v = static_cast<std::uint16_t>(byte() | (byte() << 8));
        return static_cast<std::int16_t>(v);
    }
    std::int32_t int32()
    {
        std::uint32_t v = 0;
        for (int i = 0; i < 4; ++i)
            v |= static_cast<std::uint32_t>(byte()) << (8 * i);
        return static_cast<std::int32_t>(v);
    }
    /// A small index that now and then is far out of range.
    std::int16_t index() { return below(8) == 0 ? int16() : static_cast<std::int16_t>(below(20) - 1); }

    /// Mostly values that matter (edges, non-finite, huge), else any double.
    double number()
    {
        static const double kChosen[] = {0,      1,     -1,    10,   -10,  16,    0.5,  2.5,   -0.0,
                                         1e-4,   3,     90,    -35,  65,   100,   120,  32767, -32768,
                                         1e308,  -1e308, 1.7e308, 1e-320,
                                         std::numeric_limits<double>::infinity(),
                                         -std::numeric_limits<double>::infinity(),
                                         std::numeric_limits<double>::quiet_NaN()};
        constexpr int kCount = sizeof kChosen / sizeof kChosen[0];
        const int pick = below(kCount + 8);
        if (pick < kCount)
            return kChosen[pick];
        if (pick < kCount + 6)
            return static_cast<double>(int16()) / (1 + below(8));
        double v = 0;
        std::uint64_t bits = 0;
        for (int i = 0; i < 8; ++i)
            bits |= static_cast<std::uint64_t>(byte()) << (8 * i);
        std::memcpy(&v, &bits, sizeof v);
        return v;
    }
    std::string text(std::size_t most)
    {
        std::string s;
        const std::size_t n = below(static_cast<int>(most) + 1);
        for (std::size_t i = 0; i < n; ++i)
            s += static_cast<char>(byte());
        return s;
    }

private:
    const std::uint8_t* m_data;
    std::size_t m_size;
    std::size_t m_pos = 0;
};

/// A shown control on a headless host, as a host would set one up.
struct HeadlessControl {
    HeadlessHost host;
    std::unique_ptr<Trelvoctl> control;
    /// The time of the last raw input sent to the chart's window, in milliseconds.
    std::int64_t inputTime = 0;

    HeadlessControl()
    {
        host.setControlSize(320 * 15, 240 * 15);
        control = std::make_unique<Trelvoctl>(host);
        control->InitProperties();
        control->Show();
        control->Resize();
    }
    Trelvoctl& c() { return *control; }
};

/// The tables' rules after any public call: at most 16 points and 16
/// segments, every segment naming stored points, nothing left pinned.
inline void checkTables(const char* harness, const Trelvoctl& c, const std::string& after)
{
    const Figure& t = c.figure();
    if (t.pointCount() < 0 || t.pointCount() > Figure::kCapacity || t.lineCount() < 0
        || t.lineCount() > Figure::kCapacity)
        fault(harness, "counts out of range after " + after + ": " + std::to_string(t.pointCount()) + " points, "
                           + std::to_string(t.lineCount()) + " segments");
    for (int i = 1; i <= t.lineCount(); ++i)
        if (!t.lineIsWhole(i))
            fault(harness, "segment " + std::to_string(i) + " names no stored point after " + after + " ("
                               + std::to_string(t.line(i).p1) + ", " + std::to_string(t.line(i).p2) + ")");
    if (t.pointsPinned() || t.linesPinned())
        fault(harness, "a table is still pinned after " + after);
}

/// A folder of this process for the files the harness has the control write
/// and read; removed when the process ends.
inline const std::string& scratchFolder()
{
    struct Folder {
        std::string path = (std::filesystem::temp_directory_path() / "trelvo-fuzz-XXXXXX").string();
        Folder()
        {
            if (::mkdtemp(path.data()) == nullptr)
                fault("fuzz", "no scratch folder");
        }
        ~Folder()
        {
            std::error_code ec;
            std::filesystem::remove_all(path, ec);
        }
    };
    static const Folder folder;
    return folder.path;
}

/// One of a few files of the scratch folder.
inline std::string scratchFile(FuzzInput& in)
{
    static const char* const kNames[] = {"a.txt", "b.bmp", "c", "missing/d.txt"};
    return scratchFolder() + "/" + kNames[in.below(4)];
}

} // namespace trelvo::fuzz
