// A string the served DLL lacks comes from the next culture of the module's
// own search order that has it: the DLLs loaded for it (once, when first
// needed) and freed with the module, the one report per module, id and
// culture, and the box only when no culture has the string.
#include "KelRmTestHarness.h"

#include <string>
#include <vector>

namespace {

// The search-order folders of the fixture layout: de-AT lacks all but the
// culture's name, de-DE lacks the English-only string, en-US has everything.
class Fallback : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(boxes.Installed());
        ASSERT_TRUE(loads.Installed());
        for (const wchar_t* culture : {L"de-AT", L"de-DE", L"en-US"}) {
            const std::wstring sub(culture);
            const std::wstring from = sub == L"de-AT" ? L"fixtures\\partial\\" : L"fixtures\\";
            ASSERT_FALSE(folder.CopyFixture(from + sub + L"\\CoreRes.dll", sub, L"CoreRes.dll").empty());
        }
        // The own DLL stays loaded across the cases.
        ASSERT_NE(0, KelRmRegisterResourceDll(CString(L"Warmup"), CString(L"KelRmPlain"), CString(L"C:\\nowhere")));
    }
    void TearDown() override { KelRmUnregisterResourceDll(CString(L"Warmup")); }

    std::wstring Dll(const wchar_t* culture) const { return folder.Path() + L"\\" + culture + L"\\CoreRes.dll"; }

    KelTempModuleFolder folder;
    KelCheckRecorder checks;
    KelMessageBoxCapture boxes;
    KelLoaderRecorder loads;
};

enum Loader
{
    ByKey,
    Constructor,
    FormatMessageByKey
};

// The text that loader gives for nID of key; empty when it gives none.
std::wstring Load(Loader loader, const CString& key, UINT nID)
{
    KelRmCString text;
    switch (loader) {
    case ByKey:
        return text.LoadStringW(key, nID) != 0 ? std::wstring(text.GetString()) : std::wstring();
    case Constructor:
        return std::wstring(KelRmCString(key.GetString(), nID, TRUE).GetString());
    case FormatMessageByKey:
        text.FormatMessage(key, nID, L"Kern", 3);
        return std::wstring(text.GetString());
    }
    return std::wstring();
}

std::wstring Formatted(Loader loader, const wchar_t* pszText)
{
    if (loader != FormatMessageByKey || pszText[0] == 0) {
        return pszText;
    }
    KelRmCString text;
    text.FormatMessage(pszText, L"Kern", 3);
    return std::wstring(text.GetString());
}

size_t FallbackReports(const KelCheckRecorder& checks)
{
    size_t n = 0;
    for (const KelRecordedCheck& check : checks.Checks()) {
        n += check.text.rfind(L"!\"Resource string ", 0) == 0;
    }
    return n;
}

TEST_F(Fallback, MissingStringComesFromTheNextCultureOfTheSearchThatHasIt)
{
    struct Case
    {
        const wchar_t* ui;
        UINT nID;
        const wchar_t* text;                // empty: no culture has it
        std::vector<const wchar_t*> later;  // cultures loaded for it, in order
        const wchar_t* from;                // the culture named in the report
    };
    const Case cases[] = {
        // Served by de-AT: its own string, no other DLL.
        {L"de-AT", IDS_FIX_CULTURE, L"Kern de-AT", {}, nullptr},
        // de (no folder) is tried, then de-DE has it.
        {L"de-AT", IDS_FIX_MESSAGE, L"%1 hat %2!u! Einträge.", {L"de", L"de-DE"}, L"de-DE"},
        {L"de-AT", IDS_FIX_ENGLISH, L"Core en-US only", {L"de", L"de-DE", L"en-US"}, L"en-US"},
        {L"de-AT", IDS_FIX_MISSING, L"", {L"de", L"de-DE", L"en-US", L"en"}, nullptr},
        // Served by de-DE: only the English-only string falls back.
        {L"de-DE", IDS_FIX_PRINTF, L"%s enthält %d Einträge.", {}, nullptr},
        {L"de-DE", IDS_FIX_ENGLISH, L"Core en-US only", {L"de", L"en-US"}, L"en-US"},
        // Served by the fallback culture itself: nothing later has more.
        {L"en-US", IDS_FIX_MISSING, L"", {L"en"}, nullptr},
    };
    const Loader loaders[] = {ByKey, Constructor, FormatMessageByKey};
    for (const Case& c : cases) {
        for (Loader loader : loaders) {
            SCOPED_TRACE(KelNarrow(c.ui) + " id " + std::to_string(c.nID) + " loader " + std::to_string(loader));
            KelUiCultureOverride ui(c.ui);
            KelPreferredUiCulturesOverride preferred{c.ui};
            loads.Clear();
            ASSERT_NE(0, KelRmRegisterResourceDll(CString(L"Core"), CString(L"Core"), CString(folder.Path().c_str())));
            ASSERT_EQ(std::wstring(Dll(c.ui)), KelRmTestDllPath(L"Core"));
            const size_t nFirst = loads.Paths().size();
            checks.Clear();
            boxes.Clear();

            EXPECT_EQ(Formatted(loader, c.text), Load(loader, CString(L"Core"), c.nID));
            std::vector<std::wstring> expected;
            for (const wchar_t* culture : c.later) {
                expected.push_back(Dll(culture));
            }
            const std::vector<std::wstring> paths = loads.Paths();
            EXPECT_EQ(expected,
                      std::vector<std::wstring>(paths.begin() + static_cast<std::ptrdiff_t>(nFirst), paths.end()));
            if (c.from != nullptr) {
                ASSERT_EQ(1u, FallbackReports(checks)) << checks.Describe();
                EXPECT_NE(std::wstring::npos, checks.Checks().back().text.find(Dll(c.from))) << checks.Describe();
            } else {
                EXPECT_EQ(0u, FallbackReports(checks)) << checks.Describe();
            }
            EXPECT_EQ(c.text[0] == 0 ? 1u : 0u, boxes.Count()) << KelRmDescribeBoxes(boxes);

            // Again: no DLL loaded again, no second report.
            checks.Clear();
            EXPECT_EQ(Formatted(loader, c.text), Load(loader, CString(L"Core"), c.nID));
            EXPECT_EQ(paths.size(), loads.Paths().size());
            EXPECT_EQ(0u, FallbackReports(checks)) << checks.Describe();

            // GetDllPath still names the first DLL; everything goes with the
            // module.
            EXPECT_EQ(std::wstring(Dll(c.ui)), KelRmTestDllPath(L"Core"));
            KelRmUnregisterResourceDll(CString(L"Core"));
            EXPECT_EQ(0, loads.Outstanding());
        }
    }
}

// Without errors shown, a string no culture has gives 0 and no box; the
// by-instance loader has no module and does not fall back.
TEST_F(Fallback, ByInstanceAndSilentLoadsStayAsTheyAre)
{
    KelUiCultureOverride ui(L"de-AT");
    KelPreferredUiCulturesOverride preferred{L"de-AT"};
    ASSERT_NE(0, KelRmRegisterResourceDll(CString(L"Core"), CString(L"Core"), CString(folder.Path().c_str())));
    boxes.Clear();
    KelRmCString text;
    EXPECT_EQ(0, text.LoadStringW(CString(L"Core"), IDS_FIX_MISSING, FALSE));
    EXPECT_NE(0, text.LoadStringW(CString(L"Core"), IDS_FIX_MESSAGE, FALSE));
    EXPECT_EQ(CString(L"%1 hat %2!u! Einträge."), text);
    EXPECT_EQ(0u, boxes.Count()) << KelRmDescribeBoxes(boxes);

    const HINSTANCE hInst = KelRmTestInstance(L"Core");
    EXPECT_EQ(0, text.LoadStringW(hInst, IDS_FIX_MESSAGE, FALSE));
    KelRmUnregisterResourceDll(CString(L"Core"));
}

}  // namespace
