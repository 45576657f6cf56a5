// The test harness shared by every suite: observers for what the library
// reports and shows, and scoped worlds (registry key, UI culture, module
// folder) that a test owns and that are gone when it ends.
//
// Every observer is RAII: it takes effect in its constructor and is undone in
// its destructor. Observers of one kind do not nest across threads; tests run
// one per process, so a test may simply declare what it needs:
//
//     KelCheckRecorder checks;
//     KelMessageBoxCapture boxes;            // MessageBoxW of KelResMgr.dll
//     KelUiCultureOverride ui(L"de-DE");
//     KelTempModuleFolder folder({L"de-DE", L"en-US"});
//     folder.CopyFixture(L"fixtures\\de-DE\\CoreRes.dll", L"de-DE", L"CoreRes.dll");
//     ...
//     EXPECT_EQ(1u, checks.Count(L"Resource dll not found."));
//     ASSERT_EQ(1u, boxes.Count());
//     EXPECT_EQ(L"CoreRes.dll not found.", boxes.Boxes()[0].text);
#pragma once

#include <KelImportPatch.h>
#include <KelSupportLib.h>
#include <KelSystemToolsExtras.h>

#include <gtest/gtest.h>

#include <cstddef>
#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

// --- Where things are -----------------------------------------------------

// The folder of the running test exe, without a trailing backslash. Built
// DLLs and fixtures lie in it (fixtures in subfolders).
std::wstring KelTestExeFolder();
// A built fixture: pszRelative ('/' or '\') below the exe folder.
std::wstring KelFixturePath(const std::wstring& relative);
// Whether a file exists.
bool KelFileExists(const std::wstring& path);

// --- Checks ---------------------------------------------------------------

struct KelRecordedCheck
{
    std::wstring source;  // source path without extension, as reported
    int line;
    std::wstring text;
    int category;
};

// Records every KelAssertReport while it lives and answers "no break".
class KelCheckRecorder
{
public:
    KelCheckRecorder();
    ~KelCheckRecorder();
    KelCheckRecorder(const KelCheckRecorder&) = delete;
    KelCheckRecorder& operator=(const KelCheckRecorder&) = delete;

    const std::vector<KelRecordedCheck>& Checks() const { return m_checks; }
    size_t Count() const { return m_checks.size(); }
    // Checks whose text is exactly text.
    size_t Count(const std::wstring& text) const;
    // The first check with exactly this text, or null.
    const KelRecordedCheck* Find(const std::wstring& text) const;
    bool Has(const std::wstring& text) const { return Find(text) != nullptr; }
    void Clear() { m_checks.clear(); }
    // Every check on a line of its own ("source(line) [category]: text"), for
    // failure messages.
    std::string Describe() const;

private:
    static BOOL Handler(void* pContext, const wchar_t* pszSource, int nLine, const wchar_t* pszCheck, int nCategory);
    std::vector<KelRecordedCheck> m_checks;
};

// --- Import-table patches -------------------------------------------------

// The harness's name for the shared patch (Common/ImportPatch): while it
// lives, one module's calls to one imported function go to a replacement.
typedef KelImportPatch KelIatPatch;

// The module a capture attaches to: a loaded module's file name.
HMODULE KelFindLoadedModule(const wchar_t* pszModule);

struct KelCapturedBox
{
    HWND owner;
    std::wstring text;
    std::wstring caption;
    UINT style;
};

// Captures MessageBoxW calls made by one module (default KelResMgr.dll): each
// is recorded and answered IDOK, and nothing is shown.
class KelMessageBoxCapture
{
public:
    explicit KelMessageBoxCapture(const wchar_t* pszModule = L"KelResMgr.dll");
    explicit KelMessageBoxCapture(HMODULE hModule);
    ~KelMessageBoxCapture();
    KelMessageBoxCapture(const KelMessageBoxCapture&) = delete;
    KelMessageBoxCapture& operator=(const KelMessageBoxCapture&) = delete;

    bool Installed() const { return m_patch && m_patch->Installed(); }
    const std::vector<KelCapturedBox>& Boxes() const { return m_boxes; }
    size_t Count() const { return m_boxes.size(); }
    void Clear() { m_boxes.clear(); }

private:
    static int WINAPI Replacement(HWND hWnd, LPCWSTR pszText, LPCWSTR pszCaption, UINT uType);
    std::unique_ptr<KelIatPatch> m_patch;
    std::vector<KelCapturedBox> m_boxes;
    KelMessageBoxCapture* m_previous = nullptr;
};

// While one lives, the support library sees the desktop as it is (under
// Wine's null graphics driver: one nobody can see, where it shows no box).
// Otherwise every suite runs as on a screen, so that boxes reach
// MessageBoxW, where KelMessageBoxCapture observes them.
class KelScreenlessDesktop
{
public:
    KelScreenlessDesktop();
    ~KelScreenlessDesktop();
    KelScreenlessDesktop(const KelScreenlessDesktop&) = delete;
    KelScreenlessDesktop& operator=(const KelScreenlessDesktop&) = delete;
};

struct KelRecordedLoad
{
    std::wstring path;  // as passed
    DWORD flags;        // LoadLibraryExW's flags; 0 for LoadLibraryW
    bool ex;            // through LoadLibraryExW
    HMODULE result;
};

// Records the LoadLibraryExW, LoadLibraryW and FreeLibrary calls of one
// module (default KelResMgr.dll); the real functions are still called.
class KelLoaderRecorder
{
public:
    explicit KelLoaderRecorder(const wchar_t* pszModule = L"KelResMgr.dll");
    explicit KelLoaderRecorder(HMODULE hModule);
    ~KelLoaderRecorder();
    KelLoaderRecorder(const KelLoaderRecorder&) = delete;
    KelLoaderRecorder& operator=(const KelLoaderRecorder&) = delete;

    // True when at least one of the three functions is imported and patched.
    bool Installed() const;
    const std::vector<KelRecordedLoad>& Loads() const { return m_loads; }
    // The handles passed to FreeLibrary, in order.
    const std::vector<HMODULE>& Frees() const { return m_frees; }
    // How often h was passed to FreeLibrary.
    int FreeCount(HMODULE h) const;
    // Successful loads of each handle not balanced by a FreeLibrary, added up.
    int Outstanding() const;
    // The paths passed, in order.
    std::vector<std::wstring> Paths() const;
    void Clear();

private:
    void Attach(HMODULE hModule);
    static HMODULE WINAPI LoadLibraryExWReplacement(LPCWSTR pszPath, HANDLE hFile, DWORD dwFlags);
    static HMODULE WINAPI LoadLibraryWReplacement(LPCWSTR pszPath);
    static BOOL WINAPI FreeLibraryReplacement(HMODULE hModule);
    std::unique_ptr<KelIatPatch> m_loadEx, m_load, m_free;
    std::vector<KelRecordedLoad> m_loads;
    std::vector<HMODULE> m_frees;
    KelLoaderRecorder* m_previous = nullptr;
};

// --- Scoped worlds --------------------------------------------------------

// A fresh key HKCU\Software\KelResMgrTests\<name> (any old one of that name
// deleted first), deleted with its whole tree on destruction. The default
// name is that of the running test ("Suite.Test").
class KelScopedRegistryKey
{
public:
    KelScopedRegistryKey();
    explicit KelScopedRegistryKey(const std::wstring& name);
    ~KelScopedRegistryKey();
    KelScopedRegistryKey(const KelScopedRegistryKey&) = delete;
    KelScopedRegistryKey& operator=(const KelScopedRegistryKey&) = delete;

    // The open key (all access), null when it could not be created.
    HKEY Get() const { return m_key; }
    // Its path below HKEY_CURRENT_USER, "Software\KelResMgrTests\<name>".
    const std::wstring& Path() const { return m_path; }

private:
    void Create(const std::wstring& name);
    HKEY m_key = nullptr;
    std::wstring m_path;
};

// A fixture whose every test gets its own fresh key (made in SetUp, deleted
// in TearDown).
class KelRegistryKeyTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;
    HKEY Key() const { return m_key->Get(); }
    const std::wstring& KeyPath() const { return m_key->Path(); }

private:
    std::unique_ptr<KelScopedRegistryKey> m_key;
};

// Where a planted DLL could be found by a search that is not the module's:
// cwd becomes the current directory and pathFirst goes first on PATH (either
// left as it is when empty). Both are back on destruction, also when an
// assertion ends the test early.
class KelSearchPlacesOverride
{
public:
    KelSearchPlacesOverride(const std::wstring& cwd, const std::wstring& pathFirst);
    ~KelSearchPlacesOverride();
    KelSearchPlacesOverride(const KelSearchPlacesOverride&) = delete;
    KelSearchPlacesOverride& operator=(const KelSearchPlacesOverride&) = delete;

    bool Applied() const { return m_applied; }

private:
    std::wstring m_oldDirectory;
    std::wstring m_oldPath;
    bool m_bDirectory = false;
    bool m_bPath = false;
    bool m_applied = true;
};

// Sets the support library's UI-culture override; the override in effect
// before (or none) is back on destruction.
class KelUiCultureOverride
{
public:
    explicit KelUiCultureOverride(const wchar_t* pszCulture);
    ~KelUiCultureOverride();
    KelUiCultureOverride(const KelUiCultureOverride&) = delete;
    KelUiCultureOverride& operator=(const KelUiCultureOverride&) = delete;

    bool Applied() const { return m_applied; }

private:
    std::wstring m_previous;
    bool m_hadPrevious = false;
    bool m_applied = false;
};

// Sets the support library's list of preferred UI languages, so that a
// search does not depend on the languages of the machine; the user's list is
// back on destruction.
class KelPreferredUiCulturesOverride
{
public:
    explicit KelPreferredUiCulturesOverride(std::initializer_list<const wchar_t*> cultures);
    ~KelPreferredUiCulturesOverride();
    KelPreferredUiCulturesOverride(const KelPreferredUiCulturesOverride&) = delete;
    KelPreferredUiCulturesOverride& operator=(const KelPreferredUiCulturesOverride&) = delete;

    bool Applied() const { return m_applied; }

private:
    bool m_applied = false;
};

// A fresh folder under the temp folder, with culture subfolders, removed with
// everything in it on destruction. Files are created and removed through
// "\\?\" paths, so folders past MAX_PATH work too.
class KelTempModuleFolder
{
public:
    KelTempModuleFolder();
    explicit KelTempModuleFolder(std::initializer_list<const wchar_t*> cultures);
    ~KelTempModuleFolder();
    KelTempModuleFolder(const KelTempModuleFolder&) = delete;
    KelTempModuleFolder& operator=(const KelTempModuleFolder&) = delete;

    // The folder, without a trailing backslash; empty when it could not be made.
    const std::wstring& Path() const { return m_path; }
    // Creates <folder>\<sub> (sub may have several levels); returns its path,
    // empty on failure.
    std::wstring AddFolder(const std::wstring& sub);
    // Copies a built fixture (relative to the exe folder, or absolute) to
    // <folder>\<sub>\<name>, creating <sub>; an empty sub copies into the
    // folder itself. Returns the copy's path, empty on failure.
    std::wstring CopyFixture(const std::wstring& fixture, const std::wstring& sub, const std::wstring& name);

private:
    std::wstring m_path;
};

// Readable wide text in gtest messages.
std::string KelNarrow(const std::wstring& text);
