/*
 * Turns a key press into a chart command. keyDown tries the key first as a letter, then as a key
 * code, and tells the host last, so a handler that changes KeyCode or Shift cannot alter the
 * command already run. The letter codes and the key codes share no value, so one press runs at
 * most one command. An error thrown by a command goes to the caller before the host hears of the
 * key.
 */
#include "trelvo/interaction/KeyboardCommands.h"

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
    // Shift must equal 1 exactly: with it X turns by 10 degrees, and with any other value, Shift
    // held with another modifier included, by -10.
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
    ChartActions& actions = m_chart.actions();
    // Only the upper-case letters' codes name a letter command.
    switch (keyCode) {
    case 'A': actions.vector(s, 0, 0); return true;
    case 'B': actions.vector(0, s, 0); return true;
    case 'C': actions.vector(0, 0, s); return true;
    case 'Z': actions.rotateByZaxe(kTurnDegrees * s); return true;
    case 'X': actions.rotateByXaxe(kTurnDegrees * s); return true;
    case 'Y': actions.rotateByYaxe(kTurnDegrees * s); return true;
    case 'P': actions.stepView(ViewStep::DistanceP, s, what); return true;
    case 'O': actions.stepView(ViewStep::DistanceO, s, what); return true;
    // Panning has a key for each direction, so these four ignore s.
    case 'L': actions.showVector(-1, 0); return true;
    case 'R': actions.showVector(1, 0); return true;
    case 'D': actions.showVector(0, -1); return true;
    case 'U': actions.showVector(0, 1); return true;
    default: return false;
    }
}

void KeyboardCommands::runKeyCode(std::int16_t keyCode)
{
    const char* what = "KeyDown";
    ChartActions& actions = m_chart.actions();
    const double zoom = m_chart.geometry().m_zoom;
    switch (keyCode) {
    case Key::Delete:
        // The removals redraw at their compaction ticks.
        deleteMarked();
        return;
    case Key::Left:
    case Key::PadLeft: actions.stepView(ViewStep::Angle1, kViewDegrees, what); break;
    case Key::Right:
    case Key::PadRight: actions.stepView(ViewStep::Angle1, -kViewDegrees, what); break;
    case Key::Up:
    case Key::PadUp: actions.stepView(ViewStep::Angle2, kViewDegrees, what); break;
    case Key::Down:
    case Key::PadDown: actions.stepView(ViewStep::Angle2, -kViewDegrees, what); break;
    // Minus multiplies and plus divides: from a factor of 1.2, minus gives 1.44 and plus gives 1.
    case Key::PadMinus:
    case Key::PageDown: actions.setZoomFactor(zoom * kZoomStep, what); break;
    case Key::PadPlus:
    case Key::PageUp: actions.setZoomFactor(zoom / kZoomStep, what); break;
    default: return;
    }
    // Only the view and zoom keys get here. Delete and unknown codes have returned above, so a
    // letter's picture is not drawn a second time.
    actions.Show3D();
}

void KeyboardCommands::deleteMarked()
{
    const Figure& figure = m_chart.figure();
    Marks& marks = m_chart.marks();

    // The marked segment is taken by where its ends are now: removing the
    // marked point first may delete it with the point and refill its slot
    // with another segment, which must not go in its place.
    struct Ends {
        Point3D a, b;
    };
    // Stays empty when the marked segment has an end that names no point; the mark is then cleared
    // without a removal.
    std::optional<Ends> segmentEnds;
    const bool segmentMarked = marks.m_markedLine > 0;
    if (segmentMarked && figure.lineIsWhole(marks.m_markedLine)) {
        const Segment3D& segment = figure.line(marks.m_markedLine);
        segmentEnds = Ends{figure.point(segment.p1), figure.point(segment.p2)};
    }

    if (marks.m_markedPoint > 0) {
        const std::int16_t k = marks.m_markedPoint;
        // The mark goes first, so it is cleared even when k names no stored point, and the removal
        // runs with no point marked.
        marks.m_markedPoint = 0;
        if (figure.hasPoint(k)) {
            const Point3D p = figure.point(k);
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
