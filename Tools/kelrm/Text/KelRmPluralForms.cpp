/*
 * Turns a culture name into its plural forms by searching constant tables pulled in from
 * KelPluralFormsData.inc. The name is first brought to the tables' spelling, then shortened from
 * the right until Find matches a locale row, whose number selects a row of kPluralFormsSets. Words
 * splits that row's strings into the result's lists. Nothing is cached, so each call builds its
 * result anew.
 */
#include "Text/KelRmPluralForms.h"

#include <cstring>

namespace {

struct KelRmPluralFormsSet
{
    int count;
    const char* categories;  // space-separated
    const char* examples;
    const char* others;  // "category:example ..."
    const char* header;
};

struct KelRmPluralFormsLocale
{
    const char* name;  // lowercase, '_' between subtags
    // Index into kPluralFormsSets, so that locales with equal rules can share one row.
    int set;
};

#include "KelPluralFormsData.inc"

std::vector<std::wstring> Words(const char* text)
{
    std::vector<std::wstring> words;
    std::wstring word;
    for (const char* p = text;; ++p) {
        if (*p == ' ' || *p == '\0') {
            if (!word.empty())
                words.push_back(word);
            word.clear();
            if (*p == '\0')
                break;
        } else {
            word += static_cast<wchar_t>(static_cast<unsigned char>(*p));
        }
    }
    return words;
}

// Binary search: the locale rows must be sorted by name in strcmp order, or existing names are
// missed. Returns the row's set index, or -1.
int Find(const std::string& name)
{
    size_t lo = 0;
    size_t hi = sizeof kPluralFormsLocales / sizeof *kPluralFormsLocales;
    while (lo < hi) {
        const size_t mid = (lo + hi) / 2;
        const int cmp = std::strcmp(kPluralFormsLocales[mid].name, name.c_str());
        if (cmp == 0)
            return kPluralFormsLocales[mid].set;
        if (cmp < 0)
            lo = mid + 1;
        else
            hi = mid;
    }
    return -1;
}

}  // namespace

int KelRmPluralForms::IndexOf(const std::wstring& category) const
{
    for (size_t i = 0; i < categories.size(); ++i) {
        if (categories[i] == category)
            return static_cast<int>(i);
    }
    return -1;
}

KelRmPluralForms KelRmPluralFormsOf(const std::wstring& culture)
{
    std::string name;
    for (wchar_t c : culture) {
        if (c >= L'A' && c <= L'Z')
            name += static_cast<char>(c - L'A' + 'a');
        else if (c == L'-' || c == L'_')
            name += '_';
        else if (c < 0x80)
            name += static_cast<char>(c);
    }
    int set = -1;
    // Drops one subtag per round: "zh-Hant-TW" is tried as "zh_hant_tw", "zh_hant" and "zh",
    // stopping at the first match.
    while (set < 0 && !name.empty()) {
        set = Find(name);
        const size_t cut = name.rfind('_');
        name = cut == std::string::npos ? std::string() : name.substr(0, cut);
    }
    if (set < 0)
        set = Find("root");
    const KelRmPluralFormsSet& s = kPluralFormsSets[set < 0 ? 0 : set];
    KelRmPluralForms forms;
    forms.categories = Words(s.categories);
    forms.examples = Words(s.examples);
    for (const std::wstring& other : Words(s.others)) {
        // An entry without a colon is taken whole and gets an empty example, which keeps others
        // and otherExamples the same length.
        const size_t colon = other.find(L':');
        forms.others.push_back(other.substr(0, colon));
        forms.otherExamples.push_back(colon == std::wstring::npos ? std::wstring() : other.substr(colon + 1));
    }
    forms.header = std::wstring(s.header, s.header + std::strlen(s.header));
    return forms;
}
