#include "trelvo/control/Trelvoctl.h"

#include "trelvo/automation/MemberTable.h"
#include "trelvo/control/TrelvoctlPrivate.h"

// A new instance's values are the member table's defaults.
namespace trelvo {

void Trelvoctl::InitProperties()
{
    // Straight into the fields first, with no effect and no notification;
    // then what a new instance takes through its set (the border).
    for (const InitBy by : {InitBy::Field, InitBy::Setter})
        for (const MemberEntry& m : trelvoctlMembers())
            if (m.hasDefault() && m.initBy == by)
                (by == InitBy::Field ? m.store : m.put)(*this, m.defaultValue.toVariant());
    if (ChangeListener* listener = changeListener())
        listener->propertiesReplaced();
}

void Trelvoctl::resetView()
{
    showVector(-panX(), -panY());
    d->resetZoom();
    for (const MemberEntry& m : trelvoctlMembers())
        if (m.hasDefault() && (m.notices & (ViewValue::Angles | ViewValue::Distances)) != 0)
            m.put(*this, m.defaultValue.toVariant());
    Show3D(kTrue);
}

} // namespace trelvo
