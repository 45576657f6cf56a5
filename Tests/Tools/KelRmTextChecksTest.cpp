// The checks of translated texts, on plain data: a table of texts and the
// findings each gives (or none), in Latin, CJK and Arabic; the settings that
// turn checks off, up or down, or silence one text.
#include <Decisions/KelRmTextChecks.h>
#include <Text/KelRmToolText.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Feeds hand-made text pairs, findings and settings to the check functions and compares what comes
// back with short expected strings, so no DLL or child process takes part. Checks() flattens
// findings to "check key" in the order they were returned, and the tables compare whole lists, so
// a surplus, lost or moved finding fails a row. The levels test sends one fixed list of findings
// through settings made by calls and through settings read from text, and wants the same outcome.
// The tests share no state; Narrow turns wide text into UTF-8 for comparison and traces.
std::string Narrow(const std::wstring& text)
{
    return KelRmToUtf8(text);
}

// "check key" of each finding, in order.
std::vector<std::string> Checks(const std::vector<KelRmResourceFinding>& findings)
{
    // The finding's third part, its message, is left out, so a message can be reworded without
    // touching the tables below, while check names, keys and order stay pinned.
    std::vector<std::string> out;
    for (const KelRmResourceFinding& f : findings)
        out.push_back(Narrow(f.check + L" " + f.where));
    return out;
}

TEST(KelRmTextChecks, EachCheckFindsItsFaultAndNothingElse)
{
    // The pair's braces hold key, reference text and translation, then two optional flags; the
    // rows for dialog texts set the first flag and those for menu texts the second.
    struct Case
    {
        const char* name;
        const wchar_t* culture;
        KelRmTextPair pair;
        std::vector<std::string> findings;
    };
    // An empty list is as strict as a filled one. One fault can give two findings: "\nZeile" for
    // "Line" differs in its leading whitespace and in its line breaks, so whitespace is expected
    // first and newlines after it. The untranslated row has a double space and Latin text under
    // ru-RU and still expects nothing, because its translation equals the reference.
    const Case cases[] = {
        // Clean translations: nothing.
        {"latin clean", L"de-DE", {L"1", L"Open the file?", L"Die Datei \u00F6ffnen?"}, {}},
        {"cjk clean",
         L"ja-JP",
         {L"1", L"File saved.", L"\u30D5\u30A1\u30A4\u30EB\u3092\u4FDD\u5B58\u3057\u305F\u3002"},
         {}},
        {"arabic clean",
         L"ar-SA",
         {L"1", L"Delete the file?", L"\u062D\u0630\u0641 \u0627\u0644\u0645\u0644\u0641\u061F"},
         {}},
        {"ellipsis as dots", L"fr-FR", {L"1", L"Save as\u2026", L"Enregistrer sous..."}, {}},
        {"greek question", L"el-GR", {L"1", L"Delete?", L"\u0394\u03B9\u03B1\u03B3\u03C1\u03B1\u03C6\u03AE;"}, {}},
        {"cjk colon", L"zh-CN", {L"1", L"Name:", L"\u540D\u79F0\uFF1A"}, {}},
        {"menu accelerator left to hotkeys",
         L"de-DE",
         {L"m", L"&Open...\tCtrl+O", L"\u00D6&ffnen...\tStrg+O", false, true},
         {}},
        {"persian zero width non-joiner",
         L"fa-IR",
         {L"1", L"Files", L"\u0641\u0627\u06CC\u0644\u200C\u0647\u0627"},
         {}},
        {"untranslated is not checked here", L"ru-RU", {L"1", L"Open  it", L"Open  it"}, {}},
        {"inserts are no script", L"ru-RU", {L"1", L"%s files", L"%s \u0444\u0430\u0439\u043B\u043E\u0432"}, {}},

        // punctuation
        {"latin period lost", L"de-DE", {L"1", L"Done.", L"Fertig"}, {"punctuation 1"}},
        {"latin colon for question", L"it-IT", {L"1", L"Continue?", L"Continuare:"}, {"punctuation 1"}},
        {"cjk period lost", L"ja-JP", {L"1", L"Done.", L"\u5B8C\u4E86"}, {"punctuation 1"}},
        {"cjk exclamation for question", L"zh-CN", {L"1", L"Retry?", L"\u91CD\u8BD5\uFF01"}, {"punctuation 1"}},
        {"arabic question added", L"ar-EG", {L"1", L"Delete", L"\u062D\u0630\u0641\u061F"}, {"punctuation 1"}},

        // whitespace and newlines
        {"trailing space lost", L"de-DE", {L"1", L"Name: ", L"Name:"}, {"whitespace 1"}},
        {"leading newline added", L"de-DE", {L"1", L"Line", L"\nZeile"}, {"whitespace 1", "newlines 1"}},
        {"cjk trailing ideographic space", L"ja-JP", {L"1", L"Name", L"\u540D\u524D\u3000"}, {"whitespace 1"}},
        {"line break lost inside", L"fr-FR", {L"1", L"First\nSecond", L"Premier Second"}, {"newlines 1"}},
        {"arabic line break added",
         L"ar-SA",
         {L"1", L"One two", L"\u0648\u0627\u062D\u062F\n\u0627\u062B\u0646\u0627\u0646"},
         {"newlines 1"}},

        // doublespace
        {"double space", L"de-DE", {L"1", L"Open file", L"Datei  \u00F6ffnen"}, {"doublespace 1"}},
        {"double space kept", L"de-DE", {L"1", L"A  B", L"C  D"}, {}},

        // script
        {"latin in cyrillic", L"ru-RU", {L"1", L"Open file", L"Open the file"}, {"script 1"}},
        {"cyrillic in latin", L"de-DE", {L"1", L"Open", L"\u041E\u0442\u043A\u0440\u044B\u0442\u044C"}, {"script 1"}},
        {"latin in japanese", L"ja-JP", {L"1", L"Cancel", L"Abort"}, {"script 1"}},
        {"cjk in arabic", L"ar-SA", {L"1", L"Cancel", L"\u53D6\u6D88"}, {"script 1"}},
        {"latin brand in cyrillic sentence", L"ru-RU", {L"1", L"About Kel", L"\u041E Kel"}, {}},
        {"serbian latin", L"sr-Latn-RS", {L"1", L"Open", L"Otvori"}, {}},

        // zerowidth
        {"zero width space", L"de-DE", {L"1", L"Open", L"\u00D6ff\u200Bnen"}, {"zerowidth 1"}},
        {"cjk byte order mark", L"zh-TW", {L"1", L"Open", L"\uFEFF\u958B\u555F"}, {"zerowidth 1"}},
        {"joiner outside arabic", L"fr-FR", {L"1", L"Open", L"Ouv\u200Drir"}, {"zerowidth 1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The braces make a list of one text, so findings that need two texts to compare,
        // inconsistent and reused, have nothing to work on here; the next test covers them.
        EXPECT_EQ(Checks(KelRmCheckTextPairs({c.pair}, c.culture)), c.findings);
    }
}

TEST(KelRmTextChecks, LengthAcrossTextsAndInconsistentOrReusedTranslations)
{
    // length: by key, as shown (no '&'), a surrogate pair one character; never for dialog texts.
    const std::map<std::wstring, size_t> limits = {{L"1", 5}, {L"2", 5}, {L"dialog 1 control 3", 2}, {L"4", 2}};
    // Traced against the limits: "&Speichern" shows 9 characters and 5 are allowed, so key 1
    // fails; "Sp&ei" is 5 units but shows 4, so key 2 passes. "Okay" exceeds its 2 but is a dialog
    // text. The last text is 3 UTF-16 units yet 2 characters, exactly its limit.
    const std::vector<KelRmTextPair> lengths = {
        {L"1", L"Save", L"&Speichern"},
        {L"2", L"Save", L"Sp&ei"},
        {L"dialog 1 control 3", L"OK", L"Okay", true},
        {L"4", L"Go", L"\U0001F600\u884C"},
    };
    // Keys 1 and 2 both translate "Save", differently, so a second check speaks up as well; the
    // later of the two keys carries the finding.
    EXPECT_EQ(Checks(KelRmCheckTextPairs(lengths, L"de-DE", limits)),
              std::vector<std::string>({"length 1", "inconsistent 2"}));

    // Here a row holds several texts, since these checks compare translations with one another.
    struct Case
    {
        const char* name;
        const wchar_t* culture;
        std::vector<KelRmTextPair> pairs;
        std::vector<std::string> findings;
    };
    // The finding lands on the later text. In the last row "Close", "close" and "Close." count as
    // one source, so sharing "Fermer" is no reuse; key 3 is still reported, because its reference
    // ends in a period and its translation does not.
    const Case cases[] = {
        {"latin inconsistent",
         L"de-DE",
         {{L"1", L"Open", L"\u00D6ffnen"}, {L"menu 2 item 3", L"&Open", L"Aufmachen", false, true}},
         {"inconsistent menu 2 item 3"}},
        {"hotkeys do not make texts differ",
         L"de-DE",
         {{L"1", L"&Open", L"&\u00D6ffnen"}, {L"dialog 2 control 3", L"&Open", L"\u00D6&ffnen", true}},
         {}},
        {"cjk inconsistent",
         L"ja-JP",
         {{L"1", L"Save", L"\u4FDD\u5B58"}, {L"2", L"Save", L"\u30BB\u30FC\u30D6"}},
         {"inconsistent 2"}},
        {"arabic reused",
         L"ar-SA",
         {{L"1", L"Close", L"\u0625\u063A\u0644\u0627\u0642"}, {L"2", L"Exit", L"\u0625\u063A\u0644\u0627\u0642"}},
         {"reused 2"}},
        {"reused ignores case and end punctuation",
         L"fr-FR",
         {{L"1", L"Close", L"Fermer"}, {L"2", L"close", L"Fermer"}, {L"3", L"Close.", L"Fermer"}},
         {"punctuation 3"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Checks(KelRmCheckTextPairs(c.pairs, c.culture)), c.findings);
    }
}

TEST(KelRmTextChecks, LevelsAndOkChangeExactlyWhatTheyName)
{
    // Check, key and message, written by hand so that the test does not depend on what the checks
    // find. Punctuation occurs twice, which lets an ok for key 2 be told apart from a level set
    // for the whole check.
    const std::vector<KelRmResourceFinding> findings = {{L"punctuation", L"1", L"a"},
                                                        {L"punctuation", L"2", L"b"},
                                                        {L"structure", L"dialog 1", L"c"},
                                                        {L"untranslated", L"3", L"d"},
                                                        {L"script", L"4", L"e"}};
    // A finding that is off or marked ok is dropped from the result, so silence shows as a missing
    // entry and the rest keep their order.
    auto levels = [&](const KelRmCheckSettings& s) {
        std::vector<std::string> out;
        for (const KelRmCheckedFinding& f : KelRmApplyLevels(findings, s))
            out.push_back(Narrow(f.check + L" " + f.where + L" " + KelRmLevelName(f.level)));
        return out;
    };
    // The defaults: untranslated is off, the text checks warn, structure fails.
    KelRmCheckSettings s;
    EXPECT_EQ(levels(s), std::vector<std::string>({"punctuation 1 warn", "punctuation 2 warn",
                                                   "structure dialog 1 error", "script 4 warn"}));
    // The calls add to the settings tested just above. Spaces around '=' make no difference, as
    // the next two calls show.
    s.SetLevel(L"punctuation = error", L"test");
    s.SetLevel(L"untranslated=warn", L"test");
    s.SetLevel(L"script=off", L"test");
    s.AddOk(L"punctuation:2", L"test");
    s.AddOk(L"structure:dialog 1", L"test");
    // Five findings become two: punctuation 1 is raised to error, the ok removes punctuation 2
    // although its check is now an error, the other ok removes the structure finding, script is
    // off and untranslated is on.
    EXPECT_EQ(levels(s), std::vector<std::string>({"punctuation 1 error", "untranslated 3 warn"}));

    // The checks file says the same; later lines win, comments and blank lines are skipped.
    KelRmCheckSettings file;
    // The text mixes a byte order mark, CRLF and LF ends, a comment after a value and a key with a
    // space in it, "dialog 1".
    KelRmReadChecksText(
        L"\uFEFFpunctuation = warn\n# team settings\r\npunctuation = error\n\nuntranslated = warn # for now\n"
        L"script = off\nok punctuation:2\nok structure:dialog 1\nmax-length 1003 = 40\n",
        L"kelrm-checks.txt", file);
    // Compared by effect on the findings, not field by field.
    EXPECT_EQ(levels(file), levels(s));
    EXPECT_EQ(file.maxLength.at(L"1003"), 40u);

    // Unknown names and levels name their origin.
    struct Bad
    {
        const wchar_t* text;
        const wchar_t* reason;
    };
    // The expected texts include the file name and line, so the reader has to pass on where the
    // bad entry stood. A length of 0 is refused rather than taken as no limit.
    const Bad bad[] = {
        {L"punctation = warn", L"kelrm-checks.txt line 1: no check is named 'punctation'"},
        {L"script = loud", L"kelrm-checks.txt line 1: a level is off, warn or error, not 'loud'"},
        {L"script", L"kelrm-checks.txt line 1: give NAME=LEVEL, not 'script'"},
        {L"ok script", L"kelrm-checks.txt line 1: give NAME:KEY"},
        {L"max-length 1003 = 0", L"kelrm-checks.txt line 1: give KEY=N"},
    };
    for (const Bad& b : bad) {
        SCOPED_TRACE(Narrow(b.text));
        // Fresh settings for each row, so a rejected text cannot influence the next one.
        KelRmCheckSettings any;
        try {
            KelRmReadChecksText(b.text, L"kelrm-checks.txt", any);
            // Reached only when nothing was thrown; without it a text accepted by mistake would
            // pass unnoticed.
            ADD_FAILURE() << "no error";
        } catch (const KelRmToolError& error) {
            // Position 0 means the reason starts with the expected text; it may go on after it.
            EXPECT_EQ(error.reason.find(b.reason), 0u) << Narrow(error.reason);
        }
    }
}

TEST(KelRmTextChecks, MenuBarHotkeysAgainstAltAccelerators)
{
    // ACCELERATORS: Alt+D (virtual key), Ctrl+O, Alt+Shift+F, and 'x' as a character; the last ends the table.
    const unsigned char table[] = {0x11, 0, 'D', 0, 1,    0, 0,   0, 0x09, 0, 'O', 0, 2,    0, 0,   0, 0x15, 0, 'F', 0,
                                   3,    0, 0,   0, 0x90, 0, 'X', 0, 4,    0, 0,   0, 0x11, 0, 'Q', 0, 5,    0, 0,   0};
    // Of the entries described above only Alt+D counts: Ctrl+O has no Alt, Alt+Shift+F needs a
    // further key, and the character entry is no virtual key. The Q entry behind the end of the
    // table must not show up either.
    EXPECT_EQ(KelRmAcceleratorAltKeys(table, sizeof table), L"D");
    // An entry takes 8 bytes, so 7 bytes hold no whole one and give no keys.
    EXPECT_EQ(KelRmAcceleratorAltKeys(table, 7), L"");

    // The three texts get the same group type and hotkey scope; just context, position and text
    // differ between them.
    auto text = [](const wchar_t* context, const wchar_t* position, const wchar_t* value) {
        KelRmResourceText t;
        t.context = context;
        t.position = position;
        t.groupType = L"x-menu";
        t.hotkeyScope = L"menu 200 level 0";
        t.text = value;
        return t;
    };
    // "&Datei" and "&Delete" both use D, but the second sits inside the File menu, at position
    // 0/0, where Alt+D does not compete with it. "&Bearbeiten" uses B, which no accelerator takes.
    const std::vector<KelRmResourceText> texts = {text(L"menu 200 &File", L"0", L"&Datei"),
                                                  text(L"menu 200 &Edit", L"1", L"&Bearbeiten"),
                                                  text(L"menu 200 &File / &Delete", L"0/0", L"&Delete")};
    EXPECT_EQ(Checks(KelRmCheckMenuAccelerators(texts, L"D")),
              std::vector<std::string>({"accelerators menu 200 &File"}));
    // Without Alt accelerators there is nothing to clash with.
    EXPECT_TRUE(KelRmCheckMenuAccelerators(texts, L"").empty());
}

}  // namespace
