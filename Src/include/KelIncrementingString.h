// KelIncrementingString: a name made of a base text and a number, such as
// 'Layer', 'Layer (2)', 'Layer (3)' or 'Copy1', 'Copy2'.
//
// The object is itself the current name: the inherited string is rebuilt from
// the base, the current number and the suffix style whenever one of them
// changes. A caller may change the inherited string directly; the next
// rebuild overwrites it.
//
// The sequence runs from the start number to the maximum (inclusive) and then
// stays at the maximum. Without NumberFirst the first name is the bare base
// and the first increment appends the start number.
//
// ExtractNumber is the reverse: it splits a name of one of the suffix forms
// into its base and its number. It accepts only suffixes this class could
// have written: ASCII digits without a leading '0' and a value that fits in
// an int. On failure it returns -1 and leaves the name exactly as it was.
#pragma once

#include "KelRmCString.h"

class KelIncrementingString : public KelRmCString
{
public:
    // Flags, combined with operator| below.
    enum SuffixStyle
    {
        // The first name already carries the start number.
        NumberFirst = 0x1,
        // 'Item 12' instead of 'Item (12)'.
        NoParentheses = 0x2,
        // 'Item(12)' / 'Item12': nothing between the base and the number.
        NoSpace = 0x4,
        // 'Item_12'; when building a name this overrides NoParentheses and NoSpace.
        Underscore = 0x8
    };

    // Every constructor starts at the first name of the sequence; a maximum
    // below nStart becomes nStart. A copy has the other's base, range, style
    // and current number.
    KelIncrementingString(const KelIncrementingString& other);
    // The base is strBase up to its first NUL.
    KelIncrementingString(const CString& strBase, SuffixStyle eStyle, UINT nStart, UINT nMax);
    // The base is string nID of the module registered under lpszModuleKey;
    // empty when it cannot be loaded (bReport: after the library's not-found
    // box, as KelRmCString::LoadStringW shows it).
    KelIncrementingString(LPCWSTR lpszModuleKey, UINT nID, BOOL bReport, SuffixStyle eStyle, UINT nStart, UINT nMax);
    // The base is lpszBase (null: empty).
    KelIncrementingString(LPCWSTR lpszBase, SuffixStyle eStyle, UINT nStart, UINT nMax);
    // An empty base: the names are the suffixes alone.
    KelIncrementingString(SuffixStyle eStyle, UINT nStart, UINT nMax);
    // The base is nRepeat copies of ch (empty when nRepeat < 1).
    KelIncrementingString(wchar_t ch, int nRepeat, SuffixStyle eStyle, UINT nStart, UINT nMax);

    // Takes the other's base, range, style, current number and name.
    KelIncrementingString& operator=(const KelIncrementingString& other);

    // Next name of the sequence; at the maximum the name no longer changes.
    KelIncrementingString& operator++();

    // "(n)" in decimal, signed: "(12)", "(-3)". The second form writes it
    // into strOut.
    static KelRmCString BuildSuffix(int nNumber);
    static void BuildSuffix(int nNumber, KelRmCString& strOut);

    // Splits strName into base and number for the given style: returns the
    // number and cuts strName to the base (the separator removed), or returns
    // -1 and leaves strName unchanged. A style with a separator needs it right
    // before the '(': "Item(3)" and "(5)" give -1 for Space and Underscore.
    // A space together with Underscore is reported as a failed check, and the
    // underscore is then ignored.
    static int ExtractNumber(CString& strName, SuffixStyle eStyle);

    // The start number and the maximum (never below the start).
    void GetRange(UINT& nStart, UINT& nMax) const;
    // Back to the first name of the sequence.
    void Reset();
    // New range and style (a maximum below nStart becomes nStart); back to
    // the first name. The base is kept.
    void SetRange(UINT nStart, UINT nMax, SuffixStyle eStyle);

private:
    void Init(SuffixStyle eStyle, UINT nStart, UINT nMax);
    void UpdateText();

    KelRmCString m_strBase;
    UINT m_nStart;
    UINT m_nMax;      // never below m_nStart
    UINT m_nCurrent;  // while m_bBaseOnly: the number the next increment shows
    SuffixStyle m_eStyle;
    bool m_bBaseOnly;  // the name is the bare base
};

inline KelIncrementingString::SuffixStyle operator|(KelIncrementingString::SuffixStyle a,
                                                    KelIncrementingString::SuffixStyle b)
{
    return static_cast<KelIncrementingString::SuffixStyle>(static_cast<unsigned>(a) | static_cast<unsigned>(b));
}

static_assert(sizeof(KelIncrementingString::SuffixStyle) == 4, "a suffix style is 32 bits");
