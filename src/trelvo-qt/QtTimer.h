#pragma once
#include "trelvo/platform/host/Host.h"

#include <QObject>
#include <QPointer>
#include <QTimer>
#include <functional>

namespace trelvo {

class QtHost;

/// A control timer on a QTimer: its ticks come from the Qt event loop only
/// (or during a yield, which runs that loop), never inside a running call.
/// As a control timer, one with an interval of 0 is enabled but never ticks.
class QtTimer : public QObject, public Timer {
    Q_OBJECT
public:
    QtTimer(QtHost& host, std::function<void()> onTick);
    ~QtTimer() override;

    void setEnabled(bool enabled) override;
    bool enabled() const override { return m_enabled; }
    void setInterval(int milliseconds) override;
    int interval() const override { return m_interval; }

private:
    void tick();
    void apply();

    QPointer<QtHost> m_host;
    std::function<void()> m_onTick;
    QTimer m_timer;
    int m_interval = 0;
    bool m_enabled = false;
};

} // namespace trelvo
