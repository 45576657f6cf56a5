#include "KelIncrementingString.h"

#include "KelSupportLib.h"

#include <climits>

namespace {

// The source path the checks of this file report: fixed for the check
// reporter's readers, whatever folder the file is in.
const wchar_t kSourcePath[] = L"Src\\Utils\\KelIncrementingString";

bool HasFlag(KelIncrementingString::SuffixStyle eStyle, KelIncrementingString::SuffixStyle flag)
{
    return (static_cast<unsigned>(eStyle) & static_cast<unsigned>(flag)) != 0;
}

// Only the ten ASCII digits: the runtime's iswdigit also accepts other
// scripts' digits, which no name of this class ever carries.
bool IsAsciiDigit(wchar_t ch)
{
    return ch >= L'0' && ch <= L'9';
}

}  // namespace

KelIncrementingString::KelIncrementingString(const KelIncrementingString& other)
    : KelRmCString(other), m_strBase(other.m_strBase), m_nStart(other.m_nStart), m_nMax(other.m_nMax),
      m_nCurrent(other.m_nCurrent), m_eStyle(other.m_eStyle), m_bBaseOnly(other.m_bBaseOnly)
{}

KelIncrementingString::KelIncrementingString(const CString& strBase, SuffixStyle eStyle, UINT nStart, UINT nMax)
    : KelRmCString(strBase), m_strBase(strBase)
{
    Init(eStyle, nStart, nMax);
}

KelIncrementingString::KelIncrementingString(LPCWSTR lpszModuleKey, UINT nID, BOOL bReport, SuffixStyle eStyle,
                                             UINT nStart, UINT nMax)
    : KelRmCString(lpszModuleKey, nID, bReport)
{
    m_strBase = *this;
    Init(eStyle, nStart, nMax);
}

KelIncrementingString::KelIncrementingString(LPCWSTR lpszBase, SuffixStyle eStyle, UINT nStart, UINT nMax)
    : KelRmCString(lpszBase), m_strBase(lpszBase)
{
    Init(eStyle, nStart, nMax);
}

KelIncrementingString::KelIncrementingString(SuffixStyle eStyle, UINT nStart, UINT nMax)
{
    Init(eStyle, nStart, nMax);
}

KelIncrementingString::KelIncrementingString(wchar_t ch, int nRepeat, SuffixStyle eStyle, UINT nStart, UINT nMax)
    : KelRmCString(ch, nRepeat)
{
    m_strBase = *this;
    Init(eStyle, nStart, nMax);
}

void KelIncrementingString::Init(SuffixStyle eStyle, UINT nStart, UINT nMax)
{
    m_nStart = nStart;
    m_nCurrent = nStart;
    m_nMax = nMax < nStart ? nStart : nMax;
    m_eStyle = eStyle;
    m_bBaseOnly = !HasFlag(eStyle, NumberFirst);
    UpdateText();
}

KelIncrementingString& KelIncrementingString::operator=(const KelIncrementingString& other)
{
    KelRmCString::operator=(other);
    m_strBase = other.m_strBase;
    m_nStart = other.m_nStart;
    m_nMax = other.m_nMax;
    m_nCurrent = other.m_nCurrent;
    m_eStyle = other.m_eStyle;
    m_bBaseOnly = other.m_bBaseOnly;
    return *this;
}

KelIncrementingString& KelIncrementingString::operator++()
{
    if (m_bBaseOnly) {
        // The first numbered name shows the start number, whatever the maximum.
        m_bBaseOnly = false;
        UpdateText();
    } else if (m_nCurrent < m_nMax) {
        ++m_nCurrent;
        UpdateText();
    }
    return *this;
}

KelRmCString KelIncrementingString::BuildSuffix(int nNumber)
{
    KelRmCString str;
    str.Format(L"(%d)", nNumber);
    return str;
}

void KelIncrementingString::BuildSuffix(int nNumber, KelRmCString& strOut)
{
    strOut.Format(L"(%d)", nNumber);
}

int KelIncrementingString::ExtractNumber(CString& strName, SuffixStyle eStyle)
{
    const bool bHasParentheses = !HasFlag(eStyle, NoParentheses);
    const bool bHasSpace = !HasFlag(eStyle, NoSpace);
    bool bHasUnderscore = HasFlag(eStyle, Underscore);
    if (bHasSpace) {
        if (bHasUnderscore && KelAssertReport(kSourcePath, __LINE__, L"!(bHasSpace && bHasUnderscore)", nullptr, 0)) {
            DebugBreak();
        }
        bHasUnderscore = false;
    }
    const bool bHasSeparator = bHasSpace || bHasUnderscore;

    const int nLength = strName.GetLength();
    const int nOpen = strName.ReverseFind(L'(');
    const int nClose = strName.ReverseFind(L')');
    const int nSpace = strName.ReverseFind(L' ');
    const int nUnderscore = strName.ReverseFind(L'_');

    int nFirst = 0;  // first character of the digits
    int nEnd = 0;    // one past the last
    int nBase = 0;   // length of the base that remains
    if (bHasParentheses) {
        // A name that does not end in "(digits)" has no suffix of this style.
        if (nOpen < 0 || nClose != nLength - 1)
            return -1;
        // The separator stands right before '(': a '(' that opens the name
        // has nothing before it, and "no separator found" (-1) is no match.
        if (bHasSeparator && nOpen == 0)
            return -1;
        if (bHasSpace && nSpace != nOpen - 1)
            return -1;
        if (bHasUnderscore && nUnderscore != nOpen - 1)
            return -1;
        nFirst = nOpen + 1;
        nEnd = nClose;
        nBase = nOpen - (bHasSeparator ? 1 : 0);
    } else {
        if (bHasSpace) {
            if (nSpace < 0)
                return -1;
            nFirst = nSpace + 1;
        } else if (bHasUnderscore) {
            if (nUnderscore < 0)
                return -1;
            nFirst = nUnderscore + 1;
        } else {
            const wchar_t* psz = strName.GetString();
            nFirst = 0;
            while (nFirst < nLength && !IsAsciiDigit(psz[nFirst]))
                ++nFirst;
            if (nFirst == nLength)
                return -1;
        }
        nEnd = nLength;
        nBase = nFirst - (bHasSeparator ? 1 : 0);
    }

    // Only numbers this class writes: no leading zero (so never 0 itself),
    // nothing but digits, and a value that an int can return.
    const wchar_t* psz = strName.GetString();
    if (nFirst >= nEnd || psz[nFirst] == L'0')
        return -1;
    long long nValue = 0;
    for (int i = nFirst; i < nEnd; ++i) {
        if (!IsAsciiDigit(psz[i]))
            return -1;
        nValue = nValue * 10 + (psz[i] - L'0');
        if (nValue > INT_MAX)
            return -1;
    }

    strName = strName.Left(nBase);
    return static_cast<int>(nValue);
}

void KelIncrementingString::GetRange(UINT& nStart, UINT& nMax) const
{
    nStart = m_nStart;
    nMax = m_nMax;
}

void KelIncrementingString::Reset()
{
    m_bBaseOnly = !HasFlag(m_eStyle, NumberFirst);
    m_nCurrent = m_nStart;
    UpdateText();
}

void KelIncrementingString::SetRange(UINT nStart, UINT nMax, SuffixStyle eStyle)
{
    Init(eStyle, nStart, nMax);
}

void KelIncrementingString::UpdateText()
{
    if (m_bBaseOnly) {
        // Leave an equal value alone: no write, no new buffer.
        if (Compare(m_strBase) != 0)
            Format(L"%s", m_strBase.GetString());
        return;
    }
    const wchar_t* pszFormat;
    if (HasFlag(m_eStyle, Underscore)) {
        pszFormat = L"%s_%lu";
    } else if (HasFlag(m_eStyle, NoParentheses)) {
        pszFormat = HasFlag(m_eStyle, NoSpace) ? L"%s%lu" : L"%s %lu";
    } else {
        pszFormat = HasFlag(m_eStyle, NoSpace) ? L"%s(%lu)" : L"%s (%lu)";
    }
    // %lu is 32 bits on this platform, as UINT is.
    Format(pszFormat, m_strBase.GetString(), static_cast<unsigned long>(m_nCurrent));
}
