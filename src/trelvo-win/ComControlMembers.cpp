// The slots of `_Trelvoctl`: each calls the control's member of the same
// name on the shown control; an error the control raises comes back as its
// result code with the thread's error object set.
#include "trelvo-win/ComControl.h"

#include "trelvo-win/ComVariant.h"
#include "trelvo/control/Trelvoctl.h"

namespace trelvo::win {

namespace {

// Every by-reference parameter must name a variable.
template <typename... T>
bool given(T*... p)
{
    // The fold stops at the first null pointer, so given(x, y) with a null y is false. The slots
    // below run it before they build the call, because their lambdas dereference the pointers with
    // no further test.
    return (... && (p != nullptr));
}

// The cast changes the type and does not normalise the value: -1 comes out as -1, which is
// VARIANT_TRUE, and 0 as VARIANT_FALSE. Code that needs exactly one of these two values must get
// it from the control.
VARIANT_BOOL flag(Flag16 v)
{
    return static_cast<VARIANT_BOOL>(v);
}

// A string result: a new BSTR, which the caller frees.
BSTR newBstr(const std::string& s)
{
    BSTR b = toBstr(s);
    if (!b)
        throw std::bad_alloc();
    return b;
}

} // namespace

#include "ComControlSlotDefinitions.inc"

} // namespace trelvo::win
