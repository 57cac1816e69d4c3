/*
 * Turns the member table into callable bindings for one control and passes them, with the
 * interface description, to the Dispatch base that serves the calls.
 */
#include "trelvo/automation/TrelvoctlDispatch.h"

#include "trelvo/automation/MemberTable.h"
#include "trelvo/control/Trelvoctl.h"

namespace trelvo {

namespace {

std::vector<Dispatch::Binding> bindingsOf(Trelvoctl& c)
{
    std::vector<Dispatch::Binding> b;
    for (const MemberEntry& m : trelvoctlMembers()) {
        if (!m.isProperty()) {
            // The closure copies the table's callable but holds the control by reference.
            b.push_back({m.name, MemberKind::Method, [&c, f = m.invoke](std::span<Variant> a) { return f(c, a); }});
            continue;
        }
        b.push_back({m.name, MemberKind::PropertyGet, [&c, f = m.get](std::span<Variant>) { return f(c); }});
        if (m.isWritable())
            b.push_back({m.name, MemberKind::PropertyPut, [&c, f = m.put](std::span<Variant> a) {
                             // The new value is the first argument, so a put needs at least one.
                             f(c, a[0]);
                             return Variant();
                         }});
    }
    return b;
}

} // namespace

TrelvoctlDispatch::TrelvoctlDispatch(Trelvoctl& control) : Dispatch(trelvoctlInterface(), bindingsOf(control)) {}

} // namespace trelvo
