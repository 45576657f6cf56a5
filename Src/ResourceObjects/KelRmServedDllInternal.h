// KelRmServedDll: the DLL a module's strings are served from, with where its
// strings lie, and the DLLs of the cultures its search would have tried
// after it, for a string that DLL lacks.
//
// A string missing from the served DLL is taken from the first later culture
// whose DLL has it (parents, preferred languages, fallback, as the search
// ordered them). Those DLLs are loaded when first needed, as the first one
// was, once each, and freed with this object; each (id, culture) that
// supplied a missing string is reported once.
//
// A DLL written by kelrm records what it was made from: for each string, a
// hash of the reference text it was made from. The first string asked of
// such a DLL reads that record, hashes the reference's text of each recorded
// string once (the reference is the DLL of the record's culture among the
// later ones) and reports once when the DLL was made from another version of
// the reference or has stale strings. Under the support library's
// KEL_STALE_FALLBACK policy a stale string is served, like a missing one,
// from the next later culture whose text is not stale itself; the outcome is
// kept per block of sixteen ids, so a string checked once costs what any
// other does. All of it is forgotten with this object.
//
// The served DLL itself belongs to the resource object (m_hInstance), which
// frees it only after this object is gone.
#pragma once

#include "KelOwnedHandle.h"
#include "KelRmCulture.h"
#include "KelRmLockInternal.h"
#include "KelRmStringTableInternal.h"
#include "KelRmSupportExtrasInternal.h"

#include <KelFrameworkString.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <set>
#include <unordered_map>
#include <utility>
#include <vector>

class KelRmServedDll final : private KelRmStringTable::Source
{
public:
    // hModule loaded by pCulture's last search; the later cultures are taken
    // from it now, and pCulture must outlive this object (it loads their
    // DLLs).
    KelRmServedDll(HMODULE hModule, const CString& path, const KelRmCulture* pCulture);
    ~KelRmServedDll();
    KelRmServedDll(const KelRmServedDll&) = delete;
    KelRmServedDll& operator=(const KelRmServedDll&) = delete;

    KelRmStringTable& Strings() { return m_strings; }
    // The served DLL and where it was loaded from.
    HMODULE GetModule() const { return m_strings.GetModule(); }
    const CString& GetPath() const { return m_path; }

    // String nID of the served DLL as the stale-text policy in force serves
    // it: false when the DLL lacks it. *pReport is the check to report, once
    // per DLL, when its record says it was made from another version of the
    // reference (empty otherwise). A stale string served from a later
    // culture gives that culture in *pLater (when given).
    bool FindOwn(UINT nID, const wchar_t** ppText, int* pnLength, CString* pReport, KelCultureValue* pLater = nullptr)
    {
        if (m_pRecord == nullptr) {
            return m_strings.Find(nID, ppText, pnLength);
        }
        if (!m_bChecked.load(std::memory_order_acquire)) {
            Check(pReport);
        }
        if (m_pChecked != nullptr && KelRmStaleTextPolicy() == KEL_STALE_FALLBACK) {
            return FindChecked(nID, ppText, pnLength, pLater);
        }
        return m_strings.Find(nID, ppText, pnLength);
    }
    // The same without reporting: false too for a DLL whose record has not
    // been read yet (the caller then takes the way that reports).
    bool FindServed(UINT nID, const wchar_t** ppText, int* pnLength, KelCultureValue* pLater = nullptr)
    {
        if (m_pRecord == nullptr) {
            return m_strings.Find(nID, ppText, pnLength);
        }
        if (!m_bChecked.load(std::memory_order_acquire)) {
            return false;
        }
        if (m_pChecked != nullptr && KelRmStaleTextPolicy() == KEL_STALE_FALLBACK) {
            return FindChecked(nID, ppText, pnLength, pLater);
        }
        return m_strings.Find(nID, ppText, pnLength);
    }

    // String nID from the later cultures: true with its text and length, and
    // the culture of the DLL that had it in *pCulture (when given).
    // *pReport is the check to report for it (empty when reported before).
    bool FindLater(UINT nID, const wchar_t** ppText, int* pnLength, CString* pReport,
                   KelCultureValue* pCulture = nullptr);

    // A string served from a later culture before (and reported then), from
    // a table filled by FindLater: no lock, no report. False when FindLater
    // has not served nID yet.
    bool FindLaterServed(UINT nID, const wchar_t** ppText, int* pnLength, KelCultureValue* pCulture) const
    {
        nID &= 0xFFFF;
        const LaterPage* pPage = m_laterPages[nID >> 10].load(std::memory_order_acquire);
        const LaterBlock* pBlock =
            pPage != nullptr ? pPage->blocks[(nID >> 4) & 63].load(std::memory_order_acquire) : nullptr;
        if (pBlock == nullptr || !pBlock->ready[nID & 15].load(std::memory_order_acquire)) {
            return false;
        }
        const LaterEntry& entry = pBlock->entries[nID & 15];
        *ppText = entry.pText;
        *pnLength = entry.nLength;
        *pCulture = entry.culture;
        return true;
    }

private:
    // String nID under the fallback policy, with the culture that served it
    // when that is a later one.
    bool FindChecked(UINT nID, const wchar_t** ppText, int* pnLength, KelCultureValue* pLater)
    {
        if (!m_pChecked->Find(nID, ppText, pnLength)) {
            return false;
        }
        // Written before its block was published, read after the block was found.
        const unsigned nFrom = m_pStaleFrom[nID & 0xFFFF].load(std::memory_order_relaxed);
        if (nFrom != 0 && pLater != nullptr) {
            *pLater = m_laterCultures[nFrom - 1];
        }
        return true;
    }

    // What FindLater served, per block of sixteen ids, as the string table
    // keeps its own strings: written once each under m_lock, read without.
    struct LaterEntry
    {
        const wchar_t* pText = nullptr;
        int nLength = 0;
        KelCultureValue culture = nullptr;
    };
    struct alignas(64) LaterBlock
    {
        std::atomic<bool> ready[16] = {};
        LaterEntry entries[16];
    };
    struct alignas(64) LaterPage
    {
        std::atomic<LaterBlock*> blocks[64] = {};
    };
    void KeepServed(UINT nID, const wchar_t* pText, int nLength, KelCultureValue culture) KEL_RM_REQUIRES(m_lock);
    std::atomic<LaterPage*> m_laterPages[64] = {};

    struct Later
    {
        KelCultureValue culture = nullptr;
        bool bTried = false;
        KelOwnedLibrary hModule;
        CString path;
        std::unique_ptr<KelRmStringTable> strings;
        // Its own record, when it has one: string id -> hash of the text it was made from.
        bool bRecordRead = false;
        std::unordered_map<UINT, std::uint64_t> recorded;
    };

    // The later culture i, its DLL loaded on first need.
    Later& Loaded(size_t i) KEL_RM_REQUIRES(m_lock);
    // Reads the record, hashes the reference's texts and makes the report; once.
    void Check(CString* pReport);
    // The texts under the fallback policy, block by block (m_pChecked's source).
    void FillBlock(UINT nFirst, const wchar_t* pText[16], int nLength[16]) override;

    KelRmStringTable m_strings;
    const CString m_path;
    const KelRmCulture* const m_pCulture;
    KelRmMutex m_lock;
    std::vector<Later> m_later KEL_RM_GUARDED_BY(m_lock);
    std::set<std::pair<UINT, KelCultureValue>> m_reported KEL_RM_GUARDED_BY(m_lock);

    // The DLL's record (in its mapping), null when it has none.
    const void* m_pRecord = nullptr;
    DWORD m_nRecord = 0;
    // Set once Check has run; m_pChecked is written before it and read only after.
    std::atomic<bool> m_bChecked{false};
    std::unique_ptr<KelRmStringTable> m_pChecked;
    // Per id under the fallback policy: 0 served by this DLL, else 1 + the
    // index of the later culture that served it (of m_laterCultures, the
    // cultures of m_later kept apart so that readers need no lock).
    std::unique_ptr<std::atomic<unsigned char>[]> m_pStaleFrom;
    std::vector<KelCultureValue> m_laterCultures;
    // Recorded ids whose reference text is not the one they were made from,
    // and the hash of each recorded id's reference text.
    std::set<UINT> m_stale KEL_RM_GUARDED_BY(m_lock);
    std::unordered_map<UINT, std::uint64_t> m_referenceHash KEL_RM_GUARDED_BY(m_lock);
};
