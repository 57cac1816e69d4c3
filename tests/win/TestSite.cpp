/*
 * Plays the host for an ActiveX control under test, answering its calls and recording activations,
 * focus changes and offered keys for later checks. QueryInterface hands out the different
 * interfaces of one object. GetWindowContext passes that same object on as the frame, so
 * SetActiveObject lands here as well. Invoke answers the ambient UserMode from a flag the test can
 * change.
 */
#include "TestSite.h"

namespace trelvo::wintest {

HRESULT TestSite::QueryInterface(REFIID iid, void** out)
{
    if (!out)
        return E_POINTER;
    void* p = nullptr;
    // IUnknown and IOleWindow are bases by more than one route, so each id is tied to one cast.
    // IUnknown thus gives the same pointer every time, as COM identity demands.
    if (iid == IID_IUnknown || iid == IID_IOleClientSite)
        p = static_cast<IOleClientSite*>(this);
    else if (iid == IID_IOleWindow || iid == IID_IOleInPlaceSite)
        p = static_cast<IOleInPlaceSite*>(this);
    else if (iid == IID_IOleInPlaceUIWindow || iid == IID_IOleInPlaceFrame)
        p = static_cast<IOleInPlaceFrame*>(this);
    else if (iid == IID_IOleControlSite)
        p = static_cast<IOleControlSite*>(this);
    else if (iid == IID_IDispatch)
        p = static_cast<IDispatch*>(this);
    *out = p;
    if (!p)
        return E_NOINTERFACE;
    AddRef();
    return S_OK;
}

HRESULT TestSite::GetMoniker(DWORD, DWORD, IMoniker** moniker)
{
    *moniker = nullptr;
    return E_NOTIMPL;
}

HRESULT TestSite::GetContainer(IOleContainer** container)
{
    *container = nullptr;
    return E_NOINTERFACE;
}

HRESULT TestSite::GetWindow(HWND* window)
{
    *window = m_window;
    return S_OK;
}

HRESULT TestSite::OnInPlaceActivate()
{
    ++inPlaceActivations;
    return S_OK;
}

HRESULT TestSite::OnUIActivate()
{
    ++uiActivations;
    return S_OK;
}

HRESULT TestSite::GetWindowContext(IOleInPlaceFrame** frame, IOleInPlaceUIWindow** document, LPRECT position,
                                   LPRECT clip, LPOLEINPLACEFRAMEINFO info)
{
    *frame = static_cast<IOleInPlaceFrame*>(this);
    // The frame pointer goes out as an owned reference, which the caller releases.
    AddRef();
    *document = nullptr;
    *position = m_position;
    *clip = m_position;
    info->fMDIApp = FALSE;
    info->hwndFrame = m_window;
    info->haccel = nullptr;
    info->cAccelEntries = 0;
    return S_OK;
}

HRESULT TestSite::OnUIDeactivate(BOOL)
{
    ++uiDeactivations;
    return S_OK;
}

HRESULT TestSite::OnInPlaceDeactivate()
{
    ++inPlaceDeactivations;
    return S_OK;
}

HRESULT TestSite::SetActiveObject(IOleInPlaceActiveObject* object, LPCOLESTR)
{
    activeObject = object;
    return S_OK;
}

HRESULT TestSite::GetExtendedControl(IDispatch** control)
{
    *control = nullptr;
    return E_NOTIMPL;
}

HRESULT TestSite::TranslateAccelerator(MSG*, DWORD)
{
    ++keysOffered;
    // S_FALSE says the site did not handle the key, leaving it to the control.
    return S_FALSE;
}

HRESULT TestSite::OnFocus(BOOL gained)
{
    focusNotices.push_back(gained != FALSE);
    return S_OK;
}

HRESULT TestSite::GetTypeInfoCount(UINT* count)
{
    *count = 0;
    return S_OK;
}

HRESULT TestSite::Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS*, VARIANT* result, EXCEPINFO*, UINT*)
{
    if (id != DISPID_AMBIENT_USERMODE || !result)
        return DISP_E_MEMBERNOTFOUND;
    VariantInit(result);
    result->vt = VT_BOOL;
    // VARIANT_TRUE is -1, not 1, so the bool is translated rather than assigned.
    result->boolVal = userMode ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
}

} // namespace trelvo::wintest
