// Messages that count and choose in kelrm, on plain data: which messages go
// to translators as plural entries and what their forms are, the message
// import makes of the forms in each language's categories, the checks of
// coverage; and coverage on a translation with one fault of each kind.
#include <Decisions/KelRmMessageChecks.h>
#include <Decisions/KelRmMessageUnits.h>
#include <Text/KelRmPluralForms.h>
#include <Text/KelRmToolText.h>

#include "KelRmToolRun.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// GoogleTest messages are narrow streams; UTF-8 keeps the Polish and Japanese texts whole in them.
std::string Narrow(const std::wstring& text)
{
    return KelRmToUtf8(text);
}

// Text around the plural is repeated in each form: "You have " and "." enclose both "# file" and
// "# files". Quotes and other arguments inside a branch stay as written, so a form can be put back
// into a message unchanged.
TEST(KelRmMessages, APluralMessageSplitsIntoFormsWithItsText)
{
    struct Case
    {
        const wchar_t* text;
        // Also the return value expected of KelRmSplitPlural. When it is false the two forms below
        // are null and never compared.
        bool plural;
        const wchar_t* one;
        const wchar_t* other;
    } cases[] = {
        {L"You have {n, plural, one {# file} other {# files}}.", true, L"You have # file.", L"You have # files."},
        {L"{n, plural, one {{who}'s # file} other {'{'# files'}'}}", true, L"{who}'s # file", L"'{'# files'}'"},
        // Not one plural of keywords alone: one entry of its own.
        {L"{n, plural, =0 {none} one {# file} other {# files}}", false, nullptr, nullptr},
        {L"{n, plural, offset:1 one {# file} other {# files}}", false, nullptr, nullptr},
        {L"{n, selectordinal, one {#st} other {#th}}", false, nullptr, nullptr},
        {L"{g, select, male {he} other {they}}", false, nullptr, nullptr},
        {L"{n, plural, one {# file} other {# files}} in {m, plural, one {# folder} other {# folders}}", false, nullptr,
         nullptr},
        {L"{n, plural, one {{g, select, male {his} other {their}} file} other {files}}", false, nullptr, nullptr},
        // A '#' outside would become the number inside.
        {L"#{n, plural, one {# file} other {# files}}", false, nullptr, nullptr},
        {L"{n, plural, one {# file} other {# files}", false, nullptr, nullptr},
        {L"Plain text", false, nullptr, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Narrow(c.text));
        KelRmPluralMessage message;
        // Broken syntax, such as the case without its last brace, has to be refused just like
        // plain text, by returning false.
        ASSERT_EQ(c.plural, KelRmSplitPlural(c.text, message));
        if (!c.plural)
            continue;
        // Form gives a pointer that can be null, so it is checked before the comparison reads
        // through it.
        ASSERT_NE(nullptr, message.Form(L"one"));
        EXPECT_EQ(c.one, *message.Form(L"one"));
        EXPECT_EQ(c.other, *message.Form(L"other"));
    }
}

// The gettext forms of a language are CLDR's integer categories in CLDR's
// order; import fills every category of the language, those without an index
// (Polish decimals' other) from the last form.
TEST(KelRmMessages, FormsOfEachLanguageAndTheMessageMadeOfThem)
{
    struct Case
    {
        const wchar_t* culture;
        // The position is the gettext index: for pl-PL one is 0, few is 1 and many is 2, matching
        // nplurals=3 in the header.
        std::vector<std::wstring> categories;
        // Categories that no whole number reaches and that therefore have no index. Arabic uses
        // all six for whole numbers, so its list is empty.
        std::vector<std::wstring> others;
        const wchar_t* header;  // its start
    } cases[] = {
        {L"de-DE", {L"one", L"other"}, {}, L"nplurals=2; plural=(n == 1) ? 0 : 1;"},
        {L"ja-JP", {L"other"}, {}, L"nplurals=1; plural=0;"},
        {L"fr-FR",
         {L"one", L"many", L"other"},
         {},
         L"nplurals=3; plural=(n == 0 || n == 1) ? 0 : (n != 0 && n % 1000000 == 0)"},
        {L"pl-PL", {L"one", L"few", L"many"}, {L"other"}, L"nplurals=3; plural=(n == 1) ? 0 : "},
        {L"ru-RU", {L"one", L"few", L"many"}, {L"other"}, L"nplurals=3; plural=(n % 10 == 1 && n % 100 != 11) ? 0"},
        {L"ar-EG", {L"zero", L"one", L"two", L"few", L"many", L"other"}, {}, L"nplurals=6; plural=(n == 0) ? 0 :"},
        {L"pt-PT", {L"one", L"many", L"other"}, {}, L"nplurals=3; plural=(n == 1) ? 0 :"},
        {L"qps-ploc", {L"other"}, {}, L"nplurals=1; plural=0;"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Narrow(c.culture));
        const KelRmPluralForms forms = KelRmPluralFormsOf(c.culture);
        EXPECT_EQ(c.categories, forms.categories);
        EXPECT_EQ(c.others, forms.others);
        // A find result of 0 means the header begins with the expected text; the rest of the
        // longer plural rules is not compared.
        EXPECT_EQ(0u, forms.header.find(c.header)) << Narrow(forms.header);
    }

    // From here on the way back is tested: the forms of a translated entry become one message
    // again. The reference is looked up by the unit's id, 7.
    const std::wstring reference = L"{n, plural, one {# file} other {# files}}";
    KelRmTranslationUnit unit;
    unit.id = 7;
    unit.line = 12;
    unit.plural = true;
    unit.source = L"# file";
    unit.sourcePlural = L"# files";
    unit.targetForms = {L"# plik", L"# pliki", L"# plików"};
    std::vector<KelRmTranslationUnit> units = {unit};
    // Units are changed in place, and the returned list holds the warnings, so an empty list means
    // that the forms were taken.
    EXPECT_TRUE(KelRmMessagesFromImport(units, {{7, reference}}, L"pl-PL").empty());
    // The source is no longer the singular form but the whole reference message.
    EXPECT_EQ(reference, units[0].source);
    // Three forms fill four categories: few and many take indexes 1 and 2, and other repeats the
    // last form, "# plików".
    EXPECT_EQ(L"{n, plural, one {# plik} few {# pliki} many {# plików} other {# plików}}", units[0].target);

    // Made from another text: stale; another count of forms: not used.
    units = {unit};
    // The entry's plural no longer matches the "# files" of the reference, so its source must not
    // be replaced by the reference; that difference is what marks it as stale.
    units[0].sourcePlural = L"# folders";
    KelRmMessagesFromImport(units, {{7, reference}}, L"pl-PL");
    EXPECT_NE(reference, units[0].source);
    units = {unit};
    // The same three forms are read as German, which has two categories. Picking two of them would
    // be a guess, so the target stays empty and a warning names the unit's line and id.
    const std::vector<std::wstring> warnings = KelRmMessagesFromImport(units, {{7, reference}}, L"de-DE");
    ASSERT_EQ(1u, warnings.size());
    EXPECT_EQ(0u, warnings[0].find(L"line 12: id 7: 3 forms where de-DE has 2")) << Narrow(warnings[0]);
    EXPECT_EQ(L"", units[0].target);
}

// The categories a plural needs come from the culture of the translation, not from the source: one
// and other are enough in English, yet the Polish target needs four. The ordinal case shows the
// same with identical texts, because en-US ordinals also need two and few. An argument missing
// from a text without plural or select, as in the last case, gives no finding here.
TEST(KelRmMessages, CoverageChecksOfMessages)
{
    struct Case
    {
        const char* name;
        const wchar_t* culture;
        const wchar_t* source;
        const wchar_t* target;
        // Compared as a whole, so both the order and the absence of further findings count. The
        // syntax case expects one entry only: a target that cannot be parsed gets no checks of its
        // forms.
        std::vector<std::wstring> findings;  // "check: what"
    } cases[] = {
        {"complete",
         L"pl-PL",
         L"{n, plural, one {# file} other {# files}}",
         L"{n, plural, one {# plik} few {# pliki} many {# plików} other {# pliku}}",
         {}},
        {"a form missing",
         L"pl-PL",
         L"{n, plural, one {# file} other {# files}}",
         L"{n, plural, one {# plik} few {# pliki} other {# pliku}}",
         {L"messages: plural 'n' lacks many (pl-PL: one few many other)"}},
        {"a category never used",
         L"de-DE",
         L"{n, plural, one {# file} other {# files}}",
         L"{n, plural, one {# Datei} few {# Dateien} other {# Dateien}}",
         {L"categories: plural 'n' has few, which de-DE never uses"}},
        {"=N branches may stand for categories only with them",
         L"ja-JP",
         L"{n, plural, =0 {none} one {# file} other {# files}}",
         L"{n, plural, =0 {なし} other {#件}}",
         {}},
        {"syntax",
         L"de-DE",
         L"{n, plural, one {# file} other {# files}}",
         L"{n, plural, one {# Datei} other {# Dateien}",
         {L"messages: syntax: column 1: '{' without its '}'"}},
        {"argument lost and added",
         L"de-DE",
         L"{g, select, male {He} other {They}} saw {n}",
         L"{g, select, male {Er} other {Sie}} sah {m}",
         {L"messages: argument 'n' lost", L"messages: argument 'm' is not the reference's"}},
        {"kind changed",
         L"de-DE",
         L"{n, plural, one {# file} other {# files}}",
         L"{n, select, one {Datei} other {Dateien}}",
         {L"messages: argument 'n' is a select, reference a plural"}},
        {"a select key dropped",
         L"de-DE",
         L"{g, select, female {She} male {He} other {They}}",
         L"{g, select, female {Sie} other {Sie}}",
         {L"messages: select 'g' lacks male"}},
        {"ordinal categories",
         L"en-US",
         L"{p, selectordinal, one {#st} other {#th}}",
         L"{p, selectordinal, one {#st} other {#th}}",
         {L"messages: selectordinal 'p' lacks two few (en-US: one two few other)"}},
        {"no message", L"de-DE", L"Open {file}", L"Öffnen", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::wstring> got;
        for (const KelRmResourceFinding& f : KelRmCheckMessages({{L"1", c.source, c.target}}, c.culture)) {
            // The first member of each input entry comes back as the place of the finding.
            EXPECT_EQ(L"1", f.where);
            got.push_back(f.check + L": " + f.what);
        }
        EXPECT_EQ(c.findings, got);
    }
}

// diff names the forms that changed between two messages.
TEST(KelRmMessages, DiffComparesForms)
{
    // Forms of the old message come first, changed or removed, then those only the new one has.
    // The other form is equal in both and is not listed.
    EXPECT_EQ(std::vector<std::wstring>(
                  {L"n one: \"# file\" -> \"# File\"", L"n few: removed \"# files\"", L"n =0: added \"none\""}),
              KelRmCompareMessageForms(L"{n, plural, one {# file} few {# files} other {# files}}",
                                       L"{n, plural, =0 {none} one {# File} other {# files}}"));
    // A change in a nested message is reported at both levels: once as the full text of the outer
    // male branch, once under the path "g male / n other" with just the inner form.
    EXPECT_EQ(
        std::vector<std::wstring>({L"g male: \"{n, plural, one {his #} other {his #s}}\" -> \"{n, plural, one {his "
                                   L"#} other {his #es}}\"",
                                   L"g male / n other: \"his #s\" -> \"his #es\""}),
        KelRmCompareMessageForms(L"{g, select, male {{n, plural, one {his #} other {his #s}}} other {x}}",
                                 L"{g, select, male {{n, plural, one {his #} other {his #es}}} other {x}}"));
    // Two plain texts have no forms to compare, so the list is empty even though they differ.
    EXPECT_TRUE(KelRmCompareMessageForms(L"Open", L"Close").empty());
}

// diff of the fixture's reference and translation, in its table and its JSON.
TEST(KelRmMessages, DiffListsTheFormsOfAChangedMessage)
{
    const std::wstring en = Fixture(L"messages\\en-US\\MsgRes.dll");
    const std::wstring pl = Fixture(L"messages\\pl-PL\\MsgRes.dll");
    ToolRun table = RunKelrm({L"diff", en, pl});
    // Exit code 1 means that differences were found, not that the command failed.
    EXPECT_EQ(1u, table.exitCode) << Narrow(table.err);
    // The line breaks at both ends of the expected text pin down a complete line, including its
    // indentation.
    EXPECT_NE(std::wstring::npos, table.out.find(L"\n        form count few: added \"# nowe pliki\"\n"))
        << Narrow(table.out);
    ToolRun json = RunKelrm({L"diff", en, pl, L"--json"});
    // The quotes around each form are escaped once more inside the JSON string, so the output
    // itself holds \"She\" with backslashes.
    EXPECT_NE(std::wstring::npos, json.out.find(L"\"forms\": [\"gender female: \\\"She\\\" -> \\\"Ona\\\"\""))
        << Narrow(json.out);
}

// The fixture's Polish translation lacks a plural form and a select key.
TEST(KelRmMessages, CoverageNamesEachFaultOfAMessage)
{
    // The folder holds one subfolder per language, each with a MsgRes.dll, which is found from the
    // base name Msg.
    ToolRun run = RunKelrm({L"coverage", L"--folder", Fixture(L"messages"), L"--base", L"Msg"});
    EXPECT_EQ(1u, run.exitCode) << Narrow(run.out) << Narrow(run.err);
    // Both findings are searched as one text, so they must stand on neighbouring lines in the
    // order of their ids, with no other finding between them.
    EXPECT_NE(std::wstring::npos,
              run.out.find(L"\npl-PL    messages  1: plural 'count' lacks many (pl-PL: one few many other)\n"
                           L"pl-PL    messages  3: select 'gender' lacks male\n"))
        << Narrow(run.out);
}

}  // namespace
