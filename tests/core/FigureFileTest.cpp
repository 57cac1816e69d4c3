/*
 * Checks the figure file reader and writer by themselves, without a control. parseFigureFile and
 * writeFigureFile convert between text and a whole FigureFileData, so the format tests compare
 * bytes with a struct or make a round trip. readFigureFile hands each item to a sink as soon as it
 * is read, which the later tests use to see the order of delivery and to read a stream that has no
 * end. Errors carry a category, a line and a field counted from 1, and a reason, and the tests pin
 * all four.
 */
#include "TestFiles.h"
#include "../support/CommaLocale.h"

#include "trelvo/io/FigureFile.h"

#include <gtest/gtest.h>

#include <bit>
#include <clocale>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <locale>
#include <random>
#include <sstream>

using namespace trelvo;
using trelvo::testing::kFigures;
using trelvo::testing::readBytes;

namespace {

// The content of three-points-two-segments.txt. The ranges are left at their defaults of -10 to
// 10, which the sample has too.
FigureFileData threePointsTwoSegments()
{
    FigureFileData d;
    d.points = {{0, 0, 0, 3, 255}, {5, 0, 0, 1, 0}, {0, 5, 2.5, 1, 65280}};
    d.segments = {{1, 2, 1, 0}, {1, 3, 2, 255}};
    return d;
}

// The error parseFigureFile gives, or a failure when it gives none.
FigureFileError parseError(std::string_view text)
{
    try {
        parseFigureFile(text);
    } catch (const FigureFileError& e) {
        return e;
    }
    // ADD_FAILURE records the failure and goes on, which this function needs: the fatal forms
    // return without a value and cannot be used where one is returned. The placeholder error below
    // lets the caller finish its checks.
    ADD_FAILURE() << "no error for: " << text;
    return FigureFileError(ErrorCategory::IoError, 0, 0, "none");
}

} // namespace

TEST(FigureFileFormat, ExampleFileReadsAndWritesBackByteForByte)
{
    const std::string bytes = readBytes(kFigures / "three-points-two-segments.txt");
    const FigureFileData data = parseFigureFile(bytes);
    EXPECT_EQ(data, threePointsTwoSegments());
    // Reading and writing are each compared with a fixed side, the struct and the bytes, so an
    // error made the same way in both directions would still show.
    EXPECT_EQ(writeFigureFile(data), bytes);
}

TEST(FigureFileFormat, TheReadmeShowsTheExampleFileAsItIsWritten)
{
    // The README lies two levels above the test data folder, so moving either one breaks this
    // path.
    const std::string readme = readBytes(std::filesystem::path(TRELVO_TEST_DATA) / "../../README.md");
    const std::string fence = "```text\n";
    const auto section = readme.find("## The figure file");
    ASSERT_NE(section, std::string::npos);
    // Searching from the heading on skips any text block that stands earlier in the README.
    const auto from = readme.find(fence, section);
    ASSERT_NE(from, std::string::npos) << "no example file in the README's figure file section";
    const auto start = from + fence.size();
    std::string shown;
    // The README ends its lines with a bare line feed and the figure file with CR LF, so each line
    // feed gets a carriage return before the comparison.
    for (char c : readme.substr(start, readme.find("```", start) - start)) {
        if (c == '\n')
            shown += '\r';
        shown += c;
    }
    EXPECT_EQ(shown, readBytes(kFigures / "three-points-two-segments.txt"));
}

TEST(FigureFileFormat, EmptyFigureIsRangesThenTwoZeroCounts)
{
    // A default FigureFileData already has the ranges -10 to 10. The counts are written even when
    // nothing follows them.
    EXPECT_EQ(writeFigureFile(FigureFileData{}), "-10,10,-10,10,-10,10\r\n0\r\n0\r\n");
}

TEST(FigureFileFormat, NumbersAreWrittenInTheirShortestForm)
{
    struct Case {
        double value;
        const char* text;
    };
    // Plain digits are used from 0.00001 up to 9999999999999998. Below and above that the form is
    // an exponent with a sign and at least two digits, as in 9.5E-06 and 1E+16. The sum 0.1 + 0.2
    // needs 17 digits, because a shorter text would read back as another double.
    const Case cases[] = {
        {-10, "-10"},
        {0, "0"},
        {-0.0, "-0"},
        {2.5, "2.5"},
        {0.1, "0.1"},
        {0.1 + 0.2, "0.30000000000000004"},
        {-0.25, "-0.25"},
        {1234567.5, "1234567.5"},
        {1e-5, "0.00001"},
        {9.5e-6, "9.5E-06"},
        {9999999999999998, "9999999999999998"},
        {1e16, "1E+16"},
        {-2.5e20, "-2.5E+20"},
        {1e300, "1E+300"},
        {std::numeric_limits<double>::denorm_min(), "5E-324"},
        {std::numeric_limits<double>::max(), "1.7976931348623157E+308"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(formatFigureNumber(c.value), c.text) << c.text;
        // What the writer writes, the reader takes back to the same bits.
        const std::string file = "0,0,0,0,0," + formatFigureNumber(c.value) + "\r\n0\r\n0\r\n";
        // ranges[5] is the sixth field, Zmax. Bits are compared because -0.0 == 0.0 is true, so a
        // lost sign would pass an ordinary comparison.
        EXPECT_EQ(std::bit_cast<std::uint64_t>(parseFigureFile(file).ranges[5]), std::bit_cast<std::uint64_t>(c.value))
            << c.text;
    }
}

TEST(FigureFileFormat, EveryFiniteDoubleSurvivesAWriteAndARead)
{
    // A fixed seed gives the same values on every run, so a failure can be repeated.
    std::mt19937_64 random(20240611);
    FigureFileData data;
    while (data.points.size() < 4000) {
        // Random bits rather than random numbers reach very small, very large and subnormal values
        // alike. Infinities and NaN are dropped, since the writer refuses them. 4000 points stay
        // within the 16-bit point count.
        const double v = std::bit_cast<double>(random());
        if (std::isfinite(v))
            data.points.push_back({v, -v, v / 3, 1, 0});
    }
    const FigureFileData back = parseFigureFile(writeFigureFile(data));
    ASSERT_EQ(back.points.size(), data.points.size());
    for (std::size_t i = 0; i < data.points.size(); ++i) {
        // ASSERT stops at the first difference instead of reporting thousands.
        ASSERT_EQ(std::bit_cast<std::uint64_t>(back.points[i].x), std::bit_cast<std::uint64_t>(data.points[i].x));
        ASSERT_EQ(std::bit_cast<std::uint64_t>(back.points[i].z), std::bit_cast<std::uint64_t>(data.points[i].z));
    }
}

TEST(FigureFileFormat, NonFiniteValuesAreNotWritten)
{
    FigureFileData data = threePointsTwoSegments();
    // Index 1 is point 2 in the message, because records are numbered from 1.
    data.points[1].y = std::numeric_limits<double>::infinity();
    // A try block instead of EXPECT_THROW, because the category and the text of the error are
    // checked as well.
    try {
        writeFigureFile(data);
        FAIL() << "an infinite coordinate was written";
    } catch (const Error& e) {
        EXPECT_EQ(e.category(), ErrorCategory::Overflow);
        EXPECT_NE(std::string(e.what()).find("y of point 2"), std::string::npos) << e.what();
    }
    data = {};
    // The ranges go through the same check as the coordinates, here in a figure without points.
    data.ranges[0] = std::nan("");
    EXPECT_THROW(writeFigureFile(data), Error);
}

TEST(FigureFileFormat, SameBytesUnderACommaDecimalLocale)
{
    // Formatted with this facet, 1234567.5 would read 1.234.567,5. Its decimal comma would split
    // one field into two, and its grouping dots would make the text no number. The grouping string
    // holds the group size as a character code, hence \3.
    struct CommaDecimal : std::numpunct<char> {
        char do_decimal_point() const override { return ','; }
        char do_thousands_sep() const override { return '.'; }
        std::string do_grouping() const override { return "\3"; }
    };
    FigureFileData data = threePointsTwoSegments();
    data.ranges = {-12.75, 1234567.5, -0.001, 1e20, -3.5e-7, 10};
    // Written before any locale is changed, to serve as the reference. The literal check further
    // down pins its text, so two equally wrong outputs cannot pass.
    const std::string expected = writeFigureFile(data);

    // Copied into a string because later setlocale calls may overwrite the buffer that the pointer
    // refers to.
    const std::string oldC = std::setlocale(LC_ALL, nullptr);
    // The locale owns the facet created with new and deletes it. A locale with a custom facet has
    // no name, so it cannot be relied on to change the C library's locale too; that is set
    // separately.
    const std::locale oldGlobal = std::locale::global(std::locale(std::locale::classic(), new CommaDecimal));
    // The German locale too, for the C library's number functions.
    const test::CommaLocale& german = test::CommaLocale::get();
    // The German locale may not be installed. The test then runs with the C++ facet alone, and the
    // failure message says which of the two was active.
    const bool inGerman = german.available() && std::setlocale(LC_NUMERIC, test::CommaLocale::kName) != nullptr;
    const std::string written = writeFigureFile(data);
    const FigureFileData read = parseFigureFile(expected);
    // Both locales are restored before the first expectation, so that neither the messages nor
    // later tests in this process run under the comma forms.
    std::setlocale(LC_ALL, oldC.c_str());
    std::locale::global(oldGlobal);

    EXPECT_EQ(written, expected) << (inGerman ? "under de_DE.UTF-8" : "under a comma numpunct: " + german.why());
    EXPECT_NE(expected.find("-12.75,1234567.5,-0.001,1E+20,-3.5E-07,10\r\n"), std::string::npos) << expected;
    EXPECT_EQ(read, data);
}

TEST(FigureFileReader, TakesTheFormsOfOtherWriters)
{
    FigureFileData expected;
    expected.ranges = {-10, 10, -10, 10, -10, 10};
    // The second color is negative: the field is read as a signed 32-bit number, so -16777216 is
    // within its range.
    expected.points = {{0.5, -0.25, 1.5e-3, 1, 255}, {-2.5e20, 1e-7, 0.000015, 2, -16777216}};
    expected.segments = {{2, 1, 3, 128}};
    EXPECT_EQ(parseFigureFile(readBytes(kFigures / "bare-decimals-and-exponents-lf.txt")), expected);

    // Whole-number fields may be written as any number with a whole value.
    EXPECT_EQ(parseFigureFile("0,0,0,0,0,0\r\n1.0\r\n1,2,3,2E+0,-5.0\r\n0\r\n").points,
              (std::vector<Point3D>{{1, 2, 3, 2, -5}}));
}

TEST(FigureFileReader, RecordsMayBeSplitOrJoinedAcrossLines)
{
    const FigureFileData expected = threePointsTwoSegments();
    EXPECT_EQ(parseFigureFile(readBytes(kFigures / "records-split-and-joined.txt")), expected);
    // Every line end form, blank lines and blanks around fields.
    for (const char* eol : {"\r\n", "\n", "\r"}) {
        // The text is written in the standard form first and then rewritten with other line ends
        // and blanks, so the records themselves stay the same.
        std::string text = writeFigureFile(expected);
        std::string converted;
        for (std::size_t i = 0; i < text.size(); ++i) {
            if (text.compare(i, 2, "\r\n") == 0) {
                // The line end is doubled, which adds a blank line, and blanks go before it: with
                // a bare line feed, 1 CR LF becomes 1, space, tab, LF, LF.
                converted += std::string(" \t") + eol + eol;
                // Steps over the LF of the pair, which would otherwise be copied as one more line
                // end.
                ++i;
            } else if (text[i] == ',') {
                converted += " , ";
            } else {
                converted += text[i];
            }
        }
        EXPECT_EQ(parseFigureFile(converted), expected) << "line ends " << (eol[0] == '\r' ? "CR" : "LF");
    }
}

TEST(FigureFileReader, CountsOfZeroOrLessSkipTheirRecords)
{
    // A negative count is a valid field and means no records, so the 0 that follows is read as the
    // segment count.
    const FigureFileData d = parseFigureFile("1,2,3,4,5,6\r\n-3\r\n0\r\n");
    EXPECT_TRUE(d.points.empty());
    EXPECT_TRUE(d.segments.empty());
    EXPECT_EQ(d.ranges, (std::array<double, 6>{1, 2, 3, 4, 5, 6}));
    EXPECT_TRUE(parseFigureFile("1,2,3,4,5,6\r\n1\r\n1,1,1,1,1\r\n-32768\r\n").segments.empty());
}

TEST(FigureFileReader, ContentAfterTheLastRecordIsNotRead)
{
    // The counts alone decide where the figure ends. Read as a field, the added words would be
    // reported as not a number.
    EXPECT_EQ(parseFigureFile(writeFigureFile(threePointsTwoSegments()) + "trailing words\r\n"),
              threePointsTwoSegments());
}

TEST(FigureFileReader, MalformedFieldsAreReportedWithLineFieldAndCause)
{
    struct Case {
        const char* text;
        // An early end of the file is an IoError, text that is no number or no whole number a
        // TypeMismatch, and a number outside its type's range an Overflow.
        ErrorCategory category;
        int line, field;
        const char* message;
    };
    const std::string R = "-10,10,-10,10,-10,10\r\n";
    const Case cases[] = {
        {"-10,10,-10,10,-10,1O\r\n", ErrorCategory::TypeMismatch, 1, 6, "'1O' is not a number (Zmax)"},
        {"1,2,3\r\n", ErrorCategory::IoError, 1, 4, "the file ends before the Ymax"},
        {"", ErrorCategory::IoError, 1, 1, "the file ends before the Xmin"},
        {"\r\n\n \r\n", ErrorCategory::IoError, 4, 1, "the file ends before the Xmin"},
        {"1,2,3,4,5,6\r\n40000\r\n", ErrorCategory::Overflow, 2, 1,
         "'40000' is outside -32768 to 32767 (point count)"},
        {"1,2,3,4,5,6\r\n1\r\n1,2,3,1,-2147483649\r\n", ErrorCategory::Overflow, 3, 5,
         "'-2147483649' is outside -2147483648 to 2147483647 (color of point 1)"},
        {"1,2,3,4,5,6\r\n1\r\n1,2,3,0.5,0\r\n", ErrorCategory::TypeMismatch, 3, 4,
         "'0.5' is not a whole number (width of point 1)"},
        {"1,2,3,4,5,6\r\n1\r\n1,nan,3,1,0\r\n", ErrorCategory::TypeMismatch, 3, 2, "'nan' is not a number (y of point 1)"},
        {"1,2,3,4,5,6\r\n1\r\n1,2,-Infinity,1,0\r\n", ErrorCategory::TypeMismatch, 3, 3,
         "'-Infinity' is not a number (z of point 1)"},
        {"1,2,3,4,5,6\r\n1\r\n1e999,2,3,1,0\r\n", ErrorCategory::Overflow, 3, 1,
         "'1e999' is out of range for a double (x of point 1)"},
        {"1,2,3,4,5,6\r\n1\r\n1,2,3,1,0\r\n1\r\n1,1,1\r\n", ErrorCategory::IoError, 5, 4,
         "the file ends before the color of segment 1"},
        {"1,2,3,4,5,6\r\n0\r\n1\r\n1,,1,0\r\n", ErrorCategory::TypeMismatch, 4, 2, "empty field (p2 of segment 1)"},
        {"1,2,3,4,5,6\r\n0\r\n\r\n,1\r\n", ErrorCategory::TypeMismatch, 4, 1, "empty field (segment count)"},
        {"1,2,3,4,5,6\r\n1\r\n1.2.3,2,3,1,0\r\n", ErrorCategory::TypeMismatch, 3, 1,
         "'1.2.3' is not a number (x of point 1)"},
        {"1,2,3,4,5,6\r\n1\r\n1,2,\x01\xff,1,0\r\n", ErrorCategory::TypeMismatch, 3, 3,
         "'\\x01\\xFF' is not a number (z of point 1)"},
        {"1,2,3,4,5,6\r\n1\r\n1,2,3,+,0\r\n", ErrorCategory::TypeMismatch, 3, 4,
         "'+' is not a number (width of point 1)"},
        {"1,2,3,4,5,6\r\n1\r\n1,2,3,1,E5\r\n", ErrorCategory::TypeMismatch, 3, 5, "'E5' is not a number (color of point 1)"},
        {"1,2,3,4,5,6\r\n1\r\n1,2,3,1,1E\r\n", ErrorCategory::TypeMismatch, 3, 5, "'1E' is not a number (color of point 1)"},
        {"1,2,3,4,5,6\r\n1\r\n1,2,.,1,0\r\n", ErrorCategory::TypeMismatch, 3, 3, "'.' is not a number (z of point 1)"},
    };
    for (const Case& c : cases) {
        const FigureFileError e = parseError(c.text);
        EXPECT_EQ(e.category(), c.category) << c.text;
        EXPECT_EQ(e.line(), c.line) << c.text;
        EXPECT_EQ(e.field(), c.field) << c.text;
        // what() is the position followed by the reason, so this pins the whole text that a user
        // gets to see.
        EXPECT_EQ(e.what(), "line " + std::to_string(c.line) + ", field " + std::to_string(c.field) + ": " + c.message)
            << c.text;
    }
}

TEST(FigureFileReader, BlankLinesAreCountedToTheEndAndAnEndlessInputStops)
{
    // A million blank lines and no field: the field is missing where the file ends.
    const FigureFileError blank = parseError(std::string(1000000, '\n'));
    EXPECT_EQ(blank.line(), 1000001);
    EXPECT_EQ(blank.reason(), "the file ends before the Xmin");

    // A stream that never ends, as a pipe fed by `yes ''` or `yes ' '` would be.
    class Endless : public std::streambuf {
    public:
        explicit Endless(char c) : m_block(64 * 1024, c) {}
        // Counts what was handed over in blocks, including bytes that the reader has not consumed
        // yet.
        std::uint64_t given = 0;

    protected:
        // Called when the current block is used up. It offers the same block again and never
        // reports an end, so only the reader's own limit can stop the loop.
        int_type underflow() override
        {
            setg(m_block.data(), m_block.data(), m_block.data() + m_block.size());
            given += m_block.size();
            // The conversion keeps a character from being mistaken for the end-of-file value.
            return traits_type::to_int_type(m_block[0]);
        }

    private:
        std::string m_block;
    };
    struct Case {
        char c;
        std::int64_t line;
    } cases[] = {{'\n', std::int64_t(kMaxFigureFileBytes) + 1}, {' ', 1}};
    for (const Case& k : cases) {
        Endless endless(k.c);
        std::istream in(&endless);
        // The base sink can be used as it is where only the error matters.
        FigureFileSink ignored;
        try {
            readFigureFile(in, ignored);
            ADD_FAILURE() << "no error";
        } catch (const FigureFileError& e) {
            EXPECT_EQ(e.category(), ErrorCategory::IoError);
            EXPECT_EQ(e.line(), k.line);
            EXPECT_EQ(e.field(), 1);
            EXPECT_NE(e.reason().find("beyond"), std::string::npos) << e.what();
        }
        // The stream gives whole blocks of 64 KiB, so the last one may reach past the limit by up
        // to its own size.
        EXPECT_LE(endless.given, kMaxFigureFileBytes + 64 * 1024);
    }
}

TEST(FigureFileReader, LongFieldsAreCutShortInTheMessage)
{
    // The 5001 characters are refused for their length, before the x at the end could matter, and
    // the message does not quote them.
    const FigureFileError e = parseError("1,2,3,4,5," + std::string(5000, '9') + "x\r\n");
    EXPECT_EQ(e.field(), 6);
    EXPECT_EQ(e.reason(), "field longer than 1024 characters (Zmax)");
    // 100 characters are within the limit, so the field is judged by its content; the message
    // quotes the first 40 and three dots.
    const FigureFileError shown = parseError("1,2,3,4,5," + std::string(100, 'y') + "\r\n");
    EXPECT_EQ(shown.reason(), "'" + std::string(40, 'y') + "...' is not a number (Zmax)");
}

TEST(FigureFileReader, TheSinkHasEverythingBeforeTheFailure)
{
    // Keeps the calls in order as text. Ranges are numbered from 0, points and segments from 1.
    struct Recorder : FigureFileSink {
        std::vector<std::string> seen;
        void range(int i, double) override { seen.push_back("range " + std::to_string(i)); }
        void rangesComplete() override { seen.push_back("ranges"); }
        void pointCount(std::int16_t n) override { seen.push_back("points " + std::to_string(n)); }
        void point(int i, const Point3D&) override { seen.push_back("point " + std::to_string(i)); }
        void segmentCount(std::int16_t n) override { seen.push_back("segments " + std::to_string(n)); }
        void segment(int i, const Segment3D&) override { seen.push_back("segment " + std::to_string(i)); }
    };
    Recorder r;
    // The x in the second segment ends the read. The sink was told 3 segments but gets only one,
    // so a sink must not take a count as a promise that all records follow.
    std::istringstream in("1,2,3,4,5,6\r\n2\r\n1,2,3,1,0\r\n4,5,6,1,0\r\n3\r\n1,2,1,0\r\n1,2,x,0\r\n1,1,1,1\r\n");
    EXPECT_THROW(readFigureFile(in, r), FigureFileError);
    const std::vector<std::string> expected = {"range 0", "range 1", "range 2",    "range 3", "range 4",
                                               "range 5", "ranges",  "points 2",   "point 1", "point 2",
                                               "segments 3", "segment 1"};
    EXPECT_EQ(r.seen, expected);

    Recorder early;
    std::istringstream ranges("1,2,3,oops,5,6\r\n");
    EXPECT_THROW(readFigureFile(ranges, early), FigureFileError);
    // There is no "ranges" entry: rangesComplete comes only after the sixth value, so a sink can
    // put off work that needs all six.
    EXPECT_EQ(early.seen, (std::vector<std::string>{"range 0", "range 1", "range 2"}));
}

TEST(FigureFileReader, EveryMalformedSampleIsRejectedWithItsPosition)
{
    // With an empty folder the loop would check nothing and still pass, so the files are counted.
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(kFigures / "malformed")) {
        ++files;
        const FigureFileError e = parseError(readBytes(entry.path()));
        EXPECT_GE(e.line(), 1) << entry.path();
        EXPECT_GE(e.field(), 1) << entry.path();
        // Only the form of the position is checked here, not the wording, so a new sample in the
        // folder is covered without a change to this test.
        EXPECT_EQ(std::string(e.what()).rfind("line ", 0), 0u) << entry.path();
    }
    EXPECT_GT(files, 0);
}
