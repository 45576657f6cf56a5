// The record a written DLL carries of what it was made from: its form, what
// the commands decide from it on plain data, and the translation loop with
// kelrm.exe as users run it when the reference moves on after an import.
#include "KelRmTestJson.h"
#include "KelRmToolRun.h"

#include <Decisions/KelRmTextStates.h>
#include <Formats/KelRmTranslationFile.h>
#include <Image/KelRmSourceRecord.h>
#include <Text/KelRmToolText.h>

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

KelRmSourceRecord SampleRecord()
{
    KelRmSourceRecord record;
    record.referenceFile = L"XRes.dll";
    record.referenceVersion = L"7.1.0";
    record.referenceCulture = L"en-US";
    record.Add(L"1", KelTextState::Translated, L"Ready");
    record.Add(L"2", KelTextState::Untranslated, L"%1!d! files");
    record.Add(L"dialog 100 caption", KelTextState::Fuzzy, L"Options");
    record.Add(L"menu 200 item 40001", KelTextState::Pseudo, L"&Open...\tCtrl+O");
    record.Add(L"menu 200 item 40002", KelTextState::Translated, L"");
    return record;
}

TEST(KelRmSourceRecord, ComesBackAsWrittenAndEveryCutOfItIsRefused)
{
    const KelRmSourceRecord record = SampleRecord();
    const KelRmBytes bytes = KelRmBuildSourceRecord(record);
    KelRmSourceRecord back = KelRmParseSourceRecord(bytes.data(), bytes.size());
    EXPECT_EQ(Narrow(back.referenceFile), "XRes.dll");
    EXPECT_EQ(Narrow(back.referenceVersion), "7.1.0");
    EXPECT_EQ(Narrow(back.referenceCulture), "en-US");
    ASSERT_EQ(back.texts.size(), record.texts.size());
    for (size_t i = 0; i < record.texts.size(); ++i) {
        SCOPED_TRACE(Narrow(record.texts[i].name));
        EXPECT_EQ(back.texts[i].name, record.texts[i].name);
        EXPECT_EQ(back.texts[i].state, record.texts[i].state);
        EXPECT_EQ(back.texts[i].source, record.texts[i].source);
        EXPECT_EQ(back.texts[i].hash, KelSourceTextHash(record.texts[i].source.data(), record.texts[i].source.size()));
    }
    // The hash is of the UTF-16 units, whatever the machine: a fixed value.
    EXPECT_EQ(KelSourceTextHash(L"", 0), 14695981039346656037ull);
    EXPECT_NE(KelSourceTextHash(L"Ready", 5), KelSourceTextHash(L"ready", 5));

    // Every shorter prefix, a state out of range and a count past the data: refused, never read past.
    for (size_t size = 0; size < bytes.size(); ++size) {
        KelRmBytes cut(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(size));
        EXPECT_THROW(KelRmParseSourceRecord(cut.data(), cut.size()), KelRmToolError) << "cut at " << size;
    }
    KelRmBytes more = bytes;
    more[8 + 2 + 16 + 2 + 10 + 2 + 10] += 1;  // the count of texts, one more than there are
    EXPECT_THROW(KelRmParseSourceRecord(more.data(), more.size()), KelRmToolError);
    KelRmBytes state = bytes;
    const size_t firstState = 8 + 2 + 16 + 2 + 10 + 2 + 10 + 4 + 2 + 2;
    state[firstState] = 9;
    EXPECT_THROW(KelRmParseSourceRecord(state.data(), state.size()), KelRmToolError);
}

TEST(KelRmSourceRecord, DecidesStaleAndUntranslatedTextsAndWhatExportWrites)
{
    const KelRmSourceRecord record = SampleRecord();
    // Today's reference: 1 and the menu item reworded, 2 and the caption too
    // (kept in English: untranslated, not stale), item 40002 gone.
    const std::map<std::wstring, std::wstring> reference = {{L"1", L"Ready to connect"},
                                                            {L"2", L"%1!d! files found"},
                                                            {L"dialog 100 caption", L"Options"},
                                                            {L"menu 200 item 40001", L"&Open a file...\tCtrl+O"},
                                                            {L"3", L"New since"}};
    KelRmRecordJudgement judged = KelRmJudgeRecord(record, reference);
    ASSERT_EQ(judged.stale.size(), 2u);
    EXPECT_EQ(Narrow(judged.stale[0].name), "1");
    EXPECT_EQ(Narrow(judged.stale[0].was), "Ready");
    EXPECT_EQ(Narrow(judged.stale[0].now), "Ready to connect");
    EXPECT_EQ(Narrow(judged.stale[1].name), "menu 200 item 40001");
    EXPECT_EQ(judged.untranslated, (std::vector<std::wstring>{L"2", L"dialog 100 caption"}));

    // What export makes of the DLL's texts, unit by unit.
    struct Case
    {
        const wchar_t* key;
        const wchar_t* source;  // today's reference
        const wchar_t* target;  // what the DLL holds
        const char* wantTarget;
        bool wantFuzzy;
        const char* wantPrevious;
    } cases[] = {
        // Translated from a text since reworded: to review, with the old text.
        {L"1", L"Ready to connect", L"Bereit", "Bereit", true, "Ready"},
        // Kept in English, even when its English did not change: untranslated.
        {L"2", L"%1!d! files", L"%1!d! files", "", false, ""},
        {L"dialog 100 caption", L"Options", L"Options", "", false, ""},
        // A pseudo text is no translation.
        {L"menu 200 item 40001", L"&Open...\tCtrl+O", L"[&Öþéñ...]\tCtrl+O", "", false, ""},
        // Not in the record: new since the DLL was made.
        {L"3", L"New since", L"Neu", "", false, ""},
    };
    std::vector<KelRmTranslationUnit> units;
    for (const Case& c : cases) {
        KelRmTranslationUnit unit;
        unit.id = static_cast<UINT>(std::wcstoul(c.key, nullptr, 10));
        if (unit.id == 0)
            unit.context = c.key;
        unit.source = c.source;
        unit.target = c.target;
        units.push_back(unit);
    }
    KelRmApplyRecord(units, record);
    for (size_t i = 0; i < units.size(); ++i) {
        SCOPED_TRACE(Narrow(cases[i].key));
        EXPECT_EQ(Narrow(units[i].target), cases[i].wantTarget);
        EXPECT_EQ(units[i].fuzzy, cases[i].wantFuzzy);
        EXPECT_EQ(Narrow(units[i].previousSource), cases[i].wantPrevious);
    }
}

const wchar_t kReference[] = L"Dialogs.dll";
const wchar_t kNextReference[] = L"Dialogs.v2.dll";

// A translator's file for the reference: every unit translated, except
// string 2 (left untranslated) and the dialog's caption (left to review).
std::wstring TranslatedFile(const TempFolder& temp, const std::wstring& format)
{
    std::wstring file = temp / (L"de." + format);
    ToolRun run = RunKelrm({L"export", Fixture(kReference), L"--language", L"de-DE", L"--" + format, L"--out", file});
    EXPECT_EQ(run.exitCode, 0u) << Narrow(run.err);
    KelRmTranslation translation = KelRmReadTranslation(file);
    for (KelRmTranslationUnit& unit : translation.units) {
        if (unit.Key() == L"2")
            continue;
        unit.target = L"\u00DC" + unit.source;
        unit.fuzzy = unit.Key() == L"dialog 100 caption";
    }
    EXPECT_TRUE(WriteBytes(file, KelRmWriteTranslation(translation, format == L"po" ? KelRmTranslationFormat::Po
                                                                                    : KelRmTranslationFormat::Xliff)));
    return file;
}

// An application folder: en-US holds reference (the next version, say), de-DE
// the translation imported from file against the first version.
std::wstring AppFolder(TempFolder& temp, const std::wstring& file, const std::wstring& reference)
{
    std::wstring app = temp.MakeFolder(L"app");
    temp.MakeFolder(L"app\\en-US");
    temp.MakeFolder(L"app\\de-DE");
    EXPECT_TRUE(CopyFileW(Fixture(reference).c_str(), (app + L"\\en-US\\DialogsRes.dll").c_str(), FALSE));
    ToolRun run =
        RunKelrm({L"import", file, L"--template", Fixture(kReference), L"--out", app + L"\\de-DE\\DialogsRes.dll"});
    EXPECT_EQ(run.exitCode, 0u) << Narrow(run.err);
    return app;
}

TEST(KelRmStaleTexts, CoverageAndExportNameExactlyTheTextsRewordedSinceTheImport)
{
    for (const wchar_t* format : {L"po", L"xliff"}) {
        SCOPED_TRACE(Narrow(format));
        TempFolder temp;
        const std::wstring app = AppFolder(temp, TranslatedFile(temp, format), kNextReference);
        const std::wstring de = app + L"\\de-DE\\DialogsRes.dll";

        ToolRun run = RunKelrm(
            {L"coverage", L"--folder", app, L"--base", L"Dialogs", L"--untranslated", L"warn", L"--json"});
        EXPECT_EQ(run.exitCode, 0u) << Narrow(run.out) << Narrow(run.err);
        KelRmJson doc = KelRmJson::Parse(run.out);
        const KelRmJson& culture = doc[L"cultures"].items.at(0);
        EXPECT_TRUE(culture[L"recorded"].boolean);
        std::map<std::wstring, std::pair<std::wstring, std::wstring>> stale;
        for (const KelRmJson& s : culture[L"stale"].items)
            stale[s[L"name"].text] = {s[L"was"].text, s[L"now"].text};
        const std::map<std::wstring, std::pair<std::wstring, std::wstring>> wantStale = {
            {L"1", {L"Ready", L"Ready to connect"}},
            {L"dialog 100 control 1003", {L"Centered note", L"A centered note"}},
            {L"menu 200 item 40001", {L"&Open...\tCtrl+O", L"&Open a file...\tCtrl+O"}}};
        EXPECT_EQ(stale, wantStale);
        // Exactly the strings kept in English, not those that happen to read the same.
        EXPECT_EQ(culture[L"untranslated"].Ids(), (std::vector<unsigned>{2}));

        // Listed by default, failing when asked.
        ToolRun table = RunKelrm({L"coverage", L"--folder", app, L"--base", L"Dialogs"});
        EXPECT_EQ(table.exitCode, 0u) << Narrow(table.out);
        EXPECT_TRUE(Contains(table.out, L"de-DE    stale     1: was \"Ready\"  now \"Ready to connect\" (warning)\n"))
            << Narrow(table.out);
        EXPECT_TRUE(Contains(table.out, L"checks: 3 warnings (stale 3)\n")) << Narrow(table.out);
        EXPECT_EQ(RunKelrm({L"coverage", L"--folder", app, L"--base", L"Dialogs", L"--stale", L"error"}).exitCode, 1u);
        EXPECT_EQ(RunKelrm({L"coverage", L"--folder", app, L"--base", L"Dialogs", L"--stale", L"off"}).exitCode, 0u);

        // Export: the three for review with their old source, the two kept in
        // English untranslated, everything else translated as it is.
        std::wstring out = temp / (L"next." + std::wstring(format));
        run = RunKelrm({L"export", app + L"\\en-US\\DialogsRes.dll", L"--translation", de, L"--language", L"de-DE",
                        L"--" + std::wstring(format), L"--out", out});
        ASSERT_EQ(run.exitCode, 0u) << Narrow(run.err);
        EXPECT_TRUE(Contains(run.out, L"41 translated, 3 to review, 2 untranslated")) << Narrow(run.out);
        std::map<std::wstring, std::wstring> fuzzy;
        std::set<std::wstring> untranslated;
        for (const KelRmTranslationUnit& unit : KelRmReadTranslation(out).units) {
            if (unit.fuzzy)
                fuzzy[unit.Key()] = unit.target;
            else if (unit.target.empty())
                untranslated.insert(unit.Key());
        }
        EXPECT_EQ(fuzzy, (std::map<std::wstring, std::wstring>{{L"1", L"\u00DCReady"},
                                                              {L"dialog 100 control 1003", L"\u00DCCentered note"},
                                                              {L"menu 200 item 40001", L"\u00DC&Open...\tCtrl+O"}}));
        EXPECT_EQ(untranslated, (std::set<std::wstring>{L"2", L"dialog 100 caption"}));
        const std::string bytes = ReadBytes(out);
        if (std::wstring(format) == L"po") {
            EXPECT_NE(bytes.find("#, fuzzy\n#| msgid \"Ready\"\nmsgctxt \"1\"\nmsgid \"Ready to connect\"\n"),
                      std::string::npos)
                << bytes;
        } else {
            EXPECT_NE(bytes.find("<target state=\"needs-review-translation\">\xC3\x9C" "Centered note</target>"),
                      std::string::npos);
            EXPECT_NE(bytes.find("<note>the source was: Centered note</note>"), std::string::npos);
        }
        // The previous reference, given as well, agrees with the record.
        std::wstring both = temp / (L"both." + std::wstring(format));
        run = RunKelrm({L"export", app + L"\\en-US\\DialogsRes.dll", L"--translation", de, L"--language", L"de-DE",
                        L"--" + std::wstring(format), L"--out", both, L"--previous-reference", Fixture(kReference)});
        ASSERT_EQ(run.exitCode, 0u) << Narrow(run.err);
        auto marks = [](const std::wstring& path) {
            std::vector<std::wstring> m;
            for (const KelRmTranslationUnit& unit : KelRmReadTranslation(path).units)
                m.push_back(unit.Key() + L"|" + unit.target + L"|" + (unit.fuzzy ? L"fuzzy|" : L"|") +
                            unit.previousSource);
            return m;
        };
        EXPECT_EQ(marks(both), marks(out));
    }
}

TEST(KelRmStaleTexts, AnUntranslatedTextStaysUntranslatedRoundAfterRound)
{
    TempFolder temp;
    const std::wstring app = AppFolder(temp, TranslatedFile(temp, L"po"), kReference);
    const std::wstring de = app + L"\\de-DE\\DialogsRes.dll";
    const std::wstring reference = app + L"\\en-US\\DialogsRes.dll";
    // Round after round, the translator sends the file back unchanged.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        std::wstring file = temp / L"round.po";
        ToolRun run = RunKelrm({L"export", reference, L"--translation", de, L"--language", L"de-DE", L"--po", L"--out",
                                file});
        ASSERT_EQ(run.exitCode, 0u) << Narrow(run.err);
        EXPECT_TRUE(Contains(run.out, L"44 translated, 0 to review, 2 untranslated")) << Narrow(run.out);
        std::wstring next = temp / L"next.dll";
        run = RunKelrm({L"import", file, L"--template", reference, L"--out", next});
        ASSERT_EQ(run.exitCode, 0u) << Narrow(run.err);
        ASSERT_TRUE(MoveFileExW(next.c_str(), de.c_str(), MOVEFILE_REPLACE_EXISTING));
    }
    ToolRun texts = RunKelrm({L"texts", de, L"--json"});
    ASSERT_EQ(texts.exitCode, 0u) << Narrow(texts.err);
    KelRmJson doc = KelRmJson::Parse(texts.out);
    EXPECT_EQ(Narrow(doc[L"madeFrom"][L"file"].text), "DialogsRes.dll");
    EXPECT_EQ(Narrow(doc[L"madeFrom"][L"version"].text), "1.2.3.4");
    EXPECT_EQ(Narrow(doc[L"madeFrom"][L"culture"].text), "en-US");
    std::map<std::wstring, std::wstring> states;
    for (const KelRmJson& t : doc[L"texts"].items)
        states[t[L"context"].text] = t[L"state"].text;
    EXPECT_EQ(states[L"1"], L"translated");
    EXPECT_EQ(states[L"2"], L"untranslated");
    // Sent back unchanged, a text to review arrives as untranslated: the DLL kept the English.
    EXPECT_EQ(states[L"dialog 100 caption"], L"untranslated");
}

TEST(KelRmStaleTexts, TheRecordSurvivesPseudoAndASecondImportAndIsNotThereBefore)
{
    TempFolder temp;
    // pseudo records every text as pseudo, made from its input.
    std::wstring pseudo = temp / L"PseudoRes.dll";
    ASSERT_EQ(RunKelrm({L"pseudo", Fixture(kReference), L"--out", pseudo}).exitCode, 0u);
    KelRmFoundRecord found = KelRmReadSourceRecord(pseudo);
    ASSERT_TRUE(found.found);
    EXPECT_EQ(Narrow(found.record.referenceFile), "Dialogs.dll");
    EXPECT_EQ(found.record.texts.size(), 46u);
    for (const KelRmRecordedText& t : found.record.texts)
        EXPECT_EQ(t.state, KelTextState::Pseudo) << Narrow(t.name);

    // A template that carries a record of its own (an import of nothing:
    // the reference's texts, all untranslated) gives way to the new one:
    // one record, of this import.
    std::wstring empty = temp / L"empty.po";
    ASSERT_EQ(RunKelrm({L"export", Fixture(kReference), L"--language", L"de-DE", L"--po", L"--out", empty}).exitCode, 0u);
    std::wstring first = temp / L"FirstRes.dll";
    ASSERT_EQ(RunKelrm({L"import", empty, L"--template", Fixture(kReference), L"--out", first}).exitCode, 0u);
    std::wstring twice = temp / L"TwiceRes.dll";
    ToolRun run = RunKelrm({L"import", TranslatedFile(temp, L"xliff"), L"--template", first, L"--out", twice});
    ASSERT_EQ(run.exitCode, 0u) << Narrow(run.err);
    found = KelRmReadSourceRecord(twice);
    ASSERT_TRUE(found.found);
    EXPECT_EQ(Narrow(found.record.referenceFile), "FirstRes.dll");
    std::map<KelTextState, size_t> states;
    for (const KelRmRecordedText& t : found.record.texts)
        ++states[t.state];
    EXPECT_EQ(states, (std::map<KelTextState, size_t>{
                          {KelTextState::Translated, 44}, {KelTextState::Fuzzy, 1}, {KelTextState::Untranslated, 1}}));

    // A DLL without a record: every command works as before and says once that the states are unknown.
    EXPECT_FALSE(KelRmReadSourceRecord(Fixture(kReference)).found);
    ToolRun plain = RunKelrm({L"texts", Fixture(kReference)});
    EXPECT_EQ(plain.exitCode, 0u);
    EXPECT_FALSE(Contains(plain.out, L"translated")) << Narrow(plain.out);
    EXPECT_TRUE(Contains(plain.err, L"its texts' states are unknown")) << Narrow(plain.err);
    ToolRun coverage =
        RunKelrm({L"coverage", L"--folder", Fixture(L"complete"), L"--base", L"ToolDemo", L"--stale", L"warn"});
    EXPECT_EQ(coverage.exitCode, 0u) << Narrow(coverage.out);
    EXPECT_EQ(coverage.err, L"kelrm coverage: de-DE: no record of what the DLL was made from (not written by kelrm "
                            L"import or pseudo): stale texts cannot be told\n");
}

}  // namespace
