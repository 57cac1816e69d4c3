/*
 * Replays a chart onto a second control whose chart surface draws into a recording device, then
 * returns the calls of its last full redraw. The source's properties travel through a property
 * bag, and its figure and view through the public methods.
 */
#include "trelvo/control/ChartRecording.h"

#include "trelvo/control/Trelvoctl.h"
#include "trelvo/platform/host/HeadlessHost.h"
#include "trelvo/platform/host/PropertyBag.h"

namespace trelvo {

ChartRecording recordChart(Trelvoctl& source)
{
    Surface& chart = source.PictWChart();
    const int inner = chart.innerWidthPixels(), innerHeight = chart.innerHeightPixels();
    const int border = source.BorderStyle() != 0 ? 1 : 0;

    RecordingDevice* device = nullptr;
    HeadlessHost host([&device](SurfaceRole role) -> std::unique_ptr<PixelDevice> {
        if (role != SurfaceRole::Chart)
            return std::make_unique<RecordingDevice>();
        auto d = std::make_unique<RecordingDevice>();
        // The surface owns the device; this pointer holds only while copy lives.
        device = d.get();
        return d;
    });
    // The border is added on both sides: 300 inner pixels with a border of 1 at 15 twips per pixel
    // give 4530 twips.
    host.setControlSize((inner + 2 * border) * host.twipsPerPixelX(), (innerHeight + 2 * border) * host.twipsPerPixelY());
    Trelvoctl copy(host);
    MemoryPropertyBag bag;
    source.WriteProperties(bag);
    copy.ReadProperties(bag);
    copy.Show();
    copy.Resize();
    // Stored only by a restore; as their host, apply them.
    copy.setBackColor(source.BackColor());
    // Points go in first and in slot order, because the segments name them by index.
    const Figure& t = source.figure();
    for (int i = 1; i <= t.pointCount(); ++i) {
        const Point3D& p = t.point(i);
        copy.AddPoint3D(p.x, p.y, p.z, p.width, p.color);
    }
    for (int i = 1; i <= t.lineCount(); ++i) {
        const Segment3D& s = t.line(i);
        copy.AddLine3DbyPoints(s.p1, s.p2, s.width, s.color);
    }
    copy.Zoom(source.zoom());
    copy.showVector(source.panX(), source.panY());
    // Drops what the setup drew, so that the recording holds one redraw.
    device->calls.clear();
    copy.Show3D(kTrue);

    ChartRecording r;
    r.width = device->width() + 2 * border;
    r.height = device->height() + 2 * border;
    r.border = border;
    r.calls = std::move(device->calls);
    r.background = chart.picture();
    return r;
}

} // namespace trelvo
