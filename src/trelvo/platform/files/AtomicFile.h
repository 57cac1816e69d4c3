#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace trelvo {

/// The steps of an atomic write, for fault injection in tests.
enum class WriteStep { Open, Write, Flush, Rename };

/// Writes the whole content to a temporary file beside `path`, flushes it to
/// disk and renames it into place. On any failure the temporary file is
/// removed, an I/O, path or file error is thrown, and an earlier file at
/// `path` stays as it was.
void writeFileAtomically(const std::string& path, std::string_view content, const char* operation);

/// Test hook: when set, called before each step; returning true makes that step fail.
void setWriteFaultHook(std::function<bool(WriteStep)> hook);
/// Whether the hook makes `step` fail (the saver asks before each step).
bool writeFaultInjected(WriteStep step);

} // namespace trelvo
