#include "trelvo/interaction/MouseRotation.h"

#include "trelvo/platform/basics/Checked.h"

#include <cmath>

namespace trelvo {

namespace {

constexpr double kStepDegrees = 3;

} // namespace

void MouseRotation::armHoldGate(float x, float y)
{
    RotationState& rotation = m_chart.rotation();
    m_chart.holdGate().setEnabled(true);
    rotation.m_buttonHeld = kTrue;
    rotation.m_lastMouse = {x, y};
    rotation.m_rotating = kFalse;
}

bool MouseRotation::move(float x, float y)
{
    RotationState& rotation = m_chart.rotation();
    const Timer& gate = m_chart.holdGate();
    if (!gate.enabled() && rotation.m_rotating == 0) {
        startPreview();
        return true;
    }
    if (gate.enabled())
        return false;
    rotateByMouse(x, y);
    rotation.m_lastMouse = {x, y};
    return true;
}

void MouseRotation::startPreview()
{
    m_chart.rotation().m_rotating = kTrue;
    m_chart.actions().setMousePointer(kPointerSize);
    m_chart.chart().Cls();
    // Held and rotating: the frame goes on in the not-xor pen, without names.
    m_chart.actions().draw3Dsystem();
}

void MouseRotation::rotateByMouse(float x, float y)
{
    ChartActions& actions = m_chart.actions();
    actions.draw3Dsystem();
    turn(x, y);
    actions.draw3Dsystem();
}

void MouseRotation::turn(float x, float y)
{
    const char* what = "rotateByMouse";
    ChartActions& actions = m_chart.actions();
    const ScreenPoint last = m_chart.rotation().m_lastMouse;
    // By distance, slow and fast drags turn alike: degrees for the pixels moved.
    const double perPixel = InteractionOptions::effectiveTurnDegreesPerPixel(m_chart.options().turnDegreesPerPixel);
    const Surface& chart = m_chart.chart();
    auto stepFor = [&](double canvasMove, double scaleExtent, int pixels) {
        if (perPixel <= 0)
            return kStepDegrees;
        return checkedValue(perPixel * std::fabs(canvasMove * pixels / scaleExtent), what);
    };
    if (std::fabs(last.x - x) > std::fabs(last.y - y)) {
        const double size = stepFor(x - last.x, chart.ScaleWidth(), chart.innerWidthPixels());
        actions.stepView(ViewStep::Angle1, x < last.x ? size : -size, what);
    } else {
        // Canvas y grows upwards, so a move up raises angle2; no move at all lowers it.
        const double size = stepFor(y - last.y, chart.ScaleHeight(), chart.innerHeightPixels());
        actions.stepView(ViewStep::Angle2, y > last.y ? size : -size, what);
    }
}

void MouseRotation::startLiveTurn(float x, float y)
{
    RotationState& rotation = m_chart.rotation();
    // A second button during a turn goes on with it, measured from its press.
    if (!rotation.m_turningLive)
        rotation.m_turnedLive = false;
    rotation.m_turningLive = true;
    rotation.m_lastMouse = {x, y};
}

void MouseRotation::turnLive(float x, float y)
{
    RotationState& rotation = m_chart.rotation();
    if (!rotation.m_turnedLive) {
        rotation.m_turnedLive = true;
        m_chart.actions().setMousePointer(kPointerSize);
    }
    turn(x, y);
    rotation.m_lastMouse = {x, y};
    m_chart.actions().Show3D();
}

void MouseRotation::release()
{
    RotationState& rotation = m_chart.rotation();
    if (rotation.m_turningLive) {
        // A release with no move was a click; a turn ends with the picture Show3D makes.
        const bool turned = rotation.m_turnedLive;
        rotation.m_turningLive = false;
        rotation.m_turnedLive = false;
        if (turned) {
            ChartActions& actions = m_chart.actions();
            actions.setMousePointer(kPointerArrow);
            actions.setProjection3D();
            actions.Show3D();
        }
        return;
    }
    Timer& gate = m_chart.holdGate();
    if (gate.enabled()) {
        // Released within the gate: a click, not a rotation.
        gate.setEnabled(false);
        rotation.m_buttonHeld = kFalse;
        rotation.m_rotating = kFalse;
    }
    if (rotation.m_buttonHeld == 0)
        return;
    // The flags go first so that the final picture has the copy pen and the axis names.
    rotation.m_rotating = kFalse;
    rotation.m_buttonHeld = kFalse;
    ChartActions& actions = m_chart.actions();
    actions.setMousePointer(kPointerArrow);
    actions.setProjection3D();
    actions.Show3D();
}

void MouseRotation::holdGateTick()
{
    m_chart.holdGate().setEnabled(false);
}

} // namespace trelvo
