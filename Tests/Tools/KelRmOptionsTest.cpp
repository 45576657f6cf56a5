// The options as declared: the parser, each command's --help and the
// overview are made from one declaration, so none can name an option the
// others do not know.
#include <CommandLine/KelRmCommandLine.h>
#include <Commands/KelRmCommands.h>
#include <Text/KelRmToolText.h>

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace {

std::string Narrow(const std::wstring& text)
{
    return KelRmToUtf8(text);
}

// The help test walks just these pointers, so a command's help is held to the rules below once its
// declaration stands in this list.
const std::vector<const KelRmCommandDecl*> kDecls = {&kKelRmStringsDecl, &kKelRmResolveDecl, &kKelRmCoverageDecl,
                                                     &kKelRmPseudoDecl,  &kKelRmExportDecl,  &kKelRmImportDecl,
                                                     &kKelRmDiffDecl};

bool Contains(const std::wstring& text, const std::wstring& part)
{
    return text.find(part) != std::wstring::npos;
}

// Splits at line feeds and keeps empty lines in the middle, but a final line feed adds no empty
// last line, because the loop ends once start reaches the size: "a\n\nb\n" gives "a", "" and "b".
std::vector<std::wstring> LinesOf(const std::wstring& text)
{
    std::vector<std::wstring> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find(L'\n', start);
        if (end == std::wstring::npos)
            end = text.size();
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

TEST(KelRmOptions, HelpAndOverviewNameEveryDeclaredOption)
{
    std::wstring overview = KelRmOverview(kDecls);
    for (const KelRmCommandDecl* decl : kDecls) {
        SCOPED_TRACE(Narrow(decl->name));
        std::wstring help = KelRmCommandHelp(*decl);
        // Searching backwards from position 0 can match at position 0 alone, so this tests that
        // the help begins with the usage line.
        EXPECT_EQ(help.rfind(std::wstring(L"usage: kelrm ") + decl->name + L" ", 0), 0u) << Narrow(help);
        for (const KelRmOption& option : decl->options) {
            SCOPED_TRACE(Narrow(option.name));
            std::wstring spelled = std::wstring(L"--") + option.name;
            // A null value marks a flag, spelled "--json"; an option with a value is spelled with
            // its placeholder, as "--out F" in kSample.
            if (option.value != nullptr)
                spelled += std::wstring(L" ") + option.value;
            // Once in the usage, once in the list of options.
            size_t first = help.find(spelled);
            // The test must stop here on a miss: npos + 1 wraps to 0, and the next search would
            // then start again from the top of the help.
            ASSERT_NE(first, std::wstring::npos);
            // The two spaces before and the one after tie this hit to an indented entry, and keep
            // a longer option with the same beginning from matching.
            EXPECT_NE(help.find(L"  " + spelled + L" ", first + 1), std::wstring::npos) << Narrow(help);
            EXPECT_TRUE(Contains(overview, spelled)) << Narrow(overview);
        }
        for (size_t form = 0; form < decl->forms.size(); ++form)
            EXPECT_TRUE(Contains(overview, L"  " + std::wstring(decl->name) + L" ")) << Narrow(overview);
        for (const std::wstring& line : LinesOf(help))
            EXPECT_LE(line.size(), 80u) << Narrow(line);
    }
    for (const KelRmCommonOption& option : KelRmCommonOptions())
        EXPECT_TRUE(Contains(overview, std::wstring(L"--") + option.name)) << Narrow(overview);
}

TEST(KelRmOptions, UsageShowsWhatIsRequiredOptionalOrOneOf)
{
    // The second argument picks the form: export has form 0 for a single file and form 1 for a
    // folder. Square brackets mark what may be left out, round ones with a bar a choice of one,
    // and dots after a bracket what may be repeated.
    EXPECT_EQ(Narrow(KelRmUsageOf(kKelRmExportDecl, 0)),
              "export REFERENCE.dll [--translation DLL] --language C (--po | --xliff) --out FILE "
              "[--previous-reference OLD.dll] [--source-language C] [--memory FILE]... [--pictures DIR]");
    EXPECT_EQ(Narrow(KelRmUsageOf(kKelRmExportDecl, 1)),
              "export --folder F --base B [--reference C] (--po | --xliff) --out-dir D [--pictures DIR]");
    EXPECT_EQ(Narrow(KelRmUsageOf(kKelRmDiffDecl, 0)), "diff OLD NEW [--base B] [--json]");
}

const KelRmCommandDecl kSample = {L"sample",
                                  {L"FILE"},
                                  L"a sample",
                                  {
                                      {L"out", L"F", L"where", KelRmOption::Use::Required, 1},
                                      {L"count", L"N", L"how many", KelRmOption::Use::Optional, 1},
                                      {L"json", nullptr, L"as JSON", KelRmOption::Use::Optional, 1},
                                  },
                                  L"about\n"};

TEST(KelRmOptions, ParserTakesWhatTheDeclarationSays)
{
    // A row either parses, with an empty error and the other members compared, or fails, and then
    // just the error text is compared.
    struct Case
    {
        std::vector<std::wstring> args;
        std::wstring error;  // empty: parses
        std::wstring out;
        bool json;
        std::vector<std::wstring> positionals;
    };
    // After a bare "--" the text "--json" is a positional and the flag stays false. The row with
    // -q and --progress parses although kSample does not list them, and it leaves out FILE, so the
    // constructor does not insist on positionals.
    const Case cases[] = {
        {{L"a.po", L"--out", L"x", L"--json"}, L"", L"x", true, {L"a.po"}},
        {{L"--out=x", L"a.po"}, L"", L"x", false, {L"a.po"}},
        {{L"--out", L"x", L"--", L"--json"}, L"", L"x", false, {L"--json"}},
        {{L"-q", L"--progress", L"--out", L"x"}, L"", L"x", false, {}},
        {{L"--out"}, L"option --out needs a value", L"", false, {}},
        {{L"--out", L"x", L"--out", L"y"}, L"option --out given twice", L"", false, {}},
        {{L"--json=yes"}, L"unknown option --json=yes", L"", false, {}},
        {{L"--language", L"de"}, L"unknown option --language", L"", false, {}},
    };
    for (const Case& c : cases) {
        std::wstring joined;
        for (const std::wstring& arg : c.args)
            joined += arg + L" ";
        SCOPED_TRACE(Narrow(joined));
        try {
            KelRmCommandLine cmd(c.args, kSample);
            EXPECT_TRUE(c.error.empty());
            EXPECT_EQ(cmd.Value(L"out"), c.out);
            EXPECT_EQ(cmd.Flag(L"json"), c.json);
            EXPECT_EQ(cmd.Positionals(), c.positionals);
        } catch (const KelRmToolError& error) {
            EXPECT_EQ(Narrow(error.reason), Narrow(c.error));
        }
    }
    // One row above passes -q and --progress; both values are set to false here so that the row
    // does not carry over into later tests in this process.
    KelRmSetChatter(false, false);
}

// Asking wrongly is a logic_error, not the KelRmToolError that a user's mistake gives: a name not
// declared, a flag query on an option with a value, or Has on a flag. Number on "count" is allowed
// since it is declared, though the arguments leave it out.
TEST(KelRmOptions, AskingForAnUndeclaredOptionIsTheCommandsFault)
{
    KelRmCommandLine cmd({L"--out", L"x"}, kSample);
    EXPECT_THROW(cmd.Value(L"language"), std::logic_error);
    EXPECT_THROW(cmd.Flag(L"out"), std::logic_error);
    EXPECT_THROW(cmd.Has(L"json"), std::logic_error);
    EXPECT_NO_THROW(cmd.Number(L"count", 1, 0, 9));
    EXPECT_TRUE(cmd.Help() == false);
}

// Every list of every command goes through one splitter with one rule: an
// empty entry, or an entry of a culture list that is no culture, is a usage
// error (exit 2) naming the option and the entry; the declared default stands
// in for an option not given and is shown in the help.
TEST(KelRmOptions, ListsRefuseEmptyAndBadEntriesByNameAndDefaultsComeFromTheDeclaration)
{
    const KelRmCommandDecl& coverage = kKelRmCoverageDecl;
    struct Case
    {
        const wchar_t* option;
        const wchar_t* list;
        bool cultures;
        const char* error;  // empty: taken
    };
    const Case cases[] = {
        {L"allow-incomplete", L"de-DE,fr-FR", true, ""},
        {L"allow-incomplete", L"de-DE,,fr-FR", true, "option --allow-incomplete: an empty entry in 'de-DE,,fr-FR'"},
        {L"allow-incomplete", L"de-DE,", true, "option --allow-incomplete: an empty entry in 'de-DE,'"},
        {L"allow-incomplete", L"de-DE,notaculture!", true,
         "option --allow-incomplete: 'notaculture!' is not a culture name"},
        {L"untranslated-ok", L"5,,1017", false, "option --untranslated-ok: an empty entry in '5,,1017'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Narrow(c.list));
        // Built outside the try block: parsing takes the list as plain text, and its entries are
        // judged when Cultures or List reads them.
        KelRmCommandLine cmd({L"--folder", L"F", L"--base", L"B", std::wstring(L"--") + c.option, c.list}, coverage);
        try {
            std::vector<std::wstring> entries = c.cultures ? cmd.Cultures(c.option) : cmd.List(c.option);
            EXPECT_STREQ("", c.error);
            EXPECT_EQ(2u, entries.size());
        } catch (const KelRmToolError& error) {
            EXPECT_EQ(Narrow(error.reason), c.error);
        }
    }
    KelRmCommandLine plain({L"--folder", L"F", L"--base", L"B"}, coverage);
    // An option not given yields an empty list and no error, unlike a list given with an empty
    // entry.
    EXPECT_TRUE(plain.List(L"allow-incomplete").empty());
    EXPECT_EQ("en-US", Narrow(plain.Value(L"reference")));
    EXPECT_TRUE(Contains(KelRmCommandHelp(coverage), L"the reference culture (default en-US)"));
}

}  // namespace
