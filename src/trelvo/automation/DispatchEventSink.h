#pragma once
#include "trelvo/automation/Dispatch.h"
#include "trelvo/platform/host/EventSink.h"

#include <functional>
#include <span>

namespace trelvo {

/// Passes the control's events on to a late-bound handler, as a host that
/// knows the event interface `__Trelvoctl` only by its description sinks them.
///
/// Each event arrives as its dispatch id (1 to 16) with its arguments in the
/// interface's order, every one a reference holding a value of the declared
/// type. What the handler writes into an argument reaches the variable the
/// control passed, converted to the declared type; a value that does not
/// convert fails the event with a type-mismatch or overflow error. The
/// property-bag argument of WriteProperties and ReadProperties has no variant
/// form and arrives empty; the control never raises those two anyway.
class DispatchEventSink : public EventSink {
public:
    using Handler = std::function<void(DispId eventId, std::span<VariantRef> args)>;

    explicit DispatchEventSink(Handler handler = {}) : m_handler(std::move(handler)) {}
    /// Replaces the handler; an empty one drops the events.
    void setHandler(Handler handler) { m_handler = std::move(handler); }

    void LineSelected(double& x1, double& y1, double& z1, double& x2, double& y2, double& z2, std::int16_t& width,
                      std::int32_t& color) override;
    void PointSelected(double& x, double& y, double& z, std::int16_t& width, std::int32_t& color) override;
    void WriteProperties(PropertyBag& PropBag) override;
    void Resize() override;
    void ReadProperties(PropertyBag& PropBag) override;
    void Paint() override;
    void MouseUp(std::int16_t& Button, std::int16_t& Shift, float& x, float& y) override;
    void MouseMove(std::int16_t& Button, std::int16_t& Shift, float& x, float& y) override;
    void MouseDown(std::int16_t& Button, std::int16_t& Shift, float& x, float& y) override;
    void KeyUp(std::int16_t& KeyCode, std::int16_t& Shift) override;
    void KeyPress(std::int16_t& KeyAscii) override;
    void KeyDown(std::int16_t& KeyCode, std::int16_t& Shift) override;
    void InitProperties() override;
    void DblClick() override;
    void Click() override;
    void Change() override;

private:
    template <typename... T>
    void raise(EventId id, T&... variables);

    Handler m_handler;
};

} // namespace trelvo
