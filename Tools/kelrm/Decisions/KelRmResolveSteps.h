// The files resolve probes, in the order the resource manager tries them:
// one per step of the culture search, then the plain file name and the name
// the last step trims it to, each in the application's folder and then the
// system folder, by full path. A module folder too long for the support
// library's path buffers ends the search after the culture steps. Plain data
// in and out, nothing probed here.
#pragma once

#include <string>
#include <vector>

struct KelRmSearchStep
{
    std::wstring rule;     // the rule's name: requested, ui, parent, ...
    std::wstring culture;  // its culture's name
};

struct KelRmCandidate
{
    std::wstring step;     // the rule, or plain / trimmed
    std::wstring culture;  // empty for the plain and trimmed names
    std::wstring path;
    bool found = false;  // filled in by whoever probes it
};

struct KelRmCandidateList
{
    std::vector<KelRmCandidate> candidates;
    // Set when a culture path did not fit the buffers: the manager then
    // reports this and never tries the plain or trimmed name.
    std::wstring stop;
};

// The check text the manager reports for a module folder too long for its
// path buffers.
extern const wchar_t kKelRmFolderTooLong[];

// appFolder and systemFolder as the manager finds them (empty when it finds
// none: that folder is skipped).
KelRmCandidateList KelRmResolveCandidates(const std::vector<KelRmSearchStep>& order, const std::wstring& folder,
                                          const std::wstring& fileName, const std::wstring& appFolder,
                                          const std::wstring& systemFolder);

// The set-of-characters trim the search applies for its last candidate,
// through the same string class: "CoreRes.dll" becomes "Cor", not "Core".
std::wstring KelRmTrimResDll(const std::wstring& name);
