/*
 * Wraps the library's unload check, class factory and registration in functions with C linkage
 * that answer with result codes. The three that take arguments check their pointers first and turn
 * whatever is thrown into a code.
 */
#include "trelvo/automation/EntryPoints.h"

#include "trelvo/automation/ClassFactory.h"
#include "trelvo/automation/Registration.h"


using namespace trelvo;

extern "C" {

std::int32_t DllCanUnloadNow(void)
{
    return canUnloadNow() ? entry_code::kOk : entry_code::kFalse;
}

std::int32_t DllGetClassObject(const char* classId, void** factory)
{
    if (!factory)
        return entry_code::kPointer;
    *factory = nullptr;
    // The result is already null here, so each failure from this point on leaves the caller no
    // stale pointer.
    if (!classId)
        return entry_code::kPointer;
    try {
        ClassFactory& f = ClassFactory::instance();
        std::optional<Guid> id = Guid::parse(classId);
        // Text that does not parse and a well-formed id of another class get the same answer.
        if (!id || *id != f.classId())
            return entry_code::kClassNotAvailable;
        *factory = &f;
        return entry_code::kOk;
    } catch (...) {
        return entry_code::kUnexpected;
    }
}

std::int32_t DllRegisterServer(const char* registryRoot)
{
    if (!registryRoot)
        return entry_code::kPointer;
    try {
        registerServer(registryRoot);
        return entry_code::kOk;
    } catch (...) {
        return entry_code::kRegistrationFailed;
    }
}

std::int32_t DllUnregisterServer(const char* registryRoot)
{
    if (!registryRoot)
        return entry_code::kPointer;
    try {
        unregisterServer(registryRoot);
        return entry_code::kOk;
    } catch (...) {
        return entry_code::kRegistrationFailed;
    }
}

} // extern "C"
