// The translation files in process: PO and XLIFF written and read back with
// every character a string table can hold, what msgfmt may check, and the
// faults of files edited by hand, each reported with its line.
#include <Formats/KelRmPoFile.h>
#include <Formats/KelRmTranslation.h>
#include <Formats/KelRmXliffFile.h>
#include <Text/KelRmToolText.h>

#include <gtest/gtest.h>

namespace {

// Gives wide text as UTF-8, so the comparisons and failure messages below work on narrow strings.
std::string Narrow(const std::wstring& text)
{
    return KelRmToUtf8(text);
}

// Builds the set that both formats must carry. Ids follow position from 1, except the last, and
// the round-trip test relies on those positions: units[1] is the one without a target, units[2]
// (id 3) the fuzzy one. Reordering the texts changes which of them plays each part.
KelRmTranslation Sample()
{
    KelRmTranslation t;
    t.original = L"Tricky&Res.dll";
    t.sourceCulture = L"en-US";
    t.culture = L"de-DE";
    // Each text strains an escape: XML markup with both kinds of quotes; CR LF, a lone CR and LF
    // in one string; a break at the very start; a surrogate pair; a backslash right before the
    // closing quote; numbered inserts beside a plain %%; and a single character.
    const wchar_t* const texts[] = {
        L"Fish & Chips <b>bold</b> > 'single' \"double\"",
        L"Windows\r\nline\rbreaks\n",
        L"\n\tleading break and tab",
        L"Smile \xD83D\xDE00 and \x00e9\x4e2d",
        L"C:\\Program Files\\%s\\",
        L"Done: %1!d! of %2!d! & %% left",
        L"x",
    };
    UINT id = 1;
    for (const wchar_t* text : texts) {
        KelRmTranslationUnit unit;
        unit.id = id++;
        unit.source = text;
        unit.target = std::wstring(L"[de] ") + text;
        t.units.push_back(unit);
    }
    t.units[1].target.clear();  // untranslated
    t.units[2].fuzzy = true;    // to review, with the text it was made from
    // The break and the quotes force the previous text, too, to be split and escaped when it is
    // written as "#|" lines.
    t.units[2].previousSource = L"old\n\"text\"";
    // Replaces the counted id 7 with the largest value 16 bits hold.
    t.units.back().id = 65535;
    return t;
}

// Compares culture, id, source, target and the fuzzy flag, unit by unit in order. It leaves out
// original, sourceCulture, context and previousSource, so a test that cares about those must check
// them itself.
void ExpectSameUnits(const KelRmTranslation& expected, const KelRmTranslation& actual)
{
    EXPECT_EQ(actual.culture, expected.culture);
    // The loop indexes both lists by the same i, so a difference in size has to stop here. ASSERT
    // leaves only this helper; the calling test goes on.
    ASSERT_EQ(actual.units.size(), expected.units.size());
    for (size_t i = 0; i < expected.units.size(); ++i) {
        SCOPED_TRACE(expected.units[i].id);
        EXPECT_EQ(actual.units[i].id, expected.units[i].id);
        EXPECT_EQ(Narrow(actual.units[i].source), Narrow(expected.units[i].source));
        EXPECT_EQ(Narrow(actual.units[i].target), Narrow(expected.units[i].target));
        EXPECT_EQ(actual.units[i].fuzzy, expected.units[i].fuzzy);
    }
}

TEST(KelRmTranslationFiles, PoAndXliffCarryEveryCharacterBothWays)
{
    KelRmTranslation t = Sample();
    std::string po = KelRmWritePo(t);
    ExpectSameUnits(t, KelRmParsePo(po, L"x.po"));
    // The escapes gettext reads, one line per line break, the culture in gettext's spelling.
    EXPECT_NE(po.find("\"Language: de_DE\\n\""), std::string::npos);
    EXPECT_NE(po.find("msgid \"Fish & Chips <b>bold</b> > 'single' \\\"double\\\"\""), std::string::npos);
    // Only LF ends a piece: "Windows\r\n" closes the first line, while the lone CR stays inside
    // "line\rbreaks\n". The empty msgid "" comes first because the text spans several lines.
    EXPECT_NE(po.find("msgid \"\"\n\"Windows\\r\\n\"\n\"line\\rbreaks\\n\"\n"), std::string::npos);
    // Every backslash is doubled in the file, and the last one matters most: written singly, it
    // would escape the closing quote.
    EXPECT_NE(po.find("\"C:\\\\Program Files\\\\%s\\\\\""), std::string::npos);
    EXPECT_NE(po.find("Smile \xF0\x9F\x98\x80 and"), std::string::npos) << "non-BMP as UTF-8";
    // Pins the order within an entry: the flag, then the previous source, then msgctxt. The reader
    // comparison above does not look at previousSource, so this is its only check here.
    EXPECT_NE(po.find("#, fuzzy\n#| msgid \"\"\n#| \"old\\n\"\n#| \"\\\"text\\\"\"\nmsgctxt \"3\""), std::string::npos)
        << po;
    // The note comes from "Done: %1!d! of %2!d! & %% left" and lists the two inserts but not the
    // %%.
    EXPECT_NE(po.find("#. keep: %1!d! %2!d!\n"), std::string::npos);

    std::string xliff = KelRmWriteXliff(t);
    KelRmTranslation back = KelRmParseXliff(xliff, L"x.xlf");
    ExpectSameUnits(t, back);
    // ExpectSameUnits does not compare the source culture or the original file name, hence these
    // two checks.
    EXPECT_EQ(back.sourceCulture, L"en-US");
    EXPECT_EQ(back.original, L"Tricky&Res.dll");
    EXPECT_NE(xliff.find("<source>Fish &amp; Chips &lt;b&gt;bold&lt;/b&gt;"), std::string::npos) << xliff;
    EXPECT_NE(xliff.find("state=\"needs-review-translation\""), std::string::npos);
    EXPECT_NE(xliff.find("state=\"needs-translation\""), std::string::npos);
    EXPECT_NE(xliff.find("resname=\"65535\""), std::string::npos);
}

TEST(KelRmTranslationFiles, CFormatOnlyWhereMsgfmtCanCheckIt)
{
    // True needs at least one real conversion and no '%' that falls outside C's set. "100%% sure"
    // has only an escaped percent, and in "%1 and %s" the numbered insert rules out the whole
    // string despite the valid %s. "50% done: %d" is false as well, although C could take "% d" as
    // a d conversion with the space flag.
    struct Case
    {
        const wchar_t* text;
        bool cFormat;
    } cases[] = {
        {L"Cannot open %s (error %d).", true},
        {L"%-5.2f%% and %ld, %*d", true},
        {L"no conversions", false},
        {L"100%% sure", false},
        {L"%1 and %s", false},
        {L"50% done: %d", false},
        {L"line%n%s", false},
        {L"%I64u bytes", false},
        {L"%ls", true},
        {L"%S wide", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(KelRmIsCFormat(c.text), c.cFormat) << Narrow(c.text);
}

TEST(KelRmTranslationFiles, PoFaultsNameTheirLine)
{
    // The line expected depends on the fault: a missing msgstr is reported where its entry begins,
    // an unterminated string on its own line, and a duplicate at the second msgctxt, not the
    // first. In the last case 0x81 is a Shift_JIS lead byte with no valid byte after it.
    struct Case
    {
        const char* text;
        const wchar_t* reason;
    } cases[] = {
        {"msgctxt \"1\"\nmsgid \"a\"\n", L"line 1: an entry without msgstr"},
        {"msgctxt \"1\"\nmsgid \"a\"\nmsgstr \"b\n", L"line 3: unterminated string"},
        {"msgctxt \"dialog 1 caption\"\nmsgid \"a\"\nmsgstr \"b\"\n\nmsgctxt \"dialog 1 caption\"\nmsgid \"a\"\nmsgstr "
         "\"c\"\n",
         L"line 5: context \"dialog 1 caption\" appears twice"},
        {"msgid \"a\"\nmsgstr \"b\"\n", L"line 1: the entry names no string id"},
        {"msgctxt \"1\"\nmsgid \"a\"\nmsgstr \"b\"\n\nmsgctxt \"1\"\nmsgid \"c\"\nmsgstr \"d\"\n",
         L"line 5: string id 1 appears twice"},
        {"msgctxt \"1\"\nmsgid \"a\\q\"\nmsgstr \"b\"\n", L"line 2: unknown escape \\q"},
        {"msgctxt \"1\"\nmsgid \"\xC3\x28\"\nmsgstr \"b\"\n", L"line 1: text is not UTF-8"},
        {"msgid \"\"\nmsgstr \"Content-Type: text/plain; charset=EBCDIC-US\\n\"\n",
         L"charset EBCDIC-US is not one kelrm knows"},
        {"msgid \"\"\nmsgstr \"Content-Type: text/plain; charset=Shift_JIS\\n\"\n\nmsgctxt \"1\"\nmsgid \"a\"\nmsgstr "
         "\"\x81\"\n",
         L"line 6: text is not Shift_JIS"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        try {
            KelRmParsePo(c.text, L"bad.po");
            // Reached only if the parser returns normally, since a bad file that loads without a
            // word is the failure meant here.
            ADD_FAILURE() << "accepted";
        } catch (const KelRmToolError& error) {
            EXPECT_EQ(error.file, L"bad.po");
            // A substring match, so a reason may say more than the table does; the charset case
            // uses this to leave out the line.
            EXPECT_NE(error.reason.find(c.reason), std::wstring::npos) << Narrow(error.reason);
        }
    }
    // What tools that drop msgctxt keep: the "#: file:id" reference; obsolete entries are ignored.
    KelRmTranslation t = KelRmParsePo("#: Res.dll:42\n#, fuzzy, c-format\nmsgid \"a\"\nmsgstr \"b\"\n\n"
                                      "#~ msgctxt \"7\"\n#~ msgid \"old\"\n#~ msgstr \"alt\"\n"
                                      "msgctxt \"8\"\nmsgid \"c\"\nmsgstr \"d\"\n",
                                      L"ok.po");
    ASSERT_EQ(t.units.size(), 2u);
    EXPECT_EQ(t.units[0].id, 42u);
    // The flag must be found in a comma-separated list, here beside c-format.
    EXPECT_TRUE(t.units[0].fuzzy);
    EXPECT_EQ(t.units[1].id, 8u) << "an entry right after an obsolete one is read";
}

TEST(KelRmTranslationFiles, PoPlacesAsEveryToolWritesThem)
{
    // The entry lines are put before a fixed msgid and msgstr, so only the place varies. A numeric
    // place gives an id and an empty context; any other gives id 0 and the decoded place as
    // context.
    struct Case
    {
        const char* entry;  // the lines before msgid
        UINT id;            // the place read: a string id, or else
        const wchar_t* context;
    };
    // A '+' has two readings: in "Zoom%20+", where spaces are %20, it is a literal plus, while in
    // "menu+137+item+32784" it is a space and a real plus must be %2B. The msgctxt "3310633106" is
    // 33106 written twice, so the id has to come from the reference.
    const Case cases[] = {
        // kelrm's own form, and msgctxt alone.
        {"#: R.dll:1000\nmsgctxt \"1000\"\n", 1000, L""},
        {"msgctxt \"1000\"\n", 1000, L""},
        {"#: R.dll:menu%20137%20item%2032784\nmsgctxt \"menu 137 item 32784\"\n", 0, L"menu 137 item 32784"},
        {"#: R.dll:menu%20300%20&File%20/%20Zoom%20%2B\n", 0, L"menu 300 &File / Zoom +"},
        {"#: R.dll:menu%20300%20&File%20/%20Zoom%20+\n", 0, L"menu 300 &File / Zoom +"},
        // translate-toolkit's: the place URL-encoded with '+' for a space, and
        // its own msgctxt for identical sources, the places run together.
        {"#: regedit.exe:menu+137+item+32784\n", 0, L"menu 137 item 32784"},
        {"#: R.dll:menu+300+%26File+/+Zoom+%2B\n", 0, L"menu 300 &File / Zoom +"},
        {"#: regedit.exe:33106\nmsgctxt \"3310633106\"\n", 33106, L""},
        {"#: regedit.exe:33106\nmsgctxt \"regedit.exe:33106\"\n\"regedit.exe:33106\"\n", 33106, L""},
        {"#: regedit.exe:menu+137+Expand\nmsgctxt \"regedit.exe:menu 137 Expand\"\n", 0, L"menu 137 Expand"},
        // A msgctxt that contradicts the reference: the reference wins.
        {"#: R.dll:1001\nmsgctxt \"1000\"\n", 1001, L""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entry);
        KelRmTranslation t =
            KelRmParsePo(std::string(c.entry) + "msgid \"a\"\nmsgstr \"b\"\n", L"places.po");
        ASSERT_EQ(t.units.size(), 1u);
        EXPECT_EQ(t.units[0].id, c.id);
        EXPECT_EQ(Narrow(t.units[0].context), Narrow(c.context));
    }
    // One entry merged from several places (msguniq) goes to each of them.
    KelRmTranslation merged =
        KelRmParsePo("#: R.dll:100 R.dll:101\n#: R.dll:dialog+400+control+1\nmsgid \"Open\"\nmsgstr \"Offnen\"\n",
                     L"merged.po");
    // Two references on one line and one on the next make three units, in file order, each with
    // the full translation.
    ASSERT_EQ(merged.units.size(), 3u);
    EXPECT_EQ(merged.units[0].id, 100u);
    EXPECT_EQ(merged.units[1].id, 101u);
    EXPECT_EQ(Narrow(merged.units[2].context), "dialog 400 control 1");
    for (const KelRmTranslationUnit& unit : merged.units)
        EXPECT_EQ(Narrow(unit.target), "Offnen");
}

TEST(KelRmTranslationFiles, GettextLanguagesAndCultureNames)
{
    // The mapping is not one to one, hence the third column: "de_DE@euro" loses its modifier,
    // "ca@valencia" gains a region and "qps-ploc" returns with an underscore. A script modifier
    // moves to the middle, sr_RS@latin becoming sr-Latn-RS, and an unknown one such as @foo is
    // kept.
    struct Case
    {
        const wchar_t* gettext;
        const wchar_t* culture;
        const wchar_t* back;  // what export writes for the culture
    } cases[] = {
        {L"de_DE", L"de-DE", L"de_DE"},
        {L"de", L"de", L"de"},
        {L"sr_RS@latin", L"sr-Latn-RS", L"sr_RS@latin"},
        {L"sr@latin", L"sr-Latn", L"sr@latin"},
        {L"uz_UZ@cyrillic", L"uz-Cyrl-UZ", L"uz_UZ@cyrillic"},
        {L"ca@valencia", L"ca-ES-valencia", L"ca_ES@valencia"},
        {L"de_DE@euro", L"de-DE", L"de_DE"},
        {L"de_DE@foo", L"de-DE@foo", L"de_DE@foo"},
        {L"qps-ploc", L"qps-ploc", L"qps_ploc"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Narrow(c.gettext));
        EXPECT_EQ(Narrow(KelRmCultureOfGettext(c.gettext)), Narrow(c.culture));
        // Starts from the table's culture, not from the result above, so each direction fails on
        // its own.
        EXPECT_EQ(Narrow(KelRmGettextLanguage(c.culture)), Narrow(c.back));
    }
}

TEST(KelRmTranslationFiles, XliffFaultsAndOtherToolsForms)
{
    try {
        KelRmParseXliff("<xliff><file><body>a < b</body></file></xliff>", L"bad.xlf");
        ADD_FAILURE() << "accepted";
    } catch (const KelRmToolError& error) {
        // rfind from position 0 tests for a prefix: the reason must begin with the line, and its
        // wording is left open.
        EXPECT_EQ(error.reason.rfind(L"line 1: ", 0), 0u) << Narrow(error.reason);
    }
    // po2xliff's form: XLIFF 1.1, counters as ids, the string id as the location, the header as a unit.
    KelRmTranslation t = KelRmParseXliff(
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<xliff xmlns=\"urn:oasis:names:tc:xliff:document:1.1\" version=\"1.1\"><file original=\"a.po\" "
        "source-language=\"en-US\" datatype=\"plaintext\"><body>"
        "<trans-unit id=\"2\" restype=\"x-gettext-domain-header\"><source>Language: fr_FR\n</source></trans-unit>"
        "<trans-unit id=\"3\" approved=\"yes\"><source>Open</source><target state=\"translated\">Ouvrir</target>"
        "<context-group name=\"po-reference\" purpose=\"location\"><context context-type=\"sourcefile\">R.dll</context>"
        "<context context-type=\"linenumber\">1000</context></context-group></trans-unit>"
        "<trans-unit id=\"4\" approved=\"no\"><source>Close</source><target state=\"needs-translation\">Fermer</target>"
        "<context-group name=\"po-reference\" purpose=\"location\"><context context-type=\"sourcefile\">1001</context>"
        "</context-group></trans-unit>"
        "</body></file></xliff>",
        L"toolkit.xlf");
    // The file element has no target-language, so the culture can only come from the header unit's
    // "Language: fr_FR".
    EXPECT_EQ(t.culture, L"fr-FR");
    // Three trans-units give two units, as the header unit is not a string.
    ASSERT_EQ(t.units.size(), 2u);
    // Taken from the linenumber context, not from the trans-unit's id "3".
    EXPECT_EQ(t.units[0].id, 1000u);
    EXPECT_FALSE(t.units[0].fuzzy);
    // Here the sourcefile context holds the id itself and there is no linenumber.
    EXPECT_EQ(t.units[1].id, 1001u);
    // A target is present, but approved="no" and the needs-translation state leave it to be
    // reviewed.
    EXPECT_TRUE(t.units[1].fuzzy);
}

TEST(KelRmTranslationFiles, SystemMessagesReadAsSentences)
{
    // "%1 is not a valid Win32 application": the insert becomes the file.
    std::wstring text = KelRmSystemMessage(ERROR_BAD_EXE_FORMAT, L"x.dll");
    // The system's wording varies with its language, so the test looks only for leftover inserts
    // and not for particular words.
    EXPECT_EQ(text.find(L"%1"), std::wstring::npos) << Narrow(text);
    EXPECT_EQ(KelRmSystemMessage(ERROR_FILE_NOT_FOUND).find(L'%'), std::wstring::npos);
}

}  // namespace
