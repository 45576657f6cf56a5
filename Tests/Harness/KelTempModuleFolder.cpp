#include "KelTestHarness.h"

#include <atomic>

namespace {

// Long paths only work through the "\\?\" form, which wants backslashes and
// no relative parts.
std::wstring Extended(const std::wstring& path)
{
    if (path.compare(0, 4, L"\\\\?\\") == 0)
        return path;
    if (path.compare(0, 2, L"\\\\") == 0)
        return L"\\\\?\\UNC\\" + path.substr(2);
    return L"\\\\?\\" + path;
}

bool MakeFolders(const std::wstring& path)
{
    const std::wstring extended = Extended(path);
    // Create each level after the "\\?\C:\" part in turn.
    for (size_t pos = extended.find(L'\\', 7); pos != std::wstring::npos; pos = extended.find(L'\\', pos + 1)) {
        const std::wstring level = extended.substr(0, pos);
        if (!CreateDirectoryW(level.c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS)
            return false;
    }
    return CreateDirectoryW(extended.c_str(), nullptr) || GetLastError() == ERROR_ALREADY_EXISTS;
}

void RemoveTree(const std::wstring& extended)
{
    WIN32_FIND_DATAW data;
    HANDLE find = FindFirstFileW((extended + L"\\*").c_str(), &data);
    if (find != INVALID_HANDLE_VALUE) {
        do {
            const std::wstring name = data.cFileName;
            if (name == L"." || name == L"..")
                continue;
            const std::wstring child = extended + L"\\" + name;
            if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
                RemoveTree(child);
            } else {
                SetFileAttributesW(child.c_str(), FILE_ATTRIBUTE_NORMAL);
                DeleteFileW(child.c_str());
            }
        } while (FindNextFileW(find, &data));
        FindClose(find);
    }
    RemoveDirectoryW(extended.c_str());
}

std::wstring Join(const std::wstring& folder, const std::wstring& sub)
{
    if (sub.empty())
        return folder;
    std::wstring path = folder + L"\\" + sub;
    for (wchar_t& c : path) {
        if (c == L'/')
            c = L'\\';
    }
    return path;
}

}  // namespace

KelTempModuleFolder::KelTempModuleFolder()
{
    static std::atomic<unsigned> s_counter(0);
    wchar_t temp[MAX_PATH + 1] = {};
    const DWORD n = GetTempPathW(MAX_PATH + 1, temp);
    if (n == 0 || n > MAX_PATH)
        return;
    std::wstring base(temp);
    while (!base.empty() && base.back() == L'\\')
        base.pop_back();
    base += L"\\KelRmTests";
    const std::wstring path = base + L"\\" + std::to_wstring(GetCurrentProcessId()) + L"-" +
                              std::to_wstring(GetTickCount()) + L"-" + std::to_wstring(++s_counter);
    RemoveTree(Extended(path));
    // Another test process may remove the empty common parent between our
    // creating it and creating our folder in it: try again.
    for (int attempt = 0; attempt < 50; ++attempt) {
        if (MakeFolders(path)) {
            m_path = path;
            return;
        }
        Sleep(1);
    }
}

KelTempModuleFolder::KelTempModuleFolder(std::initializer_list<const wchar_t*> cultures) : KelTempModuleFolder()
{
    for (const wchar_t* culture : cultures)
        AddFolder(culture);
}

KelTempModuleFolder::~KelTempModuleFolder()
{
    if (m_path.empty())
        return;
    RemoveTree(Extended(m_path));
    // The common parent goes with the last folder in it.
    const size_t sep = m_path.find_last_of(L'\\');
    RemoveDirectoryW(Extended(m_path.substr(0, sep)).c_str());
}

std::wstring KelTempModuleFolder::AddFolder(const std::wstring& sub)
{
    if (m_path.empty())
        return std::wstring();
    const std::wstring path = Join(m_path, sub);
    return MakeFolders(path) ? path : std::wstring();
}

std::wstring KelTempModuleFolder::CopyFixture(const std::wstring& fixture, const std::wstring& sub,
                                              const std::wstring& name)
{
    if (m_path.empty())
        return std::wstring();
    const bool absolute = fixture.size() > 1 && (fixture[1] == L':' || fixture.compare(0, 2, L"\\\\") == 0);
    const std::wstring source = absolute ? fixture : KelFixturePath(fixture);
    const std::wstring folder = sub.empty() ? m_path : AddFolder(sub);
    if (folder.empty())
        return std::wstring();
    const std::wstring target = folder + L"\\" + name;
    if (!CopyFileW(Extended(source).c_str(), Extended(target).c_str(), FALSE))
        return std::wstring();
    return target;
}
