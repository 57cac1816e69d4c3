#pragma once
#include "trelvo/platform/basics/Types.h"

#include <cstdint>
#include <string>
#include <variant>

namespace trelvo {

/// A truth value as a variant holds it (kept apart from int16 so a bag or a
/// dispatch can tell a Boolean from a number).
struct Bool16 {
    Flag16 value = kFalse;
    bool operator==(const Bool16&) const = default;
};

enum class VarType { Empty, Int16, Int32, Single, Double, String, Bool };

/// An automation value: empty, int16, int32, single, double, string or Boolean.
class Variant {
public:
    Variant() = default;
    Variant(std::int16_t v) : m_value(v) {}
    Variant(std::int32_t v) : m_value(v) {}
    Variant(float v) : m_value(v) {}
    Variant(double v) : m_value(v) {}
    Variant(std::string v) : m_value(std::move(v)) {}
    Variant(const char* v) : m_value(std::string(v)) {}
    Variant(Bool16 v) : m_value(v) {}

    VarType type() const { return static_cast<VarType>(m_value.index()); }
    bool isEmpty() const { return type() == VarType::Empty; }

    /// Conversions as the automation runtime makes them: numbers convert to
    /// each other (rounding halves to even), numeric strings to numbers,
    /// anything else is a type mismatch, a value out of range an overflow.
    double toDouble() const;
    float toSingle() const;
    std::int16_t toInt16() const;
    std::int32_t toInt32() const;
    Flag16 toFlag16() const;
    std::string toString() const;

    bool operator==(const Variant&) const = default;

private:
    std::variant<std::monostate, std::int16_t, std::int32_t, float, double, std::string, Bool16> m_value;
};

} // namespace trelvo
