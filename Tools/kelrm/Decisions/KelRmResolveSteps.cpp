#include "Decisions/KelRmResolveSteps.h"

#include <KelResMgr.h>
#include <KelSystemToolsExtras.h>

namespace {

// The file the search tries for a culture, joined by the support library as the search joins it.
std::wstring CulturePath(const std::wstring& folder, const std::wstring& culture, const std::wstring& fileName)
{
    wchar_t buffer[KEL_MAX_PATH] = {};
    KelCombinePath(buffer, folder.c_str(), culture.c_str());
    KelCombinePath(buffer, buffer, fileName.c_str());
    return buffer;
}

}  // namespace

std::vector<KelRmCandidate> KelRmResolveCandidates(const std::vector<KelRmSearchStep>& order,
                                                   const std::wstring& folder, const std::wstring& fileName)
{
    std::vector<KelRmCandidate> candidates;
    for (const KelRmSearchStep& step : order)
        candidates.push_back(
            KelRmCandidate{step.rule, step.culture, CulturePath(folder, step.culture, fileName), false});
    candidates.push_back(KelRmCandidate{L"plain", L"", fileName, false});
    candidates.push_back(KelRmCandidate{L"trimmed", L"", KelRmTrimResDll(fileName), false});
    return candidates;
}

std::wstring KelRmTrimResDll(const std::wstring& name)
{
    CString trimmed(name.c_str());
    trimmed.TrimRight(L"Res.dll");
    return trimmed.GetString();
}
