// The string containers and the static membership helpers of KelRmCString.
#include "KelRmCStringCollections.h"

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
        if (IsEqual(element, str, bCaseSensitive)) return TRUE;
    }
    return FALSE;
}

template <typename Container>
BOOL AddUniqueTo(Container& items, const CString& str, bool bCaseSensitive)
{
    if (ContainsIn(items, str, bCaseSensitive)) return FALSE;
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
    if (IsEmpty()) return 0;
    const KelRmCString delimiter(strDelimiter);
    const int nDelimiter = delimiter.GetCharLength();
    if (nDelimiter == 0) return -1;

    // Every search starts at the front of what is left, so the cost is one
    // search and one deletion per field.
    KelRmCString rest(*this);
    while (!rest.IsEmpty()) {
        const int nPos = rest.CharFind(delimiter.GetString(), 0);
        if (nPos < 0) {
            vec.push_back(rest);
            rest.Empty();
        } else if (nPos == 0) {
            rest.CharDelete(0, nDelimiter);
        } else {
            vec.push_back(rest.CharLeft(nPos));
            rest.CharDelete(0, nPos + nDelimiter);
        }
    }
    return static_cast<int>(vec.size());
}
