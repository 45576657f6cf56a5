#include "KelRmKeyIndexInternal.h"

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#define KEL_RM_KEY_SSE2 1
#else
#define KEL_RM_KEY_SSE2 0
#endif

namespace {

// HashKey folds every ASCII character with 0x20 set (A-Z to a-z, as every
// locale folds them, and a few characters no key mixes up, as 0-9 with
// control characters, alike) and every character some locale might fold
// otherwise to 0xFFFF: all beyond ASCII, and i and k (I, K), which some
// locale folds to or from a letter beyond ASCII; the ASCII characters become
// 0xFF80 plus their folded self. The folded text is taken eight characters
// at a time, each block as two 64-bit words (the first character in the low
// bits, the last block padded with 0, which no folded character is), and
// each block is mixed into the hash by one 64x64-bit multiply whose halves
// are folded together. A block needs no branch for its characters; a key of
// up to eight characters costs one multiply.
constexpr unsigned long long kHashSeed = 0xE7037ED1A0B428DBull;
// No lane is 0 or 0xFF80 and above, as folded characters are: never cancels.
constexpr unsigned long long kBlockSalt = 0xA0761D6478BD642Full;

inline unsigned FoldChar(unsigned c)
{
    if (c >= 0x80) {
        return 0xFFFF;
    }
    const unsigned folded = 0xFFA0u | c;
    // i or k, either case: 0xFFE9 or 0xFFEB.
    return (folded & ~2u) == 0xFFE9u ? 0xFFFFu : folded;
}

inline unsigned long long MixBlock(unsigned long long nHash, unsigned long long nLow, unsigned long long nHigh)
{
    const unsigned __int128 nProduct =
        static_cast<unsigned __int128>(nLow ^ kBlockSalt) * static_cast<unsigned __int128>(nHigh ^ nHash);
    return static_cast<unsigned long long>(nProduct) ^ static_cast<unsigned long long>(nProduct >> 64);
}

// The folded block of up to eight characters at psz, ending at the first
// NUL: its words in *pnLow and *pnHigh, and how many characters it holds.
inline int FoldBlockOneByOne(const wchar_t* psz, unsigned long long* pnLow, unsigned long long* pnHigh)
{
    unsigned long long nWords[2] = {0, 0};
    int n = 0;
    for (; n < 8 && psz[n] != 0; ++n) {
        nWords[n / 4] |= static_cast<unsigned long long>(FoldChar(psz[n])) << (16 * (n % 4));
    }
    *pnLow = nWords[0];
    *pnHigh = nWords[1];
    return n;
}

#if KEL_RM_KEY_SSE2
// From kBefore + 8 - n: the lanes of the first n characters.
alignas(16) const unsigned short kBefore[16] = {0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF};

inline int FoldBlock(const wchar_t* psz, unsigned long long* pnLow, unsigned long long* pnHigh)
{
    // Sixteen bytes read from psz stay on its page (a read past the NUL
    // never faults); a block that would cross a page goes one by one.
    if ((reinterpret_cast<UINT_PTR>(psz) & 4095) > 4096 - 16) {
        return FoldBlockOneByOne(psz, pnLow, pnHigh);
    }
    const __m128i text = _mm_loadu_si128(reinterpret_cast<const __m128i*>(psz));
    // Two mask bits a character: the characters before the first NUL.
    const int nEnded = _mm_movemask_epi8(_mm_cmpeq_epi16(text, _mm_setzero_si128()));
    const int n = nEnded == 0 ? 8 : __builtin_ctz(static_cast<unsigned>(nEnded)) / 2;
    // 0xFFA0 with an ASCII character, 0xFFFF for any other (saturated),
    // then 0xFFFF for i and k too.
    const __m128i folded =
        _mm_or_si128(_mm_adds_epu16(text, _mm_set1_epi16(static_cast<short>(0xFF80))), _mm_set1_epi16(0x20));
    const __m128i ik = _mm_cmpeq_epi16(_mm_and_si128(folded, _mm_set1_epi16(static_cast<short>(0xFFFD))),
                                       _mm_set1_epi16(static_cast<short>(0xFFE9)));
    const __m128i kept =
        _mm_and_si128(_mm_or_si128(folded, ik), _mm_loadu_si128(reinterpret_cast<const __m128i*>(kBefore + 8 - n)));
    *pnLow = static_cast<unsigned long long>(_mm_cvtsi128_si64(kept));
    *pnHigh = static_cast<unsigned long long>(_mm_cvtsi128_si64(_mm_unpackhi_epi64(kept, kept)));
    return n;
}
#else
inline int FoldBlock(const wchar_t* psz, unsigned long long* pnLow, unsigned long long* pnHigh)
{
    return FoldBlockOneByOne(psz, pnLow, pnHigh);
}
#endif

// HashKey's pass; the length counted only where the caller asks for it.
template <bool bCount>
size_t HashAndCount(const wchar_t* psz, size_t* pnLength)
{
    const wchar_t* const pszStart = psz;
    unsigned long long nHash = kHashSeed;
    for (;; psz += 8) {
        unsigned long long nLow = 0;
        unsigned long long nHigh = 0;
        const int n = FoldBlock(psz, &nLow, &nHigh);
        if (n != 0) {
            nHash = MixBlock(nHash, nLow, nHigh);
        }
        if (n < 8) {
            if (bCount) {
                *pnLength = static_cast<size_t>(psz - pszStart) + static_cast<size_t>(n);
            }
            return static_cast<size_t>(nHash);
        }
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
        const bool bMatch =
            !(slot.nState == SlotDiscarded || (slot.nState == SlotUnknown && pObject->HasLoadRun() &&
                                               !pObject->IsDeferred() && pObject->GetLoadResult() == 0)) &&
            // The same text is equal under every comparison and every
            // locale; only different texts need the runtime's comparison.
            (IsSameText(slot, pszKey, nLength) ||
             (bCaseSensitive ? pObject->GetModuleKey().Compare(pszKey) == 0
                             : pObject->GetModuleKey().CompareNoCase(pszKey) == 0));
        // (A slot whose load failed is not a match: its creator is about to
        // take it out again.) Keys equal under any comparison share nHash: a
        // slot alone with its nHash is the only one that can match.
        if (slot.bAlone) {
            return bMatch ? &slot : nullptr;
        }
        if (bMatch) {
            pFound = &slot;
        }
    }
    return pFound;
}

void KelRmKeyIndex::SlotTable::Insert(const Slot& slot)
{
    if ((nUsed + 1) * 4 > slots.size()) {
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
    wmemcpy(slot.szStart, slot.pszKey, static_cast<size_t>(slot.nLength < kSlotChars ? slot.nLength : kSlotChars));
    slot.nSerial = ++m_nSerial;
    // A key sharing the new key's bucket is no longer alone in it.
    slot.bAlone = true;
    if (!m_byText.slots.empty()) {
        const size_t nMask = m_byText.nMask;
        for (size_t i = nHash & nMask; m_byText.slots[i].pObject != nullptr; i = (i + 1) & nMask) {
            Slot& other = m_byText.slots[i];
            if (other.nHash == nHash) {
                other.bAlone = false;
                slot.bAlone = false;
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
    // The one key left in the bucket, if one is, is alone in it again.
    if (m_byText.nUsed == 0) {
        return;
    }
    const size_t nMask = m_byText.nMask;
    Slot* pLeft = nullptr;
    for (size_t i = nHash & nMask; m_byText.slots[i].pObject != nullptr; i = (i + 1) & nMask) {
        Slot& other = m_byText.slots[i];
        if (other.nHash == nHash) {
            if (pLeft != nullptr) {
                return;
            }
            pLeft = &other;
        }
    }
    if (pLeft != nullptr) {
        pLeft->bAlone = true;
    }
}
