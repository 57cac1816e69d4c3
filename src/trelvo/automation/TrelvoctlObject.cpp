/*
 * Connects a control to its event sink for the object's lifetime and keeps an atomic count of the
 * objects alive.
 */
#include "trelvo/automation/TrelvoctlObject.h"

#include <atomic>

namespace trelvo {

namespace {

std::atomic<int> g_liveObjects{0};

} // namespace

TrelvoctlObject::LiveCount::LiveCount() { ++g_liveObjects; }
TrelvoctlObject::LiveCount::~LiveCount() { --g_liveObjects; }

TrelvoctlObject::TrelvoctlObject(Host& host)
    : m_control(std::make_unique<Trelvoctl>(host)), m_dispatch(*m_control)
{
    m_control->setEventSink(&m_events);
}

TrelvoctlObject::~TrelvoctlObject()
{
    // Runs before the members are destroyed, so the dying control no longer holds the sink.
    m_control->setEventSink(nullptr);
}

int TrelvoctlObject::liveObjects()
{
    return g_liveObjects.load();
}

} // namespace trelvo
