// kelrm strings: every string-table entry of one resource DLL.
#include "KelRmCommands.h"

#include "KelRmCommandLine.h"
#include "KelRmStringTable.h"
#include "KelRmToolText.h"

#include <cwchar>

namespace {

const wchar_t kHelp[] =
    L"usage: kelrm strings DLL [--json]\n"
    L"\n"
    L"Lists every string of the DLL's string tables, sorted by id, in the language\n"
    L"LoadStringW picks. The DLL is mapped as a resource-only image: no code runs.\n"
    L"\n"
    L"  --json   one JSON object: {\"file\", \"count\", \"strings\": [{\"id\", \"length\", \"text\"}]}\n"
    L"\n"
    L"The table has one line per string: id, length in UTF-16 units, and the text\n"
    L"with \\\\, \\n, \\r, \\t, \\0 and \\xHH escapes so that each string stays on one line.\n";

// Two numbers of at most 10 digits, four spaces and the null take 25 of the 48 units. The text is
// appended outside the buffer, so its length does not matter.
std::wstring Row(UINT id, size_t length, const std::wstring& text)
{
    wchar_t head[48];
    std::swprintf(head, 48, L"%6u  %6u  ", id, static_cast<unsigned>(length));
    return head + text + L"\n";
}

}  // namespace

int KelRmStringsCommand(const KelRmArgs& args)
{
    KelRmCommandLine cmd(args, {}, {L"json"});
    // Answered before the arguments are counted, so that `strings --help` works without a DLL.
    if (cmd.Help()) {
        KelRmOut() << kHelp;
        return 0;
    }
    cmd.ExpectPositionals(1, L"the DLL to read");
    const std::wstring& path = cmd.Positionals()[0];

    KelRmResourceImage image(path);
    // Everything is read before the first output, so a file that cannot be read leaves no
    // half-written table or JSON.
    KelRmStringMap strings = image.ReadStrings();

    KelRmStream& out = KelRmOut();
    if (cmd.Flag(L"json")) {
        out << L"{\n  \"file\": " << KelRmJsonString(path) << L",\n  \"count\": " << strings.size()
            << L",\n  \"strings\": [";
        // The separator is written before each object, which avoids a trailing comma; with no
        // strings the array is still valid.
        const wchar_t* separator = L"\n";
        for (const auto& entry : strings) {
            out << separator << L"    {\"id\": " << entry.first << L", \"length\": " << entry.second.size()
                << L", \"text\": " << KelRmJsonString(entry.second) << L"}";
            separator = L",\n";
        }
        out << L"\n  ]\n}\n";
    } else {
        out << L"    id  length  text\n";
        // The length is that of the string itself, not of its escaped form: a single line break
        // shows length 1 and the text `\n`.
        for (const auto& entry : strings)
            out << Row(entry.first, entry.second.size(), KelRmEscapeForTable(entry.second));
    }
    return 0;
}
