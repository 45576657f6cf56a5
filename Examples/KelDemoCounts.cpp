// A message that counts, in the plural rules of the culture that served it.
#include "KelDemoCounts.h"

#include <KelResMgrC.hpp>

#include <windows.h>

namespace {

// The string id of the count message in KelDemoCountsRes.dll.
const unsigned kIdFiles = 1;

std::wstring OwnFolder()
{
    HMODULE hSelf = nullptr;
    GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                       reinterpret_cast<LPCWSTR>(&KelDemoCounts), &hSelf);
    wchar_t path[MAX_PATH] = {};
    GetModuleFileNameW(hSelf, path, MAX_PATH);
    std::wstring folder = path;
    return folder.substr(0, folder.find_last_of(L'\\'));
}

}  // namespace

std::wstring KelDemoCounts(const wchar_t* pszCulture)
{
    const std::wstring key = std::wstring(L"KelDemoCounts.") + pszCulture;
    if (!KelRmC_Register(key.c_str(), OwnFolder().c_str(), L"KelDemoCounts", pszCulture))
        return L"(not registered)";
    std::wstring line;
    for (int count : {1, 2, 5, 22, 0}) {
        if (!line.empty())
            line += L", ";
        line += KelRmC::Message(key.c_str(), kIdFiles, {{L"count", count}});
    }
    KelRmC_Unregister(key.c_str());
    return line;
}
