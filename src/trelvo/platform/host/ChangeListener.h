#pragma once
#include <cstdint>

namespace trelvo {

/// The view values a view notice names, as bits of its mask.
namespace ViewValue {
inline constexpr unsigned Angles = 1u << 0;     ///< angle1, angle2
inline constexpr unsigned Distances = 1u << 1;  ///< distanceO, distanceP
inline constexpr unsigned Zoom = 1u << 2;       ///< the zoom factor
inline constexpr unsigned Pan = 1u << 3;        ///< the pan offsets
inline constexpr unsigned Projection = 1u << 4; ///< isPerspective
inline constexpr unsigned Ranges = 1u << 5;     ///< Xmin to Zmax
inline constexpr unsigned All = (1u << 6) - 1;
} // namespace ViewValue

/// What a figure notice reports.
enum class FigureChange : std::uint8_t {
    PointAdded,
    SegmentAdded,
    PointRemoved,   ///< the point and the segments that used it; the table shortens at the compaction
    SegmentRemoved, ///< the table shortens at the compaction
    Compacted,      ///< a pending compaction cut its table's duplicated last slot
    Moved,          ///< `vector`
    Turned,         ///< a rotation about a model axis
    Cleared,        ///< `ClearAll3D` or `ClearAll3Dsegments`
    Edited,         ///< a host's event handler wrote into a record the event lent it
};

/// Change notices a host registers with its control (Trelvoctl::setChangeListener),
/// so that it never has to poll. They come synchronously, as the change is
/// made, on the control's thread; they are in addition to `notifyChanged`,
/// which keeps to property setters. A listener may read the control but
/// should not change it from inside a notice.
class ChangeListener {
public:
    virtual ~ChangeListener() = default;

    /// View values changed (bits of ViewValue): by a property setter (after
    /// its notifyChanged), or with no notification by the keys, the mouse,
    /// `Zoom`, `showVector` or the ranges a figure file brought.
    virtual void viewChanged(unsigned /*values*/) {}
    /// A comfort of the chart's input (the wheel, a pan drag) or a host's
    /// fitToFigure changed the view; its viewChanged notices have come already.
    virtual void viewAdjusted() {}
    /// Every property may hold a new value: InitProperties or ReadProperties
    /// wrote them straight into the fields.
    virtual void propertiesReplaced() {}
    /// The figure's points or segments changed.
    virtual void figureChanged(FigureChange /*change*/) {}

protected:
    ChangeListener() = default;
    ChangeListener(const ChangeListener&) = default;
    ChangeListener& operator=(const ChangeListener&) = default;
};

} // namespace trelvo
