#include "trelvo/control/Trelvoctl.h"

#include "trelvo/automation/MemberTable.h"
#include "trelvo/platform/basics/Error.h"

#include <string>

// The persisted properties are the member table's: its order, keys and defaults.
namespace trelvo {

void Trelvoctl::WriteProperties(PropertyBag& PropBag)
{
    for (const MemberEntry* p : trelvoctlPersistedProperties())
        PropBag.WriteProperty(p->name, p->get(*this), p->defaultValue.toVariant());
}

void Trelvoctl::ReadProperties(PropertyBag& PropBag)
{
    // Straight into the fields: no setter, no redraw, no notification; Show applies them.
    for (const MemberEntry* p : trelvoctlPersistedProperties()) {
        const Variant v = PropBag.ReadProperty(p->name, p->defaultValue.toVariant());
        try {
            p->store(*this, v);
        } catch (const Error& e) {
            throw Error(e.category(), std::string("ReadProperties: ") + p->name + ": " + e.what());
        }
    }
    if (ChangeListener* listener = changeListener())
        listener->propertiesReplaced();
}

} // namespace trelvo
