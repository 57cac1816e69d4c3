#pragma once
#include "trelvo/control/Trelvoctl.h"
#include "trelvo/platform/HeadlessHost.h"
#include "trelvo/platform/Error.h"
#include "trelvo/platform/RecordingDevice.h"

#include <cmath>

#include <algorithm>
#include <memory>

namespace trelvo::testing {

/// A shown control on a headless host with a recording device.
struct ShownControl {
    HeadlessHost host;
    std::unique_ptr<Trelvoctl> control;

    ShownControl()
    {
        host.setControlSize(400 * 15, 300 * 15);
        control = std::make_unique<Trelvoctl>(host);
        control->InitProperties();
        control->Show();
        control->Resize();
    }
    Trelvoctl& c() { return *control; }
    RecordingDevice& rec() { return static_cast<RecordingDevice&>(control->PictWChart().device()); }
    int count(RecordingDevice::Op op)
    {
        auto& calls = rec().calls;
        return static_cast<int>(std::count_if(calls.begin(), calls.end(), [op](const auto& k) { return k.op == op; }));
    }
};

} // namespace trelvo::testing
