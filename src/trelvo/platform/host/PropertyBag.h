#pragma once
#include "trelvo/platform/basics/Variant.h"

#include <map>
#include <string>
#include <string_view>

namespace trelvo {

/// The container's store of design-time properties.
class PropertyBag {
public:
    virtual ~PropertyBag() = default;
    /// The stored value, or `defaultValue` when none is stored.
    virtual Variant ReadProperty(std::string_view name, const Variant& defaultValue) = 0;
    /// Stores a value; a bag may leave out a value equal to its default.
    virtual void WriteProperty(std::string_view name, const Variant& value, const Variant& defaultValue) = 0;
};

/// A bag in memory that leaves out values equal to their default (compared as numbers).
class MemoryPropertyBag : public PropertyBag {
public:
    Variant ReadProperty(std::string_view name, const Variant& defaultValue) override;
    void WriteProperty(std::string_view name, const Variant& value, const Variant& defaultValue) override;

    const std::map<std::string, Variant, std::less<>>& values() const { return m_values; }
    void set(std::string_view name, Variant value) { m_values[std::string(name)] = std::move(value); }
    void clear() { m_values.clear(); }

private:
    std::map<std::string, Variant, std::less<>> m_values;
};

/// True when a value equals its default, numbers compared as numbers.
bool equalsDefault(const Variant& value, const Variant& defaultValue);

} // namespace trelvo
