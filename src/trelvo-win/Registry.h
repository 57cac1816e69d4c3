#pragma once
#include <windows.h>

namespace trelvo::win {

/// Registers the library as the server of `Trelvoctl`: the class with its
/// programmatic ids, the library file and its threading model, the control
/// keys (Control, ToolboxBitmap32, MiscStatus, Version) and the type
/// library. The class is not marked safe for scripting or initialisation:
/// it writes files a page could name. On failure nothing stays registered.
HRESULT registerControl();

/// Removes everything registerControl wrote; what is not there is no error.
HRESULT unregisterControl();

} // namespace trelvo::win
