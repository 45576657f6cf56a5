#include "KelTestHarness.h"

#include <vector>

KelSearchPlacesOverride::KelSearchPlacesOverride(const std::wstring& cwd, const std::wstring& pathFirst)
{
    if (!cwd.empty()) {
        std::vector<wchar_t> old(32768);
        const DWORD nOld = GetCurrentDirectoryW(static_cast<DWORD>(old.size()), old.data());
        m_oldDirectory.assign(old.data(), nOld);
        m_bDirectory = nOld != 0 && nOld < old.size() && SetCurrentDirectoryW(cwd.c_str());
        m_applied = m_bDirectory;
    }
    if (!pathFirst.empty()) {
        std::vector<wchar_t> old(32768);
        const DWORD nOld = GetEnvironmentVariableW(L"PATH", old.data(), static_cast<DWORD>(old.size()));
        m_oldPath.assign(old.data(), nOld < old.size() ? nOld : 0);
        m_bPath = nOld < old.size() && SetEnvironmentVariableW(L"PATH", (pathFirst + L";" + m_oldPath).c_str());
        m_applied = m_applied && m_bPath;
    }
}

KelSearchPlacesOverride::~KelSearchPlacesOverride()
{
    if (m_bDirectory) {
        SetCurrentDirectoryW(m_oldDirectory.c_str());
    }
    if (m_bPath) {
        SetEnvironmentVariableW(L"PATH", m_oldPath.c_str());
    }
}
