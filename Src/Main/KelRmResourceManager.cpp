#include "KelRmResourceManagerInternal.h"

#include "KelRmCheck.h"
#include "KelRmOwnErrorsInternal.h"
#include "KelRmResourceObjectResourceDllInternal.h"

#include <cwchar>
#include <new>

namespace {

const wchar_t kSource[] = L"Src\\Main\\KelRmResourceManager";

// Each thread reads under its own stripe, handed out in turn as threads first
// take the lock, so that up to kStripes threads never share one.
std::atomic<unsigned> s_nextStripe{0};
thread_local int t_nStripe = -1;

void ShowNoManager()
{
    // The own strings live in a DLL that only a registration loads, so with
    // no manager there is none to take this text from: asking the string
    // loader would come back here and report again without end.
    KelRmShowOwnErrorText(g_OwnFallbackText);
}

}  // namespace

// --- Lock ------------------------------------------------------------------

int KelRmStripedLock::LockShared()
{
    int nStripe = t_nStripe;
    if (nStripe < 0) {
        nStripe = static_cast<int>(s_nextStripe.fetch_add(1, std::memory_order_relaxed) % kStripes);
        t_nStripe = nStripe;
    }
    AcquireSRWLockShared(&m_stripes[nStripe].lock);
    return nStripe;
}

void KelRmStripedLock::UnlockShared(int nStripe)
{
    ReleaseSRWLockShared(&m_stripes[nStripe].lock);
}

void KelRmStripedLock::Lock()
{
    for (Stripe& stripe : m_stripes) {
        AcquireSRWLockExclusive(&stripe.lock);
    }
}

void KelRmStripedLock::Unlock()
{
    for (int i = kStripes - 1; i >= 0; --i) {
        ReleaseSRWLockExclusive(&m_stripes[i].lock);
    }
}

// --- Manager ---------------------------------------------------------------

KelRmResourceManagerImpl& KelRmResourceManagerImpl::Get()
{
    // Built on first use and never destroyed: a thread still asking while the
    // process ends finds an empty manager, not a destroyed one.
    alignas(KelRmResourceManagerImpl) static unsigned char s_storage[sizeof(KelRmResourceManagerImpl)];
    static KelRmResourceManagerImpl* s_pManager = new (s_storage) KelRmResourceManagerImpl();
    return *s_pManager;
}

KelRmResourceManager* KelRmResourceManager::GetInstance()
{
    KelRmResourceManagerImpl* pManager = KelRmResourceManagerImpl::PeekInstance();
    if (pManager == nullptr) {
        ShowNoManager();
    }
    return pManager;
}

KelRmResourceManagerImpl* KelRmResourceManagerImpl::PeekInstance()
{
    KelRmResourceManagerImpl& manager = Get();
    return manager.m_bAlive.load(std::memory_order_acquire) ? &manager : nullptr;
}

void KelRmResourceManagerImpl::CreateInstance()
{
    KelRmExclusiveGuard guard(m_lock);
    if (m_UseCount++ == 0) {
        m_bAlive.store(true, std::memory_order_release);
    }
}

size_t KelRmResourceManagerImpl::HashKey(const wchar_t* psz)
{
    size_t nHash = 14695981039346656037ull;
    for (; *psz != 0; ++psz) {
        wchar_t c = *psz;
        if (c >= L'A' && c <= L'Z') {
            c = static_cast<wchar_t>(c | 0x20);
        }
        if (c >= 0x80 || c == L'i' || c == L'k') {
            c = 0xFFFF;
        }
        nHash ^= static_cast<size_t>(c);
        nHash *= 1099511628211ull;
    }
    return nHash;
}

KelRmResourceObject* KelRmResourceManagerImpl::Lookup(const CString& key, bool bCaseSensitive) const
{
    if (key.IsEmpty()) {
        // Objects with empty keys are not indexed: they never match.
        return nullptr;
    }
    auto it = m_index.find(HashKey(key));
    if (it == m_index.end()) {
        return nullptr;
    }
    const int nLength = key.GetLength();
    for (KelRmResourceObject* pObject : it->second) {
        if (pObject->IsSettled() && !pObject->IsDeferred() && pObject->m_nLoadResult == 0) {
            // Its load failed: its creator is about to take it out again.
            continue;
        }
        const KelRmCString& objectKey = pObject->GetModuleKey();
        // The same text is equal under every comparison and every locale;
        // only different texts need the runtime's comparison.
        if (objectKey.GetLength() == nLength &&
            std::wmemcmp(objectKey.GetString(), key.GetString(), static_cast<size_t>(nLength)) == 0) {
            return pObject;
        }
        if (bCaseSensitive ? objectKey.Compare(key) == 0 : objectKey.CompareNoCase(key) == 0) {
            return pObject;
        }
    }
    return nullptr;
}

void KelRmResourceManagerImpl::Link(KelRmResourceObject* pObject)
{
    const KelRmCString& key = pObject->GetModuleKey();
    const size_t nHash = key.IsEmpty() ? 0 : HashKey(key);
    m_objects.emplace(pObject, nHash);
    if (!key.IsEmpty()) {
        // Appended last, so the bucket stays in registration order.
        m_index[nHash].push_back(pObject);
    }
}

void KelRmResourceManagerImpl::Drop(KelRmResourceObject* pObject, std::vector<KelRmResourceObject*>& dead)
{
    auto pos = m_objects.find(pObject);
    if (pos == m_objects.end()) {
        return;
    }
    if (!pObject->GetModuleKey().IsEmpty()) {
        auto it = m_index.find(pos->second);
        if (it != m_index.end()) {
            std::vector<KelRmResourceObject*>& bucket = it->second;
            for (auto b = bucket.begin(); b != bucket.end(); ++b) {
                if (*b == pObject) {
                    bucket.erase(b);
                    break;
                }
            }
            if (bucket.empty()) {
                m_index.erase(it);
            }
        }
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
        KelRmExclusiveGuard guard(m_lock);
        if (bFailed) {
            // Not kept: the registration that made it fails. The pin held
            // here keeps Drop from counting it dead twice.
            std::vector<KelRmResourceObject*> unused;
            pObject->m_RefCount = 0;
            Drop(pObject, unused);
        }
        bDead = pObject->m_nPins.fetch_sub(1, std::memory_order_relaxed) == 1 && pObject->m_bUnlinked;
    }
    // Destroyed outside the lock: freeing a DLL takes the system's loader lock.
    if (bDead) {
        delete pObject;
    }
}

template <class F>
auto KelRmResourceManagerImpl::WithObject(const CString& key, bool bCaseSensitive, bool* pbAlive, F f)
    -> decltype(f(nullptr))
{
    bool bTakeUnloaded = false;
    for (;;) {
        KelRmResourceObject* pPinned = nullptr;
        {
            KelRmSharedGuard guard(m_lock);
            *pbAlive = m_bAlive.load(std::memory_order_relaxed);
            if (!*pbAlive) {
                return f(nullptr);
            }
            KelRmResourceObject* pObject = Lookup(key, bCaseSensitive);
            if (pObject == nullptr || pObject->IsSettled() || bTakeUnloaded) {
                return f(pObject);
            }
            pObject->m_nPins.fetch_add(1, std::memory_order_relaxed);
            pPinned = pObject;
        }
        bool bRanHere = false;
        const bool bDeferred = pPinned->IsDeferred();
        const int nResult = pPinned->LoadOnce(&bRanHere);
        Unpin(pPinned, false);
        if (nResult == -1) {
            // Asked from within its own load on this thread: it is found, not
            // loaded yet.
            bTakeUnloaded = true;
        } else if (bDeferred && bRanHere && nResult == 0) {
            // The lookup that loaded a deferred object that cannot load finds
            // nothing; later ones find it, unloaded.
            KelRmSharedGuard guard(m_lock);
            return f(nullptr);
        }
    }
}

bool KelRmResourceManager::IsRegistered(const CString& key, bool bCaseSensitive)
{
    bool bAlive = false;
    return static_cast<KelRmResourceManagerImpl*>(this)->WithObject(
        key, bCaseSensitive, &bAlive, [](KelRmResourceObject* pObject) { return pObject != nullptr; });
}

HINSTANCE KelRmResourceManager::GetInstanceHandle(const CString& key, bool bCaseSensitive)
{
    bool bAlive = false;
    HINSTANCE hInst = static_cast<KelRmResourceManagerImpl*>(this)->WithObject(
        key, bCaseSensitive, &bAlive,
        [](KelRmResourceObject* pObject) { return pObject != nullptr ? pObject->GetInstanceHandle() : nullptr; });
    KelRmCheck(hInst != nullptr, kSource, __LINE__, L"hInst != NULL");
    return hInst;
}

bool KelRmResourceManager::GetDllPath(const CString& key, CString& DllPath, bool bCaseSensitive)
{
    DllPath.Empty();
    bool bAlive = false;
    const bool bFound = static_cast<KelRmResourceManagerImpl*>(this)->WithObject(
        key, bCaseSensitive, &bAlive, [&DllPath](KelRmResourceObject* pObject) {
            if (pObject != nullptr) {
                DllPath = pObject->GetDllPath();
            }
            return pObject != nullptr;
        });
    KelRmCheck(!DllPath.IsEmpty(), kSource, __LINE__, L"!DllPath.IsEmpty()");
    return bFound;
}

int KelRmResourceManagerImpl::LoadStringByKey(const CString& key, UINT nID, CString& str, HINSTANCE* phInst,
                                              bool* pbAlive)
{
    int nResult = 0;
    // Loaded under the shared lock: an unregistration on another thread must
    // not free the DLL while its string is being read.
    *phInst = WithObject(key, false, pbAlive, [&](KelRmResourceObject* pObject) -> HINSTANCE {
        HINSTANCE hInst = pObject != nullptr ? pObject->GetInstanceHandle() : nullptr;
        if (hInst != nullptr) {
            nResult = str.LoadStringW(hInst, nID);
        }
        return hInst;
    });
    if (*pbAlive && *phInst == nullptr) {
        KelRmReportCheck(kSource, __LINE__, L"hInst != NULL");
    }
    return nResult;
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
            KelRmExclusiveGuard guard(m_lock);
            KelRmResourceObject* pObject = nullptr;
            if (!m_bAlive.load(std::memory_order_relaxed)) {
                bNoManager = true;
            } else if (!bForceNew && (pObject = Lookup(key, false)) != nullptr) {
                if (pObject->IsSettled()) {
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
                ShowNoManager();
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
            pNew = new KelRmResourceObjectResourceDll(key, baseName, bDeferLoad, folder, cultureContext);
            continue;
        }
        if (pNew->IsDeferred()) {
            return 1;
        }
        bool bRanHere = false;
        const int nResult = pNew->LoadOnce(&bRanHere);
        Unpin(pNew, nResult == 0);
        return nResult;
    }
}

void KelRmResourceManagerImpl::Unregister(const CString& key, const CString& ownKey)
{
    std::vector<KelRmResourceObject*> dead;
    bool bNoManager = false;
    bool bUnknownKey = false;
    bool bLeftOver = false;
    {
        KelRmExclusiveGuard guard(m_lock);
        if (!m_bAlive.load(std::memory_order_relaxed)) {
            bNoManager = true;
        } else {
            if (!key.IsEmpty()) {
                KelRmResourceObject* pObject = Lookup(key, false);
                if (pObject == nullptr) {
                    bUnknownKey = true;
                } else if (--pObject->m_RefCount <= 0) {
                    Drop(pObject, dead);
                }
            }
            KelRmResourceObject* pOwn = Lookup(ownKey, false);
            if (pOwn != nullptr && --pOwn->m_RefCount <= 0) {
                Drop(pOwn, dead);
            }
            if (m_UseCount > 0 && --m_UseCount == 0) {
                // The last use: whatever is still listed goes with the manager.
                bLeftOver = !m_objects.empty();
                while (!m_objects.empty()) {
                    Drop(m_objects.begin()->first, dead);
                }
                m_bAlive.store(false, std::memory_order_release);
            }
        }
    }
    if (bNoManager) {
        ShowNoManager();
    }
    if (bUnknownKey) {
        KelRmReportCheck(kSource, __LINE__, L"0");
    }
    if (bLeftOver) {
        KelRmReportCheck(kSource, __LINE__, L"m_ResObjList.empty()");
    }
    for (KelRmResourceObject* pObject : dead) {
        delete pObject;
    }
}

int KelRmAddResourceDll(const CString& key, const CString& baseName, int bDeferLoad, const CString& folder,
                        KelCultureContext cultureContext)
{
    return KelRmResourceManagerImpl::Get().AddResourceDll(key, baseName, bDeferLoad, folder, cultureContext);
}
