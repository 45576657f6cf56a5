// Cultures and culture contexts of the support library, seen the way a
// derived search object sees its base part.
#include <KelTestSupport.h>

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

struct ScopedContext
{
    KelCultureContext context;
    ScopedContext(const wchar_t* requested, const wchar_t* ui, const wchar_t* fallback)
        : context(KelCreateCultureContext(requested, ui, fallback))
    {}
    ~ScopedContext() { KelDestroyCultureContext(context); }
};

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
    ScopedContext all(L"fr-FR", L"it-IT", L"es-ES");
    ASSERT_NE(nullptr, all.context);
    Culture culture(all.context);
    EXPECT_EQ(L"fr-FR", Name(culture.Requested()));
    EXPECT_EQ(L"es-ES", Name(culture.Fallback()));
    EXPECT_EQ(L"it-IT", Name(KelGetUiCulture(all.context)));
    // The current context is not touched by another one.
    EXPECT_NE(L"it-IT", Name(KelGetUiCulture(nullptr)));

    // Null names: nothing requested, no fallback, the current UI culture.
    ScopedContext none(nullptr, nullptr, nullptr);
    ASSERT_NE(nullptr, none.context);
    Culture bare(none.context);
    EXPECT_EQ(nullptr, bare.Requested());
    EXPECT_EQ(nullptr, bare.Fallback());
    KelUiCultureOverride de(L"de-DE");
    EXPECT_EQ(L"de-DE", Name(KelGetUiCulture(none.context)));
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
