/*
 * Pins down the text format of FilePropertyBag and how it behaves on disk. A bag becomes text with
 * one key=type:value line per entry, save writes that text to a file, and load or fromText turns
 * it back into typed values. The tests cover the exact text, the round trip, locale independence,
 * error messages and the size limit. Failed operations must leave earlier state alone: a bag that
 * cannot parse its text keeps its contents, and a save that fails keeps the previous file.
 */
#include "SpecialFiles.h"

#include "trelvo/io/FilePropertyBag.h"
#include "trelvo/platform/basics/Error.h"
#include "trelvo/platform/files/AtomicFile.h"

#include <gtest/gtest.h>

#include <bit>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <locale>

using namespace trelvo;
namespace fs = std::filesystem;

namespace {

class FileBag : public ::testing::Test {
protected:
    // The hook is set through a free function and outlives the fixture, so it is cleared here even
    // when a test stops early.
    void TearDown() override { setWriteFaultHook({}); }
    std::string path(const char* name) const { return (m_dir / name).string(); }
    static std::string read(const std::string& p)
    {
        std::ifstream in(p, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }
    static void write(const std::string& p, const std::string& bytes) { std::ofstream(p, std::ios::binary) << bytes; }

    trelvo::testing::TempFolder m_dir;
};

FilePropertyBag everyKind()
{
    FilePropertyBag bag;
    bag.set("Xmin", 0.1);
    bag.set("negativeZero", -0.0);
    bag.set("tiny", 5e-324);
    bag.set("single", 0.1f);
    bag.set("BorderStyle", std::int16_t(-32768));
    // Written as a difference because 2147483648 does not fit an int, so negating it would not
    // give an int literal.
    bag.set("BackColor", std::int32_t(-2147483647 - 1));
    bag.set("show3Daxes", Bool16{1});
    bag.set("nothing", Variant());
    // The literal is split before the e, since a hexadecimal escape takes in as many hex digits as
    // follow and would swallow it.
    bag.set("PictureFileName", std::string("a\\b\r\nc\x01=:#Gr\xc3\xbc\xc3\x9f" "e"));
    bag.set("emptyText", std::string());
    return bag;
}

} // namespace

TEST_F(FileBag, WritesOneTypedValueALineInKeyOrder)
{
    // Keys sort by byte value, so capitals come before small letters. In strings the backslash,
    // line ends and control characters are escaped, while UTF-8 bytes and the signs = : # stay as
    // they are, because the value runs to the end of the line.
    EXPECT_EQ(everyKind().toText(), "BackColor=int32:-2147483648\n"
                                    "BorderStyle=int16:-32768\n"
                                    "PictureFileName=string:a\\\\b\\r\\nc\\x01=:#Gr\xc3\xbc\xc3\x9f" "e\n"
                                    "Xmin=double:0.1\n"
                                    "emptyText=string:\n"
                                    "negativeZero=double:-0\n"
                                    "nothing=empty:\n"
                                    "show3Daxes=bool:1\n"
                                    "single=single:0.1\n"
                                    "tiny=double:5e-324\n");
}

TEST_F(FileBag, EveryKindOfValueComesBackAsItWas)
{
    const FilePropertyBag out = everyKind();
    out.save(path("bag"));
    FilePropertyBag in;
    // An entry the file does not have: load must replace the contents, not merge into them.
    in.set("stale", 1.0);
    in.load(path("bag"));
    EXPECT_EQ(in.values(), out.values());
    // Tested by sign because -0.0 == 0.0 holds for doubles.
    EXPECT_TRUE(std::signbit(in.values().at("negativeZero").toDouble()));
    // Values equal to their default are left out, as in the memory bag.
    in.WriteProperty("Xmin", std::int16_t(-10), std::int16_t(-10));
    // Xmin came in with the load as 0.1, so writing its default has to erase the entry, not merely
    // skip it.
    EXPECT_EQ(in.values().count("Xmin"), 0u);
    EXPECT_EQ(in.ReadProperty("Xmin", std::int16_t(-10)), Variant(std::int16_t(-10)));
}

TEST_F(FileBag, TheTextIsTheSameUnderACommaDecimalLocale)
{
    struct CommaDecimal : std::numpunct<char> {
        char do_decimal_point() const override { return ','; }
    };
    const std::string expected = everyKind().toText();
    // Copied into a string because a later setlocale call may overwrite the text the pointer
    // refers to.
    const std::string oldC = std::setlocale(LC_ALL, nullptr);
    const std::locale old = std::locale::global(std::locale(std::locale::classic(), new CommaDecimal));
    // Where this locale is not installed the call changes nothing, and the C++ facet above is
    // still in force. Both locales are put back before the checks.
    std::setlocale(LC_NUMERIC, "de_DE.UTF-8");
    const std::string written = everyKind().toText();
    FilePropertyBag back;
    back.fromText(expected);
    std::setlocale(LC_ALL, oldC.c_str());
    std::locale::global(old);
    EXPECT_EQ(written, expected);
    EXPECT_EQ(back.values(), everyKind().values());
}

TEST_F(FileBag, ReadsCrLfCommentsAndBlankLines)
{
    FilePropertyBag bag;
    // The carriage return must go before the value is parsed, or "2.5\r" would not be a double. A
    // line of blanks counts as empty.
    bag.fromText("# saved by the viewer\r\n\r\nXmin=double:2.5\r\n   \r\nshow3Daxes=bool:-1\r\n");
    EXPECT_EQ(bag.values().size(), 2u);
    EXPECT_EQ(bag.values().at("Xmin"), Variant(2.5));
    EXPECT_EQ(bag.values().at("show3Daxes"), Variant(Bool16{kTrue}));
}

TEST_F(FileBag, AMalformedLineIsReportedAndChangesNothing)
{
    struct Case {
        const char* text;
        const char* message;
    };
    const Case cases[] = {
        {"Xmin=double:1\nXmax\n", "line 2: 'Xmax': expected key=type:value"},
        {"Xmin2.5\n", "line 1: 'Xmin2.5': expected key=type:value"},
        {"Xmin=2.5\n", "line 1: 'Xmin=2.5': expected a type and ':' after '='"},
        {"Xmin=float:2.5\n", "line 1: 'Xmin=float:2.5': unknown type 'float'"},
        {"Xmin=double:2,5\n", "line 1: 'Xmin=double:2,5': '2,5' is not a double"},
        {"Xmin=double:\n", "line 1: 'Xmin=double:': '' is not a double"},
        {"B=int16:32768\n", "line 1: 'B=int16:32768': '32768' is out of range for int16"},
        {"B=int32:12abc\n", "line 1: 'B=int32:12abc': '12abc' is not an int32"},
        {"B=bool:true\n", "line 1: 'B=bool:true': 'true' is not a bool"},
        {"B=empty:x\n", "line 1: 'B=empty:x': an empty value has no text"},
        {"=double:1\n", "line 1: '=double:1': the key must be printable characters without blanks or '='"},
        {"my key=double:1\n", "line 1: 'my key=double:1': the key must be printable characters without blanks or '='"},
        {"a=double:1\n\na=double:2\n", "line 3: 'a=double:2': 'a' is given twice"},
        {"s=string:a\\tb\n", "line 1: 's=string:a\\\\tb': unknown escape '\\t'"},
        {"s=string:a\\x4\n", "line 1: 's=string:a\\\\x4': '\\x' needs two hexadecimal digits"},
        {"s=string:a\\\n", "line 1: 's=string:a\\\\': the string ends in a lone backslash"},
    };
    for (const Case& k : cases) {
        FilePropertyBag bag;
        bag.set("kept", 1.0);
        try {
            bag.fromText(k.text);
            ADD_FAILURE() << k.text << ": no error";
        } catch (const Error& e) {
            EXPECT_EQ(e.category(), ErrorCategory::InvalidPropertyValue) << k.text;
            EXPECT_EQ(std::string(e.what()), k.message);
        }
        EXPECT_EQ(bag.values().size(), 1u) << k.text;
        EXPECT_EQ(bag.values().count("kept"), 1u) << k.text;
    }
}

TEST_F(FileBag, LoadNamesTheFileAndTheLine)
{
    write(path("bad"), "Xmin=double:1\nXmax=double:x\n");
    FilePropertyBag bag;
    try {
        bag.load(path("bad"));
        FAIL() << "no error";
    } catch (const Error& e) {
        EXPECT_EQ(std::string(e.what()), "FilePropertyBag: '" + path("bad") + "', line 2: 'Xmax=double:x': 'x' is not a double");
    }
    // Opening a FIFO for reading normally blocks until a writer comes, and /dev/zero has no end.
    // Both must give an error rather than hang the load.
    trelvo::testing::FifoWithNoWriter fifo;
    for (const std::string& unreadable : {path("missing"), m_dir.path().string(), fifo.path(), std::string("/dev/zero")}) {
        try {
            bag.load(unreadable);
            ADD_FAILURE() << unreadable << ": no error";
        } catch (const Error& e) {
            EXPECT_EQ(e.category(), ErrorCategory::FileNotFound);
            EXPECT_NE(std::string(e.what()).find("cannot open '" + unreadable + "'"), std::string::npos) << e.what();
        }
    }
}

TEST_F(FileBag, WhatSavesLoadsAndWhatWouldNotLoadIsNotSaved)
{
    // What the file holds besides the value.
    const std::size_t around = std::string("PictureFileName=string:\nXmax=double:2\n").size();
    // The file's size is that of the fixed text plus the value, and a plain letter takes one byte,
    // so the first two cases sit exactly at the limit and one past it.
    const struct {
        const char* what;
        std::string value;
        bool fits;
    } cases[] = {
        {"a value that fills the file to its last byte", std::string(kMaxPropertyBagFileBytes - around, 'a'), true},
        {"one byte more", std::string(kMaxPropertyBagFileBytes - around + 1, 'a'), false},
        {"2 MB of text", std::string(2 << 20, 'a'), false},
        // Each written as four bytes, \xNN.
        {"262 K control characters", std::string(262144, '\x01'), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        write(path("bag"), "Xmin=double:1\n");
        FilePropertyBag bag;
        bag.set("Xmax", 2.0);
        bag.set("PictureFileName", c.value);
        if (c.fits) {
            bag.save(path("bag"));
            FilePropertyBag again;
            again.load(path("bag"));
            EXPECT_EQ(again.values(), bag.values());
            continue;
        }
        try {
            bag.save(path("bag"));
            ADD_FAILURE() << "saved";
        } catch (const Error& e) {
            EXPECT_EQ(e.category(), ErrorCategory::InvalidPropertyValue);
            EXPECT_NE(std::string(e.what()).find("'PictureFileName'"), std::string::npos) << e.what();
            EXPECT_NE(std::string(e.what()).find(std::to_string(kMaxPropertyBagFileBytes)), std::string::npos)
                << e.what();
        }
        EXPECT_EQ(read(path("bag")), "Xmin=double:1\n");
        // The limit is kept by toText as well, not just by save.
        EXPECT_THROW(bag.toText(), Error);
    }
}

TEST_F(FileBag, AFailedSaveLeavesTheEarlierFile)
{
    write(path("bag"), "Xmin=double:1\n");
    for (WriteStep step : {WriteStep::Open, WriteStep::Write, WriteStep::Flush, WriteStep::Rename}) {
        // Returning true makes the save fail at that step; the loop tries the steps up to the
        // rename that would replace the old file.
        setWriteFaultHook([step](WriteStep s) { return s == step; });
        EXPECT_THROW(everyKind().save(path("bag")), Error);
        EXPECT_EQ(read(path("bag")), "Xmin=double:1\n");
    }
    setWriteFaultHook({});
    EXPECT_THROW(everyKind().save(path("no/folder/bag")), Error);

    FilePropertyBag unstorable;
    // A line starting with # is read as a comment, so a value saved under this key would be lost
    // on loading. The save refuses it instead.
    unstorable.set("#comment", 1.0);
    EXPECT_THROW(unstorable.save(path("bag")), Error);
    EXPECT_EQ(read(path("bag")), "Xmin=double:1\n");
}
