// A figure file drawn by the core alone (the headless host over the raster
// device) into a Windows bitmap: the same steps as `trelvo render`, with no
// Qt library in the process. The end-to-end tests compare its pixels with
// the program's and the widget's.
//   trelvo-headless-render FIGURE OUT.bmp WIDTHxHEIGHT [--border] [--perspective] [--axis-names]
#include "trelvo/control/Trelvoctl.h"
#include "trelvo/platform/host/HeadlessHost.h"
#include "trelvo/platform/raster/RasterDevice.h"

#include <cstdio>
#include <exception>
#include <memory>
#include <string>

using namespace trelvo;

int main(int argc, char** argv)
{
    int width = 0, height = 0;
    if (argc < 4 || std::sscanf(argv[3], "%dx%d", &width, &height) != 2) {
        std::fprintf(stderr, "usage: %s FIGURE OUT.bmp WIDTHxHEIGHT [--border] [--perspective] [--axis-names]\n", argv[0]);
        return 2;
    }
    bool border = false, perspective = false, axisNames = false;
    for (int i = 4; i < argc; ++i) {
        const std::string a = argv[i];
        border = border || a == "--border";
        perspective = perspective || a == "--perspective";
        axisNames = axisNames || a == "--axis-names";
    }
    try {
        HeadlessHost host([](SurfaceRole) { return std::make_unique<RasterDevice>(); });
        host.setControlSize(width * host.twipsPerPixelX(), height * host.twipsPerPixelY());
        Trelvoctl control(host);
        control.InitProperties();
        if (!border)
            control.setBorderStyle(0);
        control.Show();
        control.Resize();
        const std::string problem = control.loadFigureReport(argv[1], kTrue);
        if (!problem.empty()) {
            std::fprintf(stderr, "%s: %s\n", argv[1], problem.c_str());
            return 1;
        }
        if (perspective)
            control.setIsPerspective(kTrue);
        if (axisNames)
            control.setShow3DaxesNames(kTrue);
        control.Show3D(kTrue);
        host.savePicture(control.PictWChart().device().snapshot(), argv[2]);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
