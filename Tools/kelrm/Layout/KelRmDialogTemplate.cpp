/*
 * Copies a module's resources of one type into memory and turns a dialog template's bytes into the
 * flat list of controls that layout works on. KelRmListResources drives the enumeration: the
 * system calls CollectResource for each name, which settles on one language, copies the bytes and
 * appends to the ResourceList handed over through the callback's LONG_PTR. The dialog and menu
 * lists are the same walk with a fixed type. KelRmReadDialogTemplate and KelRmFileNamePart share
 * no state with it.
 */
#include "Layout/KelRmDialogTemplate.h"

#include "Text/KelRmToolText.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <cwchar>

namespace {

// Null for an ordinal outside 0x80 to 0x85; KelRmReadDialogTemplate then names the class by its
// number, so 0x86 becomes "#134".
const wchar_t* PredefinedClass(WORD ordinal)
{
    switch (ordinal) {
    case 0x80:
        return L"Button";
    case 0x81:
        return L"Edit";
    case 0x82:
        return L"Static";
    case 0x83:
        return L"ListBox";
    case 0x84:
        return L"ScrollBar";
    case 0x85:
        return L"ComboBox";
    default:
        return nullptr;
    }
}

struct ResourceList
{
    HMODULE module;
    LPCWSTR type;
    std::vector<KelRmNamedResource> items;
    LANGID language = 0;  // only resources of this language (0: the loader's pick)
};

struct BestLanguage
{
    LANGID requested;
    WORD best = 0xFFFF;
    int score = 0;
};

// Only a strictly better score replaces the one held, so among equals the first enumerated stays:
// a request for de with de-AT and de-DE stored (1 each) takes whichever comes first. A score of 0
// never gets in, which leaves best.score at 0 as the sign that nothing matched.
BOOL CALLBACK ScoreLanguage(HMODULE, LPCWSTR, LPCWSTR, WORD language, LONG_PTR param)
{
    BestLanguage& b = *reinterpret_cast<BestLanguage*>(param);
    int score = KelRmLanguageMatch(language, b.requested);
    if (score > b.score) {
        b.score = score;
        b.best = language;
    }
    return TRUE;
}

// FALSE ends the enumeration after one call, so param keeps the first language.
BOOL CALLBACK FirstLanguage(HMODULE, LPCWSTR, LPCWSTR, WORD language, LONG_PTR param)
{
    *reinterpret_cast<WORD*>(param) = language;
    return FALSE;
}

// Every path returns TRUE, since FALSE would end the enumeration and lose the names after this
// one; a resource that cannot be found or loaded is just left out of the list.
BOOL CALLBACK CollectResource(HMODULE module, LPCWSTR type, LPWSTR name, LONG_PTR param)
{
    ResourceList& list = *reinterpret_cast<ResourceList*>(param);
    KelRmNamedResource item;
    // A numbered resource has its id in the pointer's value, so name must not be read as a string
    // here.
    if (IS_INTRESOURCE(name)) {
        item.numbered = true;
        item.id = static_cast<WORD>(reinterpret_cast<ULONG_PTR>(name));
        item.name = std::to_wstring(item.id);
    } else {
        item.name = name;
    }
    HRSRC found = nullptr;
    if (list.language != 0) {
        BestLanguage best{list.language};
        EnumResourceLanguagesW(module, type, name, ScoreLanguage, reinterpret_cast<LONG_PTR>(&best));
        if (best.score == 0)
            return TRUE;
        item.language = best.best;
        found = FindResourceExW(module, type, name, best.best);
    } else {
        // The language the loader picks, as for string tables (what the
        // program shows).
        found = FindResourceW(module, name, type);
    }
    // The first one stored when the loader picks none.
    if (!found && list.language == 0) {
        // 0xFFFF shows afterwards whether the callback ran; 0 would not do, as it is the neutral
        // language and a possible answer.
        item.language = 0xFFFF;
        EnumResourceLanguagesW(module, type, name, FirstLanguage, reinterpret_cast<LONG_PTR>(&item.language));
        if (item.language == 0xFFFF)
            return TRUE;
        found = FindResourceExW(module, type, name, item.language);
    }
    HGLOBAL loaded = found ? LoadResource(module, found) : nullptr;
    const BYTE* data = loaded ? static_cast<const BYTE*>(LockResource(loaded)) : nullptr;
    if (!data)
        return TRUE;
    // The locked bytes belong to the module; the copy stays usable after the module is unloaded.
    item.bytes.assign(data, data + SizeofResource(module, found));
    list.items.push_back(std::move(item));
    return TRUE;
}

}  // namespace

int KelRmLanguageMatch(LANGID stored, LANGID requested)
{
    if (stored == requested)
        return 3;
    if (PRIMARYLANGID(stored) != PRIMARYLANGID(requested))
        return 0;
    // The primary languages agree here: for a request of de-DE, a stored de gives 2 and a stored
    // de-AT gives 1.
    return SUBLANGID(stored) == SUBLANG_NEUTRAL ? 2 : 1;
}

std::vector<KelRmNamedResource> KelRmListResources(HMODULE module, LPCWSTR type, LANGID language)
{
    ResourceList list{module, type, {}, language};
    EnumResourceNamesW(module, type, CollectResource, reinterpret_cast<LONG_PTR>(&list));
    std::stable_sort(list.items.begin(), list.items.end(),
                     [](const KelRmNamedResource& a, const KelRmNamedResource& b) {
                         if (a.numbered != b.numbered)
                             return a.numbered;
                         // Ids compare as numbers, so 9 comes before 10, which their decimal names
                         // would reverse.
                         return a.numbered ? a.id < b.id : a.name < b.name;
                     });
    return list.items;
}

bool KelRmReadDialogTemplate(const BYTE* data, size_t size, KelRmDialogTemplate& out, std::wstring& error)
{
    // Cleared first, so that a failed parse leaves no controls of an earlier call in out.
    out = KelRmDialogTemplate();
    try {
        out.parsed = KelRmParseDialog(data, size);
    } catch (const KelRmToolError& e) {
        error = e.reason;
        return false;
    }
    // One control per parsed item, in the same order, so an index means the same control in both
    // lists.
    for (const KelRmDialogItem& item : out.parsed.controls) {
        KelRmDialogControl control;
        if (item.windowClass.isId) {
            const wchar_t* name = PredefinedClass(item.windowClass.id);
            control.className = name ? name : L"#" + std::to_wstring(item.windowClass.id);
        } else {
            control.className = item.windowClass.name;
        }
        control.style = item.style;
        control.exStyle = item.exStyle;
        control.x = item.x;
        control.y = item.y;
        control.cx = item.cx;
        control.cy = item.cy;
        control.id = static_cast<DWORD>(KelRmControlId(out.parsed, item));
        control.textIsOrdinal = item.title.isId;
        control.text = item.title.name;
        out.controls.push_back(std::move(control));
    }
    return true;
}

std::vector<KelRmNamedResource> KelRmListDialogs(HMODULE module, LANGID language)
{
    return KelRmListResources(module, RT_DIALOG, language);
}

std::vector<KelRmNamedResource> KelRmListMenus(HMODULE module, LANGID language)
{
    return KelRmListResources(module, RT_MENU, language);
}

std::wstring KelRmFileNamePart(const std::wstring& name)
{
    std::wstring part;
    for (wchar_t c : name) {
        bool keep =
            (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z') || (c >= L'0' && c <= L'9') || c == L'-' || c == L'_';
        part.push_back(keep ? c : L'_');
    }
    if (!part.empty() && part == name && part.size() <= 64)
        return part;
    // Changed or cut: names that clean alike ("A<B", "A>B") must still give
    // files of their own, so the name's hash (FNV-1a over its UTF-16 units)
    // follows; the same name gives the same part in every culture.
    uint32_t hash = 2166136261u;
    // Both bytes of each unit go in, low then high, so names that differ only in the high byte
    // still hash apart.
    for (wchar_t c : name) {
        hash = (hash ^ (static_cast<uint32_t>(c) & 0xFF)) * 16777619u;
        hash = (hash ^ (static_cast<uint32_t>(c) >> 8)) * 16777619u;
    }
    wchar_t suffix[16];
    swprintf(suffix, 16, L"-%08x", static_cast<unsigned>(hash));
    // An empty name hashes nothing and gives "_-811c9dc5"; a 70-character name keeps 64 and ends
    // up 73 long with its suffix.
    return (part.empty() ? std::wstring(L"_") : part.substr(0, 64)) + suffix;
}
