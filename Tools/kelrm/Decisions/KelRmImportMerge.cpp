/*
 * Decides, for each string of a reference DLL, whether its translation goes into the new DLL, and
 * counts why others do not. KelRmMergeImport walks the reference in id order and asks
 * KelRmTakeUnit about each id. A refused text falls back to the reference's own, or is left out
 * when untranslated texts are to be omitted.
 */
#include "Decisions/KelRmImportMerge.h"

#include "Decisions/KelRmTextStates.h"

#include "Text/KelRmPlaceholders.h"
#include "Text/KelRmToolText.h"

#include <map>

// Raises at most one counter per call, and none when the unit is taken. A fuzzy unit counts as
// review even if its source has changed, since staleness is tested on usable units.
bool KelRmTakeUnit(const KelRmTranslationUnit* unit, const std::wstring& reference, size_t& stale, size_t& missing,
                   size_t& review)
{
    bool use = unit != nullptr && !unit->target.empty() && !unit->fuzzy;
    // A source that is no longer the reference's: the translation says something else.
    if (use && unit->source != reference) {
        ++stale;
        return false;
    }
    if (unit == nullptr || unit->target.empty())
        ++missing;
    else if (!use)
        ++review;
    return use;
}

KelRmImportMerge KelRmMergeImport(const KelRmStringMap& reference, const std::vector<KelRmTranslationUnit>& units,
                                  bool omitUntranslated)
{
    // Texts of dialogs, menus and the like are named by context and merged apart.
    std::map<UINT, const KelRmTranslationUnit*> byId;
    for (const KelRmTranslationUnit& unit : units) {
        // When an id occurs twice the later unit wins.
        if (unit.IsString())
            byId[unit.id] = &unit;
    }

    KelRmImportMerge merge;
    for (const auto& ref : reference) {
        auto it = byId.find(ref.first);
        const KelRmTranslationUnit* unit = it != byId.end() ? it->second : nullptr;
        // A counter that has moved after the call shows that the unit was refused for its changed
        // source; unit is not null then.
        const size_t stale = merge.stale;
        const bool take = KelRmTakeUnit(unit, ref.second, merge.stale, merge.missing, merge.review);
        if (merge.stale != stale)
            merge.changedSource.push_back(unit);
        merge.states[ref.first] = KelRmImportState(unit, take);
        if (!take) {
            if (!omitUntranslated)
                merge.strings[ref.first] = ref.second;
            continue;
        }
        // A mismatch, like an overlong text below, is noted but the translation is still merged;
        // the caller gets the lists.
        if (!KelRmSamePlaceholders(ref.second, unit->target))
            merge.mismatches.push_back(KelRmImportMismatch{ref.first, unit->line, KelRmDescribePlaceholders(ref.second),
                                                           KelRmDescribePlaceholders(unit->target)});
        if (unit->target.size() > kKelRmMaxEntry)
            merge.tooLong.push_back(KelRmImportTooLong{unit->id, unit->line, unit->target.size()});
        merge.strings[ref.first] = unit->target;
        ++merge.translated;
    }
    // Counts string units whose id the reference lacks; the loop above does not meet them.
    for (const KelRmTranslationUnit& unit : units)
        merge.unknown += unit.IsString() && reference.count(unit.id) == 0 ? 1 : 0;
    return merge;
}
