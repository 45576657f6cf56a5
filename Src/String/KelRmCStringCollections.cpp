// The string containers and the static membership helpers of KelRmCString.
#include "KelRmCStringCollections.h"

#include <KelFrameworkTextSearch.h>

#include <cwchar>

// Both containers start empty. The list's sentinel lives inside the object
// here, so constructing one never allocates.
KelRmCStringVector::KelRmCStringVector() {}

KelRmCStringList::KelRmCStringList() {}

namespace {

// Equality up to the first NUL of either text, as the framework compares.
bool IsEqual(const KelRmCString& element, const CString& str, bool bCaseSensitive)
{
    return (bCaseSensitive ? element.Compare(str.GetString()) : element.CompareNoCase(str.GetString())) == 0;
}

template <typename Container>
BOOL ContainsIn(const Container& items, const CString& str, bool bCaseSensitive)
{
    for (const KelRmCString& element : items) {
        if (IsEqual(element, str, bCaseSensitive))
            return TRUE;
    }
    return FALSE;
}

template <typename Container>
BOOL AddUniqueTo(Container& items, const CString& str, bool bCaseSensitive)
{
    if (ContainsIn(items, str, bCaseSensitive))
        return FALSE;
    items.push_back(KelRmCString(str));
    return TRUE;
}

}  // namespace

BOOL KelRmCString::Contains(const KelRmCStringVector& vec, const CString& str, bool bCaseSensitive)
{
    return ContainsIn(vec, str, bCaseSensitive);
}

BOOL KelRmCString::Contains(const KelRmCStringList& list, const CString& str, bool bCaseSensitive)
{
    return ContainsIn(list, str, bCaseSensitive);
}

BOOL KelRmCString::AddUnique(KelRmCStringVector& vec, const CString& str, bool bCaseSensitive)
{
    return AddUniqueTo(vec, str, bCaseSensitive);
}

BOOL KelRmCString::AddUnique(KelRmCStringList& list, const CString& str, bool bCaseSensitive)
{
    return AddUniqueTo(list, str, bCaseSensitive);
}

int KelRmCString::Split(const CString& strDelimiter, KelRmCStringVector& vec) const
{
    if (IsEmpty())
        return 0;
    const wchar_t* pszDelimiter = strDelimiter.GetString();
    const int nDelimiter = static_cast<int>(wcslen(pszDelimiter));
    if (nDelimiter == 0)
        return -1;

    // One pass over the text instead of deleting each field from the front of
    // a working copy, with the same fields as that would give: the search
    // stops at the first NUL; while nothing has been cut, an unmatched rest is
    // appended whole (what follows the NUL included); the first cut drops
    // everything after the NUL; a cut that reaches the NUL empties the rest.
    const wchar_t* const pText = GetString();
    const int nCharLength = static_cast<int>(wcslen(pText));
    int nRest = 0;
    bool bCut = false;
    for (;;) {
        const int nFoundAt = KelFwText::Find(pText, nRest, nCharLength, pszDelimiter, nDelimiter);
        const wchar_t* pFound = nFoundAt < 0 ? nullptr : pText + nFoundAt;
        if (pFound == nullptr) {
            if (!bCut) {
                vec.push_back(*this);
            } else if (nRest < nCharLength) {
                vec.push_back(KelRmCString(CString(pText + nRest, nCharLength - nRest)));
            }
            break;
        }
        const int nPos = static_cast<int>(pFound - (pText + nRest));
        if (nPos > 0)
            vec.push_back(KelRmCString(CString(pText + nRest, nPos)));
        const int nCut = nPos + nDelimiter;
        bCut = true;
        if (nCut >= nCharLength - nRest)
            break;
        nRest += nCut;
    }
    return static_cast<int>(vec.size());
}
