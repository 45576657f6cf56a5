// The export surface of KelResMgr.dll as a client sees it: exactly the
// ordinals 100 to 274, no names, and behind each area's ordinals the operation
// that number stands for. Every call here goes through
// GetProcAddress(h, MAKEINTRESOURCEA(n)) and is checked against the known
// result and against the same operation called directly.
#include <KelResMgr.h>

#include <KelFrameworkArchive.h>
#include <KelFrameworkMemFile.h>

#include <KelTestHarness.h>

#include <gtest/gtest.h>

#include <new>
#include <set>
#include <string>

namespace {

// GetModuleHandleW takes no reference, so there is nothing to free. It finds the DLL only when it
// is already loaded in the process, and gives null otherwise.
HMODULE Library()
{
    return GetModuleHandleW(L"KelResMgr.dll");
}

// The procedure behind an ordinal, as a function of type F (members take the
// object as their first argument).
template <typename F>
F Ordinal(int nOrdinal)
{
    // Through void(*)(): the one function type every other converts from
    // without a cast warning.
    return reinterpret_cast<F>(reinterpret_cast<void (*)()>(GetProcAddress(Library(), MAKEINTRESOURCEA(nOrdinal))));
}

// KEL_ORDINAL(var, n, type): var, of the function type, for ordinal n; the
// test stops when the ordinal is not exported.
// clang-format cannot tell the function types in its arguments from calls
// (it would write "BOOL(*)" and "KIS & (*)"), so the lists of ordinals below
// keep their spelling with formatting turned off.
#define KEL_ORDINAL(var, n, ...)                                                                                       \
    auto var = Ordinal<__VA_ARGS__>(n);                                                                                \
    ASSERT_NE(nullptr, reinterpret_cast<void*>(var)) << "no ordinal " << (n)

// Copies by length and not up to the first null, so that a comparison also sees what follows an
// embedded null: "ab\0cd" comes out as five characters.
std::wstring Str(const CString& s)
{
    return std::wstring(s.GetString(), static_cast<size_t>(s.GetLength()));
}

// Raw storage for an object built and destroyed through ordinals.
template <typename T>
struct Storage
{
    // Aligned as T needs it, but no constructor or destructor of T runs by itself. The test hands
    // these bytes to a constructor ordinal and must end the object itself, once.
    alignas(T) unsigned char bytes[sizeof(T)];
    // Points to an object only between the constructor call on bytes and the destructor call.
    T* get() { return reinterpret_cast<T*>(bytes); }
};

}  // namespace

// --- The table itself ---------------------------------------------------------

TEST(KelExportSurface, ExactlyTheOrdinals100To274AndNoNames)
{
    // Reads the export directory of the loaded image. The addresses in the headers are offsets
    // from the module's base, which is why each is added to pBase before use.
    HMODULE h = Library();
    ASSERT_NE(nullptr, h);
    const BYTE* pBase = reinterpret_cast<const BYTE*>(h);
    const auto* pDos = reinterpret_cast<const IMAGE_DOS_HEADER*>(pBase);
    const auto* pNt = reinterpret_cast<const IMAGE_NT_HEADERS*>(pBase + pDos->e_lfanew);
    const IMAGE_DATA_DIRECTORY& dir = pNt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_EXPORT];
    // An offset of zero means the DLL has no export directory; going on would read the DOS header
    // as one.
    ASSERT_NE(0u, dir.VirtualAddress);
    const auto* pExports = reinterpret_cast<const IMAGE_EXPORT_DIRECTORY*>(pBase + dir.VirtualAddress);

    EXPECT_EQ(0u, pExports->NumberOfNames);

    std::set<int> ordinals;
    const DWORD* pFunctions = reinterpret_cast<const DWORD*>(pBase + pExports->AddressOfFunctions);
    for (DWORD i = 0; i < pExports->NumberOfFunctions; ++i) {
        // A zero entry is a gap in the table, an ordinal nothing is exported under. Its position
        // still counts, so it is skipped and not taken out.
        if (pFunctions[i] == 0)
            continue;
        // The table is indexed from the directory's base: with a base of 100, entry 0 is ordinal
        // 100 and entry 174 is ordinal 274.
        const int nOrdinal = static_cast<int>(pExports->Base + i);
        ordinals.insert(nOrdinal);
        // Code in the DLL itself, not a forwarder into another one.
        EXPECT_FALSE(pFunctions[i] >= dir.VirtualAddress && pFunctions[i] < dir.VirtualAddress + dir.Size)
            << "ordinal " << nOrdinal << " forwards";
    }
    std::set<int> expected;
    for (int n = 100; n <= 274; ++n)
        expected.insert(n);

    // The sets are compared in both directions and the differences collected as numbers, so that
    // one run names every ordinal lost and every one added.
    std::string missing, extra;
    for (int n : expected)
        if (!ordinals.count(n))
            missing += " " + std::to_string(n);
    for (int n : ordinals)
        if (!expected.count(n))
            extra += " " + std::to_string(n);
    EXPECT_EQ("", missing) << "ordinals not exported";
    EXPECT_EQ("", extra) << "ordinals exported beyond 100-274";
    // Both ends count: 274 - 100 + 1 = 175.
    EXPECT_EQ(175u, ordinals.size());
    // The same range once more through the loader, the way a client asks for it, and not by
    // reading the table.
    for (int n = 100; n <= 274; ++n) {
        EXPECT_NE(nullptr, GetProcAddress(h, MAKEINTRESOURCEA(n))) << "ordinal " << n;
    }
}

// --- Resource manager ---------------------------------------------------------

// Registration, the manager's queries, the resource objects and the culture
// search, and the resource strings, through their ordinals. The library's own
// resource DLL serves as the client's: the base name "KelResMgr" in the folder
// of the test finds <culture>\KelResMgrRes.dll.
TEST(KelExportSurface, ResourceManager)
{
    KelMessageBoxCapture boxes;
    // Set before the first call into the manager, since the path expected below has the de-DE
    // folder in it.
    KelUiCultureOverride ui(L"de-DE");
    ASSERT_TRUE(ui.Applied());
    const std::wstring folder = KelTestExeFolder();
    const CString key(L"SurfaceClient");

    // clang-format off
    KEL_ORDINAL(pfnRegisterW, 270, bool (*)(const wchar_t*, const wchar_t*, const wchar_t*));
    KEL_ORDINAL(pfnUnregisterW, 274, void (*)(const wchar_t*));
    // Ordinals 104 and 102 take key, base name, folder, while 270 takes key, folder, base name.
    // All are strings, so a swapped pair would compile.
    KEL_ORDINAL(pfnRegister104, 104, int (*)(const CString&, const CString&, const CString&));
    KEL_ORDINAL(pfnRegister102, 102, int (*)(const CString&, const CString&, const CString&));
    KEL_ORDINAL(pfnUnregister, 100, void (*)(const CString&));
    KEL_ORDINAL(pfnModuleHandle, 106, HINSTANCE (*)());
    KEL_ORDINAL(pfnGetInstance, 109, KelRmResourceManager* (*)());
    // A member is called here as a plain function with the object in front. On x64 Windows this
    // travels in the same register as a first argument, so the call matches.
    KEL_ORDINAL(pfnIsRegistered, 110, bool (*)(KelRmResourceManager*, const CString&, bool));
    KEL_ORDINAL(pfnInstanceHandle, 108, HINSTANCE (*)(KelRmResourceManager*, const CString&, bool));
    KEL_ORDINAL(pfnDllPath, 107, bool (*)(KelRmResourceManager*, const CString&, CString&, bool));
    KEL_ORDINAL(pfnOwnKey, 101, const KelRmCString& (*)());
    KEL_ORDINAL(pfnLoadByKey, 133, int (*)(KelRmCString*, const CString&, UINT, int));
    KEL_ORDINAL(pfnLoadByHandle, 135, int (*)(KelRmCString*, HINSTANCE, UINT, int));
    KEL_ORDINAL(pfnLoadCtor, 115, void (*)(void*, const wchar_t*, UINT, int));
    // clang-format on

    EXPECT_EQ(GetModuleHandleW(L"KelResMgr.dll"), pfnModuleHandle());
    EXPECT_EQ(KelRmGetModuleHandle(), pfnModuleHandle());
    EXPECT_EQ(L"KelResMgr70", Str(pfnOwnKey()));
    // Compares addresses: the ordinal has to hand out the very object the direct call returns, not
    // an equal copy.
    EXPECT_EQ(&KelRmGetOwnModuleKey(), &pfnOwnKey());

    ASSERT_TRUE(pfnRegisterW(key, folder.c_str(), L"KelResMgr"));
    // Valid only while something is registered: after the last unregistration at the end of this
    // test the manager is gone, and pManager must not be used there.
    KelRmResourceManager* pManager = pfnGetInstance();
    ASSERT_NE(nullptr, pManager);
    EXPECT_EQ(KelRmResourceManager::GetInstance(), pManager);

    // Keys are found without regard to case unless asked for.
    EXPECT_TRUE(pfnIsRegistered(pManager, CString(L"surfaceclient"), false));
    EXPECT_FALSE(pfnIsRegistered(pManager, CString(L"surfaceclient"), true));
    EXPECT_FALSE(pfnIsRegistered(pManager, CString(L"NobodyElse"), false));
    // The library's own key is found although this test never registered it. It does not keep the
    // manager alive, as the last check of the test shows.
    EXPECT_TRUE(pfnIsRegistered(pManager, CString(L"KelResMgr70"), true));

    HINSTANCE hInst = pfnInstanceHandle(pManager, key, true);
    ASSERT_NE(nullptr, hInst);
    EXPECT_EQ(pManager->GetInstanceHandle(key, true), hInst);

    // The culture search found the UI culture's folder.
    CString path;
    ASSERT_TRUE(pfnDllPath(pManager, key, path, true));
    EXPECT_EQ(folder + L"\\de-DE\\KelResMgrRes.dll", Str(path));

    // Strings by key, by handle and through the loading constructor.
    KelRmCString direct;
    // The direct load is the measure for the three ways below. The text itself is not written out,
    // so its wording can change without touching this test.
    ASSERT_NE(0, direct.LoadStringW(key, 25155, FALSE));
    KelRmCString byKey, byHandle;
    // The key is in capitals on purpose: the load by key finds the module without regard to case.
    EXPECT_NE(0, pfnLoadByKey(&byKey, CString(L"SURFACECLIENT"), 25155, FALSE));
    EXPECT_EQ(Str(direct), Str(byKey));
    EXPECT_NE(0, pfnLoadByHandle(&byHandle, hInst, 25155, FALSE));
    EXPECT_EQ(Str(direct), Str(byHandle));
    EXPECT_EQ(0, pfnLoadByKey(&byKey, key, 9999, FALSE));
    Storage<KelRmCString> loaded;
    // The constructor gets raw bytes and builds the string in them. No variable owns that string,
    // so it is ended by the explicit destructor call after the check.
    pfnLoadCtor(loaded.bytes, L"SurfaceClient", 25155, FALSE);
    EXPECT_EQ(Str(direct), Str(*loaded.get()));
    loaded.get()->~KelRmCString();
    // This covers the failed load of 9999 as well: with FALSE as the last argument a missing
    // string gives 0 and shows no box.
    EXPECT_EQ(0u, boxes.Count());

    // Both ordinals of the CString registration count one registration each.
    EXPECT_NE(0, pfnRegister104(CString(L"SurfaceSecond"), CString(L"KelResMgr"), CString(folder.c_str())));
    EXPECT_NE(0, pfnRegister102(CString(L"SurfaceSecond"), CString(L"KelResMgr"), CString(folder.c_str())));
    // Two registrations of one key need two unregistrations. The first takes the count from 2 to 1
    // and the key is still found; the second takes it to 0 and the key is gone.
    pfnUnregister(CString(L"SurfaceSecond"));
    EXPECT_TRUE(pManager->IsRegistered(CString(L"SurfaceSecond"), true));
    pfnUnregister(CString(L"SurfaceSecond"));
    EXPECT_FALSE(pManager->IsRegistered(CString(L"SurfaceSecond"), true));

    // Has to come after SurfaceSecond is fully unregistered: only then is this the last
    // registration, and only then does the instance become null.
    pfnUnregisterW(key);
    // The last unregistration ends the manager.
    EXPECT_EQ(nullptr, pfnGetInstance());
}

// --- String class ---------------------------------------------------------------

TEST(KelExportSurface, StringCore)
{
    // clang-format off
    KEL_ORDINAL(pfnDefault, 116, void (*)(void*));
    KEL_ORDINAL(pfnFromText, 114, void (*)(void*, const wchar_t*));
    KEL_ORDINAL(pfnRepeat, 117, void (*)(void*, wchar_t, int));
    KEL_ORDINAL(pfnCopy, 111, void (*)(void*, const KelRmCString&));
    KEL_ORDINAL(pfnFromCString, 112, void (*)(void*, const CString&));
    KEL_ORDINAL(pfnFromWString, 113, void (*)(void*, const std::wstring&));
    KEL_ORDINAL(pfnAssign, 120, KelRmCString& (*)(KelRmCString*, const wchar_t*));
    KEL_ORDINAL(pfnCharLength, 131, int (*)(const KelRmCString*));
    KEL_ORDINAL(pfnByteLength, 130, size_t (*)(const KelRmCString*));
    KEL_ORDINAL(pfnBufferToChar, 121, int (*)(const KelRmCString*, int));
    KEL_ORDINAL(pfnCharToBuffer, 122, int (*)(const KelRmCString*, int));
    KEL_ORDINAL(pfnNext, 149, int (*)(const KelRmCString*, int));
    KEL_ORDINAL(pfnPrev, 150, int (*)(const KelRmCString*, int));
    KEL_ORDINAL(pfnFormat, 126, void (*)(KelRmCString*, const wchar_t*, ...));
    // clang-format on

    Storage<KelRmCString> a, b, c, d, e, f;
    // The six constructor ordinals each fill one storage. None of the get() calls below is valid
    // before the constructor for that storage has run.
    pfnDefault(a.bytes);
    EXPECT_TRUE(a.get()->IsEmpty());
    pfnFromText(b.bytes, L"abc");
    EXPECT_EQ(L"abc", Str(*b.get()));
    pfnRepeat(c.bytes, L'x', 3);
    EXPECT_EQ(L"xxx", Str(*c.get()));
    pfnCopy(d.bytes, *b.get());
    EXPECT_EQ(L"abc", Str(*d.get()));
    // The length is given because the constructor from a plain pointer would stop at the embedded
    // null and keep only "ab".
    const CString withNul(L"ab\0cd", 5);
    pfnFromCString(e.bytes, withNul);
    EXPECT_EQ(5, e.get()->GetLength());
    // Unlike the copy from a CString, which keeps all five characters, the constructor from
    // std::wstring ends at the first null and keeps two.
    pfnFromWString(f.bytes, std::wstring(L"ab\0cd", 5));
    EXPECT_EQ(L"ab", Str(*f.get()));

    // The assignment returns the object it was called on, so the address is compared and not the
    // text.
    EXPECT_EQ(a.get(), &pfnAssign(a.get(), L"Name"));
    EXPECT_EQ(L"Name", Str(*a.get()));

    const KelRmCString& s = *e.get();
    // With "ab\0cd" the two lengths part: the character length ends at the first null and is 2,
    // the byte length covers the whole buffer, 5 characters of 2 bytes, and is 10.
    EXPECT_EQ(2, pfnCharLength(&s));
    EXPECT_EQ(s.GetCharLength(), pfnCharLength(&s));
    EXPECT_EQ(10u, pfnByteLength(&s));
    // Character index 2 is the end of the text in characters and maps to the end of the buffer, 5,
    // not to the null at 2. Index 1 lies inside the text and stays 1.
    EXPECT_EQ(5, pfnCharToBuffer(&s, 2));
    EXPECT_EQ(1, pfnCharToBuffer(&s, 1));
    // In "abc" an index past the end is brought back to the length 3, while a negative one gives
    // -1.
    EXPECT_EQ(3, pfnBufferToChar(b.get(), 7));
    EXPECT_EQ(-1, pfnBufferToChar(b.get(), -1));
    EXPECT_EQ(1, pfnNext(b.get(), 0));
    // From the last character there is no next one: the result is -1 and not the length 3. Going
    // back from index 0 gives -1 too.
    EXPECT_EQ(-1, pfnNext(b.get(), 2));
    EXPECT_EQ(1, pfnPrev(b.get(), 2));
    EXPECT_EQ(-1, pfnPrev(b.get(), 0));

    // The arguments are not converted on their way through the variadic call, so they must fit the
    // format exactly: 2ul for %lu. The former text "xxx" is replaced, not extended.
    pfnFormat(c.get(), L"%s (%lu)", L"Name", 2ul);
    EXPECT_EQ(L"Name (2)", Str(*c.get()));

    // Storage ends nothing by itself, so each of the six strings is destroyed here; a storage
    // added to the test has to join this list.
    for (auto* p : {a.get(), b.get(), c.get(), d.get(), e.get(), f.get()})
        p->~KelRmCString();
}

// The calls form a chain on one string: each starts from the text the one before left, so a step
// put in between shifts the positions and texts expected after it.
TEST(KelExportSurface, StringEditing)
{
    KEL_ORDINAL(pfnFind, 147, int (*)(const KelRmCString*, wchar_t, int));
    KEL_ORDINAL(pfnDelete2, 146, int (*)(KelRmCString*, int, int));
    KEL_ORDINAL(pfnDelete1, 145, int (*)(KelRmCString*, int));
    KEL_ORDINAL(pfnInsertChar, 152, void (*)(KelRmCString*, int, wchar_t));
    KEL_ORDINAL(pfnInsertText, 151, void (*)(KelRmCString*, int, const wchar_t*));
    KEL_ORDINAL(pfnReplaceChar, 139, int (*)(KelRmCString*, wchar_t, wchar_t, int));
    KEL_ORDINAL(pfnRemoveText, 136, int (*)(KelRmCString*, const wchar_t*, int));
    KEL_ORDINAL(pfnCompareAtChar, 144, int (*)(const KelRmCString*, int, wchar_t));
    KEL_ORDINAL(pfnCharInsertChar, 183, void (*)(KelRmCString*, int, wchar_t));
    KEL_ORDINAL(pfnExpandTabs, 123, int (*)(KelRmCString*, int));

    KelRmCString s(L"abcabc");
    // The search starts at index 2 and so passes the 'b' at 1. The result 4 counts from the start
    // of the string, not from where the search began.
    EXPECT_EQ(4, pfnFind(&s, L'b', 2));
    EXPECT_EQ(s.Find(L'b', 2), pfnFind(&s, L'b', 2));
    // The result is 2, not the new length 4 that CString::Delete would return.
    EXPECT_EQ(2, pfnDelete2(&s, 1, 2));  // 'aabc'
    EXPECT_EQ(L"aabc", Str(s));
    // Index 99 lies past the end of "aabc": nothing is removed, as the text checked below shows,
    // and yet the result is 1. It cannot be used to tell whether a character went.
    EXPECT_EQ(1, pfnDelete1(&s, 99));  // always 1
    pfnInsertChar(&s, 0, L'X');        // 'Xaabc'
    pfnInsertText(&s, 5, L"yz");       // appended at the length
    EXPECT_EQ(L"Xaabcyz", Str(s));
    // With -1 as the last argument both 'a' are replaced, and the result counts them. The next
    // call removes "--" as one occurrence, so it gives 1.
    EXPECT_EQ(2, pfnReplaceChar(&s, L'a', L'-', -1));
    EXPECT_EQ(L"X--bcyz", Str(s));
    EXPECT_EQ(1, pfnRemoveText(&s, L"--", -1));
    EXPECT_EQ(L"Xbcyz", Str(s));
    // An index past the end gives 255 instead of a comparison, so a caller can tell it from 0,
    // which means equal.
    EXPECT_EQ(255, pfnCompareAtChar(&s, 99, L'a'));
    EXPECT_EQ(0, pfnCompareAtChar(&s, 1, L'b'));
    pfnCharInsertChar(&s, 99, L'!');  // beyond the end appends
    EXPECT_EQ(L"Xbcyz!", Str(s));
    KelRmCString tabs(L"a\tb\tc");
    // Each tab becomes two spaces wherever it stands. Expansion to tab stops of width 2 would
    // leave just one space after the 'a'.
    EXPECT_EQ(2, pfnExpandTabs(&tabs, 2));
    EXPECT_EQ(L"a  b  c", Str(tabs));
}

TEST(KelExportSurface, StringFieldsAndSeparators)
{
    // clang-format off
    KEL_ORDINAL(pfnExtractField, 211, BOOL (*)(KelRmCString*, const wchar_t*, UINT, wchar_t));
    KEL_ORDINAL(pfnAlwaysTrue, 214, BOOL (*)(const KelRmCString*));
    KEL_ORDINAL(pfnAddBackslash, 140, void (*)(KelRmCString*));
    KEL_ORDINAL(pfnRemoveBackslash, 215, void (*)(KelRmCString*));
    KEL_ORDINAL(pfnCompareChars, 205, int (*)(const KelRmCString*, const wchar_t*, const wchar_t*));
    // clang-format on

    KelRmCString field, direct;
    // Fields count from 0, so index 1 of "one;two;three" is "two".
    EXPECT_EQ(direct.ExtractField(L"one;two;three", 1, L';'), pfnExtractField(&field, L"one;two;three", 1, L';'));
    EXPECT_EQ(Str(direct), Str(field));
    EXPECT_EQ(L"two", Str(field));
    EXPECT_EQ(TRUE, pfnAlwaysTrue(&field));

    KelRmCString path(L"C:\\dir");
    pfnAddBackslash(&path);
    EXPECT_EQ(L"C:\\dir\\", Str(path));
    // Takes off the backslash just added, so the path is back to what it was before the pair of
    // calls.
    pfnRemoveBackslash(&path);
    EXPECT_EQ(L"C:\\dir", Str(path));
    // The expected value comes from the two characters passed in, 'b' - 'a' = 1; the text of path
    // plays no part in it.
    EXPECT_EQ(L'b' - L'a', pfnCompareChars(&path, L"b", L"a"));
}

TEST(KelExportSurface, StringClassification)
{
    // clang-format off
    KEL_ORDINAL(pfnIsDigit, 157, BOOL (*)(const KelRmCString*, int));
    KEL_ORDINAL(pfnCharIsDigit, 188, BOOL (*)(const KelRmCString*, int));
    KEL_ORDINAL(pfnIsTab, 163, BOOL (*)(const KelRmCString*, int));
    KEL_ORDINAL(pfnIsUpper, 165, BOOL (*)(const KelRmCString*, int));
    // clang-format on

    const KelRmCString s(L"A7\tb");
    // A hit is a mask bit and not always 1: '7' gives 4, 'A' as upper case gives 1. Callers have
    // to test for nonzero, as a comparison with TRUE would miss the digit.
    EXPECT_EQ(0x0004, pfnIsDigit(&s, 1));
    EXPECT_EQ(0, pfnIsDigit(&s, 0));
    EXPECT_EQ(s.CharIsDigit(1), pfnCharIsDigit(&s, 1));
    EXPECT_EQ(1, pfnIsTab(&s, 2));
    EXPECT_EQ(0x0001, pfnIsUpper(&s, 0));
    EXPECT_EQ(0, pfnIsUpper(&s, 3));
    // Three ordinals of one body that reads nothing.
    for (int n : {158, 159, 164}) {
        // clang-format off
        KEL_ORDINAL(pfnAlwaysFalse, n, BOOL (*)(const KelRmCString*, int));
        // clang-format on
        EXPECT_EQ(0, pfnAlwaysFalse(&s, 1)) << "ordinal " << n;
    }
}

TEST(KelExportSurface, StringCollections)
{
    // clang-format off
    KEL_ORDINAL(pfnVector, 118, void (*)(void*));
    KEL_ORDINAL(pfnList, 119, void (*)(void*));
    KEL_ORDINAL(pfnAddUniqueVec, 141, BOOL (*)(KelRmCStringVector&, const CString&, bool));
    KEL_ORDINAL(pfnAddUniqueList, 142, BOOL (*)(KelRmCStringList&, const CString&, bool));
    KEL_ORDINAL(pfnContainsVec, 207, BOOL (*)(const KelRmCStringVector&, const CString&, bool));
    KEL_ORDINAL(pfnContainsList, 208, BOOL (*)(const KelRmCStringList&, const CString&, bool));
    KEL_ORDINAL(pfnSplit, 216, int (*)(const KelRmCString*, const CString&, KelRmCStringVector&));
    // clang-format on

    Storage<KelRmCStringVector> vec;
    Storage<KelRmCStringList> list;
    // Both containers live in raw storage, so they are constructed here through the ordinals and
    // destroyed explicitly at the end.
    pfnVector(vec.bytes);
    pfnList(list.bytes);
    EXPECT_TRUE(vec.get()->empty());
    EXPECT_TRUE(list.get()->empty());

    EXPECT_EQ(TRUE, pfnAddUniqueVec(*vec.get(), CString(L"Alpha"), true));
    // The last argument says whether case counts. Without it "ALPHA" equals the "Alpha" already
    // there, so the result is FALSE and the vector keeps one entry.
    EXPECT_EQ(FALSE, pfnAddUniqueVec(*vec.get(), CString(L"ALPHA"), false));
    EXPECT_EQ(TRUE, pfnAddUniqueList(*list.get(), CString(L"Alpha"), true));
    EXPECT_EQ(TRUE, pfnContainsVec(*vec.get(), CString(L"alpha"), false));
    EXPECT_EQ(FALSE, pfnContainsVec(*vec.get(), CString(L"alpha"), true));
    EXPECT_EQ(TRUE, pfnContainsList(*list.get(), CString(L"Alpha"), true));

    const KelRmCString text(L"a,b");
    // The split appends: "Alpha" stays and "a" and "b" follow. The result is the size of the
    // vector, 3, not the 2 parts found, which is why "b" is at index 2.
    EXPECT_EQ(3, pfnSplit(&text, CString(L","), *vec.get()));
    ASSERT_EQ(3u, vec.get()->size());
    EXPECT_EQ(L"b", Str((*vec.get())[2]));

    vec.get()->~KelRmCStringVector();
    list.get()->~KelRmCStringList();
}

TEST(KelExportSurface, StringSerializationAndHashing)
{
    // clang-format off
    KEL_ORDINAL(pfnHash, 233, UINT (*)(const KelRmCString&));
    KEL_ORDINAL(pfnCompare, 232, BOOL (*)(const KelRmCString*, const KelRmCString*));
    KEL_ORDINAL(pfnEmpty, 212, const CString& (*)());
    KEL_ORDINAL(pfnSerialize, 231, void (*)(CArchive&, KelRmCString*, INT_PTR));
    // clang-format on

    const KelRmCString a(L"Key"), b(L"Key"), c(L"key");
    EXPECT_EQ(HashKey<const KelRmCString&>(a), pfnHash(a));
    // An MFC map looks a key up by its hash first and compares afterwards, so two objects with
    // equal text must give the same hash or the entry would not be found.
    EXPECT_EQ(pfnHash(a), pfnHash(b));
    EXPECT_EQ(1, pfnCompare(&a, &b));
    // Case counts in this comparison: "Key" and "key" are two different keys.
    EXPECT_EQ(0, pfnCompare(&a, &c));
    EXPECT_TRUE(pfnEmpty().IsEmpty());
    EXPECT_EQ(&KelRmCString::GetEmptyString(), &pfnEmpty());

    // Written through the ordinal, read back directly.
    CMemFile file;
    KelRmCString out[2] = {KelRmCString(L"one"), KelRmCString(L"two")};
    {
        CArchive ar(&file, CArchive::store);
        pfnSerialize(ar, out, 2);
        // Flushes what the archive still buffers into the file; it has to happen before the file
        // is rewound and read.
        ar.Close();
    }
    // After writing, the position is at the end of the file, and loading from there would find no
    // data.
    file.SeekToBegin();
    KelRmCString in[2];
    {
        CArchive ar(&file, CArchive::load);
        // Reads two elements because two were written; both sides must pass the same count.
        SerializeElements<KelRmCString>(ar, in, 2);
    }
    EXPECT_EQ(L"one", Str(in[0]));
    EXPECT_EQ(L"two", Str(in[1]));
}

// --- Incrementing names -----------------------------------------------------------

TEST(KelExportSurface, IncrementingNames)
{
    typedef KelIncrementingString KIS;
    // clang-format off
    KEL_ORDINAL(pfnFromText, 220, void (*)(void*, const wchar_t*, KIS::SuffixStyle, UINT, UINT));
    KEL_ORDINAL(pfnEmptyBase, 221, void (*)(void*, KIS::SuffixStyle, UINT, UINT));
    KEL_ORDINAL(pfnCopy, 217, void (*)(void*, const KIS&));
    KEL_ORDINAL(pfnIncrement, 224, KIS& (*)(KIS*));
    KEL_ORDINAL(pfnAssign, 223, KIS& (*)(KIS*, const KIS&));
    KEL_ORDINAL(pfnGetRange, 228, void (*)(const KIS*, UINT&, UINT&));
    KEL_ORDINAL(pfnReset, 229, void (*)(KIS*));
    KEL_ORDINAL(pfnSetRange, 230, void (*)(KIS*, UINT, UINT, KIS::SuffixStyle));
    KEL_ORDINAL(pfnSuffix, 225, KelRmCString (*)(int));
    KEL_ORDINAL(pfnSuffixOut, 226, void (*)(int, KelRmCString&));
    KEL_ORDINAL(pfnExtract, 227, int (*)(CString&, KIS::SuffixStyle));
    // clang-format on

    Storage<KIS> name, empty, copy;
    // Style 0 starts with the bare name and shows a number only from the first increment on,
    // beginning at 2: "Item", "Item (2)", "Item (3)".
    pfnFromText(name.bytes, L"Item", static_cast<KIS::SuffixStyle>(0), 2, 3);
    EXPECT_EQ(L"Item", Str(*name.get()));
    EXPECT_EQ(name.get(), &pfnIncrement(name.get()));
    EXPECT_EQ(L"Item (2)", Str(*name.get()));
    // The copy takes over the counter along with the text, so its next increment gives (3) and
    // does not start again at (2).
    pfnCopy(copy.bytes, *name.get());
    pfnIncrement(copy.get());
    EXPECT_EQ(L"Item (3)", Str(*copy.get()));

    // With NumberFirst the start number shows at once. The base is empty, so only the suffix is
    // left, with the space that parts it from a name.
    pfnEmptyBase(empty.bytes, KIS::NumberFirst, 5, 1);
    EXPECT_EQ(L" (5)", Str(*empty.get()));
    UINT nStart = 0, nMax = 0;
    pfnGetRange(empty.get(), nStart, nMax);
    EXPECT_EQ(5u, nStart);
    // The start was 5 and the maximum passed in was 1. A maximum below the start is raised to it,
    // so the range read back is 5 to 5.
    EXPECT_EQ(5u, nMax);

    EXPECT_EQ(empty.get(), &pfnAssign(empty.get(), *copy.get()));
    EXPECT_EQ(L"Item (3)", Str(*empty.get()));
    pfnReset(empty.get());
    EXPECT_EQ(L"Item", Str(*empty.get()));
    // A new range starts over at its first number, and NumberFirst shows it without an increment.
    // Underscore turns the suffix from " (7)" into "_7".
    pfnSetRange(empty.get(), 7, 9, KIS::NumberFirst | KIS::Underscore);
    EXPECT_EQ(L"Item_7", Str(*empty.get()));

    // The bare suffix has no space in front, unlike the one inside a name, and a negative number
    // keeps its sign within the parentheses.
    EXPECT_EQ(L"(-3)", Str(pfnSuffix(-3)));
    KelRmCString out;
    pfnSuffixOut(12, out);
    EXPECT_EQ(L"(12)", Str(out));

    CString text(L"Item (12)");
    // Works on the text in place: it returns the number 12 and cuts off the suffix together with
    // the space before it, leaving "Item".
    EXPECT_EQ(12, pfnExtract(text, static_cast<KIS::SuffixStyle>(0)));
    EXPECT_EQ(L"Item", Str(text));

    for (auto* p : {name.get(), empty.get(), copy.get()})
        p->~KIS();
}

// --- Registry classes -----------------------------------------------------------

// Each test gets a fresh key of its own.
class KelExportSurfaceRegistry : public KelRegistryKeyTest
{};

TEST_F(KelExportSurfaceRegistry, RegistryClasses)
{
    // clang-format off
    KEL_ORDINAL(pfnReadDefault, 235, void (*)(void*));
    KEL_ORDINAL(pfnRead, 234, void (*)(void*, HKEY, const CString&));
    // The destructors of the three registry classes have ordinals too, so each object is ended
    // through its own. An explicit destructor call on top would end it twice.
    KEL_ORDINAL(pfnReadDtor, 240, void (*)(KelRegistryAccess*));
    KEL_ORDINAL(pfnIsOpen, 257, BOOL (*)(const KelRegistryAccess*));
    KEL_ORDINAL(pfnGetDword, 254, DWORD (*)(const KelRegistryAccess*, const CString&));
    KEL_ORDINAL(pfnGetHandle, 243, HKEY (*)(const KelRegistryAccess*));
    KEL_ORDINAL(pfnWrite, 238, void (*)(void*, HKEY, const CString&));
    KEL_ORDINAL(pfnWriteDtor, 242, void (*)(KelRegistryWriteAccess*));
    KEL_ORDINAL(pfnSetDword, 260, BOOL (*)(KelRegistryWriteAccess*, const CString&, DWORD));
    KEL_ORDINAL(pfnCreateKey, 264, void (*)(KelRegistryWriteAccess*, const CString&));
    KEL_ORDINAL(pfnDelete, 236, void (*)(void*, HKEY, const CString&));
    KEL_ORDINAL(pfnDeleteDtor, 241, void (*)(KelRegistryDeleteAccess*));
    KEL_ORDINAL(pfnDeleteValue, 251, BOOL (*)(KelRegistryDeleteAccess*, const CString&));
    KEL_ORDINAL(pfnDeleteTree, 250, BOOL (*)(KelRegistryDeleteAccess*, const CString&));
    // clang-format on

    const CString path(KeyPath().c_str());

    // Writing.
    Storage<KelRegistryWriteAccess> writer;
    pfnWrite(writer.bytes, HKEY_CURRENT_USER, path);
    // Stops the test when the key did not open, since all the steps below build on what is written
    // here.
    ASSERT_TRUE(writer.get()->IsOpen());
    EXPECT_EQ(1, pfnSetDword(writer.get(), CString(L"Number"), 42));
    // One call makes both levels, Sub and Deeper under it. The nesting matters for the tree
    // deletion later: a plain RegDeleteKey refuses a key that has subkeys.
    pfnCreateKey(writer.get(), CString(L"Sub\\Deeper"));
    pfnWriteDtor(writer.get());

    // Reading.
    Storage<KelRegistryAccess> closed, reader;
    // A reader built without a key is a valid object: it is not open, its handle is null, and its
    // destructor can still be called.
    pfnReadDefault(closed.bytes);
    EXPECT_EQ(0, pfnIsOpen(closed.get()));
    EXPECT_EQ(nullptr, pfnGetHandle(closed.get()));
    pfnReadDtor(closed.get());
    pfnRead(reader.bytes, HKEY_CURRENT_USER, path);
    EXPECT_EQ(1, pfnIsOpen(reader.get()));
    EXPECT_EQ(42u, pfnGetDword(reader.get(), CString(L"Number")));
    EXPECT_EQ(reader.get()->GetDwordValue(CString(L"Number")), pfnGetDword(reader.get(), CString(L"Number")));
    CString sub;
    // Index 0 is the first direct subkey. Deeper lies one level down and is not listed here.
    EXPECT_TRUE(reader.get()->EnumKey(0, sub));
    EXPECT_EQ(L"Sub", Str(sub));
    pfnReadDtor(reader.get());

    // Deleting, and whole trees.
    Storage<KelRegistryDeleteAccess> deleter;
    pfnDelete(deleter.bytes, HKEY_CURRENT_USER, path);
    EXPECT_EQ(1, pfnDeleteValue(deleter.get(), CString(L"Number")));
    // A type of 0 is the answer for a value that is not there, which shows that the deletion took
    // effect and did not just report success.
    EXPECT_EQ(0u, deleter.get()->GetValueType(CString(L"Number"), nullptr));
    EXPECT_EQ(1, pfnDeleteTree(deleter.get(), CString(L"Sub")));
    // Sub was the only direct subkey, so once its tree is deleted there is nothing left at index
    // 0.
    EXPECT_FALSE(deleter.get()->EnumKey(0, sub));
    pfnDeleteDtor(deleter.get());
}

// --- Platform helpers ------------------------------------------------------------

TEST(KelExportSurface, PlatformHelpers)
{
    // clang-format off
    KEL_ORDINAL(pfnProc, 267, FARPROC (*)(HMODULE, const wchar_t*));
    KEL_ORDINAL(pfnVariantString, 268, HRESULT (*)(const CString&, VARIANT*));
    KEL_ORDINAL(pfnVariantText, 269, HRESULT (*)(const wchar_t*, VARIANT*));
    // clang-format on

    HMODULE hKernel = GetModuleHandleW(L"kernel32.dll");
    // Windows' GetProcAddress takes narrow names only, while this ordinal takes a wide one; both
    // have to arrive at the same address.
    EXPECT_EQ(GetProcAddress(hKernel, "GetTickCount"), pfnProc(hKernel, L"GetTickCount"));
    EXPECT_EQ(KelGetProcAddress(hKernel, L"GetTickCount"), pfnProc(hKernel, L"GetTickCount"));

    VARIANT var;
    VariantInit(&var);
    ASSERT_EQ(S_OK, pfnVariantString(CString(L"ab\0cd", 5), &var));
    ASSERT_EQ(VT_BSTR, var.vt);
    // A BSTR carries its length, so the copy from a CString keeps all five characters. The copy
    // from a plain pointer below can only end at the first null and has two.
    EXPECT_EQ(5u, SysStringLen(var.bstrVal));
    // Frees the string the variant owns before the variant is used again; without it the next call
    // would overwrite the pointer and the first string would leak.
    VariantClear(&var);
    ASSERT_EQ(S_OK, pfnVariantText(L"ab\0cd", &var));
    EXPECT_EQ(2u, SysStringLen(var.bstrVal));
    VariantClear(&var);
    // A null text is refused with E_POINTER rather than turned into an empty string.
    EXPECT_EQ(E_POINTER, pfnVariantText(nullptr, &var));
}
