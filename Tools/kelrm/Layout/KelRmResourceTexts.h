// The translatable texts of a resource DLL, by kind, each under a key that
// names the same place in every culture's DLL: string ids, and the contexts
// the translation loop gives each dialog's caption and control texts, each
// menu's items, the version block's string values and message-table entries. Completeness of a translation is how
// many of the reference's texts it has (not empty) under the same keys; a
// text the translator left as in the reference counts as present, since
// "OK" is often right as it is.
#pragma once

#include "Image/KelRmResourceEntries.h"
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

struct KelRmCompleteness
{
    size_t reference = 0;  // texts of the reference
    size_t present = 0;    // of those, the ones the translation has (not empty)

    // 100 when the reference has none of this kind.
    int Percent() const { return reference == 0 ? 100 : static_cast<int>(present * 100 / reference); }
};

KelRmCompleteness KelRmCompare(const KelRmKeyedTexts& reference, const KelRmKeyedTexts& translation);
