#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace trelvo {

/// The name of a save's temporary file: `stem` (the file it will replace, or
/// its folder and nothing more when that name is too long) followed by
/// ".trelvo-tmp-", the saving process's id, '-' and `tag`. A temporary that a
/// killed save leaves behind is known by that name, and its process by the id.
std::string saveTemporaryName(const std::string& stem, unsigned long processId, std::string_view tag);

/// The id of the process that made the save temporary `fileName` (a name
/// without its folder), or nothing when the name is not one.
std::optional<unsigned long> saveTemporaryOwner(std::string_view fileName);

/// Whether the saver should look for stale temporaries in `folder` now: the
/// first time in a process, then at most once a minute, so that a sequence
/// of saves into one folder does not read the folder for each file.
bool staleTemporarySweepDue(const std::string& folder);

} // namespace trelvo
