// What diff reports between two builds: each id added, removed or changed,
// and which cultures the two sets of folders share. Plain data in and out,
// nothing read here.
#pragma once

#include "Image/KelRmStringTable.h"

#include <string>
#include <utility>
#include <vector>

struct KelRmStringChange
{
    enum class Kind
    {
        Added,
        Removed,
        Changed
    };
    Kind kind = Kind::Changed;
    UINT id = 0;
    std::wstring oldText;  // empty when added
    std::wstring newText;  // empty when removed
    std::wstring context;  // a text of a dialog, a menu, ...: its context (id is then 0)
};

// "added", "removed", "changed": the words the table and the JSON use.
const wchar_t* KelRmChangeName(KelRmStringChange::Kind kind);

// Every difference, sorted by id; an equal text is no change.
std::vector<KelRmStringChange> KelRmCompareStrings(const KelRmStringMap& before, const KelRmStringMap& after);

struct KelRmResourceText;

// The same for the texts of dialogs, menus, version resources and message
// tables, matched by context (after's named after before's structure), in
// before's order, then what after adds.
std::vector<KelRmStringChange> KelRmCompareTexts(const std::vector<KelRmResourceText>& before,
                                                 const std::vector<KelRmResourceText>& after);

struct KelRmCulturePairing
{
    std::vector<std::pair<size_t, size_t>> both;  // (index in before, index in after), in before's order
    std::vector<size_t> removed;                  // indexes in before with no culture of that name after
    std::vector<size_t> added;                    // indexes in after with none before
};

// Cultures are paired by name, without regard to case.
KelRmCulturePairing KelRmPairCultures(const std::vector<std::wstring>& before, const std::vector<std::wstring>& after);
