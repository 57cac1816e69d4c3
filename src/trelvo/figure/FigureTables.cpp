/*
 * Changes the lengths of two fixed-size tables and refuses to do so while a table is pinned. Each
 * table has its own pin count, which TablePin raises for a scope; pins can nest, and the length is
 * free again once the count is back to zero.
 */
#include "trelvo/figure/FigureTables.h"

#include "trelvo/platform/basics/Error.h"

#include <string>

namespace trelvo {

void tableSlotOutOfRange(const char* table, int i)
{
    throw Error(ErrorCategory::OutOfRange, std::string("Subscript out of range: ") + table + " slot " + std::to_string(i));
}

void FigureTables::checkPointsFree() const
{
    if (m_pointPins > 0)
        throw Error(ErrorCategory::TableLocked, "The point table is locked while an event holds a reference into it");
}

void FigureTables::checkLinesFree() const
{
    if (m_linePins > 0)
        throw Error(ErrorCategory::TableLocked, "The segment table is locked while an event holds a reference into it");
}

std::int16_t FigureTables::growPoints()
{
    // Tested before the pins, so a full table returns 0 even while pinned.
    if (m_pointCount == kCapacity)
        return 0;
    checkPointsFree();
    ++m_pointCount;
    m_points[m_pointCount] = Point3D{};
    return m_pointCount;
}

std::int16_t FigureTables::growLines()
{
    if (m_lineCount == kCapacity)
        return 0;
    checkLinesFree();
    ++m_lineCount;
    m_lines[m_lineCount] = Segment3D{};
    return m_lineCount;
}

void FigureTables::shrinkPoints()
{
    // Shrinking only lowers the count: the old record stays in storage, out of reach of slot
    // access, until growth zeroes the slot.
    checkPointsFree();
    if (m_pointCount > 0)
        --m_pointCount;
}

void FigureTables::shrinkLines()
{
    checkLinesFree();
    if (m_lineCount > 0)
        --m_lineCount;
}

void FigureTables::clearPoints()
{
    checkPointsFree();
    m_pointCount = 0;
    m_points[0] = Point3D{};
}

void FigureTables::clearLines()
{
    checkLinesFree();
    m_lineCount = 0;
    m_lines[0] = Segment3D{};
}

void FigureTables::removeLineByLast(int k)
{
    // Slot 0 is reserved and is refused here, although plain slot access allows it.
    if (k < 1 || k > m_lineCount)
        tableSlotOutOfRange("m_lines", k);
    checkLinesFree();
    // When k is the last slot this copies the record onto itself, and the decrement alone removes
    // it.
    m_lines[k] = m_lines[m_lineCount];
    --m_lineCount;
}

TablePin::TablePin(FigureTables& tables, Which which) : m_tables(tables), m_which(which)
{
    if (which == Points)
        tables.pinPoints();
    else
        tables.pinLines();
}

TablePin::~TablePin()
{
    if (m_which == Points)
        m_tables.unpinPoints();
    else
        m_tables.unpinLines();
}

} // namespace trelvo
