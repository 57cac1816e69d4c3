#pragma once
#include "trelvo/control/Trelvoctl.h"
#include "trelvo/platform/basics/Error.h"
#include "trelvo/platform/host/HeadlessHost.h"
#include "trelvo/platform/raster/RecordingDevice.h"
#include "trelvo/testing/TrelvoctlInternals.h"

#include <algorithm>
#include <memory>

namespace trelvo::testing {

using Internals = whitebox::TrelvoctlInternals;

/// A shown control on a headless host with manual timers: the control has
/// had InitProperties, Show and Resize. Its chart paints into a recording
/// device unless a device factory says otherwise (a QImageDevice for tests
/// that look at real pixels). Sizes are in pixels, at 15 twips per pixel.
struct ShownControl {
    HeadlessHost host;
    std::unique_ptr<Trelvoctl> control;

    explicit ShownControl(int widthPixels = 400, int heightPixels = 300, HeadlessHost::DeviceFactory factory = {})
        : host(std::move(factory))
    {
        host.setControlSize(widthPixels * 15, heightPixels * 15);
        recreate();
    }

    /// A new control on the same host (the old one goes first).
    void recreate()
    {
        control.reset();
        control = std::make_unique<Trelvoctl>(host);
        control->InitProperties();
        control->Show();
        control->Resize();
    }

    Trelvoctl& c() { return *control; }
    Surface& chart() { return control->PictWChart(); }

    const Figure& figure() { return control->figure(); }
    const ScreenPoint& screen(int i) { return control->screen(i); }

    // White-box access for tests that set up or inspect what no host may write.
    Point3D& pointRecord(int i) { return Internals::point(*control, i); }
    Segment3D& lineRecord(int i) { return Internals::line(*control, i); }
    Marks& marks() { return Internals::marks(*control); }
    RotationState& rotation() { return Internals::rotation(*control); }

    RecordingDevice& rec() { return static_cast<RecordingDevice&>(chart().device()); }
    int count(RecordingDevice::Op op)
    {
        const auto& calls = rec().calls;
        return static_cast<int>(std::count_if(calls.begin(), calls.end(), [op](const auto& k) { return k.op == op; }));
    }
    /// Drawing calls made from here on.
    void forgetCalls() { rec().calls.clear(); }
};

} // namespace trelvo::testing
