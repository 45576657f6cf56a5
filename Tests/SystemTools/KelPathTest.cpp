// Path helpers of the support library: joins, splits, normalisation and the
// module folder, always within the 260-character buffers they are given.
#include <KelTestHarness.h>

#include <cwchar>
#include <string>

namespace {

// A KEL_MAX_PATH buffer with canaries behind it. The buffer starts full of
// non-NUL filler so that a missing terminator shows too.
struct GuardedPath
{
    // 0xA5A5 is neither the '#' filler nor NUL, so a stray character or a terminator written just
    // past the path area changes a canary and Intact() sees it.
    static const wchar_t kCanary = L'\xA5A5';
    static const size_t kGuard = 64;
    // Path area and canaries share one array, so an overrun of up to 64 characters lands in memory
    // this object owns and can be checked afterwards.
    wchar_t chars[KEL_MAX_PATH + kGuard];

    // The default content is the terminated string "#", not an empty one. A function that writes
    // nothing therefore leaves "#" behind and cannot pass for one that returned an empty path.
    GuardedPath() { Fill(L"#"); }
    explicit GuardedPath(const std::wstring& text) { Fill(text.c_str()); }

    // Text of KEL_MAX_PATH characters or more is not copied, not even in part; the buffer then
    // stays all filler with no terminator, which Intact() reports as false.
    void Fill(const wchar_t* text)
    {
        // The filler goes in before the text, so that everything behind the text's NUL is '#' and
        // not a chance zero.
        wmemset(chars, L'#', KEL_MAX_PATH);
        wmemset(chars + KEL_MAX_PATH, kCanary, kGuard);
        const size_t n = wcslen(text);
        if (n < KEL_MAX_PATH) {
            wmemcpy(chars, text, n);
            chars[n] = 0;
        }
    }
    // Only the path area is overwritten. The canaries stay, so Intact() can still tell an overrun
    // afterwards.
    void Unterminate() { wmemset(chars, L'#', KEL_MAX_PATH); }
    wchar_t* get() { return chars; }
    // Both conditions must hold: all 64 canaries unchanged, and a NUL somewhere within the first
    // KEL_MAX_PATH characters.
    bool Intact() const
    {
        for (size_t i = KEL_MAX_PATH; i < KEL_MAX_PATH + kGuard; ++i) {
            if (chars[i] != kCanary)
                return false;
        }
        return wmemchr(chars, 0, KEL_MAX_PATH) != nullptr;
    }
    // The length is bounded by wcsnlen, so an unterminated buffer gives a string of KEL_MAX_PATH
    // characters instead of a read on into the canaries.
    std::wstring str() const { return std::wstring(chars, wcsnlen(chars, KEL_MAX_PATH)); }
};

std::wstring Repeat(wchar_t c, size_t n)
{
    return std::wstring(n, c);
}

// A relative folder path of exactly n characters, in levels short enough for
// the file system.
std::wstring Levels(size_t n)
{
    std::wstring sub;
    // Each round adds 99 letters and a backslash, 100 characters in all. For n = 258 two rounds
    // give 200 and the last level gets the remaining 58. Because the loop stops at 100 and not at
    // 0, n = 200 ends in a level of 100 letters, never in a trailing backslash.
    while (n > 100) {
        sub += Repeat(L'd', 99) + L"\\";
        n -= 100;
    }
    return sub + Repeat(L'd', n);
}

}  // namespace

TEST(KelCombinePath, JoinsWithExactlyOneBackslash)
{
    struct Case
    {
        const wchar_t* first;
        const wchar_t* second;
        const wchar_t* expected;
    } cases[] = {
        {L"C:\\App", L"en-US", L"C:\\App\\en-US"},
        {L"C:\\App\\", L"en-US", L"C:\\App\\en-US"},
        {L"C:\\App", L"\\en-US", L"C:\\App\\en-US"},
        {L"C:\\App\\\\", L"\\\\en-US", L"C:\\App\\en-US"},
        {L"C:/App/", L"en-US", L"C:/App\\en-US"},
        {L"C:\\", L"en-US", L"C:\\en-US"},
        {L"\\", L"en-US", L"\\en-US"},
        {L"\\\\server\\share", L"CoreRes.dll", L"\\\\server\\share\\CoreRes.dll"},
        // An empty (or missing) part leaves the other unchanged.
        {L"", L"en-US", L"en-US"},
        {L"C:\\App", L"", L"C:\\App"},
        {nullptr, L"en-US", L"en-US"},
        {L"C:\\App\\", nullptr, L"C:\\App\\"},
    };
    for (const Case& c : cases) {
        // A null part is replaced by a visible text first, since a std::wstring must not be built
        // from a null pointer.
        SCOPED_TRACE(
            KelNarrow(std::wstring(c.first ? c.first : L"(null)") + L" + " + (c.second ? c.second : L"(null)")));
        GuardedPath dest;
        KelCombinePath(dest.get(), c.first, c.second);
        EXPECT_EQ(c.expected, dest.str());
        EXPECT_TRUE(dest.Intact());
    }
}

TEST(KelCombinePath, DestinationMayBeTheFirstPart)
{
    GuardedPath path(L"C:\\App\\");
    // The second call reads the first one's result from the buffer it writes to. The first part
    // has a trailing backslash in the first call and none in the second, so both joins are tried
    // in place.
    KelCombinePath(path.get(), path.get(), L"de-DE");
    KelCombinePath(path.get(), path.get(), L"CoreRes.dll");
    EXPECT_EQ(L"C:\\App\\de-DE\\CoreRes.dll", path.str());
}

TEST(KelCombinePath, TooLongGivesAnEmptyPathAndNoOverrun)
{
    const std::wstring folder = L"C:\\" + Repeat(L'f', 197);  // 200 characters
    // 200 + 1 + 58 = 259 characters: the longest that fits with its NUL.
    {
        GuardedPath dest;
        KelCombinePath(dest.get(), folder.c_str(), Repeat(L'n', 58).c_str());
        EXPECT_EQ(folder + L"\\" + Repeat(L'n', 58), dest.str());
        EXPECT_TRUE(dest.Intact());
    }
    {
        GuardedPath dest;
        // 200 + 1 + 59 = 260 characters would leave no room for the NUL. The result is an empty
        // path, not one cut short that could name another file.
        KelCombinePath(dest.get(), folder.c_str(), Repeat(L'n', 59).c_str());
        EXPECT_EQ(L"", dest.str());
        EXPECT_TRUE(dest.Intact());
    }
    // In place: the first part's own buffer, grown past its end.
    {
        // The joined path would have 200 + 1 + 100 = 301 characters, 302 with its NUL. An append
        // without a length check would run 42 past the buffer, well inside the 64 canaries.
        GuardedPath path(folder);
        KelCombinePath(path.get(), path.get(), Repeat(L'n', 100).c_str());
        EXPECT_EQ(L"", path.str());
        EXPECT_TRUE(path.Intact());
    }
    // Parts that are longer than a buffer by themselves.
    {
        const std::wstring huge = Repeat(L'x', 5000);
        GuardedPath dest;
        KelCombinePath(dest.get(), huge.c_str(), L"a");
        EXPECT_EQ(L"", dest.str());
        KelCombinePath(dest.get(), L"C:\\", huge.c_str());
        EXPECT_EQ(L"", dest.str());
        EXPECT_TRUE(dest.Intact());
    }
}

TEST(KelSplitPath, FolderAndBaseName)
{
    struct Case
    {
        const wchar_t* path;
        // Where this is FALSE both outputs are expected to be empty, so a caller never sees a
        // folder without its name.
        BOOL ok;
        const wchar_t* folder;
        const wchar_t* name;
    } cases[] = {
        {L"C:\\App\\Core.dll", TRUE, L"C:\\App", L"Core"},
        {L"C:\\App\\Sub\\CoreRes.dll", TRUE, L"C:\\App\\Sub", L"CoreRes"},
        {L"C:/App/Core.dll", TRUE, L"C:/App", L"Core"},
        {L"C:\\App\\Core", TRUE, L"C:\\App", L"Core"},
        {L"C:\\App.d\\Core", TRUE, L"C:\\App.d", L"Core"},
        {L"C:\\App\\Core.v2.dll", TRUE, L"C:\\App", L"Core.v2"},
        {L"\\\\server\\share\\Core.dll", TRUE, L"\\\\server\\share", L"Core"},
        // A root keeps its backslash, or it would name something else.
        {L"C:\\Core.dll", TRUE, L"C:\\", L"Core"},
        {L"\\Core.dll", TRUE, L"\\", L"Core"},
        // No folder at all: the name alone.
        {L"Core.dll", TRUE, L"", L"Core"},
        // No file name.
        {L"", FALSE, L"", L""},
        {L"C:\\App\\", FALSE, L"", L""},
        {L"C:\\App\\.dll", FALSE, L"", L""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(KelNarrow(c.path));
        GuardedPath folder, name;
        EXPECT_EQ(c.ok, KelSplitPath(c.path, folder.get(), nullptr, name.get(), nullptr));
        EXPECT_EQ(c.folder, folder.str());
        EXPECT_EQ(c.name, name.str());
        EXPECT_TRUE(folder.Intact());
        EXPECT_TRUE(name.Intact());
    }
    GuardedPath folder, name;
    EXPECT_EQ(FALSE, KelSplitPath(nullptr, folder.get(), nullptr, name.get(), nullptr));
}

TEST(KelSplitPath, PartsThatDoNotFitAreRefused)
{
    // 3 + 256 = 259 characters, the longest folder that fits with its NUL.
    const std::wstring folder259 = L"C:\\" + Repeat(L'f', 256);
    {
        GuardedPath folder, name;
        // The whole path has 259 + 9 = 268 characters, more than a buffer holds, and is still
        // split. The limit applies to each part that is written, not to the input.
        EXPECT_EQ(TRUE, KelSplitPath((folder259 + L"\\Core.dll").c_str(), folder.get(), nullptr, name.get(), nullptr));
        EXPECT_EQ(folder259, folder.str());
        EXPECT_EQ(L"Core", name.str());
        EXPECT_TRUE(folder.Intact());
    }
    struct Case
    {
        const char* what;
        std::wstring path;
    } cases[] = {
        {"folder of 260", folder259 + L"f\\Core.dll"},
        {"name of 260", L"C:\\App\\" + Repeat(L'n', 260) + L".dll"},
        {"far too long", L"C:\\" + Repeat(L'f', 4000) + L"\\" + Repeat(L'n', 4000)},
    };
    // In the first case only the folder is too long, in the second only the name. One part that
    // does not fit is enough to fail the call and empty both outputs.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GuardedPath folder, name;
        EXPECT_EQ(FALSE, KelSplitPath(c.path.c_str(), folder.get(), nullptr, name.get(), nullptr));
        EXPECT_EQ(L"", folder.str());
        EXPECT_EQ(L"", name.str());
        EXPECT_TRUE(folder.Intact());
        EXPECT_TRUE(name.Intact());
    }
}

TEST(KelSplitPath, PathMayLiveInTheFolderBuffer)
{
    // Input and folder output are the same buffer, so the folder must be written without losing
    // the name that still has to be read from it.
    GuardedPath path(L"C:\\App\\Core.dll"), name;
    EXPECT_EQ(TRUE, KelSplitPath(path.get(), path.get(), nullptr, name.get(), nullptr));
    EXPECT_EQ(L"C:\\App", path.str());
    EXPECT_EQ(L"Core", name.str());
}

TEST(KelNormalizeFolder, BackslashesOnlyAndNoTrailingOne)
{
    struct Case
    {
        const wchar_t* folder;
        const wchar_t* expected;
    } cases[] = {
        {L"C:/App/Sub/", L"C:\\App\\Sub"},
        {L"C:\\App\\\\Sub\\\\", L"C:\\App\\Sub"},
        {L"C:\\App", L"C:\\App"},
        {L"App\\", L"App"},
        {L"", L""},
        // Roots and network paths keep what makes them what they are.
        {L"C:\\", L"C:\\"},
        {L"C:/", L"C:\\"},
        {L"C:\\\\", L"C:\\"},
        {L"\\", L"\\"},
        {L"\\\\server\\share\\", L"\\\\server\\share"},
        {L"//server/share", L"\\\\server\\share"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(KelNarrow(c.folder));
        // KelNormalizeFolder works in place, so the literal is copied into a writable buffer
        // first.
        GuardedPath folder(c.folder);
        KelNormalizeFolder(folder.get());
        EXPECT_EQ(c.expected, folder.str());
        EXPECT_TRUE(folder.Intact());
    }
}

TEST(KelNormalizeFolder, UnterminatedBufferIsEmptiedNotOverrun)
{
    GuardedPath folder;
    // No NUL is left in the 260 characters, so a plain wcslen would run on into the canaries.
    // Intact() below also demands that a terminator has been put back.
    folder.Unterminate();
    KelNormalizeFolder(folder.get());
    EXPECT_EQ(L"", folder.str());
    EXPECT_TRUE(folder.Intact());
}

TEST(KelGetModuleFolder, FolderOfTheModule)
{
    const std::wstring exeFolder = KelTestExeFolder();
    GuardedPath buffer;
    // The last argument chooses whether the folder ends in a backslash. The DLL lies beside the
    // exe, so the exe's folder is the expected answer for both modules.
    KelGetModuleFolder(GetModuleHandleW(L"KelSystemTools.dll"), buffer.get(), TRUE);
    EXPECT_EQ(exeFolder + L"\\", buffer.str());
    KelGetModuleFolder(GetModuleHandleW(L"KelSystemTools.dll"), buffer.get(), FALSE);
    EXPECT_EQ(exeFolder, buffer.str());
    KelGetModuleFolder(nullptr, buffer.get(), TRUE);  // the exe
    EXPECT_EQ(exeFolder + L"\\", buffer.str());
    EXPECT_TRUE(buffer.Intact());
}

// A module whose folder is longer than a buffer: loaded through a "\\?\"
// path from a deep temp folder.
TEST(KelGetModuleFolder, LongModulePathsNeverOverrun)
{
    KelTempModuleFolder temp;
    ASSERT_FALSE(temp.Path().empty());
    // The extra character is the backslash between the temp folder and the levels below it.
    const size_t base = temp.Path().size() + 1;
    // The shortest folder tested has 258 characters, so this leaves at least 21 for Levels() and
    // keeps the unsigned subtraction below from wrapping around.
    ASSERT_LT(base + 20, size_t(258));

    struct Case
    {
        size_t folderLength;  // of the folder holding the DLL, no trailing backslash
        // A folder of 258 with its backslash makes 259 characters and fits with the NUL; one of
        // 259 makes 260 and does not.
        bool trailingFits;
    } cases[] = {{258, true}, {259, false}, {400, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folderLength);
        const std::wstring sub = Levels(c.folderLength - base);
        ASSERT_EQ(c.folderLength, temp.Path().size() + 1 + sub.size());
        const std::wstring dll = temp.CopyFixture(L"KelHarnessProbe.dll", sub, L"KelHarnessProbe.dll");
        ASSERT_FALSE(dll.empty());
        // The prefix lifts the MAX_PATH limit of the loader, without which these paths could not
        // be opened.
        HMODULE h = LoadLibraryExW((L"\\\\?\\" + dll).c_str(), nullptr, 0);
        ASSERT_NE(nullptr, h) << GetLastError();

        GuardedPath buffer;
        KelGetModuleFolder(h, buffer.get(), TRUE);
        const std::wstring folder = temp.Path() + L"\\" + sub;
        std::wstring got = buffer.str();
        // The module may be reported with the prefix it was loaded through. It is taken off so
        // that either form compares equal to the plain folder.
        if (got.compare(0, 4, L"\\\\?\\") == 0)
            got.erase(0, 4);
        EXPECT_EQ(c.trailingFits ? folder + L"\\" : std::wstring(), got);
        EXPECT_TRUE(buffer.Intact());
        // Windows does not delete the file of a loaded DLL, so each copy is released before temp
        // cleans up at the end of the test.
        FreeLibrary(h);
    }
}

TEST(KelPlatformTest, LoaderMapsImageResources)
{
    EXPECT_EQ(TRUE, KelPlatformTest(1));
    EXPECT_EQ(FALSE, KelPlatformTest(0));
    EXPECT_EQ(FALSE, KelPlatformTest(2));
}
