// kelrm diff: what changed in the string tables between two builds.
#include "Commands/KelRmCommands.h"

#include "CommandLine/KelRmCommandLine.h"
#include "Files/KelRmCultureFolders.h"
#include "Image/KelRmStringTable.h"
#include "Text/KelRmToolText.h"

#include <algorithm>

namespace {

struct Change
{
    std::wstring culture;  // empty when two DLLs are compared
    std::wstring kind;     // added, removed, changed
    UINT id = 0;
    std::wstring oldText;
    std::wstring newText;
};

struct CultureChange
{
    std::wstring culture;
    std::wstring kind;  // added, removed
    std::wstring file;
};

void Compare(const std::wstring& culture, const KelRmStringMap& before, const KelRmStringMap& after,
             std::vector<Change>& changes)
{
    auto b = before.begin();
    auto a = after.begin();
    while (b != before.end() || a != after.end()) {
        if (a == after.end() || (b != before.end() && b->first < a->first)) {
            changes.push_back(Change{culture, L"removed", b->first, b->second, L""});
            ++b;
        } else if (b == before.end() || a->first < b->first) {
            changes.push_back(Change{culture, L"added", a->first, L"", a->second});
            ++a;
        } else {
            if (a->second != b->second)
                changes.push_back(Change{culture, L"changed", a->first, b->second, a->second});
            ++a;
            ++b;
        }
    }
}

KelRmStringMap Strings(const std::wstring& path)
{
    KelRmResourceImage image(path);
    // A DLL without a table has no strings: everything of the other one is added or removed.
    return image.HasStringTable() ? image.ReadStrings() : KelRmStringMap();
}

std::wstring Quoted(const std::wstring& text)
{
    return L"\"" + KelRmEscapeForTable(text) + L"\"";
}

}  // namespace

const KelRmCommandSpec kKelRmDiffSpec = {
    L"diff",
    {L"OLD NEW"},
    L"ids added, removed and changed",
    {
        {L"base", L"B", L"compare the culture folders of OLD and NEW, <B>Res.dll in each", KelRmOption::Use::Optional,
         1},
        {L"json", nullptr, L"one JSON object instead of the table", KelRmOption::Use::Optional, 1},
    },
    L"Compares the string tables of two resource DLLs, or with --base the\n"
    L"F\\<culture>\\<B>Res.dll of two culture folders culture by culture, and lists\n"
    L"the ids added, removed and changed, with old and new text. A culture found\n"
    L"in one folder only is listed as added or removed as a whole.\n",
    L"Exit code 0 when the tables are equal, 1 when they differ, 2 on errors.\n"};

int KelRmDiffCommand(const KelRmArgs& args)
{
    KelRmCommandLine cmd(args, kKelRmDiffSpec);
    if (cmd.Help()) {
        KelRmOut() << KelRmCommandHelp(kKelRmDiffSpec);
        return 0;
    }
    cmd.ExpectPositionals(2, L"the OLD and NEW DLLs (or folders with --base)");
    const std::wstring& oldPath = cmd.Positionals()[0];
    const std::wstring& newPath = cmd.Positionals()[1];

    std::vector<Change> changes;
    std::vector<CultureChange> cultures;
    if (cmd.Has(L"base")) {
        std::wstring fileName = cmd.Required(L"base") + L"Res.dll";
        std::vector<KelRmCultureFolder> before = KelRmListCultureFolders(oldPath, fileName);
        std::vector<KelRmCultureFolder> after = KelRmListCultureFolders(newPath, fileName);
        auto usable = [](std::vector<KelRmCultureFolder>& v) {
            v.erase(
                std::remove_if(v.begin(), v.end(),
                               [](const KelRmCultureFolder& f) { return f.kind != KelRmCultureFolder::Kind::Culture; }),
                v.end());
        };
        usable(before);
        usable(after);
        for (const KelRmCultureFolder& b : before) {
            auto a = std::find_if(after.begin(), after.end(),
                                  [&](const KelRmCultureFolder& f) { return KelRmEqualNoCase(f.name, b.name); });
            if (a == after.end())
                cultures.push_back(CultureChange{b.name, L"removed", b.file});
            else
                Compare(b.name, Strings(b.file), Strings(a->file), changes);
        }
        for (const KelRmCultureFolder& a : after) {
            if (std::none_of(before.begin(), before.end(),
                             [&](const KelRmCultureFolder& f) { return KelRmEqualNoCase(f.name, a.name); }))
                cultures.push_back(CultureChange{a.name, L"added", a.file});
        }
    } else {
        Compare(L"", Strings(oldPath), Strings(newPath), changes);
    }

    size_t added = 0, removed = 0, changed = 0;
    for (const Change& c : changes) {
        added += c.kind == L"added" ? 1 : 0;
        removed += c.kind == L"removed" ? 1 : 0;
        changed += c.kind == L"changed" ? 1 : 0;
    }
    const bool equal = changes.empty() && cultures.empty();

    KelRmStream& out = KelRmOut();
    if (cmd.Flag(L"json")) {
        out << L"{\n  \"old\": " << KelRmJsonString(oldPath) << L",\n  \"new\": " << KelRmJsonString(newPath);
        if (cmd.Has(L"base")) {
            out << L",\n  \"cultures\": [";
            for (size_t i = 0; i < cultures.size(); ++i)
                out << (i != 0 ? L"," : L"") << L"\n    {\"culture\": " << KelRmJsonString(cultures[i].culture)
                    << L", \"change\": " << KelRmJsonString(cultures[i].kind) << L", \"file\": "
                    << KelRmJsonString(cultures[i].file) << L"}";
            out << (cultures.empty() ? L"]" : L"\n  ]");
        }
        out << L",\n  \"changes\": [";
        for (size_t i = 0; i < changes.size(); ++i) {
            const Change& c = changes[i];
            out << (i != 0 ? L"," : L"") << L"\n    {";
            if (cmd.Has(L"base"))
                out << L"\"culture\": " << KelRmJsonString(c.culture) << L", ";
            out << L"\"change\": " << KelRmJsonString(c.kind) << L", \"id\": " << c.id << L", \"old\": "
                << (c.kind == L"added" ? std::wstring(L"null") : KelRmJsonString(c.oldText)) << L", \"new\": "
                << (c.kind == L"removed" ? std::wstring(L"null") : KelRmJsonString(c.newText)) << L"}";
        }
        out << (changes.empty() ? L"]" : L"\n  ]") << L",\n  \"added\": " << added << L",\n  \"removed\": " << removed
            << L",\n  \"changed\": " << changed << L",\n  \"equal\": " << (equal ? L"true" : L"false") << L"\n}\n";
    } else {
        for (const CultureChange& c : cultures)
            out << c.culture << L"  " << c.kind << L" culture  " << c.file << L"\n";
        for (const Change& c : changes) {
            if (!c.culture.empty())
                out << c.culture << L"  ";
            out << (c.kind == L"changed" ? L"changed "
                    : c.kind == L"added" ? L"added   "
                                         : L"removed ")
                << c.id << L"  ";
            if (c.kind == L"changed")
                out << Quoted(c.oldText) << L" -> " << Quoted(c.newText);
            else
                out << Quoted(c.kind == L"added" ? c.newText : c.oldText);
            out << L"\n";
        }
        out << L"diff: " << added << L" added, " << removed << L" removed, " << changed << L" changed";
        if (cmd.Has(L"base"))
            out << L"; " << cultures.size() << L" culture" << (cultures.size() == 1 ? L"" : L"s")
                << L" added or removed";
        out << L"\n";
    }
    return equal ? 0 : 1;
}
