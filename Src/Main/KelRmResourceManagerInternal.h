// What the library itself keeps behind KelRmResourceManager: the objects, the
// index by key, the use count, and the lock over all of them.
//
// Locking: m_lock guards the object set, the index, the use count and each
// object's reference count and link state. Lookups and string loads take it
// shared; registration changes take it exclusively. An object's DLL is
// searched and loaded outside the lock (the search may show a box and report
// checks), once, under the object's own load mutex; threads that meet an
// object not loaded yet pin it, so that it outlives an unregistration made
// meanwhile, and wait for that load. No lock is held while a box is shown,
// FormatMessageW runs or the check reporter runs: what is to be reported is
// collected under the lock and reported after it is released.
//
// The manager object itself is never freed: "destroyed" means empty and no
// longer handed out, so a pointer taken before the last unregistration still
// finds nothing rather than freed memory.
#pragma once

#include "KelRmLockInternal.h"
#include "KelRmResourceManager.h"
#include "KelRmResourceObjectInternal.h"
#include "KelSupportLib.h"

#include <atomic>
#include <new>
#include <unordered_map>
#include <vector>

class KelRmResourceManagerImpl : public KelRmResourceManager
{
public:
    // The one manager object, whether a module is registered or not. Built
    // on first use and never destroyed: a thread still asking while the
    // process ends finds an empty manager, not a destroyed one. Inline and
    // at a fixed address: a string load finds it without a call and without
    // reading a pointer first.
    static KelRmResourceManagerImpl& Get()
    {
        static const bool s_bBuilt = Build();
        static_cast<void>(s_bBuilt);
        return *std::launder(reinterpret_cast<KelRmResourceManagerImpl*>(s_storage));
    }
    // The manager or null, without the message box: for the library's own
    // nested loads of its error texts.
    static KelRmResourceManagerImpl* PeekInstance();

    // One more user: the first makes the manager available.
    void CreateInstance();
    // Registers one more user of key: adds a reference to the object already
    // registered under it (ignoring the other arguments) or creates, lists and
    // loads a new one. Non-zero on success; 0 when there is no manager (after
    // its box), for an empty base name, and when the DLL could not be freed
    // after a failed load.
    int AddResourceDll(const CString& key, const CString& baseName, int bDeferLoad, const CString& folder,
                       KelCultureContext cultureContext);
    // One unregistration: drops a reference of the object under key and of
    // the own object, and one use of the manager; the last use empties it.
    void Unregister(const CString& key, const CString& ownKey);

    // String nID of the module under key into str (as CString::LoadStringW).
    // *phInst is the module's handle (null when not registered or without a
    // DLL), *pbAlive whether there is a manager at all.
    // The key is nLength characters at pszKey.
    // bCStringText: the text is a CString's, which may share the registered
    // key's text (a new text never does, and is not looked up by address).
    int LoadStringByKey(const wchar_t* pszKey, int nLength, bool bCStringText, UINT nID, CString& str,
                        HINSTANCE* phInst, bool* pbAlive);
    // The same for a CString's text that is the registered key's own (a
    // caller keeping its key string hands over a copy, which shares it), in
    // the fewest steps: inline, under the shared lock, by the text's address
    // alone. 0 when this way cannot tell (another text, not loaded, no
    // manager, no DLL, no such string): LoadStringByKey then decides.
    int LoadStringBySharedKey(const wchar_t* pszKey, int nLength, UINT nID, CString& str)
    {
        KelRmSharedGuard guard(m_lock);
        if (!m_bAlive.load(std::memory_order_relaxed)) {
            return 0;
        }
        const Slot* pSlot = FindByPointer(pszKey, nLength);
        if (pSlot == nullptr || pSlot->nState != SlotReady || pSlot->hInst == nullptr) {
            return 0;
        }
        return str.LoadStringW(pSlot->hInst, nID);
    }

    // The bucket of a key: its characters folded as every locale folds them
    // (A-Z to a-z), every character some locale might fold otherwise (all
    // beyond ASCII, and I, K, which some fold to or from letters beyond it)
    // alike, up to the first NUL as the comparison stops there. Keys that
    // CompareNoCase calls equal under any locale share a bucket.
    static size_t HashKey(const wchar_t* psz);

private:
    friend class KelRmResourceManager;
    KelRmResourceManagerImpl() = default;
    // Builds the manager in s_storage; once, from Get.
    static bool Build();
    static unsigned char s_storage[];

    // One entry of the index: an object with a key, under the bucket of its
    // key. The key text is the object's own (it never changes), kept here so
    // that a caller handing in a copy of it (copies share the text) is
    // recognised without reading the object; so is its handle, once its load
    // has been published here.
    enum : int
    {
        SlotUnknown = 0,   // not loaded yet, or not published: ask the object
        SlotReady = 1,     // loaded; hInst is its handle (null: no DLL found)
        SlotDiscarded = 2  // its load failed, its creator takes it out
    };
    struct Slot
    {
        size_t nHash = 0;
        KelRmResourceObject* pObject = nullptr;  // null: empty slot
        const wchar_t* pszKey = nullptr;
        int nLength = 0;
        int nState = SlotUnknown;
        HINSTANCE hInst = nullptr;
        unsigned long long nSerial = 0;  // registration order: the first wins
    };

    // Calls f(pObject) under the shared lock, pObject the first object under
    // key, loaded first when it was deferred (or not loaded yet), or null.
    // *pbAlive tells whether there is a manager (f gets null when not).
    template <class F>
    auto WithObject(const wchar_t* pszKey, int nLength, bool bCaseSensitive, bool* pbAlive, F f)
        -> decltype(f(nullptr));
    KelRmResourceObject* Lookup(const CString& key, bool bCaseSensitive) const KEL_RM_REQUIRES_SHARED(m_lock);
    KelRmResourceObject* Lookup(const wchar_t* pszKey, int nLength, bool bCaseSensitive) const
        KEL_RM_REQUIRES_SHARED(m_lock);
    const Slot* FindSlot(const wchar_t* pszKey, int nLength, bool bCaseSensitive, bool bCStringText = true) const
        KEL_RM_REQUIRES_SHARED(m_lock);
    void Link(KelRmResourceObject* pObject) KEL_RM_REQUIRES(m_lock);
    // Copies the settled object's load into its slot.
    void Publish(KelRmResourceObject* pObject) KEL_RM_REQUIRES(m_lock);
    // Out of set and index, by identity; added to dead when nobody pins it.
    void Drop(KelRmResourceObject* pObject, std::vector<KelRmResourceObject*>& dead) KEL_RM_REQUIRES(m_lock);
    // Ends a pin (and for bFailed the creator's reference of an object whose
    // load failed), and publishes the object's load in its slot once it is
    // settled; destroys the object when it was the last user.
    void Unpin(KelRmResourceObject* pObject, bool bFailed);

    mutable KelRmStripedLock m_lock;
    // Written under m_lock held exclusively; read without it by GetInstance.
    std::atomic<bool> m_bAlive{false};
    UINT m_UseCount KEL_RM_GUARDED_BY(m_lock) = 0;
    // Open addressing with linear probing, a power of two in size and at most
    // half full, each slot under its nHash: a lookup reads one run of
    // neighbouring slots.
    struct SlotTable
    {
        std::vector<Slot> slots;
        size_t nUsed = 0;
        // slots.size() - 1, kept: a lookup need not divide by the slot size
        // to find it. 0 while there are no slots (a table has 64 or more).
        size_t nMask = 0;

        void Insert(const Slot& slot);
        // The slot of pObject under nHash, or null.
        Slot* Find(const KelRmResourceObject* pObject, size_t nHash);
        // Takes pObject's slot out, moving later slots of its run back into
        // the gap, so that every run stays unbroken.
        void Erase(const KelRmResourceObject* pObject, size_t nHash);
        size_t Mask() const { return nMask; }
    };
    // Ready slots whose key no other indexed key shares a bucket with, again,
    // under the address of their key text: a caller that keeps a copy of the
    // registered key (copies share the text) is answered without its text
    // being read or hashed, which no locale could answer otherwise.
    static size_t HashPointer(const wchar_t* psz)
    {
        const unsigned long long nHash =
            static_cast<unsigned long long>(reinterpret_cast<UINT_PTR>(psz)) * 0x9E3779B97F4A7C15ull;
        return static_cast<size_t>(nHash >> 20);
    }
    // The ready slot under the address of pszKey, or null; inline, as every
    // string load by a kept key asks it first.
    const Slot* FindByPointer(const wchar_t* pszKey, int nLength) const KEL_RM_REQUIRES_SHARED(m_lock)
    {
        const size_t nMask = m_byPointer.Mask();
        if (nMask == 0) {
            return nullptr;
        }
        const Slot* pSlots = m_byPointer.slots.data();
        for (size_t i = HashPointer(pszKey) & nMask; pSlots[i].pObject != nullptr; i = (i + 1) & nMask) {
            if (pSlots[i].pszKey == pszKey && pSlots[i].nLength == nLength) {
                return &pSlots[i];
            }
        }
        return nullptr;
    }
    void AddByPointer(const Slot& slot) KEL_RM_REQUIRES(m_lock);

    // Every listed object and the bucket it was indexed under, so that it
    // leaves the index by identity, not by hashing its key again.
    std::unordered_map<KelRmResourceObject*, size_t> m_objects KEL_RM_GUARDED_BY(m_lock);
    SlotTable m_byText KEL_RM_GUARDED_BY(m_lock);
    SlotTable m_byPointer KEL_RM_GUARDED_BY(m_lock);
    unsigned long long m_nSerial KEL_RM_GUARDED_BY(m_lock) = 0;
};

// Registers one more user of key with the manager (see AddResourceDll).
int KelRmAddResourceDll(const CString& key, const CString& baseName, int bDeferLoad, const CString& folder,
                        KelCultureContext cultureContext);
