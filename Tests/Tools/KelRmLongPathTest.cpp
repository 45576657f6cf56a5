// Paths of any length the platform allows: every command reads and writes
// under folders far longer than MAX_PATH, leaves no temporary file behind,
// and where the platform itself refuses a path ends in exit code 2 naming it.
#include "KelRmToolRun.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

namespace {

std::wstring Extended(const std::wstring& path)
{
    return L"\\\\?\\" + path;
}

// Creates every level of folder (each one in the extended form).
bool MakeDeepFolder(const std::wstring& folder)
{
    // The search starts at index 3 to step over a root such as "C:\". For C:\a\b the first cut is
    // at 4, which creates C:\a, and the last level is left to the return line. Results are ignored
    // here because upper levels may exist already; a real failure shows at the last level.
    for (size_t cut = folder.find(L'\\', 3); cut != std::wstring::npos; cut = folder.find(L'\\', cut + 1))
        CreateDirectoryW(Extended(folder.substr(0, cut)).c_str(), nullptr);
    // A folder that is already there counts as made, so the function can be called again for a
    // deeper folder under the same path.
    return CreateDirectoryW(Extended(folder).c_str(), nullptr) || GetLastError() == ERROR_ALREADY_EXISTS;
}

// Removes folder and everything in it, at any depth.
void RemoveTree(const std::wstring& folder)
{
    WIN32_FIND_DATAW data;
    // A folder that was never created gives INVALID_HANDLE_VALUE, and the call then ends without
    // effect, so a test may stop before it made anything.
    HANDLE find = FindFirstFileW(Extended(folder + L"\\*").c_str(), &data);
    if (find != INVALID_HANDLE_VALUE) {
        do {
            std::wstring name = data.cFileName;
            if (name == L"." || name == L"..")
                continue;
            std::wstring path = folder + L"\\" + name;
            if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
                RemoveTree(path);
            else
                DeleteFileW(Extended(path).c_str());
        } while (FindNextFileW(find, &data));
        // The search handle must be closed before the folder is removed, since an open one keeps
        // the folder in place.
        FindClose(find);
    }
    RemoveDirectoryW(Extended(folder).c_str());
}

// Lists files and folders directly in folder, not deeper. The result is empty both for an empty
// folder and for one that cannot be opened, so callers make sure first that the folder exists.
std::vector<std::wstring> NamesIn(const std::wstring& folder)
{
    std::vector<std::wstring> names;
    WIN32_FIND_DATAW data;
    HANDLE find = FindFirstFileW(Extended(folder + L"\\*").c_str(), &data);
    if (find == INVALID_HANDLE_VALUE)
        return names;
    do {
        std::wstring name = data.cFileName;
        if (name != L"." && name != L"..")
            names.push_back(name);
    } while (FindNextFileW(find, &data));
    FindClose(find);
    return names;
}

// A folder of exactly length characters under base, in levels of at most 60.
std::wstring FolderOfLength(const std::wstring& base, size_t length)
{
    std::wstring folder = base;
    wchar_t letter = L'a';
    while (folder.size() < length) {
        // One character goes to the backslash. From 50 to 200 characters the levels are 60, 60 and
        // 27: 50 + 61 + 61 + 28. With room for 61, a level of 60 would leave only a bare
        // backslash, so 50 is taken and 10 follow. A base already longer than length comes back
        // unchanged.
        size_t room = length - folder.size() - 1;
        // No level of one character at the end: keep every level a real name.
        size_t level = room > 60 ? (room - 60 < 2 ? 50 : 60) : room;
        folder += L"\\" + std::wstring(level, letter);
        letter = letter == L'z' ? L'a' : static_cast<wchar_t>(letter + 1);
    }
    return folder;
}

class KelRmLongPaths : public ::testing::Test
{
protected:
    // Runs before m_temp is destroyed, and also after a failed ASSERT, so the long tree is gone by
    // the time the temporary folder itself is cleaned up.
    void TearDown() override { RemoveTree(m_temp.Path() + L"\\long"); }
    TempFolder m_temp;
};

TEST_F(KelRmLongPaths, EveryCommandReadsAndWritesUnderLongFolders)
{
    // MAX_PATH is 260 including the terminating null, so 200 still fits with the file names added,
    // while 260 is the first length that does not.
    for (size_t length : {200u, 260u, 300u, 1000u}) {
        const std::wstring folder = FolderOfLength(m_temp.Path() + L"\\long", length);
        SCOPED_TRACE(std::to_string(length) + " characters");
        ASSERT_EQ(folder.size(), length);
        ASSERT_TRUE(MakeDeepFolder(folder)) << Narrow(folder);
        const std::wstring pseudo = folder + L"\\PseudoRes.dll";
        const std::wstring po = folder + L"\\de-DE.po";
        const std::wstring xliff = folder + L"\\de-DE.xlf";
        const std::wstring imported = folder + L"\\de-DE\\DemoRes.dll";
        ASSERT_TRUE(MakeDeepFolder(folder + L"\\de-DE"));

        // The later commands read this output, so a failure here ends the test; strings and texts
        // leave nothing behind that others need and are only expected to succeed.
        ToolRun run = RunKelrm({L"pseudo", Fixture(L"Dialogs.dll"), L"--out", pseudo});
        ASSERT_EQ(run.exitCode, 0u) << Narrow(run.err);
        run = RunKelrm({L"strings", pseudo});
        EXPECT_EQ(run.exitCode, 0u) << Narrow(run.err);
        EXPECT_TRUE(Contains(run.out, L"[")) << Narrow(run.out);
        run = RunKelrm({L"texts", pseudo});
        EXPECT_EQ(run.exitCode, 0u) << Narrow(run.err);
        run = RunKelrm({L"export", pseudo, L"--translation", pseudo, L"--language", L"de-DE", L"--po", L"--out", po});
        ASSERT_EQ(run.exitCode, 0u) << Narrow(run.err);
        run = RunKelrm(
            {L"export", pseudo, L"--translation", pseudo, L"--language", L"de-DE", L"--xliff", L"--out", xliff});
        ASSERT_EQ(run.exitCode, 0u) << Narrow(run.err);
        run = RunKelrm({L"import", po, L"--template", pseudo, L"--out", imported});
        ASSERT_EQ(run.exitCode, 0u) << Narrow(run.err);
        // Writes over the DLL of the first import, so the diff below judges the XLIFF result.
        run = RunKelrm({L"import", xliff, L"--template", pseudo, L"--out", imported});
        ASSERT_EQ(run.exitCode, 0u) << Narrow(run.err);
        // The exports took the pseudo DLL as its own translation, so importing them must give back
        // the same texts and diff must end in 0.
        run = RunKelrm({L"diff", pseudo, imported});
        EXPECT_EQ(run.exitCode, 0u) << Narrow(run.out) << Narrow(run.err);
        // Exit code 1 is accepted because it reports findings about the translation; here it only
        // matters that the files under the long path are found and read.
        run = RunKelrm({L"coverage", L"--folder", folder, L"--base", L"Demo", L"--reference", L"de-DE"});
        EXPECT_LE(run.exitCode, 1u) << Narrow(run.err);
        EXPECT_FALSE(Contains(run.err, L"not found")) << Narrow(run.err);

        for (const std::wstring& name : NamesIn(folder))
            EXPECT_NE(name.substr(0, 3), L"krm") << "a temporary file left behind";
    }
}

TEST_F(KelRmLongPaths, APathThePlatformRefusesIsExitTwoNamingIt)
{
    // No file system here takes a single name of 300 characters.
    const std::wstring folder = m_temp.Path() + L"\\long";
    ASSERT_TRUE(MakeDeepFolder(folder));
    // The folder exists and is short, so the refusal can come only from the last name; the
    // extended form does not lift the limit on a single name.
    const std::wstring out = folder + L"\\" + std::wstring(300, L'n') + L".dll";
    ToolRun run = RunKelrm({L"pseudo", Fixture(L"Dialogs.dll"), L"--out", out});
    EXPECT_EQ(run.exitCode, 2u) << Narrow(run.err);
    EXPECT_TRUE(Contains(run.err, out)) << Narrow(run.err);
    run = RunKelrm({L"strings", out});
    EXPECT_EQ(run.exitCode, 2u);
    EXPECT_TRUE(Contains(run.err, out)) << Narrow(run.err);
    // Neither the refused output nor a temporary file may remain, so the folder must be as empty
    // as when it was made.
    EXPECT_TRUE(NamesIn(folder).empty()) << "a temporary file left behind";
}

}  // namespace
