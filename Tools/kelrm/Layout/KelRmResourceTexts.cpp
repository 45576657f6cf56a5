#include "Layout/KelRmResourceTexts.h"

#include "Layout/KelRmDialogTemplate.h"
#include "Layout/KelRmMenuPicture.h"
#include "Text/KelRmToolText.h"

#include <cstring>

namespace {

bool Blank(const std::wstring& text)
{
    return text.find_first_not_of(L" \t\r\n") == std::wstring::npos;
}

// One node of a version block: length, value length, type, key, value and
// children, each part DWORD-aligned from the start of the block.
struct VersionNode
{
    size_t start = 0;
    size_t end = 0;  // one past the node
    size_t value = 0;
    size_t valueLength = 0;  // in bytes
    size_t children = 0;
    std::wstring key;
};

size_t Align(size_t offset)
{
    return (offset + 3) & ~static_cast<size_t>(3);
}

bool ReadNode(const BYTE* data, size_t limit, size_t at, VersionNode& node)
{
    if (at + 6 > limit)
        return false;
    WORD length = 0, valueLength = 0, type = 0;
    std::memcpy(&length, data + at, 2);
    std::memcpy(&valueLength, data + at + 2, 2);
    std::memcpy(&type, data + at + 4, 2);
    if (length < 6 || at + length > limit)
        return false;
    node.start = at;
    node.end = at + length;
    size_t p = at + 6;
    node.key.clear();
    for (;;) {
        if (p + 2 > node.end)
            return false;
        WORD c = 0;
        std::memcpy(&c, data + p, 2);
        p += 2;
        if (c == 0)
            break;
        node.key.push_back(static_cast<wchar_t>(c));
    }
    node.value = std::min(Align(p), node.end);
    // Text values count characters, binary ones bytes.
    node.valueLength = type == 1 ? static_cast<size_t>(valueLength) * 2 : valueLength;
    if (node.valueLength > node.end - node.value)
        node.valueLength = node.end - node.value;
    node.children = std::min(Align(node.value + node.valueLength), node.end);
    return true;
}

void MenuTexts(const KelRmDialogResource& menu, KelRmKeyedTexts& out)
{
    std::vector<KelRmMenuLine> lines;
    try {
        lines = KelRmReadMenuLines(menu);
    } catch (const KelRmToolError&) {
        return;
    }
    // The place of an item is its path of positions: ids repeat (0 for
    // popups) and do not name a place.
    std::vector<int> path;
    for (const KelRmMenuLine& line : lines) {
        path.resize(static_cast<size_t>(line.depth) + 1, -1);
        ++path[static_cast<size_t>(line.depth)];
        if (line.separator || line.text.empty())
            continue;
        std::wstring key = L"menu " + menu.name + L" item";
        for (int position : path)
            key += L" " + std::to_wstring(position + 1);
        out[key] = line.text;
    }
}

void DialogTexts(const KelRmDialogResource& dialog, KelRmKeyedTexts& out)
{
    KelRmDialogTemplate t;
    std::wstring error;
    if (!KelRmReadDialogTemplate(dialog.bytes.data(), dialog.bytes.size(), t, error))
        return;
    if (!t.title.empty())
        out[L"dialog " + dialog.name + L" caption"] = t.title;
    for (size_t i = 0; i < t.controls.size(); ++i) {
        const KelRmDialogControl& c = t.controls[i];
        if (c.textIsOrdinal || c.text.empty())
            continue;
        out[L"dialog " + dialog.name + L" control " + std::to_wstring(i + 1) + L" (id " +
            std::to_wstring(static_cast<LONG>(c.id)) + L")"] = c.text;
    }
}

}  // namespace

const wchar_t* KelRmTextKindName(KelRmTextKind kind)
{
    switch (kind) {
    case KelRmTextKind::Strings:
        return L"strings";
    case KelRmTextKind::Dialogs:
        return L"dialogs";
    case KelRmTextKind::Menus:
        return L"menus";
    case KelRmTextKind::VersionTexts:
        return L"version texts";
    case KelRmTextKind::MessageTables:
        return L"message tables";
    case KelRmTextKind::Count:
        break;
    }
    return L"";
}

bool KelRmReadVersionTexts(const BYTE* data, size_t size, KelRmKeyedTexts& out)
{
    VersionNode root;
    if (!ReadNode(data, size, 0, root) || root.key != L"VS_VERSION_INFO")
        return false;
    for (size_t at = root.children; at + 6 <= root.end;) {
        VersionNode info;
        if (!ReadNode(data, root.end, at, info))
            return false;
        if (info.key == L"StringFileInfo") {
            VersionNode table;
            if (info.children + 6 <= info.end) {
                if (!ReadNode(data, info.end, info.children, table))
                    return false;
                for (size_t v = table.children; v + 6 <= table.end;) {
                    VersionNode value;
                    if (!ReadNode(data, table.end, v, value))
                        return false;
                    const wchar_t* text = reinterpret_cast<const wchar_t*>(data + value.value);
                    std::wstring s(text, wcsnlen(text, value.valueLength / 2));
                    out[value.key] = s;
                    v = Align(value.end);
                }
            }
        }
        at = Align(info.end);
    }
    return true;
}

bool KelRmReadMessageTable(const BYTE* data, size_t size, KelRmKeyedTexts& out)
{
    if (size < 4)
        return false;
    DWORD blocks = 0;
    std::memcpy(&blocks, data, 4);
    if (blocks > (size - 4) / 12)
        return false;
    for (DWORD b = 0; b < blocks; ++b) {
        DWORD low = 0, high = 0, offset = 0;
        std::memcpy(&low, data + 4 + b * 12, 4);
        std::memcpy(&high, data + 8 + b * 12, 4);
        std::memcpy(&offset, data + 12 + b * 12, 4);
        if (high < low || high - low > 65535)
            return false;
        size_t at = offset;
        for (DWORD id = low;; ++id) {
            if (at + 4 > size)
                return false;
            WORD length = 0, flags = 0;
            std::memcpy(&length, data + at, 2);
            std::memcpy(&flags, data + at + 2, 2);
            if (length < 4 || at + length > size)
                return false;
            std::wstring text;
            if (flags & 1) {
                const wchar_t* p = reinterpret_cast<const wchar_t*>(data + at + 4);
                text.assign(p, wcsnlen(p, (length - 4) / 2));
            } else {
                const char* p = reinterpret_cast<const char*>(data + at + 4);
                size_t n = strnlen(p, length - 4u);
                int wide = MultiByteToWideChar(CP_ACP, 0, p, static_cast<int>(n), nullptr, 0);
                text.resize(static_cast<size_t>(wide));
                if (wide > 0)
                    MultiByteToWideChar(CP_ACP, 0, p, static_cast<int>(n), &text[0], wide);
            }
            while (!text.empty() && (text.back() == L'\n' || text.back() == L'\r'))
                text.pop_back();
            out[std::to_wstring(id)] = text;
            at += length;
            if (id == high)
                break;
        }
    }
    return true;
}

KelRmResourceTexts KelRmReadResourceTexts(const KelRmResourceImage& image)
{
    KelRmResourceTexts texts;
    if (image.HasStringTable()) {
        for (const auto& entry : image.ReadStrings())
            texts.Of(KelRmTextKind::Strings)[std::to_wstring(entry.first)] = entry.second;
    }
    for (const KelRmDialogResource& dialog : KelRmListDialogs(image.Handle()))
        DialogTexts(dialog, texts.Of(KelRmTextKind::Dialogs));
    for (const KelRmDialogResource& menu : KelRmListMenus(image.Handle()))
        MenuTexts(menu, texts.Of(KelRmTextKind::Menus));
    for (const KelRmDialogResource& version : KelRmListResources(image.Handle(), RT_VERSION))
        KelRmReadVersionTexts(version.bytes.data(), version.bytes.size(), texts.Of(KelRmTextKind::VersionTexts));
    for (const KelRmDialogResource& table : KelRmListResources(image.Handle(), RT_MESSAGETABLE))
        KelRmReadMessageTable(table.bytes.data(), table.bytes.size(), texts.Of(KelRmTextKind::MessageTables));
    return texts;
}

KelRmCompleteness KelRmCompare(const KelRmKeyedTexts& reference, const KelRmKeyedTexts& translation)
{
    KelRmCompleteness result;
    for (const auto& entry : reference) {
        if (Blank(entry.second))
            continue;
        ++result.reference;
        auto it = translation.find(entry.first);
        result.present += it != translation.end() && !Blank(it->second);
    }
    return result;
}
