// The search for a module's resource DLL, observed through registration: the
// files tried in their order, the file that wins, and the one box per search
// that finds nothing.
#include "KelRmTestHarness.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

const wchar_t kSearchSource[] = L"Src\\ResourceObjects\\KelRmCulture";

// Registers the own DLL under a first key, so that a later registration's
// loads are the client's alone. The user's languages are de-DE alone, not the
// machine's.
class CultureSearch : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(ui.Applied());
        ASSERT_TRUE(boxes.Installed());
        ASSERT_TRUE(loads.Installed());
        ASSERT_NE(0, KelRmRegisterResourceDll(CString(L"Warmup"), CString(L"KelRmPlain"), CString(L"C:\\nowhere")));
        boxes.Clear();
        loads.Clear();
        checks.Clear();
    }

    KelUiCultureOverride ui{L"de-DE"};
    KelPreferredUiCulturesOverride preferred{L"de-DE"};
    KelCheckRecorder checks;
    KelMessageBoxCapture boxes;
    KelLoaderRecorder loads;
};

TEST_F(CultureSearch, TriesEachCultureWithItsParentsThenPlainAndTrimmedNames)
{
    KelTempModuleFolder folder;
    KelCultureContext context = KelCreateCultureContext(L"fr-FR", nullptr, L"it-IT");
    ASSERT_NE(nullptr, context);

    EXPECT_TRUE(KelRmRegisterCultureResourceDllW(L"Core", folder.Path().c_str(), L"Core", context));

    wchar_t system[MAX_PATH] = {};
    GetSystemDirectoryW(system, MAX_PATH);
    const std::wstring exe = KelTestExeFolder() + L"\\";
    const std::wstring sys = std::wstring(system) + L"\\";
    const std::vector<std::wstring> expected = {
        folder.Path() + L"\\fr-FR\\CoreRes.dll",  // requested
        folder.Path() + L"\\fr\\CoreRes.dll",     // its parent; fr's default fr-FR was tried
        folder.Path() + L"\\de-DE\\CoreRes.dll",  // user interface
        folder.Path() + L"\\de\\CoreRes.dll",
        folder.Path() + L"\\it-IT\\CoreRes.dll",  // fallback
        folder.Path() + L"\\it\\CoreRes.dll",
        // The plain name, from the application's and the system folder
        // only, then "Res.dll" trimmed as a set of characters.
        exe + L"CoreRes.dll",
        sys + L"CoreRes.dll",
        exe + L"Cor",
        sys + L"Cor",
    };
    EXPECT_EQ(expected, loads.Paths());
    // The plain names are searched for in the application's folder and the
    // system folders alone.
    const DWORD dataFile = KelPlatformTest(1) ? (LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE) : 0;
    for (const KelRecordedLoad& load : loads.Loads()) {
        const bool bPlain = load.path.find(L'\\') == std::wstring::npos;
        EXPECT_EQ(bPlain ? (dataFile | LOAD_LIBRARY_SEARCH_DEFAULT_DIRS) : dataFile, load.flags)
            << KelNarrow(load.path);
    }

    ASSERT_EQ(1u, boxes.Count()) << KelRmDescribeBoxes(boxes);
    const KelCapturedBox& box = boxes.Boxes()[0];
    EXPECT_EQ(L"CoreRes.dll not found.", box.text);
    EXPECT_EQ(kCaption, box.caption);
    EXPECT_EQ(static_cast<UINT>(MB_OK | MB_ICONEXCLAMATION), box.style);
    EXPECT_EQ(nullptr, box.owner);

    const KelRecordedCheck* pCheck = checks.Find(L"!\"Resource dll not found.\"");
    ASSERT_NE(nullptr, pCheck) << checks.Describe();
    EXPECT_EQ(kSearchSource, pCheck->source);
    EXPECT_EQ(12, pCheck->category);

    // Registered all the same, without a DLL.
    checks.Clear();
    EXPECT_TRUE(KelRmTestIsRegistered(L"Core"));
    EXPECT_EQ(L"", KelRmTestDllPath(L"Core"));
    EXPECT_TRUE(checks.Has(L"!DllPath.IsEmpty()")) << checks.Describe();
    EXPECT_EQ(nullptr, KelRmTestInstance(L"Core"));
    EXPECT_TRUE(checks.Has(L"hInst != NULL")) << checks.Describe();
    KelDestroyCultureContext(context);
}

TEST_F(CultureSearch, FirstFileTriedIsFolderUiCultureAndFileName)
{
    const std::wstring fixtures = KelRmFixtureFolder();
    EXPECT_NE(0, KelRmRegisterResourceDll(CString(L"Core"), CString(L"Core"), CString(fixtures.c_str())));

    const std::wstring path = fixtures + L"\\de-DE\\CoreRes.dll";
    ASSERT_EQ(std::vector<std::wstring>{path}, loads.Paths());
    EXPECT_EQ(path, KelRmTestDllPath(L"Core"));
    EXPECT_EQ(0u, boxes.Count()) << KelRmDescribeBoxes(boxes);

    KelRmCString text;
    EXPECT_NE(0, text.LoadStringW(CString(L"core"), IDS_FIX_CULTURE));
    EXPECT_EQ(L"Kern de-DE, Grüße", std::wstring(text.GetString()));
}

TEST_F(CultureSearch, CultureWithoutFolderFallsBack)
{
    KelTempModuleFolder folder({L"en-US"});
    ASSERT_FALSE(folder.CopyFixture(KelRmFixtureFolder() + L"\\en-US\\CoreRes.dll", L"en-US", L"CoreRes.dll").empty());
    KelUiCultureOverride italian(L"it-IT");
    KelPreferredUiCulturesOverride list({L"it-IT"});

    EXPECT_NE(0, KelRmRegisterResourceDll(CString(L"Core"), CString(L"Core"), CString(folder.Path().c_str())));

    const std::vector<std::wstring> expected = {folder.Path() + L"\\it-IT\\CoreRes.dll",
                                                folder.Path() + L"\\it\\CoreRes.dll",
                                                folder.Path() + L"\\en-US\\CoreRes.dll"};
    EXPECT_EQ(expected, loads.Paths());
    EXPECT_EQ(expected.back(), KelRmTestDllPath(L"Core"));
    EXPECT_EQ(0u, boxes.Count()) << KelRmDescribeBoxes(boxes);
}

TEST_F(CultureSearch, NearestRelativeServesACultureWithoutAFolder)
{
    // The parents and default cultures are Wine's (LOCALE_SPARENT,
    // ResolveLocaleName); "en-US" is the fallback culture of every case.
    struct Case
    {
        const wchar_t* requested;                         // null: none
        std::initializer_list<const wchar_t*> languages;  // the first is the UI culture
        std::initializer_list<const wchar_t*> folders;    // each holds CoreRes.dll
        std::initializer_list<const wchar_t*> tried;      // culture folders, in order; the last one loads
    };
    const Case cases[] = {
        {nullptr, {L"de-AT"}, {L"de"}, {L"de-AT", L"de"}},
        {nullptr, {L"de-AT"}, {L"de-DE", L"en-US"}, {L"de-AT", L"de", L"de-DE"}},
        {nullptr, {L"de-AT"}, {L"de", L"de-DE"}, {L"de-AT", L"de"}},
        {nullptr, {L"de-CH"}, {L"de-DE"}, {L"de-CH", L"de", L"de-DE"}},
        {nullptr, {L"zh-Hant-TW"}, {L"zh-Hant"}, {L"zh-Hant-TW", L"zh-TW", L"zh-Hant"}},
        {nullptr, {L"zh-HK"}, {L"zh-Hant", L"zh-CN"}, {L"zh-HK", L"zh-Hant"}},
        // zh's default, zh-CN, is written in another script than zh-Hant-TW:
        // the fallback serves before it.
        {nullptr,
         {L"zh-Hant-TW"},
         {L"zh-CN", L"en-US"},
         {L"zh-Hant-TW", L"zh-TW", L"zh-Hant", L"zh-HK", L"zh", L"en-US"}},
        {nullptr, {L"fr-CA"}, {L"fr"}, {L"fr-CA", L"fr"}},
        {nullptr, {L"pt-PT"}, {L"pt", L"pt-BR"}, {L"pt-PT", L"pt"}},
        // The user's languages in their order, each with its parents.
        {nullptr, {L"it-IT", L"de-AT", L"en-US"}, {L"de"}, {L"it-IT", L"it", L"de-AT", L"de"}},
        // A requested culture whose chain meets the UI culture's: de and
        // de-DE once, then the fallback.
        {L"de-CH", {L"de-AT"}, {L"en-US"}, {L"de-CH", L"de", L"de-DE", L"de-AT", L"en-US"}},
        // A culture's own folder is found where it always was.
        {nullptr, {L"de-AT"}, {L"de-AT", L"de"}, {L"de-AT"}},
        {L"fr-FR", {L"de-DE"}, {L"de-DE"}, {L"fr-FR", L"fr", L"de-DE"}},
    };
    int nCase = 0;
    for (const Case& c : cases) {
        const std::wstring key = L"Layout" + std::to_wstring(++nCase);
        SCOPED_TRACE(KelNarrow(key + L" " + *c.languages.begin()));
        KelTempModuleFolder folder;
        for (const wchar_t* culture : c.folders)
            ASSERT_FALSE(
                folder.CopyFixture(KelRmFixtureFolder() + L"\\en-US\\CoreRes.dll", culture, L"CoreRes.dll").empty());
        KelUiCultureOverride ui(*c.languages.begin());
        KelPreferredUiCulturesOverride list(c.languages);
        KelCultureContext context = KelCreateCultureContext(c.requested, nullptr, L"en-US");
        ASSERT_NE(nullptr, context);
        loads.Clear();

        EXPECT_TRUE(KelRmRegisterCultureResourceDllW(key.c_str(), folder.Path().c_str(), L"Core", context));

        std::vector<std::wstring> expected;
        for (const wchar_t* culture : c.tried)
            expected.push_back(folder.Path() + L"\\" + culture + L"\\CoreRes.dll");
        EXPECT_EQ(expected, loads.Paths());
        EXPECT_EQ(expected.back(), KelRmTestDllPath(key.c_str()));
        KelRmUnregisterResourceDllW(key.c_str());
        KelDestroyCultureContext(context);
    }
    EXPECT_EQ(0u, boxes.Count()) << KelRmDescribeBoxes(boxes);
    EXPECT_EQ(0, loads.Outstanding());
}

// A support DLL that offers only the twelve ordinals, as the library sees it
// when its lookup of the search order by name finds nothing.
FARPROC(WINAPI* g_realGetProcAddress)(HMODULE, LPCSTR) = nullptr;

FARPROC WINAPI GetProcAddressWithoutSearchOrder(HMODULE hModule, LPCSTR pszName)
{
    if (HIWORD(reinterpret_cast<ULONG_PTR>(pszName)) != 0 && lstrcmpA(pszName, "KelGetCultureSearchOrder") == 0)
        return nullptr;
    return g_realGetProcAddress(hModule, pszName);
}

TEST_F(CultureSearch, SupportLibraryWithoutTheOrderGivesTheThreeCulturesRepeatsIncluded)
{
    KelIatPatch patch(KelFindLoadedModule(L"KelResMgr.dll"), "GetProcAddress",
                      reinterpret_cast<const void*>(&GetProcAddressWithoutSearchOrder));
    ASSERT_TRUE(patch.Installed());
    g_realGetProcAddress = reinterpret_cast<FARPROC(WINAPI*)(HMODULE, LPCSTR)>(const_cast<void*>(patch.Original()));
    KelTempModuleFolder folder;
    KelCultureContext context = KelCreateCultureContext(L"de-AT", nullptr, L"de-DE");
    ASSERT_NE(nullptr, context);

    EXPECT_TRUE(KelRmRegisterCultureResourceDllW(L"Core", folder.Path().c_str(), L"Core", context));

    wchar_t system[MAX_PATH] = {};
    GetSystemDirectoryW(system, MAX_PATH);
    const std::wstring exe = KelTestExeFolder() + L"\\";
    const std::wstring sys = std::wstring(system) + L"\\";
    const std::vector<std::wstring> expected = {folder.Path() + L"\\de-AT\\CoreRes.dll",
                                                folder.Path() + L"\\de-DE\\CoreRes.dll",
                                                folder.Path() + L"\\de-DE\\CoreRes.dll",
                                                exe + L"CoreRes.dll",
                                                sys + L"CoreRes.dll",
                                                exe + L"Cor",
                                                sys + L"Cor"};
    EXPECT_EQ(expected, loads.Paths());
    EXPECT_EQ(1u, boxes.Count()) << KelRmDescribeBoxes(boxes);
    KelDestroyCultureContext(context);
}

TEST_F(CultureSearch, SystemSearchNamesAreReportedAndKeptAsThePath)
{
    struct Case
    {
        const wchar_t* baseName;
        const wchar_t* loadedName;
        const wchar_t* check;
    };
    const Case cases[] = {
        {L"KelRmPlain", L"KelRmPlainRes.dll",
         L"!\"Loading resource dll with unknown culture from standard search locations, not recommend.\""},
        {L"TrimCore", L"TrimCor",
         L"!\"Loading resource dll with specific full file name from standard search locations, deprecated.\""},
    };
    KelTempModuleFolder folder;
    for (const Case& c : cases) {
        SCOPED_TRACE(KelNarrow(c.baseName));
        checks.Clear();
        EXPECT_NE(0,
                  KelRmRegisterResourceDll(CString(c.baseName), CString(c.baseName), CString(folder.Path().c_str())));
        EXPECT_EQ(c.loadedName, KelRmTestDllPath(c.baseName));
        const KelRecordedCheck* pCheck = checks.Find(c.check);
        ASSERT_NE(nullptr, pCheck) << checks.Describe();
        EXPECT_EQ(12, pCheck->category);
        KelRmCString text;
        EXPECT_NE(0, text.LoadStringW(CString(c.baseName), IDS_FIX_CULTURE, FALSE));
    }
    EXPECT_EQ(0u, boxes.Count()) << KelRmDescribeBoxes(boxes);
}

TEST_F(CultureSearch, FolderTooLongForThePathBuffersEndsInItsOwnErrorNotInThePlainName)
{
    // 300 characters: no culture path fits the 260-character buffers, and
    // this folder does not exist.
    const std::wstring folder = L"C:\\" + std::wstring(297, L'x');
    EXPECT_NE(0, KelRmRegisterResourceDll(CString(L"Long"), CString(L"LongCore"), CString(folder.c_str())));

    // Each culture by its long path (as it is, then its extended form);
    // never the plain name, which the system would look for anywhere but in
    // that folder.
    ASSERT_GE(loads.Paths().size(), 4u);
    for (const std::wstring& path : loads.Paths()) {
        EXPECT_NE(std::wstring::npos, path.find(folder + L"\\")) << KelNarrow(path);
    }
    EXPECT_TRUE(checks.Has(L"!\"Module folder does not fit the path buffers.\"")) << checks.Describe();
    ASSERT_EQ(1u, boxes.Count()) << KelRmDescribeBoxes(boxes);
    EXPECT_EQ(L"LongCoreRes.dll not found.", boxes.Boxes()[0].text);
    EXPECT_TRUE(KelRmTestIsRegistered(L"Long"));
}

TEST_F(CultureSearch, LongFolderWorksWhereThePlatformTakesLongPaths)
{
    KelTempModuleFolder root;
    const std::wstring sub = std::wstring(120, L'a') + L"\\" + std::wstring(120, L'b');
    ASSERT_FALSE(root.CopyFixture(L"fixtures\\de-DE\\CoreRes.dll", sub + L"\\de-DE", L"CoreRes.dll").empty());
    const std::wstring folder = root.Path() + L"\\" + sub;
    ASSERT_GT(folder.size() + 20, static_cast<size_t>(KEL_MAX_PATH));

    EXPECT_NE(0, KelRmRegisterResourceDll(CString(L"LongOk"), CString(L"Core"), CString(folder.c_str())));
    EXPECT_EQ(folder + L"\\de-DE\\CoreRes.dll", KelRmTestDllPath(L"LongOk"));
    KelRmCString text;
    EXPECT_NE(0, text.LoadStringW(CString(L"LongOk"), IDS_FIX_CULTURE));
    EXPECT_EQ(CString(L"Kern de-DE, Grüße"), text);
    EXPECT_EQ(0u, boxes.Count()) << KelRmDescribeBoxes(boxes);
    KelRmUnregisterResourceDll(CString(L"LongOk"));
}

// A DLL of the plain name in the current directory or on PATH is anyone's:
// it is never served as the module's.
TEST_F(CultureSearch, PlainNameIsNotTakenFromTheCurrentDirectoryOrPath)
{
    KelTempModuleFolder planted;
    ASSERT_FALSE(planted.CopyFixture(L"KelRmPlainRes.dll", L"cwd", L"PlantedRes.dll").empty());
    ASSERT_FALSE(planted.CopyFixture(L"KelRmPlainRes.dll", L"onpath", L"PlantedRes.dll").empty());

    struct Case
    {
        const wchar_t* name;
        bool bCurrentDirectory;
        bool bPath;
    };
    const Case cases[] = {{L"current directory", true, false}, {L"PATH", false, true}};
    KelTempModuleFolder empty;
    for (const Case& c : cases) {
        SCOPED_TRACE(KelNarrow(c.name));
        boxes.Clear();
        {
            KelSearchPlacesOverride places(c.bCurrentDirectory ? planted.Path() + L"\\cwd" : std::wstring(),
                                           c.bPath ? planted.Path() + L"\\onpath" : std::wstring());
            ASSERT_TRUE(places.Applied());
            EXPECT_NE(0,
                      KelRmRegisterResourceDll(CString(L"Planted"), CString(L"Planted"), CString(empty.Path().c_str())));
        }
        EXPECT_EQ(nullptr, KelRmTestInstance(L"Planted"));
        ASSERT_EQ(1u, boxes.Count()) << KelRmDescribeBoxes(boxes);
        EXPECT_EQ(L"PlantedRes.dll not found.", boxes.Boxes()[0].text);
        KelRmUnregisterResourceDll(CString(L"Planted"));
    }
    EXPECT_EQ(0, loads.Outstanding());
}

// A relative or empty folder counts from the application's folder, whatever
// the current directory and PATH hold: DLLs planted there under the culture
// folders, the relative folder and the plain name are never served, through
// any registration call, at registration or after a switch. What reaches the
// loader is an absolute path every time.
TEST_F(CultureSearch, RelativeAndEmptyFoldersCountFromTheApplicationsFolder)
{
    KelTempModuleFolder planted;
    for (const wchar_t* root : {L"cwd", L"onpath"}) {
        for (const wchar_t* sub : {L"", L"\\de-DE", L"\\de", L"\\Rel\\de-DE", L"\\Rel"}) {
            ASSERT_FALSE(planted.CopyFixture(L"KelRmPlainRes.dll", std::wstring(root) + sub, L"PlantedRes.dll").empty());
        }
    }
    std::unique_ptr<KelSearchPlacesOverride> places(
        new KelSearchPlacesOverride(planted.Path() + L"\\cwd", planted.Path() + L"\\onpath"));
    ASSERT_TRUE(places->Applied());

    typedef bool (*Register)(const wchar_t* folder);
    struct Call
    {
        const char* name;
        Register pfn;
    };
    const Call calls[] = {
        {"KelRmRegisterResourceDll",
         [](const wchar_t* f) { return KelRmRegisterResourceDll(CString(L"Planted"), CString(L"Planted"), CString(f)) != 0; }},
        {"KelRmRegisterResourceDllDeferred",
         [](const wchar_t* f) {
             return KelRmRegisterResourceDllDeferred(CString(L"Planted"), CString(L"Planted"), CString(f)) != 0;
         }},
        {"KelRmRegisterResourceDllW", [](const wchar_t* f) { return KelRmRegisterResourceDllW(L"Planted", f, L"Planted"); }},
        {"KelRmRegisterCultureResourceDllW",
         [](const wchar_t* f) { return KelRmRegisterCultureResourceDllW(L"Planted", f, L"Planted", nullptr); }},
        {"KelRmRegisterResourceDllFromPathW",
         [](const wchar_t* f) {
             const std::wstring path = *f != 0 ? std::wstring(f) + L"\\Planted.exe" : std::wstring(L"Planted.exe");
             return KelRmRegisterResourceDllFromPathW(L"Planted", path.c_str());
         }},
        {"KelRmRegisterCultureResourceDllFromPathW",
         [](const wchar_t* f) {
             const std::wstring path = *f != 0 ? std::wstring(f) + L"\\Planted.exe" : std::wstring(L"Planted.exe");
             return KelRmRegisterCultureResourceDllFromPathW(L"Planted", path.c_str(), nullptr);
         }},
    };
    for (const wchar_t* folder : {L"", L".", L"Rel", L".\\Rel", L"Rel\\..\\Rel"}) {
        for (const Call& call : calls) {
            SCOPED_TRACE(std::string(call.name) + " \"" + KelNarrow(folder) + "\"");
            loads.Clear();
            EXPECT_TRUE(call.pfn(folder));
            EXPECT_EQ(nullptr, KelRmTestInstance(L"Planted"));
            EXPECT_TRUE(KelSwitchUiCulture(L"de-AT"));
            EXPECT_EQ(nullptr, KelRmTestInstance(L"Planted"));
            EXPECT_TRUE(KelSwitchUiCulture(L"de-DE"));
            EXPECT_EQ(nullptr, KelRmTestInstance(L"Planted"));
            for (const std::wstring& path : loads.Paths()) {
                EXPECT_TRUE(path.size() > 3 && path[1] == L':' && path[2] == L'\\') << KelNarrow(path.c_str());
                EXPECT_EQ(std::wstring::npos, path.find(planted.Path())) << KelNarrow(path.c_str());
            }
            EXPECT_FALSE(loads.Paths().empty());
            KelRmUnregisterResourceDll(CString(L"Planted"));
        }
    }
    places.reset();
    // Only the module under test: the fixture's warm-up module stays
    // registered, and each switch moves it too.
    std::map<HMODULE, int> balance;
    for (const KelRecordedLoad& load : loads.Loads()) {
        if (load.result != nullptr && load.path.find(L"PlantedRes.dll") != std::wstring::npos)
            ++balance[load.result];
    }
    for (auto& entry : balance)
        EXPECT_LE(entry.second, loads.FreeCount(entry.first));
}

// A relative folder that exists beside the application is found there, not
// under the current directory; an empty one is the application's folder and
// its report says so.
TEST_F(CultureSearch, RelativeFolderIsFoundBesideTheApplication)
{
    ASSERT_EQ(KelTestExeFolder() + L"\\fixtures", KelRmFixtureFolder());
    KelTempModuleFolder elsewhere;
    KelSearchPlacesOverride places(elsewhere.Path(), std::wstring());
    ASSERT_TRUE(places.Applied());
    EXPECT_NE(0, KelRmRegisterResourceDll(CString(L"Rel"), CString(L"Core"), CString(L"fixtures")));
    EXPECT_EQ(KelRmFixtureFolder() + L"\\de-DE\\CoreRes.dll", KelRmTestDllPath(L"Rel"));
    EXPECT_TRUE(KelSwitchUiCulture(L"en-US"));
    EXPECT_EQ(KelRmFixtureFolder() + L"\\en-US\\CoreRes.dll", KelRmTestDllPath(L"Rel"));
    EXPECT_TRUE(KelSwitchUiCulture(L"de-DE"));
    KelRmUnregisterResourceDll(CString(L"Rel"));

    checks.Clear();
    loads.Clear();
    EXPECT_NE(0, KelRmRegisterResourceDll(CString(L"Empty"), CString(L"Core"), CString()));
    EXPECT_EQ(1u, checks.Count(L"!\"Empty module folder: the application's folder is searched.\"")) << checks.Describe();
    ASSERT_FALSE(loads.Paths().empty());
    EXPECT_EQ(KelTestExeFolder() + L"\\de-DE\\CoreRes.dll", loads.Paths()[0]);
    KelRmUnregisterResourceDll(CString(L"Empty"));
}

}  // namespace

namespace {

// The library's own messages take the same road: a de-AT user reads them in
// German from de-DE beside the library.
TEST(CultureSearchOwnTexts, AustrianUserGetsTheGermanOwnMessages)
{
    KelUiCultureOverride ui(L"de-AT");
    KelPreferredUiCulturesOverride list({L"de-AT"});
    KelMessageBoxCapture boxes;
    KelLoaderRecorder loads;
    ASSERT_TRUE(boxes.Installed());
    ASSERT_TRUE(loads.Installed());

    EXPECT_NE(0, KelRmRegisterResourceDll(CString(L"Core"), CString(L"Core"), CString(KelRmFixtureFolder().c_str())));

    const std::wstring own = KelTestExeFolder();
    const std::wstring fixtures = KelRmFixtureFolder();
    const std::vector<std::wstring> expected = {
        own + L"\\de-AT\\KelResMgrRes.dll", own + L"\\de\\KelResMgrRes.dll", own + L"\\de-DE\\KelResMgrRes.dll",
        fixtures + L"\\de-AT\\CoreRes.dll", fixtures + L"\\de\\CoreRes.dll", fixtures + L"\\de-DE\\CoreRes.dll",
    };
    EXPECT_EQ(expected, loads.Paths());
    EXPECT_EQ(own + L"\\de-DE\\KelResMgrRes.dll", KelRmTestDllPath(L"KelResMgr70"));

    KelRmCString text;
    EXPECT_EQ(0, text.LoadStringW(CString(L"Core"), 99));
    ASSERT_EQ(1u, boxes.Count()) << KelRmDescribeBoxes(boxes);
    EXPECT_EQ(L"Die Ressourcenzeichenfolge\r\nNummer 99 des Moduls Core wurde nicht gefunden.", boxes.Boxes()[0].text);
    KelRmUnregisterResourceDll(CString(L"Core"));
}

}  // namespace
