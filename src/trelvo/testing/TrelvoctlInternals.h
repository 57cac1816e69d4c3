#pragma once
/// @file
/// White-box access to a control's internal state, for the project's own
/// tests and benchmarks. Not for production hosts: it is no stable
/// interface, and writing through it bypasses the rules that the control
/// keeps (a host uses the members of Trelvoctl and its read-only views).
#include "trelvo/control/Trelvoctl.h"

namespace trelvo::testing {

/// Writable references to a control's parts and state.
class TrelvoctlInternals {
public:
    static Figure& figure(Trelvoctl& c) { return c.m_figure; }
    /// A figure record written past the figure's rules (a segment end that names no point, say).
    static Point3D& point(Trelvoctl& c, int i) { return c.m_figure.m_tables.point(i); }
    static Segment3D& line(Trelvoctl& c, int i) { return c.m_figure.m_tables.line(i); }
    /// `m_screen`, written as if the points had been drawn there.
    static ScreenPositions& screen(Trelvoctl& c) { return c.m_renderer.m_screen; }
    static ViewSettings& settings(Trelvoctl& c) { return c.m_settings; }
    static ViewGeometry& geometry(Trelvoctl& c) { return c.m_geometry; }
    static Renderer& renderer(Trelvoctl& c) { return c.m_renderer; }
    static ChartInteraction& interaction(Trelvoctl& c) { return c.m_interaction; }
    static Marks& marks(Trelvoctl& c) { return c.m_interaction.marks(); }
    static ConnectDragState& drag(Trelvoctl& c) { return c.m_interaction.drag(); }
    static RotationState& rotation(Trelvoctl& c) { return c.m_interaction.rotation(); }
    static Timer& TimerRedim3Dpoints(Trelvoctl& c) { return *c.m_timerPoints; }
    static Timer& TimerRedim3Dlines(Trelvoctl& c) { return *c.m_timerLines; }
    static Timer& Timer3DMouseMoved(Trelvoctl& c) { return *c.m_timerMouse; }
    static Host& host(Trelvoctl& c) { return c.m_host; }
};

} // namespace trelvo::testing
