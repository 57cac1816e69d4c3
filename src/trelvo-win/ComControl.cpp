/*
 * Exposes the chart control as a COM object: it answers interface queries, runs late-bound calls,
 * loads and saves the control's properties, and tells connected sinks of events and property
 * changes. An object starts Fresh, becomes Initialized through InitNew, a Load or the first call
 * that needs its values, and is Shown before a member runs. Calls that run the control's code do
 * so inside a CallScope and turn its exceptions into result codes, because a COM client cannot
 * catch a C++ exception. In the other direction, the callbacks set in the constructor lead from
 * the control and its host to fireEvent and propertyChanged.
 */
#include "trelvo-win/ComControl.h"

#include "trelvo-win/ComPropertyBag.h"
#include "trelvo-win/DispatchInvoke.h"
#include "trelvo-win/ErrorInfo.h"
#include "trelvo-win/Module.h"
#include "trelvo-win/PropertyStream.h"
#include "trelvo-win/WinHost.h"
#include "trelvo/automation/TrelvoctlObject.h"

#include <olectl.h>

#include <exception>
#include <new>

using Microsoft::WRL::ComPtr;

namespace trelvo::win {

ComControl::ComControl()
    : m_host(std::make_unique<WinHost>()), m_events(*this, DIID___Trelvoctl, true),
      m_propertyNotify(*this, IID_IPropertyNotifySink, false)
{
    // The object is built on a reference to the host, so the host has to exist first and be
    // destroyed last.
    m_object = std::make_unique<TrelvoctlObject>(*m_host);
    m_object->advise([this](DispId id, std::span<VariantRef> args) { fireEvent(id, args); });
    m_host->onNotify = [this](std::string_view name) { propertyChanged(name); };
    // Window messages get the same protection as COM calls: a handler that drops the client's last
    // reference cannot destroy the object before the work returns.
    m_host->onMessage = [this](const std::function<void()>& work) {
        CallScope scope(*this);
        work();
    };
    m_host->setWindowEvents(this);
}

ComControl::~ComControl()
{
    // The host keeps a plain pointer to this object for window events, so it is taken back before
    // anything is torn down.
    m_host->setWindowEvents(nullptr);
    m_viewSink.Reset();
    m_oleAdvise.Reset();
    m_site.setClientSite(nullptr);
    // With the sinks gone, an event raised while the control is being destroyed finds nobody to
    // call in fireEvent.
    m_events.clear();
    m_propertyNotify.clear();
    // The control goes before the host it runs on.
    m_object.reset();
    m_host.reset();
}

HRESULT ComControl::create(REFIID iid, void** out)
{
    if (!out)
        return E_POINTER;
    *out = nullptr;
    ComControl* object = nullptr;
    try {
        // The constructor makes a host and a control, either of which may throw. Only an Error has
        // a text to leave for the caller; running out of memory keeps its own result code.
        object = new ComControl();
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    } catch (const Error& e) {
        setErrorInfo(IID_IUnknown, e.what());
        return E_FAIL;
    } catch (...) {
        return E_FAIL;
    }
    // The maker's reference goes once the caller has its own (or none, when the interface is not ours).
    const HRESULT hr = object->QueryInterface(iid, out);
    // If QueryInterface failed, this drops the only reference and the object is destroyed, so a
    // failed create leaves nothing behind.
    object->Release();
    return hr;
}

Trelvoctl& ComControl::control()
{
    return m_object->control();
}

// --- IUnknown ---------------------------------------------------------------

HRESULT ComControl::QueryInterface(REFIID iid, void** out)
{
    if (!out)
        return E_POINTER;
    // Each interface is a separate base with its own address, so the cast to that base must come
    // before the conversion to void*. IUnknown must give the same pointer on every query, since
    // COM clients compare it to tell whether two interfaces belong to one object.
    void* p = nullptr;
    if (iid == IID_IUnknown || iid == IID_IDispatch || iid == IID__Trelvoctl)
        p = static_cast<_Trelvoctl*>(this);
    else if (iid == IID_IConnectionPointContainer)
        p = static_cast<IConnectionPointContainer*>(this);
    else if (iid == IID_IProvideClassInfo || iid == IID_IProvideClassInfo2)
        p = static_cast<IProvideClassInfo2*>(this);
    else if (iid == IID_ISupportErrorInfo)
        p = static_cast<ISupportErrorInfo*>(this);
    else if (iid == IID_IPersist || iid == IID_IPersistStreamInit)
        p = static_cast<IPersistStreamInit*>(this);
    else if (iid == IID_IPersistPropertyBag)
        p = static_cast<IPersistPropertyBag*>(this);
    else if (iid == IID_IOleObject)
        p = static_cast<IOleObject*>(this);
    else if (iid == IID_IOleWindow || iid == IID_IOleInPlaceObject)
        p = static_cast<IOleInPlaceObject*>(this);
    else if (iid == IID_IOleInPlaceActiveObject)
        p = static_cast<IOleInPlaceActiveObject*>(this);
    else if (iid == IID_IOleControl)
        p = static_cast<IOleControl*>(this);
    else if (iid == IID_IViewObject || iid == IID_IViewObject2)
        p = static_cast<IViewObject2*>(this);
    else if (iid == IID_IQuickActivate)
        p = static_cast<IQuickActivate*>(this);
    *out = p;
    if (!p)
        return E_NOINTERFACE;
    AddRef();
    return S_OK;
}

// --- IDispatch --------------------------------------------------------------

HRESULT ComControl::GetTypeInfoCount(UINT* count)
{
    if (!count)
        return E_POINTER;
    *count = 1;
    return S_OK;
}

HRESULT ComControl::GetTypeInfo(UINT index, LCID, ITypeInfo** info)
{
    if (!info)
        return E_POINTER;
    *info = nullptr;
    // Only index 0 is valid, in step with the count of 1 that GetTypeInfoCount reports.
    if (index != 0)
        return DISP_E_BADINDEX;
    return Module::typeInfo(IID__Trelvoctl, info);
}

HRESULT ComControl::GetIDsOfNames(REFIID iid, LPOLESTR* names, UINT count, LCID, DISPID* ids)
{
    if (iid != IID_NULL)
        return DISP_E_UNKNOWNINTERFACE;
    // The type information reads every name and writes every id without looking.
    if (count > 0 && (!names || !ids))
        return E_POINTER;
    for (UINT i = 0; i < count; ++i)
        if (!names[i])
            return E_POINTER;
    ComPtr<ITypeInfo> info;
    const HRESULT hr = Module::typeInfo(IID__Trelvoctl, info.GetAddressOf());
    if (FAILED(hr))
        return hr;
    // Names are resolved by the type information, but Invoke runs the ids through the object's own
    // dispatch, so the two must agree on every member's id.
    return info->GetIDsOfNames(names, count, ids);
}

HRESULT ComControl::Invoke(DISPID id, REFIID iid, LCID, WORD flags, DISPPARAMS* params, VARIANT* result,
                           EXCEPINFO* exception, UINT* argumentError)
{
    if (iid != IID_NULL)
        return DISP_E_UNKNOWNINTERFACE;
    // Taken before ensureShown, because showing the control can already raise events whose
    // handlers let go of the object.
    CallScope scope(*this);
    try {
        ensureShown();
    } catch (const Error& e) {
        fillExcepInfo(exception, reportError(IID__Trelvoctl, e), e.what());
        return DISP_E_EXCEPTION;
    } catch (...) {
        return E_UNEXPECTED;
    }
    return invokeThrough(m_object->dispatch(), IID__Trelvoctl, id, flags, params, result, exception,
                         argumentError);
}

// --- Lifecycle --------------------------------------------------------------

void ComControl::ensureInitialized()
{
    if (m_state != State::Fresh)
        return;
    // The state changes only after InitProperties returns; if it throws, the object stays Fresh
    // and the next call tries again.
    control().InitProperties();
    m_state = State::Initialized;
    // Setting the starting values may have raised property changes, which mark the object dirty; a
    // new instance counts as unchanged.
    m_dirty = false;
}

void ComControl::ensureShown()
{
    if (m_state == State::Shown)
        return;
    ensureInitialized();
    // Shown once, as the framework shows a control once: a Show that fails (a stored border the chart
    // refuses) fails this call alone, and the chart is still laid over the control.
    m_state = State::Shown;
    // The Error is held back so that Resize still runs, then thrown again. As the state is already
    // Shown, a handler calling a member during Show does not start a second Show.
    std::exception_ptr failed;
    try {
        control().Show();
    } catch (const Error&) {
        failed = std::current_exception();
    }
    control().Resize();
    if (failed)
        std::rethrow_exception(failed);
}

// When ensureShown throws, f is skipped and the error becomes this call's result. The next call
// finds the state Shown and goes straight to f.
HRESULT ComControl::member(const std::function<void()>& f)
{
    CallScope scope(*this);
    return guarded(IID__Trelvoctl, [&] {
        ensureShown();
        f();
    });
}

template <typename F>
HRESULT ComControl::initialize(REFGUID iface, F&& f)
{
    // Refused before anything is touched, so a second InitNew or Load leaves the current values
    // and the dirty flag alone.
    if (m_state != State::Fresh)
        return CO_E_ALREADYINITIALIZED;
    CallScope scope(*this);
    const HRESULT hr = guarded(iface, f);
    // A load that fails part-way keeps the values it read and the others as the control started: the
    // control is initialised all the same, and a second load is refused as any second load is.
    m_state = State::Initialized;
    m_dirty = false;
    return hr;
}

// --- Events and notifications -----------------------------------------------

void ComControl::fireEvent(std::int32_t id, std::span<VariantRef> args)
{
    const MemberDesc* event = trelvoctlEvents().find(id, MemberKind::Method);
    const auto sinks = m_events.sinks();
    // A container that froze the events does not want them now.
    if (!event || sinks.empty() || m_eventsFrozen > 0)
        return;
    // One EventCall serves all sinks in turn, and writeBack runs once, after the last of them.
    EventCall call(*event, args);
    // A sink's failure is its own; the others still hear of the event.
    for (const ComPtr<IUnknown>& sink : sinks)
        static_cast<IDispatch*>(sink.Get())
            ->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, call.params(), nullptr, nullptr, nullptr);
    call.writeBack();
}

void ComControl::propertyChanged(std::string_view name)
{
    // Set before the name is looked up, so a change without a dispatch id still makes the object
    // dirty, though no sink is told. Frozen events do not hold these notices back.
    m_dirty = true;
    const std::optional<DispId> id = trelvoctlInterface().dispIdOf(name);
    if (!id)
        return;
    for (const ComPtr<IUnknown>& sink : m_propertyNotify.sinks())
        static_cast<IPropertyNotifySink*>(sink.Get())->OnChanged(*id);
}

// --- IConnectionPointContainer ------------------------------------------------

HRESULT ComControl::EnumConnectionPoints(IEnumConnectionPoints** points)
{
    return enumConnectionPoints(*static_cast<IConnectionPointContainer*>(this), {&m_events, &m_propertyNotify},
                                points);
}

HRESULT ComControl::FindConnectionPoint(REFIID iid, IConnectionPoint** point)
{
    if (!point)
        return E_POINTER;
    *point = nullptr;
    ConnectionPoint* found = iid == DIID___Trelvoctl              ? &m_events
                             : iid == IID_IPropertyNotifySink ? &m_propertyNotify
                                                              : nullptr;
    if (!found)
        return CONNECT_E_NOCONNECTION;
    // The caller receives a counted reference to a connection point that is a member of this
    // object.
    found->AddRef();
    *point = found;
    return S_OK;
}

// --- IProvideClassInfo2, ISupportErrorInfo ----------------------------------

HRESULT ComControl::GetClassInfo(ITypeInfo** info)
{
    return Module::typeInfo(CLSID_Trelvoctl, info);
}

HRESULT ComControl::GetGUID(DWORD kind, GUID* guid)
{
    if (!guid)
        return E_POINTER;
    // The default event interface is the only kind answered; for any other the GUID is cleared as
    // well as the call refused.
    if (kind != GUIDKIND_DEFAULT_SOURCE_DISP_IID) {
        *guid = GUID_NULL;
        return E_INVALIDARG;
    }
    *guid = DIID___Trelvoctl;
    return S_OK;
}

HRESULT ComControl::InterfaceSupportsErrorInfo(REFIID iid)
{
    // Lists the interfaces under which this code reports errors. One whose methods start to report
    // them has to be added here, or clients will not look for the error object.
    return iid == IID__Trelvoctl || iid == IID_IDispatch || iid == IID_IPersistStreamInit
                   || iid == IID_IPersistPropertyBag
               ? S_OK
               : S_FALSE;
}

// --- Persistence --------------------------------------------------------------

HRESULT ComControl::GetClassID(CLSID* id)
{
    if (!id)
        return E_POINTER;
    *id = CLSID_Trelvoctl;
    return S_OK;
}

HRESULT ComControl::IsDirty()
{
    // Both answers are success codes, so a caller must compare with S_OK; SUCCEEDED would be true
    // for a clean object too.
    return m_dirty ? S_OK : S_FALSE;
}

HRESULT ComControl::InitNew()
{
    return initialize(IID_IPersistStreamInit, [this] { control().InitProperties(); });
}

HRESULT ComControl::Load(LPSTREAM stream)
{
    // A null stream is refused before initialize, which leaves the object Fresh and still open to
    // a proper Load or InitNew.
    if (!stream)
        return E_POINTER;
    return initialize(IID_IPersistStreamInit, [&] { readPropertyStream(*stream, control()); });
}

HRESULT ComControl::Save(LPSTREAM stream, BOOL clearDirty)
{
    if (!stream)
        return E_POINTER;
    CallScope scope(*this);
    const HRESULT hr = guarded(IID_IPersistStreamInit, [&] {
        // Saving an object that was never initialised writes the starting values. It need not be
        // shown for that.
        ensureInitialized();
        writePropertyStream(*stream, control());
    });
    saved(hr, clearDirty);
    return hr;
}

HRESULT ComControl::GetSizeMax(ULARGE_INTEGER* size)
{
    if (!size)
        return E_POINTER;
    CallScope scope(*this);
    return guarded(IID_IPersistStreamInit, [&] {
        // The size depends on the property values, so a fresh object gets its starting values
        // first, just as Save would give it.
        ensureInitialized();
        size->QuadPart = propertyStreamSize(control());
    });
}

HRESULT ComControl::Load(IPropertyBag* bag, IErrorLog* log)
{
    if (!bag)
        return E_POINTER;
    return initialize(IID_IPersistPropertyBag, [&] {
        ComPropertyBag properties(*bag, log);
        control().ReadProperties(properties);
    });
}

HRESULT ComControl::Save(IPropertyBag* bag, BOOL clearDirty, BOOL saveAllProperties)
{
    if (!bag)
        return E_POINTER;
    CallScope scope(*this);
    const HRESULT hr = guarded(IID_IPersistPropertyBag, [&] {
        ensureInitialized();
        // No error log is passed when saving. The comparison turns the BOOL, where any nonzero
        // value means true, into a bool.
        ComPropertyBag properties(*bag, nullptr, saveAllProperties != FALSE);
        control().WriteProperties(properties);
    });
    saved(hr, clearDirty);
    return hr;
}

void ComControl::saved(HRESULT hr, BOOL clearDirty)
{
    // A failed save leaves the dirty flag set and tells no sink, so the container still sees
    // unsaved changes.
    if (FAILED(hr))
        return;
    // Without clearDirty, as when a copy is written elsewhere, the object stays dirty, yet the
    // advise sinks still hear of the save.
    if (clearDirty)
        m_dirty = false;
    if (m_oleAdvise)
        m_oleAdvise->SendOnSave();
}

} // namespace trelvo::win
