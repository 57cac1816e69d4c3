#pragma once
/// @file
/// White-box access to a control's internal state, for the project's own
/// tests and benchmarks. Not for production hosts: it is no stable
/// interface, it is not installed, and writing through it bypasses the rules
/// that the control keeps (a host uses the members of Trelvoctl and its
/// read-only views). Its namespace is its own, so that a test may write
/// `using namespace trelvo;` beside GoogleTest's `testing::`.
#include "trelvo/control/TrelvoctlPrivate.h"

namespace trelvo::whitebox {

/// References to a control's parts and state: writable from a control,
/// read-only from a const one.
class TrelvoctlInternals {
public:
    static TrelvoctlPrivate& of(Trelvoctl& c) { return TrelvoctlPrivate::get(c); }
    static const TrelvoctlPrivate& of(const Trelvoctl& c) { return TrelvoctlPrivate::get(c); }

    template <typename C>
    static auto& figure(C& c) { return of(c).m_figure; }
    template <typename C>
    static auto& removal(C& c) { return of(c).m_figure.removal(); }
    template <typename C>
    static auto& settings(C& c) { return of(c).m_settings; }
    template <typename C>
    static auto& geometry(C& c) { return of(c).m_geometry; }
    template <typename C>
    static auto& renderer(C& c) { return of(c).m_renderer; }
    template <typename C>
    static auto& interaction(C& c) { return of(c).m_interaction; }
    template <typename C>
    static auto& marks(C& c) { return of(c).m_interaction.marks(); }
    template <typename C>
    static auto& drag(C& c) { return of(c).m_interaction.drag(); }
    template <typename C>
    static auto& rotation(C& c) { return of(c).m_interaction.rotation(); }

    /// A figure record written past the figure's rules (a segment end that
    /// names no point, say): the reference outlives the loan that found it
    /// (table storage never moves), so no change is told.
    static Point3D& point(Trelvoctl& c, int i)
    {
        Point3D* record = nullptr;
        figure(c).lendPoint(i, [&record](Point3D& r) { record = &r; });
        return *record;
    }
    static Segment3D& line(Trelvoctl& c, int i)
    {
        Segment3D* record = nullptr;
        figure(c).lendSegment(i, [&record](Segment3D& r) { record = &r; });
        return *record;
    }
    /// `m_screen`, written as if the points had been drawn there.
    static ScreenPositions& screen(Trelvoctl& c) { return of(c).m_renderer.m_screen; }
    static Timer& TimerRedim3Dpoints(Trelvoctl& c) { return *of(c).m_timerPoints; }
    static Timer& TimerRedim3Dlines(Trelvoctl& c) { return *of(c).m_timerLines; }
    static Timer& Timer3DMouseMoved(Trelvoctl& c) { return *of(c).m_timerMouse; }
    static Host& host(Trelvoctl& c) { return of(c).m_host; }
};

} // namespace trelvo::whitebox
