#include "trelvo/interaction/KeyboardCommands.h"

#include "trelvo/platform/basics/Checked.h"
#include "trelvo/platform/host/ChangeListener.h"

#include <optional>

namespace trelvo {

namespace {

constexpr std::int16_t kShiftAlone = 1;
constexpr double kTurnDegrees = 10;
constexpr double kViewDegrees = 5;
constexpr double kZoomStep = 1.2;

namespace Key {
constexpr std::int16_t Delete = 46;
constexpr std::int16_t Left = 37, PadLeft = 100;
constexpr std::int16_t Right = 39, PadRight = 102;
constexpr std::int16_t Up = 38, PadUp = 104;
constexpr std::int16_t Down = 40, PadDown = 98;
constexpr std::int16_t PadMinus = 109, PageDown = 34;
constexpr std::int16_t PadPlus = 107, PageUp = 33;
} // namespace Key

} // namespace

void KeyboardCommands::keyDown(std::int16_t& KeyCode, std::int16_t& Shift)
{
    const double s = Shift == kShiftAlone ? 1 : -1;
    if (runLetter(KeyCode, s))
        m_chart.actions().Show3D();
    runKeyCode(KeyCode);
    if (EventSink* events = m_chart.actions().events())
        events->KeyDown(KeyCode, Shift);
}

bool KeyboardCommands::runLetter(std::int16_t keyCode, double s)
{
    const char* what = "KeyDown";
    ViewSettings& settings = m_chart.settings();
    Figure& figure = m_chart.figure();
    // Only the upper-case letters' codes name a letter command.
    switch (keyCode) {
    case 'A': figure.vector(s, 0, 0); return true;
    case 'B': figure.vector(0, s, 0); return true;
    case 'C': figure.vector(0, 0, s); return true;
    case 'Z': figure.rotate(Axis::Z, kTurnDegrees * s, "rotateByZaxe"); return true;
    case 'X': figure.rotate(Axis::X, kTurnDegrees * s, "rotateByXaxe"); return true;
    case 'Y': figure.rotate(Axis::Y, kTurnDegrees * s, "rotateByYaxe"); return true;
    case 'P':
        settings.m_distanceP = checkedValue(settings.m_distanceP + s, what);
        m_chart.actions().viewChanged(ViewValue::Distances);
        return true;
    case 'O':
        settings.m_distanceO = checkedValue(settings.m_distanceO + s, what);
        m_chart.actions().viewChanged(ViewValue::Distances);
        m_chart.actions().setProjection3D();
        return true;
    case 'L': pan(-1, 0); return true;
    case 'R': pan(1, 0); return true;
    case 'D': pan(0, -1); return true;
    case 'U': pan(0, 1); return true;
    default: return false;
    }
}

void KeyboardCommands::runKeyCode(std::int16_t keyCode)
{
    ViewSettings& settings = m_chart.settings();
    switch (keyCode) {
    case Key::Delete:
        // The removals redraw at their compaction ticks.
        deleteMarked();
        return;
    case Key::Left:
    case Key::PadLeft: turnView(settings.m_angle1, kViewDegrees); break;
    case Key::Right:
    case Key::PadRight: turnView(settings.m_angle1, -kViewDegrees); break;
    case Key::Up:
    case Key::PadUp: turnView(settings.m_angle2, kViewDegrees); break;
    case Key::Down:
    case Key::PadDown: turnView(settings.m_angle2, -kViewDegrees); break;
    case Key::PadMinus:
    case Key::PageDown: setZoom(m_chart.geometry().m_zoom * kZoomStep); break;
    case Key::PadPlus:
    case Key::PageUp: setZoom(m_chart.geometry().m_zoom / kZoomStep); break;
    default: return;
    }
    m_chart.actions().Show3D();
}

void KeyboardCommands::turnView(double& angle, double degrees)
{
    angle = checkedValue(angle + degrees, "KeyDown");
    m_chart.actions().viewChanged(ViewValue::Angles);
    m_chart.actions().setProjection3D();
}

void KeyboardCommands::setZoom(double zoom)
{
    // Straight into the field, without the positivity check of Zoom.
    m_chart.geometry().m_zoom = checkedValue(zoom, "KeyDown");
    m_chart.actions().viewChanged(ViewValue::Zoom);
}

void KeyboardCommands::pan(double x, double y)
{
    if (m_chart.geometry().pan(x, y, "showVector"))
        m_chart.actions().viewChanged(ViewValue::Pan);
}

void KeyboardCommands::deleteMarked()
{
    const FigureTables& tables = m_chart.figure().tables();
    Marks& marks = m_chart.marks();

    // The marked segment is taken by where its ends are now: removing the
    // marked point first may delete it with the point and refill its slot
    // with another segment, which must not go in its place.
    struct Ends {
        Point3D a, b;
    };
    std::optional<Ends> segmentEnds;
    const bool segmentMarked = marks.m_markedLine > 0;
    if (segmentMarked && tables.lineIsWhole(marks.m_markedLine)) {
        const Segment3D& segment = tables.line(marks.m_markedLine);
        segmentEnds = Ends{tables.point(segment.p1), tables.point(segment.p2)};
    }

    if (marks.m_markedPoint > 0) {
        const std::int16_t k = marks.m_markedPoint;
        marks.m_markedPoint = 0;
        if (tables.hasPoint(k)) {
            const Point3D p = tables.point(k);
            m_chart.actions().RemovePoint3D(p.x, p.y, p.z, kTrue);
        }
    }
    if (segmentMarked) {
        marks.m_markedLine = 0;
        if (segmentEnds) {
            const Ends& e = *segmentEnds;
            m_chart.actions().RemoveLine3D(e.a.x, e.a.y, e.a.z, e.b.x, e.b.y, e.b.z, kTrue);
        }
    }
}

} // namespace trelvo
