#pragma once
#include "trelvo/automation/DispatchEventSink.h"
#include "trelvo/automation/TrelvoctlDispatch.h"
#include "trelvo/control/Trelvoctl.h"

#include <memory>

namespace trelvo {

/// An object of the class `Trelvoctl` as the class factory hands it out: the
/// control, its late-bound interface and its late-bound event connection.
/// It counts as alive for the library's can-unload answer from its
/// construction to its destruction.
class TrelvoctlObject {
public:
    /// Creates the control on `host`, which must outlive the object. The host
    /// then runs the control's lifecycle (InitProperties or ReadProperties,
    /// Show, Resize) as for any control.
    explicit TrelvoctlObject(Host& host);
    ~TrelvoctlObject();
    TrelvoctlObject(const TrelvoctlObject&) = delete;
    TrelvoctlObject& operator=(const TrelvoctlObject&) = delete;

    Trelvoctl& control() { return *m_control; }
    /// The interface `_Trelvoctl` of the control.
    Dispatch& dispatch() { return m_dispatch; }
    /// Sinks the control's events in a late-bound handler; an empty handler drops them.
    void advise(DispatchEventSink::Handler handler) { m_events.setHandler(std::move(handler)); }

    /// The number of objects alive in the process.
    static int liveObjects();

private:
    /// Counts from before the control exists to after it is gone.
    struct LiveCount {
        LiveCount();
        ~LiveCount();
    };

    LiveCount m_count;
    DispatchEventSink m_events;
    std::unique_ptr<Trelvoctl> m_control;
    TrelvoctlDispatch m_dispatch;
};

} // namespace trelvo
