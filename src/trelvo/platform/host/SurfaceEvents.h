#pragma once
#include <cstdint>

namespace trelvo {

/// The events a drawing surface reports to its owner. Mouse positions are in
/// the surface's user scale; every argument is a reference.
class SurfaceEvents {
public:
    virtual ~SurfaceEvents() = default;
    virtual void Click() {}
    virtual void DblClick() {}
    virtual void Change() {}
    virtual void Resize() {}
    virtual void Paint() {}
    virtual void GotFocus() {}
    virtual void LostFocus() {}
    virtual void KeyDown(std::int16_t& /*KeyCode*/, std::int16_t& /*Shift*/) {}
    virtual void KeyUp(std::int16_t& /*KeyCode*/, std::int16_t& /*Shift*/) {}
    virtual void KeyPress(std::int16_t& /*KeyAscii*/) {}
    virtual void MouseDown(std::int16_t& /*Button*/, std::int16_t& /*Shift*/, float& /*x*/, float& /*y*/) {}
    virtual void MouseMove(std::int16_t& /*Button*/, std::int16_t& /*Shift*/, float& /*x*/, float& /*y*/) {}
    virtual void MouseUp(std::int16_t& /*Button*/, std::int16_t& /*Shift*/, float& /*x*/, float& /*y*/) {}
};

} // namespace trelvo
