#pragma once
#include "trelvo/automation/TypeLibrary.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace trelvo {

/// What registering the library records for one class: enough for a host
/// to find the library that serves a class id or programmatic id, its type
/// library and its toolbox bitmap.
struct RegistrationRecord {
    Guid classId;
    std::string className;
    std::string progId;
    std::string versionIndependentProgId;
    /// The class is a control, to be offered in a form designer's toolbox.
    bool control = false;
    /// The library that serves the class (absolute path).
    std::string libraryPath;
    std::string threadingModel;
    /// The bitmap resource of the library shown in the toolbox.
    int toolboxBitmapId = 0;
    std::string version;

    Guid typeLibraryId;
    std::string typeLibraryVersion;
    std::uint32_t typeLibraryLocale = 0;
    std::string typeLibraryHelpString;

    /// The record as an INI text: a [Class] and a [TypeLib] section.
    std::string toText() const;
    /// Reads toText's form; fails with an I/O error naming `source` when a key is missing or malformed.
    static RegistrationRecord fromText(std::string_view text, const std::string& source = "registration record");

    bool operator==(const RegistrationRecord&) const = default;
};

/// The record of the class `Trelvoctl` served by this library.
RegistrationRecord trelvoctlRegistration();

/// The file that holds a class's record: `<registryRoot>/<class id>.ini`.
std::string registrationFile(const std::string& registryRoot, const Guid& classId);

/// Writes the record of every class of the library into `registryRoot` (a
/// directory, created when missing), one file per class, each written
/// atomically. Fails with the library's error type.
void registerServer(const std::string& registryRoot);

/// Removes what registerServer wrote into `registryRoot`; a record that is
/// not there is no error. Fails with the library's error type.
void unregisterServer(const std::string& registryRoot);

/// The record of a class under `registryRoot`, or none when it is not registered there.
std::optional<RegistrationRecord> readRegistration(const std::string& registryRoot, const Guid& classId);

/// The absolute path of the file this library was loaded from.
std::string libraryFilePath();

} // namespace trelvo
