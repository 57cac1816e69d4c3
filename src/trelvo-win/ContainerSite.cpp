/*
 * Carries the control's side of the talk with its container: in-place and UI activation, focus,
 * keys, saving and ambient user mode. The client site is the root, and the other interfaces are
 * queried from it. Activation goes client site, in-place, then UI, and is undone in reverse.
 * m_inPlace is set only while in-place active, and m_uiActive guards against repeated UI calls.
 */
#include "trelvo-win/ContainerSite.h"

#include <olectl.h>

#include <utility>

using Microsoft::WRL::ComPtr;

namespace trelvo::win {

// The old in-place site gets no notice from here, so a control that is still active must call
// deactivateInPlace first. A null site leaves the object detached.
void ContainerSite::setClientSite(IOleClientSite* site)
{
    m_document.Reset();
    m_frame.Reset();
    m_inPlace.Reset();
    m_uiActive = false;
    m_client = site;
}

bool ContainerSite::readUserMode() const
{
    ComPtr<IDispatch> ambients;
    if (!m_client || FAILED(m_client.As(&ambients)) || !ambients)
        return true;
    DISPPARAMS none{};
    VARIANT value;
    VariantInit(&value);
    const HRESULT hr = ambients->Invoke(DISPID_AMBIENT_USERMODE, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_PROPERTYGET,
                                        &none, &value, nullptr, nullptr);
    // Run mode is the answer whenever the container gives none: no site, no IDispatch, a failed
    // call, or a value that does not convert to a Boolean.
    bool userMode = true;
    if (SUCCEEDED(hr) && SUCCEEDED(VariantChangeType(&value, &value, 0, VT_BOOL)))
        userMode = value.boolVal != VARIANT_FALSE;
    VariantClear(&value);
    return userMode;
}

HRESULT ContainerSite::activateInPlace(HWND parent, const RECT* position, Placement& placement)
{
    if (!m_client)
        return E_UNEXPECTED;
    ComPtr<IOleInPlaceSite> site;
    if (FAILED(m_client.As(&site)) || !site)
        return E_NOINTERFACE;
    if (site->CanInPlaceActivate() != S_OK)
        return E_FAIL;
    const HRESULT hr = site->OnInPlaceActivate();
    if (FAILED(hr))
        return hr;
    // Stored only once the site has accepted the activation. From here on each failure goes
    // through deactivateInPlace, which needs this pointer to balance OnInPlaceActivate.
    m_inPlace = site;

    HWND window = nullptr;
    if (FAILED(site->GetWindow(&window)) || !window)
        window = parent;
    OLEINPLACEFRAMEINFO frameInfo{};
    frameInfo.cb = sizeof frameInfo;
    RECT at{}, clip{};
    m_frame.Reset();
    m_document.Reset();
    const bool told = SUCCEEDED(site->GetWindowContext(m_frame.GetAddressOf(), m_document.GetAddressOf(), &at, &clip,
                                                       &frameInfo));
    // Without a window context the caller's rectangle serves as both position and clip; with
    // neither, there is no place to put the control.
    if (!told) {
        if (!position) {
            deactivateInPlace();
            return E_INVALIDARG;
        }
        at = clip = *position;
    }
    if (!window) {
        deactivateInPlace();
        return E_UNEXPECTED;
    }
    placement.parent = window;
    placement.position = at;
    placement.clip = clip;
    return S_OK;
}

void ContainerSite::activateUi(IOleInPlaceActiveObject& active)
{
    if (!m_inPlace || m_uiActive)
        return;
    // Marked first: the site may ask the control back while it takes the news.
    m_uiActive = true;
    m_inPlace->OnUIActivate();
    // The control has no tools: it asks for no border space.
    if (m_frame) {
        m_frame->SetActiveObject(&active, nullptr);
        m_frame->SetBorderSpace(nullptr);
    }
    if (m_document) {
        m_document->SetActiveObject(&active, nullptr);
        m_document->SetBorderSpace(nullptr);
    }
}

void ContainerSite::deactivateUi()
{
    if (!m_uiActive)
        return;
    // Cleared before the calls out, so a container that calls back into deactivateUi finds nothing
    // left to do.
    m_uiActive = false;
    if (m_document)
        m_document->SetActiveObject(nullptr, nullptr);
    if (m_frame)
        m_frame->SetActiveObject(nullptr, nullptr);
    if (m_inPlace)
        m_inPlace->OnUIDeactivate(FALSE);
}

void ContainerSite::deactivateInPlace()
{
    // The UI state ends first, because it still needs the document, frame and site pointers
    // dropped below.
    deactivateUi();
    // The references go before the site hears of it: it may let the control go.
    ComPtr<IOleInPlaceSite> site = std::move(m_inPlace);
    m_document.Reset();
    m_frame.Reset();
    if (site)
        site->OnInPlaceDeactivate();
}

void ContainerSite::focusChanged(bool gained)
{
    ComPtr<IOleControlSite> site;
    if (m_client && SUCCEEDED(m_client.As(&site)) && site)
        site->OnFocus(gained ? TRUE : FALSE);
}

HRESULT ContainerSite::translateAccelerator(MSG& message)
{
    ComPtr<IOleControlSite> site;
    if (!m_client || FAILED(m_client.As(&site)) || !site)
        return S_FALSE;
    // A negative key state means the key is down. The bits are 1 for Shift, 2 for Ctrl and 4 for
    // Alt, so Ctrl+Shift gives 3.
    const DWORD modifiers = (GetKeyState(VK_SHIFT) < 0 ? 1 : 0) | (GetKeyState(VK_CONTROL) < 0 ? 2 : 0)
                            | (GetKeyState(VK_MENU) < 0 ? 4 : 0);
    // Anything but S_OK, errors included, becomes S_FALSE, which tells the caller that the site
    // did not take the key.
    return site->TranslateAccelerator(&message, modifiers) == S_OK ? S_OK : S_FALSE;
}

void ContainerSite::saveObject()
{
    if (m_client)
        m_client->SaveObject();
}

void ContainerSite::showObject()
{
    if (m_client)
        m_client->ShowObject();
}

} // namespace trelvo::win
