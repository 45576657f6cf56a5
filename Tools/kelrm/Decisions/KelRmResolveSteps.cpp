/*
 * Works out the full paths a search for a resource DLL would try, without touching the disk.
 * KelRmResolveCandidates takes the culture steps first, through CulturePath, and goes on to the
 * plain and trimmed names only if all those paths fitted the buffer. A path that does not fit is
 * still listed, as are the culture steps after it.
 */
#include "Decisions/KelRmResolveSteps.h"

#include <KelResMgr.h>
#include <KelSystemToolsExtras.h>

// The extern declaration in the header gives this constant external linkage; a const at namespace
// scope would otherwise be local to this file.
const wchar_t kKelRmFolderTooLong[] = L"Module folder does not fit the path buffers.";

namespace {

bool EndsInSeparator(const std::wstring& text)
{
    return !text.empty() && (text.back() == L'\\' || text.back() == L'/');
}

std::wstring Join(const std::wstring& folder, const std::wstring& name)
{
    return EndsInSeparator(folder) ? folder + name : folder + L"\\" + name;
}

// The file the search tries for a culture, joined by the support library as
// the search joins it; a path the support library's buffers cannot hold comes
// back empty there, and the search then joins it itself and sets *pbTooLong.
std::wstring CulturePath(const std::wstring& folder, const std::wstring& culture, const std::wstring& fileName,
                         bool* pbTooLong)
{
    wchar_t buffer[KEL_MAX_PATH] = {};
    KelCombinePath(buffer, folder.c_str(), culture.c_str());
    // An empty buffer means failure only if there was something to join: with folder and culture
    // both empty, the file name is still combined.
    if (buffer[0] != 0 || (folder.empty() && culture.empty())) {
        KelCombinePath(buffer, buffer, fileName.c_str());
        buffer[KEL_MAX_PATH - 1] = 0;
        if (buffer[0] != 0 || folder.empty())
            return buffer;
    }
    *pbTooLong = true;
    return Join(folder, culture) + L"\\" + fileName;
}

}  // namespace

KelRmCandidateList KelRmResolveCandidates(const std::vector<KelRmSearchStep>& order, const std::wstring& folder,
                                          const std::wstring& fileName, const std::wstring& appFolder,
                                          const std::wstring& systemFolder)
{
    KelRmCandidateList list;
    bool bTooLong = false;
    for (const KelRmSearchStep& step : order)
        list.candidates.push_back(
            KelRmCandidate{step.rule, step.culture, CulturePath(folder, step.culture, fileName, &bTooLong), false});
    if (bTooLong) {
        list.stop = kKelRmFolderTooLong;
        return list;
    }
    const std::wstring trimmed = KelRmTrimResDll(fileName);
    // For CoreRes.dll the order is CoreRes.dll in the application folder, then in the system
    // folder, then Cor in each.
    for (const auto& name : {std::make_pair(L"plain", fileName), std::make_pair(L"trimmed", trimmed)}) {
        // A name made up wholly of trimmed characters, such as Res.dll, is trimmed to nothing and
        // would leave just the folder as a path.
        if (name.second.empty())
            continue;
        for (const std::wstring* dir : {&appFolder, &systemFolder}) {
            if (!dir->empty())
                list.candidates.push_back(KelRmCandidate{name.first, L"", Join(*dir, name.second), false});
        }
    }
    return list;
}

std::wstring KelRmTrimResDll(const std::wstring& name)
{
    CString trimmed(name.c_str());
    // TrimRight takes its argument as a set of characters and cuts from the end while the last one
    // is in it, with regard to case: Models.dll becomes Mo.
    trimmed.TrimRight(L"Res.dll");
    return trimmed.GetString();
}
