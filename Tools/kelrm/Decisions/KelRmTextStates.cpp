/*
 * Compares the texts a record holds with the current reference or with export units, matching them
 * by name and telling a changed source by its hash. KelRmJudgeRecord only reports, while
 * KelRmApplyRecord edits the units in place by the same hash test. KelRmImportState picks the
 * state of one text, and KelRmMadeFromLine words a summary from a stale count that its caller
 * passes in.
 */
#include "Decisions/KelRmTextStates.h"

namespace {

bool KeptReference(KelTextState state)
{
    return state == KelTextState::Untranslated || state == KelTextState::Fuzzy;
}

}  // namespace

KelRmRecordJudgement KelRmJudgeRecord(const KelRmSourceRecord& record,
                                      const std::map<std::wstring, std::wstring>& reference)
{
    KelRmRecordJudgement judgement;
    for (const KelRmRecordedText& t : record.texts) {
        auto ref = reference.find(t.name);
        if (ref == reference.end())
            continue;
        judgement.states[t.name] = t.state;
        // Tested before the hash, so a kept text whose reference changed is not listed as stale
        // too. Each other state goes through the hash test, not only Translated, which is why a
        // stale entry carries its state.
        if (KeptReference(t.state)) {
            judgement.untranslated.push_back(t.name);
        } else if (KelSourceTextHash(ref->second.data(), ref->second.size()) != t.hash) {
            judgement.stale.push_back(KelRmStaleText{t.name, t.source, ref->second, t.state});
        }
    }
    return judgement;
}

void KelRmApplyRecord(std::vector<KelRmTranslationUnit>& units, const KelRmSourceRecord& record)
{
    // Points into record.texts; of two texts with one name the later wins.
    std::map<std::wstring, const KelRmRecordedText*> byName;
    for (const KelRmRecordedText& t : record.texts)
        byName[t.name] = &t;
    for (KelRmTranslationUnit& unit : units) {
        auto it = byName.find(unit.Key());
        const KelRmRecordedText* t = it != byName.end() ? it->second : nullptr;
        if (t == nullptr || t->state != KelTextState::Translated) {
            // What the DLL holds there is the reference's text, a pseudo text or something else's.
            unit.target.clear();
            unit.fuzzy = false;
            unit.previousSource.clear();
            continue;
        }
        // An empty target stays untranslated even when its source changed. When the hashes agree,
        // the unit keeps the fuzzy flag it came with.
        if (!unit.target.empty() && KelSourceTextHash(unit.source.data(), unit.source.size()) != t->hash) {
            unit.fuzzy = true;
            unit.previousSource = t->source;
        }
    }
}

KelTextState KelRmImportState(const KelRmTranslationUnit* unit, bool taken)
{
    if (taken)
        return KelTextState::Translated;
    if (unit != nullptr && !unit->target.empty())
        return KelTextState::Fuzzy;
    return KelTextState::Untranslated;
}

std::wstring KelRmMadeFromLine(const std::wstring& dll, const KelRmSourceRecord& record,
                               const std::wstring& referenceVersion, size_t stale)
{
    // Either difference is enough for a line: two stale texts under equal versions give one, and
    // so do differing versions with "0 texts stale".
    if (stale == 0 && referenceVersion == record.referenceVersion)
        return std::wstring();
    auto version = [](const std::wstring& v) { return v.empty() ? std::wstring(L"(no version)") : v; };
    return dll + L" was made from " + record.referenceFile + L" " + version(record.referenceVersion) +
           L"; the reference is " + version(referenceVersion) + L": " + std::to_wstring(stale) +
           (stale == 1 ? L" text" : L" texts") + L" stale";
}
