#pragma once
#include "trelvo/figure/FigureObserver.h"
#include "trelvo/figure/FigureTables.h"
#include "trelvo/figure/RemovalState.h"

#include <cstdint>

namespace trelvo {

/// A model axis, for the rotations of the figure.
enum class Axis : std::uint8_t { X, Y, Z };

/// A control's figure: its three tables, the state of a pending compaction,
/// the width of the last segment stored, and the rules that change them
/// (insertion, removal with its deferred compaction, clearing, the
/// transforms). It draws nothing: the control stores and then draws.
///
/// When an element moves into another slot or goes away, the figure tells
/// its observer, and after every change it says what changed.
///
/// Removal is deferred: a removal refills the freed slot with the last
/// element at once and leaves the last slot, duplicated, until the
/// compaction (the removal's tick, or any other change of that table's
/// length, which completes it first).
class Figure {
public:
    void setObserver(FigureObserver* observer) { m_observer = observer; }

    const FigureTables& tables() const { return m_tables; }
    /// The tables for what the figure lends out: the screen slots that the
    /// drawing writes, and the records an event passes by reference.
    FigureTables& tables() { return m_tables; }
    const RemovalState& removal() const { return m_removal; }
    bool compactionPending() const { return m_removal.pointCompactionPending() || m_removal.lineCompactionPending(); }
    /// The width of the segment most recently stored; a connect drag gives its segment this width.
    std::int16_t lineWidth() const { return m_lineWidth; }

    /// Every table back to slot 0 alone, zero-filled, no compaction pending, line width 1.
    void initialize();
    /// Slot 0 of `m_screen`: where marks that are nowhere rest.
    void park(const ScreenPoint& parked) { m_tables.screen(0) = parked; }

    // Insertion.
    /// Stores a point as the new last one, after any pending point compaction.
    /// Returns its slot, or 0 when the table is full.
    std::int16_t storePoint(const Point3D& point);
    /// Stores a segment whose ends name stored points, after any pending
    /// segment compaction. Returns its slot, or 0 when the table is full or
    /// an end names no stored point.
    std::int16_t storeSegment(const Segment3D& segment);
    bool segmentsFull() const { return m_tables.lineCount() == FigureTables::kCapacity; }
    /// The points whose coordinates equal `a` and `b` exactly, scanning in
    /// index order, a later match replacing an earlier one, until both are
    /// found (after any pending point compaction); -1 for an end not found.
    struct Ends {
        int end1 = -1, end2 = -1;
        int missing() const { return (end1 == -1) + (end2 == -1); }
    };
    Ends findEndsExactly(const Coord3D& a, const Coord3D& b);
    /// True when index i names a stored point (not one whose removal awaits its compaction).
    bool namesStoredPoint(int i) const;

    // Removal. A point removal is pointToRemove, deleteSegmentsUsing and,
    // once the point is painted over, fillPointHole; likewise for segments.
    void setRedrawAfterPointRemoval(Flag16 updateGraphArea) { m_removal.m_redrawAfterPointRemoval = updateGraphArea; }
    void setRedrawAfterLineRemoval(Flag16 updateGraphArea) { m_removal.m_redrawAfterLineRemoval = updateGraphArea; }
    /// The first point within the tolerance of (x, y, z), after any pending
    /// point compaction; 0 when none.
    std::int16_t pointToRemove(double x, double y, double z);
    /// The first whole segment whose ends match the two positions in either
    /// order, after any pending segment compaction; 0 when none.
    std::int16_t segmentToRemove(double x1, double y1, double z1, double x2, double y2, double z2);
    /// Deletes every segment that uses point j at once, after any pending
    /// segment compaction, filling each freed slot with the last segment.
    void deleteSegmentsUsing(int j);
    /// Fills slot j with the last point and its screen slot; the last slot
    /// stays, duplicated, until the compaction.
    void fillPointHole(int j);
    /// Fills slot i with the last segment; likewise.
    void fillSegmentHole(int i);

    /// Completes a pending compaction at once.
    void completePointCompaction();
    void completeLineCompaction();
    void completePendingCompactions();
    /// The table work of a removal's tick: completes its compaction. True when
    /// the removal that owed this tick asked for a redraw.
    bool pointTick();
    bool lineTick();

    /// Back to slot 0 alone; `m_screen` keeps its slot 0.
    void clear();
    void clearSegments();

    // Transforms: they change coordinates only, never `m_screen`.
    void vector(double a1, double a2, double a3);
    /// Turns every point about a model axis through the origin; `what` names the operation in errors.
    void rotate(Axis axis, double angleDegrees, const char* what);

    /// The width of the segment just stored and drawn.
    void setLineWidth(std::int16_t width) { m_lineWidth = width; }
    /// A host's event handler wrote into a record that an event lent it.
    void recordEdited() { changed(FigureChange::Edited); }

private:
    template <typename F>
    void transform(FigureChange change, F&& f);
    void moved(FigureTable table, int from, int to);
    void removed(FigureTable table, int slot);
    void changed(FigureChange change);

    FigureTables m_tables;
    RemovalState m_removal;
    std::int16_t m_lineWidth = 0;
    FigureObserver* m_observer = nullptr;
};

} // namespace trelvo
