#include "Image/KelRmResourceEntries.h"

#include "Image/KelRmDialogResource.h"
#include "Image/KelRmMenuResource.h"
#include "Image/KelRmMessageTable.h"
#include "Image/KelRmStringTable.h"
#include "Image/KelRmVersionResource.h"
#include "Text/KelRmToolText.h"

#include <algorithm>
#include <cwchar>
#include <functional>
#include <set>

namespace {

// Called once per text with the text in t.text; returns true when it put a
// new text there, which the walker then stores.
typedef std::function<bool(KelRmResourceText& t)> Visit;

WORD TypeId(const KelRmResourceKey& type)
{
    return type.IsName() ? 0 : type.id;
}

std::wstring Hex(DWORD value)
{
    wchar_t buffer[16];
    std::swprintf(buffer, 16, L"0x%lX", static_cast<unsigned long>(value));
    return buffer;
}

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

void WalkDialog(KelRmDialog& d, const KelRmResourceText& base, const Visit& visit)
{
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
    for (const KelRmDialogItem& c : d.controls)
        ++uses[KelRmControlId(d, c)];
    for (size_t i = 0; i < d.controls.size(); ++i) {
        KelRmDialogItem& c = d.controls[i];
        if (!KelRmControlTitleIsText(c) || c.title.name.empty())
            continue;
        long id = KelRmControlId(d, c);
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

std::wstring PathPart(const std::wstring& text)
{
    // The accelerator part is not part of the item's name.
    return text.substr(0, text.find(L'\t'));
}

void CountMenuIds(const std::vector<KelRmMenuItem>& level, std::map<DWORD, int>& uses)
{
    for (const KelRmMenuItem& item : level) {
        if (!item.popup || item.id != 0)
            ++uses[item.id];
        CountMenuIds(item.children, uses);
    }
}

void WalkMenuLevel(std::vector<KelRmMenuItem>& level, bool extended, const std::wstring& path,
                   const std::wstring& place, const std::map<DWORD, int>& uses, std::set<std::wstring>& taken,
                   KelRmResourceText& t, const Visit& visit)
{
    for (size_t i = 0; i < level.size(); ++i) {
        KelRmMenuItem& item = level[i];
        std::wstring itemPlace = (place.empty() ? std::wstring() : place + L"/") + std::to_wstring(i);
        std::wstring itemPath = (path.empty() ? std::wstring() : path + L" / ") + PathPart(item.text);
        if (!item.IsSeparator(extended) && !item.text.empty()) {
            auto use = uses.find(item.id);
            bool byId = item.id != 0 && use != uses.end() && use->second == 1;
            std::wstring context = t.group + L" " + (byId ? L"item " + std::to_wstring(item.id) : itemPath);
            // Two items of one level with the same text: the later ones are numbered.
            std::wstring unique = context;
            for (int n = 2; !taken.insert(unique).second; ++n)
                unique = context + L" #" + std::to_wstring(n);
            t.context = unique;
            t.byPlace = !byId;
            t.position = itemPlace;
            t.hotkeyScope = t.group + L" level " + place;
            t.restype = item.popup ? L"popupmenu" : L"menuitem";
            t.text = item.text;
            if (visit(t))
                item.text = t.text;
        }
        WalkMenuLevel(item.children, extended, itemPath, itemPlace, uses, taken, t, visit);
    }
}

void WalkMenu(KelRmMenu& m, const KelRmResourceText& base, const Visit& visit)
{
    KelRmResourceText t = base;
    t.groupType = L"x-menu";
    std::map<DWORD, int> uses;
    CountMenuIds(m.items, uses);
    std::set<std::wstring> taken;
    WalkMenuLevel(m.items, m.extended, L"", L"", uses, taken, t, visit);
}

void WalkVersion(KelRmVersionNode& root, const KelRmResourceText& base, const Visit& visit)
{
    KelRmResourceText t = base;
    t.groupType = L"x-version";
    t.restype = L"versionvalue";
    std::vector<KelRmVersionNode*> tables = KelRmVersionStringTables(root);
    for (KelRmVersionNode* table : tables) {
        for (KelRmVersionNode& value : table->children) {
            if (value.type != 1 || !KelRmVersionValueIsText(value.key))
                continue;
            t.text = value.Text();
            if (t.text.empty())
                continue;
            // The table is named only where there are several to tell apart.
            t.context = L"version " + (tables.size() > 1 ? table->key + L" " : std::wstring()) + value.key;
            t.position = t.context;
            if (visit(t))
                value.SetText(t.text);
        }
    }
}

void WalkMessages(KelRmMessageTable& table, const KelRmResourceText& base, const Visit& visit)
{
    KelRmResourceText t = base;
    t.groupType = L"x-messagetable";
    t.restype = L"message";
    // Tables other than the usual first one are told apart by their name.
    std::wstring prefix = base.resname == L"1" ? L"message " : base.group + L" ";
    for (KelRmMessageTable::Block& block : table.blocks) {
        for (KelRmMessageEntry& entry : block.entries) {
            if (entry.text.empty())
                continue;
            t.context = prefix + Hex(entry.id);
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
    if (GetLocaleInfoW(MAKELCID(language, SORT_DEFAULT), LOCALE_IDEFAULTANSICODEPAGE | LOCALE_RETURN_NUMBER,
                       reinterpret_cast<LPWSTR>(&page), sizeof page / sizeof(wchar_t)) == 0 ||
        page == 0)
        return 1252;
    return page;
}

// Parses the entry, walks its texts and, when write, builds it again.
KelRmBytes Walk(const KelRmResourceEntry& entry, const Visit& visit, bool write)
{
    KelRmResourceText base;
    base.group = KelRmResourceGroup(entry.type, entry.name);
    base.resname = KelRmResourceKeyText(entry.name);
    const BYTE* p = entry.data.data();
    size_t n = entry.data.size();
    switch (TypeId(entry.type)) {
    case 5: {  // RT_DIALOG
        KelRmDialog d = KelRmParseDialog(p, n);
        WalkDialog(d, base, visit);
        return write ? KelRmBuildDialog(d) : KelRmBytes();
    }
    case 4: {  // RT_MENU
        KelRmMenu m = KelRmParseMenu(p, n);
        WalkMenu(m, base, visit);
        return write ? KelRmBuildMenu(m) : KelRmBytes();
    }
    case 16: {  // RT_VERSION
        KelRmVersionNode v = KelRmParseVersion(p, n);
        WalkVersion(v, base, visit);
        return write ? KelRmBuildVersion(v) : KelRmBytes();
    }
    case 11: {  // RT_MESSAGETABLE
        KelRmMessageTable t = KelRmParseMessageTable(p, n, CodePageOf(entry.language));
        WalkMessages(t, base, visit);
        return write ? KelRmBuildMessageTable(t) : KelRmBytes();
    }
    default:
        return entry.data;
    }
}

// position -> context in the reference.
std::map<std::wstring, std::wstring> ReferenceNames(const KelRmResourceEntry* reference)
{
    std::map<std::wstring, std::wstring> names;
    if (reference == nullptr)
        return names;
    for (const KelRmResourceText& t : KelRmTextsOf(*reference)) {
        if (t.byPlace)
            names[t.position] = t.context;
    }
    return names;
}

// A text with an id of its own keeps its name: where a translation lacks a
// control or an item, the texts after it are at other places than the
// reference's, and would otherwise take their neighbours' names.
void Rename(KelRmResourceText& t, const std::map<std::wstring, std::wstring>& names)
{
    if (!t.byPlace)
        return;
    auto it = names.find(t.position);
    if (it != names.end())
        t.context = it->second;
}

}  // namespace

bool KelRmHasTexts(const KelRmResourceKey& type)
{
    WORD id = TypeId(type);
    return id == 5 || id == 4 || id == 16 || id == 11;
}

std::wstring KelRmResourceKeyText(const KelRmResourceKey& key)
{
    return key.IsName() ? key.name : KelRmNumber(key.id);
}

std::wstring KelRmResourceGroup(const KelRmResourceKey& type, const KelRmResourceKey& name)
{
    const wchar_t* kind = L"resource";
    switch (TypeId(type)) {
    case 5:
        kind = L"dialog";
        break;
    case 4:
        kind = L"menu";
        break;
    case 16:
        kind = L"version";
        break;
    case 11:
        kind = L"messagetable";
        break;
    }
    return std::wstring(kind) + L" " + KelRmResourceKeyText(name);
}

std::vector<KelRmResourceText> KelRmTextsOf(const KelRmResourceEntry& entry, const KelRmResourceEntry* reference)
{
    std::vector<KelRmResourceText> texts;
    if (!KelRmHasTexts(entry.type))
        return texts;
    std::map<std::wstring, std::wstring> names = ReferenceNames(reference);
    Walk(
        entry,
        [&](KelRmResourceText& t) {
            Rename(t, names);
            texts.push_back(t);
            return false;
        },
        false);
    return texts;
}

KelRmBytes KelRmReplaceTexts(const KelRmResourceEntry& entry, const std::map<std::wstring, std::wstring>& texts,
                             std::vector<std::wstring>* replaced, const KelRmResourceEntry* reference)
{
    if (!KelRmHasTexts(entry.type))
        return entry.data;
    std::map<std::wstring, std::wstring> names = ReferenceNames(reference);
    bool changed = false;
    KelRmBytes built = Walk(
        entry,
        [&](KelRmResourceText& t) {
            Rename(t, names);
            auto it = texts.find(t.context);
            if (it == texts.end() || it->second == t.text)
                return false;
            t.text = it->second;
            changed = true;
            if (replaced != nullptr)
                replaced->push_back(t.context);
            return true;
        },
        true);
    // Nothing replaced: the bytes as they were, whatever a rebuild would make of them.
    return changed ? built : entry.data;
}

namespace {

struct EntryWalk
{
    HMODULE module;
    const std::vector<WORD>* types;
    std::vector<KelRmResourceEntry>* out;
    KelRmResourceEntry current;
};

KelRmResourceKey KeyOf(LPCWSTR key)
{
    if (IS_INTRESOURCE(key))
        return KelRmResourceKey::Id(static_cast<WORD>(reinterpret_cast<ULONG_PTR>(key)));
    return KelRmResourceKey::Named(key);
}

BOOL CALLBACK EntryLanguage(HMODULE module, LPCWSTR type, LPCWSTR name, WORD language, LONG_PTR param)
{
    EntryWalk& w = *reinterpret_cast<EntryWalk*>(param);
    KelRmResourceEntry e = w.current;
    e.language = language;
    HRSRC res = FindResourceExW(module, type, name, language);
    HGLOBAL loaded = res != nullptr ? LoadResource(module, res) : nullptr;
    const BYTE* p = loaded != nullptr ? static_cast<const BYTE*>(LockResource(loaded)) : nullptr;
    if (p != nullptr)
        e.data.assign(p, p + SizeofResource(module, res));
    w.out->push_back(std::move(e));
    return TRUE;
}

BOOL CALLBACK EntryName(HMODULE module, LPCWSTR type, LPWSTR name, LONG_PTR param)
{
    EntryWalk& w = *reinterpret_cast<EntryWalk*>(param);
    w.current.name = KeyOf(name);
    EnumResourceLanguagesW(module, type, name, EntryLanguage, param);
    return TRUE;
}

BOOL CALLBACK EntryType(HMODULE module, LPWSTR type, LONG_PTR param)
{
    EntryWalk& w = *reinterpret_cast<EntryWalk*>(param);
    KelRmResourceKey key = KeyOf(type);
    if (!w.types->empty()) {
        bool wanted = false;
        for (WORD t : *w.types)
            wanted = wanted || key == KelRmResourceKey::Id(t);
        if (!wanted)
            return TRUE;
    }
    w.current = KelRmResourceEntry();
    w.current.type = key;
    EnumResourceNamesW(module, type, EntryName, param);
    return TRUE;
}

}  // namespace

std::vector<KelRmResourceEntry> KelRmReadResourceEntries(const KelRmResourceImage& image,
                                                         const std::vector<WORD>& types)
{
    std::vector<KelRmResourceEntry> entries;
    EntryWalk w{image.Handle(), &types, &entries, KelRmResourceEntry()};
    EnumResourceTypesW(image.Handle(), EntryType, reinterpret_cast<LONG_PTR>(&w));
    KelRmPutLoaderPickFirst(image.Handle(), entries);
    return entries;
}

void KelRmPutLoaderPickFirst(HMODULE module, std::vector<KelRmResourceEntry>& entries)
{
    for (size_t first = 0; first < entries.size();) {
        size_t end = first + 1;
        while (end < entries.size() && entries[end].type == entries[first].type &&
               entries[end].name == entries[first].name)
            ++end;
        if (end - first > 1) {
            const KelRmResourceKey& type = entries[first].type;
            const KelRmResourceKey& name = entries[first].name;
            LPCWSTR typeKey = type.IsName() ? type.name.c_str() : MAKEINTRESOURCEW(type.id);
            LPCWSTR nameKey = name.IsName() ? name.name.c_str() : MAKEINTRESOURCEW(name.id);
            HRSRC picked = FindResourceW(module, nameKey, typeKey);
            for (size_t i = first; picked != nullptr && i < end; ++i) {
                if (FindResourceExW(module, typeKey, nameKey, entries[i].language) == picked) {
                    std::rotate(entries.begin() + static_cast<std::ptrdiff_t>(first),
                                entries.begin() + static_cast<std::ptrdiff_t>(i),
                                entries.begin() + static_cast<std::ptrdiff_t>(i) + 1);
                    break;
                }
            }
        }
        first = end;
    }
}

void KelRmCheckResourceData(const std::wstring& path, const std::string& fileBytes)
{
    std::vector<KelRmResourceEntry> entries;
    try {
        entries = KelRmReadResources(fileBytes);
    } catch (const KelRmImageError& e) {
        throw KelRmToolError{path, e.reason};
    }
    for (const KelRmResourceEntry& e : entries) {
        try {
            KelRmTextsOf(e);
        } catch (const KelRmToolError& error) {
            throw KelRmToolError{path, KelRmResourceGroup(e.type, e.name) + L" (language " +
                                           KelRmNumber(static_cast<long long>(e.language)) + L"): " + error.reason};
        }
    }
}

const std::vector<WORD>& KelRmTextTypes()
{
    static const std::vector<WORD> types = {5, 4, 16, 11};
    return types;
}

KelRmDllTexts KelRmReadDllTexts(const std::wstring& path, bool required)
{
    KelRmResourceImage image(path);
    KelRmDllTexts texts;
    texts.hasStrings = image.HasStringTable();
    if (texts.hasStrings)
        texts.strings = image.ReadStrings();
    texts.entries = KelRmReadResourceEntries(image, KelRmTextTypes());
    texts.record = KelRmReadSourceRecord(image);
    texts.version = KelRmImageVersion(image);
    if (required && !texts.hasStrings && texts.entries.empty())
        throw KelRmToolError{path, L"has no string table"};
    return texts;
}
