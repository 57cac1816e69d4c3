#pragma once
#include "trelvo/figure/Geometry.h"

#include <array>
#include <optional>
#include <string>
#include <vector>

namespace trelvo {
class Trelvoctl;
}

namespace trelvo::app {

/// What the viewer keeps of a figure: the coordinate ranges, the points and
/// the segments, as a figure file would hold them.
struct FigureSnapshot {
    std::array<double, 6> ranges{};
    std::vector<Point3D> points;
    std::vector<Segment3D> segments;

    bool operator==(const FigureSnapshot&) const = default;
};

/// The control's figure as it stands (call it when no compaction is pending).
FigureSnapshot takeSnapshot(const Trelvoctl& control);
/// Rebuilds the figure through the control's public interface: ClearAll3D,
/// then AddPoint3D and AddLine3DbyPoints; the ranges through their setters
/// when `withRanges`. Ends with a full redraw.
void restoreSnapshot(Trelvoctl& control, const FigureSnapshot& snapshot, bool withRanges);

/// Undo and redo of figure edits, by comparing snapshots.
///
/// The history keeps the figure, with its ranges, as it was last seen.
/// record() compares the control's figure with it and, when the points, the
/// segments or the ranges differ, makes one undo step of the change; the
/// viewer calls it when the control reports a change of the figure or of the
/// ranges, never merely after an input. The view (angles, distances, zoom,
/// pan) is no part of a step.
class FigureHistory {
public:
    explicit FigureHistory(Trelvoctl& control);

    /// Forgets every step; the figure as it stands is the saved one.
    void reset();
    /// True when the control has no compaction pending, so its tables can be read.
    bool settled() const;
    /// Makes an undo step of the change since the last look, named `label`.
    /// Returns false when nothing changed or the tables are not settled.
    bool record(const std::string& label);
    /// Starts an edit made by the viewer itself (open, append, new, clear, a
    /// range typed or fitted): completes pending compactions and records an
    /// unrecorded change as "Edit", so that the next record() makes a step of
    /// this edit alone.
    void begin();
    /// Puts the figure back as it was at begin(), with its ranges (a failed load).
    void rollBack();
    /// True from begin() to the record() or rollBack() that ends the viewer's
    /// own edit, and while undo, redo or rollBack rebuild the figure: the
    /// changes the control reports then are the history's own.
    bool ownEdit() const { return m_ownEdit; }

    bool canUndo() const { return !m_undo.empty(); }
    bool canRedo() const { return !m_redo.empty(); }
    std::string undoLabel() const { return canUndo() ? m_undo.back().label : std::string(); }
    std::string redoLabel() const { return canRedo() ? m_redo.back().label : std::string(); }
    void undo();
    void redo();

    /// The figure as it stands is what the file holds now.
    void markSaved();
    /// No file holds the figure as it stands, nor any state it comes back to
    /// by undo: a file that was cut on loading, a merge of several files.
    void markUnsaved();
    /// True when the figure or its ranges differ from the saved ones.
    bool isModified() const;
    /// The figure as last seen.
    const FigureSnapshot& current() const { return m_current; }

private:
    struct Step {
        FigureSnapshot before, after;
        std::string label;
    };
    void apply(const FigureSnapshot& target);

    Trelvoctl& m_control;
    FigureSnapshot m_current;
    std::optional<FigureSnapshot> m_saved;
    bool m_ownEdit = false;
    std::vector<Step> m_undo, m_redo;
};

} // namespace trelvo::app
