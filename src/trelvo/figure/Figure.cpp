/*
 * Keeps the point and segment tables consistent while elements are stored, removed, cleared and
 * transformed, and reports each step to an optional observer. Segments name their ends by point
 * slot, so whatever moves a point must also renumber segments. A removal runs in two phases: the
 * freed slot is refilled at once, while the shortening of the table waits in the removal state for
 * a tick or for the next operation that needs the true length. Segments that use a point are
 * deleted before its slot is refilled.
 */
#include "trelvo/figure/Figure.h"

#include "trelvo/figure/FigureEraser.h"
#include "trelvo/platform/basics/Checked.h"
#include "trelvo/platform/basics/Error.h"
#include "trelvo/platform/basics/Numbers.h"

#include <cmath>

namespace trelvo {

namespace {

/// Two points match when every coordinate differs by less than this.
constexpr double kTolerance = 0.0001;

// Each axis is tested on its own, so the match region is a box: an offset of 0.00009 on all three
// axes still matches, 0.0002 on one does not. A NaN coordinate never matches.
bool near(const Point3D& p, const Coord3D& c)
{
    return std::fabs(p.x - c.x) < kTolerance && std::fabs(p.y - c.y) < kTolerance && std::fabs(p.z - c.z) < kTolerance;
}

bool equal(const Point3D& p, const Coord3D& c)
{
    return p.x == c.x && p.y == c.y && p.z == c.z;
}

} // namespace

void Figure::stored(FigureTable table, int slot)
{
    if (m_observer)
        m_observer->stored(table, slot);
}

void Figure::copied(FigureTable table, int from, int to)
{
    if (m_observer)
        m_observer->copied(table, from, to);
}

void Figure::moved(FigureTable table, int from, int to)
{
    if (m_observer)
        m_observer->moved(table, from, to);
}

void Figure::removed(FigureTable table, int slot)
{
    if (m_observer)
        m_observer->removed(table, slot);
}

void Figure::changed(FigureChange change)
{
    if (m_observer)
        m_observer->changed(change);
}

void Figure::initialize()
{
    // If either table is pinned, its clear throws before the removal state and line width are
    // reset.
    m_tables.clearLines();
    m_tables.clearPoints();
    m_removal = {};
    m_lineWidth = 1;
}

std::int16_t Figure::storePoint(const Point3D& point)
{
    // Without this the new point would land behind the duplicated last slot, and the later
    // compaction would cut off the wrong element. With 5 points and slot 2 removed, the count
    // drops to 4 here and the new point takes slot 5.
    completePointCompaction();
    const std::int16_t n = m_tables.growPoints();
    if (n == 0)
        return 0;
    m_tables.point(n) = point;
    stored(FigureTable::Points, n);
    changed(FigureChange::PointAdded);
    return n;
}

std::int16_t Figure::storeSegment(const Segment3D& segment)
{
    completeLineCompaction();
    if (segmentsFull())
        return 0;
    // A segment never names a point that does not exist.
    if (!namesStoredPoint(segment.p1) || !namesStoredPoint(segment.p2))
        return 0;
    // Cannot return 0, since a full table was turned away above; a pinned table still throws.
    const std::int16_t n = m_tables.growLines();
    m_tables.line(n) = segment;
    stored(FigureTable::Segments, n);
    changed(FigureChange::SegmentAdded);
    return n;
}

Figure::Ends Figure::endsFor(const Coord3D& a, const Coord3D& b)
{
    Ends ends;
    completeLineCompaction();
    if (segmentsFull())
        return ends;
    // The fit test below needs the count without a duplicate. With 15 real points and two missing
    // ends, 17 exceeds 16 and nothing fits; with one missing end, 16 does.
    completePointCompaction();
    for (int i = 1; i <= m_tables.pointCount(); ++i) {
        const Point3D& p = m_tables.point(i);
        if (equal(p, a))
            ends.end1 = i;
        if (equal(p, b))
            ends.end2 = i;
        if (ends.end1 != -1 && ends.end2 != -1)
            break;
    }
    // All or nothing: an end that cannot be stored adds neither point nor segment.
    ends.fit = m_tables.pointCount() + ends.missing() <= kCapacity;
    return ends;
}

bool Figure::namesStoredPoint(int i) const
{
    // While the removal of the last point waits for its compaction, its slot
    // still holds the removed point: nothing may name it.
    const int n = m_tables.pointCount();
    // With 5 points and the hole at 5, slot 5 is refused. With the hole at 2, slot 5 is still
    // accepted, because compaction will rename it to 2.
    return m_tables.hasPoint(i) && !(i == n && m_removal.m_pointHole == n);
}

std::int16_t Figure::removePoint(const Coord3D& at, Flag16 updateGraphArea, FigureEraser& eraser)
{
    m_removal.m_redrawAfterPointRemoval = updateGraphArea;
    const std::int16_t j = pointToRemove(at);
    if (j == 0)
        return 0;
    // Must come before the refill: afterwards slot j holds a different point, and segments still
    // naming j would silently attach to it.
    deleteSegmentsUsing(j);
    m_tables.point(j).color = eraser.backgroundColor();
    eraser.paintOver(FigureTable::Points, j);
    fillPointHole(j);
    return j;
}

std::int16_t Figure::removeSegment(const Coord3D& a, const Coord3D& b, Flag16 updateGraphArea, FigureEraser& eraser)
{
    m_removal.m_redrawAfterLineRemoval = updateGraphArea;
    const std::int16_t i = segmentToRemove(a, b);
    if (i == 0)
        return 0;
    m_tables.line(i).color = eraser.backgroundColor();
    eraser.paintOver(FigureTable::Segments, i);
    fillSegmentHole(i);
    return i;
}

std::int16_t Figure::pointToRemove(const Coord3D& at)
{
    completePointCompaction();
    for (int i = 1; i <= m_tables.pointCount(); ++i)
        if (near(m_tables.point(i), at))
            return static_cast<std::int16_t>(i);
    return 0;
}

std::int16_t Figure::segmentToRemove(const Coord3D& a, const Coord3D& b)
{
    completeLineCompaction();
    for (int i = 1; i <= m_tables.lineCount(); ++i) {
        // An end of 0 would otherwise be compared with the reserved slot, and an end past the
        // point count would raise a subscript error.
        if (!m_tables.lineIsWhole(i))
            continue;
        const Point3D& p1 = m_tables.point(m_tables.line(i).p1);
        const Point3D& p2 = m_tables.point(m_tables.line(i).p2);
        if ((near(p1, a) && near(p2, b)) || (near(p1, b) && near(p2, a)))
            return static_cast<std::int16_t>(i);
    }
    return 0;
}

void Figure::deleteSegmentsUsing(int j)
{
    // Drops a duplicated last segment first, so that it is not examined twice and the recorded
    // hole cannot go stale as the table shrinks.
    completeLineCompaction();
    int k = 1;
    while (k <= m_tables.lineCount()) {
        const Segment3D& s = m_tables.line(k);
        if (s.p1 != j && s.p2 != j) {
            ++k;
            continue;
        }
        // Read before the removal shortens the table. With 4 segments and k at 2, segment 4 moves
        // to slot 2 and is reported as moved; with k at 4 there is only a removal to report.
        const int last = m_tables.lineCount();
        m_tables.removeLineByLast(k);
        // The slot's own segment goes first, then the last one takes its place; k is tested again.
        removed(FigureTable::Segments, k);
        if (k != last)
            moved(FigureTable::Segments, last, k);
    }
}

void Figure::fillPointHole(int j)
{
    // With 5 points and j = 2, slot 2 becomes a copy of point 5 and the count stays 5. Segments
    // that name 5 remain valid until compaction renumbers them to 2.
    const std::int16_t n = m_tables.pointCount();
    m_tables.point(j) = m_tables.point(n);
    m_removal.m_pointHole = static_cast<std::int16_t>(j);
    m_removal.m_pointTickOwed = true;
    removed(FigureTable::Points, j);
    copied(FigureTable::Points, n, j);
    changed(FigureChange::PointRemoved);
}

void Figure::fillSegmentHole(int i)
{
    // Unlike points, segments are not named by slot inside the tables, so nothing needs
    // renumbering when this hole is compacted.
    const std::int16_t last = m_tables.lineCount();
    m_tables.line(i) = m_tables.line(last);
    m_removal.m_lineHole = static_cast<std::int16_t>(i);
    m_removal.m_lineTickOwed = true;
    removed(FigureTable::Segments, i);
    copied(FigureTable::Segments, last, i);
    changed(FigureChange::SegmentRemoved);
}

void Figure::completePointCompaction()
{
    if (!m_removal.pointCompactionPending())
        return;
    const std::int16_t n = m_tables.pointCount();
    const std::int16_t hole = m_removal.m_pointHole;
    // Shrinking comes first because it throws while the points are pinned; the segments are then
    // untouched and the compaction stays pending. Both n and the hole were read beforehand.
    m_tables.shrinkPoints();
    // With n = 5 and the hole at 2, a segment from 5 to 3 becomes one from 2 to 3. When n is the
    // hole itself, the loop changes nothing.
    for (int k = 1; k <= m_tables.lineCount(); ++k) {
        Segment3D& s = m_tables.line(k);
        if (s.p1 == n)
            s.p1 = hole;
        if (s.p2 == n)
            s.p2 = hole;
    }
    m_removal.m_pointHole = 0;
    if (n != hole)
        moved(FigureTable::Points, n, hole);
    else
        removed(FigureTable::Points, n);
    changed(FigureChange::Compacted);
}

void Figure::completeLineCompaction()
{
    if (!m_removal.lineCompactionPending())
        return;
    const std::int16_t last = m_tables.lineCount();
    const std::int16_t hole = m_removal.m_lineHole;
    m_tables.shrinkLines();
    // Reset before the notices, so an observer that reads the figure finds no segment compaction
    // pending.
    m_removal.m_lineHole = 0;
    if (last != hole)
        moved(FigureTable::Segments, last, hole);
    else
        removed(FigureTable::Segments, last);
    changed(FigureChange::Compacted);
}

void Figure::completePendingCompactions()
{
    completeLineCompaction();
    completePointCompaction();
}

bool Figure::pointTick()
{
    completePointCompaction();
    // The owed flag is separate from the hole: a store may have completed the compaction already,
    // and the tick must still report the redraw, once. Two removals before one tick owe a single
    // redraw, decided by the latest flag.
    const bool owed = m_removal.m_pointTickOwed;
    m_removal.m_pointTickOwed = false;
    return owed && m_removal.m_redrawAfterPointRemoval != 0;
}

bool Figure::lineTick()
{
    completeLineCompaction();
    const bool owed = m_removal.m_lineTickOwed;
    m_removal.m_lineTickOwed = false;
    return owed && m_removal.m_redrawAfterLineRemoval != 0;
}

void Figure::clear()
{
    // Throws before anything has changed if the segments are pinned.
    m_tables.clearLines();
    // The segments are gone even if the points cannot go: so is their pending compaction.
    m_removal.m_lineHole = 0;
    m_removal.m_lineTickOwed = false;
    try {
        m_tables.clearPoints();
    } catch (const Error&) {
        // The segments went even so.
        if (m_observer)
            m_observer->cleared(FigureTable::Segments);
        changed(FigureChange::Cleared);
        throw;
    }
    // Reached only once the points are gone; if clearing them fails, their pending compaction and
    // tick must survive.
    m_removal.m_pointHole = 0;
    m_removal.m_pointTickOwed = false;
    if (m_observer) {
        m_observer->cleared(FigureTable::Segments);
        m_observer->cleared(FigureTable::Points);
    }
    changed(FigureChange::Cleared);
}

void Figure::clearSegments()
{
    // A pending point compaction is left alone; it can finish later with no segments to renumber.
    m_tables.clearLines();
    m_removal.m_lineHole = 0;
    m_removal.m_lineTickOwed = false;
    if (m_observer)
        m_observer->cleared(FigureTable::Segments);
    changed(FigureChange::Cleared);
}

bool Figure::sameRecord(const Point3D& a, const Point3D& b)
{
    return bitsOf(a.x) == bitsOf(b.x) && bitsOf(a.y) == bitsOf(b.y) && bitsOf(a.z) == bitsOf(b.z)
        && a.width == b.width && a.color == b.color;
}

// An empty table runs nothing and reports nothing. Otherwise the change is reported once, after
// the whole loop or before an Error is passed on.
template <typename F>
void Figure::transform(FigureChange change, F&& f)
{
    if (m_tables.pointCount() == 0)
        return;
    // A failure part-way leaves the points before it changed: that is a change too.
    try {
        f();
    } catch (const Error&) {
        changed(change);
        throw;
    }
    changed(change);
}

void Figure::vector(double a1, double a2, double a3)
{
    transform(FigureChange::Moved, [&] {
        // A duplicated last slot moves together with its copy, so the two stay equal until
        // compaction. Coordinates are written one by one: if the check on y throws, x has already
        // moved.
        for (int i = 1; i <= m_tables.pointCount(); ++i) {
            Point3D& p = m_tables.point(i);
            p.x = checkedValue(p.x + a1, "vector");
            p.y = checkedValue(p.y + a2, "vector");
            p.z = checkedValue(p.z + a3, "vector");
        }
    });
}

void Figure::rotate(Axis axis, double angleDegrees, const char* what)
{
    // atan(1) is a quarter of pi, so this turns degrees into radians: 90 gives pi/2. A failure
    // here comes before any point is touched.
    const double r = checkedValue(std::atan(1.0) * angleDegrees / 45, what);
    const double c = std::cos(r);
    const double s = std::sin(r);
    transform(FigureChange::Turned, [&] {
        for (int i = 1; i <= m_tables.pointCount(); ++i) {
            Point3D& p = m_tables.point(i);
            // A positive angle turns u towards v: y to z about X, z to x about Y, x to y about Z.
            double& u = axis == Axis::X ? p.y : axis == Axis::Y ? p.z : p.x;
            double& v = axis == Axis::X ? p.z : axis == Axis::Y ? p.x : p.y;
            // Both results are computed before either is written, since u and v refer to the point
            // itself. Turning (1, 0, 0) by 90 degrees about Z gives u = 0 and v = 1, within
            // rounding, hence (0, 1, 0).
            const double turnedU = checkedValue(u * c - v * s, what);
            const double turnedV = checkedValue(u * s + v * c, what);
            u = turnedU;
            v = turnedV;
        }
    });
}

} // namespace trelvo
