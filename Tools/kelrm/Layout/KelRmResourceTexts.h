// The translatable texts of a resource DLL, by kind, each under a key that
// names the same place in every culture's DLL: string ids, each dialog's
// caption and control texts, each menu's items, the version block's string
// values and message-table entries. Completeness of a translation is how
// many of the reference's texts it has (not empty) under the same keys; a
// text the translator left as in the reference counts as present, since
// "OK" is often right as it is.
#pragma once

#include "Image/KelRmStringTable.h"

#include <windows.h>

#include <map>
#include <string>

enum class KelRmTextKind
{
    Strings,
    Dialogs,
    Menus,
    VersionTexts,
    MessageTables,
    Count
};

// "strings", "dialogs", "menus", "version texts", "message tables".
const wchar_t* KelRmTextKindName(KelRmTextKind kind);

typedef std::map<std::wstring, std::wstring> KelRmKeyedTexts;

struct KelRmResourceTexts
{
    KelRmKeyedTexts kinds[static_cast<int>(KelRmTextKind::Count)];

    KelRmKeyedTexts& Of(KelRmTextKind kind) { return kinds[static_cast<int>(kind)]; }
    const KelRmKeyedTexts& Of(KelRmTextKind kind) const { return kinds[static_cast<int>(kind)]; }
};

// Reads every kind from an image. A resource the system or these readers
// cannot read is left out (its texts count as missing).
KelRmResourceTexts KelRmReadResourceTexts(const KelRmResourceImage& image);

// The raw readers, for tests: each returns false on data that is not whole.
// Version block: key "StringFileInfo value name" -> value, of the first
// string table in the block.
bool KelRmReadVersionTexts(const BYTE* data, size_t size, KelRmKeyedTexts& out);
// Message table: key = the message id in decimal -> text (Unicode or ANSI entries).
bool KelRmReadMessageTable(const BYTE* data, size_t size, KelRmKeyedTexts& out);

struct KelRmCompleteness
{
    size_t reference = 0;  // texts of the reference
    size_t present = 0;    // of those, the ones the translation has (not empty)

    // 100 when the reference has none of this kind.
    int Percent() const { return reference == 0 ? 100 : static_cast<int>(present * 100 / reference); }
};

KelRmCompleteness KelRmCompare(const KelRmKeyedTexts& reference, const KelRmKeyedTexts& translation);
