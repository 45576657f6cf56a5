// What the library itself keeps behind KelRmResourceManager: the objects, the
// index by key (KelRmKeyIndexInternal.h), the use count, and the lock over
// all of them (g_RegistryLock, KelRmGlobalsInternal.h).
//
// Locking: g_RegistryLock guards the object set, the index, the use count and
// each object's reference count and link state. Lookups and string loads take
// it shared; registration changes take it exclusively. An object's DLL is
// searched and loaded outside the lock (the search may show a box and report
// checks), once, under the object's own load mutex; threads that meet an
// object not loaded yet pin it, so that it outlives an unregistration made
// meanwhile, and wait for that load. No lock is held while a box is shown,
// FormatMessageW runs or the check reporter runs: what is to be reported is
// collected under the lock and reported after it is released.
//
// Lifetime (KelRmManagerLifetime.cpp): the manager object itself is never
// freed: "destroyed" means empty and no longer handed out, so a pointer taken
// before the last unregistration still finds nothing rather than freed
// memory.
#pragma once

#include "KelRmGlobalsInternal.h"
#include "KelRmKeyIndexInternal.h"
#include "KelRmLockInternal.h"
#include "KelRmResourceManager.h"
#include "KelRmResourceObjectInternal.h"
#include "KelRmSupportExtrasInternal.h"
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

    // See KelRmLoadStringByKey (KelRmStringSourceInternal.h).
    int LoadStringByKey(const wchar_t* pszKey, int nLength, bool bCStringText, UINT nID, CString& str,
                        HINSTANCE* phInst, bool* pbAlive, bool* pbFound);
    // See KelRmLoadStringBySharedKey: inline, under the shared lock, by the
    // text's address when it may be shared (a registered key's text, or a
    // copy of one), else by the text (a key of the caller's own). The hot
    // path of every load by key: one shared hold, one lookup, one copy.
    int LoadStringBySharedKey(const wchar_t* pszKey, int nLength, bool bMayBeShared, UINT nID, CString& str)
    {
        // A text of the caller's own is hashed before the lock is taken: its
        // hash needs nothing the lock guards, and is worked out meanwhile.
        const size_t nHash = bMayBeShared || nLength == 0 ? 0 : KelRmKeyIndex::HashKey(pszKey);
        KelCultureValue later = nullptr;
        {
            KelRmSharedGuard guard(g_RegistryLock);
            if (!m_bAlive.load(std::memory_order_relaxed)) {
                return 0;
            }
            const KelRmKeyIndex::Slot* pSlot = nullptr;
            if (!bMayBeShared) {
                pSlot = m_index.FindHashedNoCase(pszKey, nLength, nHash);
            } else {
                pSlot = m_index.FindByPointer(pszKey, nLength);
                if (pSlot == nullptr) {
                    pSlot = m_index.Find(pszKey, nLength, false, false);
                }
            }
            KelRmServedDll* pServed =
                pSlot != nullptr && pSlot->nState == KelRmKeyIndex::SlotReady ? pSlot->GetServed() : nullptr;
            if (pServed == nullptr) {
                return 0;
            }
            const wchar_t* pText = nullptr;
            int nTextLength = 0;
            if (pServed->FindServed(nID, &pText, &nTextLength, &later)) {
                str.SetString(pText, nTextLength);
                // A stale string the policy served from a later culture.
                if (later == nullptr) {
                    return TRUE;
                }
            } else {
                // Served by a later culture before, and reported then.
                if (!pServed->FindLaterServed(nID, &pText, &nTextLength, &later)) {
                    return 0;
                }
                str.SetString(pText, nTextLength);
            }
        }
        // What the caller reads is the later culture's string.
        KelRmNoteLaterCulture(later);
        return TRUE;
    }

    // The hot path again, copying straight from the DLL into buffer by the C
    // interface's text rule; KEL_DIRECT_LOAD_UNKNOWN where it cannot tell.
    int CopyStringByKey(const wchar_t* pszKey, int nLength, UINT nID, wchar_t* buffer, int nChars);

    // Moves every module registered without a culture context of its own to
    // the DLL a new search finds for the current UI culture (one that finds
    // nothing keeps its DLL). Loads on other threads meanwhile get the old
    // or the new text, and wait for nothing: each module's new DLL is
    // published with one store under the lock held shared, and the DLLs
    // moved away from are freed once the loads that might read them are over.
    void SwitchUiCulture();

private:
    friend class KelRmResourceManager;
    KelRmResourceManagerImpl() = default;
    // Builds the manager in s_storage; once, from Get.
    static bool Build();
    static unsigned char s_storage[];

    // Calls f(pObject) under the shared lock, pObject the first object under
    // key, loaded first when it was deferred (or not loaded yet), or null.
    // *pbAlive tells whether there is a manager (f gets null when not).
    template <class F>
    auto WithObject(const wchar_t* pszKey, int nLength, bool bCaseSensitive, bool* pbAlive, F f)
        -> decltype(f(nullptr));
    KelRmResourceObject* Lookup(const CString& key, bool bCaseSensitive) const KEL_RM_REQUIRES_SHARED(g_RegistryLock);
    KelRmResourceObject* Lookup(const wchar_t* pszKey, int nLength, bool bCaseSensitive) const
        KEL_RM_REQUIRES_SHARED(g_RegistryLock);
    void Link(KelRmResourceObject* pObject) KEL_RM_REQUIRES(g_RegistryLock);
    // Copies the finished object's load into its slot.
    void Publish(KelRmResourceObject* pObject) KEL_RM_REQUIRES(g_RegistryLock);
    // Out of set and index, by identity; added to dead when nobody pins it.
    void Drop(KelRmResourceObject* pObject, std::vector<KelRmResourceObject*>& dead) KEL_RM_REQUIRES(g_RegistryLock);
    // Ends a pin (and for bFailed the creator's reference of an object whose
    // load failed), and publishes the object's load in its slot once it has
    // run; destroys the object when it was the last user.
    void Unpin(KelRmResourceObject* pObject, bool bFailed);
    // Ends a pin that has nothing to publish (a switch's), under the lock
    // held shared: no unregistration can run meanwhile.
    void EndPin(KelRmResourceObject* pObject);

    // Loads string nID of the DLL served (none: 0), or of a later culture of
    // its search (then *pReport is the check to report, empty when reported
    // before); *pLater, when given, is then the culture of the DLL that had
    // it.
    static int LoadFromServed(KelRmServedDll* pServed, UINT nID, CString& str, CString* pReport,
                              CString* pRecordReport, KelCultureValue* pLater = nullptr);

    // One pass of SwitchUiCulture over every module.
    void MoveModules() KEL_RM_REQUIRES(m_switchLock);
    // One switch at a time: the second waits and searches again.
    KelRmMutex m_switchLock;
    // Written under g_RegistryLock held exclusively; read without it by
    // GetInstance.
    std::atomic<bool> m_bAlive{false};
    UINT m_UseCount KEL_RM_GUARDED_BY(g_RegistryLock) = 0;
    // Every listed object and the bucket it was indexed under, so that it
    // leaves the index by identity, not by hashing its key again.
    std::unordered_map<KelRmResourceObject*, size_t> m_objects KEL_RM_GUARDED_BY(g_RegistryLock);
    KelRmKeyIndex m_index KEL_RM_GUARDED_BY(g_RegistryLock);
};

// Hands the manager's loader straight into a caller's buffer to the support
// library (for the C interface), or takes it back: the library is being
// unloaded.
void KelRmOfferDirectLoader(bool bOffer);

// Takes the manager's reloader off the support library's switch of the UI
// culture: the library is being unloaded.
void KelRmRemoveReloader();

// The box (and check report) of an entry point that finds no manager.
void KelRmShowNoManager();

// Registers one more user of key with the manager (see AddResourceDll).
int KelRmAddResourceDll(const CString& key, const CString& baseName, int bDeferLoad, const CString& folder,
                        KelCultureContext cultureContext);
