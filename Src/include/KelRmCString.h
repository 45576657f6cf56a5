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
//
// Errors: a position or count out of range is no error: each member says what
// it does then (usually nothing). A string that cannot grow (out of memory,
// or past INT_MAX characters) raises the framework's CMemoryException*, which
// the caller deletes (pException->Delete()). The formatting members
// FormatMessage and FormatMessageV throw a heap-allocated std::bad_alloc*
// instead: catch (std::bad_alloc* p) { delete p; }. Only the members that
// load strings show message boxes, and only where they say so.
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
    // Empty; allocates nothing.
    KelRmCString();
    // Shares src's text (copy on write), embedded NULs included.
    KelRmCString(const KelRmCString& src);
    KelRmCString(const CString& src);
    // The characters of str up to its first NUL.
    KelRmCString(const std::wstring& str);
    // Up to the first NUL; null gives an empty string.
    KelRmCString(const wchar_t* psz);
    // nRepeat copies of ch; empty for nRepeat < 1 and for ch = NUL.
    KelRmCString(wchar_t ch, int nRepeat);
    // Loads string nID of the module registered under moduleKey, as
    // LoadStringW(moduleKey, nID, bShowErrors) does: empty when it is not
    // found, after the not-found box when bShowErrors is non-zero.
    KelRmCString(const wchar_t* moduleKey, UINT nID, int bShowErrors);

    // Moves take the block over and leave the source empty.
    KelRmCString(KelRmCString&& src) noexcept : CString(static_cast<CString&&>(src)) {}
    KelRmCString(CString&& src) noexcept : CString(static_cast<CString&&>(src)) {}

    KelRmCString& operator=(const KelRmCString& src)
    {
        CString::operator=(src);
        return *this;
    }
    KelRmCString& operator=(KelRmCString&& src) noexcept
    {
        CString::operator=(static_cast<CString&&>(src));
        return *this;
    }
    KelRmCString& operator=(CString&& src) noexcept
    {
        CString::operator=(static_cast<CString&&>(src));
        return *this;
    }
    KelRmCString& operator=(const CString& src)
    {
        CString::operator=(src);
        return *this;
    }
    // The text of psz up to its first NUL; null empties the string. psz may
    // point into this string.
    KelRmCString& operator=(const wchar_t* psz);

    // --- Extraction (this is unchanged) ----------------------------------
    // New strings; counts and positions are clamped to the string, so an
    // out-of-range argument gives a shorter or empty result, never an error.
    // The first nCount characters (all for a count at or above the length,
    // none for a count of 0 or less).
    KelRmCString Left(int nCount) const;
    // The last nCount characters, clamped as Left.
    KelRmCString Right(int nCount) const;
    // From nFirst (clamped to 0 and the length) to the end.
    KelRmCString Mid(int nFirst) const;
    // At most nCount characters from nFirst.
    KelRmCString Mid(int nFirst, int nCount) const;
    // As Left, counting characters before the first NUL.
    KelRmCString CharLeft(int nCount) const;
    // The last nCount characters before the first NUL; unlike Right, a count
    // of 0 or less gives the whole string.
    KelRmCString CharRight(int nCount) const;
    // As Mid at a character position (see CharPosToBufferPos).
    KelRmCString CharMid(int nFirst) const;
    // CharMid(nFirst), then CharLeft(nCount) of that tail.
    KelRmCString CharMid(int nFirst, int nCount) const;

    // --- Lengths and positions -------------------------------------------
    // The length in bytes (UTF-16 code units times 2), embedded NULs
    // included, terminator excluded.
    size_t GetByteLength() const;
    // The number of characters before the first NUL (GetLength counts all).
    int GetCharLength() const;
    // nPos clamped to the length; 0 and negative positions pass unchanged.
    int BufferPosToCharPos(int nPos) const;
    // nPos when it lies before the first NUL, the length when at or past it;
    // 0 and negative positions pass unchanged.
    int CharPosToBufferPos(int nPos) const;
    // nPos + 1, or -1 when nPos is negative or the last position or beyond.
    int GetNextPos(int nPos) const;
    // nPos - 1 (-1 for position 0), or -1 when nPos is outside the string.
    int GetPrevPos(int nPos) const;

    // --- Formatting --------------------------------------------------------
    // printf-style, the wide runtime's rules: %s and %ls take a wide text,
    // %hs a narrow one. A null format is reported as a failed check
    // (KelAssertReport) and empties the string. Arguments may be this
    // string's own text. Out of memory: CMemoryException*.
    void __cdecl Format(const wchar_t* lpszFormat, ...);

    // --- Editing at a position (buffer positions) ------------------------
    // A position outside [0, GetLength()) changes nothing.
    void SetAt(int nPos, wchar_t ch);
    // Replaces the character at nPos by the whole of pszText (null: by
    // nothing); pszText may point into this string.
    void SetAt(int nPos, const wchar_t* pszText);
    // Lower-/upper-cases the one character at nPos (the platform's rules).
    void MakeLowerAt(int nPos);
    void MakeUpperAt(int nPos);
    // The difference of the code units at nPos and ch; 255 for a position
    // outside the string.
    int CompareAt(int nPos, wchar_t ch) const;
    // wcsncmp of the text at nPos with all of pszText: 0 when the string
    // continues with pszText; 255 for a position outside; 0 for null.
    int CompareAt(int nPos, const wchar_t* pszText) const;
    // Inserts before nPos (nPos == GetLength() appends); a position outside
    // [0, GetLength()] changes nothing. pszText may point into this string;
    // null inserts nothing.
    void Insert(int nPos, wchar_t ch);
    void Insert(int nPos, const wchar_t* pszText);
    // Removes up to nCount characters from nPos; the number removed, or
    // nCount unchanged when nothing was (position outside, count <= 0).
    int Delete(int nPos, int nCount);
    // Delete(nPos, 1); always 1.
    int Delete(int nPos);
    // The first position >= nStart holding ch, or -1.
    int Find(wchar_t ch, int nStart) const;
    // Keeps the first nCount characters; a count at or above the length
    // changes nothing.
    void Truncate(int nCount);

    // --- Editing at a position (character positions) ---------------------
    // Each is its buffer-position twin at CharPosToBufferPos(nPos); CharFind
    // answers a character position, CharReverseFind the last position of ch
    // (-1 when none).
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
    // Sets this string to field nField (from 0) of pszSource, the fields being
    // separated by chSeparator; TRUE when the field exists. FALSE, with this
    // string emptied, when it does not; FALSE and unchanged for a null
    // source. A NUL separator is never found: field 0 is the whole source.
    BOOL ExtractField(const wchar_t* pszSource, UINT nField, wchar_t chSeparator);
    // strField.ExtractField(this text, nField, chSeparator); strField may be
    // this string.
    BOOL GetField(KelRmCString& strField, UINT nField, wchar_t chSeparator) const;
    // Token nField (from 0) between occurrences of the separator text: TRUE
    // with the token in strToken (which may be this string), FALSE with it
    // emptied when there is no such token. A negative nField gives FALSE; an
    // empty separator gives TRUE and an empty token; a null one makes the
    // whole (non-empty) string token 0.
    BOOL GetToken(KelRmCString& strToken, int nField, const wchar_t* pszSeparator) const;
    // Sets this string to the items joined by pszSeparator (null: nothing
    // between them); empty for no items. This string may be one of them.
    void Join(const KelRmCStringVector& items, const wchar_t* pszSeparator);
    // Appends '\' unless the text before the first NUL ends with one.
    void AddTrailingBackslash();
    // Removes one '\' that ends the text before the first NUL.
    void RemoveTrailingBackslash();
    // The difference of the first code units of the two texts (a null text
    // counts as empty); this string is not read.
    int CompareChars(const wchar_t* psz1, const wchar_t* psz2) const;
    // TRUE when the character at nPos is *pch (null: the NUL); at
    // GetCharLength() the terminator is compared; FALSE outside.
    BOOL IsCharAt(int nPos, const wchar_t* pch) const;
    // Reads nothing; always TRUE.
    BOOL AlwaysTrue() const;

    // --- Character classification (user's default locale) -----------------
    // Non-zero when the character has the class: the class bit itself, or
    // exactly 1 for IsAlnum, IsPrint and IsTab. 0 for a position outside the
    // string. The Char forms take a character position.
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
    // TRUE when an element equals str (up to the first NUL of either text,
    // with or without case).
    static BOOL Contains(const KelRmCStringVector& vec, const CString& str, bool bCaseSensitive);
    static BOOL Contains(const KelRmCStringList& list, const CString& str, bool bCaseSensitive);
    // Appends a copy of str unless Contains finds it; TRUE when appended.
    static BOOL AddUnique(KelRmCStringVector& vec, const CString& str, bool bCaseSensitive);
    static BOOL AddUnique(KelRmCStringList& list, const CString& str, bool bCaseSensitive);
    // Appends the non-empty pieces between occurrences of strDelimiter to vec
    // (which keeps what it held) and answers vec's size afterwards. 0, with
    // vec unchanged, for an empty string; -1 for an empty delimiter.
    int Split(const CString& strDelimiter, KelRmCStringVector& vec) const;

    // The library-wide empty string: the same object on every call, owned by
    // the library, valid while KelResMgr.dll is loaded.
    static const CString& GetEmptyString();

    // --- Resource strings -------------------------------------------------
    // Non-zero when string nID was loaded, from the resource DLL
    // of the module registered under moduleKey (keys compare without case) or
    // from hInst; the string then holds it. By key, a string that DLL lacks is
    // taken from the next culture of the module's search order that has it
    // (reported once per module, id and culture, without a box). 0 otherwise, with the string
    // unchanged: an unknown key or a key without a DLL (after a check report),
    // no manager (after the library's no-manager box), a missing id. With
    // bShowErrors non-zero a failed load also shows the library's not-found
    // box (its text in the UI culture); the two-argument forms always do, so
    // pass FALSE where a missing string is expected. A failed load by key
    // leaves the reason as the thread's last error: ERROR_NOT_FOUND (1168)
    // for a key no module is registered under (or no manager),
    // ERROR_FILE_NOT_FOUND (2) for a module registered without a DLL,
    // ERROR_RESOURCE_NAME_NOT_FOUND (1814) for an id no culture has.
    int LoadStringW(const CString& moduleKey, UINT nID, int bShowErrors);
    int LoadStringW(const CString& moduleKey, UINT nID);
    int LoadStringW(HINSTANCE hInst, UINT nID, int bShowErrors);
    int LoadStringW(HINSTANCE hInst, UINT nID);
    // FormatMessageW-style inserts (%1, %2!d!, ...) into string nFormatID of
    // the module registered under moduleKey. A string that cannot be loaded
    // leaves this string unchanged, after the not-found box. Throws a heap
    // std::bad_alloc* when the system formats nothing (an insert without its
    // argument, out of memory); this string is then unchanged.
    void __cdecl FormatMessage(const CString& moduleKey, UINT nFormatID, ...);
    // As FormatMessage, the arguments as a va_list (FORMAT_MESSAGE_FROM_STRING
    // rules: pArgList may be null only for a text without inserts).
    void FormatMessageV(const CString& moduleKey, UINT nFormatID, va_list* pArgList);
    // FormatMessageW-style inserts into the text pszFormat. Throws a heap
    // std::bad_alloc* for a null format and when the system formats nothing.
    //
    // Overloads: a call whose first insert argument is an integer, such as
    //   s.FormatMessage(L"%1!d! files", 5);
    // matches the by-key form above as well (the text as a module key, 5 as a
    // string id): g++ takes that one with a warning (nothing is loaded, the
    // not-found box shows, s stays as it was), clang rejects the call as
    // ambiguous. Name this form explicitly instead:
    //   void (__cdecl KelRmCString::*byText)(const wchar_t*, ...) = &KelRmCString::FormatMessage;
    //   (s.*byText)(L"%1!d! files", 5);  // "5 files"
    // A first argument that is a text (%1 with a const wchar_t*) is never
    // ambiguous.
    void __cdecl FormatMessage(const wchar_t* pszFormat, ...);
    // printf-style formatting (as Format) of string nFormatID of hInst. A
    // string that cannot be loaded shows the not-found box, is reported as a
    // failed check and leaves this string empty.
    void __cdecl Format(HINSTANCE hInst, UINT nFormatID, ...);

private:
    int CharCountToBufferCount(int nCount) const;
};

static_assert(sizeof(KelRmCString) == sizeof(CString), "KelRmCString adds no data");
static_assert(sizeof(KelRmCString) == sizeof(void*), "a string is one pointer");
