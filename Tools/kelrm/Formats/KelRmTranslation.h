// A translation file in memory: what kelrm export writes and kelrm import
// reads, whatever the format on disk (Formats/KelRmTranslationFile.h picks
// it). One unit per string id, and one per text of a dialog, a menu, a
// version resource or a message table, named by its context; the
// reference text is the source.
#pragma once

#include "Image/KelRmStringTable.h"

#include <windows.h>

#include <string>
#include <vector>

struct KelRmTranslationUnit
{
    UINT id = 0;
    std::wstring source;          // the reference text
    std::wstring target;          // the translation; empty when there is none
    bool fuzzy = false;           // a translation to review: not used as it stands
    std::wstring previousSource;  // the source the translation was made from, when it changed
    size_t line = 0;              // where the unit starts in the file read (messages), 0 when unknown

    // A text of another resource than a string table is named by its context
    // ("dialog 100 control 1004", "menu 200 item 40001"); a string-table
    // entry has none and is named by its id.
    std::wstring context;
    std::wstring restype;             // what the text is: "caption", "button", "menuitem", ...
    std::wstring group;               // the resource it is in: "dialog 100"
    std::wstring groupType;           // "x-dialog", "x-menu", "x-version", "x-messagetable"
    std::wstring resname;             // the resource's name: "100"
    std::wstring coord;               // dialog texts: "x;y;cx;cy" in dialog units
    std::wstring font;                // dialog texts: "face;points"
    std::vector<std::wstring> notes;  // what a translator must know (string-table entries: computed from the source)
    // Notes written after those, for every kind of unit: where a suggestion
    // came from, similar translations, the picture a text appears in.
    std::vector<std::wstring> moreNotes;

    // A message that counts, as translators' tools take it: a PO plural entry
    // (msgid the reference's one form in source, msgid_plural its other form,
    // msgstr[k] the forms in the order of the file's Plural-Forms), an XLIFF
    // group of x-gettext-plurals. Import makes the message of them again.
    bool plural = false;
    std::wstring sourcePlural;
    std::vector<std::wstring> targetForms;
    std::wstring previousPlural;  // msgid_plural of the previous source, when it changed
    // Any other message of ICU's syntax: one entry, flagged for the tools
    // that check it (PO "icu-message-format").
    bool icuMessage = false;

    bool IsString() const { return context.empty(); }
    // The context, or the id in decimal: what names the unit in a file.
    std::wstring Key() const;
};

struct KelRmTranslation
{
    std::wstring original;       // the reference DLL's file name
    std::wstring sourceCulture;  // e.g. en-US
    std::wstring culture;        // the translation's culture, e.g. de-DE; empty when the file names none
    std::vector<KelRmTranslationUnit> units;
    // Where the texts were read from, for messages: the reference DLL (the
    // sources) and the translated DLL (the targets); empty when unknown.
    std::wstring referencePath;
    std::wstring translationPath;
    // The charset the file was read in, when it was not UTF-8 (for the summary).
    std::wstring charset;
    // The Plural-Forms header a PO file gave, or the one to write.
    std::wstring pluralForms;
    // What the reader skipped, each with its line ("line 12: ..."), for the command to report.
    std::vector<std::wstring> warnings;
    // Translations msgfmt --check refuses though the file reads (a line
    // break at one end of msgid only, a msgstr of a c-format entry that is
    // no C format), each with its line: import writes nothing unless forced.
    std::vector<std::wstring> faults;
};

// What a translator must know about a source text: the inserts and printf
// conversions the translation has to keep, and the length limit of a
// string-table entry.
std::vector<std::wstring> KelRmTranslatorNotes(const std::wstring& source);

// The notes a file gives the unit: for a string-table entry those computed
// from its source and then its own (a message's), else its notes; then its
// further notes.
std::vector<std::wstring> KelRmNotesOf(const KelRmTranslationUnit& unit);

// gettext spells cultures with '_' (de_DE), Windows with '-' (de-DE); a
// script or variant is a modifier there (sr_RS@latin, uz_UZ@cyrillic,
// ca@valencia) and a subtag here (sr-Latn-RS, uz-Cyrl-UZ, ca-ES-valencia).
// A modifier with no subtag is kept after '@', which no culture name has.
std::wstring KelRmGettextLanguage(const std::wstring& culture);
std::wstring KelRmCultureOfGettext(const std::wstring& language);

// A context as the place part of a "file:place" reference: tools split
// references at white space and at the last ':', and some keep nothing of an
// entry but its reference, so space, '%', ':' and '+' are written %20, %25,
// %3A and %2B (translate-toolkit reads a '+' as a space).
std::wstring KelRmEncodeReferencePlace(const std::wstring& context);
// The context of such a place; empty when it is none (a bad escape). Tools
// that make a reference of an XLIFF unit's id write it URL-encoded, '+' for
// a space: plusIsSpace reads that form.
std::wstring KelRmDecodeReferencePlace(const std::wstring& place, bool plusIsSpace = false);
