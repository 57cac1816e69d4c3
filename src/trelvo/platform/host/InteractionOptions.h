#pragma once
#include <algorithm>
#include <cmath>

namespace trelvo {

/// Comforts a host may switch on; the defaults are the control's own
/// behaviour. Every platform gets them by forwarding its raw input.
struct InteractionOptions {
    /// Moving over the chart gives it the keyboard focus.
    bool focusFollowsPointer = true;
    /// The half-size in pixels of the box in which the pointer finds a point
    /// (and a press starts a connect drag); above 0 it replaces the two-pixel
    /// box, and a point found wins over a segment under the pointer.
    double pickTolerance = 0;
    /// Above 0: a drag turns the view by this many degrees a pixel moved,
    /// instead of 3 degrees a motion event.
    double turnDegreesPerPixel = 0;
    /// A drag turns the view from its first motion, the whole chart drawn as
    /// it turns: no hold gate and no frame preview. The release leaves the
    /// picture Show3D makes.
    bool liveTurning = false;
    /// The wheel zooms by 1.2 a notch (away from the user enlarges, as Page
    /// Up does); the chart takes the wheel.
    bool wheelZoom = false;
    /// With wheelZoom: the point under the pointer stays under it, the pan
    /// following the zoom. Otherwise the zoom keeps the canvas centre.
    bool zoomAboutPointer = false;
    /// A press with Ctrl held, of the first button, starts a drag that pans
    /// the picture (as showVector does) until every button is up; the
    /// control hears nothing of it.
    bool ctrlDragPans = false;
    /// Keys pressed with Ctrl, Alt or Meta held are left to the host (its
    /// shortcuts): the chart neither runs them nor reports them.
    bool modifiedKeysToHost = false;

    static constexpr double kMaxPickTolerance = 1000;
    static constexpr double kMaxTurnDegreesPerPixel = 360;
    /// What a pick tolerance or a turn rate set to `value` does, whoever set
    /// it: a value that is not a finite number above 0 leaves the control's
    /// own rule (0), a larger one than the bound is the bound.
    static double effectivePickTolerance(double value) { return bounded(value, kMaxPickTolerance); }
    static double effectiveTurnDegreesPerPixel(double value) { return bounded(value, kMaxTurnDegreesPerPixel); }

private:
    static double bounded(double value, double most)
    {
        return std::isfinite(value) && value > 0 ? std::min(value, most) : 0;
    }
};

} // namespace trelvo
