// Operations on whole key trees: emptying, deleting, creating with subkeys,
// and the merging copy with its overwrite switch and preserve list.
#include "RegistryTestFixture.h"

#include <KelRegistryDeleteAccess.h>
#include <KelRmCStringCollections.h>

#include <functional>
#include <random>

using namespace kelregtest;

namespace {

// --- Import hook on the library's registry reads ----------------------------
//
// Lets a test change a value in the instant before the library reads it: the
// hook runs an action just before the first read of a named value that passes
// a data buffer. The copy reads values by index, so the hook looks up the name
// at that index first, and again after each action, which may have moved
// another value there.

typedef LONG(WINAPI* EnumValueFn)(HKEY, DWORD, LPWSTR, LPDWORD, LPDWORD, LPDWORD, LPBYTE, LPDWORD);

EnumValueFn g_realEnum = nullptr;
std::map<std::wstring, std::function<void()>> g_beforeRead;

LONG WINAPI HookedEnumValue(HKEY hKey, DWORD dwIndex, LPWSTR pszName, LPDWORD pcchName, LPDWORD pReserved,
                            LPDWORD pType, LPBYTE pData, LPDWORD pSize)
{
    while (pData != nullptr) {
        std::vector<wchar_t> name(16384);
        DWORD nameLength = 16384;
        if (g_realEnum(hKey, dwIndex, name.data(), &nameLength, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) {
            break;
        }
        auto it = g_beforeRead.find(name.data());
        if (it == g_beforeRead.end()) {
            break;
        }
        std::function<void()> action = it->second;
        g_beforeRead.erase(it);
        action();
    }
    return g_realEnum(hKey, dwIndex, pszName, pcchName, pReserved, pType, pData, pSize);
}

// Hooks the library's RegEnumValueW for the hook's lifetime.
class ScopedReadHook
{
public:
    ScopedReadHook()
        : m_patch(KelFindLoadedModule(L"KelResMgr.dll"), "RegEnumValueW",
                  reinterpret_cast<const void*>(&HookedEnumValue))
    {
        g_realEnum = reinterpret_cast<EnumValueFn>(const_cast<void*>(m_patch.Original()));
    }
    ~ScopedReadHook() { g_beforeRead.clear(); }
    bool Active() const { return m_patch.Installed(); }

private:
    KelIatPatch m_patch;
};

// Makes the library's read open of one key name fail, as for a key the
// caller may not read.
typedef LONG(WINAPI* OpenKeyFn)(HKEY, LPCWSTR, DWORD, REGSAM, PHKEY);

OpenKeyFn g_realOpen = nullptr;
std::wstring g_unreadable;

LONG WINAPI HookedOpenKey(HKEY hParent, LPCWSTR pszSubKey, DWORD dwOptions, REGSAM access, PHKEY phKey)
{
    if (pszSubKey != nullptr && g_unreadable == pszSubKey) {
        return ERROR_ACCESS_DENIED;
    }
    return g_realOpen(hParent, pszSubKey, dwOptions, access, phKey);
}

class ScopedUnreadableKey
{
public:
    explicit ScopedUnreadableKey(const wchar_t* pszName)
        : m_patch(KelFindLoadedModule(L"KelResMgr.dll"), "RegOpenKeyExW", reinterpret_cast<const void*>(&HookedOpenKey))
    {
        g_realOpen = reinterpret_cast<OpenKeyFn>(const_cast<void*>(m_patch.Original()));
        g_unreadable = pszName;
    }
    ~ScopedUnreadableKey() { g_unreadable.clear(); }
    bool Active() const { return m_patch.Installed(); }

private:
    KelIatPatch m_patch;
};

// --- Helpers ------------------------------------------------------------------

KelRmCStringVector Strings(std::initializer_list<const wchar_t*> items)
{
    KelRmCStringVector vec;
    for (const wchar_t* p : items) {
        vec.push_back(KelRmCString(p));
    }
    return vec;
}

RawValue Sz(const std::wstring& text)
{
    return RawValue{REG_SZ, StringBytes(text)};
}

RawValue Dw(DWORD dw)
{
    return RawValue{REG_DWORD, DwordBytes(dw)};
}

class KelRegistryTreeTest : public RegistryTest
{
protected:
    // The source tree of the copy tests at m_root\Src.
    void WriteSource(const Tree& tree) { WriteTree(m_root, L"Src", tree); }
    void WriteDest(const Tree& tree) { WriteTree(m_root, L"Dst", tree); }
    Tree Dest() const { return ReadTree(m_root, L"Dst"); }

    BOOL Copy(BOOL bOverwrite, const KelRmCStringVector* pPreserve)
    {
        KelRegistryAccess source(m_root, CString(L"Src"));
        EXPECT_EQ(source.IsOpen(), 1);
        return source.CopyTo(m_root, CString(L"Dst"), bOverwrite, pPreserve);
    }
};

// --- DeleteAllValues, DeleteAllSubKeys -----------------------------------------

TEST_F(KelRegistryTreeTest, DeleteAllValuesKeepsSubkeys)
{
    WriteTree(m_root, L"K",
              Tree{{L"", {{L"", Sz(L"default")}, {L"a", Dw(1)}, {L"b", Sz(L"x")}}}, {L"Sub", {{L"s", Dw(2)}}}});
    KelRegistryDeleteAccess del(m_root, CString(L"K"));
    EXPECT_EQ(del.DeleteAllValues(), 1);
    EXPECT_EQ(ReadTree(m_root, L"K"), (Tree{{L"", {}}, {L"Sub", {{L"s", Dw(2)}}}}));
    // Nothing left to delete.
    EXPECT_EQ(del.DeleteAllValues(), 1);
    EXPECT_EQ(m_checks.Count(), 0u) << m_checks.Describe();
}

TEST_F(KelRegistryTreeTest, DeleteAllSubKeysKeepsValues)
{
    WriteTree(m_root, L"K", Tree{{L"", {{L"v", Dw(1)}}}, {L"A", {}}, {L"A\\B", {{L"x", Dw(1)}}}, {L"C", {}}});
    KelRegistryDeleteAccess del(m_root, CString(L"K"));
    EXPECT_EQ(del.DeleteAllSubKeys(), 1);
    EXPECT_EQ(ReadTree(m_root, L"K"), (Tree{{L"", {{L"v", Dw(1)}}}}));
    EXPECT_EQ(del.DeleteAllSubKeys(), 1);
}

// A name holding a line feed is taken as two names; neither exists, so the
// deletion of values fails there. What was deleted before stays deleted.
TEST_F(KelRegistryTreeTest, DeleteAllValuesStopsAtFirstFailure)
{
    SetRaw(m_root, L"K", L"0first", REG_DWORD, DwordBytes(1));
    SetRaw(m_root, L"K", L"a\nb", REG_DWORD, DwordBytes(2));
    SetRaw(m_root, L"K", L"z", REG_DWORD, DwordBytes(3));
    KelRegistryDeleteAccess del(m_root, CString(L"K"));
    EXPECT_EQ(del.DeleteAllValues(), 0);
    EXPECT_EQ(ReadTree(m_root, L"K"), (Tree{{L"", {{L"a\nb", Dw(2)}, {L"z", Dw(3)}}}}));
    EXPECT_EQ(m_checks.Count(), 0u) << m_checks.Describe();
}

TEST_F(KelRegistryTreeTest, ClosedObjectReportsTwiceAndSucceeds)
{
    KelRegistryDeleteAccess del;
    EXPECT_EQ(del.DeleteAllValues(), 1);
    EXPECT_EQ(CountChecks(L"IsOpen()"), 2);
    m_checks.Clear();
    EXPECT_EQ(del.DeleteAllSubKeys(), 1);
    EXPECT_EQ(CountChecks(L"IsOpen()"), 2);
    EXPECT_EQ(m_checks.Count(), 2u);
}

// --- DeleteKeyTree ---------------------------------------------------------------

TEST_F(KelRegistryTreeTest, DeleteKeyTreeOnThreeLevels)
{
    WriteTree(m_root, L"T",
              Tree{{L"", {{L"v", Dw(1)}}},
                   {L"A", {{L"a", Dw(1)}}},
                   {L"A\\B", {}},
                   {L"A\\B\\C", {{L"c", Sz(L"deep")}}},
                   {L"A\\B2", {}},
                   {L"D", {}}});
    SetRaw(m_root, L"Sibling", L"s", REG_DWORD, DwordBytes(1));
    KelRegistryDeleteAccess del(m_root, CString(L""));

    EXPECT_EQ(del.DeleteKeyTree(CString(L"T")), 1);
    EXPECT_FALSE(KeyExists(m_root, L"T"));
    EXPECT_TRUE(KeyExists(m_root, L"Sibling"));
    // A key with values only goes in one step.
    EXPECT_EQ(del.DeleteKeyTree(CString(L"Sibling")), 1);
    EXPECT_FALSE(KeyExists(m_root, L"Sibling"));
    EXPECT_EQ(m_checks.Count(), 0u) << m_checks.Describe();
}

// The open with write rights creates the missing key, and the final
// deletion removes it again.
TEST_F(KelRegistryTreeTest, DeleteKeyTreeOnMissingKey)
{
    KelRegistryDeleteAccess del(m_root, CString(L""));
    EXPECT_EQ(del.DeleteKeyTree(CString(L"Missing")), 1);
    EXPECT_FALSE(KeyExists(m_root, L"Missing"));
    EXPECT_EQ(ReadTree(m_root, L""), (Tree{{L"", {}}}));
}

// A subkey named with a line feed cannot be deleted through the name list,
// so its parent cannot be deleted: 0, and the keys deleted before it stay
// deleted.
TEST_F(KelRegistryTreeTest, DeleteKeyTreeFailsOnUndeletableKey)
{
    WriteTree(m_root, L"T", Tree{{L"A", {}}, {L"A\\Leaf", {}}, {L"x\ny", {{L"v", Dw(1)}}}});
    KelRegistryDeleteAccess del(m_root, CString(L""));
    EXPECT_EQ(del.DeleteKeyTree(CString(L"T")), 0);
    EXPECT_EQ(ReadTree(m_root, L"T"), (Tree{{L"", {}}, {L"x\ny", {{L"v", Dw(1)}}}}));
}

TEST_F(KelRegistryTreeTest, DeleteKeyTreeOnClosedObject)
{
    KelRegistryDeleteAccess del;
    EXPECT_EQ(del.DeleteKeyTree(CString(L"T")), 0);
    // DeleteKey twice, and the emptying of the (closed) subkey object with
    // its enumeration.
    EXPECT_EQ(CountChecks(L"IsOpen()"), 4);
}

// --- CreateKey -------------------------------------------------------------------

TEST_F(KelRegistryTreeTest, CreateKeyPutsEntriesSideBySide)
{
    SetRaw(m_root, L"Keep", L"v", REG_DWORD, DwordBytes(1));
    KelRegistryWriteAccess write(m_root, CString(L""));

    write.CreateKey(CString(L"K"), Strings({L"X", L"Y", L"Deep\\Er"}));
    write.CreateKey(CString(L"Only"), Strings({}));
    write.CreateKey(CString(L"Single"));
    write.CreateKey(CString(L"Pair"), CString(L"S"));
    // An existing key is opened unchanged.
    write.CreateKey(CString(L"Keep"), CString(L"New"));

    EXPECT_EQ(ReadTree(m_root, L""), (Tree{{L"", {}},
                                           {L"K", {}},
                                           {L"K\\X", {}},
                                           {L"K\\Y", {}},
                                           {L"K\\Deep", {}},
                                           {L"K\\Deep\\Er", {}},
                                           {L"Only", {}},
                                           {L"Single", {}},
                                           {L"Pair", {}},
                                           {L"Pair\\S", {}},
                                           {L"Keep", {{L"v", Dw(1)}}},
                                           {L"Keep\\New", {}}}));

    KelRegistryWriteAccess closed;
    closed.CreateKey(CString(L"K2"), Strings({L"X"}));
    EXPECT_FALSE(KeyExists(m_root, L"K2"));
    EXPECT_EQ(m_checks.Count(), 0u) << m_checks.Describe();
}

// --- CopyTo ------------------------------------------------------------------------

const Tree kSource = {
    {L"", {{L"", Sz(L"src default")}, {L"V1", Sz(L"src 1")}, {L"V2", Dw(2)}}},
    {L"A", {{L"V1", Sz(L"src A1")}, {L"Va", Dw(10)}}},
    {L"A\\B", {{L"Vb", RawValue{REG_BINARY, Bytes{1, 2, 3}}}}},
    {L"C", {}},
};

TEST_F(KelRegistryTreeTest, CopyToCreatesMissingDestination)
{
    WriteSource(kSource);
    KelRegistryAccess source(m_root, CString(L"Src"));
    EXPECT_EQ(source.CopyTo(m_root, CString(L"New\\Deeper\\Dst"), 0, nullptr), 1);
    EXPECT_EQ(ReadTree(m_root, L"New\\Deeper\\Dst"), kSource);
    // The source is read only.
    EXPECT_EQ(ReadTree(m_root, L"Src"), kSource);
    EXPECT_EQ(m_checks.Count(), 0u) << m_checks.Describe();
}

// Keys are always merged; the switch decides about values the destination
// already has (data and type). Nothing of the destination is removed.
TEST_F(KelRegistryTreeTest, CopyToMergesWithOverwriteSwitch)
{
    const Tree existing = {
        {L"", {{L"V1", Dw(99)}, {L"Extra", Sz(L"dst only")}}},
        {L"A", {{L"Va", Sz(L"dst Va")}}},
        {L"OnlyDst", {{L"o", Dw(1)}}},
    };
    struct Case
    {
        BOOL overwrite;
        Tree expected;
    };
    const Case cases[] = {
        {0,
         {{L"", {{L"", Sz(L"src default")}, {L"V1", Dw(99)}, {L"V2", Dw(2)}, {L"Extra", Sz(L"dst only")}}},
          {L"A", {{L"V1", Sz(L"src A1")}, {L"Va", Sz(L"dst Va")}}},
          {L"A\\B", {{L"Vb", RawValue{REG_BINARY, Bytes{1, 2, 3}}}}},
          {L"C", {}},
          {L"OnlyDst", {{L"o", Dw(1)}}}}},
        {1,
         {{L"", {{L"", Sz(L"src default")}, {L"V1", Sz(L"src 1")}, {L"V2", Dw(2)}, {L"Extra", Sz(L"dst only")}}},
          {L"A", {{L"V1", Sz(L"src A1")}, {L"Va", Dw(10)}}},
          {L"A\\B", {{L"Vb", RawValue{REG_BINARY, Bytes{1, 2, 3}}}}},
          {L"C", {}},
          {L"OnlyDst", {{L"o", Dw(1)}}}}},
    };
    WriteSource(kSource);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "overwrite " << c.overwrite);
        RegDeleteTreeW(m_root, L"Dst");
        WriteDest(existing);
        EXPECT_EQ(Copy(c.overwrite, nullptr), 1);
        EXPECT_EQ(Dest(), c.expected);
    }
}

// Value entries: "\V" for a value of the starting key, "A\\V" for a value of
// subkey A; case is ignored, and only exactly these forms match.
TEST_F(KelRegistryTreeTest, CopyToPreservesListedValues)
{
    const Tree existing = {
        {L"", {{L"V1", Sz(L"dst 1")}, {L"V2", Dw(77)}}},
        {L"A", {{L"V1", Sz(L"dst A1")}, {L"Va", Dw(0)}}},
    };
    struct Case
    {
        const char* what;
        std::initializer_list<const wchar_t*> preserve;
        const wchar_t* top;
        const wchar_t* inA;
    };
    const Case cases[] = {
        {"top-level value", {L"\\v1"}, L"dst 1", L"src A1"},
        {"value of subkey", {L"a\\\\V1"}, L"src 1", L"dst A1"},
        {"both", {L"\\V1", L"A\\\\V1"}, L"dst 1", L"dst A1"},
        {"other forms do not match", {L"V1", L"A\\V1", L"\\A\\V1", L"A\\\\V1\\"}, L"src 1", L"src A1"},
    };
    WriteSource(kSource);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RegDeleteTreeW(m_root, L"Dst");
        WriteDest(existing);
        const KelRmCStringVector preserve = Strings(c.preserve);
        EXPECT_EQ(Copy(1, &preserve), 1);
        const Tree dest = Dest();
        EXPECT_EQ(dest.at(L"").at(L"V1"), Sz(c.top));
        EXPECT_EQ(dest.at(L"A").at(L"V1"), Sz(c.inA));
        // Unlisted values are overwritten as usual.
        EXPECT_EQ(dest.at(L"").at(L"V2"), Dw(2));
        EXPECT_EQ(dest.at(L"A").at(L"Va"), Dw(10));
    }
    EXPECT_EQ(m_checks.Count(), 0u) << m_checks.Describe();
}

// Preserve entries match names the way the registry does: case-blind over
// the whole of Unicode, not only over ASCII.
TEST_F(KelRegistryTreeTest, CopyToPreservesNamesCaseBlindBeyondAscii)
{
    struct Case
    {
        const wchar_t* name;   // of the value and the subkey, in source and destination
        const wchar_t* entry;  // the preserve entry's name
        bool kept;
    };
    const Case cases[] = {
        {L"\x00C4rger", L"\x00E4RGER", true},
        {L"\x00C4rger", L"\x00C4rger", true},
        {L"\x00E4rger", L"\x00C4RGER", true},
        {L"\x03A3\x0399\x03A3\x03A5\x03A6\x039F\x03A3", L"\x03C3\x03B9\x03C3\x03C5\x03C6\x03BF\x03C3", true},
        {L"\x0416\x0443\x043A", L"\x0436\x0423\x041A", true},
        {L"\x00C4rger", L"Arger", false},
        {L"\x00C4rger", L"\x00C4rgern", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "entry for " << static_cast<int>(c.entry[0]));
        RegDeleteTreeW(m_root, L"Src");
        RegDeleteTreeW(m_root, L"Dst");
        const std::wstring name(c.name);
        WriteSource(Tree{{L"", {{name, Sz(L"src")}}}, {name, {{L"v", Sz(L"src")}}}});
        WriteDest(Tree{{L"", {{name, Sz(L"dst")}}}, {name, {{L"v", Sz(L"dst")}}}});
        const std::wstring entry(c.entry);
        KelRmCStringVector preserve;
        preserve.push_back(KelRmCString((L"\\" + entry).c_str()));
        preserve.push_back(KelRmCString((entry + L"\\").c_str()));
        EXPECT_EQ(Copy(1, &preserve), 1);
        const Tree dest = Dest();
        const RawValue expected = Sz(c.kept ? L"dst" : L"src");
        EXPECT_EQ(dest.at(L"").at(name), expected);
        EXPECT_EQ(dest.at(name).at(L"v"), expected);
    }
}

// A subkey entry ("A\", "A\B\") leaves an existing destination subkey with
// its whole tree untouched, even with overwrite on; a listed subkey that the
// destination lacks is copied in full.
TEST_F(KelRegistryTreeTest, CopyToPreservesListedSubkeys)
{
    WriteSource(kSource);
    const Tree existing = {
        {L"", {{L"V1", Sz(L"dst 1")}}},
        {L"A", {{L"Va", Dw(0)}}},
        {L"A\\B", {{L"Vb", Dw(5)}}},
        {L"A\\Own", {}},
    };

    WriteDest(existing);
    KelRmCStringVector preserve = Strings({L"a\\", L"C\\"});
    EXPECT_EQ(Copy(1, &preserve), 1);
    Tree expected = existing;
    expected[L""] = kSource.at(L"");
    expected[L"C"] = {};
    EXPECT_EQ(Dest(), expected);

    // One level down: A is merged, A\B left alone.
    RegDeleteTreeW(m_root, L"Dst");
    WriteDest(existing);
    preserve = Strings({L"A\\b\\"});
    EXPECT_EQ(Copy(1, &preserve), 1);
    expected = existing;
    expected[L""] = kSource.at(L"");
    expected[L"A"] = kSource.at(L"A");
    expected[L"C"] = {};
    EXPECT_EQ(Dest(), expected);

    // The destination lacks A: listed or not, it is copied.
    RegDeleteTreeW(m_root, L"Dst");
    preserve = Strings({L"A\\", L"A\\B\\"});
    EXPECT_EQ(Copy(1, &preserve), 1);
    EXPECT_EQ(Dest(), kSource);
}

// A destination value of type REG_NONE counts as absent.
TEST_F(KelRegistryTreeTest, CopyToOverwritesNoneValues)
{
    WriteSource(kSource);
    WriteDest(Tree{{L"", {{L"V1", RawValue{REG_NONE, Bytes{7, 7}}}}}});
    EXPECT_EQ(Copy(0, nullptr), 1);
    EXPECT_EQ(Dest().at(L"").at(L"V1"), Sz(L"src 1"));
}

TEST_F(KelRegistryTreeTest, CopyToKeepsEmptyValuesWithTheirType)
{
    const Tree source = {{L"",
                          {{L"sz", RawValue{REG_SZ, {}}},
                           {L"bin", RawValue{REG_BINARY, {}}},
                           {L"dword", RawValue{REG_DWORD, {}}},
                           {L"none", RawValue{REG_NONE, {}}},
                           {L"odd type", RawValue{0x1234, {}}}}}};
    WriteSource(source);
    EXPECT_EQ(Copy(0, nullptr), 1);
    EXPECT_EQ(Dest(), source);
}

// String data stored without its terminator, of even and odd length, is
// copied as it is: the copy never gains a character. Many sizes, because
// what lies behind a buffer in memory decides whether one would be gained.
TEST_F(KelRegistryTreeTest, CopyToKeepsUnterminatedStringsExact)
{
    Tree source;
    const DWORD types[] = {REG_SZ, REG_EXPAND_SZ, REG_MULTI_SZ};
    for (int n = 1; n <= 120; ++n) {
        Bytes data(static_cast<size_t>(n), 0);
        for (int i = 0; i < n; ++i) {
            data[static_cast<size_t>(i)] = static_cast<BYTE>('a' + i % 26);
        }
        source[L""][L"v" + std::to_wstring(n)] = RawValue{types[n % 3], data};
    }
    WriteSource(source);
    ASSERT_EQ(TreeDiff(source, ReadTree(m_root, L"Src")), "");
    EXPECT_EQ(Copy(0, nullptr), 1);
    EXPECT_EQ(TreeDiff(source, Dest()), "");
}

// Trees of any depth are copied whole. A copy into the source's own tree
// copies the source as it stood: never the keys the copy itself creates.
TEST_F(KelRegistryTreeTest, CopyToCopiesDeepTreesWholeAndIntoItsOwnTree)
{
    const int kDepth = 700;
    Tree source = kSource;
    {
        // Created level by level: the whole path at once is too long a name.
        HKEY hKey = CreateRawKey(m_root, L"Src");
        std::wstring rel;
        for (int i = 0; i < kDepth; ++i) {
            HKEY hNext = CreateRawKey(hKey, L"L");
            ASSERT_NE(hNext, nullptr) << "level " << i;
            RegCloseKey(hKey);
            hKey = hNext;
            rel += rel.empty() ? L"L" : L"\\L";
            source[rel] = {};
        }
        const DWORD dw = 700;
        ASSERT_EQ(RegSetValueExW(hKey, L"Bottom", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&dw), sizeof(dw)),
                  ERROR_SUCCESS);
        source[rel][L"Bottom"] = Dw(700);
        RegCloseKey(hKey);
    }
    WriteSource(kSource);
    ASSERT_EQ(TreeDiff(source, ReadTree(m_root, L"Src")), "");

    struct Case
    {
        const char* what;
        const wchar_t* dest;
        const wchar_t* inner;  // where the copy lies inside the source, or null
    };
    const Case cases[] = {
        {"beside the source", L"Dst", nullptr},
        {"into a new subkey", L"Src\\Inner", L"Inner"},
        {"into a deep level", L"Src\\L\\L\\Copy", L"L\\L\\Copy"},
        {"onto itself", L"Src", L""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        KelRegistryAccess src(m_root, CString(L"Src"));
        ASSERT_EQ(src.IsOpen(), 1);
        EXPECT_EQ(src.CopyTo(m_root, CString(c.dest), 1, nullptr), 1);
        src.Close();
        if (c.inner == nullptr) {
            EXPECT_EQ(TreeDiff(source, ReadTree(m_root, c.dest)), "");
            EXPECT_EQ(TreeDiff(source, ReadTree(m_root, L"Src")), "");
            continue;
        }
        Tree expected = source;
        const std::wstring inner(c.inner);
        if (!inner.empty()) {
            for (const auto& key : source) {
                expected[key.first.empty() ? inner : inner + L"\\" + key.first] = key.second;
            }
        }
        EXPECT_EQ(TreeDiff(expected, ReadTree(m_root, L"Src")), "");
        // Back to the source as it was, for the next case.
        if (!inner.empty()) {
            KelRegistryDeleteAccess del(m_root, CString(L"Src"));
            EXPECT_EQ(del.DeleteKeyTree(CString(c.inner)), 1);
        }
    }
    EXPECT_EQ(m_checks.Count(), 0u) << m_checks.Describe();

    KelRegistryDeleteAccess del(m_root, CString(L""));
    EXPECT_EQ(del.DeleteKeyTree(CString(L"Src")), 1);
    EXPECT_FALSE(KeyExists(m_root, L"Src"));
}

TEST_F(KelRegistryTreeTest, CopyToFromClosedObject)
{
    KelRegistryAccess closed;
    EXPECT_EQ(closed.CopyTo(m_root, CString(L"Dst"), 1, nullptr), 1);
    EXPECT_EQ(CountChecks(L"IsOpen()"), 2);
    EXPECT_EQ(m_checks.Count(), 2u);
    EXPECT_EQ(Dest(), (Tree{{L"", {}}}));
}

TEST_F(KelRegistryTreeTest, CopyToFailsWithoutDestination)
{
    WriteSource(kSource);
    KelRegistryAccess source(m_root, CString(L"Src"));
    EXPECT_EQ(source.CopyTo(nullptr, CString(L"Dst"), 1, nullptr), 0);
    EXPECT_EQ(m_checks.Count(), 0u) << m_checks.Describe();
}

// A source subkey that cannot be opened still gets its destination key,
// which stays empty; its two enumerations report, and the copy goes on with
// the next subkey.
TEST_F(KelRegistryTreeTest, CopyToGoesOnPastAnUnreadableSourceSubkey)
{
    WriteSource(kSource);
    KelRegistryAccess source(m_root, CString(L"Src"));
    ASSERT_EQ(source.IsOpen(), 1);
    {
        ScopedUnreadableKey unreadable(L"A");
        ASSERT_TRUE(unreadable.Active());
        EXPECT_EQ(source.CopyTo(m_root, CString(L"Dst"), 1, nullptr), 1);
    }
    EXPECT_EQ(Dest(), (Tree{{L"", kSource.at(L"")}, {L"A", {}}, {L"C", {}}}));
    EXPECT_EQ(CountChecks(L"IsOpen()"), 2);
    EXPECT_EQ(m_checks.Count(), 2u);
}

// A value removed, or grown past the size queried, before its data is read
// is skipped; it is never stored from a buffer that holds none of its data.
TEST_F(KelRegistryTreeTest, CopyToSkipsValuesChangedWhileCopied)
{
    const Tree source = {{L"", {{L"grows", Sz(L"short")}, {L"goes", Dw(1)}, {L"stays", Dw(2)}}},
                         {L"A", {{L"grows", RawValue{REG_BINARY, Bytes{1}}}}}};
    WriteSource(source);
    ScopedReadHook hook;
    ASSERT_TRUE(hook.Active());
    g_beforeRead[L"grows"] = [this] { SetRaw(m_root, L"Src", L"grows", REG_SZ, StringBytes(std::wstring(400, L'L'))); };
    g_beforeRead[L"goes"] = [this] {
        HKEY hKey = CreateRawKey(m_root, L"Src");
        RegDeleteValueW(hKey, L"goes");
        RegCloseKey(hKey);
    };

    EXPECT_EQ(Copy(0, nullptr), 1);
    // The hook fires once per name: A's value of that name is copied as usual.
    EXPECT_EQ(Dest(), (Tree{{L"", {{L"stays", Dw(2)}}}, {L"A", {{L"grows", RawValue{REG_BINARY, Bytes{1}}}}}}));
}

// A seeded random tree copied into an empty destination equals the
// system's own tree copy, value by value.
TEST_F(KelRegistryTreeTest, CopyToMatchesSystemTreeCopy)
{
    std::mt19937 rng(20240607);
    auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
    const DWORD types[] = {REG_SZ, REG_EXPAND_SZ, REG_DWORD, REG_QWORD, REG_BINARY, REG_MULTI_SZ, REG_NONE, 0x4711};

    Tree source;
    std::function<void(const std::wstring&, int)> grow = [&](const std::wstring& rel, int depth) {
        std::map<std::wstring, RawValue>& values = source[rel];
        const int nValues = pick(6);
        for (int i = 0; i < nValues; ++i) {
            // Distinct names regardless of case; now and then the default value.
            std::wstring name = pick(5) == 0 ? L""
                                             : std::wstring(1, static_cast<wchar_t>(L'a' + i)) +
                                                   (pick(2) ? L"Val" : L"VAL") + std::to_wstring(pick(100));
            RawValue v;
            v.type = types[pick(8)];
            if (v.type == REG_SZ || v.type == REG_EXPAND_SZ || v.type == REG_MULTI_SZ) {
                // Well-formed strings: the system's copy stores unterminated
                // string data one character longer when a NUL happens to lie
                // behind it (see CopyToKeepsUnterminatedStringsExact).
                std::wstring text;
                for (int n = pick(40); n > 0; --n) {
                    text += static_cast<wchar_t>(pick(4) == 0 ? 0 : 0x20 + pick(0x3000));
                }
                text += L'x';
                text += L'\0';
                if (v.type == REG_MULTI_SZ) {
                    text += L'\0';
                }
                v.data = StringBytes(text, false);
            } else {
                v.data.resize(static_cast<size_t>(pick(4) == 0 ? 0 : pick(300)));
                for (BYTE& b : v.data) {
                    b = static_cast<BYTE>(rng());
                }
            }
            values[name] = v;
        }
        if (depth == 3) {
            return;
        }
        // Always some keys near the top, so that every seed gives a tree.
        const int nKeys = pick(4) + (depth < 2 ? 1 : 0);
        for (int i = 0; i < nKeys; ++i) {
            const std::wstring name =
                std::wstring(1, static_cast<wchar_t>(L'A' + i)) + L"key" + std::to_wstring(pick(10));
            grow(rel.empty() ? name : rel + L"\\" + name, depth + 1);
        }
    };
    grow(L"", 0);
    ASSERT_GT(source.size(), 5u);
    WriteSource(source);
    ASSERT_EQ(TreeDiff(source, ReadTree(m_root, L"Src")), "");

    HKEY hSource = CreateRawKey(m_root, L"Src");
    HKEY hSystem = CreateRawKey(m_root, L"SystemCopy");
    ASSERT_EQ(RegCopyTreeW(hSource, nullptr, hSystem), ERROR_SUCCESS);
    RegCloseKey(hSystem);
    RegCloseKey(hSource);

    EXPECT_EQ(Copy(1, nullptr), 1);
    const Tree system = ReadTree(m_root, L"SystemCopy");
    EXPECT_EQ(TreeDiff(source, system), "");
    EXPECT_EQ(TreeDiff(system, Dest()), "");
    EXPECT_EQ(m_checks.Count(), 0u) << m_checks.Describe();
}

}  // namespace
