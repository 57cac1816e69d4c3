#pragma once
#include "trelvo/figure/Geometry.h"

#include <array>
#include <cstdint>

namespace trelvo {

/// The subscript error of a table's slot access: "Subscript out of range: m_points slot 17".
[[noreturn]] void tableSlotOutOfRange(const char* table, int i);

/// The storage of the point and segment tables: slot 0 is reserved, the
/// elements are slots 1 to the upper bound, and a table changes length one
/// slot at a time at its end. Storage has a fixed capacity, so a reference
/// into a table stays valid for the table's whole life. Only Figure holds
/// one; the rules that use it are Figure's.
class FigureTables {
public:
    static constexpr int kCapacity = 16;

    std::int16_t pointCount() const { return m_pointCount; }
    std::int16_t lineCount() const { return m_lineCount; }

    bool hasPoint(int i) const { return i >= 1 && i <= m_pointCount; }
    bool hasLine(int i) const { return i >= 1 && i <= m_lineCount; }
    /// A segment whose two ends name stored points.
    bool lineIsWhole(int i) const { return hasLine(i) && hasPoint(m_lines[i].p1) && hasPoint(m_lines[i].p2); }

    /// Slot access, 0 to the upper bound; outside that a subscript error.
    Point3D& point(int i)
    {
        if (i < 0 || i > m_pointCount)
            tableSlotOutOfRange("m_points", i);
        return m_points[i];
    }
    const Point3D& point(int i) const { return const_cast<FigureTables*>(this)->point(i); }
    Segment3D& line(int i)
    {
        if (i < 0 || i > m_lineCount)
            tableSlotOutOfRange("m_lines", i);
        return m_lines[i];
    }
    const Segment3D& line(int i) const { return const_cast<FigureTables*>(this)->line(i); }

    // Length changes. Each fails with a table-locked error while the table is pinned.
    /// Grows a table by one slot; the new slot is zero.
    /// Returns the new upper bound, or 0 when the table is full.
    std::int16_t growPoints();
    std::int16_t growLines();
    void shrinkPoints();
    void shrinkLines();
    /// Back to slot 0 alone.
    void clearPoints();
    void clearLines();
    /// Copies the last segment into slot k and shortens the table by one.
    void removeLineByLast(int k);

    // Pinning: while a table is pinned its length cannot change.
    void pinPoints() { ++m_pointPins; }
    void unpinPoints() { --m_pointPins; }
    void pinLines() { ++m_linePins; }
    void unpinLines() { --m_linePins; }
    bool pointsPinned() const { return m_pointPins > 0; }
    bool linesPinned() const { return m_linePins > 0; }

private:
    void checkPointsFree() const;
    void checkLinesFree() const;

    std::array<Point3D, kCapacity + 1> m_points{};
    std::array<Segment3D, kCapacity + 1> m_lines{};
    std::int16_t m_pointCount = 0;
    std::int16_t m_lineCount = 0;
    int m_pointPins = 0;
    int m_linePins = 0;
};

/// Pins a table for a scope (events that pass references into a record).
class TablePin {
public:
    enum Which { Points, Lines };
    TablePin(FigureTables& tables, Which which);
    ~TablePin();
    TablePin(const TablePin&) = delete;
    TablePin& operator=(const TablePin&) = delete;

private:
    FigureTables& m_tables;
    Which m_which;
};

} // namespace trelvo
