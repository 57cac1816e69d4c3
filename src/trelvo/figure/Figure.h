#pragma once
#include "trelvo/figure/FigureObserver.h"
#include "trelvo/figure/FigureTables.h"
#include "trelvo/figure/RemovalState.h"

#include <cstdint>
#include <utility>

namespace trelvo {

class FigureEraser;

/// A model axis, for the rotations of the figure.
enum class Axis : std::uint8_t { X, Y, Z };

/// A control's figure: its point and segment tables, the state of a pending
/// compaction, the width of the last segment stored, and the rules that
/// change them (insertion, removal with its deferred compaction, clearing,
/// the transforms). It draws nothing: the control stores and then draws, and
/// a removal asks its caller to paint the element over.
///
/// Everything outside reads the tables through the const calls below; the
/// only writes are the operations that keep the rules.
///
/// When an element is stored, copied into another slot, moves or goes away,
/// the figure tells its observer, and after every change it says what changed.
///
/// Removal is deferred: a removal refills the freed slot with the last
/// element at once and leaves the last slot, duplicated, until the
/// compaction (the removal's tick, or any other change of that table's
/// length, which completes it first).
class Figure {
public:
    static constexpr int kCapacity = FigureTables::kCapacity;

    void setObserver(FigureObserver* observer) { m_observer = observer; }

    // Reading. Slot access is 0 to the upper bound; outside that a subscript error.
    /// The upper bound of `m_points`: a point whose removal awaits its compaction counts.
    std::int16_t pointCount() const { return m_tables.pointCount(); }
    /// The upper bound of `m_lines`, likewise.
    std::int16_t lineCount() const { return m_tables.lineCount(); }
    bool hasPoint(int i) const { return m_tables.hasPoint(i); }
    bool hasLine(int i) const { return m_tables.hasLine(i); }
    /// A segment whose two ends name stored points.
    bool lineIsWhole(int i) const { return m_tables.lineIsWhole(i); }
    const Point3D& point(int i) const { return m_tables.point(i); }
    const Segment3D& line(int i) const { return m_tables.line(i); }
    /// True while an event holds a reference into the table: its length cannot change.
    bool pointsPinned() const { return m_tables.pointsPinned(); }
    bool linesPinned() const { return m_tables.linesPinned(); }
    /// True when index i names a stored point (not one whose removal awaits its compaction).
    bool namesStoredPoint(int i) const;
    const RemovalState& removal() const { return m_removal; }
    bool compactionPending() const { return m_removal.pointCompactionPending() || m_removal.lineCompactionPending(); }
    /// The width of the segment most recently stored; a connect drag gives its segment this width.
    std::int16_t lineWidth() const { return m_lineWidth; }

    /// Every table back to slot 0 alone, zero-filled, no compaction pending, line width 1.
    void initialize();

    // Insertion.
    /// Stores a point as the new last one, after any pending point compaction.
    /// Returns its slot, or 0 when the table is full.
    std::int16_t storePoint(const Point3D& point);
    /// Stores a segment whose ends name stored points, after any pending
    /// segment compaction. Returns its slot, or 0 when the table is full or
    /// an end names no stored point.
    std::int16_t storeSegment(const Segment3D& segment);
    /// The width of the segment just stored and drawn.
    void setLineWidth(std::int16_t width) { m_lineWidth = width; }

    /// Where a segment between two positions finds its ends: the points whose
    /// coordinates equal them exactly, scanning in index order, a later match
    /// replacing an earlier one, until both are found; -1 for an end to be
    /// stored as a new point.
    struct Ends {
        int end1 = -1, end2 = -1;
        /// False when the segment table is full or the new ends would not fit:
        /// then nothing is to be stored, neither point nor segment.
        bool fit = false;
        int missing() const { return (end1 == -1) + (end2 == -1); }
    };
    /// After any pending segment compaction and, when the segment table has
    /// room, any pending point compaction.
    Ends endsFor(const Coord3D& a, const Coord3D& b);

    // Removal.
    /// Removes the first point within 0.0001 of `at` in every coordinate
    /// (after any pending point compaction): deletes every segment that uses
    /// it at once, gives it the eraser's background colour and lets the
    /// eraser paint it over, then refills its slot with the last point, which
    /// stays, duplicated, until the compaction. `updateGraphArea` is kept for
    /// the tick first, whether or not a point is found. Returns the slot
    /// removed, 0 when none matched. An error leaves what was done before it done.
    std::int16_t removePoint(const Coord3D& at, Flag16 updateGraphArea, FigureEraser& eraser);
    /// Removes the first whole segment whose ends match `a` and `b` in either
    /// order, likewise: the background colour, the painting over, then the
    /// last segment into its slot until the compaction.
    std::int16_t removeSegment(const Coord3D& a, const Coord3D& b, Flag16 updateGraphArea, FigureEraser& eraser);

    /// Completes any pending compaction at once.
    void completePendingCompactions();
    /// The table work of a removal's tick: completes its compaction. True when
    /// the removal that owed this tick asked for a redraw.
    bool pointTick();
    bool lineTick();

    /// Back to slot 0 alone.
    void clear();
    void clearSegments();

    // Transforms: they change coordinates only.
    void vector(double a1, double a2, double a3);
    /// Turns every point about a model axis through the origin; `what` names the operation in errors.
    void rotate(Axis axis, double angleDegrees, const char* what);

    // Loans: an event hands a host's handler references into a record. While
    // `use` runs the table keeps its length (an operation that would change
    // it fails with a table-locked error), and a change of the record is told
    // as an edit before the loan ends, also when `use` fails.
    /// Lends point i's own record.
    template <typename Use>
    void lendPoint(int i, Use&& use);
    /// Lends segment i's own record.
    template <typename Use>
    void lendSegment(int i, Use&& use);

private:
    std::int16_t pointToRemove(const Coord3D& at);
    std::int16_t segmentToRemove(const Coord3D& a, const Coord3D& b);
    void deleteSegmentsUsing(int j);
    void fillPointHole(int j);
    void fillSegmentHole(int i);
    void completePointCompaction();
    void completeLineCompaction();
    bool segmentsFull() const { return m_tables.lineCount() == kCapacity; }

    template <typename Record, typename Use>
    void lend(TablePin::Which which, Record& record, Use&& use);
    /// Compared bit for bit, so that a coordinate that is no number does not count as a change.
    static bool sameRecord(const Point3D& a, const Point3D& b);
    static bool sameRecord(const Segment3D& a, const Segment3D& b) { return a == b; }

    template <typename F>
    void transform(FigureChange change, F&& f);
    void stored(FigureTable table, int slot);
    void copied(FigureTable table, int from, int to);
    void moved(FigureTable table, int from, int to);
    void removed(FigureTable table, int slot);
    void changed(FigureChange change);

    FigureTables m_tables;
    RemovalState m_removal;
    std::int16_t m_lineWidth = 0;
    FigureObserver* m_observer = nullptr;
};

template <typename Record, typename Use>
void Figure::lend(TablePin::Which which, Record& record, Use&& use)
{
    const TablePin pin(m_tables, which);
    const Record before = record;
    try {
        std::forward<Use>(use)(record);
    } catch (...) {
        if (!sameRecord(record, before))
            changed(FigureChange::Edited);
        throw;
    }
    if (!sameRecord(record, before))
        changed(FigureChange::Edited);
}

template <typename Use>
void Figure::lendPoint(int i, Use&& use)
{
    Point3D& record = m_tables.point(i);
    lend(TablePin::Points, record, std::forward<Use>(use));
}

template <typename Use>
void Figure::lendSegment(int i, Use&& use)
{
    Segment3D& record = m_tables.line(i);
    lend(TablePin::Lines, record, std::forward<Use>(use));
}

} // namespace trelvo
