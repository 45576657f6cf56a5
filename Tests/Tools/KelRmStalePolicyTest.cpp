// Stale strings at run time: the manager reads the record a DLL written by
// kelrm import carries, names a DLL made from another version of its
// reference once, and under KEL_STALE_FALLBACK serves a stale string from
// the next culture of the module's order, on any number of threads and
// across a switch of the UI culture.
#include "KelRmToolRun.h"

#include <KelResMgr.h>
#include <KelResMgrC.h>
#include <KelSystemToolsExtras.h>

#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace {

// A translator's file for the strings of Dialogs.dll (string 1 "Ready", 2 "%1!d! files").
std::string Po(const char* language, const char* ready, const char* files, const char* readySource = "Ready")
{
    return std::string("msgid \"\"\nmsgstr \"\"\n\"Content-Type: text/plain; charset=UTF-8\\n\"\n\"Language: ") +
           language + "\\n\"\n\nmsgctxt \"1\"\nmsgid \"" + readySource + "\"\nmsgstr \"" + ready +
           "\"\n\nmsgctxt \"2\"\nmsgid \"%1!d! files\"\nmsgstr \"" + files + "\"\n";
}

// A module folder: en-US holds the next version of the reference, de-DE a
// translation imported from the version before (string 1 has been reworded
// since: stale), fr-FR one imported from the current version.
class StalePolicy : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(CopyFileW(Fixture(L"Dialogs.v2.dll").c_str(),
                              (temp.MakeFolder(L"en-US") + L"\\XRes.dll").c_str(), FALSE));
        Import("de_DE", "Bereit", "%1!d! Dateien", L"Dialogs.dll", L"de-DE", "Ready");
        Import("fr_FR", "Pr\xC3\xAAt \xC3\xA0 se connecter", "%1!d! fichiers", L"Dialogs.v2.dll", L"fr-FR",
               "Ready to connect");
        previous = KelSetStaleTextPolicy(KEL_STALE_SERVE);
    }
    void TearDown() override { KelSetStaleTextPolicy(previous); }

    void Import(const char* language, const char* ready, const char* files, const wchar_t* reference,
                const wchar_t* culture, const char* readySource)
    {
        const std::wstring po = temp / (std::wstring(culture) + L".po");
        ASSERT_TRUE(WriteBytes(po, Po(language, ready, files, readySource)));
        ToolRun run = RunKelrm({L"import", po, L"--template", Fixture(reference), L"--out",
                                temp.MakeFolder(culture) + L"\\XRes.dll"});
        ASSERT_EQ(run.exitCode, 0u) << Narrow(run.err);
    }

    static std::wstring Load(const CString& key, UINT nID)
    {
        KelRmCString text;
        return text.LoadStringW(key, nID) != 0 ? std::wstring(text.GetString()) : std::wstring(L"(none)");
    }

    TempFolder temp;
    int previous = KEL_STALE_SERVE;
};

const wchar_t kFrenchReady[] = L"Pr\u00EAt \u00E0 se connecter";

TEST_F(StalePolicy, AStaleStringIsServedAsItIsOrFromTheNextCultureAndTheDllIsNamedOnce)
{
    KelUiCultureOverride ui{L"de-DE"};
    KelCheckRecorder checks;
    KelMessageBoxCapture boxes;
    ASSERT_TRUE(boxes.Installed());
    const CString key(L"Stale");
    ASSERT_NE(0, KelRmRegisterResourceDll(key, CString(L"X"), CString(temp.Path().c_str())));

    // As it is, by default: the German text of the old English one.
    EXPECT_EQ(Load(key, 1), L"Bereit");
    EXPECT_EQ(Load(key, 2), L"%1!d! Dateien");
    EXPECT_EQ(KelSetStaleTextPolicy(KEL_STALE_FALLBACK), KEL_STALE_SERVE);
    EXPECT_EQ(KelGetStaleTextPolicy(), KEL_STALE_FALLBACK);
    // The reference's current English in its place; the string that is not stale stays German.
    for (int round = 0; round < 3; ++round) {
        EXPECT_EQ(Load(key, 1), L"Ready to connect");
        EXPECT_EQ(Load(key, 2), L"%1!d! Dateien");
        EXPECT_EQ(std::wstring(KelRmCString(key.GetString(), 1, TRUE).GetString()), L"Ready to connect");
    }
    // A formatter learns the culture that served the text, as for a missing string.
    KelSetStringCulture(nullptr);
    EXPECT_EQ(Load(key, 1), L"Ready to connect");
    EXPECT_EQ(KelGetStringCulture(), KelGetCulture(L"en-US"));
    KelSetStringCulture(nullptr);
    EXPECT_EQ(Load(key, 2), L"%1!d! Dateien");
    EXPECT_EQ(KelGetStringCulture(), nullptr);
    EXPECT_EQ(Load(key, 99), L"(none)");  // absent everywhere: the box, as before
    EXPECT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_EQ(KelSetStaleTextPolicy(KEL_STALE_SERVE), KEL_STALE_FALLBACK);
    EXPECT_EQ(Load(key, 1), L"Bereit");
    EXPECT_EQ(KelSetStaleTextPolicy(7), -1);
    EXPECT_EQ(KelGetStaleTextPolicy(), KEL_STALE_SERVE);

    // Named once for all these loads.
    std::vector<std::wstring> named;
    for (const KelRecordedCheck& check : checks.Checks()) {
        if (check.text.find(L" was made from ") != std::wstring::npos)
            named.push_back(check.text);
    }
    ASSERT_EQ(named.size(), 1u);
    EXPECT_EQ(KelNarrow(named[0]),
              "!\"de-DE\\XRes.dll was made from Dialogs.dll 1.2.3.4; the reference is 1.3.0: 1 string stale.\"");
    KelRmUnregisterResourceDll(key);
}

// resolve names it too, counting every kind of text; the manager's report follows a load.
TEST_F(StalePolicy, ResolveNamesADllMadeFromAnotherVersion)
{
    ToolRun run = RunKelrm({L"resolve", L"--folder", temp.Path(), L"--base", L"X", L"--culture", L"de-DE"});
    EXPECT_EQ(run.exitCode, 0u) << Narrow(run.err);
    EXPECT_TRUE(Contains(run.out, L"\nmade from: de-DE\\XRes.dll was made from Dialogs.dll 1.2.3.4; the reference is "
                                  L"1.3.0: 1 text stale\n"))
        << Narrow(run.out);
    run = RunKelrm({L"resolve", L"--folder", temp.Path(), L"--base", L"X", L"--culture", L"fr-FR", L"--id", L"1"});
    EXPECT_EQ(run.exitCode, 0u) << Narrow(run.err);
    EXPECT_FALSE(Contains(run.out, L"made from")) << Narrow(run.out);
}

TEST_F(StalePolicy, ADllMadeFromTheCurrentReferenceOrWithoutARecordIsServedAsItIs)
{
    KelCheckRecorder checks;
    KelSetStaleTextPolicy(KEL_STALE_FALLBACK);
    {
        KelUiCultureOverride ui{L"fr-FR"};
        const CString key(L"Fresh");
        ASSERT_NE(0, KelRmRegisterResourceDll(key, CString(L"X"), CString(temp.Path().c_str())));
        EXPECT_EQ(Load(key, 1), kFrenchReady);
        KelRmUnregisterResourceDll(key);
    }
    {
        // A German DLL made by a resource compiler: no record, nothing to tell.
        ASSERT_TRUE(CopyFileW(Fixture(L"resfaults\\de-DE\\DialogsRes.dll").c_str(),
                              (temp.Path() + L"\\de-DE\\XRes.dll").c_str(), FALSE));
        KelUiCultureOverride ui{L"de-DE"};
        const CString key(L"Plain");
        ASSERT_NE(0, KelRmRegisterResourceDll(key, CString(L"X"), CString(temp.Path().c_str())));
        EXPECT_EQ(Load(key, 1), L"Bereit");
        KelRmUnregisterResourceDll(key);
    }
    for (const KelRecordedCheck& check : checks.Checks())
        EXPECT_EQ(check.text.find(L" was made from "), std::wstring::npos) << KelNarrow(check.text);
}

TEST_F(StalePolicy, EightThreadsAndASwitchGetOnlyTheCulturesOwnTexts)
{
    KelSetStaleTextPolicy(KEL_STALE_FALLBACK);
    KelUiCultureOverride ui{L"de-DE"};
    const CString key(L"Busy");
    ASSERT_NE(0, KelRmRegisterResourceDll(key, CString(L"X"), CString(temp.Path().c_str())));
    // What each culture serves under the policy: never the stale German text.
    const std::set<std::wstring> ready = {L"Ready to connect", kFrenchReady};
    const std::set<std::wstring> files = {L"%1!d! Dateien", L"%1!d! fichiers"};
    std::atomic<bool> stop{false};
    std::atomic<int> wrong{0};
    std::atomic<long> loads{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([&, t] {
            while (!stop.load()) {
                const UINT nID = (t % 2) + 1;
                const std::wstring text = Load(key, nID);
                if ((nID == 1 ? ready : files).count(text) == 0)
                    ++wrong;
                ++loads;
            }
        });
    }
    for (int i = 0; i < 20; ++i) {
        EXPECT_TRUE(KelSwitchUiCulture(i % 2 == 0 ? L"fr-FR" : L"de-DE"));
        Sleep(5);
    }
    stop = true;
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(wrong.load(), 0);
    EXPECT_GT(loads.load(), 8);
    KelRmUnregisterResourceDll(key);
}

TEST(StalePolicyC, TheCInterfaceSetsAndGivesThePolicy)
{
    const int before = KelRmC_GetStaleTextPolicy();
    EXPECT_EQ(before, KELRMC_STALE_SERVE);
    EXPECT_EQ(KelRmC_SetStaleTextPolicy(KELRMC_STALE_FALLBACK), KELRMC_STALE_SERVE);
    EXPECT_EQ(KelGetStaleTextPolicy(), KEL_STALE_FALLBACK);
    SetLastError(0);
    EXPECT_EQ(KelRmC_SetStaleTextPolicy(2), -1);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(KELRMC_ERROR_INVALID_PARAMETER));
    EXPECT_EQ(KelRmC_GetStaleTextPolicy(), KELRMC_STALE_FALLBACK);
    EXPECT_EQ(KelRmC_SetStaleTextPolicy(before), KELRMC_STALE_FALLBACK);
}

}  // namespace
