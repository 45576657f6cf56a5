// Plural categories by CLDR's rules. The rules themselves are generated at
// build time from CLDR's data (cmake/KelPluralRules.py): one function per
// distinct rule set and, per kind, a sorted table of locale names.
#include "KelSystemToolsExtras.h"

#include <cstdint>
#include <cstring>

namespace {

// The operands of a number as CLDR defines them. i, f and t keep their last
// 18 digits, with a flag for a value longer than that: the rules compare them
// with small values and take them modulo powers of ten, for which those
// digits are enough.
struct KelPluralOperands
{
    uint64_t i = 0;  // the integer digits
    uint64_t f = 0;  // the visible fraction digits, as a number
    uint64_t t = 0;  // the same without trailing zeros
    int v = 0;       // the number of visible fraction digits
    int w = 0;       // the same without trailing zeros
    int e = 0;       // the compact exponent (c and e)
    bool iBig = false;
    bool fBig = false;
    bool tBig = false;
};

typedef int (*KelPluralRuleFn)(const KelPluralOperands&);

struct KelPluralLocale
{
    const char* name;  // lowercase, '_' between subtags
    int rule;
};

#include "KelPluralRulesData.inc"

const uint64_t kKeptLimit = 1000000000000000000ull;  // 10^18

// Appends one digit to a value that keeps its last 18 digits.
void PushDigit(uint64_t& value, bool& bBig, int& nSignificant, int digit)
{
    if (nSignificant > 0 || digit != 0)
        ++nSignificant;
    if (nSignificant > 18)
        bBig = true;
    value = (value * 10 + static_cast<uint64_t>(digit)) % kKeptLimit;
}

bool IsDigit(wchar_t c)
{
    return c >= L'0' && c <= L'9';
}

// "-12.50", "1.2c6": digits, an optional fraction, an optional exponent.
bool ParseOperands(const wchar_t* p, KelPluralOperands& o)
{
    if (*p == L'-')
        ++p;
    const wchar_t* pInt = p;
    while (IsDigit(*p))
        ++p;
    const wchar_t* pIntEnd = p;
    if (pInt == pIntEnd)
        return false;
    const wchar_t* pFrac = p;
    const wchar_t* pFracEnd = p;
    if (*p == L'.') {
        pFrac = ++p;
        while (IsDigit(*p))
            ++p;
        pFracEnd = p;
        if (pFrac == pFracEnd)
            return false;
    }
    if (*p == L'e' || *p == L'c' || *p == L'E' || *p == L'C') {
        ++p;
        if (*p == L'+')
            ++p;
        if (!IsDigit(*p))
            return false;
        while (IsDigit(*p)) {
            o.e = o.e * 10 + (*p - L'0');
            // No exponent a text shows is this long.
            if (o.e > 999)
                return false;
            ++p;
        }
    }
    if (*p != L'\0')
        return false;

    // The exponent moves that many fraction digits (zeros past them) into i.
    int nSignificant = 0;
    for (const wchar_t* q = pInt; q < pIntEnd; ++q)
        PushDigit(o.i, o.iBig, nSignificant, *q - L'0');
    const int nFrac = static_cast<int>(pFracEnd - pFrac);
    for (int k = 0; k < o.e; ++k)
        PushDigit(o.i, o.iBig, nSignificant, k < nFrac ? pFrac[k] - L'0' : 0);
    const wchar_t* pShown = o.e < nFrac ? pFrac + o.e : pFracEnd;
    o.v = static_cast<int>(pFracEnd - pShown);
    int nSignificantF = 0;
    int nSignificantT = 0;
    for (const wchar_t* q = pShown; q < pFracEnd; ++q)
        PushDigit(o.f, o.fBig, nSignificantF, *q - L'0');
    const wchar_t* pLast = pFracEnd;
    while (pLast > pShown && pLast[-1] == L'0')
        --pLast;
    o.w = static_cast<int>(pLast - pShown);
    for (const wchar_t* q = pShown; q < pLast; ++q)
        PushDigit(o.t, o.tBig, nSignificantT, *q - L'0');
    return true;
}

// A culture name: 1 to 84 letters, digits, '-' and '_'.
const size_t kMaxCultureName = 84;

// The name lowercased with '_' between subtags; false when it is no culture name.
bool FoldCultureName(const wchar_t* pszCulture, char* pszFolded)
{
    if (pszCulture == nullptr || *pszCulture == L'\0')
        return false;
    size_t n = 0;
    for (const wchar_t* p = pszCulture; *p != L'\0'; ++p, ++n) {
        const wchar_t c = *p;
        if (n == kMaxCultureName)
            return false;
        if (c >= L'A' && c <= L'Z')
            pszFolded[n] = static_cast<char>(c - L'A' + 'a');
        else if ((c >= L'a' && c <= L'z') || (c >= L'0' && c <= L'9'))
            pszFolded[n] = static_cast<char>(c);
        else if (c == L'-' || c == L'_')
            pszFolded[n] = '_';
        else
            return false;
    }
    pszFolded[n] = '\0';
    return true;
}

template <size_t N>
int FindRule(const KelPluralLocale (&table)[N], const char* pszName)
{
    size_t lo = 0;
    size_t hi = N;
    while (lo < hi) {
        const size_t mid = (lo + hi) / 2;
        const int nCmp = std::strcmp(table[mid].name, pszName);
        if (nCmp == 0)
            return table[mid].rule;
        if (nCmp < 0)
            lo = mid + 1;
        else
            hi = mid;
    }
    return -1;
}

// The rule set of a folded name: the whole tag, then without its last
// subtag, and so on; root's when no prefix is listed.
template <size_t N>
int RuleOfTag(const KelPluralLocale (&table)[N], char* pszName)
{
    for (;;) {
        const int nRule = FindRule(table, pszName);
        if (nRule >= 0)
            return nRule;
        char* pCut = std::strrchr(pszName, '_');
        if (pCut == nullptr)
            break;
        *pCut = '\0';
    }
    char root[] = "root";
    return FindRule(table, root);
}

int RuleOfCulture(const wchar_t* pszCulture, BOOL bOrdinal)
{
    char name[kMaxCultureName + 1];
    if (!FoldCultureName(pszCulture, name))
        return -1;
    return bOrdinal ? RuleOfTag(kOrdinalLocales, name) : RuleOfTag(kCardinalLocales, name);
}

}  // namespace

extern "C" {

int KelGetPluralCategory(const wchar_t* pszCulture, const wchar_t* pszNumber, BOOL bOrdinal)
{
    if (pszNumber == nullptr)
        return -1;
    const int nRule = RuleOfCulture(pszCulture, bOrdinal);
    KelPluralOperands operands;
    if (nRule < 0 || !ParseOperands(pszNumber, operands))
        return -1;
    return kPluralRules[nRule](operands);
}

UINT KelGetPluralCategories(const wchar_t* pszCulture, BOOL bOrdinal)
{
    const int nRule = RuleOfCulture(pszCulture, bOrdinal);
    return nRule < 0 ? 0 : kPluralRuleCategories[nRule];
}

}  // extern "C"
