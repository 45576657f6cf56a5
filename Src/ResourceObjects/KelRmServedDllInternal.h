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
// The served DLL itself belongs to the resource object (m_hInstance), which
// frees it only after this object is gone.
#pragma once

#include "KelRmCulture.h"
#include "KelRmLockInternal.h"
#include "KelRmStringTableInternal.h"

#include <KelFrameworkString.h>

#include <memory>
#include <set>
#include <utility>
#include <vector>

class KelRmServedDll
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

    // String nID from the later cultures: true with its text and length, and
    // the culture of the DLL that had it in *pCulture (when given).
    // *pReport is the check to report for it (empty when reported before).
    bool FindLater(UINT nID, const wchar_t** ppText, int* pnLength, CString* pReport,
                   KelCultureValue* pCulture = nullptr);

private:
    struct Later
    {
        KelCultureValue culture = nullptr;
        bool bTried = false;
        HMODULE hModule = nullptr;
        CString path;
        std::unique_ptr<KelRmStringTable> strings;
    };

    KelRmStringTable m_strings;
    const CString m_path;
    const KelRmCulture* const m_pCulture;
    KelRmMutex m_lock;
    std::vector<Later> m_later KEL_RM_GUARDED_BY(m_lock);
    std::set<std::pair<UINT, KelCultureValue>> m_reported KEL_RM_GUARDED_BY(m_lock);
};
