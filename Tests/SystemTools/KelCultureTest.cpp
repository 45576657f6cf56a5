// Cultures and culture contexts of the support library, seen the way a
// derived search object sees its base part.
#include <KelSupportAccess.h>
#include <KelTestHarness.h>

#include <memory>
#include <string>

namespace {

// Builds the base part through the import library, as a derived class in
// another module does (base-object constructor and destructor).
class Culture : public KelCulture
{
public:
    explicit Culture(KelCultureContext context) : KelCulture(context) {}
    virtual ~Culture() {}
    KelCultureValue Requested() const { return m_requested; }
    KelCultureValue Fallback() const { return m_fallback; }
    const KelCultureRecord* Record() const { return m_uiCurrent; }
    void Use(KelCultureValue culture) { m_uiCurrent = new KelCultureRecord(culture); }
};

std::wstring Name(KelCultureValue culture)
{
    return KelGetCultureName(culture);
}

}  // namespace

TEST(KelCulture, ValuesNameTheirCultureAndAreInterned)
{
    KelCultureValue de = KelGetCulture(L"de-DE");
    ASSERT_NE(nullptr, de);
    EXPECT_EQ(L"de-DE", Name(de));
    EXPECT_EQ(de, KelGetCulture(L"DE-de"));  // names compare without case
    EXPECT_NE(de, KelGetCulture(L"de-AT"));
    EXPECT_EQ(L"", Name(nullptr));
}

TEST(KelCulture, OnlyFolderSafeNamesAreCultures)
{
    const std::wstring longest(84, L'a');
    EXPECT_NE(nullptr, KelGetCulture(longest.c_str()));
    EXPECT_NE(nullptr, KelGetCulture(L"sr-Latn-RS"));
    EXPECT_NE(nullptr, KelGetCulture(L"x_custom"));
    const std::wstring tooLong(85, L'a');
    const wchar_t* invalid[] = {nullptr,  L"",   L"..",      L"..\\en-US",   L"de/DE",
                                L"de DE", L"C:", L"de-DE\\", tooLong.c_str()};
    for (const wchar_t* name : invalid) {
        SCOPED_TRACE(KelNarrow(name ? name : L"(null)"));
        EXPECT_EQ(nullptr, KelGetCulture(name));
        EXPECT_EQ(FALSE, KelSetUiCulture(name));
        EXPECT_EQ(nullptr, KelCreateCultureContext(name ? name : L"", nullptr, nullptr));
    }
    EXPECT_EQ(nullptr, KelGetUiCultureOverride());
}

TEST(KelCulture, CurrentContextFallsBackToEnglishAndRequestsNothing)
{
    for (KelCultureContext context : {KelCultureContext(nullptr), KelGetCurrentCultureContext()}) {
        Culture culture(context);
        EXPECT_EQ(nullptr, culture.Requested());
        EXPECT_EQ(L"en-US", Name(culture.Fallback()));
        EXPECT_EQ(nullptr, culture.Record());
    }
    EXPECT_NE(nullptr, KelGetCurrentCultureContext());
    EXPECT_EQ(KelGetCurrentCultureContext(), KelGetCurrentCultureContext());
}

TEST(KelCulture, UiCultureIsTheUsersUnlessOverridden)
{
    const KelCultureValue user = KelGetUiCulture(KelGetCurrentCultureContext());
    ASSERT_NE(nullptr, user);
    EXPECT_NE(L"", Name(user));
    EXPECT_EQ(user, KelGetUiCulture(nullptr));
    {
        KelUiCultureOverride de(L"de-DE");
        ASSERT_TRUE(de.Applied());
        EXPECT_EQ(L"de-DE", Name(KelGetUiCulture(KelGetCurrentCultureContext())));
        {
            KelUiCultureOverride fr(L"fr-FR");
            EXPECT_EQ(L"fr-FR", Name(KelGetUiCulture(nullptr)));
        }
        // The inner override gives way to the outer one, not to the user's.
        EXPECT_EQ(L"de-DE", Name(KelGetUiCulture(nullptr)));
        EXPECT_EQ(FALSE, KelSetUiCulture(L"../x"));
        EXPECT_EQ(L"de-DE", Name(KelGetUiCulture(nullptr)));
    }
    EXPECT_EQ(nullptr, KelGetUiCultureOverride());
    EXPECT_EQ(user, KelGetUiCulture(nullptr));
}

TEST(KelCulture, CreatedContextGivesItsCultures)
{
    const KelOwnedCultureContext all(KelCreateCultureContext(L"fr-FR", L"it-IT", L"es-ES"));
    ASSERT_NE(nullptr, all.Get());
    Culture culture(all.Get());
    EXPECT_EQ(L"fr-FR", Name(culture.Requested()));
    EXPECT_EQ(L"es-ES", Name(culture.Fallback()));
    EXPECT_EQ(L"it-IT", Name(KelGetUiCulture(all.Get())));
    // The current context is not touched by another one.
    EXPECT_NE(L"it-IT", Name(KelGetUiCulture(nullptr)));

    // Null names: nothing requested, no fallback, the current UI culture.
    const KelOwnedCultureContext none(KelCreateCultureContext(nullptr, nullptr, nullptr));
    ASSERT_NE(nullptr, none.Get());
    Culture bare(none.Get());
    EXPECT_EQ(nullptr, bare.Requested());
    EXPECT_EQ(nullptr, bare.Fallback());
    KelUiCultureOverride de(L"de-DE");
    EXPECT_EQ(L"de-DE", Name(KelGetUiCulture(none.Get())));
}

TEST(KelCulture, DestroyedContextActsAsTheCurrentOne)
{
    KelCultureContext context = KelCreateCultureContext(L"fr-FR", L"it-IT", nullptr);
    ASSERT_NE(nullptr, context);
    Culture before(context);
    KelDestroyCultureContext(context);
    // Objects built from it keep their cultures; the stale value reads as the
    // current context instead of freed memory.
    EXPECT_EQ(L"fr-FR", Name(before.Requested()));
    Culture after(context);
    EXPECT_EQ(nullptr, after.Requested());
    EXPECT_EQ(L"en-US", Name(after.Fallback()));
    EXPECT_EQ(KelGetUiCulture(nullptr), KelGetUiCulture(context));
    KelDestroyCultureContext(context);  // a second time: ignored
    KelDestroyCultureContext(KelGetCurrentCultureContext());
    EXPECT_EQ(L"en-US", Name(Culture(nullptr).Fallback()));
}

TEST(KelCulture, RecordKeepsItsCultureAndGoesWithTheBasePart)
{
    const KelCultureValue de = KelGetCulture(L"de-DE");
    Culture culture(nullptr);
    culture.Use(de);  // released by the base part's destructor
    ASSERT_NE(nullptr, culture.Record());
    EXPECT_EQ(de, culture.Record()->GetCulture());
}

TEST(KelCulture, PreferredListIsTheUsersUntilSetAndLeadsTheUiCulture)
{
    KelCultureValue values[4] = {};
    ASSERT_GE(KelGetPreferredUiCultures(values, 4), 1) << "the platform gives at least the UI language";
    const KelCultureValue user = KelGetUiCulture(nullptr);
    {
        KelPreferredUiCulturesOverride list({L"it-IT", L"de-AT"});
        ASSERT_TRUE(list.Applied());
        ASSERT_EQ(2, KelGetPreferredUiCultures(values, 1));  // the whole length, one written
        EXPECT_EQ(L"it-IT", Name(values[0]));
        EXPECT_EQ(L"it-IT", Name(KelGetUiCulture(nullptr)));
        {
            KelUiCultureOverride fr(L"fr-FR");
            EXPECT_EQ(L"fr-FR", Name(KelGetUiCulture(nullptr)));  // the override wins
        }
        // A bad name leaves the list alone.
        const wchar_t* bad[] = {L"en-US", L"..\\x"};
        EXPECT_EQ(FALSE, KelSetPreferredUiCultures(bad, 2));
        EXPECT_EQ(FALSE, KelSetPreferredUiCultures(bad, -1));
        EXPECT_EQ(2, KelGetPreferredUiCultures(nullptr, 0));
        // An empty list: only the user's UI culture.
        EXPECT_EQ(TRUE, KelSetPreferredUiCultures(nullptr, 0));
        EXPECT_EQ(0, KelGetPreferredUiCultures(values, 4));
        EXPECT_EQ(user, KelGetUiCulture(nullptr));
    }
    EXPECT_GE(KelGetPreferredUiCultures(values, 4), 1);
    EXPECT_EQ(user, KelGetUiCulture(nullptr));
}

namespace {

// The search order as "rule:culture" words.
std::wstring OrderText(const wchar_t* requested, const wchar_t* fallback)
{
    KelCultureStep steps[KEL_MAX_CULTURE_STEPS] = {};
    const int n =
        KelGetCultureSearchOrder(KelGetCulture(requested), KelGetCulture(fallback), steps, KEL_MAX_CULTURE_STEPS);
    std::wstring text;
    for (int i = 0; i < n && i < KEL_MAX_CULTURE_STEPS; ++i)
        text += (text.empty() ? L"" : L" ") + std::wstring(KelGetCultureRuleName(steps[i].rule)) + L":" +
                Name(steps[i].culture);
    return text;
}

}  // namespace

TEST(KelCulture, SearchOrderFollowsEachCulturesChainAndTriesNoCultureTwice)
{
    // The parents and default cultures are Wine's (GetLocaleInfoEx with
    // LOCALE_SPARENT, ResolveLocaleName).
    struct Case
    {
        const wchar_t* requested;
        const wchar_t* ui;  // null: no override, the list's first entry
        std::initializer_list<const wchar_t*> preferred;
        const wchar_t* fallback;
        const wchar_t* order;
    };
    const Case cases[] = {
        // A regional culture, its neutral parent, the parent's default.
        {nullptr, L"de-AT", {}, L"en-US", L"ui:de-AT parent:de default:de-DE fallback:en-US parent:en"},
        {L"fr-CA", L"fr-CA", {}, nullptr, L"requested:fr-CA parent:fr default:fr-FR"},
        {L"pt-PT", L"pt-PT", {}, nullptr, L"requested:pt-PT parent:pt default:pt-BR"},
        // Script cultures: a two-link chain; the regional name resolves to
        // its short form first.
        {L"zh-Hant-TW",
         L"zh-Hant-TW",
         {},
         nullptr,
         L"requested:zh-Hant-TW default:zh-TW parent:zh-Hant default:zh-HK parent:zh"},
        {L"zh-HK", L"zh-HK", {}, nullptr, L"requested:zh-HK parent:zh-Hant parent:zh"},
        // Chains that meet: nothing twice, whatever the letter case.
        {L"de-CH", L"DE-at", {L"de-DE"}, L"de-de", L"requested:de-CH parent:de default:de-DE ui:de-AT"},
        {L"en-US", L"en-GB", {}, L"en-US", L"requested:en-US parent:en ui:en-GB"},
        // The preferred list in its order, the first entry being the UI culture.
        {nullptr,
         nullptr,
         {L"it-IT", L"de-AT", L"en-US"},
         L"en-US",
         L"ui:it-IT parent:it preferred:de-AT parent:de default:de-DE preferred:en-US parent:en"},
        // Names the platform does not know lose their last subtag.
        {L"qps-ploc", L"x_custom", {}, L"de", L"requested:qps-ploc parent:qps ui:x_custom fallback:de default:de-DE"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(KelNarrow(c.order));
        std::unique_ptr<KelUiCultureOverride> ui(c.ui != nullptr ? new KelUiCultureOverride(c.ui) : nullptr);
        KelPreferredUiCulturesOverride preferred(c.preferred);
        ASSERT_TRUE(preferred.Applied());
        EXPECT_EQ(c.order, OrderText(c.requested, c.fallback));
    }

    // A short buffer gets the first steps and the length of the whole order.
    KelUiCultureOverride ui(L"de-AT");
    KelPreferredUiCulturesOverride preferred({});
    KelCultureStep steps[2] = {};
    EXPECT_EQ(5, KelGetCultureSearchOrder(nullptr, KelGetCulture(L"en-US"), steps, 2));
    EXPECT_EQ(L"de", Name(steps[1].culture));
    EXPECT_EQ(KEL_CULTURE_PARENT, steps[1].rule);
    EXPECT_EQ(std::wstring(), KelGetCultureRuleName(KEL_CULTURE_FALLBACK + 1));
}
