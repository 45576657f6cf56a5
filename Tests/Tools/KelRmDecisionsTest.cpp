// What the commands decide, on plain data: import's merge, export's review
// marks, diff's classification, and the culture search's candidates that
// resolve prints (the library's own list). The commands only read, call these
// and write.
#include <Decisions/KelRmDiffClassify.h>
#include <Decisions/KelRmExportReview.h>
#include <Decisions/KelRmImportMerge.h>
#include <Decisions/KelRmTranslationMemory.h>
#include <KelRmCultureCandidates.h>
#include <Text/KelRmToolText.h>

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

// Results are compared and traced as narrow text, so a failing umlaut or CJK case prints as
// characters, and expected values can be plain char literals.
std::string Narrow(const std::wstring& text)
{
    return KelRmToUtf8(text);
}

// The defaults describe an ordinary finished unit with no known line. Fields not set here, such as
// previousSource and moreNotes, keep what the type gives them; the memory test relies on moreNotes
// starting out empty.
KelRmTranslationUnit Unit(UINT id, const std::wstring& source, const std::wstring& target, bool fuzzy = false,
                          size_t line = 0)
{
    KelRmTranslationUnit unit;
    unit.id = id;
    unit.source = source;
    unit.target = target;
    unit.fuzzy = fuzzy;
    unit.line = line;
    return unit;
}

// --- the translation memory -------------------------------------------------------

TEST(KelRmDecisions, SimilarityIsOneMinusEditDistanceOverTheLongerLength)
{
    struct Case
    {
        const wchar_t* a;
        const wchar_t* b;
        int percent;
    };
    // The percentage is taken of the longer text, so "Save as" against "Save all" is 2 edits over
    // 8 characters, 100 - 25 = 75. Two empty texts have a longer length of zero, which leaves
    // nothing to divide by, and they must count as equal.
    const Case cases[] = {
        {L"Open", L"Open", 100},
        {L"", L"", 100},
        {L"Open", L"", 0},
        {L"Open file", L"Open files", 90},             // one insertion in 10
        {L"Save as", L"Save all", 75},                 // one substitution, one insertion in 8
        {L"\u4FDD\u5B58\u6587\u4EF6", L"\u4FDD\u5B58", 50},  // CJK: two deletions in 4
        {L"abc", L"xyz", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Narrow(std::wstring(c.a) + L" / " + c.b));
        // Edit distance does not depend on direction, so both orders must give the same number; an
        // implementation that divided by the length of the first text would fail one of these.
        EXPECT_EQ(KelRmSimilarity(c.a, c.b), c.percent);
        EXPECT_EQ(KelRmSimilarity(c.b, c.a), c.percent);
    }
}

TEST(KelRmDecisions, MemoryFillsExactSourcesForReviewAndNamesSimilarOnes)
{
    // Umlauts are written as escapes, so the expected texts do not depend on the encoding the
    // source file is read with.
    std::vector<KelRmTranslationUnit> file = {
        Unit(1, L"Open", L"\u00D6ffnen"),                     // translated: a memory entry
        Unit(2, L"Save", L"Sichern", true),                   // fuzzy: not one
        Unit(3, L"Close", L"Close"),                          // the source itself: not one
        Unit(4, L"Open the file", L"Die Datei \u00F6ffnen"),
        Unit(5, L"Open the files", L"Die Dateien \u00F6ffnen"),
        Unit(6, L"Open these files", L"Diese Dateien \u00F6ffnen"),
        Unit(7, L"Open the filez", L"Die Dateien \u00F6ffnen"),  // the same translation as 5: named once
    };
    std::vector<KelRmMemoryEntry> memory = KelRmMemoryOfUnits(file, L"old.po");
    // Seven units less the fuzzy 2 and the untranslated 3. Unit 7 is still an entry although it
    // repeats the translation of 5; that duplicate is dropped only when suggestions are named.
    ASSERT_EQ(memory.size(), 5u);
    // The origin is the label handed in plus the unit's id; it ends up word for word in the notes
    // checked below.
    EXPECT_EQ(memory[0].origin, L"old.po, 1");

    std::vector<KelRmTranslationUnit> units = {
        Unit(10, L"Open", L""),                  // exact: a suggestion to review
        Unit(11, L"Open", L"Aufmachen"),         // translated already: left alone
        Unit(12, L"Open the filess", L""),       // near matches, best first, at most three
        Unit(13, L"Print", L""),                 // nothing near
        Unit(14, L"Save", L""),                  // only a fuzzy entry had it
    };
    KelRmMemoryCounts counts = KelRmApplyMemory(units, memory);
    // Both counts are of units, not of notes: unit 12 receives three notes and still counts once
    // as similar. Unit 11 has an exact source in the memory but is not counted, because it already
    // has a translation.
    EXPECT_EQ(counts.exact, 1u);
    EXPECT_EQ(counts.similar, 1u);
    EXPECT_EQ(units[0].target, L"\u00D6ffnen");
    // A filled target must be fuzzy. Import leaves fuzzy units for review, so a suggestion nobody
    // has looked at cannot reach the strings by itself.
    EXPECT_TRUE(units[0].fuzzy);
    EXPECT_EQ(units[0].moreNotes, std::vector<std::wstring>({L"from the memory: old.po, 1"}));
    EXPECT_EQ(units[1].target, L"Aufmachen");
    EXPECT_FALSE(units[1].fuzzy);
    EXPECT_TRUE(units[1].moreNotes.empty());
    // A near match goes into the notes alone. The target stays empty and the unit is not fuzzy, so
    // it still counts as untranslated.
    EXPECT_TRUE(units[2].target.empty());
    EXPECT_FALSE(units[2].fuzzy);
    // The new source has 15 characters. "Open the files" is 1 edit away, 14/15 = 93.3; "Open the
    // file" is 2 away, 13/15 = 86.7; "Open these files" is 3 away over 16, 81.25. Percentages are
    // cut, not rounded, hence 86. "Open the filez" also reaches 86, but its translation has
    // already been named at 93.
    EXPECT_EQ(units[2].moreNotes,
              std::vector<std::wstring>(
                  {L"similar: \"Die Dateien \u00F6ffnen\" (93 %), source \"Open the files\", old.po, 5",
                   L"similar: \"Die Datei \u00F6ffnen\" (86 %), source \"Open the file\", old.po, 4",
                   L"similar: \"Diese Dateien \u00F6ffnen\" (81 %), source \"Open these files\", old.po, 6"}));
    EXPECT_TRUE(units[3].moreNotes.empty());
    EXPECT_TRUE(units[4].target.empty());
}

// --- import -----------------------------------------------------------------

TEST(KelRmDecisions, ImportTakesOnlyUsableTranslations)
{
    const KelRmStringMap reference = {{1, L"Open"}, {2, L"Save"}, {3, L"Close"}, {4, L"Quit"}, {5, L"Help"}};
    const std::vector<KelRmTranslationUnit> units = {
        Unit(1, L"Open", L"\u00D6ffnen"),      // translated
        Unit(2, L"Save", L"Speichern", true),  // to review
        Unit(3, L"Shut", L"Schlie\u00DFen"),   // made from an older source
        Unit(4, L"Quit", L""),                 // untranslated; 5 has no unit at all
        Unit(9, L"Gone", L"Weg"),              // an id the reference lacks
    };
    // omit decides what happens to an id without a usable translation: false puts the reference
    // text in its place, true leaves the id out of the result.
    struct Case
    {
        bool omit;
        KelRmStringMap strings;
    };
    const Case cases[] = {
        {false, {{1, L"\u00D6ffnen"}, {2, L"Save"}, {3, L"Close"}, {4, L"Quit"}, {5, L"Help"}}},
        {true, {{1, L"\u00D6ffnen"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.omit ? "omit" : "reference");
        KelRmImportMerge merge = KelRmMergeImport(reference, units, c.omit);
        EXPECT_EQ(merge.strings, c.strings);
        // The counts are the same with and without omit. The first four split the five reference
        // ids between them, 1 + 1 + 1 + 2, where missing covers both the empty target of 4 and the
        // absent unit of 5. Unit 9 stands outside that sum as unknown.
        EXPECT_EQ(merge.translated, 1u);
        EXPECT_EQ(merge.review, 1u);
        EXPECT_EQ(merge.stale, 1u);
        EXPECT_EQ(merge.missing, 2u);
        EXPECT_EQ(merge.unknown, 1u);
        EXPECT_TRUE(merge.mismatches.empty());
        // Units that are stale, fuzzy, missing or unknown do not stop an import; they merely fall
        // back or are left out.
        EXPECT_FALSE(merge.Refused(false));
    }
}

// The argument of Refused is the force switch. Forcing lets differing inserts through, but a text
// above kKelRmMaxEntry stays refused.
TEST(KelRmDecisions, ImportRefusesDifferingInsertsUnlessForcedAndOverlongTextsAlways)
{
    const KelRmStringMap reference = {{1, L"%1 files"}, {2, L"Name"}};
    struct Case
    {
        const char* what;
        std::vector<KelRmTranslationUnit> units;
        size_t mismatches;
        size_t tooLong;
        bool refused;
        bool refusedForced;
    };
    const Case cases[] = {
        {"fits", {Unit(1, L"%1 files", L"%1 Dateien"), Unit(2, L"Name", L"Name")}, 0, 0, false, false},
        {"insert lost", {Unit(1, L"%1 files", L"Dateien", false, 7)}, 1, 0, true, false},
        {"too long", {Unit(2, L"Name", std::wstring(kKelRmMaxEntry + 1, L'x'), false, 9)}, 0, 1, true, true},
        // Left for review, a broken translation is never taken, so never checked.
        {"broken but fuzzy", {Unit(1, L"%1 files", L"Dateien", true)}, 0, 0, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        KelRmImportMerge merge = KelRmMergeImport(reference, c.units, false);
        ASSERT_EQ(merge.mismatches.size(), c.mismatches);
        ASSERT_EQ(merge.tooLong.size(), c.tooLong);
        EXPECT_EQ(merge.Refused(false), c.refused);
        EXPECT_EQ(merge.Refused(true), c.refusedForced);
        // These values belong to the "insert lost" row. Another row with a mismatch would need the
        // same id, line and inserts, or its own columns in the table. The empty translation means
        // that no insert was found in "Dateien".
        if (c.mismatches != 0) {
            EXPECT_EQ(merge.mismatches[0].id, 1u);
            EXPECT_EQ(merge.mismatches[0].line, 7u);
            EXPECT_EQ(Narrow(merge.mismatches[0].reference), "%1");
            EXPECT_EQ(Narrow(merge.mismatches[0].translation), "");
        }
        // The length reported is that of the whole text, one above the limit, not a length cut
        // down to what fits.
        if (c.tooLong != 0) {
            EXPECT_EQ(merge.tooLong[0].line, 9u);
            EXPECT_EQ(merge.tooLong[0].length, kKelRmMaxEntry + 1);
        }
    }
}

TEST(KelRmDecisions, ImportTakesTheLastUnitOfAnIdGivenTwice)
{
    // Both units match the current source and neither is fuzzy, so each would be taken alone; the
    // order in the list is what decides.
    KelRmImportMerge merge =
        KelRmMergeImport({{1, L"Open"}}, {Unit(1, L"Open", L"Auf"), Unit(1, L"Open", L"\u00D6ffnen")}, false);
    EXPECT_EQ(merge.strings, (KelRmStringMap{{1, L"\u00D6ffnen"}}));
}

// --- export -----------------------------------------------------------------

TEST(KelRmDecisions, ExportMarksForReviewWhatChangedOrDoesNotFit)
{
    // Each id stands for one situation: 1 is unchanged, 2 had the source "Save" before, 3 is
    // absent from the previous reference, 4 has lost its insert and 5 has no translation.
    const KelRmStringMap reference = {{1, L"Open"}, {2, L"Save all"}, {3, L"New"}, {4, L"%1 files"}, {5, L"Help"}};
    const KelRmStringMap translation = {{1, L"\u00D6ffnen"}, {2, L"Speichern"}, {3, L"Alt"}, {4, L"Dateien"}};
    const KelRmStringMap previous = {{1, L"Open"}, {2, L"Save"}, {4, L"%1 files"}};
    struct Expected
    {
        UINT id;
        const wchar_t* target;
        bool fuzzy;
        const wchar_t* previousSource;
    };
    struct Case
    {
        const char* what;
        const KelRmStringMap* previous;
        std::vector<Expected> units;
        KelRmReviewCounts counts;
    };
    // Without the previous reference a changed source cannot be noticed, so just the lost insert
    // of 4 is marked: 3 translated, 1 fuzzy, and 5 empty. With it, 2 becomes fuzzy and keeps its
    // old source, and 3 loses "Alt", because a text under a new id was not made for this source.
    // That leaves 1 translated, 2 fuzzy and 2 empty.
    const Case cases[] = {
        {"without the previous reference",
         nullptr,
         {{1, L"\u00D6ffnen", false, L""},
          {2, L"Speichern", false, L""},
          {3, L"Alt", false, L""},
          {4, L"Dateien", true, L""},
          {5, L"", false, L""}},
         {5, 3, 1}},
        {"with it: a changed text to review, a new id untranslated",
         &previous,
         {{1, L"\u00D6ffnen", false, L""},
          {2, L"Speichern", true, L"Save"},
          {3, L"", false, L""},
          {4, L"Dateien", true, L""},
          {5, L"", false, L""}},
         {5, 1, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<KelRmTranslationUnit> units = KelRmBuildUnits(reference, translation, c.previous);
        // The loop reads the expected list by the same index, so a difference in size has to end
        // the test here. The units are expected in the order of the reference ids.
        ASSERT_EQ(units.size(), c.units.size());
        for (size_t i = 0; i < units.size(); ++i) {
            SCOPED_TRACE(units[i].id);
            EXPECT_EQ(units[i].id, c.units[i].id);
            EXPECT_EQ(units[i].source, reference.at(units[i].id));
            EXPECT_EQ(Narrow(units[i].target), Narrow(c.units[i].target));
            EXPECT_EQ(units[i].fuzzy, c.units[i].fuzzy);
            EXPECT_EQ(Narrow(units[i].previousSource), Narrow(c.units[i].previousSource));
        }
        KelRmReviewCounts counts = KelRmCountReview(units);
        EXPECT_EQ(counts.total, c.counts.total);
        EXPECT_EQ(counts.translated, c.counts.translated);
        EXPECT_EQ(counts.fuzzy, c.counts.fuzzy);
    }
}

// Inserts may change places, since a translation often needs another word order, but none may be
// lost or change its type. A line break at the start or end must be kept on its side. The limit is
// inclusive: kKelRmMaxEntry characters fit, one more does not.
TEST(KelRmDecisions, ATranslationFitsWhenInsertsAndOuterLineBreaksAgree)
{
    struct Case
    {
        const wchar_t* source;
        std::wstring translation;
        bool fits;
    };
    const Case cases[] = {
        {L"%1 of %2", L"%2 von %1", true},
        {L"%1 of %2", L"%1 von", false},
        {L"%d files", L"%d Dateien", true},
        {L"%d files", L"%s Dateien", false},
        {L"\nDone", L"\nFertig", true},
        {L"\nDone", L"Fertig", false},
        {L"Done\n", L"Fertig", false},
        {L"Done", std::wstring(kKelRmMaxEntry, L'x'), true},
        {L"Done", std::wstring(kKelRmMaxEntry + 1, L'x'), false},
    };
    for (const Case& c : cases) {
        // The overlong rows would fill the trace with thousands of x, so 20 characters of the
        // translation are enough to tell the rows apart.
        SCOPED_TRACE(Narrow(c.source) + " / " + Narrow(c.translation.substr(0, 20)));
        EXPECT_EQ(KelRmTranslationFits(c.source, c.translation), c.fits);
    }
}

// --- diff -------------------------------------------------------------------

TEST(KelRmDecisions, DiffClassifiesEveryIdOnce)
{
    using Kind = KelRmStringChange::Kind;
    struct Expected
    {
        Kind kind;
        UINT id;
        const wchar_t* oldText;
        const wchar_t* newText;
    };
    struct Case
    {
        const char* what;
        KelRmStringMap before;
        KelRmStringMap after;
        std::vector<Expected> changes;
    };
    // Changes come in order of id with the kinds mixed, not grouped by kind. An id with equal
    // texts, like 4, gives no entry, and the side that lacks an id has an empty text.
    const Case cases[] = {
        {"equal", {{1, L"a"}, {2, L"b"}}, {{1, L"a"}, {2, L"b"}}, {}},
        {"one of each",
         {{1, L"a"}, {2, L"b"}, {4, L"d"}},
         {{2, L"B"}, {3, L"c"}, {4, L"d"}},
         {{Kind::Removed, 1, L"a", L""}, {Kind::Changed, 2, L"b", L"B"}, {Kind::Added, 3, L"", L"c"}}},
        {"from nothing", {}, {{7, L"x"}}, {{Kind::Added, 7, L"", L"x"}}},
        {"to nothing", {{7, L"x"}, {8, L"y"}}, {}, {{Kind::Removed, 7, L"x", L""}, {Kind::Removed, 8, L"y", L""}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<KelRmStringChange> changes = KelRmCompareStrings(c.before, c.after);
        ASSERT_EQ(changes.size(), c.changes.size());
        for (size_t i = 0; i < changes.size(); ++i) {
            // Comparing the names instead of the enum values makes a failure say which kind was
            // found.
            EXPECT_EQ(Narrow(KelRmChangeName(changes[i].kind)), Narrow(KelRmChangeName(c.changes[i].kind)));
            EXPECT_EQ(changes[i].id, c.changes[i].id);
            EXPECT_EQ(Narrow(changes[i].oldText), Narrow(c.changes[i].oldText));
            EXPECT_EQ(Narrow(changes[i].newText), Narrow(c.changes[i].newText));
        }
    }
}

TEST(KelRmDecisions, DiffPairsCulturesByNameWithoutRegardToCase)
{
    // The results are indices into the two lists, not names. de-DE is 0 on the left and 2 on the
    // right, en-US is 2 and 0, so the pairs follow the left list. The 1 in removed means fr-FR,
    // while the 1 in added means it-IT.
    KelRmCulturePairing pairing = KelRmPairCultures({L"de-DE", L"fr-FR", L"en-US"}, {L"en-us", L"it-IT", L"de-DE"});
    EXPECT_EQ(pairing.both, (std::vector<std::pair<size_t, size_t>>{{0, 2}, {2, 0}}));
    EXPECT_EQ(pairing.removed, (std::vector<size_t>{1}));
    EXPECT_EQ(pairing.added, (std::vector<size_t>{1}));
}

// --- resolve ----------------------------------------------------------------

std::vector<KelCultureStep> Steps(const std::vector<std::pair<int, const wchar_t*>>& steps)
{
    std::vector<KelCultureStep> order;
    // The pairs are written with the reason first, as the tests read best, but KelCultureStep
    // takes the culture first, so the two are swapped here.
    for (const auto& step : steps)
        order.push_back(KelCultureStep{KelGetCulture(step.second), step.first});
    return order;
}

const char* KindName(KelRmCandidateKind kind)
{
    return kind == KelRmCandidateKind::Culture ? "culture" : kind == KelRmCandidateKind::Plain ? "plain" : "trimmed";
}

TEST(KelRmDecisions, ResolveProbesEveryStepThenThePlainNamesInTheSafeFoldersByFullPath)
{
    // After the steps come the language folder, the file name, the application's folder and the
    // system folder. The last one already ends in a backslash, and the joined path must not get a
    // second one.
    KelRmCultureCandidates list = KelRmListCultureCandidates(
        Steps({{KEL_CULTURE_REQUESTED, L"de-AT"}, {KEL_CULTURE_PARENT, L"de"}, {KEL_CULTURE_DEFAULT, L"de-DE"}}),
        L"C:\\app\\lang", L"CoreRes.dll", L"C:\\app", L"C:\\");
    struct Expected
    {
        const char* kind;
        const char* culture;
        const char* path;
    };
    // Three culture steps, then two names in two folders, make seven. Cutting the ending "Res.dll"
    // off as a unit would leave "Core"; the trim by characters also takes the e before it and
    // stops at the r, which gives "Cor".
    const Expected expected[] = {
        {"culture", "de-AT", "C:\\app\\lang\\de-AT\\CoreRes.dll"},
        {"culture", "de", "C:\\app\\lang\\de\\CoreRes.dll"},
        {"culture", "de-DE", "C:\\app\\lang\\de-DE\\CoreRes.dll"},
        // The application's folder, then the system folder; never a bare name
        // the system's search would look for in the current directory or PATH.
        {"plain", "", "C:\\app\\CoreRes.dll"},
        {"plain", "", "C:\\CoreRes.dll"},
        // A trim by the set of characters, as the search does it.
        {"trimmed", "", "C:\\app\\Cor"},
        {"trimmed", "", "C:\\Cor"},
    };
    EXPECT_FALSE(list.folderTooLong);
    ASSERT_EQ(list.list.size(), sizeof expected / sizeof expected[0]);
    for (size_t i = 0; i < list.list.size(); ++i) {
        SCOPED_TRACE(expected[i].path);
        EXPECT_STREQ(KindName(list.list[i].kind), expected[i].kind);
        // Plain and trimmed candidates belong to no culture, and the name of the culture in their
        // step is expected to be empty.
        EXPECT_EQ(Narrow(KelGetCultureName(list.list[i].step.culture)), expected[i].culture);
        EXPECT_EQ(Narrow(list.list[i].path.GetString()), expected[i].path);
    }

    // A folder the manager could not find is skipped.
    list = KelRmListCultureCandidates({}, L"C:\\app\\lang", L"CoreRes.dll", L"", L"C:\\windows\\system32");
    // With no steps and an empty application folder, just the system folder's two names remain. An
    // empty folder must not be joined, as that would give a bare or root-relative name.
    ASSERT_EQ(2u, list.list.size());
    EXPECT_EQ("C:\\windows\\system32\\CoreRes.dll", Narrow(list.list[0].path.GetString()));
    EXPECT_EQ("C:\\windows\\system32\\Cor", Narrow(list.list[1].path.GetString()));
}

TEST(KelRmDecisions, ResolveFolderTooLongForThePathBuffersEndsAfterTheCultureSteps)
{
    // Three characters and 297 more make 300, beyond the 260 of MAX_PATH even before a culture and
    // a file name are added.
    const std::wstring folder = L"C:\\" + std::wstring(297, L'x');
    const KelRmCultureCandidates list =
        KelRmListCultureCandidates(Steps({{KEL_CULTURE_UI, L"de-DE"}, {KEL_CULTURE_PARENT, L"de"}}), folder.c_str(),
                                   L"CoreRes.dll", L"C:\\app", L"C:\\");
    // Both safe folders are given and short, yet no plain or trimmed candidate follows: the list
    // ends with the two culture steps, and folderTooLong tells the caller why.
    ASSERT_EQ(2u, list.list.size());
    // Joined at full length, never cut down to the bare file name.
    EXPECT_EQ(folder + L"\\de-DE\\CoreRes.dll", list.list[0].path.GetString());
    EXPECT_EQ(folder + L"\\de\\CoreRes.dll", list.list[1].path.GetString());
    EXPECT_TRUE(list.folderTooLong);
}

}  // namespace
