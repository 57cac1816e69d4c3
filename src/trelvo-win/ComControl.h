#pragma once
#include "trelvo-win/ConnectionPoint.h"
#include "trelvo-win/ContainerSite.h"
#include "trelvo-win/RefCounted.h"
#include "trelvo-win/WinHost.h"

#include "TrelvoInterfaces.h"

#include <ocidl.h>

#include <atomic>
#include <functional>
#include <memory>
#include <span>

namespace trelvo {
class Trelvoctl;
class TrelvoctlObject;
class VariantRef;
} // namespace trelvo

namespace trelvo::win {

/// A `Trelvoctl` as a COM object: the dual interface `_Trelvoctl`, whose
/// slots call the control and whose late-bound side runs the core's dispatch;
/// the events of `__Trelvoctl` and property-change notices through connection
/// points; class information; error objects; and the persisted properties
/// in a stream or a property bag.
///
/// As an embedded control it takes a container's client site, activates in
/// place (its window becomes a child of the site's window), UI-activates
/// when it takes the focus, draws itself into a container's device context,
/// and follows the container's ambient UserMode: in design mode the mouse
/// and the keys are the container's.
///
/// A container calls InitNew or Load first; an object that is used without
/// either (a script's CreateObject) starts as a new instance. The control is
/// shown before its first member runs, or when its window is shown.
class ComControl final : public RefCounted<_Trelvoctl, IConnectionPointContainer, IProvideClassInfo2,
                                           ISupportErrorInfo, IPersistStreamInit, IPersistPropertyBag, IOleObject,
                                           IOleInPlaceObject, IOleInPlaceActiveObject, IOleControl, IViewObject2,
                                           IQuickActivate>,
                         private WindowEvents {
public:
    /// A new object, handed out as `iid`.
    static HRESULT create(REFIID iid, void** out);

    // IUnknown (its count is RefCounted's)
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override;

    // IDispatch
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override;
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT index, LCID locale, ITypeInfo** info) override;
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID iid, LPOLESTR* names, UINT count, LCID locale,
                                            DISPID* ids) override;
    HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID iid, LCID locale, WORD flags, DISPPARAMS* params,
                                     VARIANT* result, EXCEPINFO* exception, UINT* argumentError) override;

    // _Trelvoctl, generated from the control's member table.
#include "ComControlSlots.inc"

    // IConnectionPointContainer
    HRESULT STDMETHODCALLTYPE EnumConnectionPoints(IEnumConnectionPoints** points) override;
    HRESULT STDMETHODCALLTYPE FindConnectionPoint(REFIID iid, IConnectionPoint** point) override;

    // IProvideClassInfo2
    HRESULT STDMETHODCALLTYPE GetClassInfo(ITypeInfo** info) override;
    HRESULT STDMETHODCALLTYPE GetGUID(DWORD kind, GUID* guid) override;

    // ISupportErrorInfo
    HRESULT STDMETHODCALLTYPE InterfaceSupportsErrorInfo(REFIID iid) override;

    // IPersist, IPersistStreamInit, IPersistPropertyBag
    HRESULT STDMETHODCALLTYPE GetClassID(CLSID* id) override;
    HRESULT STDMETHODCALLTYPE IsDirty() override;
    HRESULT STDMETHODCALLTYPE Load(LPSTREAM stream) override;
    HRESULT STDMETHODCALLTYPE Save(LPSTREAM stream, BOOL clearDirty) override;
    HRESULT STDMETHODCALLTYPE GetSizeMax(ULARGE_INTEGER* size) override;
    HRESULT STDMETHODCALLTYPE InitNew() override;
    HRESULT STDMETHODCALLTYPE Load(IPropertyBag* bag, IErrorLog* log) override;
    HRESULT STDMETHODCALLTYPE Save(IPropertyBag* bag, BOOL clearDirty, BOOL saveAllProperties) override;

    // IOleObject
    HRESULT STDMETHODCALLTYPE SetClientSite(IOleClientSite* site) override;
    HRESULT STDMETHODCALLTYPE GetClientSite(IOleClientSite** site) override;
    HRESULT STDMETHODCALLTYPE SetHostNames(LPCOLESTR application, LPCOLESTR document) override;
    HRESULT STDMETHODCALLTYPE Close(DWORD saveOption) override;
    HRESULT STDMETHODCALLTYPE SetMoniker(DWORD which, IMoniker* moniker) override;
    HRESULT STDMETHODCALLTYPE GetMoniker(DWORD assign, DWORD which, IMoniker** moniker) override;
    HRESULT STDMETHODCALLTYPE InitFromData(IDataObject* data, BOOL creation, DWORD reserved) override;
    HRESULT STDMETHODCALLTYPE GetClipboardData(DWORD reserved, IDataObject** data) override;
    HRESULT STDMETHODCALLTYPE DoVerb(LONG verb, LPMSG message, IOleClientSite* activeSite, LONG index, HWND parent,
                                     LPCRECT position) override;
    HRESULT STDMETHODCALLTYPE EnumVerbs(IEnumOLEVERB** verbs) override;
    HRESULT STDMETHODCALLTYPE Update() override;
    HRESULT STDMETHODCALLTYPE IsUpToDate() override;
    HRESULT STDMETHODCALLTYPE GetUserClassID(CLSID* id) override;
    HRESULT STDMETHODCALLTYPE GetUserType(DWORD form, LPOLESTR* type) override;
    HRESULT STDMETHODCALLTYPE SetExtent(DWORD aspect, SIZEL* size) override;
    HRESULT STDMETHODCALLTYPE GetExtent(DWORD aspect, SIZEL* size) override;
    HRESULT STDMETHODCALLTYPE Advise(IAdviseSink* sink, DWORD* connection) override;
    HRESULT STDMETHODCALLTYPE Unadvise(DWORD connection) override;
    HRESULT STDMETHODCALLTYPE EnumAdvise(IEnumSTATDATA** advises) override;
    HRESULT STDMETHODCALLTYPE GetMiscStatus(DWORD aspect, DWORD* status) override;
    HRESULT STDMETHODCALLTYPE SetColorScheme(LOGPALETTE* palette) override;

    // IOleWindow (of IOleInPlaceObject and IOleInPlaceActiveObject)
    HRESULT STDMETHODCALLTYPE GetWindow(HWND* window) override;
    HRESULT STDMETHODCALLTYPE ContextSensitiveHelp(BOOL enter) override;

    // IOleInPlaceObject
    HRESULT STDMETHODCALLTYPE InPlaceDeactivate() override;
    HRESULT STDMETHODCALLTYPE UIDeactivate() override;
    HRESULT STDMETHODCALLTYPE SetObjectRects(LPCRECT position, LPCRECT clip) override;
    HRESULT STDMETHODCALLTYPE ReactivateAndUndo() override;

    // IOleInPlaceActiveObject
    HRESULT STDMETHODCALLTYPE TranslateAccelerator(LPMSG message) override;
    HRESULT STDMETHODCALLTYPE OnFrameWindowActivate(BOOL activate) override;
    HRESULT STDMETHODCALLTYPE OnDocWindowActivate(BOOL activate) override;
    HRESULT STDMETHODCALLTYPE ResizeBorder(LPCRECT border, IOleInPlaceUIWindow* window, BOOL frame) override;
    HRESULT STDMETHODCALLTYPE EnableModeless(BOOL enable) override;

    // IOleControl
    HRESULT STDMETHODCALLTYPE GetControlInfo(CONTROLINFO* info) override;
    HRESULT STDMETHODCALLTYPE OnMnemonic(MSG* message) override;
    HRESULT STDMETHODCALLTYPE OnAmbientPropertyChange(DISPID id) override;
    HRESULT STDMETHODCALLTYPE FreezeEvents(BOOL freeze) override;

    // IViewObject, IViewObject2
    HRESULT STDMETHODCALLTYPE Draw(DWORD aspect, LONG index, void* aspectInfo, DVTARGETDEVICE* target,
                                   HDC targetInfo, HDC dc, LPCRECTL bounds, LPCRECTL metafileBounds,
                                   WINBOOL(STDMETHODCALLTYPE* keepGoing)(ULONG_PTR), ULONG_PTR keepGoingArgument) override;
    HRESULT STDMETHODCALLTYPE GetColorSet(DWORD aspect, LONG index, void* aspectInfo, DVTARGETDEVICE* target,
                                          HDC targetInfo, LOGPALETTE** colors) override;
    HRESULT STDMETHODCALLTYPE Freeze(DWORD aspect, LONG index, void* aspectInfo, DWORD* freeze) override;
    HRESULT STDMETHODCALLTYPE Unfreeze(DWORD freeze) override;
    HRESULT STDMETHODCALLTYPE SetAdvise(DWORD aspects, DWORD flags, IAdviseSink* sink) override;
    HRESULT STDMETHODCALLTYPE GetAdvise(DWORD* aspects, DWORD* flags, IAdviseSink** sink) override;
    HRESULT STDMETHODCALLTYPE GetExtent(DWORD aspect, LONG index, DVTARGETDEVICE* target, LPSIZEL size) override;

    // IQuickActivate
    HRESULT STDMETHODCALLTYPE QuickActivate(QACONTAINER* container, QACONTROL* control) override;
    HRESULT STDMETHODCALLTYPE SetContentExtent(LPSIZEL size) override;
    HRESULT STDMETHODCALLTYPE GetContentExtent(LPSIZEL size) override;

private:
    ComControl();
    ~ComControl() override;
    ComControl(const ComControl&) = delete;
    ComControl& operator=(const ComControl&) = delete;

    /// Holds a reference while a call or a message runs, so that a client
    /// that lets go of the object from an event handler does not pull it
    /// away under the control.
    class CallScope {
    public:
        explicit CallScope(ComControl& object) : m_object(object) { m_object.AddRef(); }
        ~CallScope() { m_object.Release(); }
        CallScope(const CallScope&) = delete;
        CallScope& operator=(const CallScope&) = delete;

    private:
        ComControl& m_object;
    };

    Trelvoctl& control();
    /// New, read, then shown: a member runs on a shown control.
    enum class State { Fresh, Initialized, Shown };
    /// A control that no container initialised (a script's, or one saved at once) starts as a new instance.
    void ensureInitialized();
    void ensureShown();

    /// In-place activation, then UI activation when asked for.
    HRESULT activate(bool ui, HWND parent, LPCRECT position);
    void activateUi();
    /// The ambient UserMode, as the container has it now.
    void setUserMode(bool userMode);

    // WindowEvents
    void windowShown() override;
    void windowResized() override;
    void windowPainted() override;
    void windowFocused() override;
    void chartFocusChanged(bool hasFocus) override;
    void viewChanged() override;

    /// Runs a member of `_Trelvoctl` on the shown control, its errors as result codes.
    HRESULT member(const std::function<void()>& f);
    /// A property get: `*result` = f().
    template <typename T, typename F>
    HRESULT getter(T* result, F&& f)
    {
        if (!result)
            return E_POINTER;
        return member([&] { *result = f(); });
    }
    /// InitNew, Load: only on a fresh object, which is initialised afterwards even when `f` fails.
    template <typename F>
    HRESULT initialize(REFGUID iface, F&& f);
    /// After a save: clean when asked, and the advise sinks hear of it.
    void saved(HRESULT hr, BOOL clearDirty);
    void fireEvent(std::int32_t id, std::span<VariantRef> args);
    void propertyChanged(std::string_view name);

    std::unique_ptr<WinHost> m_host;
    std::unique_ptr<TrelvoctlObject> m_object;
    ConnectionPoint m_events;
    ConnectionPoint m_propertyNotify;
    State m_state = State::Fresh;
    bool m_dirty = false;

    ContainerSite m_site;
    Microsoft::WRL::ComPtr<IOleAdviseHolder> m_oleAdvise;
    Microsoft::WRL::ComPtr<IAdviseSink> m_viewSink;
    DWORD m_viewAdviseFlags = 0;
    /// FreezeEvents nests; while above 0 the events go nowhere.
    int m_eventsFrozen = 0;
};

} // namespace trelvo::win
