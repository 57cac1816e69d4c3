#pragma once
#include "trelvo/platform/host/Host.h"
#include "trelvo/platform/host/Picture.h"
#include "trelvo/platform/host/SurfaceWindow.h"

namespace trelvo {

/// The picture of the whole window, border included, as the screen shows it:
/// the window's rectangle from the host, then that area grabbed from the
/// window's own device context.
Picture grabWindowImage(Host& host, SurfaceWindow& window);

} // namespace trelvo
