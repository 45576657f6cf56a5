// Registration and unregistration through the exported entry points: shared
// objects and their counts, the own DLL registered first, deferred loading,
// empty arguments, path-based registration, and every DLL freed once.
#include "KelRmTestHarness.h"

#include <functional>

namespace {

class Registration : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(ui.Applied());
        ASSERT_TRUE(boxes.Installed());
        ASSERT_TRUE(loads.Installed());
    }

    CString Fixtures() const { return CString(KelRmFixtureFolder().c_str()); }

    // Whether a manager exists, asked without its no-manager box counting.
    bool ManagerExists()
    {
        size_t nBoxes = boxes.Count();
        bool bExists = KelRmResourceManager::GetInstance() != nullptr;
        if (!bExists) {
            EXPECT_EQ(nBoxes + 1, boxes.Count());
            EXPECT_EQ(kFallbackText, boxes.Boxes().back().text);
            boxes.Clear();
        }
        return bExists;
    }

    KelUiCultureOverride ui{L"en-US"};
    KelCheckRecorder checks;
    KelMessageBoxCapture boxes;
    KelLoaderRecorder loads;
};

TEST_F(Registration, CountsSharedRegistrationsAndFreesEveryDllOnceAtTheEnd)
{
    EXPECT_NE(0, KelRmRegisterResourceDll(CString(L"Core"), CString(L"Core"), Fixtures()));
    // Another letter case is the same module; its other arguments are ignored.
    EXPECT_NE(0, KelRmRegisterResourceDll(CString(L"CORE"), CString(L"Other"), CString(L"C:\\elsewhere")));
    const HINSTANCE hCore = KelRmTestInstance(L"Core");
    const HINSTANCE hOwn = KelRmTestInstance(L"KelResMgr70");
    ASSERT_NE(nullptr, hCore);
    ASSERT_NE(nullptr, hOwn);
    // The own DLL first, then the client's; nothing loaded twice.
    const std::vector<std::wstring> expected = {KelTestExeFolder() + L"\\en-US\\KelResMgrRes.dll",
                                                KelRmFixtureFolder() + L"\\en-US\\CoreRes.dll"};
    EXPECT_EQ(expected, loads.Paths());

    KelRmUnregisterResourceDll(CString(L"core"));
    EXPECT_TRUE(KelRmTestIsRegistered(L"Core"));
    EXPECT_TRUE(KelRmTestIsRegistered(L"KelResMgr70"));
    EXPECT_TRUE(loads.Frees().empty());

    KelRmUnregisterResourceDllW(L"Core");
    EXPECT_EQ(1, loads.FreeCount(hCore));
    EXPECT_EQ(1, loads.FreeCount(hOwn));
    EXPECT_EQ(2u, loads.Frees().size());
    EXPECT_EQ(0, loads.Outstanding());
    EXPECT_FALSE(ManagerExists());
    EXPECT_EQ(0u, boxes.Count()) << KelRmDescribeBoxes(boxes);
}

TEST_F(Registration, KeysCompareWithOrWithoutCaseAsAsked)
{
    ASSERT_NE(0, KelRmRegisterResourceDll(CString(L"Core"), CString(L"Core"), Fixtures()));
    KelRmResourceManager* pManager = KelRmResourceManager::GetInstance();
    ASSERT_NE(nullptr, pManager);
    EXPECT_TRUE(pManager->IsRegistered(CString(L"KELRESMGR70"), false));
    EXPECT_FALSE(pManager->IsRegistered(CString(L"KELRESMGR70"), true));
    EXPECT_TRUE(pManager->IsRegistered(CString(L"KelResMgr70"), true));
    EXPECT_EQ(nullptr, pManager->GetInstanceHandle(CString(L"CORE"), true));
    EXPECT_NE(nullptr, pManager->GetInstanceHandle(CString(L"CORE"), false));

    CString path(L"stale");
    EXPECT_FALSE(pManager->GetDllPath(CString(L"Unknown"), path, false));
    EXPECT_TRUE(path.IsEmpty());
    EXPECT_FALSE(pManager->IsRegistered(CString(L""), false));
    // A long key that differs only in the case of its last character.
    ASSERT_NE(0, KelRmRegisterResourceDllDeferred(CString(L"CoreModuleStrings"), CString(L"Core"), Fixtures()));
    EXPECT_FALSE(pManager->IsRegistered(CString(L"CoreModuleStringS"), true));
    EXPECT_TRUE(pManager->IsRegistered(CString(L"CoreModuleStringS"), false));
    EXPECT_TRUE(pManager->IsRegistered(CString(L"CoreModuleStrings"), true));

    // Beyond ASCII the lookup agrees with the case-blind comparison itself,
    // whatever that comparison folds.
    // So do the Kelvin sign and the dotted capital I against k and i.
    const wchar_t* const pairs[][2] = {{L"\u00C4rger", L"\u00E4RGER"}, {L"\u0394elta", L"\u03B4ELTA"},
                                       {L"Stra\u00DFe", L"STRASSE"},   {L"\u212Aelvin", L"kELVIN"},
                                       {L"\u0130con", L"icON"},        {L"Mi\u212Aado", L"MIkado"}};
    for (const auto& pair : pairs) {
        SCOPED_TRACE(KelNarrow(pair[1]));
        ASSERT_NE(0, KelRmRegisterResourceDllDeferred(CString(pair[0]), CString(L"Core"), Fixtures()));
        EXPECT_EQ(CString(pair[0]).CompareNoCase(pair[1]) == 0, pManager->IsRegistered(CString(pair[1]), false));
        EXPECT_TRUE(pManager->IsRegistered(CString(pair[0]), true));
    }
}

TEST_F(Registration, DeferredRegistrationTouchesNoFileUntilTheFirstLookup)
{
    const std::wstring corePath = KelRmFixtureFolder() + L"\\en-US\\CoreRes.dll";
    struct Lookup
    {
        const char* name;
        std::function<void(const wchar_t* key)> run;
    };
    const Lookup lookups[] = {
        {"IsRegistered", [](const wchar_t* key) { KelRmTestIsRegistered(key); }},
        {"GetInstanceHandle", [](const wchar_t* key) { KelRmTestInstance(key); }},
        {"GetDllPath", [](const wchar_t* key) { KelRmTestDllPath(key); }},
        {"LoadStringW",
         [](const wchar_t* key) {
             KelRmCString s;
             s.LoadStringW(CString(key), IDS_FIX_CULTURE);
         }},
        {"registration",
         [this](const wchar_t* key) { KelRmRegisterResourceDll(CString(key), CString(L"x"), Fixtures()); }},
    };
    for (const Lookup& lookup : lookups) {
        SCOPED_TRACE(lookup.name);
        EXPECT_NE(0, KelRmRegisterResourceDllDeferred(CString(L"Core"), CString(L"Core"), Fixtures()));
        loads.Clear();
        // Another key's lookup leaves it alone.
        KelRmTestIsRegistered(L"KelResMgr70");
        EXPECT_TRUE(loads.Paths().empty());

        lookup.run(L"CORE");
        EXPECT_EQ(std::vector<std::wstring>{corePath}, loads.Paths());
        EXPECT_EQ(corePath, KelRmTestDllPath(L"Core"));
        EXPECT_EQ(1u, loads.Paths().size()) << "loaded once only";

        KelRmUnregisterResourceDll(CString(L"Core"));
        if (std::string(lookup.name) == "registration") {
            KelRmUnregisterResourceDll(CString(L"Core"));
        }
        EXPECT_EQ(0, loads.Outstanding());
        EXPECT_FALSE(ManagerExists());
    }
    EXPECT_EQ(0u, boxes.Count()) << KelRmDescribeBoxes(boxes);
}

TEST_F(Registration, WideFormTakesTheFolderBeforeTheBaseName)
{
    EXPECT_TRUE(KelRmRegisterResourceDllW(L"Wide", KelRmFixtureFolder().c_str(), L"Core"));
    EXPECT_NE(0, KelRmRegisterResourceDll(CString(L"Narrow"), CString(L"Core"), Fixtures()));
    EXPECT_EQ(KelRmFixtureFolder() + L"\\en-US\\CoreRes.dll", KelRmTestDllPath(L"Wide"));
    EXPECT_EQ(KelRmTestDllPath(L"Narrow"), KelRmTestDllPath(L"Wide"));
}

TEST_F(Registration, CultureContextRequestsItsCultureFirst)
{
    KelCultureContext context = KelCreateCultureContext(L"de-DE", nullptr, nullptr);
    ASSERT_NE(nullptr, context);
    EXPECT_TRUE(KelRmRegisterCultureResourceDllW(L"Core", KelRmFixtureFolder().c_str(), L"Core", context));
    EXPECT_EQ(KelRmFixtureFolder() + L"\\de-DE\\CoreRes.dll", KelRmTestDllPath(L"Core"));
    // The own DLL ignores the client's context.
    EXPECT_EQ(KelTestExeFolder() + L"\\en-US\\KelResMgrRes.dll", KelRmTestDllPath(L"KelResMgr70"));
    KelDestroyCultureContext(context);
}

TEST_F(Registration, EmptyArgumentsAreOwnErrorsInKeyBaseNameFolderOrder)
{
    EXPECT_EQ(0, KelRmRegisterResourceDll(CString(), CString(), CString()));
    const std::vector<std::wstring> expected = {kOwnEmptyKeyText, kOwnEmptyBaseNameText, kOwnEmptyFolderText};
    std::vector<std::wstring> texts;
    for (const KelCapturedBox& box : boxes.Boxes()) {
        texts.push_back(box.text);
        EXPECT_EQ(kCaption, box.caption);
        EXPECT_EQ(static_cast<UINT>(MB_OK | MB_ICONEXCLAMATION), box.style);
    }
    EXPECT_EQ(expected, texts);
    // The key and the base name report "0"; the folder says what it does.
    EXPECT_EQ(2u, checks.Count(L"0")) << checks.Describe();
    EXPECT_EQ(1u, checks.Count(L"!\"Empty module folder: the application's folder is searched.\"")) << checks.Describe();
    const KelRecordedCheck* pCheck = checks.Find(L"0");
    ASSERT_NE(nullptr, pCheck);
    EXPECT_EQ(L"Src\\Main\\KelResMgrMain", pCheck->source);
}

TEST_F(Registration, ObjectThatCannotLoadIsNotKept)
{
    // An empty base name cannot load: the new object is destroyed and must
    // not stay behind in the manager's list.
    EXPECT_EQ(0, KelRmRegisterResourceDll(CString(L"NoName"), CString(), Fixtures()));
    ASSERT_EQ(1u, boxes.Count()) << KelRmDescribeBoxes(boxes);
    EXPECT_EQ(kOwnEmptyBaseNameText, boxes.Boxes()[0].text);
    EXPECT_FALSE(KelRmTestIsRegistered(L"NoName"));
    EXPECT_NE(0, KelRmRegisterResourceDll(CString(L"NoName"), CString(L"Core"), Fixtures()));
    EXPECT_EQ(KelRmFixtureFolder() + L"\\en-US\\CoreRes.dll", KelRmTestDllPath(L"NoName"));

    // The failed registration still holds the own reference and a manager use.
    KelRmUnregisterResourceDll(CString(L"NoName"));
    EXPECT_TRUE(ManagerExists());
    checks.Clear();
    KelRmUnregisterResourceDll(CString(L"NoName"));
    EXPECT_EQ(1u, checks.Count(L"0")) << checks.Describe();
    EXPECT_EQ(0, loads.Outstanding());
    EXPECT_FALSE(ManagerExists());
}

TEST_F(Registration, EqualKeysFindTheObjectAddedFirst)
{
    // A deferred registration without a base name stays listed; its first
    // load fails, so the next registration of the key adds a second object.
    EXPECT_NE(0, KelRmRegisterResourceDllDeferred(CString(L"Dup"), CString(), Fixtures()));
    EXPECT_NE(0, KelRmRegisterResourceDll(CString(L"dup"), CString(L"Core"), Fixtures()));
    const std::wstring corePath = KelRmFixtureFolder() + L"\\en-US\\CoreRes.dll";
    // The own DLL, then the second object's; the first one touched no file.
    ASSERT_EQ(2u, loads.Paths().size());
    EXPECT_EQ(corePath, loads.Paths().back());

    // The first one, loaded and without a DLL, answers for the key.
    checks.Clear();
    EXPECT_TRUE(KelRmTestIsRegistered(L"DUP"));
    EXPECT_EQ(nullptr, KelRmTestInstance(L"Dup"));
    EXPECT_EQ(1u, checks.Count(L"hInst != NULL")) << checks.Describe();

    // Once it is unregistered, the second one does.
    KelRmUnregisterResourceDll(CString(L"Dup"));
    EXPECT_EQ(corePath, KelRmTestDllPath(L"Dup"));
    KelRmUnregisterResourceDll(CString(L"Dup"));
    EXPECT_FALSE(ManagerExists());
    EXPECT_EQ(0, loads.Outstanding());
}

TEST_F(Registration, ManagerDestroysWhatIsStillListed)
{
    ASSERT_NE(0, KelRmRegisterResourceDll(CString(L"Core"), CString(L"Core"), Fixtures()));
    const HINSTANCE hCore = KelRmTestInstance(L"Core");
    // The wrong key: nothing is unregistered, but the own reference and the
    // manager use go, so the manager ends with Core still listed.
    KelRmUnregisterResourceDll(CString(L"Other"));
    EXPECT_TRUE(checks.Has(L"m_ResObjList.empty()")) << checks.Describe();
    EXPECT_EQ(1, loads.FreeCount(hCore));
    EXPECT_EQ(0, loads.Outstanding());
    EXPECT_FALSE(ManagerExists());
}

TEST_F(Registration, UnregisteringWithoutAManagerReportsOnceAndKeepsTheCountAtZero)
{
    KelRmUnregisterResourceDll(CString(L"Core"));
    ASSERT_EQ(1u, boxes.Count()) << KelRmDescribeBoxes(boxes);
    EXPECT_EQ(kFallbackText, boxes.Boxes()[0].text);
    EXPECT_EQ(kCaption, boxes.Boxes()[0].caption);
    // Reported as the own error it stands for.
    ASSERT_EQ(1u, checks.Count(L"0")) << checks.Describe();
    EXPECT_EQ(1u, checks.Count()) << checks.Describe();
    EXPECT_EQ(L"Src\\Main\\KelResMgrMain", checks.Find(L"0")->source);
    boxes.Clear();

    // Had the count gone below zero, one registration would not bring the
    // manager back, or one unregistration would not end it.
    ASSERT_NE(0, KelRmRegisterResourceDll(CString(L"Core"), CString(L"Core"), Fixtures()));
    EXPECT_TRUE(ManagerExists());
    KelRmUnregisterResourceDll(CString(L"Core"));
    EXPECT_FALSE(ManagerExists());
}

TEST_F(Registration, StringByKeyWithoutAManagerShowsTheFallbackOnce)
{
    const std::wstring notFound = L"Can not find the resource string \nnumber 7 in resource Core.";
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        KelRmCString text;
        EXPECT_EQ(0, text.LoadStringW(CString(L"Core"), IDS_FIX_MISSING));
        std::vector<std::wstring> texts;
        for (const KelCapturedBox& box : boxes.Boxes()) {
            texts.push_back(box.text);
        }
        // The no-manager box each time; its own text cannot be loaded either.
        EXPECT_EQ((std::vector<std::wstring>{kFallbackText, notFound}), texts);
        boxes.Clear();
    }
}

TEST_F(Registration, PathNamesTheModuleWhoseFolderAndNameAreUsed)
{
    const std::wstring modulePath = KelRmFixtureFolder() + L"\\Core.dll";
    EXPECT_TRUE(KelRmRegisterResourceDllFromPathW(L"ByPath", modulePath.c_str()));
    EXPECT_EQ(KelRmFixtureFolder() + L"\\en-US\\CoreRes.dll", KelRmTestDllPath(L"ByPath"));

    KelCultureContext context = KelCreateCultureContext(L"de-DE", nullptr, nullptr);
    EXPECT_TRUE(KelRmRegisterCultureResourceDllFromPathW(L"ByPathCulture", modulePath.c_str(), context));
    EXPECT_EQ(KelRmFixtureFolder() + L"\\de-DE\\CoreRes.dll", KelRmTestDllPath(L"ByPathCulture"));
    KelDestroyCultureContext(context);
}

TEST_F(Registration, PathThatCannotBeSplitIsRefusedWithoutAManager)
{
    const std::wstring tooLong = L"C:\\" + std::wstring(300, L'x') + L"\\Core.dll";
    const wchar_t* paths[] = {L"", L"C:\\folder\\", tooLong.c_str(), nullptr};
    for (const wchar_t* path : paths) {
        SCOPED_TRACE(path != nullptr ? KelNarrow(path).substr(0, 40) : "null");
        EXPECT_FALSE(KelRmRegisterResourceDllFromPathW(L"Core", path));
        EXPECT_FALSE(KelRmRegisterCultureResourceDllFromPathW(L"Core", path, nullptr));
        EXPECT_FALSE(ManagerExists());
    }
    EXPECT_TRUE(loads.Paths().empty());
}

TEST_F(Registration, ModuleHandleIsTheLibrary)
{
    EXPECT_EQ(KelFindLoadedModule(L"KelResMgr.dll"), KelRmGetModuleHandle());
}

}  // namespace
