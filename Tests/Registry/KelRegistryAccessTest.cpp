// Reading keys: opening, closing, handle ownership, reading values of every
// kind and enumerating, against the real registry.
#include "RegistryTestFixture.h"

#include <KelRegistryAccess.h>

#include <functional>
#include <set>

using namespace kelregtest;

namespace {

class KelRegistryAccessTest : public RegistryTest
{};

// A default-constructed object is closed; each operation reports "IsOpen()"
// as often as it tests (once itself, once more through GetValueType) and
// fails; the untested operations report nothing.
TEST_F(KelRegistryAccessTest, ClosedObjectReportsAndFails)
{
    KelRegistryAccess reg;
    EXPECT_EQ(reg.IsOpen(), 0);
    EXPECT_EQ(reg.GetHandle(), nullptr);

    struct Case
    {
        const char* op;
        std::function<bool(KelRegistryAccess&)> failed;
        int reports;
    };
    const CString name(L"v");
    const Case cases[] = {
        {"GetValueType", [&](KelRegistryAccess& r) { return r.GetValueType(name, nullptr) == 0; }, 1},
        {"GetStringValue", [&](KelRegistryAccess& r) { return r.GetStringValue(name).IsEmpty(); }, 2},
        {"GetDwordValue", [&](KelRegistryAccess& r) { return r.GetDwordValue(name) == 0; }, 2},
        {"EnumKey",
         [&](KelRegistryAccess& r) {
             CString s;
             return r.EnumKey(0, s) == 0 && s.IsEmpty();
         },
         1},
        {"EnumValue",
         [&](KelRegistryAccess& r) {
             CString s;
             return r.EnumValue(0, s, nullptr) == 0;
         },
         1},
        {"QueryValue",
         [&](KelRegistryAccess& r) {
             DWORD t, n = 0;
             return r.QueryValue(name, &t, nullptr, &n) == 0;
         },
         0},
        {"Close, Detach",
         [&](KelRegistryAccess& r) {
             r.Close();
             r.Detach();
             return !r.IsOpen();
         },
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.op);
        m_checks.Clear();
        EXPECT_TRUE(c.failed(reg));
        EXPECT_EQ(CountChecks(L"IsOpen()"), c.reports);
        EXPECT_EQ(static_cast<int>(m_checks.Count()), c.reports);
    }
}

// Counts the debugger breaks of the thread and steps over each.
class BreakCounter
{
public:
    BreakCounter() : m_handler(AddVectoredExceptionHandler(1, &BreakCounter::OnException)) { s_count = 0; }
    ~BreakCounter() { RemoveVectoredExceptionHandler(m_handler); }
    int Count() const { return s_count; }

private:
    static LONG CALLBACK OnException(EXCEPTION_POINTERS* p)
    {
        if (p->ExceptionRecord->ExceptionCode != EXCEPTION_BREAKPOINT) {
            return EXCEPTION_CONTINUE_SEARCH;
        }
        ++s_count;
        // Wherever the system left the instruction pointer, go on after the int3.
        if (*reinterpret_cast<const unsigned char*>(p->ContextRecord->Rip) == 0xCC) {
            ++p->ContextRecord->Rip;
        }
        return EXCEPTION_CONTINUE_EXECUTION;
    }
    static int s_count;
    void* m_handler;
};
int BreakCounter::s_count = 0;

// A reporter that asks for a break gets one per report, and the operation
// still goes on to its failure result.
TEST_F(KelRegistryAccessTest, BreaksWhenReporterAsks)
{
    const KelCheckHandler askForBreak = [](void* pContext, const wchar_t*, int, const wchar_t*, int) -> BOOL {
        ++*static_cast<int*>(pContext);
        return TRUE;
    };
    int reports = 0;
    BreakCounter breaks;
    KelInstallCheckHandler(askForBreak, &reports);
    KelRegistryAccess reg;
    const bool bEmpty = reg.GetStringValue(CString(L"v")).IsEmpty();
    KelRemoveCheckHandler(askForBreak, &reports);

    EXPECT_TRUE(bEmpty);
    EXPECT_EQ(reports, 2);
    EXPECT_EQ(breaks.Count(), 2);
}

TEST_F(KelRegistryAccessTest, ReadOpenNeverCreates)
{
    KelRegistryAccess missing(m_root, CString(L"Missing\\Deeper"));
    EXPECT_EQ(missing.IsOpen(), 0);
    EXPECT_FALSE(KeyExists(m_root, L"Missing"));

    KelRegistryAccess reg;
    EXPECT_EQ(reg.Open(m_root, CString(L"Missing")), 0);
    EXPECT_FALSE(KeyExists(m_root, L"Missing"));
    EXPECT_EQ(m_checks.Count(), 0u) << m_checks.Describe();
}

TEST_F(KelRegistryAccessTest, OpensSeveralLevelsAndTheParentItself)
{
    SetRaw(m_root, L"A\\B", L"v", REG_DWORD, DwordBytes(7));
    SetRaw(m_root, L"", L"top", REG_DWORD, DwordBytes(9));

    KelRegistryAccess deep(m_root, CString(L"A\\B"));
    ASSERT_EQ(deep.IsOpen(), 1);
    EXPECT_EQ(deep.GetDwordValue(CString(L"v")), 7u);

    KelRegistryAccess self(m_root, CString(L""));
    ASSERT_EQ(self.IsOpen(), 1);
    EXPECT_EQ(self.GetDwordValue(CString(L"top")), 9u);

    // A key opened through another object's handle.
    KelRegistryAccess child(deep.GetHandle(), CString(L""));
    EXPECT_EQ(child.GetDwordValue(CString(L"v")), 7u);
}

// Open replaces the key: a failed Open leaves the object closed, not on the
// key it had.
TEST_F(KelRegistryAccessTest, FailedOpenLeavesObjectClosed)
{
    SetRaw(m_root, L"A", L"v", REG_DWORD, DwordBytes(1));
    SetRaw(m_root, L"B", L"v", REG_DWORD, DwordBytes(2));

    KelRegistryAccess reg(m_root, CString(L"A"));
    ASSERT_EQ(reg.IsOpen(), 1);
    EXPECT_EQ(reg.Open(m_root, CString(L"B")), 1);
    EXPECT_EQ(reg.GetDwordValue(CString(L"v")), 2u);

    EXPECT_EQ(reg.Open(m_root, CString(L"Missing")), 0);
    EXPECT_EQ(reg.IsOpen(), 0);
    EXPECT_EQ(reg.GetHandle(), nullptr);
}

TEST_F(KelRegistryAccessTest, DetachLeavesHandleOpen)
{
    SetRaw(m_root, L"A", L"v", REG_DWORD, DwordBytes(5));
    HKEY hKey = nullptr;
    {
        KelRegistryAccess reg(m_root, CString(L"A"));
        hKey = reg.GetHandle();
        ASSERT_NE(hKey, nullptr);
        reg.Detach();
        EXPECT_EQ(reg.IsOpen(), 0);
    }
    DWORD dw = 0;
    DWORD size = sizeof(dw);
    EXPECT_EQ(RegQueryValueExW(hKey, L"v", nullptr, nullptr, reinterpret_cast<BYTE*>(&dw), &size), ERROR_SUCCESS);
    EXPECT_EQ(dw, 5u);
    EXPECT_EQ(RegCloseKey(hKey), ERROR_SUCCESS);
}

TEST_F(KelRegistryAccessTest, GetValueType)
{
    SetRaw(m_root, L"", L"none", REG_NONE, Bytes{1, 2, 3});
    SetRaw(m_root, L"", L"bin", REG_BINARY, Bytes{1, 2, 3});
    SetRaw(m_root, L"", L"", REG_SZ, StringBytes(L"default"));
    KelRegistryAccess reg(m_root, CString(L""));

    DWORD size = 0;
    EXPECT_EQ(reg.GetValueType(CString(L"bin"), &size), static_cast<DWORD>(REG_BINARY));
    EXPECT_EQ(size, 3u);
    EXPECT_EQ(reg.GetValueType(CString(L"bin"), nullptr), static_cast<DWORD>(REG_BINARY));
    // REG_NONE cannot be told from a missing value.
    EXPECT_EQ(reg.GetValueType(CString(L"none"), &size), 0u);
    EXPECT_EQ(reg.GetValueType(CString(L"missing"), nullptr), 0u);
    // The empty name is the default value.
    EXPECT_EQ(reg.GetValueType(CString(L""), &size), static_cast<DWORD>(REG_SZ));
    EXPECT_EQ(size, 16u);
    EXPECT_EQ(m_checks.Count(), 0u) << m_checks.Describe();
}

TEST_F(KelRegistryAccessTest, GetStringValue)
{
    SetEnvironmentVariableW(L"KELREGTEST_DIR", L"C:\\Kel Data");
    const std::wstring ref = L"%KELREGTEST_DIR%\\sub";
    SetRaw(m_root, L"", L"expand", REG_EXPAND_SZ, StringBytes(ref));
    SetRaw(m_root, L"", L"plain", REG_SZ, StringBytes(ref));
    SetRaw(m_root, L"", L"unknownVar", REG_EXPAND_SZ, StringBytes(L"%KELREGTEST_NOT_SET%!"));
    // An expansion far longer than its source: it must not be built over
    // the text it is read from.
    const std::wstring longText(300, L'L');
    SetEnvironmentVariableW(L"KELREGTEST_LONG", longText.c_str());
    SetRaw(m_root, L"", L"grows", REG_EXPAND_SZ, StringBytes(L"<%KELREGTEST_LONG%|%KELREGTEST_LONG%>"));
    const std::wstring grown = L"<" + longText + L"|" + longText + L">";
    SetRaw(m_root, L"", L"dword", REG_DWORD, DwordBytes(0x00410041));
    SetRaw(m_root, L"", L"multi", REG_MULTI_SZ, StringBytes(std::wstring(L"a\0b\0", 4)));
    SetRaw(m_root, L"", L"binary", REG_BINARY, StringBytes(L"text"));
    SetRaw(m_root, L"", L"empty", REG_SZ, StringBytes(L""));
    SetRaw(m_root, L"", L"zeroBytes", REG_SZ, Bytes{});
    SetRaw(m_root, L"", L"embeddedNul", REG_SZ, StringBytes(std::wstring(L"ab\0cd", 5)));
    // Stored without a terminator, and with a trailing half character.
    SetRaw(m_root, L"", L"unterminated", REG_SZ, StringBytes(L"xyz", false));
    Bytes odd = StringBytes(L"pq", false);
    odd.push_back('r');
    SetRaw(m_root, L"", L"oddLength", REG_SZ, odd);
    SetRaw(m_root, L"", L"", REG_SZ, StringBytes(L"default"));

    struct Case
    {
        const wchar_t* name;
        const wchar_t* expected;
    };
    const Case cases[] = {
        {L"expand", L"C:\\Kel Data\\sub"},
        {L"plain", L"%KELREGTEST_DIR%\\sub"},
        {L"unknownVar", L"%KELREGTEST_NOT_SET%!"},
        {L"grows", grown.c_str()},
        {L"dword", L""},
        {L"multi", L""},
        {L"binary", L""},
        {L"empty", L""},
        {L"zeroBytes", L""},
        {L"embeddedNul", L"ab"},
        {L"unterminated", L"xyz"},
        {L"oddLength", L"pq"},
        {L"missing", L""},
        {L"", L"default"},
    };
    // The test is only meaningful if the registry kept the data as written.
    RawValue raw;
    ASSERT_TRUE(GetRaw(m_root, L"", L"unterminated", &raw));
    ASSERT_EQ(raw.data.size(), 6u);

    KelRegistryAccess reg(m_root, CString(L""));
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "value '" << std::wstring(c.name) << "'");
        const KelRmCString s = reg.GetStringValue(CString(c.name));
        EXPECT_EQ(std::wstring(s.GetString(), s.GetLength()), std::wstring(c.expected));
    }
    EXPECT_EQ(m_checks.Count(), 0u) << m_checks.Describe();
}

namespace {
void* (*g_pfnRealMalloc)(size_t) = nullptr;
size_t g_nMallocLimit = 0;
void* __cdecl LimitedMalloc(size_t n)
{
    return n > g_nMallocLimit ? nullptr : g_pfnRealMalloc(n);
}
}  // namespace

// Values of any size are read whole; a text there is no memory for gives
// the empty string, as any failed read does.
TEST_F(KelRegistryAccessTest, GetStringValueReadsLargeValuesOrFailsCleanly)
{
    // Just past 128 MB, where reads once stopped (below it they did not: one
    // value that size is all the test can afford).
    const struct
    {
        const wchar_t* name;
        size_t chars;
    } cases[] = {{L"above", 0x04000010}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.chars);
        std::wstring text(c.chars, L'k');
        text[c.chars / 2] = L'm';
        SetRaw(m_root, L"", c.name, REG_SZ, StringBytes(text));
        text.clear();
        text.shrink_to_fit();
        KelRegistryAccess reg(m_root, CString(L""));
        const KelRmCString s = reg.GetStringValue(CString(c.name));
        ASSERT_EQ(static_cast<size_t>(s.GetLength()), c.chars);
        EXPECT_EQ(s.GetString()[c.chars / 2], L'm');
        EXPECT_EQ(s.GetString()[c.chars - 1], L'k');
        HKEY hKey = CreateRawKey(m_root, L"");
        RegDeleteValueW(hKey, c.name);
        RegCloseKey(hKey);
    }

    SetRaw(m_root, L"", L"two MB", REG_EXPAND_SZ, StringBytes(std::wstring(0x100000, L'k')));
    KelIatPatch hook(GetModuleHandleW(L"KelFramework.dll"), "malloc", reinterpret_cast<const void*>(&LimitedMalloc));
    ASSERT_TRUE(hook.Installed());
    g_pfnRealMalloc = reinterpret_cast<void* (*)(size_t)>(const_cast<void*>(hook.Original()));
    KelRegistryAccess reg(m_root, CString(L""));
    for (size_t nLimit : {size_t(0x10000), size_t(0x300000)}) {
        SCOPED_TRACE(nLimit);
        g_nMallocLimit = nLimit;
        const KelRmCString s = reg.GetStringValue(CString(L"two MB"));
        g_nMallocLimit = ~size_t(0);
        EXPECT_EQ(s.GetLength(), nLimit > 0x200000 ? 0x100000 : 0);
    }
    EXPECT_EQ(m_checks.Count(), 0u) << m_checks.Describe();
}

// The platform expands only so much text at a time and says nothing when it
// stops short: a long expandable value comes back expanded whole, with the
// references near every place a piece might end.
TEST_F(KelRegistryAccessTest, GetStringValueExpandsLongTextsWhole)
{
    SetEnvironmentVariableW(L"KELREGTEST_V", L"<value>");
    const std::wstring longValue(20000, L'w');
    SetEnvironmentVariableW(L"KELREGTEST_W", longValue.c_str());
    SetEnvironmentVariableW(L"KELREGTEST_NOPE", nullptr);

    std::wstring text;
    std::wstring expected;
    auto fillTo = [&](size_t nPos) {
        while (text.size() < nPos) {
            const wchar_t ch = static_cast<wchar_t>(L'a' + text.size() % 26);
            text += ch;
            expected += ch;
        }
    };
    // Each piece expands on its own as it does in the whole text: filler
    // holds no '%', and each piece closes every '%' it opens.
    struct Piece
    {
        std::wstring text;
        std::wstring expanded;
    };
    auto expand = [](const std::wstring& piece) {
        std::vector<wchar_t> buffer(32767);
        const DWORD n = ExpandEnvironmentStringsW(piece.c_str(), buffer.data(), 32767);
        return n == 0 || n > 32767 ? std::wstring(L"?") : std::wstring(buffer.data());
    };
    Piece pieces[] = {{L"%KELREGTEST_V%", L""},
                      {L"%KELREGTEST_NOPE%", L""},
                      {L"%%", L""},
                      {L"%KELREGTEST_V%%KELREGTEST_V%", L""},
                      {L"%KELREGTEST_W%", L""}};
    for (Piece& piece : pieces) {
        piece.expanded = expand(piece.text);
    }
    ASSERT_EQ(pieces[0].expanded, L"<value>");
    ASSERT_EQ(pieces[4].expanded, longValue);
    // Clusters of pieces across powers of two and the platform's limit, and
    // pieces at an odd stride in between, so that every offset to a place
    // where a piece of text might end comes up; the long value now and then,
    // so that pieces must also shrink to stay within the limit.
    size_t nPiece = 0;
    auto put = [&](const Piece& piece) {
        text += piece.text;
        expected += piece.expanded;
        fillTo(text.size() + 1 + nPiece % 3);
    };
    for (size_t nBoundary : {size_t(4096), size_t(8192), size_t(16384), size_t(32766), size_t(32767), size_t(65536),
                             size_t(131072), size_t(262144), size_t(524288)}) {
        fillTo(nBoundary - 40);
        while (text.size() < nBoundary + 40) {
            put(pieces[nPiece++ % 4]);
        }
        put(pieces[4]);
    }
    // Two long values side by side: more than the platform gives at once.
    fillTo(560000);
    put(Piece{L"%KELREGTEST_W%%KELREGTEST_W%", longValue + longValue});
    for (size_t nNext = 600000; nNext < 0xFF000; nNext += 4093) {
        fillTo(nNext);
        put(pieces[nPiece++ % 5]);
    }
    fillTo(0x100000 - 1);
    text += L"%";
    expected += L"%";
    ASSERT_EQ(text.size(), 0x100000u);
    SetRaw(m_root, L"", L"long", REG_EXPAND_SZ, StringBytes(text));

    KelRegistryAccess reg(m_root, CString(L""));
    const KelRmCString s = reg.GetStringValue(CString(L"long"));
    ASSERT_EQ(static_cast<size_t>(s.GetLength()), expected.size());
    EXPECT_TRUE(std::wstring(s.GetString(), static_cast<size_t>(s.GetLength())) == expected);
    EXPECT_EQ(m_checks.Count(), 0u) << m_checks.Describe();
    SetEnvironmentVariableW(L"KELREGTEST_V", nullptr);
    SetEnvironmentVariableW(L"KELREGTEST_W", nullptr);
}

TEST_F(KelRegistryAccessTest, GetDwordValue)
{
    SetRaw(m_root, L"", L"dword", REG_DWORD, DwordBytes(0x89ABCDEF));
    SetRaw(m_root, L"", L"digits", REG_SZ, StringBytes(L"42"));
    SetRaw(m_root, L"", L"long", REG_DWORD, Bytes{1, 0, 0, 0, 0, 0, 0, 0});
    SetRaw(m_root, L"", L"binary4", REG_BINARY, DwordBytes(3));
    SetRaw(m_root, L"", L"", REG_DWORD, DwordBytes(11));
    KelRegistryAccess reg(m_root, CString(L""));

    EXPECT_EQ(reg.GetDwordValue(CString(L"dword")), 0x89ABCDEFu);
    EXPECT_EQ(reg.GetDwordValue(CString(L"digits")), 0u);
    EXPECT_EQ(reg.GetDwordValue(CString(L"long")), 0u);
    EXPECT_EQ(reg.GetDwordValue(CString(L"binary4")), 0u);
    EXPECT_EQ(reg.GetDwordValue(CString(L"missing")), 0u);
    EXPECT_EQ(reg.GetDwordValue(CString(L"")), 11u);
}

TEST_F(KelRegistryAccessTest, QueryValuePassesPointersThrough)
{
    SetRaw(m_root, L"", L"bin", REG_BINARY, Bytes{9, 8, 7, 6, 5});
    KelRegistryAccess reg(m_root, CString(L""));

    DWORD type = 0;
    DWORD size = 0;
    ASSERT_EQ(reg.QueryValue(CString(L"bin"), &type, nullptr, &size), 1);
    EXPECT_EQ(type, static_cast<DWORD>(REG_BINARY));
    EXPECT_EQ(size, 5u);

    BYTE small[2] = {};
    size = sizeof(small);
    EXPECT_EQ(reg.QueryValue(CString(L"bin"), &type, small, &size), 0);

    BYTE data[8] = {};
    size = sizeof(data);
    ASSERT_EQ(reg.QueryValue(CString(L"bin"), nullptr, data, &size), 1);
    EXPECT_EQ(Bytes(data, data + size), (Bytes{9, 8, 7, 6, 5}));
    EXPECT_EQ(reg.QueryValue(CString(L"missing"), &type, nullptr, &size), 0);
}

TEST_F(KelRegistryAccessTest, EnumeratesKeysAndValues)
{
    SetRaw(m_root, L"Beta", L"x", REG_DWORD, DwordBytes(1));
    SetRaw(m_root, L"Alpha", L"x", REG_DWORD, DwordBytes(1));
    SetRaw(m_root, L"", L"s", REG_SZ, StringBytes(L"t"));
    SetRaw(m_root, L"", L"d", REG_DWORD, DwordBytes(2));
    KelRegistryAccess reg(m_root, CString(L""));

    std::map<std::wstring, DWORD> values;
    CString name(L"stale text");
    DWORD index = 0;
    for (DWORD type = 0; reg.EnumValue(index, name, &type); ++index) {
        values[name.GetString()] = type;
    }
    EXPECT_EQ(index, 2u);
    EXPECT_EQ(values, (std::map<std::wstring, DWORD>{{L"s", REG_SZ}, {L"d", REG_DWORD}}));
    // No type pointer: the name alone.
    ASSERT_EQ(reg.EnumValue(0, name, nullptr), 1);

    // The name's length is that of the text the registry wrote.
    std::set<std::wstring> keys;
    for (index = 0; reg.EnumKey(index, name); ++index) {
        keys.insert(std::wstring(name.GetString(), name.GetLength()));
    }
    EXPECT_EQ(index, 2u);
    EXPECT_EQ(keys, (std::set<std::wstring>{L"Alpha", L"Beta"}));
    EXPECT_EQ(m_checks.Count(), 0u) << m_checks.Describe();
}

// A value name of 1024 characters does not fit the name buffer: the
// enumeration ends there as at the end of the list.
TEST_F(KelRegistryAccessTest, EnumValueStopsAtNameTooLong)
{
    const std::wstring fits(1023, L'f');
    const std::wstring tooLong(1024, L'g');
    SetRaw(m_root, L"Fits", fits, REG_DWORD, DwordBytes(1));
    SetRaw(m_root, L"TooLong", tooLong, REG_DWORD, DwordBytes(1));

    CString name;
    KelRegistryAccess reg(m_root, CString(L"Fits"));
    ASSERT_EQ(reg.EnumValue(0, name, nullptr), 1);
    EXPECT_EQ(std::wstring(name.GetString()), fits);

    ASSERT_EQ(reg.Open(m_root, CString(L"TooLong")), 1);
    EXPECT_EQ(reg.EnumValue(0, name, nullptr), 0);
}

}  // namespace
