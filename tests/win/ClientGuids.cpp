// The identifiers of the type library, defined once for the client.
#include <initguid.h>

#include "TrelvoInterfaces.h"
