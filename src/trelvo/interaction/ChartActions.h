#pragma once
#include "trelvo/figure/FigureTables.h"
#include "trelvo/interaction/InteractionState.h"
#include "trelvo/platform/EventSink.h"
#include "trelvo/platform/Host.h"
#include "trelvo/platform/Surface.h"
#include "trelvo/platform/Types.h"
#include "trelvo/view/ViewGeometry.h"
#include "trelvo/view/ViewSettings.h"

#include <cstdint>

namespace trelvo {

/// What the mouse and keyboard handling needs from the control that owns the
/// chart: its surfaces and timer, its state, the operations the handlers call
/// and the host's event sink. The control implements it; the interaction
/// classes hold a reference for the duration of one event.
class ChartActions {
public:
    virtual ~ChartActions() = default;

    /// The chart surface `PictWChart`.
    virtual Surface& PictWChart() = 0;
    virtual Host& host() = 0;
    /// The 300 ms hold gate.
    virtual Timer& Timer3DMouseMoved() = 0;
    /// The process-wide twips per pixel the control read when it initialised.
    virtual double twipsPerPixelX() const = 0;
    virtual double twipsPerPixelY() const = 0;
    /// Where positions that are nowhere rest: (ScaleLeft - 10, ScaleTop), read now.
    virtual ScreenPoint parkedPosition() const = 0;
    /// The host's handlers, or nullptr when none is attached.
    virtual EventSink* events() = 0;

    // State the handlers read and change.
    virtual FigureTables& tables() = 0;
    virtual Marks& marks() = 0;
    virtual ConnectDragState& drag() = 0;
    virtual RotationState& rotation() = 0;
    virtual RedrawFlags& redrawFlags() = 0;
    virtual ViewSettings& settings() = 0;
    virtual ViewGeometry& geometry() = 0;
    virtual Flag16 hasFocus() const = 0;
    virtual Flag16 SelectPointByMouse() const = 0;
    virtual Flag16 SelectLineByMouse() const = 0;
    /// The width of the last segment stored.
    virtual std::int16_t lineWidth() const = 0;
    virtual Color32 LineColor() const = 0;

    // Operations of the control.
    /// Recomputes the view coefficients from `distanceO`, `angle1` and `angle2`.
    virtual void setProjection3D() = 0;
    virtual void Show3D(Flag16 withoutTrails) = 0;
    virtual void draw3Dsystem() = 0;
    virtual Flag16 AddLine3DbyPoints(std::int16_t PointIndex1, std::int16_t PointIndex2, std::int16_t width,
                                     Color32 color) = 0;
    virtual Flag16 RemovePoint3D(double x1, double y1, double z1, Flag16 updateGraphArea) = 0;
    virtual Flag16 RemoveLine3D(double x1, double y1, double z1, double x2, double y2, double z2,
                                Flag16 updateGraphArea) = 0;
    virtual void vector(double a1, double a2, double a3) = 0;
    virtual void rotateByXaxe(double angleDegrees) = 0;
    virtual void rotateByYaxe(double angleDegrees) = 0;
    virtual void rotateByZaxe(double angleDegrees) = 0;
    virtual void showVector(double x, double y) = 0;

protected:
    ChartActions() = default;
    ChartActions(const ChartActions&) = default;
    ChartActions& operator=(const ChartActions&) = default;
};

} // namespace trelvo
