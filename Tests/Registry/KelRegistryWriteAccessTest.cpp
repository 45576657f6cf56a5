// Writing and deleting single values and keys.
#include "RegistryTestFixture.h"

#include <KelRegistryDeleteAccess.h>

#include <functional>

using namespace kelregtest;

namespace {

// Exercises the write and delete classes against a real registry key, m_root, which the fixture
// sets before each test body runs. Seeding and inspection go through the raw Win32 helpers, so a
// fault in the classes can't hide itself by being wrong in both directions. Results are judged on
// two channels: the BOOL a call returns, and the check reports collected in m_checks, which tell
// an ordinary failure such as a missing value from a call on a closed object.
class KelRegistryWriteAccessTest : public RegistryTest
{};

TEST_F(KelRegistryWriteAccessTest, OpenCreatesMissingKeyWithEveryLevel)
{
    {
        KelRegistryWriteAccess write(m_root, CString(L"W1\\W2"));
        EXPECT_EQ(write.IsOpen(), 1);
        // None of the three levels exists yet, so one open has to create D1, D1\D2 and D1\D2\D3.
        KelRegistryDeleteAccess del(m_root, CString(L"D1\\D2\\D3"));
        EXPECT_EQ(del.IsOpen(), 1);
        KelRegistryDeleteAccess viaOpen;
        EXPECT_EQ(viaOpen.Open(m_root, CString(L"O1")), 1);
    }
    // Created keys stay, empty, after the objects are gone.
    EXPECT_TRUE(KeyExists(m_root, L"W1\\W2"));
    EXPECT_TRUE(KeyExists(m_root, L"D1\\D2\\D3"));
    EXPECT_TRUE(KeyExists(m_root, L"O1"));
    // ReadTree files the opened key's own values under the empty path. A missing key gives an
    // empty tree, so at() would throw here instead of passing as "no values".
    EXPECT_EQ(ReadTree(m_root, L"W1\\W2").at(L"").size(), 0u);
}

// Open and Close are virtual: through the read class, a write or delete
// object still creates what it opens, and is destroyed as what it is.
TEST_F(KelRegistryWriteAccessTest, OpenThroughReadClassIsTheWriteOpen)
{
    KelRegistryDeleteAccess del;
    KelRegistryAccess& asRead = del;
    EXPECT_EQ(asRead.Open(m_root, CString(L"ViaBase")), 1);
    EXPECT_TRUE(KeyExists(m_root, L"ViaBase"));
    asRead.Close();
    EXPECT_EQ(del.IsOpen(), 0);

    KelRegistryAccess* pHeap = new KelRegistryWriteAccess(m_root, CString(L"Heap"));
    EXPECT_EQ(pHeap->IsOpen(), 1);
    delete pHeap;
    EXPECT_TRUE(KeyExists(m_root, L"Heap"));
}

TEST_F(KelRegistryWriteAccessTest, ExistingKeyOpensUnchangedForReadAndWrite)
{
    SetRaw(m_root, L"K", L"v", REG_DWORD, DwordBytes(3));
    KelRegistryWriteAccess write(m_root, CString(L"K"));
    ASSERT_EQ(write.IsOpen(), 1);
    // Reading through the write object proves two things: the open kept the seeded 3, and the
    // handle carries read access as well as write access.
    EXPECT_EQ(write.GetDwordValue(CString(L"v")), 3u);
    EXPECT_EQ(write.SetDwordValue(CString(L"w"), 4), 1);
    EXPECT_EQ(write.GetDwordValue(CString(L"w")), 4u);
}

// A key that can be neither opened nor created leaves the object closed:
// each testing operation reports "IsOpen()" (SetStringValue once more through
// GetValueType) and fails; SetValue tests nothing.
TEST_F(KelRegistryWriteAccessTest, ClosedObjectReportsAndFails)
{
    KelRegistryDeleteAccess del(nullptr, CString(L"Nowhere"));
    ASSERT_EQ(del.IsOpen(), 0);
    // The failed open is visible through IsOpen() alone; the constructor itself reports no check.
    EXPECT_EQ(m_checks.Count(), 0u) << m_checks.Describe();

    struct Case
    {
        const char* op;
        std::function<BOOL(KelRegistryDeleteAccess&)> call;
        int reports;
    };
    const CString name(L"v");
    // The lambdas capture name and dw by reference, so both must outlive the cases table.
    const DWORD dw = 1;
    const Case cases[] = {
        {"SetStringValue", [&](KelRegistryDeleteAccess& r) { return r.SetStringValue(name, CString(L"t")); }, 2},
        {"SetDwordValue", [&](KelRegistryDeleteAccess& r) { return r.SetDwordValue(name, 1); }, 1},
        {"SetValue",
         [&](KelRegistryDeleteAccess& r) { return r.SetValue(name, REG_DWORD, reinterpret_cast<const BYTE*>(&dw), 4); },
         0},
        {"DeleteValue", [&](KelRegistryDeleteAccess& r) { return r.DeleteValue(name); }, 1},
        {"DeleteKey", [&](KelRegistryDeleteAccess& r) { return r.DeleteKey(name); }, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.op);
        // The recorder accumulates. Without this, the 2 reports of SetStringValue would still be
        // there for SetDwordValue, which would count 3 instead of 1.
        m_checks.Clear();
        EXPECT_EQ(c.call(del), 0);
        EXPECT_EQ(CountChecks(L"IsOpen()"), c.reports);
        // The total must equal the "IsOpen()" count from the line above, which rules out reports
        // with any other text.
        EXPECT_EQ(static_cast<int>(m_checks.Count()), c.reports);
    }
}

TEST_F(KelRegistryWriteAccessTest, SetStringValueKeepsOnlyExpandType)
{
    SetRaw(m_root, L"", L"expand", REG_EXPAND_SZ, StringBytes(L"%OLD%"));
    SetRaw(m_root, L"", L"dword", REG_DWORD, DwordBytes(1));
    // The explicit length 2 keeps the embedded null, which a plain literal would lose. StringBytes
    // adds one more, giving 'a', 0, 0: the double terminator that ends a REG_MULTI_SZ list.
    SetRaw(m_root, L"", L"multi", REG_MULTI_SZ, StringBytes(std::wstring(L"a\0", 2)));
    SetRaw(m_root, L"", L"none", REG_NONE, Bytes{1});
    KelRegistryWriteAccess write(m_root, CString(L""));

    struct Case
    {
        const wchar_t* name;
        const wchar_t* text;
        DWORD type;
    };
    const Case cases[] = {
        {L"expand", L"%NEW%", REG_EXPAND_SZ},
        {L"dword", L"abc", REG_SZ},
        {L"multi", L"abc", REG_SZ},
        {L"none", L"abc", REG_SZ},
        {L"missing", L"", REG_SZ},
        {L"", L"default", REG_SZ},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "value '" << std::wstring(c.name) << "'");
        EXPECT_EQ(write.SetStringValue(CString(c.name), CString(c.text)), 1);
        RawValue raw;
        // Stops the test when the value is missing, since raw would then hold just its defaults
        // and the comparisons below would mislead.
        ASSERT_TRUE(GetRaw(m_root, L"", c.name, &raw));
        EXPECT_EQ(raw.type, c.type);
        // The text with its terminator: 2 bytes for the empty text.
        EXPECT_EQ(raw.data, StringBytes(c.text));
    }
    // Covers all the cases, including the names that had no value beforehand: looking up the old
    // type of a missing value is not a check failure.
    EXPECT_EQ(m_checks.Count(), 0u) << m_checks.Describe();
}

TEST_F(KelRegistryWriteAccessTest, SetDwordValueAndSetValueReplaceAnyType)
{
    SetRaw(m_root, L"", L"was string", REG_SZ, StringBytes(L"12"));
    KelRegistryWriteAccess write(m_root, CString(L""));

    EXPECT_EQ(write.SetDwordValue(CString(L"was string"), 0xFEEDu), 1);
    RawValue raw;
    ASSERT_TRUE(GetRaw(m_root, L"", L"was string", &raw));
    // RawValue equality covers type and data, so the old string must be replaced as a whole:
    // REG_DWORD with the bytes ED FE 00 00.
    EXPECT_EQ(raw, (RawValue{REG_DWORD, DwordBytes(0xFEED)}));

    const BYTE data[] = {0, 1, 2};
    EXPECT_EQ(write.SetValue(CString(L"was string"), REG_BINARY, data, sizeof(data)), 1);
    ASSERT_TRUE(GetRaw(m_root, L"", L"was string", &raw));
    EXPECT_EQ(raw, (RawValue{REG_BINARY, Bytes{0, 1, 2}}));

    // Empty data of any type.
    EXPECT_EQ(write.SetValue(CString(L"empty"), REG_SZ, data, 0), 1);
    ASSERT_TRUE(GetRaw(m_root, L"", L"empty", &raw));
    EXPECT_EQ(raw, (RawValue{REG_SZ, Bytes{}}));
}

TEST_F(KelRegistryWriteAccessTest, DeleteValue)
{
    SetRaw(m_root, L"", L"v", REG_DWORD, DwordBytes(1));
    SetRaw(m_root, L"", L"", REG_SZ, StringBytes(L"default"));
    KelRegistryDeleteAccess del(m_root, CString(L""));

    EXPECT_EQ(del.DeleteValue(CString(L"missing")), 0);
    EXPECT_EQ(del.DeleteValue(CString(L"")), 1);
    RawValue raw;
    EXPECT_FALSE(GetRaw(m_root, L"", L"", &raw));
    EXPECT_TRUE(GetRaw(m_root, L"", L"v", &raw));
    EXPECT_EQ(del.DeleteValue(CString(L"v")), 1);
    // at() also needs the key itself to exist, so removing the last value must leave the empty key
    // in place.
    EXPECT_EQ(ReadTree(m_root, L"").at(L"").size(), 0u);
}

TEST_F(KelRegistryWriteAccessTest, DeleteKeyRefusesKeyWithSubkeys)
{
    SetRaw(m_root, L"Parent", L"pv", REG_DWORD, DwordBytes(1));
    SetRaw(m_root, L"Parent\\Child", L"cv", REG_DWORD, DwordBytes(2));
    // A snapshot of every key and value, so that the refused delete below is shown to have removed
    // nothing, neither pv nor the child with cv.
    const Tree before = ReadTree(m_root, L"");
    KelRegistryDeleteAccess del(m_root, CString(L""));

    EXPECT_EQ(del.DeleteKey(CString(L"Parent")), 0);
    EXPECT_EQ(ReadTree(m_root, L""), before);

    // Order matters: once the child is gone, Parent has no subkeys and the same call that was
    // refused above succeeds, even though Parent still holds pv.
    EXPECT_EQ(del.DeleteKey(CString(L"Parent\\Child")), 1);
    EXPECT_FALSE(KeyExists(m_root, L"Parent\\Child"));
    EXPECT_EQ(del.DeleteKey(CString(L"Parent")), 1);
    EXPECT_FALSE(KeyExists(m_root, L"Parent"));
    EXPECT_EQ(del.DeleteKey(CString(L"Parent")), 0);
    // The refusal and the repeated delete of a missing key show up as a 0 result without any
    // report, unlike calls on a closed object.
    EXPECT_EQ(m_checks.Count(), 0u) << m_checks.Describe();
}

}  // namespace
