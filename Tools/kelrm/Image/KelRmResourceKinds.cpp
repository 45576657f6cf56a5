/*
 * Holds the table of resource kinds and the text walks of the kinds that have one. A walk parses
 * the entry's data, offers each non-empty text to the visitor, stores the text back where the
 * visitor returns true, and builds new bytes when write is set. MakeKinds puts these walks into
 * the table as function pointers, together with the functions that mirror a resource or change its
 * language. The table is built once and searched by resource type or group type, or indexed
 * directly by KelRmTextKind, so its rows must stand in the order of that enumeration.
 */
#include "Image/KelRmResourceKinds.h"

#include "Files/KelRmCultureFolders.h"
#include "Image/KelRmDialogResource.h"
#include "Image/KelRmMenuResource.h"
#include "Image/KelRmMessageTable.h"
#include "Image/KelRmResourceEntries.h"
#include "Image/KelRmSourceRecord.h"
#include "Image/KelRmStringTable.h"
#include "Image/KelRmVersionResource.h"
#include "Text/KelRmToolText.h"

#include <cwchar>
#include <map>
#include <set>

namespace {

// A default button counts as a plain button; a kind outside the list gets the prefix "x-".
std::wstring RestypeOfControl(const KelRmDialogItem& c)
{
    std::wstring kind = KelRmControlKind(c);
    if (kind == L"defbutton")
        return L"button";
    static const wchar_t* const known[] = {L"button", L"checkbox", L"radio",   L"groupbox", L"label",
                                           L"edit",   L"combobox", L"listbox", L"scrollbar"};
    for (const wchar_t* k : known) {
        if (kind == k)
            return kind;
    }
    return L"x-" + kind;
}

// Buttons of every kind and statics that show '&' as an underline; an
// edit's or a combo box's text is typed, not a hotkey.
bool TakesHotkey(const KelRmDialogItem& c)
{
    std::wstring kind = KelRmControlKind(c);
    if (kind == L"label")
        return (c.style & SS_NOPREFIX) == 0;
    return kind == L"button" || kind == L"defbutton" || kind == L"checkbox" || kind == L"radio" || kind == L"groupbox";
}

void WalkDialog(KelRmDialog& d, const KelRmResourceText& base, const KelRmTextVisit& visit)
{
    // One t serves the caption and all controls, so whatever differs between them must be set anew
    // before each visit. byPlace is still false for the caption, which therefore keeps its own
    // context when a reference is given.
    KelRmResourceText t = base;
    t.groupType = L"x-dialog";
    t.hasCoord = true;
    if (d.HasFont()) {
        t.fontName = d.typeface;
        t.fontSize = d.pointSize;
    }
    t.context = base.group + L" caption";
    t.position = L"caption";
    t.restype = L"caption";
    t.x = d.x;
    t.y = d.y;
    t.cx = d.cx;
    t.cy = d.cy;
    t.text = d.caption;
    t.hotkeyScope.clear();
    if (!t.text.empty() && visit(t))
        d.caption = t.text;

    // An id names a control only when no other control of the dialog has it.
    std::map<long, int> uses;
    // Counts controls without a text too: an id shared with an empty control does not name either
    // of them.
    for (const KelRmDialogItem& c : d.controls)
        ++uses[KelRmControlId(d, c)];
    for (size_t i = 0; i < d.controls.size(); ++i) {
        KelRmDialogItem& c = d.controls[i];
        if (!KelRmControlTitleIsText(c) || c.title.name.empty())
            continue;
        long id = KelRmControlId(d, c);
        // An id of -1 or one used twice gives way to the place. The number counts all controls,
        // including those skipped above, so the third control (i == 2) is "control #3" even if the
        // first two have no text.
        t.byPlace = id == -1 || uses[id] != 1;
        t.context = base.group + L" control " + (t.byPlace ? L"#" + std::to_wstring(i + 1) : std::to_wstring(id));
        t.position = L"#" + std::to_wstring(i + 1);
        t.restype = RestypeOfControl(c);
        t.hotkeyScope = TakesHotkey(c) ? base.group : std::wstring();
        t.x = c.x;
        t.y = c.y;
        t.cx = c.cx;
        t.cy = c.cy;
        t.text = c.title.name;
        if (visit(t))
            c.title.name = t.text;
    }
}

// "Open\tCtrl+O" gives "Open"; without a tab, find returns npos and substr keeps the whole text.
std::wstring PathPart(const std::wstring& text)
{
    // The accelerator part is not part of the item's name.
    return text.substr(0, text.find(L'\t'));
}

// Counts over the whole tree, not one level, since an item's id stands in its context without its
// path. A popup with id 0 is left out, as it has no id to count.
void CountMenuIds(const std::vector<KelRmMenuItem>& level, std::map<DWORD, int>& uses)
{
    for (const KelRmMenuItem& item : level) {
        if (!item.popup || item.id != 0)
            ++uses[item.id];
        CountMenuIds(item.children, uses);
    }
}

// Goes down the menu depth first with two parallel names: path is made of the texts above an item,
// place of their indexes. uses and taken cover the whole menu, and t is shared by all levels.
void WalkMenuLevel(std::vector<KelRmMenuItem>& level, bool extended, const std::wstring& path,
                   const std::wstring& place, const std::map<DWORD, int>& uses, std::set<std::wstring>& taken,
                   KelRmResourceText& t, const KelRmTextVisit& visit)
{
    for (size_t i = 0; i < level.size(); ++i) {
        KelRmMenuItem& item = level[i];
        // Indexes count from 0 and include separators: the fourth item of the first popup is
        // "0/3".
        std::wstring itemPlace = (place.empty() ? std::wstring() : place + L"/") + std::to_wstring(i);
        // Taken before the visit, which may replace item.text. The items below a popup thus keep
        // the same contexts whether its text is replaced or only read.
        std::wstring itemPath = (path.empty() ? std::wstring() : path + L" / ") + PathPart(item.text);
        if (!item.IsSeparator(extended) && !item.text.empty()) {
            auto use = uses.find(item.id);
            // An id of 0 or one used more than once cannot name the item, which then goes by its
            // path: "menu 200 item 40001" as against "menu 200 File / Open".
            bool byId = item.id != 0 && use != uses.end() && use->second == 1;
            std::wstring context = t.group + L" " + (byId ? L"item " + std::to_wstring(item.id) : itemPath);
            // Two items of one level with the same text: the later ones are numbered.
            std::wstring unique = context;
            // insert reports false for a context already taken, so a second "menu 200 File"
            // becomes "menu 200 File #2", and a third "#3".
            for (int n = 2; !taken.insert(unique).second; ++n)
                unique = context + L" #" + std::to_wstring(n);
            t.context = unique;
            t.byPlace = !byId;
            t.position = itemPlace;
            // Siblings share the place of their parent and so one scope; the items of a submenu
            // get another.
            t.hotkeyScope = t.group + L" level " + place;
            t.restype = item.popup ? L"popupmenu" : L"menuitem";
            t.text = item.text;
            if (visit(t))
                item.text = t.text;
        }
        // Stands outside the test above, so the items below a popup without a text are still
        // visited.
        WalkMenuLevel(item.children, extended, itemPath, itemPlace, uses, taken, t, visit);
    }
}

void WalkMenu(KelRmMenu& m, const KelRmResourceText& base, const KelRmTextVisit& visit)
{
    KelRmResourceText t = base;
    t.groupType = L"x-menu";
    std::map<DWORD, int> uses;
    // The counts must be complete before the walk starts, because the first item already needs to
    // know whether a later one has its id.
    CountMenuIds(m.items, uses);
    std::set<std::wstring> taken;
    WalkMenuLevel(m.items, m.extended, L"", L"", uses, taken, t, visit);
}

void WalkVersion(KelRmVersionNode& root, const KelRmResourceText& base, const KelRmTextVisit& visit)
{
    KelRmResourceText t = base;
    t.groupType = L"x-version";
    t.restype = L"versionvalue";
    // The tables are reached by pointer, so SetText below changes the tree that VersionTexts then
    // builds from.
    std::vector<KelRmVersionNode*> tables = KelRmVersionStringTables(root);
    for (KelRmVersionNode* table : tables) {
        for (KelRmVersionNode& value : table->children) {
            // Type 1 marks a text value in a version resource, 0 a binary one; the key must also
            // be one whose value is a text.
            if (value.type != 1 || !KelRmVersionValueIsText(value.key))
                continue;
            t.text = value.Text();
            if (t.text.empty())
                continue;
            // The table is named only where there are several to tell apart.
            t.context = L"version " + (tables.size() > 1 ? table->key + L" " : std::wstring()) + value.key;
            // byPlace stays false, so a reference does not change this context. With several
            // tables it includes the table's key, which keeps equal values of two tables apart.
            t.position = t.context;
            if (visit(t))
                value.SetText(t.text);
        }
    }
}

void WalkMessages(KelRmMessageTable& table, const KelRmResourceText& base, const KelRmTextVisit& visit)
{
    KelRmResourceText t = base;
    t.groupType = L"x-messagetable";
    t.restype = L"message";
    // Tables other than the usual first one are told apart by their name.
    std::wstring prefix = base.resname == L"1" ? L"message " : base.group + L" ";
    // Message 0x1001 is "message 0x1001" in table 1, but "messagetable 2 0x1001" in table 2. The
    // id names it, so byPlace stays false.
    for (KelRmMessageTable::Block& block : table.blocks) {
        for (KelRmMessageEntry& entry : block.entries) {
            if (entry.text.empty())
                continue;
            t.context = prefix + KelRmHexNumber(entry.id);
            t.position = t.context;
            t.text = entry.text;
            if (visit(t))
                KelRmSetMessageText(entry, t.text);
        }
    }
}

UINT CodePageOf(WORD language)
{
    DWORD page = 0;
    // LOCALE_RETURN_NUMBER stores the code page as a DWORD instead of digits, while the size is
    // still counted in wchar_t: 4 / 2 = 2. Language 0x0419 gives 1251. Locales without an ANSI
    // code page report 0 and, like a failed call, fall back to 1252.
    if (GetLocaleInfoW(MAKELCID(language, SORT_DEFAULT), LOCALE_IDEFAULTANSICODEPAGE | LOCALE_RETURN_NUMBER,
                       reinterpret_cast<LPWSTR>(&page), sizeof page / sizeof(wchar_t)) == 0 ||
        page == 0)
        return 1252;
    return page;
}

// The kinds' entries: parse, walk and, when write, build again.
KelRmBytes DialogTexts(const KelRmResourceEntry& entry, const KelRmResourceText& base, const KelRmTextVisit& visit,
                       bool write)
{
    KelRmDialog d = KelRmParseDialog(entry.data.data(), entry.data.size());
    // The walk changes the parsed copy d, not the entry. Without write the result is empty, and
    // the caller must not take it for the resource's data.
    WalkDialog(d, base, visit);
    return write ? KelRmBuildDialog(d) : KelRmBytes();
}

KelRmBytes MenuTexts(const KelRmResourceEntry& entry, const KelRmResourceText& base, const KelRmTextVisit& visit,
                     bool write)
{
    KelRmMenu m = KelRmParseMenu(entry.data.data(), entry.data.size());
    WalkMenu(m, base, visit);
    return write ? KelRmBuildMenu(m) : KelRmBytes();
}

KelRmBytes VersionTexts(const KelRmResourceEntry& entry, const KelRmResourceText& base, const KelRmTextVisit& visit,
                        bool write)
{
    KelRmVersionNode v = KelRmParseVersion(entry.data.data(), entry.data.size());
    WalkVersion(v, base, visit);
    return write ? KelRmBuildVersion(v) : KelRmBytes();
}

KelRmBytes MessageTexts(const KelRmResourceEntry& entry, const KelRmResourceText& base, const KelRmTextVisit& visit,
                        bool write)
{
    // The entry's language chooses the code page for ANSI messages, so the same bytes can read
    // differently under another language.
    KelRmMessageTable t = KelRmParseMessageTable(entry.data.data(), entry.data.size(), CodePageOf(entry.language));
    WalkMessages(t, base, visit);
    return write ? KelRmBuildMessageTable(t) : KelRmBytes();
}

// Unlike the walks, this builds the resource again on every call, as does MirroredMenu.
KelRmBytes MirroredDialog(const KelRmBytes& data)
{
    KelRmDialog d = KelRmParseDialog(data.data(), data.size());
    KelRmMirrorDialog(d);
    return KelRmBuildDialog(d);
}

KelRmBytes MirroredMenu(const KelRmBytes& data)
{
    KelRmMenu m = KelRmParseMenu(data.data(), data.size());
    KelRmMirrorMenu(m);
    return KelRmBuildMenu(m);
}

KelRmBytes VersionInLanguage(const KelRmBytes& data, WORD language)
{
    KelRmVersionNode root = KelRmParseVersion(data.data(), data.size());
    WORD from = KelRmVersionLanguage(root);
    // The retarget changes root, so it is tried last, after the cases with nothing to do: no
    // language found, or already the wanted one. If it reports false, the original bytes are
    // returned rather than a rebuild.
    if (from != 0 && from != language && KelRmRetargetVersion(root, from, language))
        return KelRmBuildVersion(root);
    return data;
}

// A row's names: its type, group word and restype, kind of text and the
// names of that kind in reports and help texts.
KelRmResourceKind Kind(WORD typeId, const wchar_t* groupWord, const wchar_t* groupType, KelRmTextKind textKind,
                       const wchar_t* textKindName, const wchar_t* helpName)
{
    // Takes just the columns the rows have in common; MakeKinds sets the others through
    // kinds.back() straight after each push.
    KelRmResourceKind kind;
    kind.typeId = typeId;
    kind.groupWord = groupWord;
    kind.groupType = groupType;
    kind.textKind = textKind;
    kind.textKindName = textKindName;
    kind.helpName = helpName;
    return kind;
}

std::vector<KelRmResourceKind> MakeKinds()
{
    // A new kind with texts goes in at the position of its KelRmTextKind value, before the
    // record's row. A row whose walk is not set counts as having no texts.
    std::vector<KelRmResourceKind> kinds;
    kinds.push_back(
        Kind(kKelRmStringTableType, L"stringtable", L"", KelRmTextKind::Strings, L"strings", L"string tables"));
    kinds.back().formatInserts = true;

    kinds.push_back(Kind(5 /* RT_DIALOG */, L"dialog", L"x-dialog", KelRmTextKind::Dialogs, L"dialogs", L"dialogs"));
    kinds.back().restypes = {{L"caption", L"dialog caption"}};
    kinds.back().structure = true;
    kinds.back().walk = DialogTexts;
    kinds.back().mirror = MirroredDialog;

    kinds.push_back(Kind(4 /* RT_MENU */, L"menu", L"x-menu", KelRmTextKind::Menus, L"menus", L"menus"));
    kinds.back().restypes = {{L"menuitem", L"menu item"}, {L"popupmenu", L"submenu"}};
    kinds.back().acceleratorParts = true;
    kinds.back().structure = true;
    kinds.back().walk = MenuTexts;
    kinds.back().mirror = MirroredMenu;

    kinds.push_back(Kind(16 /* RT_VERSION */, L"version", L"x-version", KelRmTextKind::VersionTexts, L"version texts",
                         L"version resources"));
    kinds.back().restypes = {{L"versionvalue", L"version text"}};
    kinds.back().walk = VersionTexts;
    kinds.back().toLanguage = VersionInLanguage;

    kinds.push_back(Kind(11 /* RT_MESSAGETABLE */, L"messagetable", L"x-messagetable", KelRmTextKind::MessageTables,
                         L"message tables", L"message tables"));
    kinds.back().restypes = {{L"message", L"message"}};
    kinds.back().formatInserts = true;
    kinds.back().walk = MessageTexts;

    // Data only: written anew by import and pseudo (a template's own gives
    // way), read by the commands that judge a translation, never walked for texts.
    kinds.push_back(Kind(0, L"record", L"", KelRmTextKind::Count, L"", L"the record of what the DLL was made from"));
    // With a type name set, the row is matched by that name alone; its type number 0 is not
    // compared.
    kinds.back().typeName = KEL_SOURCE_RECORD_TYPE;
    return kinds;
}

}  // namespace

const std::vector<KelRmResourceKind>& KelRmResourceKinds()
{
    // The table is not changed after the first call, so pointers to its rows stay valid and can be
    // compared as identities.
    static const std::vector<KelRmResourceKind> kinds = MakeKinds();
    return kinds;
}

const KelRmResourceKind* KelRmFindResourceKind(const KelRmResourceKey& type)
{
    // A named type is compared with the rows that have a type name, a numbered one with the rows
    // that have none. A type without a row gives null, which callers must expect.
    for (const KelRmResourceKind& kind : KelRmResourceKinds()) {
        // The loader matches a type's name without regard to case.
        if (type.IsName() ? kind.typeName != nullptr && KelRmEqualNoCase(type.name, kind.typeName)
                          : kind.typeName == nullptr && kind.typeId == type.id)
            return &kind;
    }
    return nullptr;
}

const KelRmResourceKind* KelRmFindResourceKindOfGroup(const std::wstring& groupType)
{
    for (const KelRmResourceKind& kind : KelRmResourceKinds()) {
        // The string tables and the record have an empty group type; skipping them makes an empty
        // groupType find nothing instead of the first such row.
        if (*kind.groupType != L'\0' && groupType == kind.groupType)
            return &kind;
    }
    return nullptr;
}

const KelRmResourceKind& KelRmResourceKindOf(KelRmTextKind kind)
{
    // The value of kind is the index itself, so kind must be one that has a row.
    return KelRmResourceKinds()[static_cast<size_t>(kind)];
}

bool KelRmIsKind(const KelRmResourceEntry& entry, KelRmTextKind kind)
{
    return entry.type == KelRmResourceKey::Id(KelRmResourceKindOf(kind).typeId);
}

bool KelRmIsKind(const KelRmResourceText& text, KelRmTextKind kind)
{
    // Compares row addresses. A text whose group type has no row gives null, which equals no row's
    // address.
    return KelRmFindResourceKindOfGroup(text.groupType) == &KelRmResourceKindOf(kind);
}

const wchar_t* KelRmTextKindName(KelRmTextKind kind)
{
    // Count stands for no kind of text, so it is answered before the table is indexed.
    return kind == KelRmTextKind::Count ? L"" : KelRmResourceKindOf(kind).textKindName;
}

std::wstring KelRmResourceKindList(const wchar_t* conjunction, bool withStrings)
{
    std::vector<std::wstring> names;
    for (const KelRmResourceKind& kind : KelRmResourceKinds()) {
        // The string tables have no walk and are listed only on request; the record, whose kind is
        // Count, is left out either way.
        if (kind.walk != nullptr || (withStrings && kind.textKind != KelRmTextKind::Count))
            names.push_back(kind.helpName);
    }
    std::wstring list;
    for (size_t i = 0; i < names.size(); ++i) {
        // The conjunction replaces the comma before the last name. With "and" and without strings
        // the list reads "dialogs, menus, version resources and message tables".
        if (i > 0)
            list += i + 1 == names.size() ? L" " + std::wstring(conjunction) + L" " : std::wstring(L", ");
        list += names[i];
    }
    return list;
}
