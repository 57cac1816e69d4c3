/*
 * Grabs a window's image by turning its rectangle into a width and height measured from the
 * origin.
 */
#include "trelvo/io/WindowCapture.h"

namespace trelvo {

Picture grabWindowImage(Host& host, SurfaceWindow& window)
{
    int left = 0, top = 0, right = 0, bottom = 0;
    host.windowRect(window, left, top, right, bottom);
    return host.grabDeviceArea(window, false, 0, 0, right - left, bottom - top);
}

} // namespace trelvo
