#include "Layout/KelRmDialogTemplate.h"

#include <algorithm>
#include <cstring>

namespace {

// A cursor over the template's bytes that refuses to step past their end.
class Reader
{
public:
    Reader(const BYTE* data, size_t size) : m_data(data), m_size(size) {}

    bool Ok() const { return m_ok; }
    size_t Offset() const { return m_offset; }

    WORD Word()
    {
        WORD value = 0;
        Take(&value, sizeof value);
        return value;
    }
    DWORD Dword()
    {
        DWORD value = 0;
        Take(&value, sizeof value);
        return value;
    }
    short Short() { return static_cast<short>(Word()); }
    BYTE Byte()
    {
        BYTE value = 0;
        Take(&value, sizeof value);
        return value;
    }
    // A terminated UTF-16 string.
    std::wstring String()
    {
        std::wstring text;
        for (;;) {
            WORD c = Word();
            if (!m_ok || c == 0)
                break;
            text.push_back(static_cast<wchar_t>(c));
        }
        return text;
    }
    // A string, an ordinal (0xFFFF then the number) or nothing (0).
    void NameOrOrdinal(std::wstring& text, bool& isOrdinal, WORD& ordinal, bool& present)
    {
        text.clear();
        isOrdinal = false;
        ordinal = 0;
        present = true;
        WORD first = Word();
        if (!m_ok)
            return;
        if (first == 0) {
            present = false;
            return;
        }
        if (first == 0xFFFF) {
            isOrdinal = true;
            ordinal = Word();
            return;
        }
        text.push_back(static_cast<wchar_t>(first));
        text += String();
    }
    void Skip(size_t count)
    {
        if (count > m_size - m_offset) {
            m_ok = false;
            m_offset = m_size;
            return;
        }
        m_offset += count;
    }
    // Controls start on a DWORD boundary; a template may end right after the
    // last one without its padding.
    void AlignDword()
    {
        size_t pad = (4 - m_offset % 4) % 4;
        m_offset += std::min(pad, m_size - m_offset);
    }

private:
    void Take(void* out, size_t count)
    {
        if (!m_ok || count > m_size - m_offset) {
            m_ok = false;
            return;
        }
        std::memcpy(out, m_data + m_offset, count);
        m_offset += count;
    }

    const BYTE* m_data;
    size_t m_size;
    size_t m_offset = 0;
    bool m_ok = true;
};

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
    std::vector<KelRmDialogResource> items;
};

BOOL CALLBACK FirstLanguage(HMODULE, LPCWSTR, LPCWSTR, WORD language, LONG_PTR param)
{
    *reinterpret_cast<WORD*>(param) = language;
    return FALSE;
}

BOOL CALLBACK CollectResource(HMODULE module, LPCWSTR type, LPWSTR name, LONG_PTR param)
{
    ResourceList& list = *reinterpret_cast<ResourceList*>(param);
    KelRmDialogResource item;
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
    item.bytes.assign(data, data + SizeofResource(module, found));
    list.items.push_back(std::move(item));
    return TRUE;
}

}  // namespace

std::vector<KelRmDialogResource> KelRmListResources(HMODULE module, LPCWSTR type)
{
    ResourceList list{module, type, {}};
    EnumResourceNamesW(module, type, CollectResource, reinterpret_cast<LONG_PTR>(&list));
    std::stable_sort(list.items.begin(), list.items.end(),
                     [](const KelRmDialogResource& a, const KelRmDialogResource& b) {
                         if (a.numbered != b.numbered)
                             return a.numbered;
                         return a.numbered ? a.id < b.id : a.name < b.name;
                     });
    return list.items;
}

bool KelRmReadDialogTemplate(const BYTE* data, size_t size, KelRmDialogTemplate& out, std::wstring& error)
{
    out = KelRmDialogTemplate();
    Reader r(data, size);
    WORD count = 0;
    if (size >= 4 && data[2] == 0xFF && data[3] == 0xFF) {
        out.extended = true;
        if (r.Word() != 1) {
            error = L"unknown extended dialog template version";
            return false;
        }
        r.Word();   // signature
        r.Dword();  // help id
        out.exStyle = r.Dword();
        out.styleOffset = r.Offset();
        out.style = r.Dword();
    } else {
        out.styleOffset = 0;
        out.style = r.Dword();
        out.exStyle = r.Dword();
    }
    count = r.Word();
    out.x = r.Short();
    out.y = r.Short();
    out.cx = r.Short();
    out.cy = r.Short();
    std::wstring text;
    bool isOrdinal = false, present = false;
    WORD ordinal = 0;
    r.NameOrOrdinal(text, isOrdinal, ordinal, present);
    out.hasMenu = present;
    r.NameOrOrdinal(out.className, isOrdinal, ordinal, present);
    out.hasClass = present;
    if (isOrdinal)
        out.className.clear();
    out.title = r.String();
    if (out.style & (DS_SETFONT | DS_SHELLFONT)) {
        out.pointSize = r.Word();
        if (out.extended) {
            r.Word();  // weight
            r.Byte();  // italic
            r.Byte();  // character set
        }
        out.fontFace = r.String();
    }
    if (!r.Ok()) {
        error = L"the dialog template ends inside its header";
        return false;
    }
    for (WORD i = 0; i < count; ++i) {
        r.AlignDword();
        KelRmDialogControl control;
        if (out.extended) {
            r.Dword();  // help id
            control.exStyle = r.Dword();
            control.style = r.Dword();
        } else {
            control.style = r.Dword();
            control.exStyle = r.Dword();
        }
        control.x = r.Short();
        control.y = r.Short();
        control.cx = r.Short();
        control.cy = r.Short();
        if (out.extended)
            control.id = r.Dword();
        else
            control.id = static_cast<DWORD>(static_cast<LONG>(r.Short()));
        r.NameOrOrdinal(control.className, isOrdinal, ordinal, present);
        if (isOrdinal) {
            const wchar_t* name = PredefinedClass(ordinal);
            control.className = name ? name : L"#" + std::to_wstring(ordinal);
        }
        r.NameOrOrdinal(control.text, control.textIsOrdinal, ordinal, present);
        WORD extra = r.Word();
        r.Skip(extra);
        if (!r.Ok()) {
            error =
                L"the dialog template ends inside control " + std::to_wstring(i + 1) + L" of " + std::to_wstring(count);
            return false;
        }
        out.controls.push_back(std::move(control));
    }
    return true;
}

std::vector<KelRmDialogResource> KelRmListDialogs(HMODULE module)
{
    return KelRmListResources(module, RT_DIALOG);
}

std::vector<KelRmDialogResource> KelRmListMenus(HMODULE module)
{
    return KelRmListResources(module, RT_MENU);
}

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
