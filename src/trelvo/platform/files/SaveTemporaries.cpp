/*
 * Builds and parses the names of save temporaries and limits how often a folder is searched for
 * old ones. The parser expects the layout the builder writes, with a tag of ASCII letters and
 * digits, so the two must change together. The sweep check shares a table of folders between
 * threads behind a mutex.
 */
#include "trelvo/platform/files/SaveTemporaries.h"

#include <chrono>
#include <map>
#include <mutex>

namespace trelvo {

namespace {

constexpr std::string_view kMark = ".trelvo-tmp-";
constexpr std::size_t kMaxIdDigits = 10;

bool isTagCharacter(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

} // namespace

std::string saveTemporaryName(const std::string& stem, unsigned long processId, std::string_view tag)
{
    std::string name = stem;
    name += kMark;
    name += std::to_string(processId);
    name += '-';
    name += tag;
    return name;
}

std::optional<unsigned long> saveTemporaryOwner(std::string_view fileName)
{
    // The last mark counts, so a stem may hold one itself: "a.trelvo-tmp-5-x.trelvo-tmp-12-ab"
    // gives 12.
    const std::size_t mark = fileName.rfind(kMark);
    if (mark == std::string_view::npos)
        return std::nullopt;
    const std::string_view rest = fileName.substr(mark + kMark.size());
    const std::size_t dash = rest.find('-');
    if (dash == 0 || dash == std::string_view::npos || dash > kMaxIdDigits || dash + 1 == rest.size())
        return std::nullopt;
    unsigned long id = 0;
    for (const char c : rest.substr(0, dash)) {
        if (c < '0' || c > '9')
            return std::nullopt;
        id = id * 10 + static_cast<unsigned long>(c - '0');
    }
    for (const char c : rest.substr(dash + 1))
        if (!isTagCharacter(c))
            return std::nullopt;
    if (id == 0 || id > 0x7FFFFFFFul)
        return std::nullopt;
    return id;
}

bool staleTemporarySweepDue(const std::string& folder)
{
    using Clock = std::chrono::steady_clock;
    static std::mutex mutex;
    static std::map<std::string, Clock::time_point> lastSweep;
    const Clock::time_point now = Clock::now();
    std::lock_guard<std::mutex> lock(mutex);
    const auto [at, fresh] = lastSweep.try_emplace(folder, now);
    if (fresh)
        return true;
    // A refused call leaves the stored time alone: calls at 0, 40 and 70 seconds give true, false
    // and true.
    if (now - at->second < std::chrono::minutes(1))
        return false;
    at->second = now;
    return true;
}

} // namespace trelvo
