#pragma once
#include "trelvo/platform/basics/Error.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

namespace trelvo {

/// Checked arithmetic: a non-finite result is an overflow error, and so is a
/// conversion that does not fit its integer type.
inline double checkedValue(double v, const char* what)
{
    if (!std::isfinite(v))
        throw Error(ErrorCategory::Overflow, std::string(what) + ": overflow");
    return v;
}

inline double checkedDivide(double num, double den, const char* what)
{
    if (den == 0.0)
        throw Error(ErrorCategory::DivisionByZero, std::string(what) + ": division by zero");
    return checkedValue(num / den, what);
}

/// Round to nearest, halves to even, into an integer type; out of range is an overflow.
template <typename Int>
Int roundToInt(double v, const char* what)
{
    if (!std::isfinite(v))
        throw Error(ErrorCategory::Overflow, std::string(what) + ": overflow");
    double r = std::nearbyint(v); // default rounding mode: to nearest, ties to even
    if (r < static_cast<double>(std::numeric_limits<Int>::min())
        || r > static_cast<double>(std::numeric_limits<Int>::max()))
        throw Error(ErrorCategory::Overflow, std::string(what) + ": overflow");
    return static_cast<Int>(r);
}

} // namespace trelvo
