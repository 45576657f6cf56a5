/*
 * Copies a module's resources of one type into owned byte blocks and turns a dialog template into
 * a flat list of controls. The enumeration callbacks fill a ResourceList passed through their
 * LONG_PTR parameter, and the dialog and menu listings differ only in the type they ask for. A
 * template that does not parse is reported by the return value and a reason, not by an exception.
 */
#include "Layout/KelRmDialogTemplate.h"

#include "Text/KelRmToolText.h"

#include <algorithm>
#include <cstring>

namespace {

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
};

// Returning FALSE ends the enumeration after one language and makes EnumResourceLanguagesW return
// FALSE too, so the caller must look at the stored value and not at the result.
BOOL CALLBACK FirstLanguage(HMODULE, LPCWSTR, LPCWSTR, WORD language, LONG_PTR param)
{
    *reinterpret_cast<WORD*>(param) = language;
    return FALSE;
}

BOOL CALLBACK CollectResource(HMODULE module, LPCWSTR type, LPWSTR name, LONG_PTR param)
{
    ResourceList& list = *reinterpret_cast<ResourceList*>(param);
    KelRmNamedResource item;
    // The pointer holds either a 16-bit id or a real string; reading an id as a string would
    // access an invalid address.
    if (IS_INTRESOURCE(name)) {
        item.numbered = true;
        item.id = static_cast<WORD>(reinterpret_cast<ULONG_PTR>(name));
        item.name = std::to_wstring(item.id);
    } else {
        item.name = name;
    }
    // The language the loader picks, as for string tables (what the program
    // shows); the first one stored when the loader picks none.
    HRSRC found = FindResourceW(module, name, type);
    if (!found) {
        // 0xFFFF still standing afterwards means that the callback never ran; the resource is then
        // left out and the enumeration goes on.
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
    // Copying the bytes keeps the item valid after the module is unloaded.
    item.bytes.assign(data, data + SizeofResource(module, found));
    list.items.push_back(std::move(item));
    return TRUE;
}

}  // namespace

std::vector<KelRmNamedResource> KelRmListResources(HMODULE module, LPCWSTR type)
{
    ResourceList list{module, type, {}};
    EnumResourceNamesW(module, type, CollectResource, reinterpret_cast<LONG_PTR>(&list));
    // Ids compare as numbers, so 2 comes before 10, which their decimal names would reverse.
    std::stable_sort(list.items.begin(), list.items.end(),
                     [](const KelRmNamedResource& a, const KelRmNamedResource& b) {
                         if (a.numbered != b.numbered)
                             return a.numbered;
                         return a.numbered ? a.id < b.id : a.name < b.name;
                     });
    return list.items;
}

bool KelRmReadDialogTemplate(const BYTE* data, size_t size, KelRmDialogTemplate& out, std::wstring& error)
{
    // Resetting first means that a reused out keeps no old controls, and that it is empty after a
    // failure.
    out = KelRmDialogTemplate();
    try {
        out.parsed = KelRmParseDialog(data, size);
    } catch (const KelRmToolError& e) {
        error = e.reason;
        return false;
    }
    for (const KelRmDialogItem& item : out.parsed.controls) {
        KelRmDialogControl control;
        if (item.windowClass.isId) {
            const wchar_t* name = PredefinedClass(item.windowClass.id);
            // An ordinal outside the table still gets a name: 0x86 becomes "#134".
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

std::vector<KelRmNamedResource> KelRmListDialogs(HMODULE module)
{
    return KelRmListResources(module, RT_DIALOG);
}

std::vector<KelRmNamedResource> KelRmListMenus(HMODULE module)
{
    return KelRmListResources(module, RT_MENU);
}

// Works on single UTF-16 units, so a surrogate pair turns into two underscores. An empty name
// becomes "_" and the result has at most 64 characters.
std::wstring KelRmFileNamePart(const std::wstring& name)
{
    std::wstring part;
    for (wchar_t c : name) {
        bool keep =
            (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z') || (c >= L'0' && c <= L'9') || c == L'-' || c == L'_';
        part.push_back(keep ? c : L'_');
    }
    if (part.empty())
        part = L"_";
    return part.substr(0, 64);
}
