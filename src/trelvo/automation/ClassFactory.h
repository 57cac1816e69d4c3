#pragma once
#include "trelvo/automation/TrelvoctlObject.h"
#include "trelvo/automation/TypeLibrary.h"

#include <memory>

namespace trelvo {

class Host;

/// The class factory of `Trelvoctl`, the one class of the library, as
/// `DllGetClassObject` hands it out. Its calls are virtual, so a pointer
/// obtained from a loaded library runs that library's code.
class ClassFactory {
public:
    /// The library's factory; it lives as long as the library is loaded.
    static ClassFactory& instance();

    virtual ~ClassFactory() = default;
    /// The class the factory creates.
    virtual const Guid& classId() const = 0;
    /// A new object whose control runs on `host`.
    virtual std::unique_ptr<TrelvoctlObject> createInstance(Host& host) = 0;
    /// The number of the library's objects alive.
    virtual int objectCount() const = 0;
};

/// True only while no object of the library (a TrelvoctlObject) is alive;
/// a `Trelvoctl` a host constructs itself is the host's own and not counted.
bool canUnloadNow();

} // namespace trelvo
