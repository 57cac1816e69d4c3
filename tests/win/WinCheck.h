/*
 * Collects test cases while static objects are constructed and runs them later from one loop.
 * WIN_TEST registers a function in a shared list, the check macros add to a shared failure count,
 * and runAll compares that count before and after each case to judge it.
 */
#pragma once
// A few checks for the programs that run under Wine (there is no test
// framework built for Windows here): each case runs in order, failures are
// reported with file and line, and the exit status tells the result.
#include <cstdio>
#include <exception>
#include <sstream>
#include <string>
#include <vector>

namespace trelvo::wintest {

struct Case {
    const char* name;
    void (*run)();
};

inline std::vector<Case>& cases()
{
    // Built on first use, so a Register object in any source file finds the list ready whatever
    // the order of static initialization.
    static std::vector<Case> all;
    return all;
}

inline int& failures()
{
    static int n = 0;
    return n;
}

struct Register {
    Register(const char* name, void (*run)()) { cases().push_back({name, run}); }
};

inline bool check(bool ok, const char* what, const char* file, int line, const std::string& detail = {})
{
    if (!ok) {
        ++failures();
        std::fprintf(stderr, "%s:%d: failed: %s%s%s\n", file, line, what, detail.empty() ? "" : " -- ",
                     detail.c_str());
    }
    return ok;
}

template <typename A, typename B>
bool checkEqual(const A& a, const B& b, const char* what, const char* file, int line)
{
    // The operands are put into text only on a mismatch: 2 against 3 reports "got 2, expected 3".
    // Both types need an output operator.
    if (a == b)
        return true;
    std::ostringstream out;
    out << "got " << a << ", expected " << b;
    return check(false, what, file, line, out.str());
}

/// Runs every case; 0 when all passed.
inline int runAll()
{
    int failedCases = 0;
    for (const Case& c : cases()) {
        // A failed check does not stop its case, so three failures in one case raise the count by
        // three but failedCases by one.
        const int before = failures();
        std::printf("[ RUN  ] %s\n", c.name);
        // Flushed before the case runs, so its name is already out if the case crashes.
        std::fflush(stdout);
        try {
            c.run();
        } catch (const std::exception& e) {
            check(false, "no exception", c.name, 0, e.what());
        } catch (...) {
            check(false, "no exception", c.name, 0, "unknown exception");
        }
        const bool ok = failures() == before;
        failedCases += ok ? 0 : 1;
        std::printf("[ %s ] %s\n", ok ? " OK " : "FAIL", c.name);
        std::fflush(stdout);
    }
    std::printf("%zu cases, %d failed\n", cases().size(), failedCases);
    return failedCases == 0 ? 0 : 1;
}

} // namespace trelvo::wintest

// The function is declared first so that the registration can take its address; the last line is
// the head of the body that follows the macro.
#define WIN_TEST(name)                                                                                           \
    static void name();                                                                                          \
    static const trelvo::wintest::Register name##Registration(#name, name);                                      \
    static void name()

#define CHECK(cond) trelvo::wintest::check(static_cast<bool>(cond), #cond, __FILE__, __LINE__)
#define CHECK_EQ(a, b) trelvo::wintest::checkEqual((a), (b), #a " == " #b, __FILE__, __LINE__)
