#pragma once
#include "trelvo/automation/Dispatch.h"

#include <windows.h>
#include <oaidl.h>

#include <span>
#include <vector>

namespace trelvo::win {

/// IDispatch::Invoke through the core's late-bound dispatch, so that names,
/// ids, conversions, optional parameters and errors are those of every
/// platform. Each argument may be a value, a reference to a variable of the
/// declared type or a reference to a variant (what a script passes for a
/// variable); a changed in-out value goes back through the reference.
/// Parameters may be named by their position (0 for the first) and an
/// omitted optional one may be passed as DISP_E_PARAMNOTFOUND. An error the
/// control raises comes back as DISP_E_EXCEPTION with its code (0x800A0000
/// plus its number), description and source in the EXCEPINFO and in the
/// thread's error object for `iface`; a call the interface cannot take gives
/// the usual DISP_E_ result, with the argument's index for a type mismatch.
HRESULT invokeThrough(Dispatch& dispatch, REFGUID iface, DISPID id, WORD flags, DISPPARAMS* params,
                      VARIANT* result, EXCEPINFO* exception, UINT* argumentError);

/// The arguments of an event as a sink's Invoke takes them: each a reference
/// to a variable of the declared type that holds the control's value. What
/// a sink writes there goes back to the control's own variables.
class EventCall {
public:
    EventCall(const MemberDesc& event, std::span<VariantRef> args);
    ~EventCall();
    EventCall(const EventCall&) = delete;
    EventCall& operator=(const EventCall&) = delete;

    DISPPARAMS* params() { return &m_params; }
    /// Hands what the sinks changed back to the control.
    void writeBack();

private:
    /// A variable of each automation type an event passes.
    struct Slot {
        double r8 = 0;
        float r4 = 0;
        SHORT i2 = 0;
        LONG i4 = 0;
        VARIANT_BOOL flag = 0;
        BSTR text = nullptr;
        IDispatch* object = nullptr;
        bool live = false; // the sink writes the control's variable itself
    };

    std::span<VariantRef> m_args;
    std::vector<Slot> m_slots;
    std::vector<VARIANTARG> m_variants;
    DISPPARAMS m_params{};
};

} // namespace trelvo::win
