#include "trelvo/platform/basics/Variant.h"

#include "trelvo/platform/basics/Checked.h"
#include "trelvo/platform/basics/Error.h"
#include "trelvo/platform/basics/Numbers.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace trelvo {

namespace {

double parseNumber(const std::string& s)
{
    std::size_t b = s.find_first_not_of(" \t");
    std::size_t e = s.find_last_not_of(" \t");
    // Empty or blank text is a mismatch, whereas an Empty variant converts to 0.
    if (b == std::string::npos)
        throw Error(ErrorCategory::TypeMismatch, "Type mismatch: '" + s + "' is not a number");
    std::string t = s.substr(b, e - b + 1);
    if (t == "True" || t == "true")
        return -1;
    if (t == "False" || t == "false")
        return 0;
    double v = 0;
    const char* first = t.data();
    // fromChars takes no leading '+', so it is stepped over here.
    if (*first == '+')
        ++first;
    auto [ptr, ec] = fromChars(first, t.data() + t.size(), v);
    // The whole text must be consumed, so "12abc" fails; "inf" and "nan" parse but are refused as
    // not finite.
    if (ec != std::errc() || ptr != t.data() + t.size() || !std::isfinite(v))
        throw Error(ErrorCategory::TypeMismatch, "Type mismatch: '" + s + "' is not a number");
    return v;
}

} // namespace

double Variant::toDouble() const
{
    // type() is the index of the held alternative, so VarType and the std::variant's list must
    // keep the same order.
    switch (type()) {
    case VarType::Empty: return 0;
    case VarType::Int16: return std::get<std::int16_t>(m_value);
    case VarType::Int32: return std::get<std::int32_t>(m_value);
    case VarType::Single: return std::get<float>(m_value);
    case VarType::Double: return std::get<double>(m_value);
    case VarType::String: return parseNumber(std::get<std::string>(m_value));
    case VarType::Bool: return std::get<Bool16>(m_value).value;
    }
    return 0;
}

float Variant::toSingle() const
{
    double d = toDouble();
    if (std::isfinite(d) && std::fabs(d) > 3.402823466e38)
        throw Error(ErrorCategory::Overflow, "Overflow: value does not fit a single");
    return static_cast<float>(d);
}

std::int16_t Variant::toInt16() const
{
    if (type() == VarType::Int16)
        return std::get<std::int16_t>(m_value);
    if (type() == VarType::Bool)
        return std::get<Bool16>(m_value).value;
    // Halves go to even: 2.5 gives 2 and 3.5 gives 4, while 32767.5 rounds to 32768 and overflows.
    return roundToInt<std::int16_t>(toDouble(), "Conversion to Integer");
}

std::int32_t Variant::toInt32() const
{
    if (type() == VarType::Int32)
        return std::get<std::int32_t>(m_value);
    return roundToInt<std::int32_t>(toDouble(), "Conversion to Long");
}

Flag16 Variant::toFlag16() const
{
    if (type() == VarType::Bool)
        return std::get<Bool16>(m_value).value;
    double d = toDouble();
    // Nothing is rounded first, so 0.4 is True although toInt16 makes it 0.
    return d != 0 ? kTrue : kFalse;
}

std::string Variant::toString() const
{
    switch (type()) {
    case VarType::Empty: return {};
    case VarType::String: return std::get<std::string>(m_value);
    case VarType::Bool: return std::get<Bool16>(m_value).value ? "True" : "False";
    case VarType::Int16: return std::to_string(std::get<std::int16_t>(m_value));
    case VarType::Int32: return std::to_string(std::get<std::int32_t>(m_value));
    case VarType::Single:
    case VarType::Double: {
        // The shortest text of a double takes about 24 characters at most, so the buffer suffices
        // and the error code can be ignored.
        char buf[64];
        double d = toDouble();
        auto [p, ec] = toChars(buf, buf + sizeof buf, d);
        (void)ec;
        return std::string(buf, p);
    }
    }
    return {};
}

} // namespace trelvo
