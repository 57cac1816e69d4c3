#pragma once
#include "trelvo/figure/Geometry.h"
#include "trelvo/platform/basics/Error.h"

#include <array>
#include <cstdint>
#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

namespace trelvo {

/// The content of a figure file as plain data.
///
/// The file is ASCII text of comma-separated records, each on its own line
/// ending in CR LF: the six ranges (Xmin, Xmax, Ymin, Ymax, Zmin, Zmax), the
/// point count, one record per point (x, y, z, width, color), the segment
/// count, one record per segment (p1, p2, width, color). Segment ends are the
/// file's own point numbers, counted from 1 in record order.
struct FigureFileData {
    std::array<double, 6> ranges{-10, 10, -10, 10, -10, 10};
    std::vector<Point3D> points;
    std::vector<Segment3D> segments;

    bool operator==(const FigureFileData&) const = default;
};

/// A number as the figure file writes it: the shortest text that reads back
/// to the same double, '.' as the decimal separator in every locale, no
/// trailing zeros, no decimal point for whole numbers. Magnitudes from 1E-5
/// up to (not including) 1E16, and zero, are written in plain decimal
/// ("-10", "0.25", "1234567.5"); others in exponent form with an upper-case E,
/// a sign and at least two digits ("1.5E+20", "-2E-07"). Negative zero is "-0".
/// Infinity and NaN have no file form: they fail with an overflow error.
std::string formatFigureNumber(double value);

/// The whole file for the data, CR LF after every record.
std::string writeFigureFile(const FigureFileData& data);

/// A figure file that cannot be read to its end: where (line and field, both
/// counted from 1; the field counts the fields of its line) and why. what()
/// gives both, as in "line 4, field 2: 'abc' is not a number (y of point 2)".
class FigureFileError : public Error {
public:
    FigureFileError(ErrorCategory category, std::int64_t line, int field, const std::string& reason);
    std::int64_t line() const { return m_line; }
    int field() const { return m_field; }
    /// The cause without the position.
    const std::string& reason() const { return m_reason; }

private:
    std::int64_t m_line;
    int m_field;
    std::string m_reason;
};

/// Receives a figure file's content as the reader meets it, one value or
/// record at a time, so that a loader keeps what it took before a failure.
/// An exception thrown by a handler ends the reading and passes through.
class FigureFileSink {
public:
    virtual ~FigureFileSink() = default;
    /// Range `index` 0 to 5, in file order: Xmin, Xmax, Ymin, Ymax, Zmin, Zmax.
    virtual void range(int /*index*/, double /*value*/) {}
    /// All six ranges have been read.
    virtual void rangesComplete() {}
    /// The point count; 0 or less means no point records follow.
    virtual void pointCount(std::int16_t /*count*/) {}
    /// Point `number` (1 to the point count).
    virtual void point(int /*number*/, const Point3D& /*point*/) {}
    /// The segment count; 0 or less means no segment records follow.
    virtual void segmentCount(std::int16_t /*count*/) {}
    /// Segment `number` (1 to the segment count), its ends as the file gives them.
    virtual void segment(int /*number*/, const Segment3D& /*segment*/) {}
};

/// The most a figure file may take: several times the largest figure the
/// writer produces (32767 points and segments), blanks and blank lines included.
inline constexpr std::uint64_t kMaxFigureFileBytes = 16 << 20;

/// Reads a figure file and hands its content to the sink as it goes.
///
/// A field ends at a comma or at a line end (CR LF, LF or CR); a line end
/// right after a comma, blank lines and blanks around a field are skipped, so
/// a record may be split over lines or share a line with the next. A double
/// is an optional sign, digits with an optional decimal point (a leading 0 may
/// be left out: ".5"), and an optional exponent (E or e, an optional sign,
/// digits). Whole-number fields take the same forms but must hold a whole
/// value within their type: int16 for counts, widths and point numbers, int32
/// for colours. Anything after the last segment record is not read.
///
/// Fails with FigureFileError at the first field that is missing, empty, not
/// a number (NaN and infinity included), not whole or out of range, when the
/// stream cannot be read, or once kMaxFigureFileBytes have been taken from
/// the stream without reaching the end of the figure (an endless input);
/// everything before it has reached the sink.
void readFigureFile(std::istream& in, FigureFileSink& sink);

/// Reads a whole figure file into data; fails as readFigureFile does.
FigureFileData parseFigureFile(std::string_view text);

} // namespace trelvo
