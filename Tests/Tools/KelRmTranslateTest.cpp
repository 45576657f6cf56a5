// kelrm's translation loop and command-line conventions as users meet them:
// export, import and diff on the fixtures, files that must not be written
// over, what coverage flags about languages and folders.
#include "KelRmTestJson.h"
#include "KelRmToolRun.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

namespace {

// The same file by another spelling: other case, forward slashes, a "." step.
std::wstring OtherSpelling(const std::wstring& path)
{
    // The path must hold at least one backslash, since the split is made at the last one.
    // C:\t\de.po first becomes C:\t\.\de.po and ends as C:/T/./DE.PO: another string, but the same
    // file on Windows, where names ignore case by default.
    std::wstring out;
    size_t slash = path.find_last_of(L'\\');
    out = path.substr(0, slash) + L"\\.\\" + path.substr(slash + 1);
    for (wchar_t& ch : out) {
        // Only a to z are raised; digits, accented letters and the rest stay as they are, so no
        // locale rules come into it.
        if (ch == L'\\')
            ch = L'/';
        else if (ch >= L'a' && ch <= L'z')
            ch = static_cast<wchar_t>(ch - L'a' + L'A');
    }
    return out;
}

// Relative to the fixtures, so each use goes through Fixture(). The double backslash before the
// file name is what OtherSpelling needs once this is a full path.
const std::wstring kReference = L"complete\\en-US\\ToolDemoRes.dll";

TEST(KelRmConventions, VersionHelpAndTheEndOfOptions)
{
    ToolRun version = RunKelrm({L"--version"});
    EXPECT_EQ(version.exitCode, 0u);
    // rfind with position 0 can match only at the start, which makes it a prefix test: the version
    // text after the name is free to change.
    EXPECT_EQ(version.out.rfind(L"kelrm ", 0), 0u) << Narrow(version.out);
    for (const wchar_t* command : {L"export", L"import", L"diff"}) {
        ToolRun help = RunKelrm({command, L"--help"});
        EXPECT_EQ(help.exitCode, 0u);
        EXPECT_EQ(help.out.rfind(std::wstring(L"usage: kelrm ") + command, 0), 0u) << Narrow(help.out);
    }
    // After "--" everything is a file, even a name that looks like an option.
    ToolRun dashed = RunKelrm({L"strings", L"--", L"--json"});
    // Exit code 2 with the name in the message shows that --json was looked up as a file here,
    // though diff and coverage take it as an option.
    EXPECT_EQ(dashed.exitCode, 2u);
    EXPECT_TRUE(Contains(dashed.err, L"--json: file not found")) << Narrow(dashed.err);
    ToolRun plain = RunKelrm({L"strings", L"--", Fixture(kReference)});
    EXPECT_EQ(plain.exitCode, 0u);
    // The columns are id, length and text: id 1000 is "Open", 4 characters long. The spacing is
    // part of the expectation.
    EXPECT_TRUE(Contains(plain.out, L"  1000       4  Open\n"));
}

TEST(KelRmConventions, PseudoAndImportNeverWriteOverTheirInput)
{
    // The test works on a copy of the fixture, because the runs below aim their output at their
    // own input and would damage a shared file if one were let through.
    TempFolder temp;
    std::wstring dll = temp / L"ToolDemoRes.dll";
    ASSERT_TRUE(CopyFileW(Fixture(kReference).c_str(), dll.c_str(), FALSE));
    std::wstring po = temp / L"de.po";
    ASSERT_EQ(RunKelrm({L"export", dll, L"--language", L"de-DE", L"--po", L"--out", po}).exitCode, 0u);
    const std::string dllBefore = ReadBytes(dll);
    const std::string poBefore = ReadBytes(po);

    // Each row names as output a file it also reads, spelled differently, so comparing the path
    // strings would not catch it. The third row aims at the PO and the second at the template, as
    // import has two inputs. --out comes last in each row because the trace below prints
    // args.back().
    const std::vector<std::vector<std::wstring>> runs = {
        {L"pseudo", dll, L"--out", OtherSpelling(dll)},
        {L"import", po, L"--template", dll, L"--out", OtherSpelling(dll)},
        {L"import", po, L"--template", dll, L"--out", OtherSpelling(po)},
        {L"export", dll, L"--language", L"de-DE", L"--po", L"--out", OtherSpelling(dll)},
    };
    for (const std::vector<std::wstring>& args : runs) {
        SCOPED_TRACE(Narrow(args.back()));
        ToolRun run = RunKelrm(args);
        EXPECT_EQ(run.exitCode, 2u);
        EXPECT_TRUE(Contains(run.err, L"is the input file")) << Narrow(run.err);
    }
    // An exit code alone would not show a file that was truncated before the refusal, so the bytes
    // are compared with those read before the loop.
    EXPECT_EQ(ReadBytes(dll), dllBefore);
    EXPECT_EQ(ReadBytes(po), poBefore);
    // The two names are the copied DLL and de.po. A third would be something a refused run left
    // behind.
    EXPECT_EQ(temp.Names().size(), 2u) << "no temporary file left";
}

TEST(KelRmConventions, QuietLeavesOnlyTheAnswer)
{
    TempFolder temp;
    ToolRun loud = RunKelrm({L"pseudo", Fixture(kReference), L"--out", temp / L"a.dll"});
    EXPECT_TRUE(Contains(loud.out, L"pseudo: 7 strings")) << Narrow(loud.out);
    // The second run writes to b.dll, so the two runs differ only in their output name and
    // --quiet. With the answer in a file, both streams must be empty.
    ToolRun quiet = RunKelrm({L"pseudo", Fixture(kReference), L"--out", temp / L"b.dll", L"--quiet"});
    EXPECT_EQ(quiet.exitCode, 0u);
    EXPECT_TRUE(quiet.out.empty() && quiet.err.empty()) << Narrow(quiet.out + quiet.err);
}

TEST(KelRmImport, KeepsEveryOtherResourceAndStoresOnlyTheTranslationsLanguage)
{
    TempFolder temp;
    std::wstring po = temp / L"fr.po";
    std::wstring out = temp / L"TrickyRes.dll";
    // The PO comes straight from export with nothing filled in, so the import below must count all
    // 8 strings as untranslated and write the reference text for them.
    ASSERT_EQ(RunKelrm({L"export", Fixture(L"Tricky.dll"), L"--language", L"fr-FR", L"--po", L"--out", po}).exitCode,
              0u);
    const std::string templateBefore = ReadBytes(Fixture(L"Tricky.dll"));
    ToolRun run = RunKelrm({L"import", po, L"--template", Fixture(L"Tricky.dll"), L"--out", out});
    ASSERT_EQ(run.exitCode, 0u) << Narrow(run.err);
    EXPECT_TRUE(Contains(run.out, L"8 strings in fr-FR (0 translated, 0 to review, 0 with a changed source, "
                                  L"8 untranslated, as the reference text)"))
        << Narrow(run.out);
    EXPECT_EQ(ReadBytes(Fixture(L"Tricky.dll")), templateBefore) << "the template is never changed";
    EXPECT_EQ(temp.Names().size(), 2u) << "no temporary file left";

    // Loading as a data file maps the DLL without running any of its code, which is enough to look
    // up resources.
    HMODULE module = LoadLibraryExW(out.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    ASSERT_NE(module, nullptr);
    HRSRC data = FindResourceW(module, MAKEINTRESOURCEW(1), RT_RCDATA);
    ASSERT_NE(data, nullptr) << "RCDATA kept";
    // Resource data carries no terminating null to rely on, so the length is given: "kept as it
    // is" is 13 characters. The std::string copies them before the module is freed.
    EXPECT_EQ(std::string(static_cast<const char*>(LockResource(LoadResource(module, data))), 13), "kept as it is");
    EXPECT_NE(FindResourceW(module, MAKEINTRESOURCEW(1), RT_VERSION), nullptr) << "version kept";
    // The language is named here because a plain FindResourceW would let the loader choose one and
    // could not tell the English table from the French. Note the argument order: type before name,
    // the reverse of FindResourceW. String block 1 holds ids 0 to 15.
    EXPECT_EQ(FindResourceExW(module, RT_STRING, MAKEINTRESOURCEW(1), MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US)),
              nullptr)
        << "the template's own tables are gone";
    EXPECT_NE(FindResourceExW(module, RT_STRING, MAKEINTRESOURCEW(1), MAKELANGID(LANG_FRENCH, SUBLANG_FRENCH)),
              nullptr);
    // The lookups must be finished by now, as their handles point into the mapping. While it is
    // mapped, Windows also refuses to delete the file.
    FreeLibrary(module);
    EXPECT_EQ(ToolStrings(out), ToolStrings(Fixture(L"Tricky.dll")));
}

TEST(KelRmImport, SaysWhatItDropsOfAMultiLanguageTemplateOrKeepsIt)
{
    // German first, English what the loader picks: the translation is made from the English.
    TempFolder temp;
    const std::wstring multi = Fixture(L"DialogsMulti.dll");
    const std::wstring po = temp / L"fr.po";
    ASSERT_EQ(RunKelrm({L"export", multi, L"--language", L"fr-FR", L"--po", L"--out", po}).exitCode, 0u);

    const std::wstring dropped = temp / L"dropped.dll";
    ToolRun run = RunKelrm({L"import", po, L"--template", multi, L"--out", dropped});
    ASSERT_EQ(run.exitCode, 0u) << Narrow(run.err);
    // Only German counts as another language here: the English texts are the source that the
    // French ones replace. The run below with --keep-languages reports two, as English then stays
    // as well.
    EXPECT_TRUE(Contains(run.out, L"; 3 string tables and resources with texts in 1 other languages (de-DE) left out "
                                  L"(--keep-languages keeps them)"))
        << Narrow(run.out);
    // Exit code 2 means texts found no German to list, which confirms the message against the DLL
    // itself.
    EXPECT_EQ(RunKelrm({L"texts", dropped, L"--language", L"de-DE"}).exitCode, 2u);

    const std::wstring kept = temp / L"kept.dll";
    run = RunKelrm({L"import", po, L"--template", multi, L"--out", kept, L"--keep-languages"});
    ASSERT_EQ(run.exitCode, 0u) << Narrow(run.err);
    EXPECT_TRUE(Contains(run.out, L"in 2 other languages (de-DE, en-US) kept (--keep-languages)")) << Narrow(run.out);
    ToolRun german = RunKelrm({L"texts", kept, L"--language", L"de-DE"});
    EXPECT_EQ(german.exitCode, 0u) << Narrow(german.err);
    for (const wchar_t* text : {L"Optionen", L"&Datei", L"&Ordner:"})
        EXPECT_TRUE(Contains(german.out, text)) << Narrow(german.out);
    ToolRun french = RunKelrm({L"texts", kept, L"--language", L"fr-FR"});
    EXPECT_EQ(french.exitCode, 0u) << Narrow(french.err);
    // The PO is untranslated, so the French texts are the reference's. "Options" tells the English
    // source from the German one, since "Optionen" does not contain it.
    EXPECT_TRUE(Contains(french.out, L"Options")) << Narrow(french.out);
}

TEST(KelRmImport, NamesEachTranslationOfAChangedSource)
{
    TempFolder temp;
    const std::wstring po = temp / L"de.po";
    // The msgid must equal the template's text for a translation to be used. Id 1000 matches
    // "Open"; id 1004 does not match, so its translation is set aside. Language is written de_DE,
    // with an underscore, as PO files do.
    ASSERT_TRUE(WriteBytes(po, "msgid \"\"\nmsgstr \"\"\n\"Language: de_DE\\n\"\n\n"
                               "msgctxt \"1000\"\nmsgid \"Open\"\nmsgstr \"Offnen\"\n\n"
                               "msgctxt \"1004\"\nmsgid \"Progress: 50% done\"\nmsgstr \"Fortschritt: 50%\"\n"));
    ToolRun run = RunKelrm({L"import", po, L"--template", Fixture(kReference), L"--out", temp / L"de.dll"});
    ASSERT_EQ(run.exitCode, 0u) << Narrow(run.err);
    EXPECT_TRUE(Contains(run.out, L"1 translated, 0 to review, 1 with a changed source")) << Narrow(run.out);
    EXPECT_TRUE(Contains(run.err, po + L": line 9: id 1004: translated from a source that is no longer the "
                                       L"reference's (\"Progress: 50% done\"): the reference text is written"))
        << Narrow(run.err);
    EXPECT_FALSE(Contains(run.err, L"id 1000")) << Narrow(run.err);

    // Another DLL's file whose ids meet this one's: not one text where the
    // template has it, so nothing is written unless forced.
    const std::wstring other = temp / L"other.po";
    ASSERT_TRUE(WriteBytes(other, "msgid \"\"\nmsgstr \"\"\n\"Language: de_DE\\n\"\n\n"
                                  "msgctxt \"1000\"\nmsgid \"Close\"\nmsgstr \"Schliessen\"\n\n"
                                  "msgctxt \"1004\"\nmsgid \"Exit\"\nmsgstr \"Beenden\"\n"));
    run = RunKelrm({L"import", other, L"--template", Fixture(kReference), L"--out", temp / L"other.dll"});
    // One stale entry beside a good one was only a warning with exit code 0; here both entries are
    // stale, so the import fails with 1.
    EXPECT_EQ(run.exitCode, 1u) << Narrow(run.err);
    EXPECT_TRUE(Contains(run.err, other + L": none of its 2 entries has the template's text at its place"))
        << Narrow(run.err);
    EXPECT_FALSE(Exists(temp / L"other.dll"));
    run = RunKelrm({L"import", other, L"--template", Fixture(kReference), L"--out", temp / L"other.dll", L"--force"});
    EXPECT_EQ(run.exitCode, 0u) << Narrow(run.err);
}

TEST(KelRmImport, RefusesWhatCannotBeBuilt)
{
    TempFolder temp;
    // The lambda returns the path, so it has to use EXPECT_TRUE: a failing ASSERT_TRUE does a
    // plain return, which does not compile in a function with a result.
    auto write = [&](const wchar_t* name, const std::string& text) {
        std::wstring path = temp / name;
        EXPECT_TRUE(WriteBytes(path, text));
        return path;
    };
    const std::wstring ref = Fixture(kReference);
    std::wstring noLanguage = write(L"nolang.po", "msgctxt \"1000\"\nmsgid \"Open\"\nmsgstr \"Auf\"\n");
    std::wstring badLanguage =
        write(L"badlang.po", "msgid \"\"\nmsgstr \"Language: xx_Nowhere\\n\"\n\nmsgctxt \"1000\"\nmsgid \"Open\"\nmsgstr \"Auf\"\n");
    std::wstring neither = write(L"neither.txt", "hello");
    // The message is a fragment searched for in the error output, so each row must fail for its
    // own reason. The --untranslated row also uses the PO without a language, yet the complaint
    // about the option is what must appear.
    struct Case
    {
        std::vector<std::wstring> args;
        std::wstring message;
    } cases[] = {
        {{L"import", noLanguage, L"--template", ref, L"--out", temp / L"o.dll"}, L"names no language"},
        {{L"import", badLanguage, L"--template", ref, L"--out", temp / L"o.dll"}, L"'xx-Nowhere' is not a culture name"},
        {{L"import", neither, L"--template", ref, L"--out", temp / L"o.dll"}, L"neither a PO nor an XLIFF file"},
        {{L"import", noLanguage, L"--template", ref, L"--out", temp / L"o.dll", L"--untranslated", L"drop"},
         L"option --untranslated takes"},
        {{L"export", ref, L"--language", L"de-DE", L"--out", temp / L"o.po"}, L"give one of --po and --xliff"},
        {{L"export", ref, L"--language", L"xx-Nowhere", L"--po", L"--out", temp / L"o.po"}, L"is not a culture name"},
        {{L"diff", ref}, L"missing the OLD and NEW"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Narrow(c.message));
        ToolRun run = RunKelrm(c.args);
        EXPECT_EQ(run.exitCode, 2u);
        EXPECT_TRUE(Contains(run.err, c.message)) << Narrow(run.err);
    }
    // The rows share these two output names, so one check for each after the loop covers them all.
    EXPECT_FALSE(Exists(temp / L"o.dll"));
    EXPECT_FALSE(Exists(temp / L"o.po"));
    // A text longer than a table entry holds cannot be stored, --force or not.
    std::wstring tooLong = write(L"long.po", "msgid \"\"\nmsgstr \"Language: de_DE\\n\"\n\nmsgctxt \"1000\"\nmsgid \"Open\"\nmsgstr \"" +
                                                 std::string(70000, 'x') + "\"\n");
    // A string table entry stores its length in 16 bits, at most 65535 units. Each x is one UTF-16
    // unit, so 70000 cannot fit, and --force has no say in it.
    ToolRun longRun = RunKelrm({L"import", tooLong, L"--template", ref, L"--out", temp / L"o.dll", L"--force"});
    EXPECT_EQ(longRun.exitCode, 1u);
    EXPECT_TRUE(Contains(longRun.err, L"id 1000: 70000 UTF-16 units, more than a table entry holds")) << Narrow(longRun.err);
    EXPECT_FALSE(Exists(temp / L"o.dll"));
    // --language names what the file does not.
    ToolRun given = RunKelrm({L"import", noLanguage, L"--template", ref, L"--out", temp / L"o.dll", L"--language", L"de-DE"});
    // This is the same PO that was refused above for naming no language, so the option alone makes
    // the difference. It is the first run here to write o.dll and must stay after the checks that
    // the file does not exist.
    EXPECT_EQ(given.exitCode, 0u) << Narrow(given.err);
    EXPECT_EQ(ToolStrings(temp / L"o.dll")[1000], L"Auf");
}

TEST(KelRmDiff, AddedRemovedAndChangedIdsOfTwoDllsAndTwoFolders)
{
    // The exit code follows the usual diff habit: 0 for no difference, 1 for differences, and 2
    // for a command line that cannot be used, as in the test above.
    ToolRun same = RunKelrm({L"diff", Fixture(kReference), Fixture(kReference)});
    EXPECT_EQ(same.exitCode, 0u);
    EXPECT_TRUE(Contains(same.out, L"diff: 0 added, 0 removed, 0 changed\n")) << Narrow(same.out);

    ToolRun run = RunKelrm({L"diff", Fixture(L"ToolDemo.old.dll"), Fixture(kReference), L"--json"});
    EXPECT_EQ(run.exitCode, 1u) << Narrow(run.err);
    KelRmJson doc = KelRmJson::Parse(run.out);
    EXPECT_EQ(doc[L"added"].number, 2);
    EXPECT_EQ(doc[L"changed"].number, 1);
    EXPECT_EQ(doc[L"removed"].number, 0);
    // 2 added and 1 changed make 3 entries. This has to be an ASSERT, because the lines below
    // index into the list; the order, 1001 before 1003, is checked too.
    ASSERT_EQ(doc[L"changes"].items.size(), 3u);
    const KelRmJson& changed = doc[L"changes"].items[0];
    EXPECT_EQ(changed[L"change"].text, L"changed");
    EXPECT_EQ(changed[L"id"].number, 1001);
    EXPECT_EQ(changed[L"old"].text, L"%1!d! files copied.");
    EXPECT_EQ(changed[L"new"].text, L"%1!d! files copied to %2.");
    EXPECT_EQ(doc[L"changes"].items[1][L"id"].number, 1003);

    // The same pair the other way round: id 2000, which only the newer DLL has, turns from added
    // to removed, and the old and new texts of 1001 swap sides.
    ToolRun table = RunKelrm({L"diff", Fixture(kReference), Fixture(L"ToolDemo.old.dll")});
    EXPECT_EQ(table.exitCode, 1u);
    EXPECT_TRUE(Contains(table.out, L"removed 2000  \"Last%n\"\n")) << Narrow(table.out);
    EXPECT_TRUE(Contains(table.out, L"changed 1001  \"%1!d! files copied to %2.\" -> \"%1!d! files copied.\"\n"));

    // Folders: complete has de-DE, langs has ja-JP instead; en-US is the same in both.
    ToolRun folders = RunKelrm({L"diff", Fixture(L"complete"), Fixture(L"langs"), L"--base", L"ToolDemo"});
    EXPECT_EQ(folders.exitCode, 1u) << Narrow(folders.err);
    EXPECT_TRUE(Contains(folders.out, L"de-DE  removed culture")) << Narrow(folders.out);
    EXPECT_TRUE(Contains(folders.out, L"ja-JP  added culture"));
    // The string counts are all zero, yet the exit code is 1: a culture present on one side only
    // is a difference too. The 2 are de-DE and ja-JP.
    EXPECT_TRUE(Contains(folders.out, L"diff: 0 added, 0 removed, 0 changed; 2 cultures added or removed\n"));
}

TEST(KelRmCoverage, LanguagesFoldersThatAreNoCultureAndFoldersForDlls)
{
    ToolRun run = RunKelrm({L"coverage", L"--folder", Fixture(L"langs"), L"--base", L"ToolDemo", L"--json"});
    EXPECT_EQ(run.exitCode, 1u) << Narrow(run.err);
    KelRmJson doc = KelRmJson::Parse(run.out);
    ASSERT_EQ(doc[L"cultures"].items.size(), 2u);
    const KelRmJson& ja = doc[L"cultures"].items[0];
    EXPECT_EQ(ja[L"culture"].text, L"ja-JP");
    // The DLL in the ja-JP folder has its string tables in German, and that mismatch between
    // folder and content is what languages lists.
    ASSERT_EQ(ja[L"languages"].items.size(), 1u);
    EXPECT_EQ(ja[L"languages"].items[0].text, L"de-DE");
    const KelRmJson& ko = doc[L"cultures"].items[1];
    EXPECT_EQ(ko[L"culture"].text, L"ko-KR");
    // For ko-KR a folder stands where the DLL should be. It becomes an error on that culture's own
    // entry, and the rest of the report is still made.
    EXPECT_TRUE(Contains(ko[L"error"].text, L"is a folder")) << Narrow(ko[L"error"].text);
    ASSERT_EQ(doc[L"skipped"].items.size(), 1u);
    EXPECT_EQ(doc[L"skipped"].items[0].text, L"backup");

    ToolRun table = RunKelrm({L"coverage", L"--folder", Fixture(L"langs"), L"--base", L"ToolDemo"});
    // Without --json the same findings must be readable in the table, along with the reason backup
    // was skipped.
    EXPECT_TRUE(Contains(table.out, L"ja-JP    language de-DE (string tables not in ja-JP)\n")) << Narrow(table.out);
    EXPECT_TRUE(Contains(table.out, L"skipped  backup (not a culture name)\n"));
}

TEST(KelRmStrings, OneLanguageOfAMultiLanguageDll)
{
    std::wstring multi = Fixture(L"Multi.dll");
    ToolRun de = RunKelrm({L"strings", multi, L"--language", L"de-DE"});
    EXPECT_EQ(de.exitCode, 0u);
    EXPECT_TRUE(Contains(de.out, L"  1001       9  Schlie\u00dfen\n")) << Narrow(de.out);
    // A language may also be given as a hexadecimal LANGID; 0x0409 is en-US.
    ToolRun en = RunKelrm({L"strings", multi, L"--language", L"0x0409"});
    EXPECT_TRUE(Contains(en.out, L"  1001       5  Close\n")) << Narrow(en.out);
    ToolRun fr = RunKelrm({L"strings", multi, L"--language", L"fr-FR"});
    // A language the DLL lacks is an error that names the ones it has, not a silent switch to one
    // of them.
    EXPECT_EQ(fr.exitCode, 2u);
    EXPECT_TRUE(Contains(fr.err, L"has no strings in fr-FR (its tables are in de-DE, en-US)")) << Narrow(fr.err);
}

TEST(KelRmExport, SaysWhatUtf8CannotCarry)
{
    TempFolder temp;
    ToolRun run = RunKelrm({L"export", Fixture(L"Multi.dll"), L"--language", L"de-DE", L"--po", L"--out", temp / L"m.po"});
    EXPECT_EQ(run.exitCode, 0u) << Narrow(run.err);
    // A lone surrogate has no UTF-8 form, so the replacement character is written and the loss
    // reported. The export still succeeds with exit code 0.
    EXPECT_TRUE(Contains(run.err, L"id 1002: half a surrogate pair, written as U+FFFD")) << Narrow(run.err);
    // Id 1001 holds a sharp s, which is outside ASCII but which UTF-8 can carry, so it must not be
    // reported.
    EXPECT_FALSE(Contains(run.err, L"id 1001")) << Narrow(run.err);
}

}  // namespace
