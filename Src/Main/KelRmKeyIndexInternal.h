// The manager's index of its objects by module key. Not locked itself: the
// manager keeps it under g_RegistryLock (reads shared, changes exclusive).
//
// Two open-addressing tables with linear probing, each a power of two in size
// and at most a quarter full, so that a lookup mostly finds its key in the
// first slot it reads: one under the bucket of each key's text, one under
// the address of the key's text for the keys alone in their bucket, so that a
// caller who keeps a copy of the registered key (copies share the text) is
// answered without its text being read or hashed.
#pragma once

#include "KelRmResourceObjectInternal.h"
#include "KelRmServedDllInternal.h"

#include <atomic>
#include <cstring>
#include <cwchar>
#include <vector>

class KelRmKeyIndex
{
public:
    enum : int
    {
        SlotUnknown = 0,   // not loaded yet, or not published: ask the object
        SlotReady = 1,     // loaded; pServed is where from (null: no DLL found)
        SlotDiscarded = 2  // its load failed, its creator takes it out
    };
    // The characters of a key a slot keeps (what the rest of its line holds).
    static constexpr int kSlotChars = 9;
    // One entry: an object with a key, under the bucket of its key. The key
    // text is the object's own (it never changes), kept here so that a copy
    // of it is recognised without reading the object; so is where its
    // strings are served from (with its handle), once its load has been
    // published here.
    // A cache line each: a lookup reads one line per slot, and no heap
    // neighbour written by another thread shares it.
    struct alignas(64) Slot
    {
        size_t nHash = 0;
        KelRmResourceObject* pObject = nullptr;  // null: empty slot
        const wchar_t* pszKey = nullptr;
        int nLength = 0;
        unsigned char nState = SlotUnknown;
        bool bAlone = false;  // no other slot of its table has its nHash
        // The key's first characters (0 after its end), in the slot's own
        // line: a key no longer than this is compared without reading its text.
        wchar_t szStart[kSlotChars] = {};
        // Where the object's strings are served from: null without a DLL.
        // The one field that changes while readers hold the lock shared (a
        // switch of the UI culture moves the object).
        mutable std::atomic<KelRmServedDll*> pServed{nullptr};
        unsigned long long nSerial = 0;  // registration order: the first wins

        Slot() = default;
        // Copied only while the lock is held exclusively.
        Slot(const Slot& other) { *this = other; }
        Slot& operator=(const Slot& other)
        {
            nHash = other.nHash;
            pObject = other.pObject;
            pszKey = other.pszKey;
            nLength = other.nLength;
            nState = other.nState;
            pServed.store(other.pServed.load(std::memory_order_relaxed), std::memory_order_relaxed);
            nSerial = other.nSerial;
            bAlone = other.bAlone;
            wmemcpy(szStart, other.szStart, kSlotChars);
            return *this;
        }
        KelRmServedDll* GetServed() const { return pServed.load(std::memory_order_acquire); }
    };

    static_assert(sizeof(Slot) == 64, "a slot is one cache line");

    // The bucket of a key: its characters folded as every locale folds them
    // (A-Z to a-z, and a few ASCII characters no key mixes up alike, as 0-9
    // with control characters), every character some locale might fold
    // otherwise (all beyond ASCII, and I, K, which some fold to or from
    // letters beyond it) alike, up to the first NUL as the comparison stops
    // there. Keys that CompareNoCase calls equal under any locale share a
    // bucket.
    static size_t HashKey(const wchar_t* psz);
    // The same, and the text's length up to its NUL in *pnLength: one pass
    // over a text whose length is not known yet.
    static size_t HashKey(const wchar_t* psz, size_t* pnLength);

    // The slot of the first object registered under the key of nLength
    // characters at pszKey, or null. bCStringText: the text is a CString's,
    // which may share the registered key's text (a new text never does, and
    // is not looked up by address).
    const Slot* Find(const wchar_t* pszKey, int nLength, bool bCaseSensitive, bool bCStringText = true) const;
    // Find for a new text whose HashKey is nHash already.
    const Slot* FindHashed(const wchar_t* pszKey, int nLength, size_t nHash, bool bCaseSensitive) const;
    // FindHashed without case, inline for the commonest answer: a ready slot
    // alone with its hash, whose key is the very text asked for.
    const Slot* FindHashedNoCase(const wchar_t* pszKey, int nLength, size_t nHash) const
    {
        const size_t nMask = m_byText.nMask;
        const Slot* pSlots = m_byText.slots.data();
        for (size_t i = nHash & nMask; nMask != 0 && pSlots[i].pObject != nullptr; i = (i + 1) & nMask) {
            const Slot& slot = pSlots[i];
            if (slot.nHash == nHash) {
                if (slot.bAlone && slot.nState == SlotReady && IsSameText(slot, pszKey, nLength)) {
                    return &slot;
                }
                return FindHashed(pszKey, nLength, nHash, false);
            }
        }
        return nullptr;
    }
    // Whether the key of slot is the nLength characters at pszKey: its first
    // characters as the slot keeps them, the rest (if any) from its text.
    static bool IsSameText(const Slot& slot, const wchar_t* pszKey, int nLength)
    {
        if (slot.nLength != nLength) {
            return false;
        }
        if (nLength <= kSlotChars) {
            return SameChars(slot.szStart, pszKey, nLength);
        }
        return SameChars(slot.szStart, pszKey, kSlotChars) &&
               (slot.pszKey == pszKey ||
                SameChars(slot.pszKey + kSlotChars, pszKey + kSlotChars, nLength - kSlotChars));
    }
    // The ready slot under the address of pszKey, or null; inline, as every
    // string load by a kept key asks it first.
    const Slot* FindByPointer(const wchar_t* pszKey, int nLength) const
    {
        const size_t nMask = m_byPointer.nMask;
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

    // Indexes an object with a non-empty key under nHash (its HashKey), after
    // every object indexed before it.
    void Add(KelRmResourceObject* pObject, size_t nHash);
    // Copies the object's finished load into its slot: ready with where its
    // strings are served from, or discarded when the load failed.
    void Publish(KelRmResourceObject* pObject, size_t nHash, bool bDiscarded);
    // Points the object's slots at the DLL a switch of the UI culture moved
    // it to: one store each, the only change made while the lock is held
    // shared (so const: the tables themselves stay as they are).
    void Move(const KelRmResourceObject* pObject, size_t nHash, KelRmServedDll* pServed) const;
    // Takes the object out of both tables.
    void Remove(KelRmResourceObject* pObject, size_t nHash);

private:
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
        const Slot* Find(const KelRmResourceObject* pObject, size_t nHash) const;
        // Takes pObject's slot out, moving later slots of its run back into
        // the gap, so that every run stays unbroken.
        void Erase(const KelRmResourceObject* pObject, size_t nHash);
    };

    // Whether the nLength characters at a and b are the same, four at a time
    // (the last four ending at the end), reading none beyond them.
    static bool SameChars(const wchar_t* a, const wchar_t* b, int nLength)
    {
        if (nLength >= 4) {
            unsigned long long nA = 0;
            unsigned long long nB = 0;
            for (int i = 0; i + 4 < nLength; i += 4) {
                memcpy(&nA, a + i, 8);
                memcpy(&nB, b + i, 8);
                if (nA != nB) {
                    return false;
                }
            }
            memcpy(&nA, a + nLength - 4, 8);
            memcpy(&nB, b + nLength - 4, 8);
            return nA == nB;
        }
        if (nLength >= 2) {
            unsigned nA[2] = {};
            unsigned nB[2] = {};
            memcpy(&nA[0], a, 4);
            memcpy(&nA[1], a + nLength - 2, 4);
            memcpy(&nB[0], b, 4);
            memcpy(&nB[1], b + nLength - 2, 4);
            return nA[0] == nB[0] && nA[1] == nB[1];
        }
        return nLength == 0 || a[0] == b[0];
    }

    static size_t HashPointer(const wchar_t* psz)
    {
        const unsigned long long nHash =
            static_cast<unsigned long long>(reinterpret_cast<UINT_PTR>(psz)) * 0x9E3779B97F4A7C15ull;
        return static_cast<size_t>(nHash >> 20);
    }
    // Indexes a ready slot by address too, when its key is alone in its
    // bucket.
    void AddByPointer(const Slot& slot);

    SlotTable m_byText;
    SlotTable m_byPointer;
    unsigned long long m_nSerial = 0;
};
