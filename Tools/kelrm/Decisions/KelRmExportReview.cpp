/*
 * Pairs each reference string with its translation and decides whether it goes out as done, for
 * review or untranslated. KelRmBuildUnits makes one unit per reference id, so a translation whose
 * id the reference lacks is dropped. KelRmTranslationFits is its last gate, and KelRmCountReview
 * afterwards sorts the units by their fuzzy flag and target.
 */
#include "Decisions/KelRmExportReview.h"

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
                    // If the source was "Open" and is now "Open file", the old translation is kept
                    // as the target, marked fuzzy, with "Open" as the previous source.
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
    // The empty test guards front() and back(), which are undefined on an empty string. The
    // results are compared for equality, so a line break the translation adds fails just like one
    // it loses.
    auto breaks = [](const std::wstring& text, bool front) {
        return !text.empty() && (front ? text.front() : text.back()) == L'\n';
    };
    return KelRmSamePlaceholders(source, translation) && breaks(source, true) == breaks(translation, true) &&
           breaks(source, false) == breaks(translation, false) && translation.size() <= kKelRmMaxEntry;
}

KelRmReviewCounts KelRmCountReview(const std::vector<KelRmTranslationUnit>& units)
{
    KelRmReviewCounts counts;
    counts.total = units.size();
    for (const KelRmTranslationUnit& unit : units) {
        // Fuzzy is tested first, so a unit with a target to review does not count as translated.
        // Untranslated units are what remains of total after both counts.
        if (unit.fuzzy)
            ++counts.fuzzy;
        else if (!unit.target.empty())
            ++counts.translated;
    }
    return counts;
}
