// The texts a person reads in the resources of a DLL, beside its string
// tables: dialogs, menus, version texts and message tables. Each text has a
// context that names it stably across rounds of translation ("dialog 100
// control 1004", "menu 200 item 40001", "version FileDescription",
// "message 0x1001"), computed from the reference's structure, never from a
// translation; the same walk finds a text for reading and for replacing it,
// so the two cannot disagree.
#pragma once

#include "Image/KelRmResourceBytes.h"
#include "Image/KelRmResourceKinds.h"
#include "Image/KelRmResourceWriter.h"
#include "Image/KelRmSourceRecord.h"
#include "Image/KelRmStringTable.h"

#include <map>
#include <string>
#include <vector>

struct KelRmResourceText
{
    std::wstring context;
    // Where the text is in the resource's structure, whatever its texts:
    // "caption", "#3" (the third control), "0/3" (the fourth item of the first
    // popup), a version table and value, a message id.
    std::wstring position;
    // The group the text belongs to ("dialog 100") and what that group is:
    // its kind's groupType ("x-dialog", "x-menu", ...).
    std::wstring group;
    std::wstring groupType;
    std::wstring resname;  // the resource's name or number
    // What the text is: "caption", "button", "checkbox", "radio", "groupbox",
    // "label", "edit", "combobox", "menuitem", "popupmenu", "versionvalue",
    // "message", or "x-<class>" for a control of another class.
    std::wstring restype;
    std::wstring text;
    // Texts of one scope (a dialog, a level of a menu) need distinct hotkeys;
    // empty for texts that take none (edits, statics with SS_NOPREFIX,
    // versions, messages).
    std::wstring hotkeyScope;
    // Named by its place (a path, "control #3") rather than by an id of its
    // own: only such a name is taken from the reference's text at that place.
    bool byPlace = false;
    // Dialog texts: the place in dialog units and the dialog's font.
    bool hasCoord = false;
    short x = 0, y = 0, cx = 0, cy = 0;
    std::wstring fontName;
    WORD fontSize = 0;
};

// True for the resource types whose kind has a text walk (every kind but
// the string tables).
bool KelRmHasTexts(const KelRmResourceKey& type);

// Every non-empty text of the entry, in the resource's order; none for a
// type without texts. ANSI message entries are decoded with the code page
// of the entry's language. Throws KelRmToolError{"", reason} on damaged data.
// With a reference (the same resource of the reference DLL), a text at a
// place the reference has a text at takes the reference's context: a menu
// item named by its path keeps its name when the path is translated.
std::vector<KelRmResourceText> KelRmTextsOf(const KelRmResourceEntry& entry,
                                            const KelRmResourceEntry* reference = nullptr);

// The entry's data with the texts whose context is in texts replaced;
// everything else (ids, styles, flags, positions, sizes, every other byte)
// stays. Returns the contexts it replaced through replaced when not null.
// reference names the texts as KelRmTextsOf does.
KelRmBytes KelRmReplaceTexts(const KelRmResourceEntry& entry, const std::map<std::wstring, std::wstring>& texts,
                             std::vector<std::wstring>* replaced = nullptr,
                             const KelRmResourceEntry* reference = nullptr);

// The group name of a resource ("dialog 100", "menu MAINMENU").
std::wstring KelRmResourceGroup(const KelRmResourceKey& type, const KelRmResourceKey& name);

// A key as a resource script writes it: the number in decimal, or the name.
std::wstring KelRmResourceKeyText(const KelRmResourceKey& key);

class KelRmResourceImage;

// Every resource of a checked image, in the loader's order of types, names
// and languages; only the types in types when it is not empty.
std::vector<KelRmResourceEntry> KelRmReadResourceEntries(const KelRmResourceImage& image,
                                                         const std::vector<WORD>& types = {});

// Moves, among the languages of each type and name, the one the loader picks
// for FindResourceW to the front: that is the language a program shows and
// the strings are read in, so the one whose texts go to translators. Entries
// of one type and name must be next to each other.
void KelRmPutLoaderPickFirst(HMODULE module, std::vector<KelRmResourceEntry>& entries);

// What a DLL holds for translators: its string tables (strings, in the
// language the loader picks) and its resources with texts. Throws
// KelRmToolError naming path when the image cannot be read, or when
// required and it holds neither ("has no string table").
struct KelRmDllTexts
{
    bool hasStrings = false;
    KelRmStringMap strings;
    std::vector<KelRmResourceEntry> entries;  // dialogs, menus, version resources and message tables
    KelRmFoundRecord record;                   // what the DLL was made from, when it says
    std::wstring version;                      // its file version, empty when it has none
};
KelRmDllTexts KelRmReadDllTexts(const std::wstring& path, bool required);

// The one verdict on a DLL's resources that every command shares: every
// directory, name and datum lies in the file's data (in every language, not
// only the one the loader picks), and every resource of a kind with texts
// reads. Throws KelRmToolError naming path and the first damage found, in
// directory order.
void KelRmCheckResourceData(const std::wstring& path, const std::string& fileBytes);

// The resource types whose kind has a text walk.
const std::vector<WORD>& KelRmTextTypes();
