// Plural categories against CLDR's own samples, and the edges of the number
// texts and culture names the support library takes.
#include <KelSystemToolsExtras.h>

#include <gtest/gtest.h>

#include <string>

namespace {

struct KelPluralSampleRule
{
    bool ordinal;
    const wchar_t* locales;  // CLDR's names, space-separated
    int category;
    const wchar_t* const* samples;
    int count;
};

#include "KelPluralSamples.inc"

// CLDR's pt_PT as a culture name: pt-PT.
std::wstring CultureOf(std::wstring locale)
{
    for (wchar_t& c : locale) {
        if (c == L'_')
            c = L'-';
    }
    return locale;
}

// Every @integer and @decimal sample of every rule gives that rule's
// category, in every locale of its group.
TEST(KelPluralCategory, EverySampleOfCldrGivesItsCategory)
{
    int nChecked = 0;
    int nLocales[2] = {};
    for (const KelPluralSampleRule& rule : kPluralSampleRules) {
        std::wstring locales = rule.locales;
        size_t start = 0;
        while (start < locales.size()) {
            size_t end = locales.find(L' ', start);
            if (end == std::wstring::npos)
                end = locales.size();
            const std::wstring culture = CultureOf(locales.substr(start, end - start));
            start = end + 1;
            if (rule.category == KEL_PLURAL_OTHER)
                ++nLocales[rule.ordinal ? 1 : 0];
            EXPECT_NE(0u, KelGetPluralCategories(culture.c_str(), rule.ordinal) & (1u << rule.category)) << culture;
            for (int k = 0; k < rule.count; ++k) {
                ASSERT_EQ(rule.category, KelGetPluralCategory(culture.c_str(), rule.samples[k], rule.ordinal))
                    << (rule.ordinal ? "ordinal " : "cardinal ") << culture << " " << rule.samples[k];
                ++nChecked;
            }
        }
    }
    // Each locale has exactly one other rule per kind.
    EXPECT_EQ(kCardinalLocaleCount, nLocales[0]);
    EXPECT_EQ(kOrdinalLocaleCount, nLocales[1]);
    EXPECT_GT(nChecked, 10000);
}

TEST(KelPluralCategory, CultureTakesItsMostSpecificTagThenRoot)
{
    struct Case
    {
        const wchar_t* culture;
        const wchar_t* number;
        BOOL ordinal;
        int expected;
    } cases[] = {
        // pt-PT has rules of its own; pt-BR takes pt's (0 and 1 are one).
        {L"pt-PT", L"0", FALSE, KEL_PLURAL_OTHER},
        {L"pt-BR", L"0", FALSE, KEL_PLURAL_ONE},
        {L"PT-pt", L"1", FALSE, KEL_PLURAL_ONE},
        {L"pl-PL", L"22", FALSE, KEL_PLURAL_FEW},
        {L"pl_PL", L"25", FALSE, KEL_PLURAL_MANY},
        {L"pl-PL", L"2.5", FALSE, KEL_PLURAL_OTHER},
        {L"zh-Hant-TW", L"1", FALSE, KEL_PLURAL_OTHER},
        {L"en-US", L"22", TRUE, KEL_PLURAL_TWO},
        {L"en-US", L"13", TRUE, KEL_PLURAL_OTHER},
        // A language CLDR does not list: root, everything other.
        {L"qps-ploc", L"1", FALSE, KEL_PLURAL_OTHER},
        {L"xx", L"1", TRUE, KEL_PLURAL_OTHER},
        // Not a culture name.
        {nullptr, L"1", FALSE, -1},
        {L"", L"1", FALSE, -1},
        {L"en US", L"1", FALSE, -1},
        {L"..\\en", L"1", FALSE, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.culture ? c.culture : L"(null)") << " " << c.number);
        EXPECT_EQ(c.expected, KelGetPluralCategory(c.culture, c.number, c.ordinal));
    }
    const std::wstring longName(85, L'a');
    EXPECT_EQ(-1, KelGetPluralCategory(longName.c_str(), L"1", FALSE));
    EXPECT_EQ(KEL_PLURAL_OTHER, KelGetPluralCategory(std::wstring(84, L'a').c_str(), L"1", FALSE));
}

TEST(KelPluralCategory, NumberTexts)
{
    struct Case
    {
        const wchar_t* culture;
        const wchar_t* number;
        int expected;
    } cases[] = {
        // Visible fraction digits count: English's one is 1 without any.
        {L"en", L"1", KEL_PLURAL_ONE},
        {L"en", L"1.0", KEL_PLURAL_OTHER},
        {L"en", L"-1", KEL_PLURAL_ONE},
        {L"en", L"01", KEL_PLURAL_ONE},
        // French: a million is many, also as a compact exponent (c or e).
        {L"fr", L"1000000", KEL_PLURAL_MANY},
        {L"fr", L"1c6", KEL_PLURAL_MANY},
        {L"fr", L"1.2e6", KEL_PLURAL_MANY},
        {L"fr", L"1.0000001c6", KEL_PLURAL_MANY},
        {L"fr", L"1.5", KEL_PLURAL_ONE},
        {L"fr", L"1c3", KEL_PLURAL_OTHER},
        // Russian by i % 10 and i % 100, on digits past 64 bits too.
        {L"ru", L"123456789012345678901", KEL_PLURAL_ONE},
        {L"ru", L"123456789012345678911", KEL_PLURAL_MANY},
        {L"ru", L"100000000000000000000", KEL_PLURAL_MANY},
        {L"ru", L"1.5", KEL_PLURAL_OTHER},
        // Latvian looks at f and v: zero for fractions ending 11..19.
        {L"lv", L"0.11", KEL_PLURAL_ZERO},
        {L"lv", L"0.1", KEL_PLURAL_ONE},
        {L"lv", L"1.00000000000000000001", KEL_PLURAL_ONE},
        // Not numbers.
        {L"en", nullptr, -1},
        {L"en", L"", -1},
        {L"en", L"-", -1},
        {L"en", L"1.", -1},
        {L"en", L".5", -1},
        {L"en", L"1 ", -1},
        {L"en", L"1,5", -1},
        {L"en", L"1e", -1},
        {L"en", L"1e1000", -1},
        {L"en", L"+1", -1},
        {L"en", L"\x0661", -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.culture << " " << (c.number ? c.number : L"(null)"));
        EXPECT_EQ(c.expected, KelGetPluralCategory(c.culture, c.number, FALSE));
    }
}

TEST(KelPluralCategory, CategoriesOfACulture)
{
    const UINT kOther = 1u << KEL_PLURAL_OTHER;
    EXPECT_EQ(kOther, KelGetPluralCategories(L"ja-JP", FALSE));
    EXPECT_EQ(kOther | (1u << KEL_PLURAL_ONE), KelGetPluralCategories(L"de-DE", FALSE));
    EXPECT_EQ(kOther | (1u << KEL_PLURAL_ONE) | (1u << KEL_PLURAL_FEW) | (1u << KEL_PLURAL_MANY),
              KelGetPluralCategories(L"pl-PL", FALSE));
    EXPECT_EQ(0x3Fu, KelGetPluralCategories(L"ar-EG", FALSE));
    EXPECT_EQ(kOther | (1u << KEL_PLURAL_ONE) | (1u << KEL_PLURAL_MANY), KelGetPluralCategories(L"fr", FALSE));
    EXPECT_EQ(kOther | (1u << KEL_PLURAL_ONE), KelGetPluralCategories(L"fr-CA", TRUE));
    EXPECT_EQ(kOther, KelGetPluralCategories(L"qps-ploc", TRUE));
    EXPECT_EQ(0u, KelGetPluralCategories(L"e n", FALSE));
    EXPECT_EQ(0u, KelGetPluralCategories(nullptr, TRUE));
}

}  // namespace
