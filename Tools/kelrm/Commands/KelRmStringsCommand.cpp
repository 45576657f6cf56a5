// kelrm strings: every string-table entry of one resource DLL.
#include "Commands/KelRmCommands.h"

#include "CommandLine/KelRmCommandLine.h"
#include "Files/KelRmCultureFolders.h"
#include "Image/KelRmStringTable.h"
#include "Text/KelRmToolText.h"

#include <cwchar>

namespace {

// Right-aligns both numbers in six places: id 7 with length 5 gives five spaces and 7, then seven
// spaces and 5. The text is appended outside the buffer, so its length does not matter; two
// ten-digit numbers and the four spaces still fit in 48.
std::wstring Row(UINT id, size_t length, const std::wstring& text)
{
    wchar_t head[48];
    std::swprintf(head, 48, L"%6u  %6u  ", id, static_cast<unsigned>(length));
    return head + text + L"\n";
}

}  // namespace

const KelRmCommandDecl kKelRmStringsDecl = {
    L"strings",
    {L"DLL"},
    L"every string-table entry (id, length, text)",
    {
        {L"language", L"L", L"only the tables of L (de-DE, or a number: 0x0407)", KelRmOption::Use::Optional, 1, L"-l"},
        {L"json", nullptr, L"one JSON object instead of the table", KelRmOption::Use::Optional, 1},
    },
    L"Lists every string of the DLL's string tables, sorted by id, in the language\n"
    L"LoadStringW picks. The DLL is mapped as a resource-only image: no code runs.\n",
    L"The table has one line per string: id, length in UTF-16 units, and the text\n"
    L"with \\\\, \\n, \\r, \\t, \\0 and \\xHH escapes so that each string stays on one line.\n"
    L"The JSON object is {\"file\", \"count\", \"strings\": [{\"id\", \"length\", \"text\"}]}.\n"};

// Without --language the image chooses the strings itself through ReadStrings; with it the map is
// put together here from the raw blocks of one language.
int KelRmStringsCommand(const KelRmArgs& args)
{
    KelRmCommandLine cmd(args, kKelRmStringsDecl);
    if (cmd.Help()) {
        KelRmOut() << KelRmCommandHelp(kKelRmStringsDecl);
        return 0;
    }
    cmd.ExpectPositionals(1, L"the DLL to read");
    const std::wstring& path = cmd.Positionals()[0];

    KelRmResourceImage image(path);
    KelRmStringMap strings;
    if (cmd.Has(L"language")) {
        const LANGID wanted = KelRmLanguageOption(cmd.Value(L"language"));
        const std::vector<KelRmStringBlock> blocks = image.ReadAllBlocks();
        // One entry per block, so a language with several blocks appears several times.
        std::vector<LANGID> present;
        for (const KelRmStringBlock& block : blocks)
            present.push_back(block.language);
        // The language used can differ from the one asked for. The note about that goes to the
        // error stream, so the JSON on the output stream stays parsable.
        const LANGID language = KelRmTableLanguage(wanted, present);
        if (language != wanted)
            KelRmErr() << L"kelrm strings: " << path << L": " << KelRmTableLanguageNote(wanted, language) << L"\n";
        // Names the languages that were passed over, for the error message when nothing is left.
        std::wstring found;
        for (const KelRmStringBlock& block : blocks) {
            if (block.language != language) {
                std::wstring name = KelRmLanguageName(block.language);
                if (found.find(name) == std::wstring::npos)
                    found += (found.empty() ? L"" : L", ") + name;
                continue;
            }
            for (UINT i = 0; i < 16; ++i) {
                // A block holds 16 consecutive ids and block numbers start at 1: block 7, entry 3
                // is (7 - 1) * 16 + 3 = 99. Empty entries are left out, as they mark ids without a
                // string.
                if (!block.entries[i].empty())
                    strings[(static_cast<UINT>(block.blockId) - 1) * 16 + i] = block.entries[i];
            }
        }
        // Also reached when blocks of the language exist but all their entries are empty.
        if (strings.empty())
            throw KelRmToolError{path, L"has no strings in " + KelRmLanguageName(language) +
                                           (found.empty() ? L"" : L" (its tables are in " + found + L")")};
    } else {
        strings = image.ReadStrings();
    }

    KelRmStream& out = KelRmOut();
    if (cmd.Flag(L"json")) {
        out << L"{\n  \"file\": " << KelRmJsonString(path) << L",\n  \"count\": " << strings.size()
            << L",\n  \"strings\": [";
        const wchar_t* separator = L"\n";
        for (const auto& entry : strings) {
            // The length is that of the stored text, before any escaping; the table below does the
            // same.
            out << separator << L"    {\"id\": " << entry.first << L", \"length\": " << entry.second.size()
                << L", \"text\": " << KelRmJsonString(entry.second) << L"}";
            separator = L",\n";
        }
        out << L"\n  ]\n}\n";
    } else {
        // The heading is aligned by hand with the two six-place columns of Row.
        out << L"    id  length  text\n";
        for (const auto& entry : strings)
            out << Row(entry.first, entry.second.size(), KelRmEscapeForTable(entry.second));
    }
    return 0;
}
