#include "trelvo/control/Trelvoctl.h"

#include "trelvo/platform/Checked.h"
#include "trelvo/platform/Error.h"

#include <cmath>

namespace trelvo {

Flag16 Trelvoctl::AddPoint3D(double x1, double y1, double z1, std::int16_t width, Color32 color)
{
    try {
        completePointCompaction();
        const std::int16_t n = m_tables.growPoints();
        if (n == 0)
            return kFalse;
        m_tables.point(n) = {x1, y1, z1, width, color};
        m_renderer.drawPoint3D(n);
        return kTrue;
    } catch (const Error&) {
        return kFalse;
    }
}

Flag16 Trelvoctl::AddLine3DbyPoints(std::int16_t PointIndex1, std::int16_t PointIndex2, std::int16_t width,
                                    Color32 color)
{
    try {
        completeLineCompaction();
        if (m_tables.lineCount() == FigureTables::kCapacity)
            return kFalse;
        // A segment never names a point that does not exist.
        if (!namesStoredPoint(PointIndex1) || !namesStoredPoint(PointIndex2))
            return kFalse;
        const std::int16_t n = m_tables.growLines();
        m_tables.line(n) = {PointIndex1, PointIndex2, width, color};
        m_renderer.drawLine3D(n);
        m_lineWidth = width;
        return kTrue;
    } catch (const Error&) {
        return kFalse;
    }
}

Flag16 Trelvoctl::AddLine3D(double x1, double y1, double z1, double x2, double y2, double z2, std::int16_t width,
                            Color32 color)
{
    try {
        completeLineCompaction();
        if (m_tables.lineCount() == FigureTables::kCapacity)
            return kFalse;
        completePointCompaction();
        int end1 = -1;
        int end2 = -1;
        for (int i = 1; i <= m_tables.pointCount(); ++i) {
            const Point3D& p = m_tables.point(i);
            if (p.x == x1 && p.y == y1 && p.z == z1)
                end1 = i;
            if (p.x == x2 && p.y == y2 && p.z == z2)
                end2 = i;
            if (end1 != -1 && end2 != -1)
                break;
        }
        // All or nothing: an end that cannot be stored adds neither point nor segment.
        const int needed = (end1 == -1) + (end2 == -1);
        if (m_tables.pointCount() + needed > FigureTables::kCapacity)
            return kFalse;
        if (end1 == -1) {
            AddPoint3D(x1, y1, z1, 1, color);
            end1 = m_tables.pointCount();
        }
        if (end2 == -1) {
            AddPoint3D(x2, y2, z2, 1, color);
            end2 = m_tables.pointCount();
        }
        const std::int16_t n = m_tables.growLines();
        m_tables.line(n) = {static_cast<std::int16_t>(end1), static_cast<std::int16_t>(end2), width, color};
        m_renderer.drawLine3D(n);
        m_lineWidth = width;
        return kTrue;
    } catch (const Error&) {
        return kFalse;
    }
}

void Trelvoctl::ClearAll3D()
{
    m_tables.clearLines();
    m_tables.clearPoints();
    m_removal.m_pointHole = 0;
    m_removal.m_lineHole = 0;
    m_removal.m_pointTickOwed = false;
    m_removal.m_lineTickOwed = false;
    forgetDanglingMarks();
    Show3D(kTrue);
}

void Trelvoctl::ClearAll3Dsegments()
{
    m_tables.clearLines();
    m_removal.m_lineHole = 0;
    m_removal.m_lineTickOwed = false;
    forgetDanglingMarks();
    Show3D(kTrue);
}

Flag16 Trelvoctl::RemovePoint3D(double x1, double y1, double z1, Flag16 updateGraphArea)
{
    m_removal.m_redrawAfterPointRemoval = updateGraphArea;
    try {
        completePointCompaction();
        const std::int16_t j = m_tables.findPointNear(x1, y1, z1);
        if (j == 0)
            return kFalse;
        completeLineCompaction();
        // The segment mark follows its segment through the deletions, or goes with it.
        const bool lineMarked = m_tables.hasLine(m_marks.m_markedLine);
        const Segment3D marked = lineMarked ? m_tables.line(m_marks.m_markedLine) : Segment3D{};
        m_tables.deleteLinesUsing(j);
        if (lineMarked) {
            std::int16_t k = 0;
            if (marked.p1 != j && marked.p2 != j)
                for (int i = 1; i <= m_tables.lineCount() && !k; ++i)
                    if (m_tables.line(i) == marked)
                        k = static_cast<std::int16_t>(i);
            if (k == 0) {
                m_marks.m_markedLine = 0;
                m_marks.m_markedLineFrom = parkedPosition();
                m_marks.m_markedLineTo = m_marks.m_markedLineFrom;
            } else {
                m_marks.m_markedLine = k;
            }
        }

        // Paint the dot over in the chart's own background colour. A dot that
        // cannot be drawn (a width below 1) has nothing to paint over: the
        // removal goes on regardless.
        m_tables.point(j).color = m_chart->BackColor();
        try {
            m_renderer.drawPoint3D(j);
        } catch (const Error&) {
        }

        const std::int16_t n = m_tables.pointCount();
        m_tables.point(j) = m_tables.point(n);
        m_removal.m_pointHole = j;
        m_tables.screen(j) = m_tables.screen(n);
        if (m_marks.m_markedPoint == j) {
            m_marks.m_markedPoint = 0;
            m_marks.m_markedPointAt = parkedPosition();
        }
        // A drag whose start point went has nothing left to join.
        if (m_drag.m_connectFrom == j)
            m_drag.m_connectFrom = 0;
        m_removal.m_pointTickOwed = true;
        forgetDanglingMarks();
        m_timerPoints->setEnabled(true);
        return kTrue;
    } catch (const Error&) {
        return kFalse;
    }
}

Flag16 Trelvoctl::RemoveLine3D(double x1, double y1, double z1, double x2, double y2, double z2,
                               Flag16 updateGraphArea)
{
    m_removal.m_redrawAfterLineRemoval = updateGraphArea;
    try {
        completeLineCompaction();
        const std::int16_t i = m_tables.findLineNear(x1, y1, z1, x2, y2, z2);
        if (i == 0)
            return kFalse;
        m_tables.line(i).color = m_chart->BackColor();
        try {
            m_renderer.drawLine3D(i);
        } catch (const Error&) {
        }
        const std::int16_t last = m_tables.lineCount();
        m_tables.line(i) = m_tables.line(last);
        m_removal.m_lineHole = i;
        if (m_marks.m_markedLine == i) {
            m_marks.m_markedLine = 0;
            m_marks.m_markedLineFrom = parkedPosition();
            m_marks.m_markedLineTo = m_marks.m_markedLineFrom;
        }
        m_removal.m_lineTickOwed = true;
        m_timerLines->setEnabled(true);
        return kTrue;
    } catch (const Error&) {
        return kFalse;
    }
}

void Trelvoctl::completePointCompaction()
{
    if (!m_removal.pointCompactionPending())
        return;
    const std::int16_t n = m_tables.pointCount();
    const std::int16_t hole = m_removal.m_pointHole;
    m_tables.shrinkPoints();
    for (int k = 1; k <= m_tables.lineCount(); ++k) {
        Segment3D& s = m_tables.line(k);
        if (s.p1 == n)
            s.p1 = hole;
        if (s.p2 == n)
            s.p2 = hole;
    }
    // Marks and drag ends follow the point that moved.
    if (m_marks.m_markedPoint == n)
        m_marks.m_markedPoint = hole;
    if (m_drag.m_connectFrom == n)
        m_drag.m_connectFrom = hole;
    m_removal.m_pointHole = 0;
    forgetDanglingMarks();
}

void Trelvoctl::completeLineCompaction()
{
    if (!m_removal.lineCompactionPending())
        return;
    const std::int16_t last = m_tables.lineCount();
    const std::int16_t hole = m_removal.m_lineHole;
    m_tables.shrinkLines();
    if (m_marks.m_markedLine == last)
        m_marks.m_markedLine = hole;
    m_removal.m_lineHole = 0;
    forgetDanglingMarks();
}

bool Trelvoctl::namesStoredPoint(int i) const
{
    // While the removal of the last point waits for its tick, its slot still
    // holds the removed point: nothing may name it.
    const int n = m_tables.pointCount();
    return m_tables.hasPoint(i) && !(i == n && m_removal.m_pointHole == n);
}

void Trelvoctl::completePendingCompactions()
{
    completeLineCompaction();
    completePointCompaction();
}

void Trelvoctl::TimerRedim3Dpoints_Timer()
{
    m_timerPoints->setEnabled(false);
    if (m_tables.pointsPinned()) {
        // An event holds a reference into the table: come back when it has returned.
        m_timerPoints->setEnabled(true);
        return;
    }
    completePointCompaction();
    const bool owed = m_removal.m_pointTickOwed;
    m_removal.m_pointTickOwed = false;
    if (owed && m_removal.m_redrawAfterPointRemoval != 0)
        Show3D(kTrue);
}

void Trelvoctl::TimerRedim3Dlines_Timer()
{
    m_timerLines->setEnabled(false);
    if (m_tables.linesPinned()) {
        m_timerLines->setEnabled(true);
        return;
    }
    completeLineCompaction();
    const bool owed = m_removal.m_lineTickOwed;
    m_removal.m_lineTickOwed = false;
    if (owed && m_removal.m_redrawAfterLineRemoval != 0)
        Show3D(kTrue);
}

void Trelvoctl::forgetDanglingMarks()
{
    const ScreenPoint parked = parkedPosition();
    if (m_marks.m_markedPoint != 0 && !m_tables.hasPoint(m_marks.m_markedPoint)) {
        m_marks.m_markedPoint = 0;
        m_marks.m_markedPointAt = parked;
    }
    if (m_marks.m_markedLine != 0 && !m_tables.hasLine(m_marks.m_markedLine)) {
        m_marks.m_markedLine = 0;
        m_marks.m_markedLineFrom = parked;
        m_marks.m_markedLineTo = parked;
    }
    if (m_drag.m_connectFrom != 0 && !m_tables.hasPoint(m_drag.m_connectFrom))
        m_drag.m_connectFrom = 0;
}

void Trelvoctl::vector(double a1, double a2, double a3)
{
    for (int i = 1; i <= m_tables.pointCount(); ++i) {
        Point3D& p = m_tables.point(i);
        p.x = checkedValue(p.x + a1, "vector");
        p.y = checkedValue(p.y + a2, "vector");
        p.z = checkedValue(p.z + a3, "vector");
    }
}

namespace {

struct Turn {
    double c, s;
};

Turn turnFor(double angleDegrees, const char* what)
{
    const double r = checkedValue(std::atan(1.0) * angleDegrees / 45, what);
    return {std::cos(r), std::sin(r)};
}

} // namespace

void Trelvoctl::rotateByXaxe(double angleDegrees)
{
    const Turn t = turnFor(angleDegrees, "rotateByXaxe");
    for (int i = 1; i <= m_tables.pointCount(); ++i) {
        Point3D& p = m_tables.point(i);
        const double y = checkedValue(p.y * t.c - p.z * t.s, "rotateByXaxe");
        const double z = checkedValue(p.y * t.s + p.z * t.c, "rotateByXaxe");
        p.y = y;
        p.z = z;
    }
}

void Trelvoctl::rotateByYaxe(double angleDegrees)
{
    const Turn t = turnFor(angleDegrees, "rotateByYaxe");
    for (int i = 1; i <= m_tables.pointCount(); ++i) {
        Point3D& p = m_tables.point(i);
        const double x = checkedValue(p.x * t.c + p.z * t.s, "rotateByYaxe");
        const double z = checkedValue(-p.x * t.s + p.z * t.c, "rotateByYaxe");
        p.x = x;
        p.z = z;
    }
}

void Trelvoctl::rotateByZaxe(double angleDegrees)
{
    const Turn t = turnFor(angleDegrees, "rotateByZaxe");
    for (int i = 1; i <= m_tables.pointCount(); ++i) {
        Point3D& p = m_tables.point(i);
        const double x = checkedValue(p.x * t.c - p.y * t.s, "rotateByZaxe");
        const double y = checkedValue(p.x * t.s + p.y * t.c, "rotateByZaxe");
        p.x = x;
        p.y = y;
    }
}

void Trelvoctl::Zoom(double mult)
{
    if (mult > 0)
        m_geometry.m_zoom = checkedValue(m_geometry.m_zoom * mult, "Zoom");
}

void Trelvoctl::showVector(double x, double y)
{
    m_geometry.m_panX = checkedValue(m_geometry.m_panX + x, "showVector");
    m_geometry.m_panY = checkedValue(m_geometry.m_panY + y, "showVector");
}

} // namespace trelvo
