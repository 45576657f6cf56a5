#include "KelRmResourceManagerInternal.h"

#include "KelRmCheck.h"
#include "KelRmOwnErrorsInternal.h"
#include "KelRmResourceObjectResourceDllInternal.h"

#include <cwchar>
#include <new>

namespace {

const wchar_t kSource[] = L"Src\\Main\\KelRmResourceManager";

void ShowNoManager()
{
    // The own strings live in a DLL that only a registration loads, so with
    // no manager there is none to take this text from: asking the string
    // loader would come back here and report again without end.
    KelRmShowOwnErrorText(g_OwnFallbackText);
}

}  // namespace

// --- Lock ------------------------------------------------------------------

void KelRmStripedLock::Lock()
{
    AcquireSRWLockExclusive(&m_writers);
    m_bWriter.store(true, std::memory_order_seq_cst);
    // Readers hold the lock for one lookup or one string load, never while
    // they wait for anything: the wait is short.
    for (Stripe& stripe : m_stripes) {
        for (int nSpins = 0; stripe.readers.load(std::memory_order_seq_cst) != 0; ++nSpins) {
            if (nSpins < 64) {
                YieldProcessor();
            } else {
                SwitchToThread();
            }
        }
    }
}

void KelRmStripedLock::Unlock()
{
    m_bWriter.store(false, std::memory_order_release);
    ReleaseSRWLockExclusive(&m_writers);
}

// --- Manager ---------------------------------------------------------------

alignas(KelRmResourceManagerImpl) unsigned char KelRmResourceManagerImpl::s_storage[sizeof(KelRmResourceManagerImpl)];

bool KelRmResourceManagerImpl::Build()
{
    new (s_storage) KelRmResourceManagerImpl();
    return true;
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

namespace {

// The folding of HashKey by table: A-Z to a-z, and 0xFFFF for i and k (and
// I, K), which some locale folds to or from a letter beyond ASCII.
struct FoldTable
{
    unsigned short fold[0x80];
    constexpr FoldTable() : fold()
    {
        for (unsigned c = 0; c < 0x80; ++c) {
            const unsigned folded = c - L'A' < 26u ? (c | 0x20) : c;
            fold[c] = static_cast<unsigned short>(folded == L'i' || folded == L'k' ? 0xFFFF : folded);
        }
    }
};
constexpr FoldTable kFold;

}  // namespace

size_t KelRmResourceManagerImpl::HashKey(const wchar_t* psz)
{
    // Four folded characters to one 64-bit word, one multiply per word: the
    // multiplies are what a lookup waits for, not the folding. Every
    // character beyond ASCII folds alike.
    unsigned long long nHash = 14695981039346656037ull;
    for (;; psz += 4) {
        unsigned long long nWord = 0;
        int nInWord = 0;
        for (; nInWord < 4 && psz[nInWord] != 0; ++nInWord) {
            const unsigned c = psz[nInWord];
            nWord = (nWord << 16) | (c < 0x80 ? kFold.fold[c] : 0xFFFFu);
        }
        if (nInWord < 4) {
            nHash = (nHash ^ nWord ^ static_cast<unsigned long long>(nInWord)) * 0x9E3779B97F4A7C15ull;
            return static_cast<size_t>(nHash ^ (nHash >> 32));
        }
        nHash = (nHash ^ nWord) * 0x9E3779B97F4A7C15ull;
        nHash ^= nHash >> 29;
    }
}

namespace {

bool SameText(const wchar_t* a, const wchar_t* b, int nLength)
{
    for (int i = 0; i < nLength; ++i) {
        if (a[i] != b[i]) {
            return false;
        }
    }
    return true;
}

}  // namespace

KelRmResourceObject* KelRmResourceManagerImpl::Lookup(const CString& key, bool bCaseSensitive) const
{
    return Lookup(key.GetString(), key.GetLength(), bCaseSensitive);
}

KelRmResourceObject* KelRmResourceManagerImpl::Lookup(const wchar_t* pszKey, int nLength, bool bCaseSensitive) const
{
    const Slot* pSlot = FindSlot(pszKey, nLength, bCaseSensitive);
    return pSlot != nullptr ? pSlot->pObject : nullptr;
}

const KelRmResourceManagerImpl::Slot* KelRmResourceManagerImpl::FindSlot(const wchar_t* pszKey, int nLength,
                                                                         bool bCaseSensitive, bool bCStringText) const
{
    if (nLength == 0 || m_byText.slots.empty()) {
        // Objects with empty keys are not indexed: they never match.
        return nullptr;
    }
    if (bCStringText) {
        const Slot* pSlot = FindByPointer(pszKey, nLength);
        if (pSlot != nullptr) {
            return pSlot;
        }
    }
    const size_t nHash = HashKey(pszKey);
    const size_t nMask = m_byText.Mask();
    const Slot* pFound = nullptr;
    // Every slot of the run is looked at: keys that differ in case (or are
    // equal only under another locale) may both be registered, and the one
    // registered first must answer.
    for (size_t i = nHash & nMask; m_byText.slots[i].pObject != nullptr; i = (i + 1) & nMask) {
        const Slot& slot = m_byText.slots[i];
        if (slot.nHash != nHash) {
            continue;
        }
        if (pFound != nullptr && slot.nSerial > pFound->nSerial) {
            continue;
        }
        KelRmResourceObject* pObject = slot.pObject;
        if (slot.nState == SlotDiscarded || (slot.nState == SlotUnknown && pObject->IsSettled() &&
                                             !pObject->IsDeferred() && pObject->m_nLoadResult == 0)) {
            // Its load failed: its creator is about to take it out again.
            continue;
        }
        // The same text is equal under every comparison and every locale;
        // only different texts need the runtime's comparison.
        const bool bSame = slot.nLength == nLength && (slot.pszKey == pszKey || SameText(slot.pszKey, pszKey, nLength));
        if (bSame || (bCaseSensitive ? pObject->GetModuleKey().Compare(pszKey) == 0
                                     : pObject->GetModuleKey().CompareNoCase(pszKey) == 0)) {
            pFound = &slot;
        }
    }
    return pFound;
}

void KelRmResourceManagerImpl::SlotTable::Insert(const Slot& slot)
{
    if ((nUsed + 1) * 2 > slots.size()) {
        std::vector<Slot> old;
        old.swap(slots);
        slots.resize(old.empty() ? 64 : old.size() * 2);
        nMask = slots.size() - 1;
        nUsed = 0;
        for (const Slot& s : old) {
            if (s.pObject != nullptr) {
                Insert(s);
            }
        }
    }
    size_t i = slot.nHash & Mask();
    while (slots[i].pObject != nullptr) {
        i = (i + 1) & Mask();
    }
    slots[i] = slot;
    ++nUsed;
}

KelRmResourceManagerImpl::Slot* KelRmResourceManagerImpl::SlotTable::Find(const KelRmResourceObject* pObject,
                                                                          size_t nHash)
{
    if (slots.empty()) {
        return nullptr;
    }
    for (size_t i = nHash & Mask(); slots[i].pObject != nullptr; i = (i + 1) & Mask()) {
        if (slots[i].pObject == pObject) {
            return &slots[i];
        }
    }
    return nullptr;
}

void KelRmResourceManagerImpl::SlotTable::Erase(const KelRmResourceObject* pObject, size_t nHash)
{
    Slot* pSlot = Find(pObject, nHash);
    if (pSlot == nullptr) {
        return;
    }
    const size_t nMask = Mask();
    size_t i = static_cast<size_t>(pSlot - slots.data());
    for (;;) {
        slots[i] = Slot();
        size_t j = i;
        for (;;) {
            j = (j + 1) & nMask;
            if (slots[j].pObject == nullptr) {
                --nUsed;
                return;
            }
            const size_t nHome = slots[j].nHash & nMask;
            const bool bStays = i <= j ? (i < nHome && nHome <= j) : (i < nHome || nHome <= j);
            if (!bStays) {
                slots[i] = slots[j];
                i = j;
                break;
            }
        }
    }
}

void KelRmResourceManagerImpl::AddByPointer(const Slot& slot)
{
    const size_t nMask = m_byText.Mask();
    for (size_t i = slot.nHash & nMask; m_byText.slots[i].pObject != nullptr; i = (i + 1) & nMask) {
        const Slot& other = m_byText.slots[i];
        if (other.nHash == slot.nHash && other.pObject != slot.pObject) {
            return;
        }
    }
    const size_t nPointerHash = HashPointer(slot.pszKey);
    if (m_byPointer.Find(slot.pObject, nPointerHash) == nullptr) {
        Slot byPointer = slot;
        byPointer.nHash = nPointerHash;
        m_byPointer.Insert(byPointer);
    }
}

void KelRmResourceManagerImpl::Publish(KelRmResourceObject* pObject)
{
    auto pos = m_objects.find(pObject);
    if (pos == m_objects.end() || pObject->GetModuleKey().IsEmpty()) {
        return;
    }
    Slot* pSlot = m_byText.Find(pObject, pos->second);
    if (pSlot == nullptr) {
        return;
    }
    const bool bDiscarded = !pObject->IsDeferred() && pObject->m_nLoadResult == 0;
    pSlot->nState = bDiscarded ? SlotDiscarded : SlotReady;
    pSlot->hInst = pObject->GetInstanceHandle();
    if (!bDiscarded) {
        AddByPointer(*pSlot);
    }
}

void KelRmResourceManagerImpl::Link(KelRmResourceObject* pObject)
{
    const KelRmCString& key = pObject->GetModuleKey();
    const size_t nHash = key.IsEmpty() ? 0 : HashKey(key);
    m_objects.emplace(pObject, nHash);
    if (!key.IsEmpty()) {
        Slot slot;
        slot.nHash = nHash;
        slot.pObject = pObject;
        slot.pszKey = key.GetString();
        slot.nLength = key.GetLength();
        slot.nSerial = ++m_nSerial;
        // A key sharing the new key's bucket is no longer alone in it.
        if (!m_byText.slots.empty()) {
            const size_t nMask = m_byText.Mask();
            for (size_t i = nHash & nMask; m_byText.slots[i].pObject != nullptr; i = (i + 1) & nMask) {
                const Slot& other = m_byText.slots[i];
                if (other.nHash == nHash) {
                    m_byPointer.Erase(other.pObject, HashPointer(other.pszKey));
                }
            }
        }
        m_byText.Insert(slot);
    }
}

void KelRmResourceManagerImpl::Drop(KelRmResourceObject* pObject, std::vector<KelRmResourceObject*>& dead)
{
    auto pos = m_objects.find(pObject);
    if (pos == m_objects.end()) {
        return;
    }
    if (!pObject->GetModuleKey().IsEmpty()) {
        m_byText.Erase(pObject, pos->second);
        m_byPointer.Erase(pObject, HashPointer(pObject->GetModuleKey().GetString()));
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
        } else if (pObject->IsSettled() && !pObject->m_bUnlinked) {
            Publish(pObject);
        }
        bDead = pObject->m_nPins.fetch_sub(1, std::memory_order_relaxed) == 1 && pObject->m_bUnlinked;
    }
    // Destroyed outside the lock: freeing a DLL takes the system's loader lock.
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
            KelRmSharedGuard guard(m_lock);
            *pbAlive = m_bAlive.load(std::memory_order_relaxed);
            if (!*pbAlive) {
                return f(nullptr);
            }
            KelRmResourceObject* pObject = Lookup(pszKey, nLength, bCaseSensitive);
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

int KelRmResourceManagerImpl::LoadStringByKey(const wchar_t* pszKey, int nLength, bool bCStringText, UINT nID,
                                              CString& str, HINSTANCE* phInst, bool* pbAlive)
{
    int nResult = 0;
    // Loaded under the shared lock: an unregistration on another thread must
    // not free the DLL while its string is being read.
    bool bPublished = false;
    {
        KelRmSharedGuard guard(m_lock);
        *pbAlive = m_bAlive.load(std::memory_order_relaxed);
        const Slot* pSlot = nullptr;
        if (*pbAlive) {
            pSlot = bCStringText ? FindByPointer(pszKey, nLength) : nullptr;
            if (pSlot == nullptr) {
                pSlot = FindSlot(pszKey, nLength, false, false);
            }
        }
        if (pSlot != nullptr && pSlot->nState == SlotReady) {
            bPublished = true;
            *phInst = pSlot->hInst;
            if (*phInst != nullptr) {
                nResult = str.LoadStringW(*phInst, nID);
            }
        }
    }
    if (!bPublished) {
        // Not found, or not loaded yet: the object decides.
        *phInst = WithObject(pszKey, nLength, false, pbAlive, [&](KelRmResourceObject* pObject) -> HINSTANCE {
            HINSTANCE hInst = pObject != nullptr ? pObject->GetInstanceHandle() : nullptr;
            if (hInst != nullptr) {
                nResult = str.LoadStringW(hInst, nID);
            }
            return hInst;
        });
    }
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
