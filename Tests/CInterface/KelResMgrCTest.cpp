// The C interface's own rules, through its header alone (with the harness
// for boxes and checks): the text-result rule for every text function, the
// insert checks of the formatting, registrations and their balance, errors
// without exceptions, cultures, and the extras of the support library.
#include <KelResMgrC.h>
#include <KelTestHarness.h>

#include "KelRmFixtureStrings.h"

#include <windows.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace {

// The path starts from the test executable's folder, not the current directory, so the fixtures
// are found wherever the tests are started from.
std::wstring FixtureFolder()
{
    return KelTestExeFolder() + L"\\fixtures";
}

// The insert keeps only the pointer, so the string must live until the format call is over. A null
// goes through unchanged: one format case relies on it to get the invalid parameter error.
KelRmC_Insert Text(const wchar_t* psz)
{
    // The braces zero the whole structure, so the fields not set below hold no leftover values.
    KelRmC_Insert insert{};
    insert.type = KELRMC_INSERT_TEXT;
    insert.value.text = psz;
    return insert;
}
// Integers travel as 64 bits whatever the format says. The narrowing is checked later against the
// format: 5000000000 is refused for %1!d! but printed by %1!I64d!.
KelRmC_Insert Int(int64_t value)
{
    KelRmC_Insert insert{};
    insert.type = KELRMC_INSERT_INT64;
    insert.value.i64 = value;
    return insert;
}
// The unsigned tag is needed for values above the signed range, such as UINT64_MAX, which %1!I64u!
// prints as 18446744073709551615. Type and value member have to be set as a pair.
KelRmC_Insert UInt(uint64_t value)
{
    KelRmC_Insert insert{};
    insert.type = KELRMC_INSERT_UINT64;
    insert.value.u64 = value;
    return insert;
}
KelRmC_Insert Double(double value)
{
    KelRmC_Insert insert{};
    insert.type = KELRMC_INSERT_DOUBLE;
    insert.value.f64 = value;
    return insert;
}

// A text function as the buffer table calls it.
typedef std::function<int(wchar_t* buffer, int bufferChars)> TextCall;

// The whole text of a call (through the size it asks for), with its last error.
std::wstring WholeText(const TextCall& call, DWORD* pdwError = nullptr)
{
    // A null buffer asks for the size. The answer is minus the characters needed with the NUL:
    // "Core en-US" has 10, so the call gives -11 and the buffer below gets 11.
    const int nFirst = call(nullptr, 0);
    // The last error is taken at once, before the vector allocates, because any later system call
    // may overwrite it.
    if (pdwError != nullptr)
        *pdwError = GetLastError();
    // Zero means no text, either an error or a text that is empty; pdwError tells the two apart.
    if (nFirst >= 0)
        return std::wstring();
    std::vector<wchar_t> buffer(static_cast<size_t>(-nFirst));
    const int n = call(buffer.data(), -nFirst);
    if (pdwError != nullptr)
        *pdwError = GetLastError();
    // The text can grow between the two calls, and then the second result is negative again. The
    // marker makes a comparison fail visibly instead of passing for an empty text.
    return n >= 0 ? std::wstring(buffer.data(), static_cast<size_t>(n)) : std::wstring(L"<size changed>");
}

// One client registered under "CTest" in en-US, with the boxes captured and
// the checks recorded.
class CInterface : public ::testing::Test
{
protected:
    // The order matters: the culture and the box capture must be in force before the registration,
    // since registering a module whose DLL isn't found shows a box. A failed ASSERT here skips the
    // test body.
    void SetUp() override
    {
        ASSERT_TRUE(ui.Applied());
        ASSERT_TRUE(boxes.Installed());
        ASSERT_NE(0, KelRmC_Register(L"CTest", FixtureFolder().c_str(), L"Core", L"en-US"));
        ASSERT_EQ(0u, boxes.Count()) << KelNarrow(Describe());
    }
    // GoogleTest runs this even after a fatal failure in SetUp. An unregistration that finds no
    // registration only sets the last error.
    void TearDown() override { KelRmC_Unregister(L"CTest"); }

    // Puts the text of each captured box in brackets, so that a failed box count also says which
    // boxes came up.
    std::wstring Describe() const
    {
        std::wstring text;
        for (const KelCapturedBox& box : boxes.Boxes())
            text += L"[" + box.text + L"] ";
        return text;
    }

    // The members are built before SetUp and destroyed in reverse order after TearDown, so the
    // overrides and the box capture are still in force while the fixture's registration is given
    // back.
    KelUiCultureOverride ui{L"en-US"};
    KelPreferredUiCulturesOverride preferred{};
    KelMessageBoxCapture boxes;
    KelCheckRecorder checks;
};

// --- Text results ---------------------------------------------------------

TEST_F(CInterface, EveryTextResultFollowsTheBufferRule)
{
    // The format calls below hold these arrays by reference, so they must stay in scope as long as
    // the table is used. The two inserts fill "%1 has %2 items" style text in the order Box, 3.
    const KelRmC_Insert message[] = {Text(L"Box"), UInt(3)};
    const KelRmC_Insert number[] = {Int(-5)};
    const std::wstring dllPath = FixtureFolder() + L"\\en-US\\CoreRes.dll";
    struct Function
    {
        const char* name;
        TextCall call;
        std::wstring expected;  // empty: not known beforehand, only checked not to be empty
    };
    // The first entry asks for "ctest" although the fixture registered "CTest": keys are compared
    // without case. The last entry leaves its expected text empty.
    const Function functions[] = {
        {"LoadString", [](wchar_t* b, int n) { return KelRmC_LoadString(L"ctest", IDS_FIX_CULTURE, b, n); },
         L"Core en-US"},
        {"LoadStringEx",
         [](wchar_t* b, int n) {
             return KelRmC_LoadStringEx(L"CTest", IDS_FIX_CULTURE, KELRMC_LOAD_NO_ERROR_BOX, b, n);
         },
         L"Core en-US"},
        {"GetDllPath", [](wchar_t* b, int n) { return KelRmC_GetDllPath(L"CTest", b, n); }, dllPath},
        {"FormatMessage",
         [&](wchar_t* b, int n) { return KelRmC_FormatMessage(L"CTest", IDS_FIX_MESSAGE, message, 2, b, n); },
         L"Box has 3 items."},
        {"FormatMessageText",
         [&](wchar_t* b, int n) { return KelRmC_FormatMessageText(L"%1!d! files", number, 1, b, n); }, L"-5 files"},
        {"GetUiCulture", [](wchar_t* b, int n) { return KelRmC_GetUiCulture(b, n); }, L"en-US"},
        {"GetCultureSearchOrder", [](wchar_t* b, int n) { return KelRmC_GetCultureSearchOrder(L"de-DE", b, n); }, L""},
    };
    for (const Function& function : functions) {
        SCOPED_TRACE(function.name);
        // The text is read once in full and becomes the reference for every size below, so the
        // table also works for a result that isn't known beforehand.
        const std::wstring whole = WholeText(function.call);
        ASSERT_FALSE(whole.empty());
        if (!function.expected.empty()) {
            EXPECT_EQ(function.expected, whole);
        }
        const int nLength = static_cast<int>(whole.size());
        // For "Core en-US" this is -11. Sizes 0, 1, 9 and 10 must all answer -11, because 10
        // leaves no room for the NUL; 11 is the first to succeed and answers 10.
        const int nNeeded = -(nLength + 1);

        struct Size
        {
            const char* name;
            // A null buffer is a size query even when a size of 50 comes with it, so the size must
            // be ignored and nothing written.
            bool bNull;
            int nChars;
            int nResult;
        };
        const Size sizes[] = {
            {"null", true, 0, nNeeded},
            {"null with a size", true, 50, nNeeded},
            {"0", false, 0, nNeeded},
            {"1", false, 1, nNeeded},
            {"one less", false, nLength - 1, nNeeded},
            {"the length", false, nLength, nNeeded},
            {"the length and NUL", false, nLength + 1, nLength},
            {"larger", false, nLength + 10, nLength},
        };
        for (const Size& size : sizes) {
            SCOPED_TRACE(size.name);
            // Marked beyond every size tried, to see where anything was written.
            std::vector<wchar_t> buffer(static_cast<size_t>(nLength) + 20, L'#');
            const int nResult = function.call(size.bNull ? nullptr : buffer.data(), size.nChars);
            EXPECT_EQ(size.nResult, nResult);
            // Success has to set the last error to 0, not leave an older value there. Callers
            // depend on that to tell an empty text from a failure.
            EXPECT_EQ(nResult < 0 ? static_cast<DWORD>(KELRMC_ERROR_INSUFFICIENT_BUFFER) : 0u, GetLastError());
            // Only the characters the call was told about may change. Everything from this index
            // on must still be '#', which covers the whole buffer when null was passed.
            const size_t nWritable = size.bNull ? 0 : static_cast<size_t>(size.nChars);
            for (size_t i = nWritable; i < buffer.size(); ++i) {
                ASSERT_EQ(L'#', buffer[i]) << "written at " << i;
            }
            if (nWritable > 0) {
                // NUL-terminated, with as much of the text as fits.
                const size_t nKept = nResult >= 0 ? whole.size() : nWritable - 1;
                // With size 10, "Core en-US" keeps its first 9 characters and has the NUL at index
                // 9. With size 1 nothing is kept and index 0 is the NUL.
                EXPECT_EQ(L'\0', buffer[nKept]);
                EXPECT_EQ(whole.substr(0, nKept), std::wstring(buffer.data(), nKept));
            }
        }
    }
    EXPECT_EQ(0u, boxes.Count()) << KelNarrow(Describe());
}

TEST_F(CInterface, TruncatedTextNeverEndsInHalfASurrogatePair)
{
    // "ab" then U+1F600 as a pair: 3 characters fit only "ab".
    const KelRmC_Insert inserts[] = {Text(L"ab\xD83D\xDE00")};
    // The markers are there so that the NUL that ends each compared string has to come from the
    // call.
    wchar_t buffer[8] = {L'#', L'#', L'#', L'#', L'#', L'#', L'#', L'#'};
    // The text has 4 UTF-16 units, 2 letters and 2 halves of the pair, so with the NUL it needs 5.
    // Both short sizes must report -5, whatever part they could write.
    EXPECT_EQ(-5, KelRmC_FormatMessageText(L"%1", inserts, 1, buffer, 3));
    EXPECT_EQ(std::wstring(L"ab"), std::wstring(buffer));
    // Size 4 has room for 3 units, but the third would be a high surrogate alone. The cut
    // therefore moves back to "ab", the same as for size 3.
    EXPECT_EQ(-5, KelRmC_FormatMessageText(L"%1", inserts, 1, buffer, 4));
    EXPECT_EQ(std::wstring(L"ab"), std::wstring(buffer));
    EXPECT_EQ(4, KelRmC_FormatMessageText(L"%1", inserts, 1, buffer, 5));
    EXPECT_EQ(std::wstring(L"ab\xD83D\xDE00"), std::wstring(buffer));
}

TEST_F(CInterface, NoTextIsZeroWithAnEmptyBufferAndTheReason)
{
    struct Case
    {
        const char* name;
        TextCall call;
        DWORD dwError;
        bool bEmptied = true;  // "" in the buffer (not for a negative size: nothing is written)
    };
    // Each call must return 0 and leave its own reason in the last error. The negative size entry
    // ignores the size it is handed and passes -1 itself.
    const Case cases[] = {
        {"missing id, quiet",
         [](wchar_t* b, int n) {
             return KelRmC_LoadStringEx(L"CTest", IDS_FIX_MISSING, KELRMC_LOAD_NO_ERROR_BOX, b, n);
         },
         KELRMC_ERROR_RESOURCE_NAME_NOT_FOUND},
        {"unknown flags", [](wchar_t* b, int n) { return KelRmC_LoadStringEx(L"CTest", IDS_FIX_CULTURE, 2, b, n); },
         KELRMC_ERROR_INVALID_PARAMETER},
        {"null key", [](wchar_t* b, int n) { return KelRmC_LoadString(nullptr, IDS_FIX_CULTURE, b, n); },
         KELRMC_ERROR_INVALID_PARAMETER},
        {"negative size", [](wchar_t* b, int) { return KelRmC_LoadString(L"CTest", IDS_FIX_CULTURE, b, -1); },
         KELRMC_ERROR_INVALID_PARAMETER, false},
        {"path of an unknown key", [](wchar_t* b, int n) { return KelRmC_GetDllPath(L"Unknown", b, n); },
         KELRMC_ERROR_NOT_FOUND},
        {"path of a null key", [](wchar_t* b, int n) { return KelRmC_GetDllPath(nullptr, b, n); },
         KELRMC_ERROR_INVALID_PARAMETER},
        {"format of a null key",
         [](wchar_t* b, int n) { return KelRmC_FormatMessage(nullptr, IDS_FIX_MESSAGE, nullptr, 0, b, n); },
         KELRMC_ERROR_INVALID_PARAMETER},
        {"search order of no culture",
         [](wchar_t* b, int n) { return KelRmC_GetCultureSearchOrder(L"no/culture", b, n); },
         KELRMC_ERROR_INVALID_PARAMETER},
        // A typo in a key, a module without its DLL and a missing id are
        // three different answers, for loads and formats alike.
        {"string of an unknown key, quiet",
         [](wchar_t* b, int n) {
             return KelRmC_LoadStringEx(L"CTypo", IDS_FIX_CULTURE, KELRMC_LOAD_NO_ERROR_BOX, b, n);
         },
         KELRMC_ERROR_NOT_FOUND},
        {"string of a module without its DLL, quiet",
         [](wchar_t* b, int n) {
             return KelRmC_LoadStringEx(L"CNoDll", IDS_FIX_CULTURE, KELRMC_LOAD_NO_ERROR_BOX, b, n);
         },
         KELRMC_ERROR_FILE_NOT_FOUND},
        {"format of an unknown key, quiet",
         [](wchar_t* b, int n) {
             return KelRmC_FormatMessageEx(L"CTypo", IDS_FIX_MESSAGE, KELRMC_LOAD_NO_ERROR_BOX, nullptr, 0, b, n);
         },
         KELRMC_ERROR_NOT_FOUND},
        {"format of a module without its DLL, quiet",
         [](wchar_t* b, int n) {
             return KelRmC_FormatMessageEx(L"CNoDll", IDS_FIX_MESSAGE, KELRMC_LOAD_NO_ERROR_BOX, nullptr, 0, b, n);
         },
         KELRMC_ERROR_FILE_NOT_FOUND},
        {"format of a missing id, quiet",
         [](wchar_t* b, int n) {
             return KelRmC_FormatMessageEx(L"CTest", IDS_FIX_MISSING, KELRMC_LOAD_NO_ERROR_BOX, nullptr, 0, b, n);
         },
         KELRMC_ERROR_RESOURCE_NAME_NOT_FOUND},
        {"format with unknown flags",
         [](wchar_t* b, int n) { return KelRmC_FormatMessageEx(L"CTest", IDS_FIX_MESSAGE, 4, nullptr, 0, b, n); },
         KELRMC_ERROR_INVALID_PARAMETER},
    };
    // Registering a module without its DLL succeeds but shows a box. The boxes are cleared
    // afterwards so that the count of 0 after the loop speaks only for the calls in the table.
    ASSERT_NE(0, KelRmC_Register(L"CNoDll", FixtureFolder().c_str(), L"Nowhere", nullptr));
    boxes.Clear();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        wchar_t buffer[4] = {L'#', L'#', L'#', L'#'};
        EXPECT_EQ(0, c.call(buffer, 4));
        EXPECT_EQ(c.dwError, GetLastError());
        // A failure leaves an empty string, so a caller that ignores the result never shows old
        // contents. With a negative size there is no valid room, and the marker must stay.
        EXPECT_EQ(c.bEmptied ? L'\0' : L'#', buffer[0]);
        // Just the terminator is written; the rest of the buffer is left alone.
        EXPECT_EQ(L'#', buffer[1]);
        // A size query for a text that doesn't exist also gives 0 and the same reason. A negative
        // answer here would send the caller off to allocate a buffer for nothing.
        EXPECT_EQ(0, c.call(nullptr, 0));
        EXPECT_EQ(c.dwError, GetLastError());
    }
    KelRmC_Unregister(L"CNoDll");
    EXPECT_EQ(0u, boxes.Count()) << KelNarrow(Describe());
    // With its box, the reason is the same once the box is over.
    wchar_t buffer[8];
    // Showing a box makes system calls that can change the last error, so the reason has to be set
    // after the box. These two calls account for the 2 boxes counted below.
    EXPECT_EQ(0, KelRmC_LoadString(L"CTypo", IDS_FIX_CULTURE, buffer, 8));
    EXPECT_EQ(static_cast<DWORD>(KELRMC_ERROR_NOT_FOUND), GetLastError());
    EXPECT_EQ(0, KelRmC_FormatMessage(L"CTest", IDS_FIX_MISSING, nullptr, 0, buffer, 8));
    EXPECT_EQ(static_cast<DWORD>(KELRMC_ERROR_RESOURCE_NAME_NOT_FOUND), GetLastError());
    EXPECT_EQ(2u, boxes.Count()) << KelNarrow(Describe());
    // The one empty text there is: a format that comes out empty.
    const KelRmC_Insert empty = Text(L"");
    // The result is 0 just as for a failure, and only the last error of 0 shows that the text
    // exists and is empty.
    EXPECT_EQ(0, KelRmC_FormatMessageText(L"%1", &empty, 1, buffer, 8));
    EXPECT_EQ(static_cast<DWORD>(0), GetLastError());
}

// A double comes out as printf writes it, with two exponent digits.
TEST_F(CInterface, DoublesAreFormattedAsPrintfFormatsThem)
{
    // The double is the second insert, and most of the formats never mention the first. An unused
    // insert must neither be an error nor shift the numbering.
    const KelRmC_Insert inserts[] = {Text(L"x"), Double(12345.678)};
    struct Case
    {
        const wchar_t* format;
        const wchar_t* expected;
    };
    // Width counts the whole number with its exponent: 1.2e+04 is 7 characters, so %2!12.1e! puts
    // 5 spaces before it. The minus in %2!-10.1f! puts the 3 spaces after 12345.7 instead.
    const Case cases[] = {{L"%2!e!", L"1.234568e+04"},     {L"%2!E!", L"1.234568E+04"},
                          {L"%2!.2e!", L"1.23e+04"},       {L"%2!12.1e!", L"     1.2e+04"},
                          {L"%2!g!", L"12345.7"},          {L"%2!.3g!", L"1.23e+04"},
                          {L"%2!f!", L"12345.678000"},     {L"[%1] %2!-10.1f!|", L"[x] 12345.7   |"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(KelNarrow(c.format));
        wchar_t buffer[64];
        const int n = KelRmC_FormatMessageText(c.format, inserts, 2, buffer, 64);
        ASSERT_GT(n, 0);
        EXPECT_EQ(std::wstring(c.expected), std::wstring(buffer, static_cast<size_t>(n)));
    }
}

// --- Formatting -----------------------------------------------------------

TEST_F(CInterface, InsertsAreCheckedAgainstTheirFormats)
{
    // Each case is a format with its own list of inserts, and either the text it gives or the
    // error it ends in. The list may be empty.
    struct Case
    {
        const wchar_t* format;
        std::vector<KelRmC_Insert> inserts;
        const wchar_t* expected;  // null: an error
        DWORD dwError;
    };
    // The type error stands for an insert of the wrong kind, a value out of the format's range or
    // a conversion that isn't supported. The parameter error stands for a missing insert, a null
    // text or a malformed format.
    const DWORD kType = KELRMC_ERROR_INVALID_DATATYPE;
    const DWORD kParam = KELRMC_ERROR_INVALID_PARAMETER;
    // Limits are tried on both sides: %1!d! takes -2147483648 but not 2147483648, and %1!hd! takes
    // -32768 but not 40000. Each '*' uses up an insert, so in %1!*s!|%3 the width is insert 1, the
    // text insert 2, and the next free one 3. As in printf, a width of -10 aligns left and a
    // precision of -1 counts as not given: 0.5 becomes 0.500000 and two spaces.
    const Case cases[] = {
        // Texts.
        {L"%1 and %1!s!, %1!ls! %1!-4ws!|", {Text(L"ab")}, L"ab and ab, ab ab  |", 0},
        {L"%1", {Int(5)}, nullptr, kType},
        {L"%1!s!", {Double(1.0)}, nullptr, kType},
        {L"%1!hs!", {Text(L"ab")}, nullptr, kType},
        {L"%1!S!", {Text(L"ab")}, nullptr, kType},
        {L"%1", {Text(nullptr)}, nullptr, kParam},
        // Integers: the value must be one the format's type holds.
        {L"%1!d! %2!u! %3!x! %3!X! %3!o!", {Int(-5), UInt(4294967295u), Int(255)}, L"-5 4294967295 ff FF 377", 0},
        {L"%1!d!", {Text(L"5")}, nullptr, kType},
        {L"%1!d!", {Double(5.0)}, nullptr, kType},
        {L"%1!d!", {Int(5000000000)}, nullptr, kType},
        {L"%1!d!", {UInt(2147483648u)}, nullptr, kType},
        {L"%1!d!", {Int(-2147483647 - 1)}, L"-2147483648", 0},
        {L"%1!I64d! %1!lld!", {Int(-5000000000)}, L"-5000000000 -5000000000", 0},
        {L"%1!I64u!", {UInt(UINT64_MAX)}, L"18446744073709551615", 0},
        {L"%1!u!", {Int(-1)}, nullptr, kType},
        {L"%1!x!", {Int(-1)}, nullptr, kType},
        {L"%1!hd!", {Int(-32768)}, L"-32768", 0},
        {L"%1!hd!", {Int(40000)}, nullptr, kType},
        {L"%1!c!", {Int(65)}, L"A", 0},
        {L"%1!c!", {Int(0x10000)}, nullptr, kType},
        {L"%1!C!", {Int(65)}, nullptr, kType},
        // The formatter would write through the insert.
        {L"%1!n!", {Int(0)}, nullptr, kType},
        {L"%1!zd!", {Int(1)}, nullptr, kType},
        // Doubles are formatted here; the system formats none.
        {L"%1!.2f! %1!g! %2!5.1f!|", {Double(3.14159), Double(99.44)}, L"3.14 3.14159  99.4|", 0},
        {L"%1!f!", {Int(3)}, nullptr, kType},
        {L"%1!*.*f!|", {Int(8), Int(2), Double(3.14159)}, L"    3.14|", 0},
        {L"%1!*.*f!|", {Int(-10), Int(-1), Double(0.5)}, L"0.500000  |", 0},
        // '*' reads integer inserts before the value.
        {L"%1!*s!|%3", {Int(4), Text(L"ab"), Text(L"c")}, L"  ab|c", 0},
        {L"%1!*d!", {Text(L"4"), Int(2)}, nullptr, kType},
        {L"%1!*d!", {Int(4)}, nullptr, kParam},
        // Inserts that are missing, malformed formats; an unused insert of any kind.
        {L"%2", {Text(L"a")}, nullptr, kParam},
        {L"%1", {}, nullptr, kParam},
        {L"50 %", {}, nullptr, kParam},
        {L"%1!d", {Int(1)}, nullptr, kParam},
        {L"%1", {Text(L"a"), Double(1.0)}, L"a", 0},
        {L"%1!d!", {KelRmC_Insert{9, 0, {nullptr}}}, nullptr, kType},
        // Escapes are the system's; nothing after %0 is read.
        {L"100%% %1%0 %2!d!", {Text(L"a")}, L"100% a", 0},
        {L"%.%!%t|", {}, L".!\t|", 0},
        // An empty message is an empty text that exists.
        {L"%0 never", {}, L"", 0},
        {L"%1", {Text(L"")}, L"", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(KelNarrow(c.format));
        wchar_t buffer[64];
        // No inserts are passed as a null pointer with a count of 0, which the function must
        // accept. The pointer of an empty vector isn't specified, so it isn't used.
        const int n = KelRmC_FormatMessageText(c.format, c.inserts.empty() ? nullptr : c.inserts.data(),
                                               static_cast<int>(c.inserts.size()), buffer, 64);
        // Read before the checks, whose own work could change the last error.
        const DWORD dwError = GetLastError();
        if (c.expected != nullptr) {
            EXPECT_EQ(std::wstring(c.expected), std::wstring(buffer));
            // The returned length leaves out the NUL, so it equals wcslen of the expected text,
            // and is 0 for the two empty ones.
            EXPECT_EQ(static_cast<int>(std::wcslen(c.expected)), n);
            EXPECT_EQ(0u, dwError);
        } else {
            EXPECT_EQ(0, n);
            EXPECT_EQ(c.dwError, dwError);
            // After an error the buffer must read as an empty text, with no half-formatted part
            // left in it.
            EXPECT_EQ(L'\0', buffer[0]);
        }
    }
}

TEST_F(CInterface, FormatByKeyChecksTheLoadedTextAndNamesAMissingOne)
{
    wchar_t buffer[64];
    // The fixture's message takes a text and then an integer, as in "Box has 3 items.". Swapping
    // them gives each format the wrong kind, which must be found before any formatting is done.
    const KelRmC_Insert swapped[] = {UInt(3), Text(L"Box")};
    EXPECT_EQ(0, KelRmC_FormatMessage(L"CTest", IDS_FIX_MESSAGE, swapped, 2, buffer, 64));
    EXPECT_EQ(static_cast<DWORD>(KELRMC_ERROR_INVALID_DATATYPE), GetLastError());
    // With one insert the message's second one is missing. That is the parameter error, not the
    // type error of the swapped pair.
    const KelRmC_Insert one[] = {Text(L"Box")};
    EXPECT_EQ(0, KelRmC_FormatMessage(L"CTest", IDS_FIX_MESSAGE, one, 1, buffer, 64));
    EXPECT_EQ(static_cast<DWORD>(KELRMC_ERROR_INVALID_PARAMETER), GetLastError());
    // Wrong inserts are the caller's error and come back as a result only. A box is for a format
    // text that can't be loaded, as in the next call.
    EXPECT_EQ(0u, boxes.Count()) << KelNarrow(Describe());

    // A missing format shows the library's box, as its own formatting does.
    EXPECT_EQ(0, KelRmC_FormatMessage(L"CTest", IDS_FIX_MISSING, one, 1, buffer, 64));
    EXPECT_EQ(static_cast<DWORD>(KELRMC_ERROR_RESOURCE_NAME_NOT_FOUND), GetLastError());
    ASSERT_EQ(1u, boxes.Count()) << KelNarrow(Describe());
    // The box must name the key, so that the module with the missing text can be found.
    EXPECT_NE(std::wstring::npos, boxes.Boxes()[0].text.find(L"CTest"));
    // A text the system rejects.
    EXPECT_EQ(0, KelRmC_FormatMessage(L"CTest", IDS_FIX_BAD_INSERT, nullptr, 0, buffer, 64));
    EXPECT_EQ(static_cast<DWORD>(KELRMC_ERROR_INVALID_PARAMETER), GetLastError());
}

// --- Registration ---------------------------------------------------------

TEST_F(CInterface, LoadsInTheRegisteredCultureOrTheUiCulture)
{
    {
        // The German override covers only the two registrations. The loads come after it has ended
        // and still give German for CUi: a registration without a culture picks its DLL when it is
        // made and keeps it.
        KelUiCultureOverride german(L"de-DE");
        ASSERT_NE(0, KelRmC_Register(L"CUi", FixtureFolder().c_str(), L"Core", nullptr));
        ASSERT_NE(0, KelRmC_Register(L"CEn", FixtureFolder().c_str(), L"Core", L"en-US"));
    }
    wchar_t buffer[64];
    EXPECT_LT(0, KelRmC_LoadString(L"CUi", IDS_FIX_CULTURE, buffer, 64));
    EXPECT_EQ(std::wstring(L"Kern de-DE, Gr\u00fc\u00dfe"), buffer);
    EXPECT_LT(0, KelRmC_LoadString(L"CEn", IDS_FIX_CULTURE, buffer, 64));
    EXPECT_EQ(std::wstring(L"Core en-US"), buffer);
    // The lower-case key finds CUi, and the path shows how the DLL's name is made: folder,
    // culture, base name and "Res.dll".
    std::wstring path = WholeText([](wchar_t* b, int n) { return KelRmC_GetDllPath(L"cui", b, n); });
    EXPECT_EQ(FixtureFolder() + L"\\de-DE\\CoreRes.dll", path);

    // The handle is the DLL's: the system loads the same string from it.
    HINSTANCE hInstance = static_cast<HINSTANCE>(KelRmC_GetInstanceHandle(L"CEn"));
    ASSERT_NE(nullptr, hInstance);
    // 10 is the length of "Core en-US". The handle is used before CEn is given back, since the
    // registration is what keeps the module in use.
    EXPECT_EQ(10, ::LoadStringW(hInstance, IDS_FIX_CULTURE, buffer, 64));
    KelRmC_Unregister(L"CUi");
    KelRmC_Unregister(L"CEn");
    EXPECT_EQ(0u, boxes.Count()) << KelNarrow(Describe());
}

TEST_F(CInterface, RefusedRegistrationsRegisterNothing)
{
    const std::wstring folder = FixtureFolder();
    struct Case
    {
        const char* name;
        const wchar_t* key;
        const wchar_t* folder;
        const wchar_t* baseName;
        const wchar_t* culture;
    };
    // The culture becomes a folder name below the module's folder. "..\\de-DE" isn't a culture
    // name and would lead out of that folder, so it must be refused, not just not found.
    const Case cases[] = {
        {"null key", nullptr, folder.c_str(), L"Core", nullptr},
        {"empty key", L"", folder.c_str(), L"Core", nullptr},
        {"null folder", L"CBad", nullptr, L"Core", nullptr},
        {"null base name", L"CBad", folder.c_str(), nullptr, nullptr},
        {"empty base name", L"CBad", folder.c_str(), L"", nullptr},
        {"no culture", L"CBad", folder.c_str(), L"Core", L"..\\de-DE"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(0, KelRmC_Register(c.key, c.folder, c.baseName, c.culture));
        EXPECT_EQ(static_cast<DWORD>(KELRMC_ERROR_INVALID_PARAMETER), GetLastError());
    }
    // A path ending in a backslash has no file name, so there is nothing to take the base name
    // from.
    const wchar_t* const paths[] = {nullptr, L"", L"C:\\folder\\"};
    for (const wchar_t* pszPath : paths) {
        EXPECT_EQ(0, KelRmC_RegisterFromPath(L"CBad", pszPath));
        EXPECT_EQ(static_cast<DWORD>(KELRMC_ERROR_INVALID_PARAMETER), GetLastError());
    }
    EXPECT_EQ(0, KelRmC_RegisterFromPath(nullptr, L"C:\\folder\\Core.dll"));
    // Not found, rather than file not found, shows that no entry was made for the key at all: a
    // registered module without its DLL gives the other error.
    EXPECT_EQ(nullptr, KelRmC_GetInstanceHandle(L"CBad"));
    EXPECT_EQ(static_cast<DWORD>(KELRMC_ERROR_NOT_FOUND), GetLastError());
    EXPECT_EQ(0u, boxes.Count()) << KelNarrow(Describe());
    // Nothing to give back: the one registration left is the fixture's.
    KelRmC_Unregister(L"CBad");
    EXPECT_EQ(static_cast<DWORD>(KELRMC_ERROR_NOT_FOUND), GetLastError());
    wchar_t buffer[64];
    // The fixture's key still loads, so neither the refusals nor the unregistration that found
    // nothing took its registration away.
    EXPECT_LT(0, KelRmC_LoadString(L"CTest", IDS_FIX_CULTURE, buffer, 64));
}

TEST_F(CInterface, AnUnregistrationWithoutItsRegistrationLeavesOthersRegistered)
{
    // The library would give up one use of the manager for it, and with it
    // the fixture's registration.
    KelRmC_Unregister(L"NeverRegistered");
    // The outcome of an unregistration is read from the last error here: not found for an unknown
    // key, invalid parameter for null.
    EXPECT_EQ(static_cast<DWORD>(KELRMC_ERROR_NOT_FOUND), GetLastError());
    KelRmC_Unregister(nullptr);
    EXPECT_EQ(static_cast<DWORD>(KELRMC_ERROR_INVALID_PARAMETER), GetLastError());
    wchar_t buffer[64];
    EXPECT_LT(0, KelRmC_LoadString(L"CTest", IDS_FIX_CULTURE, buffer, 64));

    // Two registrations, two unregistrations (keys without case); a third finds none.
    ASSERT_NE(0, KelRmC_Register(L"CTwice", FixtureFolder().c_str(), L"Core", L"en-US"));
    // The path gives the folder and the base name "Core", with the extension dropped. The key
    // differs only in case, so this is a second use of the same entry although another function
    // made it.
    ASSERT_NE(0, KelRmC_RegisterFromPath(L"ctwice", (FixtureFolder() + L"\\Core.dll").c_str()));
    KelRmC_Unregister(L"CTWICE");
    // One of two uses is gone, so the module must still be there. The handle disappears only with
    // the second unregistration.
    EXPECT_NE(nullptr, KelRmC_GetInstanceHandle(L"CTwice"));
    KelRmC_Unregister(L"CTwice");
    // Starts the recorder afresh before the key is looked up without a registration.
    checks.Clear();
    EXPECT_EQ(nullptr, KelRmC_GetInstanceHandle(L"CTwice"));
    EXPECT_EQ(static_cast<DWORD>(KELRMC_ERROR_NOT_FOUND), GetLastError());
    KelRmC_Unregister(L"CTwice");
    EXPECT_EQ(static_cast<DWORD>(KELRMC_ERROR_NOT_FOUND), GetLastError());
    EXPECT_LT(0, KelRmC_LoadString(L"CTest", IDS_FIX_CULTURE, buffer, 64));
    EXPECT_EQ(0u, boxes.Count()) << KelNarrow(Describe());
}

TEST_F(CInterface, RegistrationsFromManyThreadsStayBalanced)
{
    // Each thread registers one shared key and one of its own, loads
    // through both and gives both back, again and again.
    const std::wstring folder = FixtureFolder();
    std::vector<std::thread> threads;
    // The threads only count their failures, and the check is made once after the joins. The
    // counter is atomic because all eight may raise it at the same time.
    std::atomic<int> failures{0};
    for (int t = 0; t < 8; ++t) {
        // The thread number is copied because the loop goes on changing it. Everything else is
        // held by reference, which is valid because all threads are joined before these locals
        // end.
        threads.emplace_back([&, t] {
            const std::wstring own = L"COwn" + std::to_wstring(t);
            wchar_t buffer[32];
            for (int i = 0; i < 100; ++i) {
                // The lengths tell the cultures apart: "Core en-US" has 10 characters and the
                // German text 17. A load that got another registration's DLL would therefore show
                // up as a wrong length.
                if (!KelRmC_Register(L"CShared", folder.c_str(), L"Core", L"en-US") ||
                    !KelRmC_Register(own.c_str(), folder.c_str(), L"Core", L"de-DE") ||
                    KelRmC_LoadString(L"CShared", IDS_FIX_CULTURE, buffer, 32) != 10 ||
                    KelRmC_LoadString(own.c_str(), IDS_FIX_CULTURE, buffer, 32) != 17)
                    ++failures;
                // Both are given back even when a step above failed.
                KelRmC_Unregister(own.c_str());
                KelRmC_Unregister(L"CShared");
            }
        });
    }
    // The joins must come before the counter is read, and before the folder and counter the
    // threads refer to go out of scope.
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(0, failures.load());
    // Every registration was given back once: one more is refused.
    KelRmC_Unregister(L"CShared");
    EXPECT_EQ(static_cast<DWORD>(KELRMC_ERROR_NOT_FOUND), GetLastError());
    EXPECT_EQ(nullptr, KelRmC_GetInstanceHandle(L"CShared"));
    wchar_t buffer[32];
    // The fixture's registration has to survive all 1600 registrations and unregistrations made
    // around it.
    EXPECT_EQ(10, KelRmC_LoadString(L"CTest", IDS_FIX_CULTURE, buffer, 32));
    EXPECT_EQ(0u, boxes.Count()) << KelNarrow(Describe());
}

TEST_F(CInterface, AModuleWithoutItsDllIsRegisteredWithoutAHandle)
{
    // The registration itself succeeds and has to be given back like any other, although its DLL
    // was not found. The box names the file looked for: the base name with "Res.dll".
    ASSERT_NE(0, KelRmC_Register(L"CNowhere", FixtureFolder().c_str(), L"Nowhere", nullptr));
    ASSERT_EQ(1u, boxes.Count()) << KelNarrow(Describe());
    EXPECT_EQ(L"NowhereRes.dll not found.", boxes.Boxes()[0].text);
    EXPECT_EQ(nullptr, KelRmC_GetInstanceHandle(L"CNowhere"));
    // A different reason from that of an unknown key, so callers can tell a missing file from a
    // key that was never registered.
    EXPECT_EQ(static_cast<DWORD>(KELRMC_ERROR_FILE_NOT_FOUND), GetLastError());
    // Only the first character is marked, which is enough to see that the failed call empties the
    // buffer.
    wchar_t buffer[8] = {L'#'};
    EXPECT_EQ(0, KelRmC_GetDllPath(L"CNowhere", buffer, 8));
    EXPECT_EQ(static_cast<DWORD>(KELRMC_ERROR_FILE_NOT_FOUND), GetLastError());
    EXPECT_EQ(L'\0', buffer[0]);
    KelRmC_Unregister(L"CNowhere");
}

// A relative or empty folder counts from the application's folder: DLLs
// planted in the current directory or on PATH (under the culture folders, the
// relative folder, or by the plain name) are never served, at registration or
// after a switch of the UI culture.
TEST_F(CInterface, RelativeAndEmptyFoldersNeverServeAPlantedDll)
{
    KelTempModuleFolder planted;
    // Two roots with six places each make 12 copies. They are named RelRes.dll because that is the
    // file a base name of "Rel" looks for, so a lookup that strayed there would find one.
    for (const wchar_t* root : {L"cwd", L"onpath"}) {
        for (const wchar_t* sub : {L"", L"\\en-US", L"\\en", L"\\de-DE", L"\\Rel\\en-US", L"\\Rel"}) {
            ASSERT_FALSE(planted.CopyFixture(L"KelRmPlainRes.dll", std::wstring(root) + sub, L"RelRes.dll").empty());
        }
    }
    // Takes effect after the copies are in place. It is declared after the temporary folder and so
    // destroyed before it, which ends the override before the folder it points into goes.
    KelSearchPlacesOverride places(planted.Path() + L"\\cwd", planted.Path() + L"\\onpath");
    ASSERT_TRUE(places.Applied());
    // Four ways to write the folder times three ways to register. In every combination the handle
    // must stay null, since any handle would be that of a planted DLL.
    for (const wchar_t* folder : {L"", L".", L"Rel", L".\\Rel"}) {
        for (int nCall = 0; nCall < 3; ++nCall) {
            SCOPED_TRACE(KelNarrow(folder) + " call " + std::to_string(nCall));
            // An empty folder gives plain "Rel.exe". Joining it with a backslash would give
            // "\\Rel.exe", a path from the root of the drive, and test something else.
            const std::wstring path = *folder != 0 ? std::wstring(folder) + L"\\Rel.exe" : std::wstring(L"Rel.exe");
            const int nRegistered = nCall == 0   ? KelRmC_Register(L"CRel", folder, L"Rel", nullptr)
                                    : nCall == 1 ? KelRmC_Register(L"CRel", folder, L"Rel", L"de-DE")
                                                 : KelRmC_RegisterFromPath(L"CRel", path.c_str());
            ASSERT_NE(0, nRegistered);
            EXPECT_EQ(nullptr, KelRmC_GetInstanceHandle(L"CRel"));
            // A support library without the switch answers 0, and then the check after it is left
            // out. Otherwise the culture is set back to en-US so that the next round starts as
            // this one did.
            if (KelRmC_SwitchUiCulture(L"de-DE") != 0) {
                EXPECT_EQ(nullptr, KelRmC_GetInstanceHandle(L"CRel"));
                KelRmC_SwitchUiCulture(L"en-US");
            }
            EXPECT_EQ(nullptr, KelRmC_GetInstanceHandle(L"CRel"));
            // Given back in each round, so that the next one looks for the DLL anew instead of
            // adding a use to an existing entry.
            KelRmC_Unregister(L"CRel");
        }
    }
}

TEST_F(CInterface, AMissingStringShowsTheLibrarysBoxUnlessAskedNotTo)
{
    wchar_t buffer[8];
    EXPECT_EQ(0, KelRmC_LoadString(L"CTest", IDS_FIX_MISSING, buffer, 8));
    EXPECT_EQ(static_cast<DWORD>(KELRMC_ERROR_RESOURCE_NAME_NOT_FOUND), GetLastError());
    ASSERT_EQ(1u, boxes.Count()) << KelNarrow(Describe());
    EXPECT_NE(std::wstring::npos, boxes.Boxes()[0].text.find(L"7"));
    // The flag suppresses just the box: the call fails as before, and the count stays at 1.
    EXPECT_EQ(0, KelRmC_LoadStringEx(L"CTest", IDS_FIX_MISSING, KELRMC_LOAD_NO_ERROR_BOX, buffer, 8));
    EXPECT_EQ(1u, boxes.Count()) << KelNarrow(Describe());
}

// --- Out of memory --------------------------------------------------------

// Fails the next s_nFailures allocations of the modules whose malloc it
// replaces, then allocates again. (When every allocation fails, this
// toolchain's runtime cannot even make the exception object: its emergency
// pool's lock allocates on first use.)
int s_nFailures = 0;
// The signature and calling convention must match malloc, because the patched module calls this in
// its place. The memory comes from the real malloc, so the module can free it as usual.
void* __cdecl FailingMalloc(size_t nBytes)
{
    if (s_nFailures > 0) {
        // The count goes down before the null is returned, so an allocation made while that
        // failure is being handled succeeds again.
        --s_nFailures;
        return nullptr;
    }
    return std::malloc(nBytes);
}

TEST_F(CInterface, OutOfMemoryIsAnErrorResultNotAnException)
{
    const KelRmC_Insert inserts[] = {Double(2.5)};
    wchar_t buffer[16] = {L'#'};
    {
        // Only the import of KelResMgrC.dll is replaced; this test and GoogleTest go on allocating
        // normally.
        KelIatPatch patch(KelFindLoadedModule(L"KelResMgrC.dll"), "malloc",
                          reinterpret_cast<const void*>(&FailingMalloc));
        ASSERT_TRUE(patch.Installed());
        // Armed right before the call so that the failure hits the first allocation the library
        // makes through its malloc import. It is armed again for the registration below, as one
        // failure is used up at a time.
        s_nFailures = 1;
        EXPECT_EQ(0, KelRmC_FormatMessageText(L"%1!.1f!", inserts, 1, buffer, 16));
        EXPECT_EQ(static_cast<DWORD>(KELRMC_ERROR_NOT_ENOUGH_MEMORY), GetLastError());
        // Even without memory the buffer must end up as an empty text.
        EXPECT_EQ(L'\0', buffer[0]);
        s_nFailures = 1;
        EXPECT_EQ(0, KelRmC_Register(L"CNoMemory", FixtureFolder().c_str(), L"Core", nullptr));
        EXPECT_EQ(static_cast<DWORD>(KELRMC_ERROR_NOT_ENOUGH_MEMORY), GetLastError());
        // Set back so that a failure nobody used can't hit a later allocation.
        s_nFailures = 0;
    }
    {
        // The framework's strings throw their memory exception. (A key this
        // long is no small block, which may come from a cache of freed ones.)
        KelIatPatch patch(KelFindLoadedModule(L"KelFramework.dll"), "malloc",
                          reinterpret_cast<const void*>(&FailingMalloc));
        ASSERT_TRUE(patch.Installed());
        const std::wstring longKey(4000, L'k');
        s_nFailures = 1;
        // The key isn't registered, but the call doesn't get as far as finding that out: the
        // failed allocation decides the error, which would otherwise be not found.
        EXPECT_EQ(0, KelRmC_LoadString(longKey.c_str(), IDS_FIX_CULTURE, buffer, 16));
        EXPECT_EQ(static_cast<DWORD>(KELRMC_ERROR_NOT_ENOUGH_MEMORY), GetLastError());
        s_nFailures = 0;
    }
    // Nothing was registered on the way, and everything works again.
    EXPECT_EQ(nullptr, KelRmC_GetInstanceHandle(L"CNoMemory"));
    // The same call that failed before now gives "2.5", 3 characters, so the failure left no
    // lasting state.
    EXPECT_EQ(3, KelRmC_FormatMessageText(L"%1!.1f!", inserts, 1, buffer, 16));
    EXPECT_EQ(std::wstring(L"2.5"), buffer);
    EXPECT_LT(0, KelRmC_LoadString(L"CTest", IDS_FIX_CULTURE, buffer, 16));
}

// --- Cultures -------------------------------------------------------------

TEST_F(CInterface, TheUiCultureAndTheSearchOrderAreTheSupportLibrarys)
{
    EXPECT_EQ(L"en-US", WholeText([](wchar_t* b, int n) { return KelRmC_GetUiCulture(b, n); }));
    EXPECT_NE(0, KelRmC_SetUiCulture(L"de-AT"));
    EXPECT_EQ(L"de-AT", WholeText([](wchar_t* b, int n) { return KelRmC_GetUiCulture(b, n); }));
    // A space isn't allowed in a culture name. The refusal must leave the culture set before in
    // force, which the second read of de-AT shows.
    EXPECT_EQ(0, KelRmC_SetUiCulture(L"de AT"));
    EXPECT_EQ(static_cast<DWORD>(KELRMC_ERROR_INVALID_PARAMETER), GetLastError());
    EXPECT_EQ(L"de-AT", WholeText([](wchar_t* b, int n) { return KelRmC_GetUiCulture(b, n); }));

    // A registration of its own culture searches it first, then the UI
    // culture's; one without searches the UI culture's.
    const std::wstring own = WholeText([](wchar_t* b, int n) { return KelRmC_GetCultureSearchOrder(L"fr-FR", b, n); });
    const std::wstring none = WholeText([](wchar_t* b, int n) { return KelRmC_GetCultureSearchOrder(nullptr, b, n); });
    // A position of 0 means the order begins this way; what follows isn't fixed here. Each culture
    // is followed by its parent, fr-FR by fr, and the registration's own come before those of
    // de-AT.
    EXPECT_EQ(0u, own.find(L"fr-FR;fr;de-AT;de;de-DE;")) << KelNarrow(own);
    EXPECT_EQ(0u, none.find(L"de-AT;de;de-DE;")) << KelNarrow(none);
    // The leading semicolon means en-US has to come after something else: it is a fallback, not
    // the first choice.
    EXPECT_NE(std::wstring::npos, none.find(L";en-US")) << KelNarrow(none);
    EXPECT_EQ(std::wstring::npos, none.find(L"fr")) << KelNarrow(none);
    // Null is a valid argument here, whereas the language switch refuses it.
    EXPECT_NE(0, KelRmC_SetUiCulture(nullptr));
}

// --- The support library's extras -----------------------------------------

bool HasExtra(const char* pszName)
{
    // The export is looked up at run time, so a test can skip itself when the support library
    // doesn't have the function.
    return GetProcAddress(GetModuleHandleW(L"KelSystemTools.dll"), pszName) != nullptr;
}

// Does nothing. It serves as an address that isn't null, as a null listener would be refused
// before the lookup the test is after.
void __cdecl NoListener(void*, const wchar_t*) {}

// GetProcAddress as a support library without the switch and the handler
// answers it.
FARPROC WINAPI GetProcAddressWithoutExtras(HMODULE hModule, LPCSTR pszName)
{
    static const char* const s_missing[] = {"KelSwitchUiCulture", "KelAddUiCultureListener",
                                            "KelRemoveUiCultureListener", "KelSetMessageBoxHandler"};
    // GetProcAddress also takes an ordinal in place of a name, passed as a pointer value up to
    // 0xFFFF. Such a value points to no string, and strcmp would read from an invalid address.
    if (reinterpret_cast<ULONG_PTR>(pszName) > 0xFFFF) {
        for (const char* pszMissing : s_missing) {
            if (std::strcmp(pszName, pszMissing) == 0) {
                // The system's function sets this error for a missing export, and the C interface
                // is expected to hand the same one on to its caller.
                SetLastError(ERROR_PROC_NOT_FOUND);
                return nullptr;
            }
        }
    }
    // Other names and ordinals get the real answer, so the rest of the library works unchanged.
    // This call isn't redirected, since only the import of KelResMgrC.dll is patched.
    return GetProcAddress(hModule, pszName);
}

TEST_F(CInterface, ExtrasTheSupportLibraryLacksAreErrorResults)
{
    KelIatPatch patch(KelFindLoadedModule(L"KelResMgrC.dll"), "GetProcAddress",
                      reinterpret_cast<const void*>(&GetProcAddressWithoutExtras));
    ASSERT_TRUE(patch.Installed());
    EXPECT_EQ(0, KelRmC_SwitchUiCulture(L"de-DE"));
    EXPECT_EQ(static_cast<DWORD>(KELRMC_ERROR_PROC_NOT_FOUND), GetLastError());
    EXPECT_EQ(0, KelRmC_AddUiCultureListener(&NoListener, nullptr));
    EXPECT_EQ(static_cast<DWORD>(KELRMC_ERROR_PROC_NOT_FOUND), GetLastError());
    EXPECT_EQ(0, KelRmC_RemoveUiCultureListener(&NoListener, nullptr));
    EXPECT_EQ(static_cast<DWORD>(KELRMC_ERROR_PROC_NOT_FOUND), GetLastError());
    EXPECT_EQ(0, KelRmC_SetMessageBoxHandler(nullptr, nullptr, nullptr));
    EXPECT_EQ(static_cast<DWORD>(KELRMC_ERROR_PROC_NOT_FOUND), GetLastError());
    // Null arguments are refused before anything is looked up.
    EXPECT_EQ(0, KelRmC_SwitchUiCulture(nullptr));
    // The exports are still hidden at this point. Getting the parameter error instead of the
    // missing procedure is what proves that the arguments are checked first.
    EXPECT_EQ(static_cast<DWORD>(KELRMC_ERROR_INVALID_PARAMETER), GetLastError());
    EXPECT_EQ(0, KelRmC_AddUiCultureListener(nullptr, nullptr));
    EXPECT_EQ(static_cast<DWORD>(KELRMC_ERROR_INVALID_PARAMETER), GetLastError());
}

// What a box handler saw, and what it answers.
struct SeenBoxes
{
    // The texts pile up, one for each box, while the caption and style are those of the latest
    // box.
    std::vector<std::wstring> texts;
    std::wstring caption;
    unsigned style = 0;
};

int RecordBox(void* context, const wchar_t* text, const wchar_t* caption, unsigned style)
{
    // The context is the pointer given when the handler was set, so it must point to a SeenBoxes
    // that is still alive. The strings are copied, since they are only known to be valid during
    // the call.
    SeenBoxes* pSeen = static_cast<SeenBoxes*>(context);
    pSeen->texts.push_back(text);
    pSeen->caption = caption;
    pSeen->style = style;
    return 1;
}

TEST_F(CInterface, TheBoxHandlerGetsTheBoxesInsteadOfAWindow)
{
    if (!HasExtra("KelSetMessageBoxHandler"))
        GTEST_SKIP() << "the support library has no box handler";
    SeenBoxes seen;
    // Starts as something other than null, so the null checked below must have been written by the
    // call.
    KelRmC_MessageBoxHandler previous = &RecordBox;
    ASSERT_NE(0, KelRmC_SetMessageBoxHandler(&RecordBox, &seen, &previous));
    EXPECT_EQ(nullptr, previous);

    wchar_t buffer[8];
    EXPECT_EQ(0, KelRmC_LoadString(L"CTest", IDS_FIX_MISSING, buffer, 8));
    ASSERT_EQ(1u, seen.texts.size());
    EXPECT_NE(std::wstring::npos, seen.texts[0].find(L"CTest"));
    EXPECT_EQ(L"Resource Manager Error", seen.caption);
    EXPECT_EQ(0x30u, seen.style);
    // The handler takes the box over completely: the capture, which would have seen a real one,
    // has none.
    EXPECT_EQ(0u, boxes.Count()) << KelNarrow(Describe());

    // A null handler takes the current one out and hands it back through previous. It also ends
    // the library's use of seen, which is a local of this test.
    ASSERT_NE(0, KelRmC_SetMessageBoxHandler(nullptr, nullptr, &previous));
    EXPECT_EQ(&RecordBox, previous);
    EXPECT_EQ(0, KelRmC_LoadString(L"CTest", IDS_FIX_MISSING, buffer, 8));
    // The same missing string is loaded again, and the old handler must not hear of it.
    EXPECT_EQ(1u, seen.texts.size());
}

// What a listener heard, with the module's text read again from inside it.
struct Heard
{
    // One entry for each call, so the size also tells how often the listener was called.
    std::vector<std::wstring> cultures;
    std::wstring text;
};

void Listen(void* context, const wchar_t* culture)
{
    Heard* pHeard = static_cast<Heard*>(context);
    pHeard->cultures.push_back(culture);
    // Loading from inside the listener checks two things: the module has already moved when
    // listeners are told, and the library can be called again during the switch without blocking.
    pHeard->text = WholeText([](wchar_t* b, int n) { return KelRmC_LoadString(L"CSwitch", IDS_FIX_CULTURE, b, n); });
}

TEST_F(CInterface, SwitchingTheUiCultureMovesModulesWithoutACultureOfTheirOwn)
{
    if (!HasExtra("KelSwitchUiCulture"))
        GTEST_SKIP() << "the support library has no language switch";
    // The null culture is what lets the switch move this module. The fixture's CTest has en-US of
    // its own and serves as the opposite case.
    ASSERT_NE(0, KelRmC_Register(L"CSwitch", FixtureFolder().c_str(), L"Core", nullptr));
    Heard heard;
    ASSERT_NE(0, KelRmC_AddUiCultureListener(&Listen, &heard));

    EXPECT_NE(0, KelRmC_SwitchUiCulture(L"de-DE"));
    ASSERT_EQ(1u, heard.cultures.size());
    EXPECT_EQ(L"de-DE", heard.cultures[0]);
    EXPECT_EQ(L"Kern de-DE, Gr\u00fc\u00dfe", heard.text);
    EXPECT_EQ(L"de-DE", WholeText([](wchar_t* b, int n) { return KelRmC_GetUiCulture(b, n); }));
    // A module of a culture of its own stays where it is.
    EXPECT_EQ(L"Core en-US",
              WholeText([](wchar_t* b, int n) { return KelRmC_LoadString(L"CTest", IDS_FIX_CULTURE, b, n); }));

    EXPECT_EQ(0, KelRmC_SwitchUiCulture(L"no culture"));
    EXPECT_EQ(static_cast<DWORD>(KELRMC_ERROR_INVALID_PARAMETER), GetLastError());
    // A refused switch must not call the listeners.
    EXPECT_EQ(1u, heard.cultures.size());

    EXPECT_NE(0, KelRmC_RemoveUiCultureListener(&Listen, &heard));
    // A listener is known by its function and context together. The first removal took the pair
    // out, so the second finds nothing and gives 0.
    EXPECT_EQ(0, KelRmC_RemoveUiCultureListener(&Listen, &heard));
    EXPECT_NE(0, KelRmC_SwitchUiCulture(L"en-US"));
    // The switch back succeeds but the removed listener stays at its one call, while the module
    // still moves to English.
    EXPECT_EQ(1u, heard.cultures.size());
    EXPECT_EQ(L"Core en-US",
              WholeText([](wchar_t* b, int n) { return KelRmC_LoadString(L"CSwitch", IDS_FIX_CULTURE, b, n); }));
    KelRmC_Unregister(L"CSwitch");
    EXPECT_EQ(0u, boxes.Count()) << KelNarrow(Describe());
}

// A plain TEST without the fixture: the version can be asked for with nothing registered.
TEST(CInterfaceVersion, IsThePackagesVersion)
{
    // Compares the characters, not the pointers. The macro comes from the build, so a library left
    // over from an earlier build with another version fails here.
    EXPECT_STREQ(KEL_PROJECT_VERSION, KelRmC_Version());
}

}  // namespace
