#include "Image/KelRmDllWriter.h"

#include "Files/KelRmFiles.h"
#include "Image/KelRmResourceEntries.h"
#include "Text/KelRmToolText.h"

#include <algorithm>
#include <map>

namespace {

// Discards the pending update unless committed.
class ResourceUpdate
{
public:
    explicit ResourceUpdate(HANDLE h) : m_h(h) {}
    ~ResourceUpdate()
    {
        if (m_h != nullptr)
            EndUpdateResourceW(m_h, TRUE);
    }
    ResourceUpdate(const ResourceUpdate&) = delete;
    ResourceUpdate& operator=(const ResourceUpdate&) = delete;
    HANDLE Get() const { return m_h; }
    bool Commit()
    {
        HANDLE h = m_h;
        m_h = nullptr;
        return EndUpdateResourceW(h, FALSE) != FALSE;
    }

private:
    HANDLE m_h;
};

// The end of the resource tree (directories, names and data) as an offset
// from its root, read from the section's bytes; 0 when the tree does not lie
// whole inside them.
size_t TreeEnd(const BYTE* root, size_t size, DWORD rootRva, DWORD offset, int level, size_t& visited)
{
    if (level > 2 || offset > size || size - offset < sizeof(IMAGE_RESOURCE_DIRECTORY) || ++visited > 100000)
        return 0;
    const IMAGE_RESOURCE_DIRECTORY* d = reinterpret_cast<const IMAGE_RESOURCE_DIRECTORY*>(root + offset);
    size_t count = static_cast<size_t>(d->NumberOfNamedEntries) + d->NumberOfIdEntries;
    size_t end = offset + sizeof *d + count * sizeof(IMAGE_RESOURCE_DIRECTORY_ENTRY);
    if (end > size)
        return 0;
    const IMAGE_RESOURCE_DIRECTORY_ENTRY* e = reinterpret_cast<const IMAGE_RESOURCE_DIRECTORY_ENTRY*>(d + 1);
    for (size_t i = 0; i < count; ++i) {
        if (e[i].NameIsString) {
            DWORD at = e[i].NameOffset;
            if (at + 2 > size)
                return 0;
            WORD length = *reinterpret_cast<const WORD*>(root + at);
            end = std::max<size_t>(end, at + 2 + length * 2u);
        }
        if (e[i].DataIsDirectory) {
            size_t sub = TreeEnd(root, size, rootRva, e[i].OffsetToDirectory, level + 1, visited);
            if (sub == 0)
                return 0;
            end = std::max(end, sub);
        } else {
            DWORD at = e[i].OffsetToData;
            if (at > size || size - at < sizeof(IMAGE_RESOURCE_DATA_ENTRY))
                return 0;
            const IMAGE_RESOURCE_DATA_ENTRY* data = reinterpret_cast<const IMAGE_RESOURCE_DATA_ENTRY*>(root + at);
            end = std::max<size_t>(end, at + sizeof *data);
            if (data->OffsetToData < rootRva)
                return 0;
            end = std::max<size_t>(end, static_cast<size_t>(data->OffsetToData - rootRva) + data->Size);
        }
    }
    return end;
}

// Some implementations of the update API store grown resources without
// growing the sizes that cover them (the section's VirtualSize, the data
// directory's size, SizeOfImage): the loader still maps such a file, but
// tools that check it refuse it. When the resource section is the last one
// and its raw data holds the whole tree, the sizes are set to cover it.
void CoverResources(const std::wstring& path, const std::wstring& target)
{
    std::string bytes = KelRmReadFileBytes(path);
    auto fail = [&](const wchar_t* why) {
        throw KelRmToolError{target, std::wstring(L"cannot be written: the written image is damaged (") + why + L")"};
    };
    if (bytes.size() < sizeof(IMAGE_DOS_HEADER))
        fail(L"no headers");
    BYTE* base = reinterpret_cast<BYTE*>(&bytes[0]);
    LONG peOffset = reinterpret_cast<IMAGE_DOS_HEADER*>(base)->e_lfanew;
    if (peOffset <= 0 || static_cast<size_t>(peOffset) + sizeof(IMAGE_NT_HEADERS64) > bytes.size())
        fail(L"no PE header");
    IMAGE_NT_HEADERS64* nt = reinterpret_cast<IMAGE_NT_HEADERS64*>(base + peOffset);
    if (nt->OptionalHeader.Magic != IMAGE_NT_OPTIONAL_HDR64_MAGIC ||
        nt->OptionalHeader.NumberOfRvaAndSizes <= IMAGE_DIRECTORY_ENTRY_RESOURCE)
        return;
    IMAGE_DATA_DIRECTORY& dir = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_RESOURCE];
    IMAGE_SECTION_HEADER* sections = IMAGE_FIRST_SECTION(nt);
    WORD count = nt->FileHeader.NumberOfSections;
    if (dir.VirtualAddress == 0 || count == 0 || reinterpret_cast<BYTE*>(sections + count) > base + bytes.size())
        return;
    IMAGE_SECTION_HEADER& last = sections[count - 1];
    if (dir.VirtualAddress < last.VirtualAddress || last.PointerToRawData > bytes.size())
        return;
    size_t raw = std::min<size_t>(last.SizeOfRawData, bytes.size() - last.PointerToRawData);
    size_t rootOffset = dir.VirtualAddress - last.VirtualAddress;
    if (rootOffset >= raw)
        fail(L"the resource directory lies outside its section");
    size_t visited = 0;
    size_t end =
        TreeEnd(base + last.PointerToRawData + rootOffset, raw - rootOffset, dir.VirtualAddress, 0, 0, visited);
    if (end == 0)
        fail(L"the resources lie outside their section's data");
    size_t virtualNeeded = rootOffset + end;
    bool changed = false;
    if (dir.Size < end) {
        dir.Size = static_cast<DWORD>(end);
        changed = true;
    }
    if (last.Misc.VirtualSize < virtualNeeded) {
        last.Misc.VirtualSize = static_cast<DWORD>(virtualNeeded);
        changed = true;
    }
    DWORD alignment = nt->OptionalHeader.SectionAlignment != 0 ? nt->OptionalHeader.SectionAlignment : 0x1000;
    DWORD image = (last.VirtualAddress + last.Misc.VirtualSize + alignment - 1) / alignment * alignment;
    if (nt->OptionalHeader.SizeOfImage < image) {
        nt->OptionalHeader.SizeOfImage = image;
        changed = true;
    }
    // A symbol table the section moved over is no longer one.
    DWORD symbols = nt->FileHeader.PointerToSymbolTable;
    if (symbols != 0 &&
        (symbols >= bytes.size() || (symbols >= last.PointerToRawData && symbols < last.PointerToRawData + raw))) {
        nt->FileHeader.PointerToSymbolTable = 0;
        nt->FileHeader.NumberOfSymbols = 0;
        changed = true;
    }
    if (changed)
        KelRmWriteFileBytes(path, bytes);
}

}  // namespace

std::vector<KelRmStringBlock> KelRmBlocksOf(const KelRmStringMap& strings, WORD language)
{
    std::map<WORD, KelRmStringBlock> blocks;
    for (const auto& entry : strings) {
        if (entry.second.empty())
            continue;
        WORD blockId = static_cast<WORD>(entry.first / 16 + 1);
        KelRmStringBlock& block = blocks[blockId];
        if (block.entries.empty()) {
            block.blockId = blockId;
            block.language = language;
            block.entries.resize(16);
        }
        block.entries[entry.first % 16] = entry.second;
    }
    std::vector<KelRmStringBlock> result;
    for (auto& b : blocks)
        result.push_back(b.second);
    return result;
}

void KelRmWriteResourcesDll(const std::wstring& templatePath, const std::wstring& target,
                            const std::vector<KelRmResourceEntry>& resources)
{
    KelRmTempFile temp(KelRmTempFileBeside(target));
    if (!CopyFileW(templatePath.c_str(), temp.Path().c_str(), FALSE))
        throw KelRmToolError{target, L"cannot be written: " + KelRmSystemMessage(GetLastError(), templatePath)};
    SetFileAttributesW(temp.Path().c_str(), FILE_ATTRIBUTE_NORMAL);
    {
        // Everything is put in anew: removing single resources is not
        // reliable in every implementation of the update API.
        ResourceUpdate update(BeginUpdateResourceW(temp.Path().c_str(), TRUE));
        if (update.Get() == nullptr)
            throw KelRmToolError{target, L"cannot be written: resources cannot be updated: " +
                                             KelRmSystemMessage(GetLastError(), target)};
        for (const KelRmResourceEntry& r : resources) {
            LPCWSTR type = r.type.isId ? MAKEINTRESOURCEW(r.type.id) : r.type.name.c_str();
            LPCWSTR name = r.name.isId ? MAKEINTRESOURCEW(r.name.id) : r.name.name.c_str();
            std::vector<BYTE> data(r.data.begin(), r.data.end());
            if (!UpdateResourceW(update.Get(), type, name, r.language, data.empty() ? nullptr : data.data(),
                                 static_cast<DWORD>(data.size())))
                throw KelRmToolError{target, L"cannot be written: " + KelRmResourceGroup(r.type, r.name) +
                                                 L" not stored: " + KelRmSystemMessage(GetLastError(), target)};
        }
        if (!update.Commit())
            throw KelRmToolError{target, L"cannot be written: resources not saved: " +
                                             KelRmSystemMessage(GetLastError(), target)};
    }
    CoverResources(temp.Path(), target);
    KelRmMoveIntoPlace(temp, target);
}

std::vector<KelRmResourceEntry> KelRmStringBlockEntries(const std::vector<KelRmStringBlock>& blocks)
{
    std::vector<KelRmResourceEntry> entries;
    for (const KelRmStringBlock& block : blocks) {
        KelRmResourceEntry e;
        e.type = KelRmNameOrId::Id(6);
        e.name = KelRmNameOrId::Id(block.blockId);
        e.language = block.language;
        std::vector<BYTE> data = KelRmBuildStringBlock(block.entries);
        e.data.assign(data.begin(), data.end());
        entries.push_back(std::move(e));
    }
    return entries;
}
