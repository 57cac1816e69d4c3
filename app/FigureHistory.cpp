/*
 * Undo and redo work by whole snapshots: the figure is read out of the control, compared, and
 * rebuilt from a stored copy. A step holds the figure before and after a change, so undo() replays
 * one, redo() the other, and the step moves between the two stacks. m_current is the baseline that
 * record() compares with, so each operation that changes or rereads the figure here also renews
 * it.
 */
#include "FigureHistory.h"

#include "trelvo/control/Trelvoctl.h"

namespace trelvo::app {

FigureSnapshot takeSnapshot(const Trelvoctl& control)
{
    FigureSnapshot s;
    s.ranges = {control.Xmin(), control.Xmax(), control.Ymin(), control.Ymax(), control.Zmin(), control.Zmax()};
    const Figure& t = control.figure();
    // Numbers in the control's tables start at 1, so the loop includes the count itself.
    for (int i = 1; i <= t.pointCount(); ++i)
        s.points.push_back(t.point(i));
    for (int i = 1; i <= t.lineCount(); ++i)
        s.segments.push_back(t.line(i));
    return s;
}

void restoreSnapshot(Trelvoctl& control, const FigureSnapshot& snapshot, bool withRanges)
{
    control.ClearAll3D();
    if (withRanges) {
        control.setXmin(snapshot.ranges[0]);
        control.setXmax(snapshot.ranges[1]);
        control.setYmin(snapshot.ranges[2]);
        control.setYmax(snapshot.ranges[3]);
        control.setZmin(snapshot.ranges[4]);
        control.setZmax(snapshot.ranges[5]);
    }
    for (const Point3D& p : snapshot.points)
        control.AddPoint3D(p.x, p.y, p.z, p.width, p.color);
    // Segments name their points by number, so the points must be back, in their old order, before
    // these.
    for (const Segment3D& s : snapshot.segments)
        control.AddLine3DbyPoints(s.p1, s.p2, s.width, s.color);
    // The insertions drew on top of the picture; a clean one shows the frame under them.
    control.Show3D(kTrue);
}

FigureHistory::FigureHistory(Trelvoctl& control) : m_control(control)
{
    reset();
}

void FigureHistory::reset()
{
    m_control.completePendingCompactions();
    m_current = takeSnapshot(m_control);
    m_saved = m_current;
    m_undo.clear();
    m_redo.clear();
}

bool FigureHistory::settled() const
{
    return !m_control.compactionPending();
}

bool FigureHistory::record(const std::string& label)
{
    if (!settled())
        return false;
    m_ownEdit = false;
    FigureSnapshot now = takeSnapshot(m_control);
    if (now == m_current)
        return false;
    m_undo.push_back(Step{m_current, now, label});
    // The redo steps start from a state the figure has just left.
    m_redo.clear();
    m_current = std::move(now);
    return true;
}

void FigureHistory::begin()
{
    m_control.completePendingCompactions();
    record("Edit");
    m_current = takeSnapshot(m_control);
    m_ownEdit = true;
}

void FigureHistory::rollBack()
{
    apply(m_current);
    m_ownEdit = false;
}

void FigureHistory::apply(const FigureSnapshot& target)
{
    // Puts the flag back even when an exception leaves apply(): false after an undo, still true
    // inside an edit that rollBack() ends.
    struct Restore {
        bool& flag;
        const bool value;
        ~Restore() { flag = value; }
    } restore{m_ownEdit, m_ownEdit};
    m_ownEdit = true;
    restoreSnapshot(m_control, target, takeSnapshot(m_control).ranges != target.ranges);
    // Read back rather than copied from the target, so the next record() compares with what the
    // control really holds.
    m_current = takeSnapshot(m_control);
}

void FigureHistory::undo()
{
    if (!canUndo())
        return;
    Step step = std::move(m_undo.back());
    m_undo.pop_back();
    apply(step.before);
    m_redo.push_back(std::move(step));
}

void FigureHistory::redo()
{
    if (!canRedo())
        return;
    Step step = std::move(m_redo.back());
    m_redo.pop_back();
    apply(step.after);
    m_undo.push_back(std::move(step));
}

void FigureHistory::markSaved()
{
    m_saved = settled() ? takeSnapshot(m_control) : m_current;
}

void FigureHistory::markUnsaved()
{
    m_saved.reset();
}

bool FigureHistory::isModified() const
{
    return !m_saved || (settled() ? takeSnapshot(m_control) : m_current) != *m_saved;
}

} // namespace trelvo::app
