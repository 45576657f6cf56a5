// kelrm texts: every text a person reads in one resource DLL, with its context.
#include "Commands/KelRmCommands.h"

#include "CommandLine/KelRmCommandLine.h"
#include "Decisions/KelRmResourceUnits.h"
#include "Files/KelRmCultureFolders.h"
#include "Image/KelRmResourceEntries.h"
#include "Image/KelRmSourceRecord.h"
#include "Image/KelRmStringTable.h"
#include "Text/KelRmToolText.h"

#include <algorithm>

namespace {

// One line of output, from a string-table entry or from a text of another resource. The context
// doubles as the key by which the record is searched; state stays empty when the DLL has no
// record.
struct Row
{
    std::wstring context;
    std::wstring kind;
    std::wstring text;
    std::wstring state;  // from the DLL's record; "-" for a text it does not name
};

// Adds no space when the text already fills the width, so callers put the gap into the width. With
// width 0 an empty text stays empty and the column vanishes.
std::wstring Pad(const std::wstring& text, size_t width)
{
    return text.size() >= width ? text : text + std::wstring(width - text.size(), L' ');
}

}  // namespace

const KelRmCommandDecl kKelRmTextsDecl = {
    L"texts",
    {L"DLL"},
    L"every text a person reads, with its context",
    {
        {L"language", L"L", L"the resources of language L only (de-DE, or a number: 0x0407)",
         KelRmOption::Use::Optional, 1},
        {L"json", nullptr, L"one JSON object instead of the table", KelRmOption::Use::Optional, 1},
    },
    L"Lists every text of the DLL a person reads: the string tables (by id), then\n"
    L"the {kinds} (a dialog's caption and control texts, every menu item with\n"
    L"its accelerator part), each under the context\n"
    L"export and import name it by (\"dialog 100 control 1004\", \"menu 200 item\n"
    L"40001\", \"version FileDescription\", \"message 0x1001\") and with its kind.\n"
    L"A DLL written by kelrm import or pseudo records each text's state: translated,\n"
    L"fuzzy (a translation to review; the reference's text was kept), untranslated\n"
    L"(the reference's text) or pseudo; the table and the JSON then show it.\n",
    L"The table has one line per text: context, kind and the text with \\\\, \\n, \\r,\n"
    L"\\t, \\0 and \\xHH escapes. The JSON object is {\"file\", \"count\", \"texts\":\n"
    L"[{\"context\", \"kind\", \"text\"}]} (with a record also \"madeFrom\": {\"file\",\n"
    L"\"version\", \"culture\"} and each text's \"state\"); string-table entries have\n"
    L"the kind \"string\" and their id as context.\n"};

// Works in three steps: read strings, entries and record from the image, turn them into one list
// of rows, then print the rows as JSON or as a table. Choosing the language happens in the first
// step, so the later ones need not know of it.
int KelRmTextsCommand(const KelRmArgs& args)
{
    KelRmCommandLine cmd(args, kKelRmTextsDecl);
    if (cmd.Help()) {
        KelRmOut() << KelRmCommandHelp(kKelRmTextsDecl);
        return 0;
    }
    cmd.ExpectPositionals(1, L"the DLL to read");
    const std::wstring& path = cmd.Positionals()[0];

    KelRmStringMap strings;
    std::vector<KelRmResourceEntry> entries;
    KelRmFoundRecord record;
    {
        // The image lives in this block alone; all that follows works from strings, entries and
        // record.
        KelRmResourceImage image(path);
        // Entries of every language are read first, because the choice below must know which
        // languages are present.
        entries = KelRmReadResourceEntries(image, KelRmTextTypes());
        record = KelRmReadSourceRecord(image);
        if (cmd.Has(L"language")) {
            const LANGID wanted = KelRmLanguageOption(cmd.Value(L"language"));
            const std::vector<KelRmStringBlock> blocks = image.ReadAllBlocks();
            // Collects the languages of the string blocks and of the other entries, so a language
            // that has dialogs but no strings can still be chosen.
            std::vector<LANGID> present;
            for (const KelRmStringBlock& block : blocks)
                present.push_back(block.language);
            for (const KelRmResourceEntry& e : entries)
                present.push_back(e.language);
            // One language is settled on for strings and entries together; when it is not the one
            // asked for, the error stream says so.
            const LANGID language = KelRmTableLanguage(wanted, present);
            if (language != wanted)
                KelRmErr() << L"kelrm texts: " << path << L": " << KelRmTableLanguageNote(wanted, language) << L"\n";
            for (const KelRmStringBlock& block : blocks) {
                if (block.language != language)
                    continue;
                for (UINT i = 0; i < 16; ++i) {
                    // Id from block and place: block 1 entry 0 is id 0, block 3 entry 5 is (3 - 1)
                    // * 16 + 5 = 37. Empty entries are ids without a string.
                    if (!block.entries[i].empty())
                        strings[(static_cast<UINT>(block.blockId) - 1) * 16 + i] = block.entries[i];
                }
            }
            // remove_if keeps the order of the remaining entries, which is the order they are
            // listed in.
            entries.erase(std::remove_if(entries.begin(), entries.end(),
                                         [&](const KelRmResourceEntry& e) { return e.language != language; }),
                          entries.end());
            if (strings.empty() && entries.empty())
                throw KelRmToolError{path, L"has no texts in " + KelRmLanguageName(language)};
        } else {
            // A DLL without a string table is no error here as long as it has other entries, so
            // the table is read after asking whether there is one.
            if (image.HasStringTable())
                strings = image.ReadStrings();
            if (strings.empty() && entries.empty())
                throw KelRmToolError{path, L"has no " + KelRmResourceKindList(L"or", true)};
        }
    }
    std::vector<Row> rows;
    // Strings come first, in id order from the map. Their context is the id as text, such as
    // "101", and the record is searched by that.
    for (const auto& s : strings)
        rows.push_back(Row{KelRmNumber(s.first), L"string", s.second, L""});
    // The entries are taken apart without the path at hand, so an error is thrown again with the
    // path of the DLL in it.
    try {
        for (const KelRmResourceText& t : KelRmTextsOfAll(entries))
            rows.push_back(Row{t.context, t.restype, t.text, L""});
    } catch (const KelRmToolError& error) {
        throw KelRmToolError{path, error.reason};
    }
    if (record.found) {
        for (Row& r : rows) {
            // A text the record does not name gets "-", which differs from the empty state of a
            // DLL without a record.
            const KelRmRecordedText* t = record.record.Find(r.context);
            r.state = t != nullptr ? KelTextStateName(t->state) : L"-";
        }
    } else if (!KelRmQuiet()) {
        // Goes to the error stream, and not at all in quiet mode; the listing itself goes on
        // without states.
        KelRmErr() << L"kelrm texts: " << path
                   << L": no record of what the DLL was made from (not written by kelrm import or pseudo): its "
                      L"texts' states are unknown\n";
    }

    KelRmStream& out = KelRmOut();
    if (cmd.Flag(L"json")) {
        out << L"{\n  \"file\": " << KelRmJsonString(path) << L",\n  \"count\": " << rows.size();
        // "madeFrom" and each text's "state" depend on the same test, so a reader finds both or
        // neither.
        if (record.found)
            out << L",\n  \"madeFrom\": {\"file\": " << KelRmJsonString(record.record.referenceFile)
                << L", \"version\": " << KelRmJsonString(record.record.referenceVersion) << L", \"culture\": "
                << KelRmJsonString(record.record.referenceCulture) << L"}";
        out << L",\n  \"texts\": [";
        const wchar_t* separator = L"\n";
        for (const Row& r : rows) {
            out << separator << L"    {\"context\": " << KelRmJsonString(r.context) << L", \"kind\": "
                << KelRmJsonString(r.kind) << L", \"text\": " << KelRmJsonString(r.text);
            if (record.found)
                out << L", \"state\": " << KelRmJsonString(r.state);
            out << L"}";
            separator = L",\n";
        }
        // The list can still be empty here when entries were found but yielded no texts; it then
        // closes on the same line as [].
        out << (rows.empty() ? L"]\n}\n" : L"\n  ]\n}\n");
        return 0;
    }
    // Start values are the lengths of the headings "context" and "kind", so the columns are never
    // narrower than their headings.
    size_t contextWidth = 7, kindWidth = 4;
    for (const Row& r : rows) {
        contextWidth = std::max(contextWidth, r.context.size());
        kindWidth = std::max(kindWidth, r.kind.size());
    }
    // The state column only where the DLL tells: tables of DLLs without a record stay as they were.
    const size_t stateWidth = record.found ? 14 : 0;
    // The two added to each width is the gap between columns. The 14 for the state holds
    // "untranslated" (12) and the same gap.
    out << Pad(L"context", contextWidth + 2) << Pad(L"kind", kindWidth + 2) << Pad(record.found ? L"state" : L"", stateWidth)
        << L"text\n";
    for (const Row& r : rows)
        out << Pad(r.context, contextWidth + 2) << Pad(r.kind, kindWidth + 2) << Pad(r.state, stateWidth)
            << KelRmEscapeForTable(r.text) << L"\n";
    return 0;
}
