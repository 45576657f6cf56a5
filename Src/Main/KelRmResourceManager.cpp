#include "KelRmResourceManagerInternal.h"

#include "KelRmCheckInternal.h"
#include "KelRmCulture.h"
#include "KelRmOwnErrorsInternal.h"
#include "KelRmResourceObjectResourceDllInternal.h"
#include "KelRmServedDllInternal.h"
#include "KelRmStringSourceInternal.h"
#include "KelRmSupportExtrasInternal.h"

#include <cwchar>
#include <new>

namespace {

const wchar_t kSource[] = L"Src\\Main\\KelRmResourceManager";

}  // namespace

KelRmResourceObject* KelRmResourceManagerImpl::Lookup(const CString& key, bool bCaseSensitive) const
{
    return Lookup(key.GetString(), key.GetLength(), bCaseSensitive);
}

KelRmResourceObject* KelRmResourceManagerImpl::Lookup(const wchar_t* pszKey, int nLength, bool bCaseSensitive) const
{
    const KelRmKeyIndex::Slot* pSlot = m_index.Find(pszKey, nLength, bCaseSensitive);
    return pSlot != nullptr ? pSlot->pObject : nullptr;
}

void KelRmResourceManagerImpl::Publish(KelRmResourceObject* pObject)
{
    auto pos = m_objects.find(pObject);
    if (pos == m_objects.end() || pObject->GetModuleKey().IsEmpty()) {
        return;
    }
    m_index.Publish(pObject, pos->second, !pObject->IsDeferred() && pObject->GetLoadResult() == 0);
}

void KelRmResourceManagerImpl::Link(KelRmResourceObject* pObject)
{
    const KelRmCString& key = pObject->GetModuleKey();
    const size_t nHash = key.IsEmpty() ? 0 : KelRmKeyIndex::HashKey(key);
    m_objects.emplace(pObject, nHash);
    // Objects with empty keys are not indexed: they never match.
    if (!key.IsEmpty()) {
        m_index.Add(pObject, nHash);
    }
}

void KelRmResourceManagerImpl::Drop(KelRmResourceObject* pObject, std::vector<KelRmResourceObject*>& dead)
{
    auto pos = m_objects.find(pObject);
    if (pos == m_objects.end()) {
        return;
    }
    if (!pObject->GetModuleKey().IsEmpty()) {
        m_index.Remove(pObject, pos->second);
    }
    m_objects.erase(pos);
    pObject->m_bUnlinked = true;
    if (pObject->m_nPins.load(std::memory_order_relaxed) == 0) {
        dead.push_back(pObject);
    }
}

void KelRmResourceManagerImpl::Unpin(KelRmResourceObject* pObject, bool bFailed)
{
    bool bDead = false;
    {
        KelRmExclusiveGuard guard(g_RegistryLock);
        if (bFailed) {
            // Not kept: the registration that made it fails. The pin held
            // here keeps Drop from counting it dead twice.
            std::vector<KelRmResourceObject*> unused;
            pObject->m_RefCount = 0;
            Drop(pObject, unused);
        } else if (pObject->HasLoadRun() && !pObject->m_bUnlinked) {
            Publish(pObject);
        }
        bDead = pObject->m_nPins.fetch_sub(1, std::memory_order_relaxed) == 1 && pObject->m_bUnlinked;
    }
    // Destroyed outside the lock: freeing a DLL takes the system's loader lock.
    if (bDead) {
        delete pObject;
    }
}

void KelRmResourceManagerImpl::EndPin(KelRmResourceObject* pObject)
{
    bool bDead = false;
    {
        KelRmSharedGuard guard(g_RegistryLock);
        bDead = pObject->m_nPins.fetch_sub(1, std::memory_order_acq_rel) == 1 && pObject->m_bUnlinked;
    }
    if (bDead) {
        delete pObject;
    }
}

template <class F>
auto KelRmResourceManagerImpl::WithObject(const wchar_t* pszKey, int nLength, bool bCaseSensitive, bool* pbAlive, F f)
    -> decltype(f(nullptr))
{
    bool bTakeUnloaded = false;
    for (;;) {
        KelRmResourceObject* pPinned = nullptr;
        {
            KelRmSharedGuard guard(g_RegistryLock);
            *pbAlive = m_bAlive.load(std::memory_order_relaxed);
            if (!*pbAlive) {
                return f(nullptr);
            }
            KelRmResourceObject* pObject = Lookup(pszKey, nLength, bCaseSensitive);
            if (pObject == nullptr || pObject->HasLoadRun() || bTakeUnloaded) {
                return f(pObject);
            }
            pObject->m_nPins.fetch_add(1, std::memory_order_relaxed);
            pPinned = pObject;
        }
        bool bRanHere = false;
        const bool bDeferred = pPinned->IsDeferred();
        const int nResult = pPinned->LoadOnce(&bRanHere);
        if (nResult == -1) {
            // Asked from within its own load on this thread: it is found, not
            // loaded yet.
            Unpin(pPinned, false);
            bTakeUnloaded = true;
            continue;
        }
        // The object waited for answers, even if it was unregistered
        // meanwhile (the pin keeps it): looking the key up again could meet
        // a newer registration's object, still loading, again and again
        // while another thread registers and unregisters the key.
        auto result = [&] {
            KelRmSharedGuard guard(g_RegistryLock);
            // The lookup that loaded a deferred object that cannot load
            // finds nothing; later ones find it, unloaded.
            return f(bDeferred && bRanHere && nResult == 0 ? nullptr : pPinned);
        }();
        Unpin(pPinned, false);
        return result;
    }
}

bool KelRmResourceManager::IsRegistered(const CString& key, bool bCaseSensitive)
{
    bool bAlive = false;
    return static_cast<KelRmResourceManagerImpl*>(this)->WithObject(
        key.GetString(), key.GetLength(), bCaseSensitive, &bAlive,
        [](KelRmResourceObject* pObject) { return pObject != nullptr; });
}

HINSTANCE KelRmResourceManager::GetInstanceHandle(const CString& key, bool bCaseSensitive)
{
    bool bAlive = false;
    HINSTANCE hInst = static_cast<KelRmResourceManagerImpl*>(this)->WithObject(
        key.GetString(), key.GetLength(), bCaseSensitive, &bAlive,
        [](KelRmResourceObject* pObject) { return pObject != nullptr ? pObject->GetInstanceHandle() : nullptr; });
    KelRmCheck(hInst != nullptr, kSource, __LINE__, L"hInst != NULL");
    return hInst;
}

bool KelRmResourceManager::GetDllPath(const CString& key, CString& DllPath, bool bCaseSensitive)
{
    DllPath.Empty();
    bool bAlive = false;
    const bool bFound = static_cast<KelRmResourceManagerImpl*>(this)->WithObject(
        key.GetString(), key.GetLength(), bCaseSensitive, &bAlive, [&DllPath](KelRmResourceObject* pObject) {
            if (pObject != nullptr) {
                DllPath = pObject->GetDllPath();
            }
            return pObject != nullptr;
        });
    KelRmCheck(!DllPath.IsEmpty(), kSource, __LINE__, L"!DllPath.IsEmpty()");
    return bFound;
}

int KelRmResourceManagerImpl::LoadFromServed(KelRmServedDll* pServed, UINT nID, CString& str, CString* pReport,
                                             CString* pRecordReport, KelCultureValue* pLater)
{
    if (pServed == nullptr) {
        return 0;
    }
    const wchar_t* pText = nullptr;
    int nLength = 0;
    if (pServed->FindOwn(nID, &pText, &nLength, pRecordReport, pLater) ||
        pServed->FindLater(nID, &pText, &nLength, pReport, pLater)) {
        str.SetString(pText, nLength);
        return TRUE;
    }
    return 0;
}

int KelRmResourceManagerImpl::LoadStringByKey(const wchar_t* pszKey, int nLength, bool bCStringText, UINT nID,
                                              CString& str, HINSTANCE* phInst, bool* pbAlive, bool* pbFound)
{
    *pbFound = false;
    int nResult = 0;
    CString report;
    CString recordReport;
    KelCultureValue later = nullptr;
    // Loaded under the shared lock: an unregistration or a switch of the UI
    // culture on another thread must not free the DLL while its string is
    // being read.
    bool bPublished = false;
    {
        KelRmSharedGuard guard(g_RegistryLock);
        *pbAlive = m_bAlive.load(std::memory_order_relaxed);
        const KelRmKeyIndex::Slot* pSlot = nullptr;
        if (*pbAlive) {
            pSlot = bCStringText ? m_index.FindByPointer(pszKey, nLength) : nullptr;
            if (pSlot == nullptr) {
                pSlot = m_index.Find(pszKey, nLength, false, false);
            }
        }
        if (pSlot != nullptr && pSlot->nState == KelRmKeyIndex::SlotReady) {
            bPublished = true;
            *pbFound = true;
            KelRmServedDll* pServed = pSlot->GetServed();
            *phInst = pServed != nullptr ? pServed->GetModule() : nullptr;
            nResult = LoadFromServed(pServed, nID, str, &report, &recordReport, &later);
        }
    }
    if (!bPublished) {
        // Not found, or not loaded yet: the object decides.
        *phInst = WithObject(pszKey, nLength, false, pbAlive, [&](KelRmResourceObject* pObject) -> HINSTANCE {
            *pbFound = pObject != nullptr;
            KelRmServedDll* pServed = pObject != nullptr ? pObject->GetServed() : nullptr;
            nResult = LoadFromServed(pServed, nID, str, &report, &recordReport, &later);
            return pServed != nullptr ? pServed->GetModule() : nullptr;
        });
    }
    if (*pbAlive && *phInst == nullptr) {
        KelRmReportCheck(kSource, __LINE__, L"hInst != NULL");
    }
    if (!recordReport.IsEmpty()) {
        KelRmReportCheck(kSource, __LINE__, recordReport);
    }
    if (!report.IsEmpty()) {
        KelRmReportCheck(kSource, __LINE__, report);
    }
    if (later != nullptr) {
        // After the report, whose handler may load strings of its own: what
        // the caller reads is this string's culture.
        KelRmNoteLaterCulture(later);
    }
    return nResult;
}

namespace {

// This thread is moving the modules; a switch asked for meanwhile (by a box
// or check handler the search calls) is done once the current one is over.
thread_local bool t_bSwitching = false;
thread_local bool t_bSwitchAgain = false;

}  // namespace

void KelRmResourceManagerImpl::SwitchUiCulture()
{
    if (t_bSwitching) {
        t_bSwitchAgain = true;
        return;
    }
    KelRmMutexGuard switching(m_switchLock);
    t_bSwitching = true;
    do {
        t_bSwitchAgain = false;
        MoveModules();
    } while (t_bSwitchAgain);
    t_bSwitching = false;
}

void KelRmResourceManagerImpl::MoveModules()
{
    // The modules to move, pinned: an unregistration meanwhile leaves them
    // to the last pin. Under the lock held shared, like every move below:
    // a switch never shuts loads out.
    std::vector<KelRmResourceObject*> objects;
    {
        KelRmSharedGuard guard(g_RegistryLock);
        if (!m_bAlive.load(std::memory_order_relaxed)) {
            return;
        }
        for (const auto& entry : m_objects) {
            KelRmResourceObject* pObject = entry.first;
            // Deferred and unloaded modules search when first asked, with the
            // culture then in force; one being loaded keeps what it finds.
            if (pObject->HasOwnContext() || !pObject->HasLoadRun() || pObject->GetLoadResult() == 0 ||
                pObject->m_bUnlinked) {
                continue;
            }
            pObject->m_nPins.fetch_add(1, std::memory_order_relaxed);
            objects.push_back(pObject);
        }
    }
    std::vector<KelRmResourceObjectResourceDll::Move> moves(objects.size());
    for (size_t i = 0; i < objects.size(); ++i) {
        KelRmResourceObject* pObject = objects[i];
        auto* pDll = static_cast<KelRmResourceObjectResourceDll*>(pObject);
        KelRmResourceObjectResourceDll::Move& move = moves[i];
        // Searched outside the lock: the search may show its box and report.
        if (!pDll->SearchAgain(&move)) {
            continue;
        }
        KelRmSharedGuard guard(g_RegistryLock);
        if (!pObject->m_bUnlinked) {
            pDll->MoveTo(&move);
            auto pos = m_objects.find(pObject);
            if (pos != m_objects.end() && !pObject->GetModuleKey().IsEmpty()) {
                m_index.Move(pObject, pos->second, pObject->GetServed());
            }
        }
    }
    // Every load that might still read a DLL moved away from holds the lock
    // now; the ones after it read the new DLLs.
    g_RegistryLock.WaitForReaders();
    for (KelRmResourceObjectResourceDll::Move& move : moves) {
        KelRmResourceObjectResourceDll::FreeMove(&move);
    }
    for (KelRmResourceObject* pObject : objects) {
        EndPin(pObject);
    }
}

int KelRmResourceManagerImpl::AddResourceDll(const CString& key, const CString& baseName, int bDeferLoad,
                                             const CString& folder, KelCultureContext cultureContext)
{
    // Made outside the lock (its culture asks the support library), and
    // listed only if the key is still unknown once the lock is held.
    KelRmResourceObject* pNew = nullptr;
    bool bForceNew = false;
    for (;;) {
        KelRmResourceObject* pWait = nullptr;
        bool bNoManager = false;
        bool bAdded = false;
        bool bLinked = false;
        {
            KelRmExclusiveGuard guard(g_RegistryLock);
            KelRmResourceObject* pObject = nullptr;
            if (!m_bAlive.load(std::memory_order_relaxed)) {
                bNoManager = true;
            } else if (!bForceNew && (pObject = Lookup(key, false)) != nullptr) {
                if (pObject->HasLoadRun()) {
                    ++pObject->m_RefCount;
                    bAdded = true;
                } else {
                    pObject->m_nPins.fetch_add(1, std::memory_order_relaxed);
                    pWait = pObject;
                }
            } else if (pNew != nullptr) {
                pNew->m_RefCount = 1;
                // The creator pins what it loads, as a waiting thread does.
                if (!pNew->IsDeferred()) {
                    pNew->m_nPins.store(1, std::memory_order_relaxed);
                }
                Link(pNew);
                bLinked = true;
            }
        }
        if (bNoManager || bAdded) {
            delete pNew;
            if (bNoManager) {
                KelRmShowNoManager();
            }
            return bAdded ? 1 : 0;
        }
        if (pWait != nullptr) {
            // Another registration or lookup loads it: its result decides.
            bool bRanHere = false;
            const bool bDeferred = pWait->IsDeferred();
            const int nResult = pWait->LoadOnce(&bRanHere);
            Unpin(pWait, false);
            // A deferred object that this call could not load is not found,
            // and a new one is made (as a lookup that loads would say).
            bForceNew = bDeferred && bRanHere && nResult == 0;
            continue;
        }
        if (!bLinked) {
            // A relative folder is made absolute here, once: the current
            // directory may change, and no path of the module's may ever
            // reach the loader relative.
            pNew = new KelRmResourceObjectResourceDll(key, baseName, bDeferLoad, KelRmAbsoluteModuleFolder(folder),
                                                      cultureContext);
            continue;
        }
        if (bDeferLoad != 0) {
            // Not pinned: from here on another thread may already have
            // unregistered and destroyed it.
            return 1;
        }
        bool bRanHere = false;
        const int nResult = pNew->LoadOnce(&bRanHere);
        Unpin(pNew, nResult == 0);
        return nResult;
    }
}

int KelRmAddResourceDll(const CString& key, const CString& baseName, int bDeferLoad, const CString& folder,
                        KelCultureContext cultureContext)
{
    return KelRmResourceManagerImpl::Get().AddResourceDll(key, baseName, bDeferLoad, folder, cultureContext);
}

int KelRmLoadStringByKey(const wchar_t* pszKey, int nLength, bool bCStringText, UINT nID, CString& str,
                         HINSTANCE* phInst, bool* pbAlive, bool* pbFound)
{
    return KelRmResourceManagerImpl::Get().LoadStringByKey(pszKey, nLength, bCStringText, nID, str, phInst, pbAlive,
                                                           pbFound);
}

int KelRmLoadStringBySharedKey(const wchar_t* pszKey, int nLength, bool bMayBeShared, UINT nID, CString& str)
{
    return KelRmResourceManagerImpl::Get().LoadStringBySharedKey(pszKey, nLength, bMayBeShared, nID, str);
}

namespace {

// Copies a text to a caller's buffer by the C interface's rule: the length
// when it fits with its NUL, else minus the size needed, with as much as
// fits (never half a surrogate pair) and a NUL.
int CopyToBuffer(const wchar_t* pText, int nLength, wchar_t* buffer, int nChars)
{
    const int nNeeded = nLength + 1;
    if (buffer != nullptr && nChars >= nNeeded) {
        KelFwText::MoveChars(buffer, pText, static_cast<size_t>(nLength));
        buffer[nLength] = L'\0';
        SetLastError(ERROR_SUCCESS);
        return nLength;
    }
    if (buffer != nullptr && nChars > 0) {
        int nCopy = nChars - 1;
        if (nCopy > 0 && pText[nCopy - 1] >= 0xD800 && pText[nCopy - 1] <= 0xDBFF) {
            --nCopy;
        }
        memcpy(buffer, pText, static_cast<size_t>(nCopy) * sizeof(wchar_t));
        buffer[nCopy] = L'\0';
    }
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return -nNeeded;
}

int CopyStringByKey(const wchar_t* pszKey, int nLength, UINT nID, wchar_t* buffer, int nChars)
{
    return KelRmResourceManagerImpl::Get().CopyStringByKey(pszKey, nLength, nID, buffer, nChars);
}

}  // namespace

int KelRmResourceManagerImpl::CopyStringByKey(const wchar_t* pszKey, int nLength, UINT nID, wchar_t* buffer,
                                              int nChars)
{
    if (nChars < 0) {
        return KEL_DIRECT_LOAD_UNKNOWN;
    }
    // The key is hashed before the lock is taken (its hash needs nothing the
    // lock guards); a text up to its NUL is hashed and counted in one pass.
    size_t nHash = 0;
    if (nLength >= 0) {
        nHash = KelRmKeyIndex::HashKey(pszKey);
    } else {
        size_t nCounted = 0;
        nHash = KelRmKeyIndex::HashKey(pszKey, &nCounted);
        if (nCounted >= 0x7FFFFFFF) {
            return KEL_DIRECT_LOAD_UNKNOWN;
        }
        nLength = static_cast<int>(nCounted);
    }
    KelCultureValue later = nullptr;
    int nResult = KEL_DIRECT_LOAD_UNKNOWN;
    {
        KelRmSharedGuard guard(g_RegistryLock);
        if (!m_bAlive.load(std::memory_order_relaxed)) {
            return KEL_DIRECT_LOAD_UNKNOWN;
        }
        const KelRmKeyIndex::Slot* pSlot = m_index.FindHashedNoCase(pszKey, nLength, nHash);
        KelRmServedDll* pServed =
            pSlot != nullptr && pSlot->nState == KelRmKeyIndex::SlotReady ? pSlot->GetServed() : nullptr;
        if (pServed == nullptr) {
            return KEL_DIRECT_LOAD_UNKNOWN;
        }
        const wchar_t* pText = nullptr;
        int nTextLength = 0;
        if (pServed->FindServed(nID, &pText, &nTextLength, &later) ||
            pServed->FindLaterServed(nID, &pText, &nTextLength, &later)) {
            nResult = CopyToBuffer(pText, nTextLength, buffer, nChars);
        }
    }
    if (later != nullptr) {
        KelRmNoteLaterCulture(later);
    }
    return nResult;
}

void KelRmOfferDirectLoader(bool bOffer)
{
    KelRmSetDirectStringLoader(bOffer ? &CopyStringByKey : nullptr);
}

