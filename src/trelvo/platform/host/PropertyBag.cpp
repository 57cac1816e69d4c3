/*
 * Keeps a sparse store in memory: writing a value equal to its default erases the entry, and
 * reading an absent name returns the default the caller passes in.
 */
#include "trelvo/platform/host/PropertyBag.h"

#include "trelvo/platform/basics/Error.h"

namespace trelvo {

bool equalsDefault(const Variant& value, const Variant& defaultValue)
{
    bool valueText = value.type() == VarType::String;
    bool defaultText = defaultValue.type() == VarType::String;
    // Text matches only text, so the string "1" never equals the number 1 and is stored.
    if (valueText || defaultText)
        return valueText && defaultText && value.toString() == defaultValue.toString();
    try {
        return value.toDouble() == defaultValue.toDouble();
    } catch (const Error&) {
        // A value without a number counts as different.
        return false;
    }
}

Variant MemoryPropertyBag::ReadProperty(std::string_view name, const Variant& defaultValue)
{
    auto it = m_values.find(name);
    return it == m_values.end() ? defaultValue : it->second;
}

void MemoryPropertyBag::WriteProperty(std::string_view name, const Variant& value, const Variant& defaultValue)
{
    if (equalsDefault(value, defaultValue))
        m_values.erase(std::string(name));
    else
        m_values[std::string(name)] = value;
}

} // namespace trelvo
