/*
 * Turns each control event into one call of a late-bound handler and carries the handler's changes
 * back to the control. The event methods only name their id and hand their variables to raise,
 * which copies them into variants, builds references, calls the handler and then runs writeBack on
 * each argument in order. With no handler set, an event does nothing and the variables keep their
 * values.
 */
#include "trelvo/automation/DispatchEventSink.h"

#include "trelvo/platform/basics/Error.h"

#include <array>

namespace trelvo {

namespace {

// Declared without a general body, so an argument type needs its own specialisation; each
// conversion may throw, which writeBack relies on.
template <typename T>
T fromVariant(const Variant& v);
template <>
double fromVariant<double>(const Variant& v) { return v.toDouble(); }
template <>
float fromVariant<float>(const Variant& v) { return v.toSingle(); }
template <>
std::int16_t fromVariant<std::int16_t>(const Variant& v) { return v.toInt16(); }
template <>
std::int32_t fromVariant<std::int32_t>(const Variant& v) { return v.toInt32(); }
template <>
Variant fromVariant<Variant>(const Variant& v) { return v; }

// The handler's arguments: references to copies of the variables, and to
// the typed variables themselves, so a change is in place at once.
VariantRef argumentFor(Variant& value, Variant&) { return VariantRef::to(value); }
template <typename T>
VariantRef argumentFor(Variant& value, T& variable)
{
    return VariantRef::to(value, variable);
}

// What the handler set in a copy goes to its variable, converted; a handler
// that left the copy alone leaves the variable as it now is.
template <typename T>
void writeBack(const Variant& value, const Variant& given, T& variable, EventId id)
{
    if (value == given)
        return;
    try {
        variable = fromVariant<T>(value);
    } catch (const Error& e) {
        // Ids start at 1 and the member list at index 0, so id 1 takes its name from members[0].
        // The category is kept and the event's name goes in front of the message.
        throw Error(e.category(), trelvoctlEvents().members[static_cast<std::size_t>(id) - 1].name + ": " + e.what());
    }
}

} // namespace

template <typename... T>
void DispatchEventSink::raise(EventId id, T&... variables)
{
    if (!m_handler)
        return;
    std::array<Variant, sizeof...(T)> values{Variant(variables)...};
    // This untouched copy is what writeBack compares against, so it must be taken before the
    // handler runs. An event without arguments, such as Resize, makes all three arrays empty and
    // leaves both folds with nothing to do.
    [[maybe_unused]] const std::array<Variant, sizeof...(T)> given = values;
    std::array<VariantRef, sizeof...(T)> args;
    [[maybe_unused]] std::size_t i = 0;
    ((args[i] = argumentFor(values[i], variables), ++i), ...);
    m_handler(static_cast<DispId>(id), args);
    // Arguments go back from first to last: when one fails to convert, those before it have been
    // handled and those after it are skipped.
    i = 0;
    ((writeBack(values[i], given[i], variables, id), ++i), ...);
}

void DispatchEventSink::LineSelected(double& x1, double& y1, double& z1, double& x2, double& y2, double& z2,
                                     std::int16_t& width, std::int32_t& color)
{
    raise(EventId::LineSelected, x1, y1, z1, x2, y2, z2, width, color);
}

void DispatchEventSink::PointSelected(double& x, double& y, double& z, std::int16_t& width, std::int32_t& color)
{
    raise(EventId::PointSelected, x, y, z, width, color);
}

void DispatchEventSink::WriteProperties(PropertyBag&)
{
    // Whatever the handler writes here is dropped on return; the control's property bag is not
    // touched.
    Variant bag;
    raise(EventId::WriteProperties, bag);
}

void DispatchEventSink::Resize() { raise(EventId::Resize); }

void DispatchEventSink::ReadProperties(PropertyBag&)
{
    Variant bag;
    raise(EventId::ReadProperties, bag);
}

void DispatchEventSink::Paint() { raise(EventId::Paint); }

void DispatchEventSink::MouseUp(std::int16_t& Button, std::int16_t& Shift, float& x, float& y)
{
    raise(EventId::MouseUp, Button, Shift, x, y);
}

void DispatchEventSink::MouseMove(std::int16_t& Button, std::int16_t& Shift, float& x, float& y)
{
    raise(EventId::MouseMove, Button, Shift, x, y);
}

void DispatchEventSink::MouseDown(std::int16_t& Button, std::int16_t& Shift, float& x, float& y)
{
    raise(EventId::MouseDown, Button, Shift, x, y);
}

void DispatchEventSink::KeyUp(std::int16_t& KeyCode, std::int16_t& Shift) { raise(EventId::KeyUp, KeyCode, Shift); }
void DispatchEventSink::KeyPress(std::int16_t& KeyAscii) { raise(EventId::KeyPress, KeyAscii); }
void DispatchEventSink::KeyDown(std::int16_t& KeyCode, std::int16_t& Shift) { raise(EventId::KeyDown, KeyCode, Shift); }
void DispatchEventSink::InitProperties() { raise(EventId::InitProperties); }
void DispatchEventSink::DblClick() { raise(EventId::DblClick); }
void DispatchEventSink::Click() { raise(EventId::Click); }
void DispatchEventSink::Change() { raise(EventId::Change); }

} // namespace trelvo
