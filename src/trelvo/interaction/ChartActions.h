#pragma once
#include "trelvo/platform/basics/Types.h"
#include "trelvo/platform/host/EventSink.h"

#include <cstdint>

namespace trelvo {

/// A view value that the keys and the mouse change straight, with no setter
/// and no property notice.
enum class ViewStep : std::uint8_t { Angle1, Angle2, DistanceP, DistanceO };

/// What the mouse and keyboard handling needs from the control that owns the
/// chart: its redraws and view recomputation, the insertion and removals
/// (which store, then draw or erase), the transforms and the view steps, the
/// mouse pointer, the host's event handlers and change notices, and the three
/// property values the passes look at.
class ChartActions {
public:
    virtual ~ChartActions() = default;

    /// `Show3D` with withoutTrails True: the full redraw.
    virtual void Show3D() = 0;
    /// The reference frame alone.
    virtual void draw3Dsystem() = 0;
    /// Recomputes the view coefficients from `distanceO`, `angle1` and `angle2`.
    virtual void setProjection3D() = 0;
    /// `Zoom`, for the comforts.
    virtual void Zoom(double mult) = 0;

    virtual Flag16 AddLine3DbyPoints(std::int16_t PointIndex1, std::int16_t PointIndex2, std::int16_t width,
                                     Color32 color) = 0;
    virtual Flag16 RemovePoint3D(double x1, double y1, double z1, Flag16 updateGraphArea) = 0;
    virtual Flag16 RemoveLine3D(double x1, double y1, double z1, double x2, double y2, double z2,
                                Flag16 updateGraphArea) = 0;

    // The transforms; like the control's, they draw nothing.
    virtual void vector(double a1, double a2, double a3) = 0;
    virtual void rotateByXaxe(double angleDegrees) = 0;
    virtual void rotateByYaxe(double angleDegrees) = 0;
    virtual void rotateByZaxe(double angleDegrees) = 0;
    /// `showVector`: pans the picture; the host hears of a change.
    virtual void showVector(double x, double y) = 0;
    /// Adds `amount` to a view value, tells the host of the change and
    /// recomputes the projection when it depends on the value (the angles and
    /// distanceO); `what` names the handler in an overflow's error. Draws nothing.
    virtual void stepView(ViewStep value, double amount, const char* what) = 0;
    /// Sets the zoom factor straight, without the checks of `Zoom`, and tells the host.
    virtual void setZoomFactor(double zoom, const char* what) = 0;

    /// The application-wide mouse pointer.
    virtual void setMousePointer(std::int16_t pointer) = 0;
    /// The host's handlers, or nullptr when none is attached.
    virtual EventSink* events() = 0;
    /// Tells the host that view values changed with no property notification (bits of ViewValue).
    virtual void viewChanged(unsigned values) = 0;
    /// Tells the host that a comfort (the wheel, a pan drag) changed the zoom or the pan.
    virtual void viewAdjusted() = 0;

    virtual Flag16 SelectPointByMouse() const = 0;
    virtual Flag16 SelectLineByMouse() const = 0;
    virtual Color32 LineColor() const = 0;

protected:
    ChartActions() = default;
    ChartActions(const ChartActions&) = default;
    ChartActions& operator=(const ChartActions&) = default;
};

} // namespace trelvo
