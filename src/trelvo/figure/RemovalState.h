#pragma once
#include "trelvo/platform/basics/Types.h"

#include <cstdint>

namespace trelvo {

/// The state of the deferred compaction after a removal. At most one
/// compaction of each table is pending; any other change of that table's
/// length completes it first, so no element is lost or duplicated.
struct RemovalState {
    /// The slot into which the pending point removal moved the last point; 0 when none.
    std::int16_t m_pointHole = 0;
    /// The slot into which the pending segment removal moved the last segment; 0 when none.
    std::int16_t m_lineHole = 0;
    /// The updateGraphArea of the latest RemovePoint3D and RemoveLine3D calls.
    Flag16 m_redrawAfterPointRemoval = kFalse;
    Flag16 m_redrawAfterLineRemoval = kFalse;
    /// A removal happened whose tick has not yet come (it redraws when asked).
    bool m_pointTickOwed = false;
    bool m_lineTickOwed = false;

    bool pointCompactionPending() const { return m_pointHole != 0; }
    bool lineCompactionPending() const { return m_lineHole != 0; }
};

} // namespace trelvo
