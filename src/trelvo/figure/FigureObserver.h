#pragma once
#include "trelvo/platform/host/ChangeListener.h"

namespace trelvo {

enum class FigureTable : std::uint8_t { Points, Segments };

/// Told by a Figure whenever an element changes its slot or goes away, so
/// that whatever names elements by slot (marks, a drag's start point, the
/// screen positions of the points) can follow: "point 7 moved to slot 3",
/// "segment 2 removed". Every notice of a change comes before its `changed`.
class FigureObserver {
public:
    virtual ~FigureObserver() = default;

    /// A new element in `slot`, the table's new last one.
    virtual void stored(FigureTable /*table*/, int /*slot*/) {}
    /// A removal refilled `to` with a copy of the element in `from`, the last
    /// slot, which stays until the compaction.
    virtual void copied(FigureTable /*table*/, int /*from*/, int /*to*/) {}
    /// The element in slot `from` of the table now lives in slot `to`.
    virtual void moved(FigureTable /*table*/, int /*from*/, int /*to*/) {}
    /// The element in `slot` went away (its slot is refilled or cut off).
    virtual void removed(FigureTable /*table*/, int /*slot*/) {}
    /// Every element of the table went away.
    virtual void cleared(FigureTable /*table*/) {}
    /// The figure changed; comes after the slot notices of the same change.
    virtual void changed(FigureChange /*change*/) {}

protected:
    FigureObserver() = default;
    FigureObserver(const FigureObserver&) = default;
    FigureObserver& operator=(const FigureObserver&) = default;
};

} // namespace trelvo
