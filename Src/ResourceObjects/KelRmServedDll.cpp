#include "KelRmServedDllInternal.h"

KelRmServedDll::KelRmServedDll(HMODULE hModule, const CString& path, const KelRmCulture* pCulture)
    : m_strings(hModule), m_path(path), m_pCulture(pCulture)
{
    KelRmMutexGuard guard(m_lock);
    for (KelCultureValue culture : pCulture->GetLaterCultures()) {
        Later later;
        later.culture = culture;
        m_later.push_back(std::move(later));
    }
}

KelRmServedDll::~KelRmServedDll()
{
    KelRmMutexGuard guard(m_lock);
    for (Later& later : m_later) {
        // Its table points into its mapping: gone first.
        later.strings.reset();
        if (later.hModule != nullptr) {
            FreeLibrary(later.hModule);
        }
    }
}

bool KelRmServedDll::FindLater(UINT nID, const wchar_t** ppText, int* pnLength, CString* pReport,
                               KelCultureValue* pCulture)
{
    pReport->Empty();
    KelRmMutexGuard guard(m_lock);
    for (Later& later : m_later) {
        if (!later.bTried) {
            later.bTried = true;
            later.hModule = m_pCulture->LoadFallbackDll(later.culture, &later.path);
            if (later.hModule != nullptr) {
                later.strings.reset(new KelRmStringTable(later.hModule));
            }
        }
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
        return true;
    }
    return false;
}
