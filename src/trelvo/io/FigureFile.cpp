/*
 * Converts figure data to the text of a figure file and back. Writing builds one string from the
 * data, number by number; reading pulls fields from a stream, one character of lookahead at a
 * time, and hands each finished range or record to a sink straight away. The field reader holds
 * the position, the byte total and the current field's text, so a failure at any depth can say
 * where it happened. The calls must follow the file's order, because a field is known only by its
 * place. Parsing from a string is the same reading with a sink that collects into a data object.
 */
#include "trelvo/io/FigureFile.h"

#include "trelvo/platform/basics/Numbers.h"

#include <charconv>
#include <cmath>
#include <istream>
#include <limits>
#include <sstream>

namespace trelvo {

namespace {

constexpr std::size_t kMaxFieldLength = 1024;
constexpr char kRecordEnd[] = "\r\n";
constexpr const char* kRangeNames[6] = {"Xmin", "Xmax", "Ymin", "Ymax", "Zmin", "Zmax"};

// Adds the name of the value to a formatting error and keeps its category, so the caller learns
// which number had no file form.
void appendNumber(std::string& out, double value, const char* what)
{
    try {
        out += formatFigureNumber(value);
    } catch (const Error& e) {
        throw Error(e.category(), std::string(what) + ": " + e.what());
    }
}

template <typename Int>
void appendInteger(std::string& out, Int value)
{
    char buf[16];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value);
    (void)ec; // 16 characters hold any int32
    out.append(buf, end);
}

// Names a field for error messages: number 2, field "y" and element "point" give "y of point 2".
std::string describe(int number, const char* field, const char* element)
{
    return std::string(field) + " of " + element + " " + std::to_string(number);
}

// The field as an error message quotes it: printable ASCII as it stands, the
// rest escaped, long fields cut.
std::string quoted(std::string_view text)
{
    // Counts input bytes, not output characters: an escaped byte takes four characters, so 40
    // bytes can give up to 160.
    constexpr std::size_t kShown = 40;
    std::string out = "'";
    for (std::size_t i = 0; i < text.size() && i < kShown; ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        // The backslash is escaped too, as \x5C, so that a \x in the message can only mean an
        // escaped byte.
        if (c >= 0x20 && c < 0x7F && c != '\\') {
            out += static_cast<char>(c);
        } else {
            static const char* hex = "0123456789ABCDEF";
            out += "\\x";
            // The high four bits come first: byte 0xE9 gives index 14, 'E', then index 9, '9'.
            out += hex[c >> 4];
            out += hex[c & 0xF];
        }
    }
    if (text.size() > kShown)
        out += "...";
    out += "'";
    return out;
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// The number grammar of the file, checked before conversion so that the
// forms std::from_chars would also take ("inf", "nan", hex) stay malformed.
bool isDecimalNumber(std::string_view t)
{
    std::size_t i = 0;
    if (i < t.size() && (t[i] == '+' || t[i] == '-'))
        ++i;
    // Digits on both sides of the point share one count, so "5." and ".5" pass while "." and "+"
    // fail with none.
    std::size_t digits = 0;
    while (i < t.size() && isDigit(t[i])) {
        ++i;
        ++digits;
    }
    if (i < t.size() && t[i] == '.') {
        ++i;
        while (i < t.size() && isDigit(t[i])) {
            ++i;
            ++digits;
        }
    }
    if (digits == 0)
        return false;
    if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
        ++i;
        if (i < t.size() && (t[i] == '+' || t[i] == '-'))
            ++i;
        std::size_t exponentDigits = 0;
        while (i < t.size() && isDigit(t[i])) {
            ++i;
            ++exponentDigits;
        }
        // Once an 'e' is there it needs digits: "1e" and "1e+" are refused.
        if (exponentDigits == 0)
            return false;
    }
    // Leftover text makes the field malformed: "1.2.3" stops at the second point, with i at 3 of
    // 5.
    return i == t.size();
}

// Splits the stream into fields and turns them into numbers, keeping the
// position of each for the error messages.
class FieldReader {
public:
    explicit FieldReader(std::istream& in) : m_in(in) {}

    double readDouble(const std::string& what)
    {
        next(what);
        return toDouble(what);
    }

    // Goes through double, so "1e3" and "5.0" are valid whole numbers. The order of the checks
    // decides the error: "1.5" is a type mismatch, and "40000" for an int16 is whole but an
    // overflow.
    template <typename Int>
    Int readWhole(const std::string& what)
    {
        next(what);
        const double v = toDouble(what);
        if (std::trunc(v) != v)
            fail(ErrorCategory::TypeMismatch, quoted(m_text) + " is not a whole number (" + what + ")");
        constexpr auto lo = std::numeric_limits<Int>::min();
        constexpr auto hi = std::numeric_limits<Int>::max();
        // Must come before the cast, since converting a double outside the target's range is
        // undefined. A double holds both limits of the 16-bit and 32-bit types exactly, so the
        // comparison is exact as well.
        if (v < static_cast<double>(lo) || v > static_cast<double>(hi))
            fail(ErrorCategory::Overflow, quoted(m_text) + " is outside " + std::to_string(lo) + " to "
                                              + std::to_string(hi) + " (" + what + ")");
        return static_cast<Int>(v);
    }

private:
    static constexpr int kEof = std::char_traits<char>::eof();

    int peek() { return m_in.peek(); }
    // Characters are taken from the stream here and nowhere else, which keeps the byte count
    // complete.
    void advance()
    {
        m_in.get();
        count();
    }

    // Reports the position of the current field, so m_fieldLine and m_fieldIndex must be set
    // before it is called.
    [[noreturn]] void fail(ErrorCategory category, const std::string& reason) const
    {
        throw FigureFileError(category, m_fieldLine, m_fieldIndex, reason);
    }

    // An endless input (a pipe, a device) must not keep the reader for ever.
    void count()
    {
        if (++m_bytes > kMaxFigureFileBytes) {
            // Between fields the stored position still belongs to the previous field; move it to
            // where the next one would start. Inside a field it is already right.
            if (!m_inField) {
                m_fieldLine = m_line;
                m_fieldIndex = m_fieldsOnLine + 1;
            }
            fail(ErrorCategory::IoError,
                 "the file goes on beyond " + std::to_string(kMaxFigureFileBytes) + " bytes, more than any figure");
        }
    }

    // peek() gives the same end-of-file value for a real end and for a failed read; the stream's
    // bad bit tells them apart.
    void checkStream()
    {
        if (m_in.bad())
            fail(ErrorCategory::IoError, "cannot read the file");
    }

    // Takes CR LF as one line end, and a lone CR or LF as one each, so the line numbers in errors
    // match what an editor shows. The caller has already seen a CR or LF in peek().
    void endLine()
    {
        if (peek() == '\r') {
            advance();
            if (peek() == '\n')
                advance();
        } else {
            advance();
        }
        ++m_line;
        m_fieldsOnLine = 0;
    }

    // Reads the next field's text into m_text and sets its position.
    void next(const std::string& what)
    {
        // Line ends are skipped here, before a field, and not after one. That is why "1," at the
        // end of a line continues on the next line, and why nothing beyond the last field's own
        // end is needed.
        for (;;) {
            const int c = peek();
            if (c == ' ' || c == '\t')
                advance();
            else if (c == '\r' || c == '\n')
                endLine();
            else
                break;
        }
        m_text.clear();
        if (peek() == kEof) {
            checkStream();
            // The missing field would have followed the last one read; with
            // none read, it is missing where the file ends.
            if (m_fieldLine == 0)
                m_fieldLine = m_line;
            ++m_fieldIndex;
            fail(ErrorCategory::IoError, "the file ends before the " + what);
        }
        m_fieldLine = m_line;
        m_fieldIndex = ++m_fieldsOnLine;
        m_inField = true;
        for (;;) {
            const int c = peek();
            // The line end stays in the stream for the next call, which counts the line. A comma
            // is taken below, so in "1,,2" the second field starts at the second comma and is
            // found empty.
            if (c == kEof || c == '\r' || c == '\n')
                break;
            advance();
            if (c == ',')
                break;
            // Checked before appending, so 1024 characters fit and the next one fails. Trailing
            // blanks count, as they are cut only later.
            if (m_text.size() == kMaxFieldLength)
                fail(ErrorCategory::TypeMismatch,
                     "field longer than " + std::to_string(kMaxFieldLength) + " characters (" + what + ")");
            m_text += static_cast<char>(c);
        }
        m_inField = false;
        // A read that fails in mid-field also looks like its end; without this check "12" could be
        // accepted from a broken "123".
        checkStream();
        const std::size_t last = m_text.find_last_not_of(" \t");
        // With nothing but blanks, npos is turned into 0 and the whole text goes. Blanks inside
        // stay, so "1 2" is one field and fails as a number.
        m_text.erase(last == std::string::npos ? 0 : last + 1);
        if (m_text.empty())
            fail(ErrorCategory::TypeMismatch, "empty field (" + what + ")");
    }

    double toDouble(const std::string& what) const
    {
        if (!isDecimalNumber(m_text))
            fail(ErrorCategory::TypeMismatch, quoted(m_text) + " is not a number (" + what + ")");
        const char* first = m_text.data();
        const char* last = first + m_text.size();
        // The file allows a leading plus, which the std::from_chars grammar does not. The grammar
        // check has already ruled out an empty text, so reading the first character is valid.
        if (*first == '+')
            ++first;
        double v = 0;
        auto [end, ec] = fromChars(first, last, v);
        if (ec == std::errc::result_out_of_range || (ec == std::errc() && !std::isfinite(v)))
            fail(ErrorCategory::Overflow, quoted(m_text) + " is out of range for a double (" + what + ")");
        if (ec != std::errc() || end != last)
            fail(ErrorCategory::TypeMismatch, quoted(m_text) + " is not a number (" + what + ")");
        return v;
    }

    std::istream& m_in;
    std::string m_text;
    std::int64_t m_line = 1;
    std::uint64_t m_bytes = 0;
    int m_fieldsOnLine = 0;
    // Zero means that no field has been read yet; real lines start at 1.
    std::int64_t m_fieldLine = 0;
    int m_fieldIndex = 0;
    bool m_inField = false;
};

// Collects records in arrival order, which is also their numbering, so the numbers are ignored.
// The data object is held by reference and must outlive the sink.
class DataSink : public FigureFileSink {
public:
    explicit DataSink(FigureFileData& data) : m_data(data) {}
    void range(int index, double value) override { m_data.ranges[index] = value; }
    void point(int, const Point3D& p) override { m_data.points.push_back(p); }
    void segment(int, const Segment3D& s) override { m_data.segments.push_back(s); }

private:
    FigureFileData& m_data;
};

} // namespace

std::string formatFigureNumber(double value)
{
    if (!std::isfinite(value))
        throw Error(ErrorCategory::Overflow, "infinity and NaN have no figure file form");
    char buf[64];
    const double magnitude = std::fabs(value);
    // Zero is tested by itself because it lies below 1e-5 but is still written plain. The limits
    // apply to the magnitude, so -0.00001 is plain and -0.000001 is not.
    const bool plain = magnitude == 0 || (magnitude >= 1e-5 && magnitude < 1e16);
    auto [end, ec] = toChars(buf, buf + sizeof buf, value, plain ? NumberForm::Fixed : NumberForm::Scientific);
    (void)ec; // the longest plain form in that range is about 25 characters
    std::string out(buf, end);
    if (!plain)
        out[out.find('e')] = 'E';
    return out;
}

std::string writeFigureFile(const FigureFileData& data)
{
    // The reader takes both counts as int16, so a longer list could be written but not read back.
    constexpr std::size_t kMaxCount = std::numeric_limits<std::int16_t>::max();
    if (data.points.size() > kMaxCount || data.segments.size() > kMaxCount)
        throw Error(ErrorCategory::Overflow, "a figure file holds at most 32767 points and 32767 segments");
    std::string out;
    // Only an estimate to avoid regrowing: 2 points and 1 segment reserve 64 + 96 + 24 = 184
    // bytes. Longer text still fits.
    out.reserve(64 + 48 * data.points.size() + 24 * data.segments.size());
    for (int i = 0; i < 6; ++i) {
        if (i > 0)
            out += ',';
        appendNumber(out, data.ranges[i], kRangeNames[i]);
    }
    out += kRecordEnd;
    appendInteger(out, static_cast<std::int32_t>(data.points.size()));
    out += kRecordEnd;
    int number = 0;
    for (const Point3D& p : data.points) {
        ++number;
        appendNumber(out, p.x, describe(number, "x", "point").c_str());
        out += ',';
        appendNumber(out, p.y, describe(number, "y", "point").c_str());
        out += ',';
        appendNumber(out, p.z, describe(number, "z", "point").c_str());
        out += ',';
        appendInteger(out, p.width);
        out += ',';
        appendInteger(out, p.color);
        out += kRecordEnd;
    }
    appendInteger(out, static_cast<std::int32_t>(data.segments.size()));
    out += kRecordEnd;
    for (const Segment3D& s : data.segments) {
        appendInteger(out, s.p1);
        out += ',';
        appendInteger(out, s.p2);
        out += ',';
        appendInteger(out, s.width);
        out += ',';
        appendInteger(out, s.color);
        out += kRecordEnd;
    }
    return out;
}

FigureFileError::FigureFileError(ErrorCategory category, std::int64_t line, int field, const std::string& reason)
    : Error(category, "line " + std::to_string(line) + ", field " + std::to_string(field) + ": " + reason),
      m_line(line), m_field(field), m_reason(reason)
{
}

// The sink sees each value before the next is read, so what it received before an exception stays
// with it. The point and segment counts go out ahead of their records.
void readFigureFile(std::istream& in, FigureFileSink& sink)
{
    FieldReader r(in);
    for (int i = 0; i < 6; ++i)
        sink.range(i, r.readDouble(kRangeNames[i]));
    sink.rangesComplete();

    const std::int16_t n = r.readWhole<std::int16_t>("point count");
    sink.pointCount(n);
    // The counter is an int, so the loop can pass a count of 32767 and end. A zero or negative
    // count skips it, and the segment count follows directly.
    for (int i = 1; i <= n; ++i) {
        Point3D p;
        p.x = r.readDouble(describe(i, "x", "point"));
        p.y = r.readDouble(describe(i, "y", "point"));
        p.z = r.readDouble(describe(i, "z", "point"));
        p.width = r.readWhole<std::int16_t>(describe(i, "width", "point"));
        p.color = r.readWhole<std::int32_t>(describe(i, "color", "point"));
        sink.point(i, p);
    }

    const std::int16_t m = r.readWhole<std::int16_t>("segment count");
    sink.segmentCount(m);
    for (int i = 1; i <= m; ++i) {
        Segment3D s;
        s.p1 = r.readWhole<std::int16_t>(describe(i, "p1", "segment"));
        s.p2 = r.readWhole<std::int16_t>(describe(i, "p2", "segment"));
        s.width = r.readWhole<std::int16_t>(describe(i, "width", "segment"));
        s.color = r.readWhole<std::int32_t>(describe(i, "color", "segment"));
        sink.segment(i, s);
    }
}

// Any failure leaves by exception, so the caller gets the complete data or none of it.
FigureFileData parseFigureFile(std::string_view text)
{
    std::istringstream in{std::string(text)};
    FigureFileData data;
    DataSink sink(data);
    readFigureFile(in, sink);
    return data;
}

} // namespace trelvo
