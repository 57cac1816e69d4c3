#pragma once
#include <windows.h>
#include <oleidl.h>

namespace trelvo::win {

/// How a container treats the control's content: it is drawn at its own
/// size, cannot be linked into, lives in place and is active whenever it is
/// visible, and wants its client site before anything else.
inline constexpr DWORD kMiscStatus = OLEMISC_RECOMPOSEONRESIZE | OLEMISC_CANTLINKINSIDE | OLEMISC_INSIDEOUT
                                     | OLEMISC_ACTIVATEWHENVISIBLE | OLEMISC_SETCLIENTSITEFIRST;

/// Registers the library as the server of `Trelvoctl`: the class with its
/// programmatic ids, the library file and its threading model, the control
/// keys (Control, ToolboxBitmap32, MiscStatus, Version) and the type
/// library. The class is not marked safe for scripting or initialisation:
/// it writes files a page could name. On failure nothing stays registered.
HRESULT registerControl();

/// Removes everything registerControl wrote; what is not there is no error.
HRESULT unregisterControl();

} // namespace trelvo::win
