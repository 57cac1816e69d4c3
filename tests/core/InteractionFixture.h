#pragma once
#include "ControlFixture.h"
#include "PointerInput.h"

#include <gtest/gtest.h>

#include <cctype>
#include <functional>
#include <string>
#include <vector>

namespace trelvo::testing {

/// The host's side: every event it hears, in order, and optional handlers.
struct EventLog : EventSink {
    std::vector<std::string> heard;
    std::function<void(double& x, double& y, double& z, std::int16_t& width, std::int32_t& color)> onPointSelected;
    std::function<void(double& x1, double& y1, double& z1, double& x2, double& y2, double& z2, std::int16_t& width,
                       std::int32_t& color)>
        onLineSelected;
    std::function<void()> onMouseDown, onMouseMove, onMouseUp, onKeyDown;

    void PointSelected(double& x, double& y, double& z, std::int16_t& width, std::int32_t& color) override
    {
        heard.push_back("PointSelected");
        if (onPointSelected)
            onPointSelected(x, y, z, width, color);
    }
    void LineSelected(double& x1, double& y1, double& z1, double& x2, double& y2, double& z2, std::int16_t& width,
                      std::int32_t& color) override
    {
        heard.push_back("LineSelected");
        if (onLineSelected)
            onLineSelected(x1, y1, z1, x2, y2, z2, width, color);
    }
    void MouseDown(std::int16_t&, std::int16_t&, float&, float&) override { hear("MouseDown", onMouseDown); }
    void MouseMove(std::int16_t&, std::int16_t&, float&, float&) override { hear("MouseMove", onMouseMove); }
    void MouseUp(std::int16_t&, std::int16_t&, float&, float&) override { hear("MouseUp", onMouseUp); }
    void KeyDown(std::int16_t&, std::int16_t&) override { hear("KeyDown", onKeyDown); }

private:
    void hear(const char* name, const std::function<void()>& then)
    {
        heard.push_back(name);
        if (then)
            then();
    }
};

using Heard = std::vector<std::string>;

/// Names a parameterised case after its `what`.
struct ByWhat {
    template <typename Param>
    std::string operator()(const ::testing::TestParamInfo<Param>& info) const
    {
        std::string n = info.param.what;
        for (char& ch : n)
            if (!std::isalnum(static_cast<unsigned char>(ch)))
                ch = '_';
        return n;
    }
};

/// A shown control whose chart is 400 x 400 pixels, with the host's side of
/// its events logged. useUnitBox() sets the chart's scale to -100..100 both
/// ways (y up), so that the two-pixel box is exactly 1 canvas unit each way
/// and one canvas unit is 2 pixels for the segment test. Hit tests use the
/// stored screen positions, which place() sets directly.
struct InteractionChart : ShownControl {
    EventLog log;

    explicit InteractionChart(HeadlessHost::DeviceFactory factory = {}) : ShownControl(400, 400, std::move(factory))
    {
        control->setEventSink(&log);
    }

    void useUnitBox() { chart().Scale(-100, 100, 100, -100); }

    /// Adds a point and puts its stored screen position at (x, y).
    void addPointAt(double x, double y, Color32 color = 0)
    {
        control->AddPoint3D(figure().pointCount() + 1, 0, 0, 1, color);
        place(figure().pointCount(), x, y);
    }
    void place(int i, double x, double y) { Internals::screen(*control).set(i, {x, y}); }
    void join(std::int16_t p1, std::int16_t p2, Color32 color = 0) { control->AddLine3DbyPoints(p1, p2, 1, color); }

    void press(float x, float y, std::int16_t button = 1) { trelvo::testing::pointerDown(*control, x, y, button); }
    void move(float x, float y, std::int16_t button = 0) { trelvo::testing::pointerMove(*control, x, y, button); }
    void release(float x, float y, std::int16_t button = 1) { trelvo::testing::pointerUp(*control, x, y, button); }
    void key(std::int16_t code, std::int16_t shift = 0) { control->PictWChart_KeyDown(code, shift); }

    Timer& gate() { return Internals::Timer3DMouseMoved(*control); }
    Flag16 held() { return Internals::rotation(*control).m_buttonHeld; }
    Flag16 rotating() { return Internals::rotation(*control).m_rotating; }
};

} // namespace trelvo::testing
