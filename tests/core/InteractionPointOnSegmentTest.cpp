/*
 * Runs pointOnSegment() over a table of integer points P, Q and T and compares the code it
 * returns. The cases cover T on the segment, past either end and off the line, and coordinates
 * whose differences or products do not fit 32 bits.
 */
#include "trelvo/interaction/PointOnSegment.h"

#include <gtest/gtest.h>

#include <cctype>
#include <limits>
#include <string>

using namespace trelvo;

namespace {

constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();

struct Case {
    const char* what;
    std::int32_t px, py, qx, qy, tx, ty;
    // 2 means T lies between P and Q, ends included; 1 is beyond P and 3 beyond Q. 0 covers the
    // rest: off the line, P equal to Q, or arithmetic that overflows.
    std::int16_t expected;
};

class PointOnSegment : public ::testing::TestWithParam<Case> {};

TEST_P(PointOnSegment, Classifies)
{
    const Case& c = GetParam();
    EXPECT_EQ(pointOnSegment(c.px, c.py, c.qx, c.qy, c.tx, c.ty), c.expected) << c.what;
}

// The largest 32-bit value is 2147483647: 50000 * 50000 is 2500000000 and gives 0, while 40000 *
// 40000 is 1600000000 and is still classified.
INSTANTIATE_TEST_SUITE_P(
    Interaction, PointOnSegment,
    ::testing::Values(
        Case{"inside", 0, 0, 10, 0, 5, 0, 2},
        Case{"at P", 0, 0, 10, 0, 0, 0, 2},
        Case{"at Q", 0, 0, 10, 0, 10, 0, 2},
        Case{"slanted, within the band", 0, 0, 10, 1, 5, 1, 2},
        Case{"slanted, outside the band", 0, 0, 10, 1, 5, 2, 0},
        Case{"one pixel beside a horizontal line", 0, 0, 10, 0, 5, 1, 0},
        Case{"beyond P, Q to the right", 0, 0, 10, 0, -1, 0, 1},
        Case{"beyond P, Q to the left", 10, 0, 0, 0, 11, 0, 1},
        Case{"beyond P, Q above", 0, 0, 0, 10, 0, -1, 1},
        Case{"beyond P, Q below", 0, 10, 0, 0, 0, 11, 1},
        Case{"beyond Q, Q to the right", 0, 0, 10, 0, 11, 0, 3},
        Case{"beyond Q, Q to the left", 10, 0, 0, 0, -1, 0, 3},
        Case{"beyond Q, Q above", 0, 0, 0, 10, 0, 11, 3},
        Case{"beyond Q, Q below", 0, 10, 0, 0, 0, -1, 3},
        Case{"P and Q on one pixel", 4, 4, 4, 4, 4, 4, 0},
        Case{"far off", 0, 0, 10, 10, -50, 70, 0},
        // Exact values would put T on the segment; 32 bits cannot hold the products.
        Case{"product overflow", 0, 0, 50000, 50000, 50000, 50000, 0},
        Case{"difference overflow", kMin, 0, kMax, 0, 0, 0, 0},
        Case{"|dx| of -2^31", 0, 0, kMin, 0, 0, 0, 0},
        // Differences near 2^32 whose product would not fit 64 bits either.
        Case{"differences beyond 32 bits", kMin, kMin, kMax, kMax, kMax, kMax, 0},
        Case{"large but in range", 0, 0, 40000, 40000, 20000, 20000, 2}),
    [](const auto& info) {
        std::string n = info.param.what;
        // GoogleTest accepts only letters, digits and underscores in these names, so "at P"
        // becomes "at_P".
        for (char& ch : n)
            if (!std::isalnum(static_cast<unsigned char>(ch)))
                ch = '_';
        return n;
    });

} // namespace
