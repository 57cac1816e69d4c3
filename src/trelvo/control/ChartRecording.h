#pragma once
#include "trelvo/platform/host/Picture.h"
#include "trelvo/platform/raster/RecordingDevice.h"

#include <memory>
#include <vector>

namespace trelvo {

class Trelvoctl;

/// One full redraw of a chart as the primitives the control draws on its
/// pixel device (in device pixels of the inner image), and what lies round
/// them: the window's size, its single-line border, the background picture.
/// What a platform replays as vectors (SVG, PDF).
struct ChartRecording {
    int width = 0, height = 0; ///< of the window, border included
    int border = 0;
    std::shared_ptr<const Picture> background;
    std::vector<RecordingDevice::Call> calls;
};

/// Draws `control`'s chart again, as it stands, into a recording device of
/// the same size: the same properties, figure, zoom and pan on a control of
/// its own, so the chart itself is not touched.
ChartRecording recordChart(Trelvoctl& control);

} // namespace trelvo
