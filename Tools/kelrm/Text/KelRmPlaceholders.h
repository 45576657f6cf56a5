// The placeholders of a resource string: FormatMessageW inserts (%1 .. %99,
// with an optional !type!), its escapes (%n, %0, %%, %., %!, "% ", %r, %t),
// and printf conversions (%d, %-5.2f, %ls, %I64u, ...).
//
// Both kinds can meet in one string, so the scanner applies one fixed rule:
// after "%" a printf conversion is taken when flags, width, precision and
// length are followed by a conversion letter; otherwise a digit starts an
// insert and the FormatMessageW escapes are recognised. "%1 files" is insert
// 1, "%5d" is a printf conversion with width 5, "%1!d!" is insert 1 of type d.
// The space flag of printf is not recognised: "50% done" is text, not "% d".
#pragma once

#include <string>
#include <vector>

struct KelRmPlaceholder
{
    enum class Kind
    {
        Insert,
        Printf,
        Escape
    };
    Kind kind = Kind::Escape;
    size_t pos = 0;     // offset of the '%'
    size_t length = 0;  // characters of the whole placeholder
    int number = 0;     // inserts: 1 .. 99
    std::wstring type;  // inserts: text between the '!'s, "s" when none
                        // printf: length modifier and conversion ("ld", "*d")
};

// Every placeholder of text, in text order.
std::vector<KelRmPlaceholder> KelRmScanPlaceholders(const std::wstring& text);

// True when the two texts take the same arguments: the same inserts with the
// same types (order and repetition free, as FormatMessageW numbers them), and
// the same printf conversions in the same order (printf consumes arguments in
// order). Widths, flags and escapes do not matter.
bool KelRmSamePlaceholders(const std::wstring& reference, const std::wstring& translation);

// The argument-taking placeholders of text as written, in text order,
// separated by single spaces ("%1!d! %2 %s"); empty when there are none.
std::wstring KelRmDescribePlaceholders(const std::wstring& text);
