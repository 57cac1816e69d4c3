#pragma once
#include <cstdint>

/// The library's four entry points, exported with C linkage under these
/// names so that a loader that opens `libtrelvo.so` (dlopen) can look them
/// up (dlsym) without knowing C++ name mangling. Each returns a 32-bit result
/// code: 0 for success, 1 for "no" (DllCanUnloadNow only), negative for a
/// failure (see trelvo::entry_code). No exception leaves an entry point.
///
/// A host that uses the factory handed out by DllGetClassObject links to the
/// library's C++ interface (ClassFactory.h); the factory's calls are virtual,
/// so they run the code of the library the pointer came from.

#define TRELVO_EXPORT __attribute__((visibility("default")))

extern "C" {

/// 0 when no object of the library is alive, so that the library may be
/// unloaded; 1 while any object lives.
TRELVO_EXPORT std::int32_t DllCanUnloadNow(void);

/// Hands out the class factory of the class named by `classId`, in the text
/// form "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}" (braces optional, any case).
/// On success `*factory` points to a `trelvo::ClassFactory` that lives as
/// long as the library. A class the library does not serve gives
/// entry_code::kClassNotAvailable and a null `*factory`; a null pointer
/// argument gives entry_code::kPointer.
TRELVO_EXPORT std::int32_t DllGetClassObject(const char* classId, void** factory);

/// Writes the registration record of every class of the library into the
/// directory `registryRoot` (created when missing): class id, programmatic
/// id, library path, type library id and version, toolbox bitmap, version
/// and threading model. A failure gives entry_code::kRegistrationFailed.
TRELVO_EXPORT std::int32_t DllRegisterServer(const char* registryRoot);

/// Removes what DllRegisterServer wrote into `registryRoot`; nothing there to
/// remove is success. A failure gives entry_code::kRegistrationFailed.
TRELVO_EXPORT std::int32_t DllUnregisterServer(const char* registryRoot);

} // extern "C"

namespace trelvo::entry_code {
inline constexpr std::int32_t kOk = 0;
inline constexpr std::int32_t kFalse = 1;
inline constexpr std::int32_t kPointer = static_cast<std::int32_t>(0x80004003u);
inline constexpr std::int32_t kUnexpected = static_cast<std::int32_t>(0x8000FFFFu);
inline constexpr std::int32_t kClassNotAvailable = static_cast<std::int32_t>(0x80040111u);
inline constexpr std::int32_t kRegistrationFailed = static_cast<std::int32_t>(0x80040201u);
} // namespace trelvo::entry_code
