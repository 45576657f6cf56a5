// What gettext's integer plural forms make of a language's CLDR rules: the
// categories integers take, in CLDR's order (msgstr[0], msgstr[1], ...), an
// example number of each, the categories integers never take (decimals: 1.5
// in Polish is other) and the Plural-Forms header that picks the index. Made
// from CLDR's data at build time, as the support library's rules are; a
// culture takes its language tag's forms, most specific first, else root's.
#pragma once

#include <string>
#include <vector>

struct KelRmPluralForms
{
    std::vector<std::wstring> categories;  // by msgstr index: "one", "few", "many"
    std::vector<std::wstring> examples;    // one number each: "1", "2", "5"
    std::vector<std::wstring> others;      // categories without an index: "other"
    std::vector<std::wstring> otherExamples;
    std::wstring header;  // "nplurals=3; plural=...;"

    // The msgstr index of a category; -1 for one without.
    int IndexOf(const std::wstring& category) const;
};

KelRmPluralForms KelRmPluralFormsOf(const std::wstring& culture);
