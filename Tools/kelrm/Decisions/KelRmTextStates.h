// What the record of a translated DLL says of its texts against the current
// reference, decided on plain data: which texts are stale (their reference
// text changed since the translation was made), which were kept in the
// reference's language, and what export writes for each.
#pragma once

#include "Formats/KelRmTranslation.h"
#include "Image/KelRmSourceRecord.h"

#include <map>
#include <string>
#include <vector>

struct KelRmStaleText
{
    std::wstring name;       // the unit's key
    std::wstring was;        // the reference text the translation was made from
    std::wstring now;        // the reference's text today
    KelTextState state = KelTextState::Translated;
};

struct KelRmRecordJudgement
{
    std::vector<KelRmStaleText> stale;      // in the record's order
    std::vector<std::wstring> untranslated;  // kept the reference's text (untranslated or to review)
    std::map<std::wstring, KelTextState> states;
};

// Judges every recorded text that the reference still has; texts the
// reference no longer has are left out. A text kept in the reference's
// language is untranslated, never stale: what it shows is no translation.
KelRmRecordJudgement KelRmJudgeRecord(const KelRmSourceRecord& record,
                                      const std::map<std::wstring, std::wstring>& reference);

// The export's units of a translation that has a record: a text kept in
// the reference's language, a pseudo text and one the record does not name
// (new since) go out untranslated, a translated one whose reference text
// changed goes out for review with the text it was made from as its
// previous source.
void KelRmApplyRecord(std::vector<KelRmTranslationUnit>& units, const KelRmSourceRecord& record);

// The state a text takes when import writes it: translated when the unit
// was taken, fuzzy when a translation was there but not usable as it stands
// (to review, or made from another source), else untranslated.
KelTextState KelRmImportState(const KelRmTranslationUnit* unit, bool taken);

// What names a DLL made from another version of its reference: "de-DE\\XRes.dll
// was made from XRes.dll 7.1.0; the reference is 7.2.0: 3 texts stale";
// empty when the versions agree and no text is stale. dll is the DLL as the
// line names it (its culture folder and file).
std::wstring KelRmMadeFromLine(const std::wstring& dll, const KelRmSourceRecord& record,
                               const std::wstring& referenceVersion, size_t stale);
