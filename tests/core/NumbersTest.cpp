/*
 * Compares the portable number formatter and parser with std::to_chars and std::from_chars, which
 * serve as the reference. Small helpers turn a value into text by either route, and the tests run
 * them over hand-picked edge cases and over random bit patterns. Parsing is compared in its error
 * code, its stopping point and its value, and the portable pair is then checked against itself by
 * a round trip.
 */
#include "trelvo/platform/basics/Numbers.h"

#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

using namespace trelvo;

// The portable forms stand in for the C++ library's where it has none (the
// WebAssembly build): they must give the very text and values it gives, or a
// figure file written in a browser would differ from one written here.
namespace {

std::string stdText(double v, NumberForm form)
{
    // Fixed form is longest for tiny values: 5e-324 takes 326 characters, a zero, a point and 324
    // decimals, so 400 is enough.
    char buf[400];
    std::to_chars_result r;
    switch (form) {
    case NumberForm::Fixed:
        r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed);
        break;
    case NumberForm::Scientific:
        r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific);
        break;
    default:
        r = std::to_chars(buf, buf + sizeof buf, v);
        break;
    }
    return std::string(buf, r.ptr);
}

std::string portableText(double v, NumberForm form)
{
    char buf[400];
    const auto r = portable::toChars(buf, buf + sizeof buf, v, form);
    EXPECT_EQ(r.ec, std::errc());
    return std::string(buf, r.ptr);
}

template <typename T>
std::string text(T v, bool portableForm)
{
    char buf[64];
    const auto r = portableForm ? portable::toChars(buf, buf + sizeof buf, v) : std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, r.ptr);
}

std::vector<double> edgeDoubles()
{
    using L = std::numeric_limits<double>;
    // Signed zeros, range limits and rounding traps. 1e22 is the largest power of ten a double
    // holds exactly, 1e23 is already rounded, and 0.1 + 0.2 needs 17 digits, 0.30000000000000004.
    std::vector<double> v = {0.0, -0.0, 1, -1, 0.1, 0.3, 2.5, 1e-5, 9.999999999999999e-6, 1e16, 9999999999999998, 1e15,
        123456789012345680.0, 1e22, 1e23, 5e-324, 1e-310, 0.5, 100, 1e21, 1e-7, L::max(), L::min(), L::denorm_min(),
        L::epsilon(), 1.0 / 3, 2.0 / 3, 4.35, 0.1 + 0.2};
    // Powers of two, where the gap below is half the gap above.
    for (int e = -1074; e <= 1023; e += 7)
        v.push_back(std::ldexp(1.0, e));
    // Crosses the points where the shortest form changes style. The library takes the shorter text
    // and prefers fixed on a tie: 10000 stays as it is, while 100000 becomes 1e+05.
    for (int e = -30; e <= 30; ++e)
        v.push_back(std::pow(10.0, e));
    return v;
}

} // namespace

TEST(Numbers, PortableFormattingMatchesTheLibraryBitForBit)
{
    std::vector<double> values = edgeDoubles();
    std::mt19937_64 random(7);
    while (values.size() < 40000) {
        // Random bits spread the values over the whole exponent range, which a uniform
        // distribution of numbers would not. The fixed seed repeats the same patterns on each run.
        const double v = std::bit_cast<double>(random());
        if (std::isfinite(v))
            values.push_back(v);
    }
    // Numbers people type: few digits, all magnitudes a figure holds.
    std::uniform_int_distribution<int> digits(0, 99999), exponent(-12, 20);
    for (int i = 0; i < 20000; ++i)
        values.push_back(digits(random) * std::pow(10.0, exponent(random)));
    for (double v : values) {
        ASSERT_EQ(portableText(v, NumberForm::Shortest), stdText(v, NumberForm::Shortest)) << v;
        ASSERT_EQ(portableText(v, NumberForm::Scientific), stdText(v, NumberForm::Scientific)) << v;
        ASSERT_EQ(portableText(v, NumberForm::Fixed), stdText(v, NumberForm::Fixed)) << v;
    }
    // Includes the largest float, the smallest denormal and normal ones, and 2^24, above which
    // floats skip whole numbers.
    std::vector<float> floats = {0.0f, -0.0f, 0.1f, 3.4028235e38f, 1e-45f, 1.17549435e-38f, 16777216.0f, 1e10f};
    while (floats.size() < 40000) {
        const float f = std::bit_cast<float>(static_cast<std::uint32_t>(random()));
        if (std::isfinite(f))
            floats.push_back(f);
    }
    for (float f : floats)
        ASSERT_EQ(text(f, true), text(f, false)) << f;
}

TEST(Numbers, PortableParsingMatchesTheLibrary)
{
    struct Case {
        const char* text;
    };
    // An exponent without digits is not part of the number, so "1e+" reads as 1 and stops at the
    // e. A leading plus or blank is refused, and "0x10" stops after the 0. 2e-324 and 7e-46 lie
    // below half the smallest double and half the smallest float.
    const Case cases[] = {
        {"0"},
        {"-0"},
        {"1."},
        {".5"},
        {"-.5"},
        {"1e5"},
        {"1E-5"},
        {"1e"},
        {"1e+"},
        {"1e-x"},
        {"2.5e+3,"},
        {"1e400"},
        {"-1e400"},
        {"1e-400"},
        {"4.9e-324"},
        {"2e-324"},
        {"1e-310"},
        {"1e-40"},
        {"0e-999"},
        {"0.000000000000000000000000000000000000000000000000001"},
        {"inf"},
        {"-Infinity"},
        {"nan"},
        {"nan(123)"},
        {"NaN("},
        {"0x10"},
        {"+1"},
        {" 1"},
        {""},
        {"-"},
        {"."},
        {"-.e1"},
        {"e5"},
        {"12abc"},
        {"17976931348623158079372897140530341507993413271003782693617377898044496"
         "8292764750946649017977587207096"
         "33028641669288791094655554785194040263065748867150582068190890200070838"
         "3676273854845817711531764475730"
         "27006985557136695962284291481986083493647529271907416844436551070434271"
         "1559699508093042880177904174497"
         "791.9"},
        {"3.40282357e38"},
        {"3.4028236e38"},
        {"1.4e-45"},
        {"7e-46"},
    };
    for (const Case& c : cases) {
        const char* first = c.text;
        const char* last = c.text + std::strlen(c.text);
        // Both start from 42, so a failed parse that leaves the library's variable alone must
        // leave the portable one alone too.
        double a = 42, b = 42;
        const auto ra = std::from_chars(first, last, a);
        const auto rb = portable::fromChars(first, last, b);
        EXPECT_EQ(ra.ec, rb.ec) << c.text;
        EXPECT_EQ(ra.ptr, rb.ptr) << c.text;
        // Comparing bits tells -0 from 0, which == would not; for NaNs it is enough that both
        // sides are one.
        EXPECT_TRUE(
            std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b) || (std::isnan(a) && std::isnan(b)))
            << c.text;
        // Parsed anew as float because the limits differ: 1e-40 is an ordinary double but a
        // denormal float.
        float fa = 42, fb = 42;
        const auto rfa = std::from_chars(first, last, fa);
        const auto rfb = portable::fromChars(first, last, fb);
        EXPECT_EQ(rfa.ec, rfb.ec) << c.text << " as a single";
        EXPECT_EQ(rfa.ptr, rfb.ptr) << c.text << " as a single";
        EXPECT_TRUE(fa == fb || (std::isnan(fa) && std::isnan(fb))) << c.text << " as a single";
    }
    // Whatever the portable formatter writes, the portable reader takes back to
    // the same bits.
    std::mt19937_64 random(11);
    for (int i = 0; i < 20000; ++i) {
        const double v = std::bit_cast<double>(random());
        if (!std::isfinite(v))
            continue;
        for (NumberForm form : {NumberForm::Shortest, NumberForm::Scientific}) {
            const std::string t = portableText(v, form);
            double back = 0;
            const auto r = portable::fromChars(t.data(), t.data() + t.size(), back);
            ASSERT_EQ(r.ec, std::errc()) << t;
            ASSERT_EQ(r.ptr, t.data() + t.size()) << t;
            ASSERT_EQ(bitsOf(back), bitsOf(v)) << t;
        }
    }
}

TEST(Numbers, AShortBufferIsRefusedAndBitsCompareNaNs)
{
    char buf[4];
    EXPECT_EQ(portable::toChars(buf, buf + sizeof buf, 12345.0).ec, std::errc::value_too_large);
    EXPECT_EQ(toChars(buf, buf + sizeof buf, 12345.0).ec, std::errc::value_too_large);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // With == a NaN differs from itself and 0.0 equals -0.0; the bit comparison reverses both.
    EXPECT_EQ(bitsOf(nan), bitsOf(nan));
    EXPECT_NE(bitsOf(0.0), bitsOf(-0.0));
}
