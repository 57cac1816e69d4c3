// The type library's IDL, which widl compiles into the binary type library
// and the interfaces' C++ header.
#include "Emitter.h"

namespace trelvo::members {

const Emitter& idlEmitter()
{
    static const Emitter e{
        "idl",
        {"the type library's IDL"},
        [] { return std::vector<std::string>{writeIdl(trelvoTypeLibrary())}; },
    };
    return e;
}

} // namespace trelvo::members
