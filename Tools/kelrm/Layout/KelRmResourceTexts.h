// The translatable texts of a resource DLL, by kind, each under a key that
// names the same place in every culture's DLL: string ids, and the contexts
// the translation loop gives each dialog's caption and control texts, each
// menu's items, the version block's string values and message-table
// entries. A translation's progress is how many of the reference's texts
// it has translated under the same keys.
#pragma once

#include "Image/KelRmResourceEntries.h"
#include "Image/KelRmSourceRecord.h"
#include "Image/KelRmStringTable.h"

#include <windows.h>

#include <map>
#include <string>
#include <vector>

typedef std::map<std::wstring, std::wstring> KelRmKeyedTexts;

struct KelRmResourceTexts
{
    KelRmKeyedTexts kinds[static_cast<int>(KelRmTextKind::Count)];

    KelRmKeyedTexts& Of(KelRmTextKind kind) { return kinds[static_cast<int>(kind)]; }
    const KelRmKeyedTexts& Of(KelRmTextKind kind) const { return kinds[static_cast<int>(kind)]; }
};

// The resources with texts of an image, one per type and name (the reference
// side of KelRmReadResourceTexts).
std::vector<KelRmResourceEntry> KelRmReadTextEntries(const KelRmResourceImage& image);

// Reads every kind from an image, each text under the context translators'
// files give it; with the reference's entries, named after the reference's
// structure, so that the same place has the same key in every culture. A
// resource that cannot be read is left out (its texts count as missing).
KelRmResourceTexts KelRmReadResourceTexts(const KelRmResourceImage& image,
                                          const std::vector<KelRmResourceEntry>* reference = nullptr);

// Where a translation stands on one kind of text: of the reference's texts
// (not blank), those translated, those kept in the reference's language,
// those translated from a reference text that has changed since (stale), and
// those it lacks (absent or blank). Translated ones are all the others.
struct KelRmProgress
{
    size_t reference = 0;
    size_t translated = 0;
    size_t untranslated = 0;
    size_t stale = 0;
    size_t missing = 0;

    // 100 when the reference has none of this kind.
    int Percent() const { return reference == 0 ? 100 : static_cast<int>(translated * 100 / reference); }
    void Add(const KelRmProgress& other);
};

// A text still to translate, under the key translators' files give it (a
// string id, or a context such as "dialog 100 control 1001").
struct KelRmTextToDo
{
    KelRmTextKind kind = KelRmTextKind::Strings;
    std::wstring key;
    const wchar_t* state = L"";  // "missing", "untranslated" or "stale"
    std::wstring reference;      // the reference's text
    std::wstring was;            // stale: the reference's text it was translated from
};

struct KelRmTranslationProgress
{
    KelRmProgress kinds[static_cast<int>(KelRmTextKind::Count)];
    std::vector<KelRmTextToDo> left;  // by kind, then key

    KelRmProgress Total() const;
};

// A translation against its reference. With the record the translated DLL
// carries (record not null), its states say which texts were kept in the
// reference's language (untranslated or to review) and which were made from
// another reference text (stale); pseudo-localized texts count as
// translated. Without one, a text equal to the reference's that has a
// letter counts as untranslated ("OK" kept as "OK" too: without a record
// that cannot be told apart).
KelRmTranslationProgress KelRmMeasureProgress(const KelRmResourceTexts& reference,
                                              const KelRmResourceTexts& translation, const KelRmSourceRecord* record);
