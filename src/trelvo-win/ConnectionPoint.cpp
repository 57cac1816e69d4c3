/*
 * Keeps the list of event sinks for one outgoing interface and hands out COM enumerators over
 * sinks and over connection points. Advise adds a sink under a new cookie and Unadvise removes it
 * by that cookie, while sinks() and both enumerators work on copies, so later changes to the list
 * do not disturb them. A connection point has no reference count of its own: AddRef and Release go
 * to the container, which it holds by plain reference.
 */
#include "trelvo-win/ConnectionPoint.h"

#include "trelvo-win/RefCounted.h"

#include <olectl.h>

#include <new>

using Microsoft::WRL::ComPtr;

namespace trelvo::win {

namespace {

/// A snapshot enumerator: the items it was made with, each held by reference,
/// and the owner they belong to kept alive as long as the enumerator lives.
template <typename Interface, typename Item, const IID& Iid>
class Enumerator final : public RefCounted<Interface> {
public:
    /// Takes a reference to each item.
    Enumerator(IUnknown& owner, std::vector<Item> items, std::size_t position = 0)
        : m_owner(&owner), m_items(std::move(items)), m_position(position)
    {
        // The vector arrives with borrowed pointers. Each item gets its own reference here, which
        // the destructor gives back; this also makes the copied vector in Clone independent of the
        // original.
        for (Item& i : m_items)
            copy(i);
    }

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override
    {
        if (!out)
            return E_POINTER;
        if (iid == IID_IUnknown || iid == Iid) {
            *out = static_cast<Interface*>(this);
            this->AddRef();
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    HRESULT STDMETHODCALLTYPE Next(ULONG count, Item* out, ULONG* fetched) override
    {
        // A null `fetched` is accepted only for counts up to 1, where the result code alone tells
        // whether an item came.
        if (!out || (count > 1 && !fetched))
            return E_POINTER;
        ULONG n = 0;
        for (; n < count && m_position < m_items.size(); ++n, ++m_position)
            out[n] = copy(m_items[m_position]);
        if (fetched)
            *fetched = n;
        // Asked for 3 with 2 left, it hands out 2, sets *fetched to 2 and returns S_FALSE. Each
        // item handed out carries a reference that the caller must release.
        return n == count ? S_OK : S_FALSE;
    }
    HRESULT STDMETHODCALLTYPE Skip(ULONG count) override
    {
        // Cannot wrap below zero, because Next and Skip never move m_position past the size. With
        // 2 items left, Skip(5) moves by 2 and returns S_FALSE.
        const std::size_t left = m_items.size() - m_position;
        m_position += std::min<std::size_t>(count, left);
        return count <= left ? S_OK : S_FALSE;
    }
    HRESULT STDMETHODCALLTYPE Reset() override
    {
        m_position = 0;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE Clone(Interface** out) override
    {
        if (!out)
            return E_POINTER;
        *out = new (std::nothrow) Enumerator(*m_owner.Get(), m_items, m_position);
        return *out ? S_OK : E_OUTOFMEMORY;
    }

    // The items go first and m_owner after them, as members are destroyed after this body. A
    // connection point's Release runs in its container, so the container must still be alive here.
    ~Enumerator() override
    {
        for (Item& i : m_items)
            release(i);
    }

private:
    static IConnectionPoint* copy(IConnectionPoint* p)
    {
        p->AddRef();
        return p;
    }
    static CONNECTDATA copy(const CONNECTDATA& c)
    {
        c.pUnk->AddRef();
        return c;
    }
    static void release(IConnectionPoint* p) { p->Release(); }
    static void release(CONNECTDATA& c) { c.pUnk->Release(); }

    ComPtr<IUnknown> m_owner;
    std::vector<Item> m_items;
    std::size_t m_position;
};

using ConnectionPointEnumerator = Enumerator<IEnumConnectionPoints, IConnectionPoint*, IID_IEnumConnectionPoints>;
using ConnectionEnumerator = Enumerator<IEnumConnections, CONNECTDATA, IID_IEnumConnections>;

} // namespace

ConnectionPoint::ConnectionPoint(IConnectionPointContainer& container, REFIID sinkInterface, bool dispatchInterface)
    : m_container(container), m_iid(sinkInterface), m_dispatch(dispatchInterface)
{
}

ConnectionPoint::~ConnectionPoint() = default;

std::vector<ComPtr<IUnknown>> ConnectionPoint::sinks() const
{
    std::vector<ComPtr<IUnknown>> out;
    out.reserve(m_sinks.size());
    for (const auto& [cookie, sink] : m_sinks)
        out.push_back(sink);
    return out;
}

void ConnectionPoint::clear()
{
    // The sinks are released after the list is empty: a release may call back.
    auto sinks = std::move(m_sinks);
    m_sinks.clear();
}

HRESULT ConnectionPoint::QueryInterface(REFIID iid, void** out)
{
    if (!out)
        return E_POINTER;
    if (iid == IID_IUnknown || iid == IID_IConnectionPoint) {
        *out = static_cast<IConnectionPoint*>(this);
        AddRef();
        return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
}

ULONG ConnectionPoint::AddRef()
{
    // One count for both objects: a client that holds only the connection point keeps the whole
    // container alive.
    return m_container.AddRef();
}

ULONG ConnectionPoint::Release()
{
    return m_container.Release();
}

HRESULT ConnectionPoint::GetConnectionInterface(IID* iid)
{
    if (!iid)
        return E_POINTER;
    *iid = m_iid;
    return S_OK;
}

HRESULT ConnectionPoint::GetConnectionPointContainer(IConnectionPointContainer** container)
{
    if (!container)
        return E_POINTER;
    // The caller receives its own reference and must release it.
    m_container.AddRef();
    *container = &m_container;
    return S_OK;
}

HRESULT ConnectionPoint::Advise(IUnknown* sink, DWORD* cookie)
{
    if (!cookie)
        return E_POINTER;
    *cookie = 0;
    if (!sink)
        return E_POINTER;
    ComPtr<IUnknown> connected;
    // The declared interface is tried first and plain IDispatch only when m_dispatch allows it.
    // The pointer kept is the one the sink gave for that interface, although it is stored as
    // IUnknown.
    HRESULT hr = sink->QueryInterface(m_iid, reinterpret_cast<void**>(connected.GetAddressOf()));
    if (FAILED(hr) && m_dispatch)
        hr = sink->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(connected.GetAddressOf()));
    if (FAILED(hr))
        return CONNECT_E_CANNOTCONNECT;
    try {
        // The cookie advances only after the sink is stored, so a failed allocation uses none up.
        // Numbering starts at 1, which keeps the first cookie apart from the 0 reported on
        // failure.
        m_sinks.emplace_back(m_nextCookie, connected);
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
    *cookie = m_nextCookie++;
    return S_OK;
}

HRESULT ConnectionPoint::Unadvise(DWORD cookie)
{
    for (auto it = m_sinks.begin(); it != m_sinks.end(); ++it) {
        if (it->first != cookie)
            continue;
        // Holds the sink until the function returns, so its release, which may call back into this
        // object, finds the entry already erased.
        ComPtr<IUnknown> sink = std::move(it->second);
        m_sinks.erase(it);
        return S_OK;
    }
    return CONNECT_E_NOCONNECTION;
}

HRESULT ConnectionPoint::EnumConnections(IEnumConnections** connections)
{
    if (!connections)
        return E_POINTER;
    *connections = nullptr;
    try {
        // These pointers are borrowed from m_sinks until the enumerator's constructor takes its
        // own references.
        std::vector<CONNECTDATA> items;
        for (const auto& [cookie, sink] : m_sinks)
            items.push_back({sink.Get(), cookie});
        *connections = new ConnectionEnumerator(m_container, std::move(items));
        return S_OK;
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
}

HRESULT enumConnectionPoints(IUnknown& owner, const std::vector<IConnectionPoint*>& points,
                             IEnumConnectionPoints** out)
{
    if (!out)
        return E_POINTER;
    *out = nullptr;
    try {
        *out = new ConnectionPointEnumerator(owner, points);
        return S_OK;
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
}

} // namespace trelvo::win
