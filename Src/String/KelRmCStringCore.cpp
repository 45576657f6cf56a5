// KelRmCString: construction, assignment, extraction, lengths and positions,
// formatting.
#include "KelRmCString.h"

#include "KelSupportLib.h"

#include <cwchar>

namespace {

// Characters before the first NUL; never more than the length, since the
// framework keeps a NUL after the last character.
int CLength(const CString& str)
{
    return KelFwText::ScanFor(str.GetString(), 0, str.GetLength(), L'\0');
}

}  // namespace

// --- Construction and assignment ---------------------------------------

KelRmCString::KelRmCString() {}

KelRmCString::KelRmCString(const KelRmCString& src) : CString(src) {}

KelRmCString::KelRmCString(const CString& src) : CString(src) {}

KelRmCString::KelRmCString(const std::wstring& str) : CString(str.c_str()) {}

KelRmCString::KelRmCString(const wchar_t* psz) : CString(psz) {}

KelRmCString::KelRmCString(wchar_t ch, int nRepeat)
{
    // The repeated text is taken up to its first NUL: a NUL repeated is empty,
    // so there is no point in allocating it.
    if (nRepeat > 0 && ch != L'\0') {
        CString::operator=(CString(ch, nRepeat));
    }
}

KelRmCString& KelRmCString::operator=(const wchar_t* psz)
{
    SetString(psz);
    return *this;
}

// --- Extraction --------------------------------------------------------------

KelRmCString KelRmCString::Left(int nCount) const
{
    return KelRmCString(CString::Left(nCount));
}

KelRmCString KelRmCString::Right(int nCount) const
{
    return KelRmCString(CString::Right(nCount));
}

KelRmCString KelRmCString::Mid(int nFirst) const
{
    return KelRmCString(CString::Mid(nFirst));
}

KelRmCString KelRmCString::Mid(int nFirst, int nCount) const
{
    // The framework clamps nFirst + nCount in 64 bits, so a count near INT_MAX
    // simply reaches the end.
    return KelRmCString(CString::Mid(nFirst, nCount));
}

KelRmCString KelRmCString::CharLeft(int nCount) const
{
    if (nCount < 0) {
        nCount = 0;
    }
    if (nCount >= GetLength()) {
        return *this;
    }
    return Mid(0, CharCountToBufferCount(nCount));
}

KelRmCString KelRmCString::CharRight(int nCount) const
{
    // Unlike Right, a count of 0 or less keeps the whole string.
    if (nCount <= 0) {
        return *this;
    }
    return CharMid(GetCharLength() - nCount);
}

KelRmCString KelRmCString::CharMid(int nFirst) const
{
    return Mid(CharPosToBufferPos(nFirst));
}

KelRmCString KelRmCString::CharMid(int nFirst, int nCount) const
{
    // The count is measured against the tail's own lengths, not this string's.
    return CharMid(nFirst).CharLeft(nCount);
}

// --- Lengths and positions ---------------------------------------------------

size_t KelRmCString::GetByteLength() const
{
    return static_cast<size_t>(GetLength()) * sizeof(wchar_t);
}

int KelRmCString::GetCharLength() const
{
    return CLength(*this);
}

int KelRmCString::BufferPosToCharPos(int nPos) const
{
    if (nPos <= 0) {
        return nPos;
    }
    int nLength = GetLength();
    return nPos >= nLength ? nLength : nPos;
}

int KelRmCString::CharPosToBufferPos(int nPos) const
{
    // 0 and negative positions pass unchanged: the receiving operation rejects
    // or clamps them as its buffer-position twin does.
    if (nPos <= 0) {
        return nPos;
    }
    // nPos < GetCharLength(), without measuring past nPos: no NUL up to it.
    const int nLength = GetLength();
    if (nPos >= nLength) {
        return nLength;
    }
    return KelFwText::ScanFor(GetString(), 0, nPos + 1, L'\0') == nPos + 1 ? nPos : nLength;
}

int KelRmCString::CharCountToBufferCount(int nCount) const
{
    if (nCount <= 0) {
        return 0;
    }
    return nCount < GetCharLength() ? nCount : GetLength();
}

int KelRmCString::GetNextPos(int nPos) const
{
    int nLength = GetLength();
    if (nPos < 0 || nPos >= nLength - 1) {
        return -1;
    }
    return nPos + 1;
}

int KelRmCString::GetPrevPos(int nPos) const
{
    if (nPos < 0 || nPos >= GetLength()) {
        return -1;
    }
    return nPos - 1;
}

// --- Formatting -------------------------------------------------------------

void __cdecl KelRmCString::Format(const wchar_t* lpszFormat, ...)
{
    if (lpszFormat == nullptr) {
        if (KelAssertReport(L"Src\\Extension\\KelRmCString", __LINE__, L"ATL::AtlIsValidString(lpszFormat)", nullptr,
                            0)) {
            DebugBreak();
        }
        // Nothing can be formatted without a format: the string is left empty.
        Empty();
        return;
    }
    va_list args;
    va_start(args, lpszFormat);
    FormatV(lpszFormat, args);
    va_end(args);
}
