// KelRmCString: the library's wide-character string, a framework CString with
// operations added and no data added. An object is exactly a CString (one
// pointer to the NUL-terminated UTF-16 text), so it can be passed wherever a
// CString is expected.
//
// Positions and counts are int; -1 means no position. Two families of
// positional operations exist side by side:
//  - buffer positions (plain names) are offsets into the character buffer,
//    checked against the length;
//  - character positions (prefix Char) are first normalised with
//    CharPosToBufferPos and then act as their buffer-position twin.
// Edits in place finish by recomputing the length up to the first NUL, so an
// embedded NUL cuts the string at the first such edit.
#pragma once

#include <KelFrameworkString.h>

#include <cstdarg>
#include <cstddef>
#include <string>

class CArchive;
class KelRmCStringVector;
class KelRmCStringList;

class KelRmCString : public CString
{
public:
    // --- Construction and assignment -------------------------------------
    KelRmCString();
    KelRmCString(const KelRmCString& src);
    KelRmCString(const CString& src);
    // The characters of str up to its first NUL.
    KelRmCString(const std::wstring& str);
    // Up to the first NUL; null gives an empty string.
    KelRmCString(const wchar_t* psz);
    // nRepeat copies of ch; empty for nRepeat < 1 and for ch = NUL.
    KelRmCString(wchar_t ch, int nRepeat);
    // Loads string nID of the module registered under moduleKey.
    KelRmCString(const wchar_t* moduleKey, UINT nID, int bShowErrors);

    KelRmCString& operator=(const KelRmCString& src)
    {
        CString::operator=(src);
        return *this;
    }
    KelRmCString& operator=(const CString& src)
    {
        CString::operator=(src);
        return *this;
    }
    KelRmCString& operator=(const wchar_t* psz);

    // --- Extraction (this is unchanged) ----------------------------------
    KelRmCString Left(int nCount) const;
    KelRmCString Right(int nCount) const;
    KelRmCString Mid(int nFirst) const;
    KelRmCString Mid(int nFirst, int nCount) const;
    KelRmCString CharLeft(int nCount) const;
    KelRmCString CharRight(int nCount) const;
    KelRmCString CharMid(int nFirst) const;
    KelRmCString CharMid(int nFirst, int nCount) const;

    // --- Lengths and positions -------------------------------------------
    size_t GetByteLength() const;
    int GetCharLength() const;
    int BufferPosToCharPos(int nPos) const;
    int CharPosToBufferPos(int nPos) const;
    int GetNextPos(int nPos) const;
    int GetPrevPos(int nPos) const;

    // --- Formatting --------------------------------------------------------
    void __cdecl Format(const wchar_t* lpszFormat, ...);

    // --- Editing at a position (buffer positions) ------------------------
    void SetAt(int nPos, wchar_t ch);
    void SetAt(int nPos, const wchar_t* pszText);
    void MakeLowerAt(int nPos);
    void MakeUpperAt(int nPos);
    int CompareAt(int nPos, wchar_t ch) const;
    int CompareAt(int nPos, const wchar_t* pszText) const;
    void Insert(int nPos, wchar_t ch);
    void Insert(int nPos, const wchar_t* pszText);
    int Delete(int nPos, int nCount);
    int Delete(int nPos);
    int Find(wchar_t ch, int nStart) const;
    // Keeps the first nCount characters; a count at or above the length
    // changes nothing.
    void Truncate(int nCount);

    // --- Editing at a position (character positions) ---------------------
    void CharSetAt(int nPos, wchar_t ch);
    void CharSetAt(int nPos, const wchar_t* pszText);
    void CharMakeLowerAt(int nPos);
    void CharMakeUpperAt(int nPos);
    int CharCompareAt(int nPos, wchar_t ch) const;
    int CharCompareAt(int nPos, const wchar_t* pszText) const;
    void CharInsert(int nPos, wchar_t ch);
    void CharInsert(int nPos, const wchar_t* pszText);
    int CharDelete(int nPos, int nCount);
    int CharDelete(int nPos);
    void CharTruncate(int nCount);
    int CharFind(const wchar_t* pszText, int nStart) const;
    int CharReverseFind(wchar_t ch) const;

    // --- Removing and replacing by content --------------------------------
    // nMaxCount: 0 no change, > 0 at most that many, < 0 no bound. Each
    // returns the number of removals or replacements. Remove searches again
    // from the start after each removal, so pieces it joins are removed too;
    // Replace of a text goes on after the inserted text. A character is
    // looked for inside the length (the terminating NUL is not a character
    // of the string); a character replaced by itself changes nothing and
    // counts 0 without a bound, the bound with one. Texts may point into this
    // string. Null texts count as empty.
    int Remove(const wchar_t* pszText, int nMaxCount);
    int Remove(wchar_t ch, int nMaxCount);
    int Replace(const wchar_t* pszOld, const wchar_t* pszNew, int nMaxCount);
    int Replace(wchar_t chOld, wchar_t chNew, int nMaxCount);
    int ExpandTabs(int nSpaces, int nMaxCount);
    int ExpandTabs(int nSpaces);

    // --- Fields, tokens and path separators -------------------------------
    BOOL ExtractField(const wchar_t* pszSource, UINT nField, wchar_t chSeparator);
    BOOL GetField(KelRmCString& strField, UINT nField, wchar_t chSeparator) const;
    BOOL GetToken(KelRmCString& strToken, int nField, const wchar_t* pszSeparator) const;
    void Join(const KelRmCStringVector& items, const wchar_t* pszSeparator);
    void AddTrailingBackslash();
    void RemoveTrailingBackslash();
    int CompareChars(const wchar_t* psz1, const wchar_t* psz2) const;
    BOOL IsCharAt(int nPos, const wchar_t* pch) const;
    BOOL AlwaysTrue() const;

    // --- Character classification (user's default locale) -----------------
    // Non-zero when the character has the class: the class bit itself, or
    // exactly 1 for IsAlnum, IsPrint and IsTab.
    BOOL IsAlnum(int nPos) const;
    BOOL IsAlpha(int nPos) const;
    BOOL IsBlank(int nPos) const;
    BOOL IsCntrl(int nPos) const;
    BOOL IsDigit(int nPos) const;
    BOOL IsLower(int nPos) const;
    BOOL IsPrint(int nPos) const;
    BOOL IsPunct(int nPos) const;
    BOOL IsTab(int nPos) const;
    BOOL IsUpper(int nPos) const;
    BOOL IsWhiteSpace(int nPos) const;
    BOOL IsXDigit(int nPos) const;
    BOOL CharIsAlnum(int nPos) const;
    BOOL CharIsAlpha(int nPos) const;
    BOOL CharIsBlank(int nPos) const;
    BOOL CharIsCntrl(int nPos) const;
    BOOL CharIsDigit(int nPos) const;
    BOOL CharIsLower(int nPos) const;
    BOOL CharIsPrint(int nPos) const;
    BOOL CharIsPunct(int nPos) const;
    BOOL CharIsTab(int nPos) const;
    BOOL CharIsUpper(int nPos) const;
    BOOL CharIsWhiteSpace(int nPos) const;
    BOOL CharIsXDigit(int nPos) const;
    // Reads nothing; always 0.
    BOOL AlwaysFalse(int nPos) const;

    // --- Collections ------------------------------------------------------
    static BOOL Contains(const KelRmCStringVector& vec, const CString& str, bool bCaseSensitive);
    static BOOL Contains(const KelRmCStringList& list, const CString& str, bool bCaseSensitive);
    static BOOL AddUnique(KelRmCStringVector& vec, const CString& str, bool bCaseSensitive);
    static BOOL AddUnique(KelRmCStringList& list, const CString& str, bool bCaseSensitive);
    int Split(const CString& strDelimiter, KelRmCStringVector& vec) const;

    // The library-wide empty string.
    static const CString& GetEmptyString();

    // --- Resource strings -------------------------------------------------
    // Non-zero when string nID was loaded from the module registered under
    // moduleKey (or from hInst); 0 otherwise, after a box when bShowErrors.
    int LoadStringW(const CString& moduleKey, UINT nID, int bShowErrors);
    int LoadStringW(const CString& moduleKey, UINT nID);
    int LoadStringW(HINSTANCE hInst, UINT nID, int bShowErrors);
    int LoadStringW(HINSTANCE hInst, UINT nID);
    // FormatMessageW-style inserts (%1, %2!d!, ...) from a string of a module.
    void __cdecl FormatMessage(const CString& moduleKey, UINT nFormatID, ...);
    void FormatMessageV(const CString& moduleKey, UINT nFormatID, va_list* pArgList);
    void __cdecl FormatMessage(const wchar_t* pszFormat, ...);
    // printf-style formatting from string nFormatID of hInst.
    void __cdecl Format(HINSTANCE hInst, UINT nFormatID, ...);

private:
    int CharCountToBufferCount(int nCount) const;
};

static_assert(sizeof(KelRmCString) == sizeof(CString), "KelRmCString adds no data");
static_assert(sizeof(KelRmCString) == sizeof(void*), "a string is one pointer");
