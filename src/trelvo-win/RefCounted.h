#pragma once
#include <windows.h>
#include <unknwn.h>

#include <atomic>

namespace trelvo::win {

/// The reference count of a COM object made with new, for every interface
/// it implements: AddRef, and Release, which deletes the object with its
/// last reference. A new object holds one reference, its maker's.
template <typename... Interfaces>
class RefCounted : public Interfaces... {
public:
    ULONG STDMETHODCALLTYPE AddRef() override { return ++m_refs; }
    ULONG STDMETHODCALLTYPE Release() override
    {
        const ULONG n = --m_refs;
        if (n == 0)
            delete this;
        return n;
    }

protected:
    RefCounted() = default;
    virtual ~RefCounted() = default;
    RefCounted(const RefCounted&) = delete;
    RefCounted& operator=(const RefCounted&) = delete;

private:
    std::atomic<ULONG> m_refs{1};
};

} // namespace trelvo::win
