// kelrm.exe as users run it: a child process with its output on pipes, on
// resource DLLs built from the fixtures beside this file and on one of Wine's
// own DLLs.
#include "KelRmTestJson.h"
#include "KelRmToolRun.h"

#include <KelResMgr.h>
#include <KelSystemToolsExtras.h>
#include <KelTestHarness.h>
#include <Files/KelRmFiles.h>
#include <Text/KelRmPlaceholders.h>

#include <gtest/gtest.h>

#include <windows.h>

#include <map>
#include <string>
#include <thread>
#include <vector>

namespace {

// --- Help and usage ---------------------------------------------------------

TEST(KelRmTool, HelpForEveryCommand)
{
    // Both ways of asking, `command --help` and `help command`, have to print the same text on
    // standard output and count as success.
    for (const wchar_t* command : {L"strings", L"resolve", L"coverage", L"pseudo"}) {
        SCOPED_TRACE(Narrow(command));
        ToolRun run = RunKelrm({command, L"--help"});
        EXPECT_EQ(run.exitCode, 0u);
        // rfind with position 0 matches at the start only, so this is a prefix test: the usage
        // line must come first.
        EXPECT_EQ(run.out.rfind(std::wstring(L"usage: kelrm ") + command, 0), 0u) << Narrow(run.out);
        EXPECT_EQ(RunKelrm({L"help", command}).out, run.out);
    }
    ToolRun overview = RunKelrm({L"--help"});
    EXPECT_EQ(overview.exitCode, 0u);
    EXPECT_TRUE(Contains(overview.out, L"coverage --folder F --base B"));
    // A call without arguments is a usage error, exit code 2, while asking for help is not.
    EXPECT_EQ(RunKelrm({}).exitCode, 2u);
    ToolRun unknown = RunKelrm({L"translate"});
    EXPECT_EQ(unknown.exitCode, 2u);
    EXPECT_TRUE(Contains(unknown.err, L"unknown command 'translate'"));
}

// --- strings ------------------------------------------------------------------

TEST(KelRmTool, StringsMatchLoadStringWForEveryId)
{
    // The expected strings come from LoadStringW and not from a list kept here, so a fixture can
    // gain strings without a change to this test.
    std::vector<std::wstring> dlls = {Fixture(L"gaps\\en-US\\ToolDemoRes.dll"),
                                      Fixture(L"gaps\\fr-FR\\ToolDemoRes.dll")};
    // A missing Wine DLL fails the test but does not end it; the two fixtures are still compared.
    if (Exists(WineDll()))
        dlls.push_back(WineDll());
    else
        ADD_FAILURE() << "Wine's credui.dll was not copied into the fixtures";
    for (const std::wstring& dll : dlls) {
        SCOPED_TRACE(Narrow(dll));
        std::map<unsigned, std::wstring> expected = LoadEveryString(dll);
        // Guards the comparison below, which two empty maps would pass.
        EXPECT_FALSE(expected.empty());
        EXPECT_EQ(ToolStrings(dll), expected);
    }
}

// Pins the table character by character: column widths, escapes and the line end after the last
// row.
TEST(KelRmTool, StringsTableHasOneEscapedLinePerString)
{
    ToolRun run = RunKelrm({L"strings", Fixture(L"complete\\en-US\\ToolDemoRes.dll")});
    ASSERT_EQ(run.exitCode, 0u) << Narrow(run.err);
    EXPECT_TRUE(run.outIsUtf8);
    // The length column counts the string before escaping. String 1003 has 45 characters, although
    // its line shows 48, because the newline, the tab and the backslash take two places each.
    // Percent sequences such as %n are part of the text and stay as they are.
    EXPECT_EQ(run.out, L"    id  length  text\n"
                       L"  1000       4  Open\n"
                       L"  1001      25  %1!d! files copied to %2.\n"
                       L"  1002      26  Cannot open %s (error %d).\n"
                       L"  1003      45  Line one\\nLine two\\tTabbed \\\\ backslash \"quoted\"\n"
                       L"  1004      30  Progress: 50% done, 100%% sure\n"
                       L"  1017      11  Unicode: \u00E9\u4E2D\n"
                       L"  2000       6  Last%n\n");
    EXPECT_TRUE(run.err.empty());
}

// A request for de-DE is answered from the neutral German tables, with a note on standard error so
// that the output itself stays plain. A language with neither its own nor neutral tables is an
// error, never a silent switch to another language.
TEST(KelRmTool, ARegionalLanguageTakesTheNeutralTablesAsTheLoaderDoes)
{
    const std::wstring dll = Fixture(L"Neutral.dll");
    const std::wstring note = dll + L": no tables in de-DE: those of the neutral language de (0x0007), as the "
                                    L"loader takes them";
    ToolRun run = RunKelrm({L"strings", dll, L"--language", L"de-DE"});
    EXPECT_EQ(run.exitCode, 0u) << Narrow(run.err);
    EXPECT_EQ(run.out, L"    id  length  text\n     1       6  Offnen\n");
    EXPECT_TRUE(Contains(run.err, note)) << Narrow(run.err);
    // The texts command covers menu and dialog texts as well, and has to pick the same language
    // for them: the German item appears and the English one does not.
    run = RunKelrm({L"texts", dll, L"--language", L"de-DE"});
    EXPECT_EQ(run.exitCode, 0u) << Narrow(run.err);
    EXPECT_TRUE(Contains(run.out, L"&Beenden")) << Narrow(run.out);
    EXPECT_FALSE(Contains(run.out, L"E&xit")) << Narrow(run.out);
    EXPECT_TRUE(Contains(run.err, L"no tables in de-DE: those of the neutral language de")) << Narrow(run.err);
    // The language's own tables when it has them, and nothing of another language.
    run = RunKelrm({L"strings", dll, L"--language", L"en-US"});
    EXPECT_EQ(run.exitCode, 0u);
    // No note when the language has tables of its own, which shows that the note marks the neutral
    // case alone.
    EXPECT_TRUE(run.err.empty()) << Narrow(run.err);
    run = RunKelrm({L"strings", dll, L"--language", L"fr-FR"});
    // French has no tables here in any form, so the tool exits with 2 and does not print an empty
    // table.
    EXPECT_EQ(run.exitCode, 2u);
    EXPECT_TRUE(Contains(run.err, L"has no strings in fr-FR")) << Narrow(run.err);
}

// --- coverage -----------------------------------------------------------------

TEST(KelRmTool, CoverageFindsEveryPlantedFaultAndExitsOne)
{
    // The folder holds one sound culture, one with string faults and one whose DLL is no image, so
    // a single run shows how they are kept apart.
    ToolRun run = RunKelrm({L"coverage", L"--folder", Fixture(L"gaps"), L"--base", L"ToolDemo", L"--json"});
    // Exit code 1 means that the comparison ran and found faults; 2 is kept for runs that could
    // not be done.
    EXPECT_EQ(run.exitCode, 1u) << Narrow(run.err);
    KelRmJson doc = KelRmJson::Parse(run.out);
    EXPECT_FALSE(doc[L"ok"].boolean);
    EXPECT_EQ(doc[L"reference"][L"culture"].text, L"en-US");
    EXPECT_EQ(doc[L"reference"][L"count"].number, 7);

    // Keyed by culture so that the checks below do not depend on the order in which the tool lists
    // them.
    std::map<std::wstring, KelRmJson> cultures;
    for (const KelRmJson& c : doc[L"cultures"].items)
        cultures[c[L"culture"].text] = c;
    // The folder without the module's DLL is not a culture; the reference is not compared with itself.
    ASSERT_EQ(cultures.size(), 3u);
    EXPECT_TRUE(cultures[L"de-DE"][L"ok"].boolean);

    // The size was asserted first, because operator[] of a map would quietly add an empty entry
    // for a culture that is not there.
    const KelRmJson& fr = cultures[L"fr-FR"];
    EXPECT_FALSE(fr[L"ok"].boolean);
    EXPECT_EQ(fr[L"missing"].Ids(), std::vector<unsigned>({1003}));
    EXPECT_EQ(fr[L"extra"].Ids(), std::vector<unsigned>({1500}));
    EXPECT_EQ(fr[L"empty"].Ids(), std::vector<unsigned>({1004}));
    // Asserted, not expected, since the lines below index both items.
    ASSERT_EQ(fr[L"inserts"].items.size(), 2u);
    EXPECT_EQ(fr[L"inserts"].items[0][L"id"].number, 1001);
    // The report gives the placeholders and not the whole text. The translation takes the same two
    // inserts but has lost the type !d! of the first, which makes the arguments differ.
    EXPECT_EQ(fr[L"inserts"].items[0][L"reference"].text, L"%1!d! %2");
    EXPECT_EQ(fr[L"inserts"].items[0][L"translation"].text, L"%1 %2");
    EXPECT_EQ(fr[L"inserts"].items[1][L"id"].number, 1002);

    const KelRmJson& it = cultures[L"it-IT"];
    // A DLL that cannot be read becomes the error of its own culture; the other cultures are still
    // compared and reported.
    EXPECT_FALSE(it[L"ok"].boolean);
    EXPECT_TRUE(Contains(it[L"error"].text, L"not a PE image"));

    // The table says the same, one fault per line.
    ToolRun table = RunKelrm({L"coverage", L"--folder", Fixture(L"gaps"), L"--base", L"ToolDemo"});
    EXPECT_EQ(table.exitCode, 1u);
    // The newline in front of each text ties it to the start of a line. In the counts, 7 strings
    // are the reference's 7 less the missing 1003 plus the extra 1500, and the 2 stands for the
    // two insert faults, 1001 and 1002. The it-IT entry stops before the message, which the JSON
    // part has checked.
    for (const wchar_t* line :
         {L"\nfr-FR          7        1      1        2      1        ok         ok\n", L"\nfr-FR    missing  1003\n",
          L"\nfr-FR    extra    1500\n", L"\nfr-FR    empty    1004\n",
          L"\nfr-FR    inserts  1001  reference \"%1!d! %2\"  translation \"%1 %2\"\n", L"\nit-IT    error    ",
          L"\ncoverage: 3 cultures checked, 2 with problems\n"}) {
        EXPECT_TRUE(Contains(table.out, line)) << Narrow(line) << "\nin:\n" << Narrow(table.out);
    }
}

// A reference without string tables must not end the run.
TEST(KelRmTool, CoverageOfAReferenceWithMessageTablesOnly)
{
    ToolRun run = RunKelrm({L"coverage", L"--folder", Fixture(L"msgtables"), L"--base", L"MessageTable"});
    // Either 0 or 1 will do: the test is about the comparison taking place, not about its verdict.
    // A refusal would give 2.
    EXPECT_LE(run.exitCode, 1u) << Narrow(run.err);
    EXPECT_TRUE(Contains(run.out, L"de-DE")) << Narrow(run.out);
    EXPECT_FALSE(Contains(run.err, L"has no string table")) << Narrow(run.err);
}

TEST(KelRmTool, CoverageOfACompleteSetExitsZero)
{
    ToolRun run = RunKelrm({L"coverage", L"--folder", Fixture(L"complete"), L"--base", L"ToolDemo"});
    // The output is printed on failure, since it names the fault that turned the exit code.
    EXPECT_EQ(run.exitCode, 0u) << Narrow(run.out) << Narrow(run.err);
    EXPECT_TRUE(Contains(run.out, L"coverage: 1 culture checked, all complete\n"));

    // Any culture can be the reference.
    ToolRun json = RunKelrm(
        {L"coverage", L"--folder", Fixture(L"complete"), L"--base", L"ToolDemo", L"--reference", L"de-de", L"--json"});
    EXPECT_EQ(json.exitCode, 0u);
    KelRmJson doc = KelRmJson::Parse(json.out);
    EXPECT_TRUE(doc[L"ok"].boolean);
    EXPECT_EQ(doc[L"reference"][L"culture"].text, L"de-DE");
    // With de-DE as the reference, en-US turns into the culture that is compared. at() throws on
    // an empty list, which fails the test instead of reading past its end.
    EXPECT_EQ(doc[L"cultures"].items.at(0)[L"culture"].text, L"en-US");
}

// The gate's ways through: cultures allowed to be incomplete, and texts left
// as the reference's (de-DE's 1017 is; fr-FR and it-IT of gaps have faults).
TEST(KelRmTool, CoverageGateOptionsDecideWhatFails)
{
    // One run of the tool: the fixture folder, the options added to the common arguments, and what
    // the run must and must not give.
    struct Case
    {
        const wchar_t* fixture;
        std::vector<std::wstring> options;
        DWORD exitCode;
        std::vector<std::wstring> lines;  // each must be in the output
        const wchar_t* absent;            // must not be, or nullptr
    };
    // String 1017 is the same in both languages of the complete set. As a warning it is listed and
    // the run exits 0; as an error it gives 1, until --untranslated-ok names it. The list "5,1017"
    // shows that an id without a string does no harm. In gaps two cultures have faults: allowing
    // both, with "IT-it" matched in any case, gives 0, and allowing fr-FR alone leaves it-IT to
    // fail.
    const Case cases[] = {
        {L"complete", {}, 0, {L"\ncoverage: 1 culture checked, all complete\n"}, L"untranslated"},
        {L"complete", {L"--untranslated", L"warn"}, 0, {L"\nde-DE    untranslated 1017 (warning)\n"}, L"1000"},
        {L"complete",
         {L"--untranslated", L"error"},
         1,
         {L"\nde-DE    untranslated 1017\n", L"\ncoverage: 1 culture checked, 1 with problems\n"},
         L"(warning)"},
        {L"complete",
         {L"--untranslated", L"error", L"--untranslated-ok", L"5,1017"},
         0,
         {L"\ncoverage: 1 culture checked, all complete\n"},
         L"untranslated"},
        {L"gaps",
         {L"--allow-incomplete", L"fr-FR,IT-it"},
         0,
         {L"\nfr-FR    missing  1003\n",
          L"\ncoverage: 3 cultures checked, none failing; incomplete as allowed: fr-FR, it-IT\n"},
         nullptr},
        {L"gaps",
         {L"--allow-incomplete", L"fr-FR"},
         1,
         {L"\ncoverage: 3 cultures checked, 1 with problems; incomplete as allowed: fr-FR\n"},
         nullptr},
        {L"complete", {L"--untranslated", L"maybe"}, 2, {}, nullptr},
        {L"complete", {L"--untranslated", L"warn", L"--untranslated-ok", L"x1"}, 2, {}, nullptr},
    };
    for (const Case& c : cases) {
        std::vector<std::wstring> args = {L"coverage", L"--folder", Fixture(c.fixture), L"--base", L"ToolDemo"};
        args.insert(args.end(), c.options.begin(), c.options.end());
        std::wstring trace = c.fixture;
        for (const std::wstring& option : c.options)
            trace += L" " + option;
        SCOPED_TRACE(Narrow(trace));
        ToolRun run = RunKelrm(args);
        // The faults of an allowed culture are still printed; the options change the verdict, not
        // the report.
        EXPECT_EQ(run.exitCode, c.exitCode) << Narrow(run.out) << Narrow(run.err);
        for (const std::wstring& line : c.lines)
            EXPECT_TRUE(Contains(run.out, line)) << Narrow(line) << "\nin:\n" << Narrow(run.out);
        // Rows that have nothing to rule out carry nullptr here.
        if (c.absent != nullptr) {
            EXPECT_FALSE(Contains(run.out, c.absent)) << Narrow(run.out);
        }
    }

    // JSON: the untranslated ids, and which culture was allowed.
    ToolRun json = RunKelrm({L"coverage", L"--folder", Fixture(L"complete"), L"--base", L"ToolDemo", L"--untranslated",
                             L"error", L"--allow-incomplete", L"de-DE", L"--json"});
    EXPECT_EQ(json.exitCode, 0u) << Narrow(json.out);
    KelRmJson doc = KelRmJson::Parse(json.out);
    EXPECT_TRUE(doc[L"ok"].boolean);
    const KelRmJson& de = doc[L"cultures"].items.at(0);
    EXPECT_EQ(de[L"untranslated"].Ids(), std::vector<unsigned>({1017}));
    EXPECT_TRUE(de[L"allowed"].boolean);
}

// Each finding names its check and its level; the team's checks file beside
// the cultures (doublespace = error) and the options change exactly what
// they name. ru-RU has one fault of each text check, de-DE a menu bar hotkey
// that an Alt accelerator takes.
TEST(KelRmTool, CoverageChecksHaveNamesAndLevels)
{
    // Here several texts can be ruled out for one run, so the absent ones are a list as well.
    struct Case
    {
        std::vector<std::wstring> options;
        DWORD exitCode;
        std::vector<std::wstring> lines;
        std::vector<std::wstring> absent;
    };
    // Both start with a newline, so a finding counts only at the start of a line and under the
    // right culture.
    const std::wstring ru = L"\nru-RU    ", de = L"\nde-DE    ";
    // Without options the run fails on two errors, doublespace in ru-RU and accelerators in de-DE,
    // and the closing line counts just the six warnings. Turning both into warnings gives 0, and
    // they join that count. Next, the two are silenced by key and script is made an error, so one
    // culture fails. In the length row the other errors are off, so the 6 characters of "Bereit"
    // against 3 decide the exit code. The last two rows are usage errors.
    const Case cases[] = {
        {{},
         1,
         {ru + L"punctuation 1: ends in no punctuation, reference in a question mark: "
               L"\"\u041e\u0442\u043a\u0440\u044b\u0442\u044c \u0444\u0430\u0439\u043b\" (warning)\n",
          ru + L"whitespace 2: ends with \"\", reference with \" \" (warning)\n",
          ru + L"script    3: Latin text: \"Saved the file.\" (warning)\n", ru + L"reused    5: ",
          ru + L"zerowidth 6: invisible U+200B: ", ru + L"inconsistent menu 200 item 40001: ",
          ru + L"doublespace 7: two spaces in a row: ",
          de + L"accelerators menu 200 &File: Alt+D is an accelerator's, so \"&Datei\" does not open\n",
          L"\ncoverage: 2 cultures checked, 2 with problems\n",
          L"\nchecks: 6 warnings (inconsistent 1, punctuation 1, reused 1, script 1, whitespace 1, zerowidth 1)\n"},
         {L"doublespace 7: two spaces in a row: \"\u041f\u0435\u0447\u0430\u0442\u044c  "
          L"\u0434\u043e\u043a\u0443\u043c\u0435\u043d\u0442\u0430\" (warning)"}},
        {{L"--check", L"doublespace=warn", L"--check", L"accelerators=warn"},
         0,
         {L"\ncoverage: 2 cultures checked, all complete\n", L"doublespace 1", L"accelerators 1"},
         {}},
        {{L"--check", L"punctuation=off", L"--check", L"script=error", L"--ok", L"doublespace:7", L"--ok",
          L"accelerators:menu 200 &File"},
         1,
         {ru + L"script    3: Latin text: \"Saved the file.\"\n", L"\ncoverage: 2 cultures checked, 1 with problems\n"},
         {L"punctuation", L"doublespace", L"accelerators", L"script    3: Latin text: \"Saved the file.\" (warning)"}},
        {{L"--max-length", L"8=3", L"--check", L"doublespace=off", L"--check", L"accelerators=off"},
         1,
         {de + L"length    8: 6 characters, at most 3: \"Bereit\"\n", ru + L"length    8: "},
         {}},
        {{L"--check", L"nosuch=warn"}, 2, {}, {}},
        {{L"--ok", L"punctuation"}, 2, {}, {}},
    };
    for (const Case& c : cases) {
        std::vector<std::wstring> args = {L"coverage", L"--folder", Fixture(L"checks"), L"--base", L"Checks"};
        args.insert(args.end(), c.options.begin(), c.options.end());
        std::wstring trace;
        for (const std::wstring& option : c.options)
            trace += L" " + option;
        SCOPED_TRACE(Narrow(trace));
        ToolRun run = RunKelrm(args);
        EXPECT_EQ(run.exitCode, c.exitCode) << Narrow(run.out) << Narrow(run.err);
        // A row that expects a usage error has no lines here, so its exit code is what is tested.
        for (const std::wstring& line : c.lines)
            EXPECT_TRUE(Contains(run.out, line)) << Narrow(line) << "\nin:\n" << Narrow(run.out);
        for (const std::wstring& text : c.absent)
            EXPECT_FALSE(Contains(run.out, text)) << Narrow(text) << "\nin:\n" << Narrow(run.out);
    }

    // JSON gives every text finding its check and level; another checks file replaces the one beside.
    TempFolder temp;
    // This file does not mention doublespace, so if the file beside the cultures were still read,
    // ru-RU would fail on it and the run would not exit 0.
    KelRmWriteFileBytes(temp / L"checks.txt", "accelerators = warn\nok whitespace:2\n");
    ToolRun json =
        RunKelrm({L"coverage", L"--folder", Fixture(L"checks"), L"--base", L"Checks", L"--checks", temp / L"checks.txt",
                  L"--json"});
    EXPECT_EQ(json.exitCode, 0u) << Narrow(json.out) << Narrow(json.err);
    KelRmJson doc = KelRmJson::Parse(json.out);
    // The map holds pointers into doc, so doc has to stay alive and unchanged for as long as they
    // are used, down to the end of the test.
    std::map<std::wstring, const KelRmJson*> cultures;
    for (const KelRmJson& c : doc[L"cultures"].items)
        cultures[c[L"culture"].text] = &c;
    std::vector<std::wstring> texts;
    // at() throws for a culture that is missing from the report, where operator[] would give a
    // null pointer to follow.
    for (const KelRmJson& f : (*cultures.at(L"ru-RU"))[L"texts"].items)
        texts.push_back(f[L"check"].text + L" " + f[L"where"].text + L" " + f[L"level"].text);
    // Whitespace 2 is gone because the file marks it ok, and doublespace 7 is back to a warning.
    // The order of the findings is part of what is compared.
    EXPECT_EQ(texts, std::vector<std::wstring>({L"punctuation 1 warn", L"script 3 warn", L"reused 5 warn",
                                                L"zerowidth 6 warn", L"doublespace 7 warn",
                                                L"inconsistent menu 200 item 40001 warn"}));
    // A table of lengths as a file.
    KelRmWriteFileBytes(temp / L"lengths.txt", "# the status bar\n8 = 3\n");
    // --max-length took KEY=N in the table above; here it takes the path of a file with such
    // lines.
    ToolRun lengths = RunKelrm({L"coverage", L"--folder", Fixture(L"checks"), L"--base", L"Checks", L"--checks",
                                temp / L"checks.txt", L"--max-length", temp / L"lengths.txt"});
    // The checks file leaves accelerators and doublespace as warnings, so the length finding is
    // what makes this run fail.
    EXPECT_EQ(lengths.exitCode, 1u) << Narrow(lengths.out) << Narrow(lengths.err);
    EXPECT_TRUE(Contains(lengths.out, L"\nde-DE    length    8: 6 characters, at most 3: \"Bereit\"\n"))
        << Narrow(lengths.out);
    // The accelerator finding stands under "resources" and not under "texts", yet has the same
    // check and level fields.
    const KelRmJson& accelerator = (*cultures.at(L"de-DE"))[L"resources"].items.at(0);
    EXPECT_EQ(accelerator[L"check"].text, L"accelerators");
    EXPECT_EQ(accelerator[L"level"].text, L"warn");
    // A culture with nothing but warnings still counts as ok.
    EXPECT_TRUE((*cultures.at(L"de-DE"))[L"ok"].boolean);
}

// Progress is for a console; on a pipe only --progress asks for it.
TEST(KelRmTool, CoverageReportsProgressOnStderrOnlyWhenAsked)
{
    TempFolder temp;
    // Ten folders, of which en-US serves as the reference, leave nine to compare; hence the [1/9]
    // and [9/9] below.
    const std::vector<std::wstring> cultures = {L"en-US", L"cs-CZ", L"da-DK", L"de-DE", L"es-ES",
                                                L"fi-FI", L"fr-FR", L"it-IT", L"nl-NL", L"pl-PL"};
    for (const std::wstring& culture : cultures) {
        temp.MakeFolder(culture);
        // The same English DLL goes into every folder. Its strings would match the reference, so
        // the language of its tables is the fault the run is sure to find.
        ASSERT_TRUE(CopyFileW(Fixture(L"complete\\en-US\\ToolDemoRes.dll").c_str(),
                              (temp / (culture + L"\\ToolDemoRes.dll")).c_str(), FALSE));
    }
    ToolRun run = RunKelrm({L"coverage", L"--folder", temp.Path(), L"--base", L"ToolDemo", L"--progress"});
    // English tables in every culture's folder: each one is a fault of its own.
    EXPECT_EQ(run.exitCode, 1u);
    // The first and the last step are checked, which pins both the count and the order of the
    // cultures.
    EXPECT_TRUE(Contains(run.err, L"kelrm coverage: [1/9] cs-CZ\n")) << Narrow(run.err);
    EXPECT_TRUE(Contains(run.err, L"kelrm coverage: [9/9] pl-PL\n")) << Narrow(run.err);
    EXPECT_FALSE(Contains(run.out, L"[1/9]")) << "progress stays off stdout";
    EXPECT_TRUE(Contains(run.out, L"\nde-DE    language en-US (string tables not in de-DE)\n")) << Narrow(run.out);

    // Two ways to stay silent: no option at all, where a pipe is not a console, and --quiet, which
    // wins over a --progress given before it.
    for (const wchar_t* quiet : {L"", L"--quiet"}) {
        std::vector<std::wstring> args = {L"coverage", L"--folder", temp.Path(), L"--base", L"ToolDemo"};
        if (*quiet != L'\0') {
            args.push_back(L"--progress");
            args.push_back(quiet);
        }
        ToolRun silent = RunKelrm(args);
        EXPECT_EQ(silent.exitCode, 1u);
        // The faults belong to the report on standard output, so even a failing run leaves
        // standard error empty.
        EXPECT_TRUE(silent.err.empty()) << Narrow(silent.err);
    }
}

// --- pseudo -------------------------------------------------------------------

// Runs pseudo on source into target and checks the copy string by string.
void CheckPseudoCopy(const std::wstring& source, const std::wstring& target, int expand)
{
    ToolRun run = RunKelrm({L"pseudo", source, L"--out", target, L"--expand", std::to_wstring(expand)});
    // A failed ASSERT leaves this helper and not the test that called it; the caller then goes on
    // with its own checks.
    ASSERT_EQ(run.exitCode, 0u) << Narrow(run.err);
    // Both files are read back through LoadStringW, so the copy has to be a DLL that the loader
    // accepts.
    std::map<unsigned, std::wstring> before = LoadEveryString(source);
    std::map<unsigned, std::wstring> after = LoadEveryString(target);
    ASSERT_EQ(after.size(), before.size());
    for (const auto& entry : before) {
        const std::wstring& original = entry.second;
        const std::wstring& pseudo = after[entry.first];
        SCOPED_TRACE(entry.first);
        // Rounds up in whole numbers: for 4 characters and 40 percent, (160 + 99) / 100 is 2. The
        // expected size then is 4 + 2 and two brackets, 8 in all.
        size_t padding = (original.size() * static_cast<size_t>(expand) + 99) / 100;
        EXPECT_EQ(pseudo.size(), original.size() + padding + 2);
        EXPECT_EQ(pseudo.front(), L'[');
        EXPECT_EQ(pseudo.back(), L']');
        // The descriptions must be equal as text, so the placeholders keep their types and also
        // their order.
        EXPECT_EQ(KelRmDescribePlaceholders(pseudo), KelRmDescribePlaceholders(original));
        // The part behind the opening bracket must have changed. This needs a letter to accent in
        // each source string; one made of digits or placeholders alone would come back the same
        // and fail here.
        EXPECT_NE(pseudo.substr(1, original.size()), original);
    }
}

// Runs the general check on a fixture, then compares one string in full.
TEST(KelRmTool, PseudoCopyLoadsKeepsInsertsAndGrowsByTheShare)
{
    TempFolder temp;
    CheckPseudoCopy(Fixture(L"complete\\en-US\\ToolDemoRes.dll"), temp / L"ToolDemoRes.dll", 40);
    // The string has 25 characters, and 40 percent of that is the 10 tildes at the end. The
    // inserts %1!d! and %2 pass through unaccented.
    EXPECT_EQ(
        ToolStrings(temp / L"ToolDemoRes.dll")[1001],
        L"[%1!d! \u0192\u00ED\u013A\u00E9\u0161 \u00E7\u00F6\u00FE\u00ED\u00E9\u010F \u0163\u00F6 %2.~~~~~~~~~~]");
    // The listing would show a leftover if the copy were written under another name and not
    // renamed or removed.
    EXPECT_EQ(temp.Names(), std::vector<std::wstring>({L"ToolDemoRes.dll"})) << "no temporary file left";
}

TEST(KelRmTool, PseudoCopyOfAWineDll)
{
    // Skipped here and not failed, because the test that compares strings with LoadStringW already
    // reports the missing file.
    if (!Exists(WineDll()))
        GTEST_SKIP() << "Wine's credui.dll is not in the fixtures";
    TempFolder temp;
    // Not named credui.dll: Wine would hand out its built-in DLL of that name instead of the file.
    CheckPseudoCopy(WineDll(), temp / L"credui-pseudo.dll", 30);
}

// Coverage also checks the language of the tables, so the copy has to satisfy that for qps-ploc
// besides keeping ids and placeholders.
TEST(KelRmTool, PseudoCultureFolderPassesCoverage)
{
    TempFolder temp;
    temp.MakeFolder(L"en-US");
    // The folder has to exist beforehand: pseudo does not create it and reports a target in a
    // missing folder as not writable.
    temp.MakeFolder(L"qps-ploc");
    ASSERT_TRUE(CopyFileW(Fixture(L"complete\\en-US\\ToolDemoRes.dll").c_str(),
                          (temp / L"en-US\\ToolDemoRes.dll").c_str(), FALSE));
    ASSERT_EQ(
        RunKelrm({L"pseudo", temp / L"en-US\\ToolDemoRes.dll", L"--out", temp / L"qps-ploc\\ToolDemoRes.dll"}).exitCode,
        0u);
    ToolRun run = RunKelrm({L"coverage", L"--folder", temp.Path(), L"--base", L"ToolDemo"});
    EXPECT_EQ(run.exitCode, 0u) << Narrow(run.out);
}

// The old file must survive a run that cannot replace it, and the attempt must clean up after
// itself.
TEST(KelRmTool, PseudoFailureLeavesTheTargetUntouched)
{
    TempFolder temp;
    // The target is held open without delete sharing, so the final rename fails.
    std::wstring target = temp / L"ToolDemoRes.dll";
    // CREATE_NEW makes the file and keeps it open; sharing is limited to reading, so others can
    // neither write, delete nor rename over it while the handle is open.
    HANDLE held =
        CreateFileW(target.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_NEW, 0, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    DWORD written = 0;
    WriteFile(held, "old", 3, &written, nullptr);
    ToolRun run = RunKelrm({L"pseudo", Fixture(L"complete\\en-US\\ToolDemoRes.dll"), L"--out", target});
    // Closed before the checks, so that the size can be read and the temporary folder can be
    // removed afterwards.
    CloseHandle(held);
    EXPECT_EQ(run.exitCode, 2u);
    EXPECT_TRUE(Contains(run.err, target + L": cannot be written")) << Narrow(run.err);
    EXPECT_TRUE(run.out.empty());
    EXPECT_EQ(temp.Names(), std::vector<std::wstring>({L"ToolDemoRes.dll"})) << "no temporary file left";
    WIN32_FILE_ATTRIBUTE_DATA data = {};
    GetFileAttributesExW(target.c_str(), GetFileExInfoStandard, &data);
    // Still the 3 bytes of "old". If the attributes could not be read, the zeroed structure would
    // give 0 and fail the test too.
    EXPECT_EQ(data.nFileSizeLow, 3u);
}

// --- resolve --------------------------------------------------------------------

// What a registration in this process loads for the same arguments.
std::wstring RegisteredPath(const std::wstring& folder, const std::wstring& base, const wchar_t* culture,
                            const wchar_t* ui, const wchar_t* fallback)
{
    // The manager tells of a missing DLL in a box; with a graphics driver in
    // the test prefix a real box would wait for a click that never comes.
    KelMessageBoxCapture boxes;
    // Sets the UI culture and also the list of preferred ones, to a single name, so that this
    // process searches the same UI culture the tool is given with --ui.
    if (ui != nullptr) {
        KelSetUiCulture(ui);
        KelSetPreferredUiCultures(&ui, 1);
    }
    // A context is made only when a culture or a fallback is given; otherwise the plain
    // registration below is used. When just the culture is given, en-US fills in as the fallback,
    // which is also what the tool's steps show by default.
    KelCultureContext context = nullptr;
    if (culture != nullptr || fallback != nullptr)
        context = KelCreateCultureContext(culture, nullptr, fallback != nullptr ? fallback : L"en-US");
    const wchar_t* key = L"KelRmToolTest.resolve";
    if (context != nullptr)
        KelRmRegisterCultureResourceDllW(key, folder.c_str(), base.c_str(), context);
    else
        KelRmRegisterResourceDllW(key, folder.c_str(), base.c_str());
    // Stays empty when no DLL was found, and the caller compares it with an empty path in that
    // case.
    KelRmCString path;
    if (KelRmResourceManager* manager = KelRmResourceManager::GetInstance())
        manager->GetDllPath(CString(key), path, false);
    // The registration goes first and then the context it was made with.
    KelRmUnregisterResourceDllW(key);
    KelDestroyCultureContext(context);
    // These settings outlive the call, so they are cleared to keep one row of the table from
    // changing the next.
    KelClearPreferredUiCultures();
    KelClearUiCulture();
    return path.GetString();
}

// Holds the tool's answer against the manager's own: the steps in the JSON document are compared
// with the table, and the loaded path with a registration made in this process.
TEST(KelRmTool, ResolveListsTheSearchAndMatchesWhatRegistrationLoads)
{
    const std::wstring folder = Fixture(L"complete");
    // A null option is not passed, so its default applies. The steps run requested, UI and
    // fallback culture, each followed by its parent, then the places without a culture, and the
    // first one found is loaded. In the fourth row the requested culture is en-US, the same as the
    // default fallback, and the search does not list it a second time.
    struct Case
    {
        const wchar_t* culture;
        const wchar_t* ui;
        const wchar_t* fallback;
        const wchar_t* steps;   // step:culture:found|missing, in order
        const wchar_t* loaded;  // culture folder of the loaded file, "" for none
    } cases[] = {
        {nullptr, L"de-DE", nullptr,
         L"ui:de-DE:found parent:de:missing fallback:en-US:found parent:en:missing plain::missing plain::missing "
         L"trimmed::missing trimmed::missing",
         L"de-DE"},
        {L"fr-FR", L"de-DE", nullptr,
         L"requested:fr-FR:missing parent:fr:missing ui:de-DE:found parent:de:missing fallback:en-US:found "
         L"parent:en:missing plain::missing plain::missing trimmed::missing trimmed::missing",
         L"de-DE"},
        {nullptr, L"ja-JP", L"de-DE",
         L"ui:ja-JP:missing parent:ja:missing fallback:de-DE:found parent:de:missing plain::missing plain::missing "
         L"trimmed::missing trimmed::missing",
         L"de-DE"},
        {L"en-US", L"ja-JP", nullptr,
         L"requested:en-US:found parent:en:missing ui:ja-JP:missing parent:ja:missing plain::missing plain::missing "
         L"trimmed::missing trimmed::missing",
         L"en-US"},
        {L"fr-FR", L"ja-JP", L"it-IT",
         L"requested:fr-FR:missing parent:fr:missing ui:ja-JP:missing parent:ja:missing fallback:it-IT:missing "
         L"parent:it:missing plain::missing plain::missing trimmed::missing trimmed::missing",
         L""},
    };
    for (const Case& c : cases) {
        std::vector<std::wstring> args = {L"resolve", L"--folder", folder, L"--base", L"ToolDemo", L"--json"};
        if (c.culture != nullptr)
            args.insert(args.end(), {L"--culture", c.culture});
        if (c.ui != nullptr)
            args.insert(args.end(), {L"--ui", c.ui});
        if (c.fallback != nullptr)
            args.insert(args.end(), {L"--fallback", c.fallback});
        SCOPED_TRACE(Narrow(c.steps));
        ToolRun run = RunKelrm(args);
        // An empty culture folder name marks the row in which nothing can be loaded.
        const bool found = c.loaded[0] != 0;
        // Not finding a DLL is a result, exit code 1, and not a usage error.
        EXPECT_EQ(run.exitCode, found ? 0u : 1u) << Narrow(run.err);
        KelRmJson doc = KelRmJson::Parse(run.out);

        // Puts the candidates into one line of text to compare order, culture and outcome at once.
        // A null culture is written as nothing, which gives the double colon in "plain::missing".
        std::wstring steps;
        for (const KelRmJson& candidate : doc[L"candidates"].items) {
            steps += (steps.empty() ? L"" : L" ") + candidate[L"step"].text + L":" +
                     (candidate[L"culture"].type == KelRmJson::Type::Null ? L"" : candidate[L"culture"].text) + L":" +
                     (candidate[L"found"].boolean ? L"found" : L"missing");
        }
        EXPECT_EQ(steps, c.steps);
        // The candidate paths are built on the folder as it was given; the first one stands for
        // the list.
        EXPECT_EQ(doc[L"candidates"].items.at(0)[L"path"].text.find(folder + L"\\"), 0u);

        std::wstring expected = found ? folder + L"\\" + c.loaded + L"\\ToolDemoRes.dll" : L"";
        // With nothing found, both sides are empty and this says nothing; the message and the
        // registration below cover that row.
        EXPECT_EQ(found ? doc[L"loaded"].text : L"", expected);
        // The same arguments through the manager in this process. A search order changed on one
        // side alone would show up here.
        EXPECT_EQ(RegisteredPath(folder, L"ToolDemo", c.culture, c.ui, c.fallback), expected);
        if (!found) {
            // Asserted before the item is read; the message names the DLL file and not the key.
            ASSERT_EQ(doc[L"messages"].items.size(), 1u);
            EXPECT_EQ(doc[L"messages"].items[0].text, L"ToolDemoRes.dll not found.");
        }
    }
}

// The text after "string 1000" is the German one, so it came from the DLL named in the loaded line
// and not from the fallback.
TEST(KelRmTool, ResolveLoadsAStringThroughTheManager)
{
    ToolRun run = RunKelrm(
        {L"resolve", L"--folder", Fixture(L"complete"), L"--base", L"ToolDemo", L"--ui", L"de-DE", L"--id", L"1000"});
    EXPECT_EQ(run.exitCode, 0u) << Narrow(run.err);
    EXPECT_TRUE(Contains(run.out, L"\nloaded: " + Fixture(L"complete\\de-DE\\ToolDemoRes.dll") + L"\n"))
        << Narrow(run.out);
    EXPECT_TRUE(Contains(run.out, L"\nstring 1000: \"\u00D6ffnen\"\n")) << Narrow(run.out);
    // The table line repeats the step, the culture, the outcome and the path that the JSON
    // document gives as fields.
    EXPECT_TRUE(
        Contains(run.out, L"\nui         de-DE     found    " + Fixture(L"complete\\de-DE\\ToolDemoRes.dll") + L"\n"));

    // A culture name turns into a folder name below --folder, so a value with path parts is
    // refused as a usage error and is not searched for and reported as missing.
    for (const wchar_t* bad : {L"--ui", L"--culture", L"--fallback"}) {
        ToolRun rejected =
            RunKelrm({L"resolve", L"--folder", Fixture(L"complete"), L"--base", L"ToolDemo", bad, L"..\\x"});
        EXPECT_EQ(rejected.exitCode, 2u);
        EXPECT_TRUE(Contains(rejected.err, L"is not a culture name")) << Narrow(rejected.err);
    }
}

// The copy has to work for the manager like a real translation, under a culture folder of its own.
TEST(KelRmTool, PseudoCopyLoadsThroughTheManagerAsACulture)
{
    TempFolder temp;
    temp.MakeFolder(L"qps-ploc");
    ASSERT_EQ(RunKelrm({L"pseudo", Fixture(L"complete\\en-US\\ToolDemoRes.dll"), L"--out",
                        temp / L"qps-ploc\\ToolDemoRes.dll"})
                  .exitCode,
              0u);
    // No en-US folder exists here, so the pseudo copy is the one DLL that the search can find.
    ToolRun run = RunKelrm({L"resolve", L"--folder", temp.Path(), L"--base", L"ToolDemo", L"--ui", L"qps-ploc", L"--id",
                            L"1000", L"--json"});
    EXPECT_EQ(run.exitCode, 0u) << Narrow(run.err);
    KelRmJson doc = KelRmJson::Parse(run.out);
    EXPECT_EQ(doc[L"loaded"].text, temp / L"qps-ploc\\ToolDemoRes.dll");
    // Without --expand a text grows by its length: four letters by 100 %.
    EXPECT_EQ(doc[L"string"][L"text"].text, L"[\u00D6\u00FE\u00E9\u00F1~~~~]");
}

// --- errors ---------------------------------------------------------------------

TEST(KelRmTool, ErrorsNameTheFileAndTheReasonAndExitTwo)
{
    // One folder serves all the rows, which lets the check at the end speak for the whole table.
    TempFolder temp;
    const std::wstring missing = temp / L"NoSuchRes.dll";
    const std::wstring good = Fixture(L"complete\\en-US\\ToolDemoRes.dll");
    // The rows use the paths declared above. The message is a part of standard error and, for file
    // errors, starts with the path, so naming the wrong file fails the row.
    struct Case
    {
        std::vector<std::wstring> args;
        std::wstring message;
    } cases[] = {
        {{L"strings", missing}, missing + L": file not found"},
        {{L"strings", Fixture(L"NotAnImage.dll")}, Fixture(L"NotAnImage.dll") + L": not a PE image"},
        {{L"strings", Fixture(L"NoStringsRes.dll")}, Fixture(L"NoStringsRes.dll") + L": has no string table"},
        {{L"strings", temp.Path()}, temp.Path() + L": is a folder"},
        {{L"pseudo", Fixture(L"NoStringsRes.dll"), L"--out", temp / L"x.dll"},
         Fixture(L"NoStringsRes.dll") + L": has no string table"},
        {{L"pseudo", missing, L"--out", temp / L"x.dll"}, missing + L": file not found"},
        {{L"pseudo", good, L"--out", temp / L"none\\x.dll"}, temp / L"none\\x.dll" + L": cannot be written"},
        {{L"pseudo", good, L"--out", temp.Path()}, temp.Path() + L": is a folder"},
        {{L"coverage", L"--folder", temp / L"none", L"--base", L"ToolDemo"}, temp / L"none" + L": folder not found"},
        {{L"coverage", L"--folder", Fixture(L"complete"), L"--base", L"ToolDemo", L"--reference", L"fr-FR"},
         Fixture(L"complete\\fr-FR\\ToolDemoRes.dll") + L": file not found"},
        // Usage errors.
        {{L"strings"}, L"missing the DLL to read"},
        {{L"strings", good, good}, L"unexpected argument"},
        {{L"strings", good, L"--jsn"}, L"unknown option --jsn"},
        {{L"pseudo", good}, L"option --out is required"},
        {{L"pseudo", good, L"--out", temp / L"x.dll", L"--expand", L"-5"}, L"option --expand takes a whole number"},
        {{L"coverage", L"--folder", Fixture(L"complete")}, L"option --base is required"},
    };
    for (const Case& c : cases) {
        // The row that runs strings without a file has a single argument, so the second is looked
        // at only if it is there.
        SCOPED_TRACE(Narrow(c.args[0] + L" " + (c.args.size() > 1 ? c.args[1] : L"")));
        ToolRun run = RunKelrm(c.args);
        EXPECT_EQ(run.exitCode, 2u);
        EXPECT_TRUE(Contains(run.err, c.message)) << Narrow(run.err);
        // Errors go to standard error alone, so a program reading the output does not receive half
        // a result.
        EXPECT_TRUE(run.out.empty()) << Narrow(run.out);
    }
    // Also covers the pseudo rows whose target could have been written: a bad source or a bad
    // --expand must be noticed before a file is left behind.
    EXPECT_TRUE(temp.Names().empty()) << "nothing written";
}

}  // namespace
