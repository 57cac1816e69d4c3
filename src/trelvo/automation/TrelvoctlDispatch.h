#pragma once
#include "trelvo/automation/Dispatch.h"

namespace trelvo {

class Trelvoctl;

/// The late-bound interface `_Trelvoctl` of one control: every method and
/// property of the control reachable by name or dispatch id. An error the
/// control raises comes back as the call's error result.
class TrelvoctlDispatch : public Dispatch {
public:
    /// The control must outlive the dispatch.
    explicit TrelvoctlDispatch(Trelvoctl& control);
};

} // namespace trelvo
