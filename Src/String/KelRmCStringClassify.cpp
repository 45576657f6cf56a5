// Character classification of KelRmCString: one code unit at a time, in the
// user's default locale as the platform reports it at the moment of the call
// (nothing is cached, so a locale change shows in the next answer).
#include "KelRmCString.h"

namespace {

// The CT_CTYPE1 bits of the code unit at nPos, or false when nPos is outside
// the string or the platform cannot tell.
bool QueryType(const KelRmCString& str, int nPos, WORD& type)
{
    if (nPos < 0 || nPos >= str.GetLength())
        return false;
    type = 0;
    return GetStringTypeExW(GetUserDefaultLCID(), CT_CTYPE1, str.GetString() + nPos, 1, &type) != 0;
}

// The class bit itself when the character has it, 0 otherwise.
BOOL HasClass(const KelRmCString& str, int nPos, WORD bit)
{
    WORD type;
    return QueryType(str, nPos, type) ? static_cast<BOOL>(type & bit) : 0;
}

}  // namespace

BOOL KelRmCString::IsAlnum(int nPos) const
{
    if (nPos < 0 || nPos >= GetLength())
        return 0;
    WORD type;
    if (QueryType(*this, nPos, type) && (type & C1_ALPHA) != 0)
        return 1;
    // A failed first query still gets its chance as a digit.
    return HasClass(*this, nPos, C1_DIGIT) != 0 ? 1 : 0;
}

BOOL KelRmCString::IsAlpha(int nPos) const
{
    return HasClass(*this, nPos, C1_ALPHA);
}
BOOL KelRmCString::IsBlank(int nPos) const
{
    return HasClass(*this, nPos, C1_BLANK);
}
BOOL KelRmCString::IsCntrl(int nPos) const
{
    return HasClass(*this, nPos, C1_CNTRL);
}
BOOL KelRmCString::IsDigit(int nPos) const
{
    return HasClass(*this, nPos, C1_DIGIT);
}
BOOL KelRmCString::IsLower(int nPos) const
{
    return HasClass(*this, nPos, C1_LOWER);
}

BOOL KelRmCString::IsPrint(int nPos) const
{
    if (nPos < 0 || nPos >= GetLength())
        return 0;
    WORD type;
    // A character the platform cannot classify counts as printable.
    if (!QueryType(*this, nPos, type))
        return 1;
    return (type & C1_CNTRL) == 0 ? 1 : 0;
}

BOOL KelRmCString::IsPunct(int nPos) const
{
    return HasClass(*this, nPos, C1_PUNCT);
}

BOOL KelRmCString::IsTab(int nPos) const
{
    if (nPos < 0 || nPos >= GetLength())
        return 0;
    return GetAt(nPos) == L'\t' ? 1 : 0;
}

BOOL KelRmCString::IsUpper(int nPos) const
{
    return HasClass(*this, nPos, C1_UPPER);
}
BOOL KelRmCString::IsWhiteSpace(int nPos) const
{
    return HasClass(*this, nPos, C1_SPACE);
}
BOOL KelRmCString::IsXDigit(int nPos) const
{
    return HasClass(*this, nPos, C1_XDIGIT);
}

// The character-position twins: a position at or after the first NUL becomes
// the length and so answers 0.
BOOL KelRmCString::CharIsAlnum(int nPos) const
{
    return IsAlnum(CharPosToBufferPos(nPos));
}
BOOL KelRmCString::CharIsAlpha(int nPos) const
{
    return IsAlpha(CharPosToBufferPos(nPos));
}
BOOL KelRmCString::CharIsBlank(int nPos) const
{
    return IsBlank(CharPosToBufferPos(nPos));
}
BOOL KelRmCString::CharIsCntrl(int nPos) const
{
    return IsCntrl(CharPosToBufferPos(nPos));
}
BOOL KelRmCString::CharIsDigit(int nPos) const
{
    return IsDigit(CharPosToBufferPos(nPos));
}
BOOL KelRmCString::CharIsLower(int nPos) const
{
    return IsLower(CharPosToBufferPos(nPos));
}
BOOL KelRmCString::CharIsPrint(int nPos) const
{
    return IsPrint(CharPosToBufferPos(nPos));
}
BOOL KelRmCString::CharIsPunct(int nPos) const
{
    return IsPunct(CharPosToBufferPos(nPos));
}
BOOL KelRmCString::CharIsTab(int nPos) const
{
    return IsTab(CharPosToBufferPos(nPos));
}
BOOL KelRmCString::CharIsUpper(int nPos) const
{
    return IsUpper(CharPosToBufferPos(nPos));
}
BOOL KelRmCString::CharIsWhiteSpace(int nPos) const
{
    return IsWhiteSpace(CharPosToBufferPos(nPos));
}
BOOL KelRmCString::CharIsXDigit(int nPos) const
{
    return IsXDigit(CharPosToBufferPos(nPos));
}

BOOL KelRmCString::AlwaysFalse(int) const
{
    return 0;
}
