#pragma once
#include <algorithm>
#include <cstddef>
#include <new>
#include <system_error>
#include <thread>
#include <vector>

namespace trelvo::app {

/// Adds up to `count` threads to `threads`, the i-th running run(i). A
/// process short of threads, or of memory for their stacks, gets fewer or
/// none: those that started are kept (never dropped still running), and the
/// caller does the rest of the work itself.
template <typename Run>
void startThreads(std::vector<std::thread>& threads, int count, const Run& run)
{
    try {
        threads.reserve(threads.size() + static_cast<std::size_t>(std::max(count, 0)));
        for (int i = 0; i < count; ++i)
            threads.emplace_back(run, i);
    } catch (const std::system_error&) {
    } catch (const std::bad_alloc&) {
    }
}

} // namespace trelvo::app
