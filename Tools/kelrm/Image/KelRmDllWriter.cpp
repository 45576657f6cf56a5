#include "Image/KelRmDllWriter.h"

#include "Files/KelRmFiles.h"
#include "Text/KelRmToolText.h"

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

// One resource of an image, copied out of it.
struct Resource
{
    std::wstring typeName;  // empty when the type is a number
    WORD typeId = 0;
    std::wstring name;  // empty when the name is a number
    WORD nameId = 0;
    WORD language = 0;
    std::vector<BYTE> data;

    LPCWSTR Type() const { return typeName.empty() ? MAKEINTRESOURCEW(typeId) : typeName.c_str(); }
    LPCWSTR Name() const { return name.empty() ? MAKEINTRESOURCEW(nameId) : name.c_str(); }
};

void SetKey(LPCWSTR key, std::wstring& text, WORD& id)
{
    if (IS_INTRESOURCE(key))
        id = static_cast<WORD>(reinterpret_cast<ULONG_PTR>(key));
    else
        text = key;
}

struct Collect
{
    HMODULE module;
    std::vector<Resource>* out;
    Resource current;
};

BOOL CALLBACK CollectLanguage(HMODULE module, LPCWSTR type, LPCWSTR name, WORD language, LONG_PTR param)
{
    Collect& c = *reinterpret_cast<Collect*>(param);
    Resource r = c.current;
    r.language = language;
    HRSRC res = FindResourceExW(module, type, name, language);
    HGLOBAL loaded = res != nullptr ? LoadResource(module, res) : nullptr;
    const BYTE* p = loaded != nullptr ? static_cast<const BYTE*>(LockResource(loaded)) : nullptr;
    if (p != nullptr)
        r.data.assign(p, p + SizeofResource(module, res));
    c.out->push_back(r);
    return TRUE;
}

BOOL CALLBACK CollectName(HMODULE module, LPCWSTR type, LPWSTR name, LONG_PTR param)
{
    Collect& c = *reinterpret_cast<Collect*>(param);
    c.current.name.clear();
    c.current.nameId = 0;
    SetKey(name, c.current.name, c.current.nameId);
    EnumResourceLanguagesW(module, type, name, CollectLanguage, param);
    return TRUE;
}

BOOL CALLBACK CollectType(HMODULE module, LPWSTR type, LONG_PTR param)
{
    // The string tables are the ones being replaced.
    if (type == RT_STRING)
        return TRUE;
    Collect& c = *reinterpret_cast<Collect*>(param);
    c.current = Resource();
    SetKey(type, c.current.typeName, c.current.typeId);
    EnumResourceNamesW(module, type, CollectName, param);
    return TRUE;
}

// Every resource of the template but its string tables. Read through a
// checked resource image: its directory and data ranges lie inside the file.
std::vector<Resource> OtherResources(const std::wstring& templatePath)
{
    KelRmResourceImage image(templatePath);
    std::vector<Resource> resources;
    Collect c{image.Handle(), &resources, Resource()};
    EnumResourceTypesW(image.Handle(), CollectType, reinterpret_cast<LONG_PTR>(&c));
    return resources;
}

}  // namespace

void KelRmWriteStringDll(const std::wstring& templatePath, const std::wstring& target,
                         const std::vector<KelRmStringBlock>& removed, const std::vector<KelRmStringBlock>& written)
{
    // Removing single resources is not reliable in every implementation of
    // the update API: to remove, the copy starts without any resources and
    // every one but the string tables is put back.
    std::vector<Resource> kept;
    if (!removed.empty())
        kept = OtherResources(templatePath);
    KelRmTempFile temp(KelRmTempFileBeside(target));
    if (!CopyFileW(templatePath.c_str(), temp.Path().c_str(), FALSE))
        throw KelRmToolError{target, L"cannot be written: " + KelRmSystemMessage(GetLastError(), templatePath)};
    // A read-only template would make the copy read-only too.
    SetFileAttributesW(temp.Path().c_str(), FILE_ATTRIBUTE_NORMAL);

    {
        ResourceUpdate update(BeginUpdateResourceW(temp.Path().c_str(), removed.empty() ? FALSE : TRUE));
        if (update.Get() == nullptr)
            throw KelRmToolError{target, L"cannot be written: resources cannot be updated: " +
                                             KelRmSystemMessage(GetLastError(), target)};
        for (Resource& r : kept) {
            if (!UpdateResourceW(update.Get(), r.Type(), r.Name(), r.language, r.data.empty() ? nullptr : r.data.data(),
                                 static_cast<DWORD>(r.data.size())))
                throw KelRmToolError{target, L"cannot be written: a resource of the template not kept: " +
                                                 KelRmSystemMessage(GetLastError(), target)};
        }
        for (const KelRmStringBlock& block : written) {
            std::vector<BYTE> data = KelRmBuildStringBlock(block.entries);
            if (!UpdateResourceW(update.Get(), RT_STRING, MAKEINTRESOURCEW(block.blockId), block.language, data.data(),
                                 static_cast<DWORD>(data.size())))
                throw KelRmToolError{target, L"cannot be written: string block " + KelRmNumber(block.blockId) +
                                                 L" not updated: " + KelRmSystemMessage(GetLastError(), target)};
        }
        if (!update.Commit())
            throw KelRmToolError{target, L"cannot be written: resources not saved: " +
                                             KelRmSystemMessage(GetLastError(), target)};
    }
    KelRmMoveIntoPlace(temp, target);
}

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
