#include "Formats/KelRmTranslation.h"

#include "Text/KelRmPlaceholders.h"
#include "Text/KelRmToolText.h"

std::vector<KelRmTranslationUnit> KelRmBuildUnits(const KelRmStringMap& reference, const KelRmStringMap& translation,
                                                  const KelRmStringMap* previous)
{
    std::vector<KelRmTranslationUnit> units;
    for (const auto& ref : reference) {
        KelRmTranslationUnit unit;
        unit.id = ref.first;
        unit.source = ref.second;
        auto tr = translation.find(ref.first);
        if (tr != translation.end()) {
            if (previous == nullptr) {
                unit.target = tr->second;
            } else {
                auto old = previous->find(ref.first);
                // New since the translation was made: what it holds for the id belongs to something else.
                if (old != previous->end()) {
                    unit.target = tr->second;
                    if (old->second != ref.second) {
                        unit.fuzzy = true;
                        unit.previousSource = old->second;
                    }
                }
            }
        }
        // A translation that would not pass import's check (or msgfmt's) goes
        // out for review rather than as done.
        if (!unit.target.empty() && !unit.fuzzy && !KelRmTranslationFits(unit.source, unit.target))
            unit.fuzzy = true;
        units.push_back(unit);
    }
    return units;
}

bool KelRmTranslationFits(const std::wstring& source, const std::wstring& translation)
{
    auto breaks = [](const std::wstring& text, bool front) {
        return !text.empty() && (front ? text.front() : text.back()) == L'\n';
    };
    return KelRmSamePlaceholders(source, translation) && breaks(source, true) == breaks(translation, true) &&
           breaks(source, false) == breaks(translation, false) && translation.size() <= kKelRmMaxEntry;
}

std::vector<std::wstring> KelRmTranslatorNotes(const std::wstring& source)
{
    std::vector<std::wstring> notes;
    std::wstring keep = KelRmDescribePlaceholders(source);
    if (!keep.empty())
        notes.push_back(L"keep: " + keep);
    notes.push_back(L"at most " + KelRmNumber(static_cast<long long>(kKelRmMaxEntry)) + L" UTF-16 units");
    return notes;
}

std::wstring KelRmGettextLanguage(const std::wstring& culture)
{
    std::wstring out = culture;
    for (wchar_t& ch : out) {
        if (ch == L'-')
            ch = L'_';
    }
    return out;
}

std::wstring KelRmCultureOfGettext(const std::wstring& language)
{
    // "sr_RS@latin": the modifier has no place in a culture name.
    std::wstring out = language.substr(0, language.find(L'@'));
    for (wchar_t& ch : out) {
        if (ch == L'_')
            ch = L'-';
    }
    return out;
}
