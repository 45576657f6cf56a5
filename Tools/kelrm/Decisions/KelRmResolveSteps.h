// The files resolve probes, in the order the resource manager tries them:
// one per step of the culture search, then the system's DLL search with the
// plain file name and with the name the last step trims it to. Plain data in
// and out, nothing probed here.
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
    std::wstring culture;  // empty for the system search
    std::wstring path;
    bool found = false;  // filled in by whoever probes it
};

std::vector<KelRmCandidate> KelRmResolveCandidates(const std::vector<KelRmSearchStep>& order,
                                                   const std::wstring& folder, const std::wstring& fileName);

// The set-of-characters trim the search applies for its last candidate,
// through the same string class: "CoreRes.dll" becomes "Cor", not "Core".
std::wstring KelRmTrimResDll(const std::wstring& name);
