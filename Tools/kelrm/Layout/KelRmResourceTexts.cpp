/*
 * Collects an image's texts under keys and compares a translation with its reference key by key.
 * Strings come from the string table and the other kinds from the resource entries, and both end
 * up in one map per kind. Measuring walks the reference's maps only, so a text that exists just in
 * the translation is not counted. With a source record, the record's judgement replaces the plain
 * comparison of texts.
 */
#include "Layout/KelRmResourceTexts.h"

#include "Decisions/KelRmResourceUnits.h"
#include "Decisions/KelRmTextStates.h"
#include "Text/KelRmToolText.h"

#include <set>

namespace {

bool Blank(const std::wstring& text)
{
    return text.find_first_not_of(L" \t\r\n") == std::wstring::npos;
}

bool HasLetter(const std::wstring& text)
{
    for (wchar_t c : text)
        if (IsCharAlphaW(c))
            return true;
    return false;
}

}  // namespace

std::vector<KelRmResourceEntry> KelRmReadTextEntries(const KelRmResourceImage& image)
{
    return KelRmOnePerResource(KelRmReadResourceEntries(image, KelRmTextTypes()));
}

KelRmResourceTexts KelRmReadResourceTexts(const KelRmResourceImage& image,
                                          const std::vector<KelRmResourceEntry>* reference)
{
    KelRmResourceTexts texts;
    if (image.HasStringTable()) {
        for (const auto& entry : image.ReadStrings())
            texts.Of(KelRmTextKind::Strings)[std::to_wstring(entry.first)] = entry.second;
    }
    for (const KelRmResourceEntry& entry : KelRmReadTextEntries(image)) {
        // One damaged resource costs only its own texts.
        std::vector<KelRmResourceText> found;
        // Entries are handed over one at a time so that an exception drops this entry alone.
        try {
            found = KelRmTextsOfAll({entry}, reference);
        } catch (const KelRmToolError&) {
            continue;
        }
        for (const KelRmResourceText& text : found) {
            const KelRmResourceKind* kind = KelRmFindResourceKindOfGroup(text.groupType);
            // A text whose group belongs to no known kind is dropped. If a context occurs twice
            // within a kind, the later text replaces the earlier.
            if (kind != nullptr)
                texts.Of(kind->textKind)[text.context] = text.text;
        }
    }
    return texts;
}

void KelRmProgress::Add(const KelRmProgress& other)
{
    reference += other.reference;
    translated += other.translated;
    untranslated += other.untranslated;
    stale += other.stale;
    missing += other.missing;
}

KelRmProgress KelRmTranslationProgress::Total() const
{
    KelRmProgress total;
    for (const KelRmProgress& kind : kinds)
        total.Add(kind);
    return total;
}

KelRmTranslationProgress KelRmMeasureProgress(const KelRmResourceTexts& reference,
                                              const KelRmResourceTexts& translation, const KelRmSourceRecord* record)
{
    KelRmTranslationProgress progress;
    // The record is judged against all kinds at once, by name alone; insert() keeps the first text
    // if two kinds share a key.
    std::map<std::wstring, std::wstring> now;
    for (const KelRmKeyedTexts& kind : reference.kinds)
        now.insert(kind.begin(), kind.end());
    KelRmRecordJudgement judged;
    std::map<std::wstring, const KelRmStaleText*> stale;
    std::set<std::wstring> kept;
    if (record) {
        judged = KelRmJudgeRecord(*record, now);
        // Stores pointers into judged.stale, so judged must stay unchanged until the loop below is
        // done.
        for (const KelRmStaleText& t : judged.stale)
            stale[t.name] = &t;
        kept.insert(judged.untranslated.begin(), judged.untranslated.end());
    }
    for (int k = 0; k < static_cast<int>(KelRmTextKind::Count); ++k) {
        KelRmProgress& p = progress.kinds[k];
        const KelRmKeyedTexts& theirs = translation.kinds[k];
        // The map sorts string ids as text, so "10" comes before "9" in the list of texts left.
        for (const auto& entry : reference.kinds[k]) {
            if (Blank(entry.second))
                continue;
            ++p.reference;
            KelRmTextToDo todo;
            todo.kind = static_cast<KelRmTextKind>(k);
            todo.key = entry.first;
            todo.reference = entry.second;
            auto it = theirs.find(entry.first);
            auto old = stale.find(entry.first);
            // The first test that matches wins, so each text lands in exactly one count and the
            // four add up to p.reference. A text that is both kept and stale counts as
            // untranslated.
            if (it == theirs.end() || Blank(it->second)) {
                ++p.missing;
                todo.state = L"missing";
            } else if (record ? kept.count(entry.first) != 0 || judged.states.count(entry.first) == 0
                              : it->second == entry.second && HasLetter(entry.second)) {
                // With a record, a text it does not name is new since: the
                // DLL holds the reference's text there.
                ++p.untranslated;
                todo.state = L"untranslated";
            } else if (old != stale.end()) {
                ++p.stale;
                todo.state = L"stale";
                todo.was = old->second->was;
            } else {
                ++p.translated;
                continue;
            }
            progress.left.push_back(todo);
        }
    }
    return progress;
}
