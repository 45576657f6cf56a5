#include "KelRmCStringSerialize.h"

#include <climits>
#include <memory>
#include <new>

namespace {

void WriteString(CArchive& ar, const KelRmCString& str)
{
    const int nLength = str.GetLength();
    AfxWriteStringLength(ar, static_cast<UINT_PTR>(nLength), TRUE);
    ar.Write(str.GetString(), static_cast<UINT>(nLength) * sizeof(wchar_t));
}

void ReadString(CArchive& ar, KelRmCString& str)
{
    int nCharSize = 0;
    const UINT_PTR nLength = AfxReadStringLength(ar, nCharSize);
    // No string holds more than INT_MAX characters, and a larger count could
    // not be read with one byte count either.
    if (nLength > static_cast<UINT_PTR>(INT_MAX)) AfxThrowMemoryException();
    const int n = static_cast<int>(nLength);

    if (nCharSize == 1) {
        std::unique_ptr<char[]> scratch(new (std::nothrow) char[n > 0 ? n : 1]);
        if (!scratch) AfxThrowMemoryException();
        if (ar.Read(scratch.get(), static_cast<UINT>(n)) != static_cast<UINT>(n)) {
            AfxThrowArchiveException(CArchiveException::endOfFile, nullptr);
        }
        str = CString(scratch.get(), n);
        return;
    }

    // The scratch buffer is a string of its own, handed over whole once every
    // byte has arrived; until then the element keeps its text.
    CString text;
    if (n > 0) {
        wchar_t* p = text.GetBufferSetLength(n);
        const UINT nBytes = static_cast<UINT>(n) * sizeof(wchar_t);
        if (ar.Read(p, nBytes) != nBytes) {
            AfxThrowArchiveException(CArchiveException::endOfFile, nullptr);
        }
    }
    str = text;
}

}  // namespace

template <>
void SerializeElements<KelRmCString>(CArchive& ar, KelRmCString* pElements, INT_PTR nCount)
{
    if (nCount == 0) return;
    if (pElements == nullptr || nCount < 0) AfxThrowInvalidArgException();
    if (ar.IsStoring()) {
        for (INT_PTR i = 0; i < nCount; ++i) WriteString(ar, pElements[i]);
    } else {
        for (INT_PTR i = 0; i < nCount; ++i) ReadString(ar, pElements[i]);
    }
}

template <>
BOOL CompareElements<KelRmCString, KelRmCString>(const KelRmCString* pElement1, const KelRmCString* pElement2)
{
    return pElement1->Compare(pElement2->GetString()) == 0 ? TRUE : FALSE;
}

template <>
UINT HashKey<const KelRmCString&>(const KelRmCString& key)
{
    return HashKey<LPCWSTR>(key.GetString());
}

const CString& KelRmCString::GetEmptyString()
{
    return g_EmptyString;
}
