#include "KelRmKeyIndexInternal.h"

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

namespace {

// HashKey's pass; the length counted only where the caller asks for it.
template <bool bCount>
size_t HashAndCount(const wchar_t* psz, size_t* pnLength)
{
    // Four folded characters to one 64-bit word, one multiply per word: the
    // multiplies are what a lookup waits for, not the folding. Every
    // character beyond ASCII folds alike.
    const wchar_t* const pszStart = psz;
    unsigned long long nHash = 14695981039346656037ull;
    for (;; psz += 4) {
        unsigned long long nWord = 0;
        int nInWord = 0;
        for (; nInWord < 4 && psz[nInWord] != 0; ++nInWord) {
            const unsigned c = psz[nInWord];
            nWord = (nWord << 16) | (c < 0x80 ? kFold.fold[c] : 0xFFFFu);
        }
        if (nInWord < 4) {
            if (bCount) {
                *pnLength = static_cast<size_t>(psz - pszStart) + static_cast<size_t>(nInWord);
            }
            nHash = (nHash ^ nWord ^ static_cast<unsigned long long>(nInWord)) * 0x9E3779B97F4A7C15ull;
            return static_cast<size_t>(nHash ^ (nHash >> 32));
        }
        nHash = (nHash ^ nWord) * 0x9E3779B97F4A7C15ull;
        nHash ^= nHash >> 29;
    }
}

}  // namespace

size_t KelRmKeyIndex::HashKey(const wchar_t* psz)
{
    return HashAndCount<false>(psz, nullptr);
}

size_t KelRmKeyIndex::HashKey(const wchar_t* psz, size_t* pnLength)
{
    return HashAndCount<true>(psz, pnLength);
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

const KelRmKeyIndex::Slot* KelRmKeyIndex::Find(const wchar_t* pszKey, int nLength, bool bCaseSensitive,
                                               bool bCStringText) const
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
    return FindHashed(pszKey, nLength, HashKey(pszKey), bCaseSensitive);
}

const KelRmKeyIndex::Slot* KelRmKeyIndex::FindHashed(const wchar_t* pszKey, int nLength, size_t nHash,
                                                     bool bCaseSensitive) const
{
    if (nLength == 0 || m_byText.slots.empty()) {
        return nullptr;
    }
    const size_t nMask = m_byText.nMask;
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
        if (slot.nState == SlotDiscarded || (slot.nState == SlotUnknown && pObject->HasLoadRun() &&
                                             !pObject->IsDeferred() && pObject->GetLoadResult() == 0)) {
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

void KelRmKeyIndex::SlotTable::Insert(const Slot& slot)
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
    size_t i = slot.nHash & nMask;
    while (slots[i].pObject != nullptr) {
        i = (i + 1) & nMask;
    }
    slots[i] = slot;
    ++nUsed;
}

KelRmKeyIndex::Slot* KelRmKeyIndex::SlotTable::Find(const KelRmResourceObject* pObject, size_t nHash)
{
    return const_cast<Slot*>(static_cast<const SlotTable*>(this)->Find(pObject, nHash));
}

const KelRmKeyIndex::Slot* KelRmKeyIndex::SlotTable::Find(const KelRmResourceObject* pObject, size_t nHash) const
{
    if (slots.empty()) {
        return nullptr;
    }
    for (size_t i = nHash & nMask; slots[i].pObject != nullptr; i = (i + 1) & nMask) {
        if (slots[i].pObject == pObject) {
            return &slots[i];
        }
    }
    return nullptr;
}

void KelRmKeyIndex::SlotTable::Erase(const KelRmResourceObject* pObject, size_t nHash)
{
    Slot* pSlot = Find(pObject, nHash);
    if (pSlot == nullptr) {
        return;
    }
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

void KelRmKeyIndex::AddByPointer(const Slot& slot)
{
    const size_t nMask = m_byText.nMask;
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

void KelRmKeyIndex::Add(KelRmResourceObject* pObject, size_t nHash)
{
    const KelRmCString& key = pObject->GetModuleKey();
    Slot slot;
    slot.nHash = nHash;
    slot.pObject = pObject;
    slot.pszKey = key.GetString();
    slot.nLength = key.GetLength();
    slot.nSerial = ++m_nSerial;
    // A key sharing the new key's bucket is no longer alone in it.
    if (!m_byText.slots.empty()) {
        const size_t nMask = m_byText.nMask;
        for (size_t i = nHash & nMask; m_byText.slots[i].pObject != nullptr; i = (i + 1) & nMask) {
            const Slot& other = m_byText.slots[i];
            if (other.nHash == nHash) {
                m_byPointer.Erase(other.pObject, HashPointer(other.pszKey));
            }
        }
    }
    m_byText.Insert(slot);
}

void KelRmKeyIndex::Publish(KelRmResourceObject* pObject, size_t nHash, bool bDiscarded)
{
    Slot* pSlot = m_byText.Find(pObject, nHash);
    if (pSlot == nullptr) {
        return;
    }
    pSlot->nState = bDiscarded ? SlotDiscarded : SlotReady;
    pSlot->pServed.store(pObject->GetServed(), std::memory_order_release);
    // The copy under the key's address, if any, is made again from this one.
    m_byPointer.Erase(pObject, HashPointer(pSlot->pszKey));
    if (!bDiscarded) {
        AddByPointer(*pSlot);
    }
}

void KelRmKeyIndex::Move(const KelRmResourceObject* pObject, size_t nHash, KelRmServedDll* pServed) const
{
    const Slot* pSlot = m_byText.Find(pObject, nHash);
    if (pSlot == nullptr) {
        return;
    }
    pSlot->pServed.store(pServed, std::memory_order_release);
    const Slot* pByPointer = m_byPointer.Find(pObject, HashPointer(pSlot->pszKey));
    if (pByPointer != nullptr) {
        pByPointer->pServed.store(pServed, std::memory_order_release);
    }
}

void KelRmKeyIndex::Remove(KelRmResourceObject* pObject, size_t nHash)
{
    m_byText.Erase(pObject, nHash);
    m_byPointer.Erase(pObject, HashPointer(pObject->GetModuleKey().GetString()));
}
