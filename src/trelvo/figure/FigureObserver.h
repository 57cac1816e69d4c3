#pragma once
#include "trelvo/platform/host/ChangeListener.h"

namespace trelvo {

enum class FigureTable : std::uint8_t { Points, Segments };

/// Told by a Figure whenever an element changes its slot or goes away, so
/// that whatever names elements by slot (marks, a drag's start point) can
/// follow: "point 7 moved to slot 3", "segment 2 removed".
class FigureObserver {
public:
    virtual ~FigureObserver() = default;

    /// The element in slot `from` of the table now lives in slot `to`.
    virtual void moved(FigureTable table, int from, int to) = 0;
    /// The element in `slot` went away (its slot is refilled or cut off).
    virtual void removed(FigureTable table, int slot) = 0;
    /// Every element of the table went away.
    virtual void cleared(FigureTable table) = 0;
    /// The figure changed; comes after the slot notices of the same change.
    virtual void changed(FigureChange /*change*/) {}

protected:
    FigureObserver() = default;
    FigureObserver(const FigureObserver&) = default;
    FigureObserver& operator=(const FigureObserver&) = default;
};

} // namespace trelvo
