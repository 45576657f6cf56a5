// A translation file in memory: what kelrm export writes and kelrm import
// reads, whatever the format on disk (Formats/KelRmTranslationFile.h picks
// it). One unit per string id; the reference text is the source.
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
    // What the reader skipped, each with its line ("line 12: ..."), for the command to report.
    std::vector<std::wstring> warnings;
};

// What a translator must know about a source text: the inserts and printf
// conversions the translation has to keep, and the length limit of a
// string-table entry.
std::vector<std::wstring> KelRmTranslatorNotes(const std::wstring& source);

// gettext spells cultures with '_' (de_DE), Windows with '-' (de-DE).
std::wstring KelRmGettextLanguage(const std::wstring& culture);
std::wstring KelRmCultureOfGettext(const std::wstring& language);
