#pragma once
#include "trelvo/platform/basics/Types.h"

#include <cstdint>

namespace trelvo {

class PropertyBag;

/// Event ids of the control's event interface.
enum class EventId : int {
    LineSelected = 1,
    PointSelected = 2,
    WriteProperties = 3,
    Resize = 4,
    ReadProperties = 5,
    Paint = 6,
    MouseUp = 7,
    MouseMove = 8,
    MouseDown = 9,
    KeyUp = 10,
    KeyPress = 11,
    KeyDown = 12,
    InitProperties = 13,
    DblClick = 14,
    Click = 15,
    Change = 16,
};

/// The host's handlers of the control's events. Every argument is a
/// reference: a handler's change lands in the variable the control passed.
/// Events are raised synchronously; the defaults do nothing.
class EventSink {
public:
    virtual ~EventSink() = default;
    virtual void LineSelected(double& /*x1*/, double& /*y1*/, double& /*z1*/, double& /*x2*/, double& /*y2*/, double& /*z2*/,
                              std::int16_t& /*width*/, std::int32_t& /*color*/) {}
    virtual void PointSelected(double& /*x*/, double& /*y*/, double& /*z*/, std::int16_t& /*width*/, std::int32_t& /*color*/) {}
    virtual void WriteProperties(PropertyBag& /*PropBag*/) {}
    virtual void Resize() {}
    virtual void ReadProperties(PropertyBag& /*PropBag*/) {}
    virtual void Paint() {}
    virtual void MouseUp(std::int16_t& /*Button*/, std::int16_t& /*Shift*/, float& /*x*/, float& /*y*/) {}
    virtual void MouseMove(std::int16_t& /*Button*/, std::int16_t& /*Shift*/, float& /*x*/, float& /*y*/) {}
    virtual void MouseDown(std::int16_t& /*Button*/, std::int16_t& /*Shift*/, float& /*x*/, float& /*y*/) {}
    virtual void KeyUp(std::int16_t& /*KeyCode*/, std::int16_t& /*Shift*/) {}
    virtual void KeyPress(std::int16_t& /*KeyAscii*/) {}
    virtual void KeyDown(std::int16_t& /*KeyCode*/, std::int16_t& /*Shift*/) {}
    virtual void InitProperties() {}
    virtual void DblClick() {}
    virtual void Click() {}
    virtual void Change() {}
};

} // namespace trelvo
