#pragma once
#include "trelvo/platform/host/PropertyBag.h"

#include <windows.h>
#include <ocidl.h>

namespace trelvo::win {

/// A container's IPropertyBag as the control's property bag. A value the
/// bag does not hold reads as the default; a value equal to its default is
/// left out unless every property is to be saved. A bag's failure, or a
/// value of no automation type the control reads, fails as the library's error.
class ComPropertyBag final : public PropertyBag {
public:
    ComPropertyBag(IPropertyBag& bag, IErrorLog* log, bool saveAll = false)
        : m_bag(bag), m_log(log), m_saveAll(saveAll)
    {
    }

    Variant ReadProperty(std::string_view name, const Variant& defaultValue) override;
    void WriteProperty(std::string_view name, const Variant& value, const Variant& defaultValue) override;

private:
    IPropertyBag& m_bag;
    IErrorLog* m_log;
    bool m_saveAll;
};

} // namespace trelvo::win
