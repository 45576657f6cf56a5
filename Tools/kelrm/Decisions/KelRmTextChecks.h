// The checks coverage makes, each under a name and at a level a team can
// change: the registry of names with their default levels, the settings
// (--check NAME=LEVEL, --ok NAME:KEY, a checks file, a table of lengths), and
// the checks of translated texts against their sources, decided on plain
// data (texts in, findings out). A finding names its check, so that a team
// can argue with one check without turning off the others.
#pragma once

#include "Decisions/KelRmResourceChecks.h"

#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

enum class KelRmCheckLevel
{
    Off,
    Warn,
    Error
};

struct KelRmCheckInfo
{
    const wchar_t* name;
    KelRmCheckLevel level;  // the default
    const wchar_t* what;    // one line for the help and the README's table
};

// Every check in the order the help lists them.
const std::vector<KelRmCheckInfo>& KelRmChecks();
// The check of that name; null when there is none.
const KelRmCheckInfo* KelRmFindCheck(const std::wstring& name);
const wchar_t* KelRmLevelName(KelRmCheckLevel level);

// What a team decided: levels other than the defaults, texts a check may
// pass over (by check and key: a string id in decimal or a text's context),
// and the longest a text may be (by key, in characters as shown).
struct KelRmCheckSettings
{
    std::map<std::wstring, KelRmCheckLevel> levels;
    std::set<std::pair<std::wstring, std::wstring>> ok;
    std::map<std::wstring, size_t> maxLength;

    KelRmCheckLevel Level(const std::wstring& check) const;
    // True when the check reports at all.
    bool On(const std::wstring& check) const { return Level(check) != KelRmCheckLevel::Off; }
    bool IsOk(const std::wstring& check, const std::wstring& key) const;
    // A level for the check unless one was set already (options that stand
    // for a level, such as --untranslated, give way to an explicit --check).
    void Default(const std::wstring& check, KelRmCheckLevel level);

    // "NAME=LEVEL", "NAME:KEY", "KEY=N"; origin names the option or the file
    // and line in the error (KelRmToolError) for an unknown name or level.
    void SetLevel(const std::wstring& item, const std::wstring& origin);
    void AddOk(const std::wstring& item, const std::wstring& origin);
    void AddMaxLength(const std::wstring& item, const std::wstring& origin);
};

// The checks file coverage reads from the folder of the culture folders.
const wchar_t* const kKelRmChecksFileName = L"kelrm-checks.txt";

// A checks file: one setting a line, '#' starts a comment, blank lines are
// skipped:
//   punctuation = error
//   ok untranslated:1017
//   max-length 1003 = 40
// Settings read later override those read earlier. file names the file in errors.
void KelRmReadChecksText(const std::wstring& text, const std::wstring& file, KelRmCheckSettings& settings);

// A table of lengths: one "KEY = N" a line ('#' starts a comment), as a
// team keeps the limits of its texts (a field of a fixed width, a status
// bar, a protocol). file names the file in errors.
void KelRmReadMaxLengthText(const std::wstring& text, const std::wstring& file, KelRmCheckSettings& settings);

// One translated text with its source: key is a string id in decimal or a
// context ("dialog 100 control 1004"). Dialog texts are left to the layout
// check for their length; menu texts are checked without their accelerator
// part.
struct KelRmTextPair
{
    std::wstring key;
    std::wstring source;
    std::wstring target;
    bool dialog = false;
    bool menu = false;
};

// The checks of texts against their sources for one culture ("ru-RU"):
// punctuation, whitespace, newlines, doublespace, script, zerowidth and
// length for each text, inconsistent and reused across them. A target that
// is empty or the source itself is checked by other checks (empty,
// untranslated) and not here. Every check runs; levels are applied after.
std::vector<KelRmResourceFinding> KelRmCheckTextPairs(const std::vector<KelRmTextPair>& pairs,
                                                      const std::wstring& culture,
                                                      const std::map<std::wstring, size_t>& maxLength = {});

// The top-level hotkeys of a menu bar against the Alt+letter keys of the
// module's accelerator tables: Alt with the letter of a menu's hotkey runs
// the accelerator's command instead of opening the menu. texts are the
// translation's (named by the reference's contexts), altKeys the upper-case
// letters or digits an accelerator takes with Alt alone.
std::vector<KelRmResourceFinding> KelRmCheckMenuAccelerators(const std::vector<KelRmResourceText>& texts,
                                                             const std::wstring& altKeys);

// The Alt+key letters of an accelerator table resource (RT_ACCELERATOR):
// entries of flags, key, command and padding, 8 bytes each.
std::wstring KelRmAcceleratorAltKeys(const unsigned char* data, size_t size);

struct KelRmCheckedFinding
{
    std::wstring check;
    std::wstring where;
    std::wstring what;
    KelRmCheckLevel level = KelRmCheckLevel::Error;
};

// The findings at the levels of settings, without those of checks turned
// off and those --ok names.
std::vector<KelRmCheckedFinding> KelRmApplyLevels(const std::vector<KelRmResourceFinding>& findings,
                                                  const KelRmCheckSettings& settings);
