// KelOwnedHandle: the one owner of a handle the library opens for its own use,
// closed on every path out of the scope that holds it (early returns and
// exceptions included). Move-only; a moved-from owner holds nothing.
//
// Each kind of handle has its traits: the handle type, the value that means
// "none" and the call that closes one. The result of the closing call is not
// looked at: a handle is given back once, whatever the system says.
//
//     KelOwnedKey hKey;
//     if (RegOpenKeyExW(hParent, pszName, 0, KEY_READ, hKey.Receive()) != ERROR_SUCCESS) ...
//     ReadFrom(hKey.Get());    // closed when hKey goes out of scope
#pragma once

#include <windows.h>

template <typename Traits>
class KelOwnedHandle
{
public:
    typedef typename Traits::Handle Handle;

    KelOwnedHandle() noexcept : m_h(Traits::None()) {}
    explicit KelOwnedHandle(Handle h) noexcept : m_h(h) {}
    ~KelOwnedHandle() { Reset(); }

    KelOwnedHandle(KelOwnedHandle&& other) noexcept : m_h(other.Release()) {}
    KelOwnedHandle& operator=(KelOwnedHandle&& other) noexcept
    {
        if (this != &other) {
            Reset(other.Release());
        }
        return *this;
    }
    KelOwnedHandle(const KelOwnedHandle&) = delete;
    KelOwnedHandle& operator=(const KelOwnedHandle&) = delete;

    Handle Get() const noexcept { return m_h; }
    bool IsValid() const noexcept { return m_h != Traits::None(); }
    explicit operator bool() const noexcept { return IsValid(); }

    // Gives the handle up without closing it.
    Handle Release() noexcept
    {
        const Handle h = m_h;
        m_h = Traits::None();
        return h;
    }
    // Closes what is held, then holds h.
    void Reset(Handle h = Traits::None()) noexcept
    {
        const Handle hOld = m_h;
        m_h = h;
        if (hOld != Traits::None()) {
            Traits::Close(hOld);
        }
    }
    // For a call that returns a handle through a pointer: closes what is
    // held and gives the address to write the new one to. A failed call may
    // leave garbage there, so callers test its result, not the owner, and
    // use ReceiveFailed to drop what the call left.
    Handle* Receive() noexcept
    {
        Reset();
        return &m_h;
    }
    // Forgets what a failed call left in the slot given by Receive, without
    // closing it: it is no handle.
    void ReceiveFailed() noexcept { m_h = Traits::None(); }

private:
    Handle m_h;
};

struct KelKeyTraits
{
    typedef HKEY Handle;
    static HKEY None() noexcept { return nullptr; }
    static void Close(HKEY h) noexcept { RegCloseKey(h); }
};

struct KelLibraryTraits
{
    typedef HMODULE Handle;
    static HMODULE None() noexcept { return nullptr; }
    static void Close(HMODULE h) noexcept { FreeLibrary(h); }
};

// A registry key opened or created by the library.
typedef KelOwnedHandle<KelKeyTraits> KelOwnedKey;
// A module the library loaded itself (LoadLibrary*), freed once.
typedef KelOwnedHandle<KelLibraryTraits> KelOwnedLibrary;
