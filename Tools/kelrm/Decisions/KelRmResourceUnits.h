// The translation loop for the texts of dialogs, menus, version resources
// and message tables, decided on plain data: the units export writes for
// them, what import makes of a file's units, and the resources a translated
// DLL holds. Texts are matched by context; string-table entries go their
// own way by id (Decisions/KelRmExportReview.h, KelRmImportMerge.h).
#pragma once

#include "Decisions/KelRmResourceChecks.h"
#include "Formats/KelRmTranslation.h"
#include "Image/KelRmResourceEntries.h"

#include <KelSourceRecord.h>

#include <map>
#include <string>
#include <vector>

// One unit per reference text, with the current translation's text under
// the same context (may be none) and, when previous is not null, the
// reference the translation was made from: a text changed since then makes
// its unit fuzzy, a context new since then is untranslated. A translation
// that loses or doubles the reference's hotkey, changes a menu text's
// accelerator part or an insert goes out for review too.
std::vector<KelRmTranslationUnit> KelRmBuildResourceUnits(const std::vector<KelRmResourceText>& reference,
                                                          const std::vector<KelRmResourceText>& translation,
                                                          const std::vector<KelRmResourceText>* previous);

struct KelRmResourceMismatch
{
    std::wstring context;
    size_t line = 0;
    std::wstring reference;    // the reference's placeholders, described
    std::wstring translation;  // the translation's
};

struct KelRmResourceMerge
{
    std::map<std::wstring, std::wstring> texts;  // context -> the text the translated DLL gets
    std::map<std::wstring, KelTextState> states;  // context -> its state, for the DLL's record
    std::vector<KelRmResourceMismatch> mismatches;
    std::vector<KelRmResourceFinding> hotkeys;  // of the texts taken from the file
    size_t translated = 0;
    size_t review = 0;
    size_t stale = 0;
    size_t missing = 0;
    size_t unknown = 0;  // units with a context the reference does not have
    std::vector<const KelRmTranslationUnit*> changedSource;  // the stale units, in the reference's order

    bool Refused(bool force) const { return (!mismatches.empty() || !hotkeys.empty()) && !force; }
};

// As for strings: only a unit that is translated, not to review and made
// from the reference's current text is taken; every other text keeps the
// reference's (a dialog cannot leave a control's text out).
KelRmResourceMerge KelRmMergeResourceImport(const std::vector<KelRmResourceText>& reference,
                                            const std::vector<KelRmTranslationUnit>& units);

// The resources with texts of a translated DLL: each of the reference's
// (one per type and name) with texts replaced, in language; a version
// resource's string table and Translation moved to language.
std::vector<KelRmResourceEntry> KelRmTranslatedEntries(const std::vector<KelRmResourceEntry>& reference,
                                                       const std::map<std::wstring, std::wstring>& texts,
                                                       WORD language);

// Of the entries with texts, one per type and name (the first in the
// list), and their texts, each named after the same resource of reference
// when given.
std::vector<KelRmResourceEntry> KelRmOnePerResource(const std::vector<KelRmResourceEntry>& entries);
std::vector<KelRmResourceText> KelRmTextsOfAll(const std::vector<KelRmResourceEntry>& entries,
                                               const std::vector<KelRmResourceEntry>* reference = nullptr);
