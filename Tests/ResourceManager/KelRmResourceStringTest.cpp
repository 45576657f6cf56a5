// Resource strings with the library's own resource DLL in place: loading by
// key and by instance, the not-found boxes built from the own texts, message
// formatting, and the own errors.
#include "KelRmTestHarness.h"

#include <KelSystemToolsExtras.h>

#include <cwchar>
#include <cwctype>
#include <exception>
#include <new>

namespace {

// Runs with Core registered and the own DLL loaded, so a not-found box here carries the own DLL's
// wording. The base fixture supplies key, hCore and boxes.
class ResourceStrings : public KelRmCoreClientTest
{
protected:
    void SetUp() override
    {
        // A fatal assertion inside a helper ends only that helper. The macro passes it on, so
        // SetUp stops too.
        ASSERT_NO_FATAL_FAILURE(RegisterCore());
        ASSERT_EQ(0u, boxes.Count()) << KelRmDescribeBoxes(boxes);
        // Some tests compare exact check counts, so whatever registration recorded must not count
        // towards them.
        checks.Clear();
    }

    // Spells a handle as the by-instance message does: 16 upper-case hex digits padded with zeros,
    // so 0x180000001 becomes 0000000180000001.
    static std::wstring HandleText(HINSTANCE h)
    {
        wchar_t buffer[32];
        swprintf(buffer, 32, L"%016llX", static_cast<unsigned long long>(reinterpret_cast<UINT_PTR>(h)));
        return buffer;
    }

    KelCheckRecorder checks;
};

TEST_F(ResourceStrings, LoadsByKeyWithoutCaseAndByInstance)
{
    KelRmCString byKey;
    EXPECT_NE(0, byKey.LoadStringW(CString(L"cORE"), IDS_FIX_CULTURE));
    EXPECT_EQ(L"Core en-US", std::wstring(byKey.GetString()));
    KelRmCString byInstance;
    EXPECT_NE(0, byInstance.LoadStringW(hCore, IDS_FIX_MESSAGE, FALSE));
    // Loading returns the raw text; the inserts are expanded only by FormatMessage.
    EXPECT_EQ(L"%1 has %2!u! items.", std::wstring(byInstance.GetString()));
    KelRmCString constructed(L"CORE", IDS_FIX_CULTURE, TRUE);
    EXPECT_EQ(L"Core en-US", std::wstring(constructed.GetString()));
    EXPECT_EQ(0u, boxes.Count()) << KelRmDescribeBoxes(boxes);
}

// The loader the library hands the C interface, given a key up to its NUL
// (hashed and counted in one pass) or with its length: keys of every length
// up to and across the hash's eight-character blocks are found without case,
// and a key that only starts or ends like a registered one is not.
TEST_F(ResourceStrings, TheDirectLoaderFindsAKeyOfAnyLengthByItsText)
{
    const KelDirectStringLoader pfnLoad = KelGetDirectStringLoader();
    ASSERT_NE(nullptr, pfnLoad);
    const std::wstring expected = L"Core en-US";
    const std::wstring letters = L"DirectKeyOverBlocks";
    for (size_t n = 1; n <= letters.size(); ++n) {
        const std::wstring registered = letters.substr(0, n);
        ASSERT_NE(0, KelRmRegisterResourceDll(CString(registered.c_str()), CString(L"Core"),
                                              CString(KelRmFixtureFolder().c_str())));
        std::wstring lower = registered;
        for (wchar_t& c : lower)
            c = static_cast<wchar_t>(std::towlower(c));
        for (const std::wstring& asked : {registered, lower}) {
            for (const int nLength : {-1, static_cast<int>(n)}) {
                wchar_t buffer[32] = {};
                EXPECT_EQ(static_cast<int>(expected.size()),
                          pfnLoad(asked.c_str(), nLength, IDS_FIX_CULTURE, buffer, 32))
                    << KelNarrow(asked) << " length " << nLength;
                EXPECT_EQ(expected, std::wstring(buffer));
            }
        }
        for (const std::wstring& other : {letters.substr(0, n) + L"x", L"x" + letters.substr(1, n - 1)}) {
            wchar_t buffer[32] = {};
            EXPECT_EQ(KEL_DIRECT_LOAD_UNKNOWN, pfnLoad(other.c_str(), -1, IDS_FIX_CULTURE, buffer, 32))
                << KelNarrow(other);
        }
    }
    for (size_t n = 1; n <= letters.size(); ++n)
        KelRmUnregisterResourceDll(CString(letters.substr(0, n).c_str()));
    EXPECT_EQ(0u, boxes.Count()) << KelRmDescribeBoxes(boxes);
}

// A key whose NUL is the last character before a page that cannot be read,
// given to the direct loader and to the loading constructor: the key is
// hashed, found and compared without a read past its NUL, which would fault,
// and hashed as the registered key's copy elsewhere was.
TEST_F(ResourceStrings, AKeyEndingAtAnUnreadablePageIsFound)
{
    const KelDirectStringLoader pfnLoad = KelGetDirectStringLoader();
    ASSERT_NE(nullptr, pfnLoad);
    SYSTEM_INFO info;
    GetSystemInfo(&info);
    const size_t nPage = info.dwPageSize;
    char* const pPages = static_cast<char*>(VirtualAlloc(nullptr, 2 * nPage, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE));
    ASSERT_NE(nullptr, pPages);
    DWORD dwOld = 0;
    ASSERT_TRUE(VirtualProtect(pPages + nPage, nPage, PAGE_NOACCESS, &dwOld));
    wchar_t* const pEnd = reinterpret_cast<wchar_t*>(pPages + nPage);
    const std::wstring expected = L"Core en-US";
    // Upper and lower case, i and k, and a letter beyond ASCII: each folded
    // alike whether its block is read whole or one by one (at the page's end).
    const std::wstring letters = L"Page\u00C9ndKeyIsOverBlocks";
    for (size_t n = 1; n <= letters.size(); ++n) {
        const std::wstring key = letters.substr(0, n);
        ASSERT_NE(
            0, KelRmRegisterResourceDll(CString(key.c_str()), CString(L"Core"), CString(KelRmFixtureFolder().c_str())));
        wchar_t* const pszKey = pEnd - (n + 1);
        wmemcpy(pszKey, key.c_str(), n + 1);
        wchar_t buffer[32] = {};
        EXPECT_EQ(static_cast<int>(expected.size()), pfnLoad(pszKey, -1, IDS_FIX_CULTURE, buffer, 32))
            << KelNarrow(key);
        EXPECT_EQ(expected, std::wstring(buffer));
        const KelRmCString constructed(pszKey, IDS_FIX_CULTURE, TRUE);
        EXPECT_EQ(expected, std::wstring(constructed.GetString())) << KelNarrow(key);
        KelRmUnregisterResourceDll(CString(key.c_str()));
    }
    VirtualFree(pPages, 0, MEM_RELEASE);
    EXPECT_EQ(0u, boxes.Count()) << KelRmDescribeBoxes(boxes);
}

TEST_F(ResourceStrings, MissingStringByKeyShowsTheOwnTextWithIdAndKey)
{
    KelRmCString text;
    EXPECT_EQ(0, text.LoadStringW(key, IDS_FIX_MISSING));
    ASSERT_EQ(1u, boxes.Count()) << KelRmDescribeBoxes(boxes);
    const KelCapturedBox& box = boxes.Boxes()[0];
    // The wording shows where the text came from: the built-in format used without the own DLL
    // says "Can not find" and breaks the line with \n alone.
    EXPECT_EQ(L"Cannot find the resource string\r\nnumber 7 of the module Core.", box.text);
    EXPECT_EQ(kCaption, box.caption);
    EXPECT_EQ(static_cast<UINT>(MB_OK | MB_ICONEXCLAMATION), box.style);
    EXPECT_EQ(nullptr, box.owner);
}

TEST_F(ResourceStrings, MissingStringByInstanceShowsTheOwnTextWithIdAndHandle)
{
    KelRmCString text;
    EXPECT_EQ(0, text.LoadStringW(hCore, IDS_FIX_MISSING));
    ASSERT_EQ(1u, boxes.Count()) << KelRmDescribeBoxes(boxes);
    EXPECT_EQ(L"Cannot find the resource string\r\nnumber 7 in the resource module " + HandleText(hCore) + L".",
              boxes.Boxes()[0].text);
}

TEST_F(ResourceStrings, QuietLoadsShowNothingButAnUnknownKeyIsReported)
{
    KelRmCString text;
    EXPECT_EQ(0, text.LoadStringW(key, IDS_FIX_MISSING, FALSE));
    EXPECT_EQ(0, text.LoadStringW(hCore, IDS_FIX_MISSING, FALSE));
    // A null handle means the executable's own string table, which lacks this id.
    EXPECT_EQ(0, text.LoadStringW(static_cast<HINSTANCE>(nullptr), IDS_FIX_CULTURE, FALSE));
    EXPECT_EQ(0u, checks.Count()) << checks.Describe();
    // FALSE silences the box only. A key that finds no module still fails the recorded check on
    // the handle.
    EXPECT_EQ(0, text.LoadStringW(CString(L"Unknown"), IDS_FIX_CULTURE, FALSE));
    EXPECT_EQ(1u, checks.Count(L"hInst != NULL")) << checks.Describe();
    EXPECT_EQ(0u, boxes.Count()) << KelRmDescribeBoxes(boxes);
}

TEST_F(ResourceStrings, FormatMessageByKeyUsesInsertsAndLeavesTheStringWhenTheIdIsMissing)
{
    KelRmCString text;
    // %1 takes the text and %2!u! prints the second argument as an unsigned number, hence 3u.
    text.FormatMessage(key, IDS_FIX_MESSAGE, L"Disk", 3u);
    EXPECT_EQ(L"Disk has 3 items.", std::wstring(text.GetString()));

    // The failed load is reported with one box and the earlier result stays, whereas Format
    // empties its string in the same case.
    text.FormatMessage(key, IDS_FIX_MISSING, L"Disk", 3u);
    EXPECT_EQ(L"Disk has 3 items.", std::wstring(text.GetString()));
    EXPECT_EQ(1u, boxes.Count()) << KelRmDescribeBoxes(boxes);
}

TEST_F(ResourceStrings, FormatMessageThrowsTheBadAllocPointerForARejectedText)
{
    KelRmCString text(L"kept");
    // Caught as each type a caller may use; never freed by the library.
    // A text argument: with a number second, the call would pick the by-key
    // overload (a UINT beats the ellipsis) and look up a module named "50 %".
    try {
        // The text ends in a percent sign with no insert after it, which message formatting
        // rejects.
        text.FormatMessage(L"50 %", L"x");
        ADD_FAILURE() << "no exception";
    } catch (std::bad_alloc* pError) {
        EXPECT_STREQ("bad allocation", pError->what());
        // The exception is thrown as a pointer, so the handler that catches it must delete it.
        delete pError;
    }
    try {
        text.FormatMessage(key, IDS_FIX_BAD_INSERT, 1);
        ADD_FAILURE() << "no exception";
    } catch (std::exception* pError) {
        // A handler for a base class pointer also catches a derived one; the cast proves that the
        // object really is a bad_alloc.
        EXPECT_NE(nullptr, dynamic_cast<std::bad_alloc*>(pError));
        delete pError;
    }
    try {
        text.FormatMessage(static_cast<const wchar_t*>(nullptr));
        ADD_FAILURE() << "no exception";
    } catch (void* pError) {
        // Deleting through void* is undefined, so the pointer first goes back to the type it was
        // thrown as.
        delete static_cast<std::bad_alloc*>(pError);
    }
    // None of the three failed calls has touched the previous content.
    EXPECT_EQ(L"kept", std::wstring(text.GetString()));
    EXPECT_EQ(0u, boxes.Count()) << KelRmDescribeBoxes(boxes);
}

TEST_F(ResourceStrings, FormatByInstanceIsPrintfStyleAndReportsAMissingFormat)
{
    KelRmCString text;
    text.Format(hCore, IDS_FIX_PRINTF, L"Disk", 3);
    EXPECT_EQ(L"Disk holds 3 items.", std::wstring(text.GetString()));
    EXPECT_EQ(0u, checks.Count()) << checks.Describe();

    text.Format(hCore, IDS_FIX_MISSING, L"Disk", 3);
    EXPECT_TRUE(text.IsEmpty());
    // The recorded text is the checked expression as spelled in the library's source, so even
    // renaming a variable there breaks this lookup.
    const KelRecordedCheck* pCheck = checks.Find(L"strFormat.LoadStringW(hInst, nFormatID, 1) != 0");
    ASSERT_NE(nullptr, pCheck) << checks.Describe();
    EXPECT_EQ(L"Src\\Extension\\KelRmCString", pCheck->source);
    EXPECT_EQ(1u, boxes.Count()) << KelRmDescribeBoxes(boxes);
}

TEST_F(ResourceStrings, OwnErrorShowsItsTextOnlyWhenTheConditionHolds)
{
    KelRmShowOwnError(0, KEL_RM_IDS_EMPTY_MODULE_KEY);
    EXPECT_EQ(0u, boxes.Count());
    EXPECT_EQ(0u, checks.Count());

    KelRmShowOwnError(1, KEL_RM_IDS_EMPTY_MODULE_KEY);
    ASSERT_EQ(1u, boxes.Count()) << KelRmDescribeBoxes(boxes);
    EXPECT_EQ(kOwnEmptyKeyText, boxes.Boxes()[0].text);
    ASSERT_EQ(1u, checks.Count()) << checks.Describe();
    EXPECT_EQ(L"0", checks.Checks()[0].text);
    EXPECT_EQ(L"Src\\Main\\KelResMgrMain", checks.Checks()[0].source);
}

TEST_F(ResourceStrings, OwnModuleKeyIsOneObject)
{
    const KelRmCString& first = KelRmGetOwnModuleKey();
    // Compares addresses, not contents: each call must return a reference to the same object.
    EXPECT_EQ(&first, &KelRmGetOwnModuleKey());
    EXPECT_EQ(L"KelResMgr70", std::wstring(first.GetString()));
}

TEST_F(ResourceStrings, GermanUserInterfaceGetsTheGermanOwnTexts)
{
    // The own DLL was loaded for en-US; a new process-wide registration
    // round picks the culture in effect then.
    KelRmUnregisterResourceDll(key);
    // Must be in effect before the registration below, because the culture is chosen when the DLLs
    // are loaded, not when a string is read.
    KelUiCultureOverride german(L"de-DE");
    ASSERT_NE(0, KelRmRegisterResourceDll(key, CString(L"Core"), CString(KelRmFixtureFolder().c_str())));
    KelRmCString text;
    EXPECT_EQ(0, text.LoadStringW(key, IDS_FIX_MISSING));
    ASSERT_EQ(1u, boxes.Count()) << KelRmDescribeBoxes(boxes);
    EXPECT_EQ(L"Die Ressourcenzeichenfolge\r\nNummer 7 des Moduls Core wurde nicht gefunden.", boxes.Boxes()[0].text);
}

TEST_F(ResourceStrings, ForeignResourceDllLoadsByInstance)
{
    // A string table nobody here wrote: one of Wine's own DLLs, copied by the
    // build and mapped as an image resource.
    const std::wstring path = KelRmFixtureFolder() + L"\\wine\\mpr.dll";
    if (!KelFileExists(path)) {
        GTEST_SKIP() << "no Wine PE DLL on this machine";
    }
    // Mapped for resource access only: no code of the DLL runs, and the handle carries flag bits,
    // so it is not a plain base address.
    HMODULE hForeign = LoadLibraryExW(path.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    ASSERT_NE(nullptr, hForeign);
    wchar_t expected[256] = {};
    // The system's own loader supplies the expected text, so the test depends on no particular
    // wording, only on string 1 existing.
    ASSERT_GT(::LoadStringW(hForeign, 1, expected, 256), 0);

    KelRmCString text;
    EXPECT_NE(0, text.LoadStringW(hForeign, 1));
    EXPECT_EQ(std::wstring(expected), std::wstring(text.GetString()));
    // Relies on the DLL having no string 2; the miss accounts for the single box.
    EXPECT_EQ(0, text.LoadStringW(hForeign, 2));
    EXPECT_EQ(1u, boxes.Count()) << KelRmDescribeBoxes(boxes);
    // This handle was never registered with the library, so the test releases it itself.
    FreeLibrary(hForeign);
}

}  // namespace
