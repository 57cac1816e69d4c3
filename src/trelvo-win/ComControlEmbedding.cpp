// The control as an embedded object: the container's site, in-place and UI
// activation, the window's lifecycle messages, keys routed past the
// container's dialog navigation, drawing into a container's device context,
// and the container's ambient properties.
#include "trelvo-win/ComControl.h"

#include "trelvo-win/ErrorInfo.h"
#include "trelvo-win/PictureDrawing.h"
#include "trelvo-win/Registry.h"
#include "trelvo/control/Trelvoctl.h"
#include "trelvo/io/WindowCapture.h"

#include <olectl.h>

#include <cmath>

using Microsoft::WRL::ComPtr;

namespace trelvo::win {

namespace {

// HIMETRIC is 2540 to the inch, twips 1440.
LONG himetricFromTwips(double twips)
{
    // Rounds to the nearest whole unit: 1440 twips give 2540, and 15 twips (26.458) give 26.
    const double v = std::nearbyint(twips * 2540.0 / 1440.0);
    // Converting a double that LONG cannot hold is undefined, so NaN, infinities and magnitudes of
    // 2e9 or more become 0. The limit lies just inside LONG's 2147483647.
    return std::isfinite(v) && std::fabs(v) < 2e9 ? static_cast<LONG>(v) : 0;
}

double twipsFromHimetric(LONG himetric)
{
    // Not rounded, so a size that went out through himetricFromTwips comes back slightly off: 1000
    // twips become 1764 HIMETRIC, which read back as about 1000.06.
    return himetric * 1440.0 / 2540.0;
}

// The keys a container keeps for itself: Tab moves between its controls,
// system keys (Alt combinations, F10) work its menus.
bool containerKey(const MSG& message)
{
    if (message.message == WM_SYSKEYDOWN || message.message == WM_SYSKEYUP || message.message == WM_SYSCHAR)
        return true;
    return (message.message == WM_KEYDOWN || message.message == WM_KEYUP) && message.wParam == VK_TAB;
}

} // namespace

// --- The windows' notices ----------------------------------------------------

void ComControl::windowShown()
{
    ensureInitialized();
    // Set before Show runs, so a paint that arrives during Show already passes the check in
    // windowPainted.
    m_state = State::Shown;
    control().Show();
}

void ComControl::windowResized()
{
    // A size that arrives while the state is still Fresh is dropped; any later state lets Resize
    // run, shown or not.
    if (m_state != State::Fresh)
        control().Resize();
}

void ComControl::windowPainted()
{
    if (m_state == State::Shown)
        control().Paint();
}

void ComControl::windowFocused()
{
    control().GotFocus();
}

void ComControl::chartFocusChanged(bool hasFocus)
{
    // A control that takes the focus becomes the container's active object.
    if (hasFocus && m_host->userMode())
        activateUi();
    // Told after activateUi, so the site hears of a gained focus once UI activation has been
    // tried. A lost focus goes straight here and does not end UI activation by itself.
    m_site.focusChanged(hasFocus);
}

void ComControl::viewChanged()
{
    // The local reference keeps the sink alive through the call below, even when m_viewSink is
    // reset here or replaced by a SetAdvise made from inside the notice.
    ComPtr<IAdviseSink> sink = m_viewSink;
    if (!sink)
        return;
    // A one-time sink is dropped before it is notified. Resetting it afterwards would wipe out a
    // sink registered anew during OnViewChange.
    if (m_viewAdviseFlags & ADVF_ONLYONCE)
        m_viewSink.Reset();
    // The index -1 stands for the whole view.
    sink->OnViewChange(DVASPECT_CONTENT, -1);
}

// --- Activation ----------------------------------------------------------------

HRESULT ComControl::activate(bool ui, HWND parent, LPCRECT position)
{
    // The site comes first, because it supplies the parent window and the rectangles that the host
    // needs. A control that is already in-place active keeps its placement: parent and position
    // are then ignored, and a hidden window is just shown again.
    if (!m_site.inPlaceActive()) {
        ContainerSite::Placement placement;
        const HRESULT hr = m_site.activateInPlace(parent, position, placement);
        if (FAILED(hr))
            return hr;
        // Shown, then sized: the window's messages run Show and Resize.
        const HRESULT shown = guarded(IID_IOleObject, [&] {
            // Initialization comes before the window is attached and shown, so a failure in it is
            // caught before any window has moved to the container.
            ensureInitialized();
            m_host->attach(placement.parent);
            m_host->show(true);
            m_host->place(placement.position, placement.clip);
        });
        // Undoes the steps in reverse: the window leaves the container's parent first, then the
        // site ends the in-place session. Without this the site would stay active for a control
        // that reported failure.
        if (FAILED(shown)) {
            m_host->detach();
            m_site.deactivateInPlace();
            return shown;
        }
        m_site.showObject();
    } else if (!IsWindowVisible(m_host->window())) {
        m_host->show(true);
    }
    if (ui)
        activateUi();
    // activateUi returns no result, so S_OK here speaks for the in-place activation alone.
    return S_OK;
}

void ComControl::activateUi()
{
    // Focus notices lead back here through chartFocusChanged, so a control whose UI is already
    // active returns at once. Without in-place activation there is no session to build on, and the
    // call does nothing.
    if (!m_site.inPlaceActive() || m_site.uiActive())
        return;
    // The focus is moved after this call and only if it is outside the control's windows; a chart
    // that already has it, as when chartFocusChanged called, is left alone.
    m_site.activateUi(*this);
    // The active object has the focus: the control's window passes it on to the chart.
    if (!m_host->ownsWindow(GetFocus()))
        SetFocus(m_host->window());
}

void ComControl::setUserMode(bool userMode)
{
    m_host->setUserMode(userMode);
}

// --- IOleObject ------------------------------------------------------------------

HRESULT ComControl::SetClientSite(IOleClientSite* site)
{
    CallScope scope(*this);
    // The old site must be told of the deactivation, so this runs while m_site still holds it.
    // Setting the same site again leaves an active control as it is.
    if (m_site.inPlaceActive() && site != m_site.clientSite())
        InPlaceDeactivate();
    m_site.setClientSite(site);
    // User mode belongs to the site, so it is read afresh after each change, including a change to
    // null.
    setUserMode(m_site.readUserMode());
    return S_OK;
}

HRESULT ComControl::GetClientSite(IOleClientSite** site)
{
    // The caller gets its own reference and must release it. With no site set, the result is S_OK
    // and a null pointer.
    if (!site)
        return E_POINTER;
    *site = m_site.clientSite();
    if (*site)
        (*site)->AddRef();
    return S_OK;
}

HRESULT ComControl::SetHostNames(LPCOLESTR, LPCOLESTR)
{
    return S_OK;
}

HRESULT ComControl::Close(DWORD saveOption)
{
    CallScope scope(*this);
    // Both options save a changed control without asking the user; OLECLOSE_NOSAVE skips the save.
    // It happens before deactivation, while the in-place session is still intact.
    if ((saveOption == OLECLOSE_SAVEIFDIRTY || saveOption == OLECLOSE_PROMPTSAVE) && m_dirty)
        m_site.saveObject();
    // The window leaves the container's before the container's goes.
    InPlaceDeactivate();
    // Sent last, so sinks hear of the closing once the window has left the container. The holder
    // exists only after a first successful Advise.
    if (m_oleAdvise)
        m_oleAdvise->SendOnClose();
    return S_OK;
}

HRESULT ComControl::SetMoniker(DWORD, IMoniker*)
{
    return E_NOTIMPL;
}

HRESULT ComControl::GetMoniker(DWORD, DWORD, IMoniker** moniker)
{
    // The out pointer is cleared even though the call fails, so the caller is not left with a
    // stray value to release.
    if (moniker)
        *moniker = nullptr;
    return E_NOTIMPL;
}

HRESULT ComControl::InitFromData(IDataObject*, BOOL, DWORD)
{
    return E_NOTIMPL;
}

HRESULT ComControl::GetClipboardData(DWORD, IDataObject** data)
{
    if (data)
        *data = nullptr;
    return E_NOTIMPL;
}

HRESULT ComControl::DoVerb(LONG verb, LPMSG, IOleClientSite* activeSite, LONG, HWND parent, LPCRECT position)
{
    CallScope scope(*this);
    // The caller's site is adopted only when none is set. One set earlier stays, even if
    // activeSite differs.
    if (!m_site.clientSite() && activeSite)
        SetClientSite(activeSite);
    switch (verb) {
    // These three verbs all activate the UI as well, while OLEIVERB_INPLACEACTIVATE stops at the
    // in-place stage.
    case OLEIVERB_PRIMARY:
    case OLEIVERB_SHOW:
    case OLEIVERB_UIACTIVATE: return activate(true, parent, position);
    case OLEIVERB_INPLACEACTIVATE: return activate(false, parent, position);
    case OLEIVERB_HIDE:
        // Hiding ends UI activation but not in-place activation. A later activate therefore finds
        // the session open and takes its branch that just shows the window.
        UIDeactivate();
        m_host->show(false);
        return S_OK;
    case OLEIVERB_DISCARDUNDOSTATE: return S_OK;
    default:
        // An unknown verb of the object's own numbers does the primary one.
        if (verb > 0) {
            // Verb 1, for example, activates the control as verb 0 does but returns
            // OLEOBJ_S_INVALIDVERB, a success code that tells the caller the verb was not known. A
            // failed activation keeps its own code. Negative verbs not listed above, such as
            // OLEIVERB_OPEN, activate nothing and return E_NOTIMPL.
            const HRESULT hr = activate(true, parent, position);
            return FAILED(hr) ? hr : OLEOBJ_S_INVALIDVERB;
        }
        return E_NOTIMPL;
    }
}

HRESULT ComControl::EnumVerbs(IEnumOLEVERB** verbs)
{
    // OLE's registry helpers write their result without looking.
    if (!verbs)
        return E_POINTER;
    return OleRegEnumVerbs(CLSID_Trelvoctl, verbs);
}

HRESULT ComControl::Update()
{
    return S_OK;
}

HRESULT ComControl::IsUpToDate()
{
    return S_OK;
}

HRESULT ComControl::GetUserClassID(CLSID* id)
{
    return GetClassID(id);
}

HRESULT ComControl::GetUserType(DWORD form, LPOLESTR* type)
{
    if (!type)
        return E_POINTER;
    return OleRegGetUserType(CLSID_Trelvoctl, form, type);
}

HRESULT ComControl::SetExtent(DWORD aspect, SIZEL* size)
{
    if (aspect != DVASPECT_CONTENT)
        return DV_E_DVASPECT;
    if (!size)
        return E_POINTER;
    // Zero is accepted; only negative extents are refused.
    if (size->cx < 0 || size->cy < 0)
        return E_INVALIDARG;
    CallScope scope(*this);
    // An active control takes its size from the rectangles its site gives
    // (SetObjectRects): some sites pass extents that are not HIMETRIC.
    if (m_site.inPlaceActive())
        return S_OK;
    // The host keeps its size in twips, so 2540 by 1270 HIMETRIC sets 1440 by 720.
    return guarded(IID_IOleObject,
                   [&] { m_host->setControlSize(twipsFromHimetric(size->cx), twipsFromHimetric(size->cy)); });
}

HRESULT ComControl::GetExtent(DWORD aspect, SIZEL* size)
{
    if (aspect != DVASPECT_CONTENT)
        return DV_E_DVASPECT;
    if (!size)
        return E_POINTER;
    // Read from the host's current size, so this also reflects a size set through SetObjectRects,
    // which SetExtent leaves alone while the control is active.
    size->cx = himetricFromTwips(m_host->controlWidth());
    size->cy = himetricFromTwips(m_host->controlHeight());
    return S_OK;
}

HRESULT ComControl::Advise(IAdviseSink* sink, DWORD* connection)
{
    if (!sink || !connection)
        return E_POINTER;
    // The holder is made on the first Advise. Until then m_oleAdvise is null, which is why Close,
    // Unadvise and EnumAdvise test it.
    if (!m_oleAdvise) {
        const HRESULT hr = CreateOleAdviseHolder(m_oleAdvise.GetAddressOf());
        if (FAILED(hr))
            return hr;
    }
    return m_oleAdvise->Advise(sink, connection);
}

HRESULT ComControl::Unadvise(DWORD connection)
{
    // With no holder no connection was ever handed out, so any number is unknown.
    return m_oleAdvise ? m_oleAdvise->Unadvise(connection) : OLE_E_NOCONNECTION;
}

HRESULT ComControl::EnumAdvise(IEnumSTATDATA** advises)
{
    if (!advises)
        return E_POINTER;
    *advises = nullptr;
    // Without a holder the result is S_OK and a null enumerator, so callers must test the pointer
    // as well as the code.
    return m_oleAdvise ? m_oleAdvise->EnumAdvise(advises) : S_OK;
}

HRESULT ComControl::GetMiscStatus(DWORD aspect, DWORD* status)
{
    if (!status)
        return E_POINTER;
    *status = aspect == DVASPECT_CONTENT ? kMiscStatus : 0;
    return S_OK;
}

HRESULT ComControl::SetColorScheme(LOGPALETTE*)
{
    return E_NOTIMPL;
}

// --- IOleWindow, IOleInPlaceObject -----------------------------------------------

HRESULT ComControl::GetWindow(HWND* window)
{
    if (!window)
        return E_POINTER;
    *window = m_host->window();
    return S_OK;
}

HRESULT ComControl::ContextSensitiveHelp(BOOL)
{
    return E_NOTIMPL;
}

HRESULT ComControl::InPlaceDeactivate()
{
    // Makes a repeated call harmless; Close relies on this and calls without checking.
    if (!m_site.inPlaceActive())
        return S_OK;
    CallScope scope(*this);
    // The order matters: UI activation rests on the in-place session, and the window must leave
    // the container's parent before the site is told that the session is over.
    UIDeactivate();
    m_host->detach();
    m_site.deactivateInPlace();
    return S_OK;
}

HRESULT ComControl::UIDeactivate()
{
    CallScope scope(*this);
    // The in-place session and the window stay, so activateUi can activate the UI again later.
    m_site.deactivateUi();
    return S_OK;
}

HRESULT ComControl::SetObjectRects(LPCRECT position, LPCRECT clip)
{
    // Only the position is required. With no clip rectangle, the position serves as its own clip
    // and nothing is cut off.
    if (!position)
        return E_POINTER;
    CallScope scope(*this);
    // The window's WM_SIZE sizes the control and runs Resize.
    return guarded(IID_IOleInPlaceObject, [&] { m_host->place(*position, clip ? *clip : *position); });
}

HRESULT ComControl::ReactivateAndUndo()
{
    return INPLACE_E_NOTUNDOABLE;
}

// --- IOleInPlaceActiveObject -------------------------------------------------------

HRESULT ComControl::TranslateAccelerator(LPMSG message)
{
    if (!message)
        return E_POINTER;
    // S_FALSE hands the message back for the container to process. That covers messages outside
    // the keyboard range and keys meant for windows that are not the control's.
    if (message->message < WM_KEYFIRST || message->message > WM_KEYLAST || !m_host->ownsWindow(message->hwnd))
        return S_FALSE;
    CallScope scope(*this);
    // In design mode every key is the container's, as is the mouse.
    if (containerKey(*message) || !m_host->userMode())
        return m_site.translateAccelerator(*message);
    // The chart takes every other key itself, before a dialog's navigation could.
    TranslateMessage(message);
    // S_OK tells the container that the message is used up, so it must be dispatched here or the
    // key would be lost. A WM_CHAR made by TranslateMessage is posted to the queue and arrives
    // later as a message of its own.
    DispatchMessageW(message);
    return S_OK;
}

HRESULT ComControl::OnFrameWindowActivate(BOOL)
{
    return S_OK;
}

HRESULT ComControl::OnDocWindowActivate(BOOL)
{
    return S_OK;
}

HRESULT ComControl::ResizeBorder(LPCRECT, IOleInPlaceUIWindow*, BOOL)
{
    return S_OK;
}

HRESULT ComControl::EnableModeless(BOOL)
{
    return S_OK;
}

// --- IOleControl -------------------------------------------------------------------

HRESULT ComControl::GetControlInfo(CONTROLINFO* info)
{
    if (!info)
        return E_POINTER;
    // No mnemonics: the control's keys are its own while it has the focus.
    info->hAccel = nullptr;
    info->cAccel = 0;
    info->dwFlags = 0;
    return S_OK;
}

HRESULT ComControl::OnMnemonic(MSG*)
{
    return E_NOTIMPL;
}

HRESULT ComControl::OnAmbientPropertyChange(DISPID id)
{
    // DISPID_UNKNOWN means that several ambient properties may have changed, so user mode is read
    // again then too.
    if (id == DISPID_AMBIENT_USERMODE || id == DISPID_UNKNOWN)
        setUserMode(m_site.readUserMode());
    return S_OK;
}

HRESULT ComControl::FreezeEvents(BOOL freeze)
{
    // Calls nest: two freezes need two unfreezes before the count is back at 0. A surplus unfreeze
    // is ignored, so it cannot cancel a later freeze.
    if (freeze)
        ++m_eventsFrozen;
    else if (m_eventsFrozen > 0)
        --m_eventsFrozen;
    return S_OK;
}

// --- IViewObject2 ------------------------------------------------------------------

HRESULT ComControl::Draw(DWORD aspect, LONG, void*, DVTARGETDEVICE*, HDC, HDC dc, LPCRECTL bounds, LPCRECTL,
                         WINBOOL(STDMETHODCALLTYPE*)(ULONG_PTR), ULONG_PTR)
{
    if (aspect != DVASPECT_CONTENT)
        return DV_E_DVASPECT;
    if (!dc || !bounds)
        return E_INVALIDARG;
    CallScope scope(*this);
    return guarded(IID_IViewObject, [&] {
        // A container may ask for a drawing before it has activated the control, so the control is
        // brought to its shown state before its image is taken.
        ensureShown();
        // What the chart's window shows, border included, fitted to the bounds.
        const Picture picture = grabWindowImage(*m_host, control().PictWChart().window());
        // The bounds are edges and stretchPicture takes a corner and a size: left 10 and right 110
        // give a width of 100. The error thrown on failure becomes the method's result through
        // guarded.
        if (!stretchPicture(dc, picture, bounds->left, bounds->top, bounds->right - bounds->left,
                            bounds->bottom - bounds->top))
            throw Error(ErrorCategory::IoError, "The chart cannot be drawn into the device context");
    });
}

HRESULT ComControl::GetColorSet(DWORD, LONG, void*, DVTARGETDEVICE*, HDC, LOGPALETTE** colors)
{
    if (!colors)
        return E_POINTER;
    *colors = nullptr;
    return S_FALSE;
}

HRESULT ComControl::Freeze(DWORD, LONG, void*, DWORD* freeze)
{
    if (freeze)
        *freeze = 0;
    return E_NOTIMPL;
}

HRESULT ComControl::Unfreeze(DWORD)
{
    return E_NOTIMPL;
}

HRESULT ComControl::SetAdvise(DWORD aspects, DWORD flags, IAdviseSink* sink)
{
    // A null sink passes whatever the aspects are, because that is how a caller ends the
    // connection.
    if (sink && !(aspects & DVASPECT_CONTENT))
        return DV_E_DVASPECT;
    // There is room for one sink; a new one replaces the last, whose reference is released.
    m_viewSink = sink;
    m_viewAdviseFlags = flags;
    // The sink gets its first notice before this call returns. Combined with ADVF_ONLYONCE that
    // notice is also the last, since viewChanged then drops the sink.
    if (sink && (flags & ADVF_PRIMEFIRST))
        viewChanged();
    return S_OK;
}

HRESULT ComControl::GetAdvise(DWORD* aspects, DWORD* flags, IAdviseSink** sink)
{
    // Each out pointer is optional, so a caller may ask for just one of the three values.
    if (aspects)
        *aspects = m_viewSink ? DVASPECT_CONTENT : 0;
    if (flags)
        *flags = m_viewAdviseFlags;
    if (sink) {
        *sink = m_viewSink.Get();
        if (*sink)
            (*sink)->AddRef();
    }
    return S_OK;
}

HRESULT ComControl::GetExtent(DWORD aspect, LONG, DVTARGETDEVICE*, LPSIZEL size)
{
    // The view's extent is the object's own; neither the index nor the target device changes it.
    return GetExtent(aspect, size);
}

// --- IQuickActivate ------------------------------------------------------------------

HRESULT ComControl::QuickActivate(QACONTAINER* container, QACONTROL* control)
{
    if (!container || !control)
        return E_POINTER;
    // Older containers pass shorter structures; these fields are in all of them.
    if (container->cbSize < offsetof(QACONTAINER, pServiceProvider) || control->cbSize < sizeof(QACONTROL))
        return E_INVALIDARG;
    CallScope scope(*this);
    // This also reads user mode from the site. The flag applied next must come after it to have
    // the final say.
    SetClientSite(container->pClientSite);
    // The container hands its ambients over here.
    setUserMode((container->dwAmbientFlags & QACONTAINER_USERMODE) != 0);
    // No flags are set, so the sink gets no immediate notice and stays connected after the first
    // one.
    if (container->pAdviseSink)
        SetAdvise(DVASPECT_CONTENT, 0, container->pAdviseSink);
    control->dwMiscStatus = kMiscStatus;
    control->dwViewStatus = VIEWSTATUS_OPAQUE;
    control->dwPointerActivationPolicy = 0;
    // Both cookies start at 0, so a sink the container does not pass leaves 0 there, meaning no
    // connection.
    control->dwEventCookie = 0;
    control->dwPropNotifyCookie = 0;
    if (container->pUnkEventSink)
        m_events.Advise(container->pUnkEventSink, &control->dwEventCookie);
    if (container->pPropertyNotifySink)
        m_propertyNotify.Advise(container->pPropertyNotifySink, &control->dwPropNotifyCookie);
    return S_OK;
}

HRESULT ComControl::SetContentExtent(LPSIZEL size)
{
    return SetExtent(DVASPECT_CONTENT, size);
}

HRESULT ComControl::GetContentExtent(LPSIZEL size)
{
    return GetExtent(DVASPECT_CONTENT, size);
}

} // namespace trelvo::win
