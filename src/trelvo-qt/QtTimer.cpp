#include "trelvo-qt/QtTimer.h"

#include "trelvo-qt/QtHost.h"

namespace trelvo {

QtTimer::QtTimer(QtHost& host, std::function<void()> onTick) : m_host(&host), m_onTick(std::move(onTick))
{
    // The control's 1 ms compaction timers want their millisecond.
    m_timer.setTimerType(Qt::PreciseTimer);
    m_timer.setSingleShot(false);
    connect(&m_timer, &QTimer::timeout, this, &QtTimer::tick);
}

QtTimer::~QtTimer() = default;

void QtTimer::setEnabled(bool enabled)
{
    m_enabled = enabled;
    apply();
}

void QtTimer::setInterval(int milliseconds)
{
    m_interval = milliseconds;
    apply();
}

void QtTimer::apply()
{
    // Switching on or changing the interval starts the count again, as a control timer does.
    if (m_enabled && m_interval > 0)
        m_timer.start(m_interval);
    else
        m_timer.stop();
}

void QtTimer::tick()
{
    // The tick may destroy this timer and its control: keep what is needed on the stack.
    std::function<void()> onTick = m_onTick;
    QPointer<QtHost> host = m_host;
    if (!onTick)
        return;
    try {
        onTick();
    } catch (...) {
        if (host)
            host->reportError(std::current_exception(), "timer tick");
    }
    if (host)
        emit host->timerTicked();
}

} // namespace trelvo
