// The run deflater's streams, read back with zlib (which checks the
// checksum too): the same bytes for runs of every length class, across
// blocks, and no larger than zlib's own run-finding level on a chart.
#include "RunDeflate.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdint>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace {

using Runs = std::vector<std::pair<std::uint8_t, std::size_t>>;

std::string bytesOf(const Runs& runs)
{
    std::string s;
    for (const auto& [value, count] : runs)
        s.append(count, static_cast<char>(value));
    return s;
}

// Runs are passed on as they stand, so empty ones and neighbours of equal value reach run() as
// separate calls.
std::string deflateRuns(const Runs& runs)
{
    trelvo::app::RunDeflater d;
    for (const auto& [value, count] : runs)
        d.run(value, count);
    return d.finish();
}

/// The bytes of a zlib stream, or "(corrupt)" when zlib refuses it.
std::string inflated(const std::string& stream, std::size_t size)
{
    // One byte of slack lets a stream that is one byte too long show as a mismatch; anything
    // longer overflows the buffer and comes back as "(corrupt)".
    std::string out(size + 1, '\0');
    uLongf length = static_cast<uLongf>(out.size());
    if (uncompress(reinterpret_cast<Bytef*>(out.data()), &length, reinterpret_cast<const Bytef*>(stream.data()),
                   static_cast<uLong>(stream.size())) != Z_OK)
        return "(corrupt)";
    out.resize(length);
    return out;
}

// Values lie in 0 to values - 1 and lengths in 1 to longest, so no run is empty. The fixed seed
// makes a failure repeatable.
Runs randomRuns(unsigned seed, int count, int values, std::size_t longest)
{
    std::mt19937 random(seed);
    Runs runs;
    for (int i = 0; i < count; ++i)
        runs.emplace_back(static_cast<std::uint8_t>(random() % values), 1 + random() % longest);
    return runs;
}

} // namespace

TEST(RunDeflate, InflatesToTheSameBytes)
{
    // n % 3 gives neighbours different values, so each length stays a run of its own.
    Runs everyLength;
    for (std::size_t n = 1; n <= 1100; ++n)
        everyLength.emplace_back(static_cast<std::uint8_t>(n % 3), n);
    Runs everyValue;
    for (int v = 0; v < 256; ++v)
        everyValue.emplace_back(static_cast<std::uint8_t>(v), 1 + v % 5);
    // A DEFLATE copy spans 3 to 258 bytes and needs a byte before it to repeat. So 4 is 1 + 3, 259
    // is 1 + 258 and 517 is 1 + 2 x 258, while 260 and 261 leave one or two bytes over, too few
    // for another copy.
    const struct {
        const char* what;
        Runs runs;
    } cases[] = {
        {"nothing", {}},
        {"one byte", {{7, 1}}},
        {"empty runs between", {{1, 0}, {2, 3}, {2, 0}, {3, 2}}},
        {"the copy lengths' edges", {{0, 3}, {1, 4}, {2, 258}, {3, 259}, {4, 260}, {5, 261}, {6, 516}, {7, 517}}},
        {"one run of a million", {{9, 1000000}}},
        {"runs of one value merge", {{5, 100}, {5, 200}, {5, 1}, {6, 1}}},
        {"every length to 1100", everyLength},
        {"every value", everyValue},
        {"many blocks of short runs", randomRuns(1, 60000, 256, 3)},
        {"random runs", randomRuns(2, 20000, 5, 700)},
    };
    for (const auto& c : cases) {
        const std::string expected = bytesOf(c.runs);
        EXPECT_EQ(inflated(deflateRuns(c.runs), expected.size()), expected) << c.what;
    }
}

TEST(RunDeflate, StartsAfreshAfterFinish)
{
    trelvo::app::RunDeflater d;
    d.run(1, 5000);
    d.finish();
    // Any byte left from the first stream would make this one longer than three bytes or break its
    // checksum.
    d.run(2, 3);
    EXPECT_EQ(inflated(d.finish(), 3), std::string(3, '\2'));
}

TEST(RunDeflate, PacksAChartNoLargerThanZlibFindingRuns)
{
    // A chart's rows: the ground, a few lines across, a filter byte a row.
    Runs chart;
    std::mt19937 random(3);
    for (int y = 0; y < 480; ++y) {
        chart.emplace_back(0, 1);
        std::size_t x = 0;
        while (x < 640) {
            // Clamped to what is left of the row, as the lines are below, so each row is 1 + 640
            // bytes.
            const std::size_t ground = std::min<std::size_t>(640 - x, 20 + random() % 200);
            chart.emplace_back(0, ground);
            x += ground;
            if (x < 640) {
                const std::size_t line = std::min<std::size_t>(640 - x, 1 + random() % 3);
                chart.emplace_back(static_cast<std::uint8_t>(1 + random() % 6), line);
                x += line;
            }
        }
    }
    const std::string bytes = bytesOf(chart);
    z_stream z{};
    // Z_RLE limits zlib to copies at distance one, which makes it a like-for-like measure for
    // runs.
    ASSERT_EQ(deflateInit2(&z, 1, Z_DEFLATED, 15, 8, Z_RLE), Z_OK);
    // With room for the worst case, a single deflate call can reach Z_STREAM_END.
    std::string zlib(deflateBound(&z, static_cast<uLong>(bytes.size())), '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
    z.avail_in = static_cast<uInt>(bytes.size());
    z.next_out = reinterpret_cast<Bytef*>(zlib.data());
    z.avail_out = static_cast<uInt>(zlib.size());
    ASSERT_EQ(deflate(&z, Z_FINISH), Z_STREAM_END);
    // Cut to the bytes written; otherwise the comparison below would be against the worst-case
    // bound.
    zlib.resize(z.total_out);
    deflateEnd(&z);
    const std::string ours = deflateRuns(chart);
    // The size counts only if the stream still restores every byte.
    EXPECT_EQ(inflated(ours, bytes.size()), bytes);
    EXPECT_LE(ours.size(), zlib.size()) << "zlib: " << zlib.size();
}
