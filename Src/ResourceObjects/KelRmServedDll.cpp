#include "KelRmServedDllInternal.h"

#include <KelSourceRecord.h>

#include <new>
#include <string>

namespace {

// The DLL's record, when it has one: its bytes in the mapping.
const void* FindRecord(HMODULE hModule, DWORD* pnSize)
{
    *pnSize = 0;
    HRSRC hRes = FindResourceW(hModule, MAKEINTRESOURCEW(KEL_SOURCE_RECORD_NAME), KEL_SOURCE_RECORD_TYPE);
    HGLOBAL hLoaded = hRes != nullptr ? LoadResource(hModule, hRes) : nullptr;
    const void* p = hLoaded != nullptr ? LockResource(hLoaded) : nullptr;
    if (p != nullptr) {
        *pnSize = SizeofResource(hModule, hRes);
    }
    return *pnSize != 0 ? p : nullptr;
}

// The decimal string id a record names, or false for a text of another kind.
bool StringId(const wchar_t* pName, size_t nName, UINT* pnID)
{
    if (nName == 0 || nName > 5) {
        return false;
    }
    UINT nID = 0;
    for (size_t i = 0; i < nName; ++i) {
        wchar_t ch = 0;
        std::memcpy(&ch, pName + i, sizeof ch);
        if (ch < L'0' || ch > L'9') {
            return false;
        }
        nID = nID * 10 + static_cast<UINT>(ch - L'0');
    }
    *pnID = nID;
    return nID <= 0xFFFF;
}

struct RecordHead
{
    std::wstring file;
    std::wstring version;
    std::wstring culture;
};

// Reads a record: its reference's file name, version and culture, and each
// string id with the hash of the text it was made from. False for a damaged
// record.
bool ReadRecord(const void* pData, DWORD nSize, RecordHead* pHead, std::unordered_map<UINT, std::uint64_t>* pRecorded)
{
    KelSourceRecordReader reader(pData, nSize);
    if (!reader.Open(&pHead->file, &pHead->version, &pHead->culture)) {
        return false;
    }
    KelSourceRecordReader::Text text;
    while (reader.Next(&text)) {
        UINT nID = 0;
        if (StringId(text.pName, text.nName, &nID)) {
            (*pRecorded)[nID] = text.hash;
        }
    }
    return !reader.Damaged();
}

std::uint64_t Hash(const wchar_t* pText, int nLength)
{
    return KelSourceTextHash(pText, static_cast<size_t>(nLength));
}

// The version of a loaded DLL ("7.1.0"), empty when it has none.
std::wstring VersionOf(HMODULE hModule)
{
    HRSRC hRes = FindResourceW(hModule, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(16));
    HGLOBAL hLoaded = hRes != nullptr ? LoadResource(hModule, hRes) : nullptr;
    const void* p = hLoaded != nullptr ? LockResource(hLoaded) : nullptr;
    return p != nullptr ? KelFixedFileVersion(p, SizeofResource(hModule, hRes)) : std::wstring();
}

// "de-DE\XRes.dll" of a full path: the culture folder and the file.
CString LastTwo(const CString& path)
{
    const int nLast = path.ReverseFind(L'\\');
    if (nLast <= 0) {
        return path;
    }
    const int nBefore = CString(path.Left(nLast)).ReverseFind(L'\\');
    return nBefore < 0 ? path : path.Mid(nBefore + 1);
}

}  // namespace

KelRmServedDll::KelRmServedDll(HMODULE hModule, const CString& path, const KelRmCulture* pCulture)
    : m_strings(hModule), m_path(path), m_pCulture(pCulture)
{
    m_pRecord = FindRecord(hModule, &m_nRecord);
    KelRmMutexGuard guard(m_lock);
    for (KelCultureValue culture : pCulture->GetLaterCultures()) {
        Later later;
        later.culture = culture;
        m_later.push_back(std::move(later));
        m_laterCultures.push_back(culture);
    }
}

KelRmServedDll::~KelRmServedDll()
{
    // Its blocks point into the later DLLs: gone before them.
    m_pChecked.reset();
    for (std::atomic<LaterPage*>& page : m_laterPages) {
        LaterPage* pPage = page.load(std::memory_order_relaxed);
        if (pPage == nullptr) {
            continue;
        }
        for (std::atomic<LaterBlock*>& block : pPage->blocks) {
            delete block.load(std::memory_order_relaxed);
        }
        delete pPage;
    }
    KelRmMutexGuard guard(m_lock);
    for (Later& later : m_later) {
        // Its table points into its mapping: gone first.
        later.strings.reset();
        later.hModule.Reset();
    }
}

KelRmServedDll::Later& KelRmServedDll::Loaded(size_t i)
{
    Later& later = m_later[i];
    if (!later.bTried) {
        later.bTried = true;
        later.hModule.Reset(m_pCulture->LoadFallbackDll(later.culture, &later.path));
        if (later.hModule) {
            later.strings.reset(new KelRmStringTable(later.hModule.Get()));
        }
    }
    return later;
}

bool KelRmServedDll::FindLater(UINT nID, const wchar_t** ppText, int* pnLength, CString* pReport,
                               KelCultureValue* pCulture)
{
    pReport->Empty();
    KelRmMutexGuard guard(m_lock);
    for (size_t i = 0; i < m_later.size(); ++i) {
        Later& later = Loaded(i);
        if (later.strings == nullptr || !later.strings->Find(nID, ppText, pnLength)) {
            continue;
        }
        if (m_reported.insert(std::make_pair(nID & 0xFFFF, later.culture)).second) {
            // For QA: the text the user sees is not the served culture's.
            pReport->Format(L"!\"Resource string %u missing from %s, taken from %s.\"", nID & 0xFFFF,
                            m_path.GetString(), later.path.GetString());
        }
        if (pCulture != nullptr) {
            *pCulture = later.culture;
        }
        // Reported now (or before): from here on it is served without the
        // lock.
        KeepServed(nID, *ppText, *pnLength, later.culture);
        return true;
    }
    return false;
}

void KelRmServedDll::KeepServed(UINT nID, const wchar_t* pText, int nLength, KelCultureValue culture)
{
    nID &= 0xFFFF;
    LaterPage* pPage = m_laterPages[nID >> 10].load(std::memory_order_relaxed);
    if (pPage == nullptr) {
        pPage = new (std::nothrow) LaterPage;
        if (pPage == nullptr) {
            return;
        }
        m_laterPages[nID >> 10].store(pPage, std::memory_order_release);
    }
    LaterBlock* pBlock = pPage->blocks[(nID >> 4) & 63].load(std::memory_order_relaxed);
    if (pBlock == nullptr) {
        pBlock = new (std::nothrow) LaterBlock;
        if (pBlock == nullptr) {
            return;
        }
        pPage->blocks[(nID >> 4) & 63].store(pBlock, std::memory_order_release);
    }
    if (pBlock->ready[nID & 15].load(std::memory_order_relaxed)) {
        return;
    }
    pBlock->entries[nID & 15] = LaterEntry{pText, nLength, culture};
    pBlock->ready[nID & 15].store(true, std::memory_order_release);
}

void KelRmServedDll::Check(CString* pReport)
{
    KelRmMutexGuard guard(m_lock);
    if (m_bChecked.load(std::memory_order_relaxed)) {
        return;
    }
    try {
        RecordHead head;
        std::unordered_map<UINT, std::uint64_t> recorded;
        // A damaged record tells nothing: the DLL is served as it is. The
        // reference is the later culture the record names (the fallback
        // culture, usually); an order without it cannot tell what is stale.
        Later* pReference = nullptr;
        if (ReadRecord(m_pRecord, m_nRecord, &head, &recorded)) {
            for (size_t i = 0; i < m_later.size() && pReference == nullptr; ++i) {
                const wchar_t* pszName = KelGetCultureName(m_later[i].culture);
                if (pszName != nullptr &&
                    CompareStringOrdinal(pszName, -1, head.culture.c_str(), -1, TRUE) == CSTR_EQUAL) {
                    pReference = &Loaded(i);
                }
            }
        }
        if (pReference != nullptr && pReference->strings != nullptr) {
            // Each recorded string's reference text hashed once, here.
            for (const auto& entry : recorded) {
                const wchar_t* pText = nullptr;
                int nLength = 0;
                if (!pReference->strings->Find(entry.first, &pText, &nLength)) {
                    continue;
                }
                const std::uint64_t hash = Hash(pText, nLength);
                m_referenceHash[entry.first] = hash;
                if (hash != entry.second) {
                    m_stale.insert(entry.first);
                }
            }
            const std::wstring referenceVersion = VersionOf(pReference->hModule.Get());
            if (!m_stale.empty() || referenceVersion != head.version) {
                // For QA: a DLL made for another version of its module says which.
                const wchar_t* pszMade = head.version.empty() ? L"(no version)" : head.version.c_str();
                const wchar_t* pszNow = referenceVersion.empty() ? L"(no version)" : referenceVersion.c_str();
                pReport->Format(L"!\"%s was made from %s %s; the reference is %s: %u string%s stale.\"",
                                LastTwo(m_path).GetString(), head.file.c_str(), pszMade, pszNow,
                                static_cast<unsigned>(m_stale.size()), m_stale.size() == 1 ? L"" : L"s");
            }
            if (!m_stale.empty() && m_later.size() < 255) {
                m_pStaleFrom.reset(new std::atomic<unsigned char>[0x10000]());
                m_pChecked.reset(new KelRmStringTable(m_strings.GetModule(), this));
            }
        }
    } catch (const std::bad_alloc&) {
        // Out of memory: served as it is, as a DLL without a record.
        m_pChecked.reset();
        m_pStaleFrom.reset();
    }
    m_bChecked.store(true, std::memory_order_release);
}

void KelRmServedDll::FillBlock(UINT nFirst, const wchar_t* pText[16], int nLength[16])
{
    KelRmMutexGuard guard(m_lock);
    for (UINT i = 0; i < 16; ++i) {
        const UINT nID = nFirst + i;
        if (!m_strings.Find(nID, &pText[i], &nLength[i])) {
            pText[i] = nullptr;
            nLength[i] = 0;
            continue;
        }
        if (m_stale.count(nID) == 0) {
            continue;
        }
        // A stale text: the next culture's, unless that one is stale too by its own record.
        const auto reference = m_referenceHash.find(nID);
        const std::uint64_t now = reference != m_referenceHash.end() ? reference->second : 0;
        for (size_t n = 0; n < m_later.size(); ++n) {
            Later& later = Loaded(n);
            const wchar_t* pLater = nullptr;
            int nLater = 0;
            if (later.strings == nullptr || !later.strings->Find(nID, &pLater, &nLater)) {
                continue;
            }
            if (!later.bRecordRead) {
                later.bRecordRead = true;
                DWORD nSize = 0;
                const void* pRecord = FindRecord(later.hModule.Get(), &nSize);
                RecordHead head;
                try {
                    if (pRecord != nullptr && !ReadRecord(pRecord, nSize, &head, &later.recorded)) {
                        later.recorded.clear();
                    }
                } catch (const std::bad_alloc&) {
                    // Out of memory: its texts are taken as they are.
                    later.recorded.clear();
                }
            }
            auto made = later.recorded.find(nID);
            if (made != later.recorded.end() && made->second != now) {
                continue;
            }
            pText[i] = pLater;
            nLength[i] = nLater;
            m_pStaleFrom[nID].store(static_cast<unsigned char>(n + 1), std::memory_order_relaxed);
            break;
        }
    }
}
