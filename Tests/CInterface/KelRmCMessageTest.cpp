// Messages that count and choose through the C interface and its C++ layer:
// the rules and number format of the culture whose DLL served the text,
// errors without text and with their report, and the argument rules. What
// the texts are in every culture is judged by ICU (Messages/).
#include <KelResMgrC.h>
#include <KelResMgrC.hpp>
#include <KelTestHarness.h>

#include <windows.h>

#include <cmath>
#include <string>

namespace {

std::wstring MessageFolder()
{
    return KelTestExeFolder() + L"\\fixtures\\messages";
}

KelRmC_Arg Int(const wchar_t* name, int64_t value)
{
    KelRmC_Arg arg{};
    arg.name = name;
    arg.type = KELRMC_ARG_INT64;
    arg.value.i = value;
    return arg;
}

KelRmC_Arg Double(const wchar_t* name, double value)
{
    KelRmC_Arg arg{};
    arg.name = name;
    arg.type = KELRMC_ARG_DOUBLE;
    arg.value.d = value;
    return arg;
}

KelRmC_Arg Text(const wchar_t* name, const wchar_t* value)
{
    KelRmC_Arg arg{};
    arg.name = name;
    arg.type = KELRMC_ARG_TEXT;
    arg.value.s = value;
    return arg;
}

std::wstring ByKey(unsigned id, const KelRmC_Arg& arg)
{
    wchar_t buffer[128];
    return KelRmC_FormatMessageArgs(L"msg", id, &arg, 1, buffer, 128) > 0 ? buffer : L"(none)";
}

// A Polish module whose DLL lacks message 2: the English one serves it, in
// English rules and format ("22 files", not the few form; "1.5", not "1,5").
TEST(KelRmCMessage, FormatsInTheRulesOfTheCultureThatServedTheText)
{
    KelUiCultureOverride ui(L"pl-PL");
    KelCheckRecorder checks;
    ASSERT_NE(0, KelRmC_Register(L"msg", MessageFolder().c_str(), L"Message", nullptr));

    struct Case
    {
        unsigned id;
        KelRmC_Arg arg;
        const wchar_t* expected;
    } cases[] = {
        {1, Int(L"n", 1), L"1 plik"},         {1, Int(L"n", 22), L"22 pliki"},      {1, Int(L"n", 25), L"25 plików"},
        {1, Double(L"n", 1.5), L"1,5 pliku"}, {1, Double(L"n", 2.0), L"2 pliki"},   {2, Int(L"n", 1), L"1 file"},
        {2, Int(L"n", 22), L"22 files"},      {2, Double(L"n", 1.5), L"1.5 files"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "id " << c.id << " " << c.expected);
        EXPECT_EQ(c.expected, ByKey(c.id, c.arg));
    }
    // The fallback reported once for QA, as for any string.
    EXPECT_EQ(1u,
              checks.Count(L"!\"Resource string 2 missing from " + MessageFolder() +
                           L"\\pl-PL\\MessageRes.dll, taken from " + MessageFolder() + L"\\en-US\\MessageRes.dll.\""))
        << checks.Describe();
    // The C++ layer over the same calls.
    EXPECT_EQ(L"5 plików", KelRmC::Message(L"msg", 1, {{L"n", 5}}));
    EXPECT_EQ(L"5 files", KelRmC::Message(L"msg", 2, {{L"n", 5}}));

    // A message in error: no text, and the module, id and column reported.
    checks.Clear();
    wchar_t buffer[64] = L"x";
    const KelRmC_Arg n = Int(L"n", 3);
    EXPECT_EQ(0, KelRmC_FormatMessageArgs(L"msg", 4, &n, 1, buffer, 64));
    EXPECT_EQ(static_cast<DWORD>(KELRMC_ERROR_INVALID_PARAMETER), GetLastError());
    EXPECT_EQ(L"", std::wstring(buffer));
    EXPECT_TRUE(checks.Has(L"!\"Message 4 of module msg, column 1: '{' without its '}'.\"")) << checks.Describe();

    // No such string: the library's box, as for every by-key load.
    {
        KelMessageBoxCapture boxes;
        EXPECT_EQ(0, KelRmC_FormatMessageArgs(L"msg", 99, &n, 1, buffer, 64));
        EXPECT_EQ(static_cast<DWORD>(KELRMC_ERROR_RESOURCE_NAME_NOT_FOUND), GetLastError());
        EXPECT_EQ(1u, boxes.Count());
    }
    KelRmC_Unregister(L"msg");
}

TEST(KelRmCMessage, MalformedMessagesGiveNoTextAndTheirColumn)
{
    struct Case
    {
        const wchar_t* pattern;
        DWORD error;
        const wchar_t* report;  // after "Message text, "
    } cases[] = {
        {L"{n, plural, one {#} other {#}", ERROR_INVALID_PARAMETER, L"column 1: '{' without its '}'"},
        {L"{n, plural, one {#} other {#", ERROR_INVALID_PARAMETER, L"column 27: '{' without its '}'"},
        {L"a } b", ERROR_INVALID_PARAMETER, L"column 3: '}' without its '{'"},
        {L"{}", ERROR_INVALID_PARAMETER, L"column 2: an argument name expected"},
        {L"{n, plural, one {x} lots {y} other {z}}", ERROR_INVALID_PARAMETER,
         L"column 21: unknown plural keyword 'lots'"},
        {L"{n, plural, one {x}}", ERROR_INVALID_PARAMETER, L"column 1: a plural without other"},
        {L"{g, select, a {x}}", ERROR_INVALID_PARAMETER, L"column 1: a select without other"},
        {L"{n, plural, one {a} one {b} other {c}}", ERROR_INVALID_PARAMETER, L"column 21: selector 'one' twice"},
        {L"{n, plurals, other {x}}", ERROR_INVALID_PARAMETER, L"column 5: unknown argument type 'plurals'"},
        {L"{n, number, currency}", ERROR_INVALID_PARAMETER,
         L"column 13: unknown number style 'currency' (integer is known)"},
        {L"{n, plural, other x}", ERROR_INVALID_PARAMETER, L"column 19: '{' expected after selector 'other'"},
        // Every argument the message names, also in a branch not taken.
        {L"{n} {missing}", ERROR_INVALID_PARAMETER, L"column 5: argument 'missing' missing"},
        {L"{n, plural, =3 {three} other {{missing}}}", ERROR_INVALID_PARAMETER,
         L"column 31: argument 'missing' missing"},
        // A text where the message counts, a number where it selects.
        {L"{g, plural, other {x}}", ERROR_INVALID_DATATYPE,
         L"column 1: argument 'g' is a text where a number is needed"},
        {L"{n, select, other {x}}", ERROR_INVALID_DATATYPE,
         L"column 1: argument 'n' is a number where select takes a text"},
    };
    const KelRmC_Arg args[] = {Int(L"n", 3), Text(L"g", L"female")};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.pattern);
        KelCheckRecorder checks;
        wchar_t buffer[64] = L"x";
        EXPECT_EQ(0, KelRmC_FormatMessageArgsText(L"en-US", c.pattern, args, 2, buffer, 64));
        EXPECT_EQ(c.error, GetLastError());
        EXPECT_EQ(L"", std::wstring(buffer));
        EXPECT_TRUE(checks.Has(std::wstring(L"!\"Message text, ") + c.report + L".\"")) << checks.Describe();
    }

    // Nesting has a limit; the parser does not run off the stack.
    std::wstring deep;
    for (int i = 0; i < 1000; ++i)
        deep += L"{g, select, other {";
    wchar_t buffer[16];
    EXPECT_EQ(0, KelRmC_FormatMessageArgsText(L"en-US", deep.c_str(), args, 2, buffer, 16));
    EXPECT_EQ(static_cast<DWORD>(KELRMC_ERROR_INVALID_PARAMETER), GetLastError());
}

TEST(KelRmCMessage, ArgumentsAndResults)
{
    wchar_t buffer[64];
    const KelRmC_Arg n = Int(L"n", 5);
    // The text-result rule: the size needed, with as much as fits.
    EXPECT_EQ(-10, KelRmC_FormatMessageArgsText(L"de-DE", L"{n} Dateien", &n, 1, buffer, 4));
    EXPECT_EQ(L"5 D", std::wstring(buffer));
    EXPECT_EQ(9, KelRmC_FormatMessageArgsText(L"de-DE", L"{n} Dateien", &n, 1, buffer, 64));
    // A message without arguments needs none.
    EXPECT_EQ(3, KelRmC_FormatMessageArgsText(L"de-DE", L"'{'x'}'", nullptr, 0, buffer, 64));
    EXPECT_EQ(L"{x}", std::wstring(buffer));

    // Arguments that are none: null name or text, unknown kind, no number.
    KelRmC_Arg bad[] = {Text(nullptr, L"x"), Text(L"g", nullptr), Int(L"n", 1), Double(L"n", std::nan(""))};
    bad[2].type = 7;
    for (const KelRmC_Arg& arg : bad) {
        EXPECT_EQ(0, KelRmC_FormatMessageArgsText(L"de-DE", L"x", &arg, 1, buffer, 64));
        EXPECT_EQ(static_cast<DWORD>(KELRMC_ERROR_INVALID_PARAMETER), GetLastError());
    }
    EXPECT_EQ(0, KelRmC_FormatMessageArgsText(L"de-DE", L"x", nullptr, 1, buffer, 64));
    EXPECT_EQ(0, KelRmC_FormatMessageArgsText(L"de-DE", nullptr, &n, 1, buffer, 64));
    EXPECT_EQ(0, KelRmC_FormatMessageArgsText(L"d e", L"x", &n, 1, buffer, 64));
    EXPECT_EQ(static_cast<DWORD>(KELRMC_ERROR_INVALID_PARAMETER), GetLastError());
    EXPECT_EQ(0, KelRmC_FormatMessageArgs(nullptr, 1, &n, 1, buffer, 64));

    // No culture: the UI culture's rules and format.
    {
        KelUiCultureOverride ui(L"fr-FR");
        const KelRmC_Arg zero = Double(L"n", 0.5);
        EXPECT_EQ(9, KelRmC_FormatMessageArgsText(nullptr, L"{n, plural, one {# objet} other {# objets}}", &zero, 1,
                                                  buffer, 64));
        EXPECT_EQ(L"0,5 objet", std::wstring(buffer));
    }

    // The C++ layer: texts longer than its first buffer, every kind.
    const std::wstring name(300, L'a');
    EXPECT_EQ(name + L" 2,25 x",
              KelRmC::MessageText(L"de-DE", L"{who} {share} {g}", {{L"who", name}, {L"share", 2.25}, {L"g", L"x"}}));
    EXPECT_EQ(L"", KelRmC::MessageText(L"de-DE", L"{missing}"));
    EXPECT_EQ(KelRmC::Few, KelRmC::PluralCategory(L"pl-PL", L"22"));
    EXPECT_EQ(KelRmC::Two, KelRmC::PluralCategory(L"en-US", L"22", true));
    EXPECT_EQ(-1, KelRmC_GetPluralCategory(nullptr, L"1", 0));
    EXPECT_EQ(static_cast<DWORD>(KELRMC_ERROR_INVALID_PARAMETER), GetLastError());
}

}  // namespace
