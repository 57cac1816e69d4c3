#pragma once
#include <windows.h>
#include <ocidl.h>
#include <wrl/client.h>

#include <utility>
#include <vector>

namespace trelvo::win {

/// One outgoing interface of an object: the sinks that clients connect with
/// Advise. It lives inside its container object and shares its reference
/// count, so a client that holds it keeps the container alive.
class ConnectionPoint final : public IConnectionPoint {
public:
    /// `sinkInterface` is what each sink must give; a dispatch interface's
    /// sink may give plain IDispatch.
    ConnectionPoint(IConnectionPointContainer& container, REFIID sinkInterface, bool dispatchInterface);
    ~ConnectionPoint();
    ConnectionPoint(const ConnectionPoint&) = delete;
    ConnectionPoint& operator=(const ConnectionPoint&) = delete;

    REFIID sinkInterface() const { return m_iid; }
    /// The sinks connected now, each with a reference, in the order they came:
    /// a sink may disconnect, or connect others, while it is called.
    std::vector<Microsoft::WRL::ComPtr<IUnknown>> sinks() const;
    /// Drops every connection (the container is going away).
    void clear();

    // IUnknown
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override;
    ULONG STDMETHODCALLTYPE AddRef() override;
    ULONG STDMETHODCALLTYPE Release() override;
    // IConnectionPoint
    HRESULT STDMETHODCALLTYPE GetConnectionInterface(IID* iid) override;
    HRESULT STDMETHODCALLTYPE GetConnectionPointContainer(IConnectionPointContainer** container) override;
    HRESULT STDMETHODCALLTYPE Advise(IUnknown* sink, DWORD* cookie) override;
    HRESULT STDMETHODCALLTYPE Unadvise(DWORD cookie) override;
    HRESULT STDMETHODCALLTYPE EnumConnections(IEnumConnections** connections) override;

private:
    IConnectionPointContainer& m_container;
    IID m_iid;
    bool m_dispatch;
    DWORD m_nextCookie = 1;
    std::vector<std::pair<DWORD, Microsoft::WRL::ComPtr<IUnknown>>> m_sinks;
};

/// An enumerator over a container's connection points.
HRESULT enumConnectionPoints(IUnknown& owner, const std::vector<IConnectionPoint*>& points,
                             IEnumConnectionPoints** out);

} // namespace trelvo::win
