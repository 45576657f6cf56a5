/*
 * Reads whole files, tells whether two paths are one file, and writes files and string DLLs so
 * that the target changes only in a last step. Both writers follow the same path: TempBeside
 * creates an empty file in the target's folder, a TempFile owns it, the content is written and its
 * handle closed, and Rename moves it over the target. An exception on the way unwinds through the
 * guards, which drop a pending resource update and delete the temporary file. KelRmBlocksOf
 * prepares strings in the block form that KelRmWriteStringDll stores.
 */
#include "KelRmFiles.h"

#include "KelRmToolText.h"

#include <algorithm>
#include <map>

namespace {

// Removes the file on every path unless released.
class TempFile
{
public:
    // Takes over a file that already exists. An empty path is the released state, in which the
    // destructor deletes nothing.
    explicit TempFile(std::wstring path) : m_path(std::move(path)) {}
    ~TempFile()
    {
        if (!m_path.empty())
            DeleteFileW(m_path.c_str());
    }
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;
    const std::wstring& Path() const { return m_path; }
    void Release() { m_path.clear(); }

private:
    std::wstring m_path;
};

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
    // The handle is given up before the call, because EndUpdateResourceW may be called only once
    // for it, even when it fails. Otherwise the destructor would end the update a second time.
    bool Commit()
    {
        HANDLE h = m_h;
        m_h = nullptr;
        return EndUpdateResourceW(h, FALSE) != FALSE;
    }

private:
    HANDLE m_h;
};


// The folder part of a path: "a.dll" gives ".", "D:\out\a.dll" gives "D:\out". The slash stays for
// a root, as in "C:\a.dll", because "C:" alone means the current folder of that drive.
std::wstring FolderOf(const std::wstring& path)
{
    size_t slash = path.find_last_of(L"\\/");
    if (slash == std::wstring::npos)
        return L".";
    if (slash == 0 || (slash == 2 && path[1] == L':'))
        return path.substr(0, slash + 1);
    return path.substr(0, slash);
}

// Fills info only when it returns true. The backup flag is what lets CreateFileW open a folder as
// well.
bool Identity(const std::wstring& path, BY_HANDLE_FILE_INFORMATION& info)
{
    // No access rights needed: only the identity is asked for, and a file
    // another program holds open must still be recognised.
    KelRmFileHandle file(CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                            OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    return file.Get() != INVALID_HANDLE_VALUE && GetFileInformationByHandle(file.Get(), &info);
}

// A temporary file beside target, after checking that target can be one.
std::wstring TempBeside(const std::wstring& target)
{
    DWORD targetAttributes = GetFileAttributesW(target.c_str());
    if (targetAttributes != INVALID_FILE_ATTRIBUTES && (targetAttributes & FILE_ATTRIBUTE_DIRECTORY))
        throw KelRmToolError{target, L"is a folder; give the path of the file to write"};
    std::wstring folder = FolderOf(target);
    DWORD folderAttributes = GetFileAttributesW(folder.c_str());
    if (folderAttributes == INVALID_FILE_ATTRIBUTES || !(folderAttributes & FILE_ATTRIBUTE_DIRECTORY))
        throw KelRmToolError{target, L"cannot be written: folder " + folder + L" does not exist"};
    wchar_t tempName[MAX_PATH + 1] = {};
    // With 0 as its number the call picks an unused name and creates the file, so the caller must
    // hand the result to a TempFile at once. It has to be in the target's folder: Rename does not
    // allow a copy, so a move to another volume would fail.
    if (GetTempFileNameW(folder.c_str(), L"krm", 0, tempName) == 0)
        throw KelRmToolError{target, L"cannot be written: " + KelRmSystemMessage(GetLastError(), folder)};
    return tempName;
}

// One resource of an image, copied out of it.
struct Resource
{
    std::wstring typeName;  // empty when the type is a number
    WORD typeId = 0;
    std::wstring name;      // empty when the name is a number
    WORD nameId = 0;
    WORD language = 0;
    std::vector<BYTE> data;

    // The pointer is either a number in disguise or points into this object's own string, so it
    // must not outlive the object or a change to it.
    LPCWSTR Type() const { return typeName.empty() ? MAKEINTRESOURCEW(typeId) : typeName.c_str(); }
    LPCWSTR Name() const { return name.empty() ? MAKEINTRESOURCEW(nameId) : name.c_str(); }
};

// Sets only one of the two, so the caller clears both first; a text left from the previous key
// would win over a new number. The text is copied because the pointer belongs to the enumeration.
void SetKey(LPCWSTR key, std::wstring& text, WORD& id)
{
    if (IS_INTRESOURCE(key))
        id = static_cast<WORD>(reinterpret_cast<ULONG_PTR>(key));
    else
        text = key;
}

// The state passed through the three nested enumerations. CollectType and CollectName put the type
// and the name being visited in current, and CollectLanguage adds a finished copy to out for each
// language.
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
    // The bytes lie in the mapped image, so they are copied to remain usable after OtherResources
    // has let the image go.
    if (p != nullptr)
        r.data.assign(p, p + SizeofResource(module, res));
    c.out->push_back(r);
    return TRUE;
}

BOOL CALLBACK CollectName(HMODULE module, LPCWSTR type, LPWSTR name, LONG_PTR param)
{
    Collect& c = *reinterpret_cast<Collect*>(param);
    // Only the name is reset here. The type in current was set by CollectType and applies to all
    // names below it.
    c.current.name.clear();
    c.current.nameId = 0;
    SetKey(name, c.current.name, c.current.nameId);
    EnumResourceLanguagesW(module, type, name, CollectLanguage, param);
    return TRUE;
}

// RT_STRING is a number cast to a pointer, so comparing pointers is enough, and a type named by
// text never matches it. Returning TRUE goes on to the next type.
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

// Handles on the temporary file must be closed before this. Release comes after the move has
// succeeded, so that a failed move still leaves the file to the destructor to delete.
void Rename(TempFile& temp, const std::wstring& target)
{
    if (!MoveFileExW(temp.Path().c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        throw KelRmToolError{target, L"cannot be written: " + KelRmSystemMessage(GetLastError(), target)};
    temp.Release();
}

}  // namespace

bool KelRmSameFile(const std::wstring& a, const std::wstring& b)
{
    BY_HANDLE_FILE_INFORMATION ia = {};
    BY_HANDLE_FILE_INFORMATION ib = {};
    if (!Identity(a, ia) || !Identity(b, ib))
        return false;
    // A file index is unique only within its volume, so the serial number has to match too.
    return ia.dwVolumeSerialNumber == ib.dwVolumeSerialNumber && ia.nFileIndexHigh == ib.nFileIndexHigh &&
           ia.nFileIndexLow == ib.nFileIndexLow;
}

// A target that does not exist yet passes, because KelRmSameFile is false for it.
void KelRmRefuseOverwrite(const std::wstring& input, const std::wstring& target)
{
    if (KelRmSameFile(input, target))
        throw KelRmToolError{L"", L"--out " + target + L" is the input file " + input +
                                      L" itself; write to another file"};
}

std::string KelRmReadFileBytes(const std::wstring& path)
{
    DWORD attributes = GetFileAttributesW(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES)
        throw KelRmToolError{path, L"file not found"};
    if (attributes & FILE_ATTRIBUTE_DIRECTORY)
        throw KelRmToolError{path, L"is a folder, not a file"};
    KelRmFileHandle file(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                            nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (file.Get() == INVALID_HANDLE_VALUE)
        throw KelRmToolError{path, L"cannot be opened: " + KelRmSystemMessage(GetLastError(), path)};
    std::string bytes;
    char buffer[64 * 1024];
    DWORD got = 0;
    for (;;) {
        // Reads until a call succeeds with 0 bytes, which marks the end of the file. The size is
        // not asked for beforehand, and an empty file gives an empty string.
        if (!ReadFile(file.Get(), buffer, sizeof buffer, &got, nullptr))
            throw KelRmToolError{path, L"cannot be read: " + KelRmSystemMessage(GetLastError(), path)};
        if (got == 0)
            break;
        bytes.append(buffer, got);
    }
    return bytes;
}

void KelRmWriteFileBytes(const std::wstring& path, const std::string& bytes)
{
    TempFile temp(TempBeside(path));
    {
        // The file is opened without sharing, so this inner block must close it before Rename can
        // move it.
        KelRmFileHandle file(CreateFileW(temp.Path().c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                                nullptr));
        if (file.Get() == INVALID_HANDLE_VALUE)
            throw KelRmToolError{path, L"cannot be written: " + KelRmSystemMessage(GetLastError(), path)};
        size_t done = 0;
        while (done < bytes.size()) {
            // WriteFile takes a DWORD count, so the minimum is taken as size_t before the cast.
            // 2,621,440 bytes go out as 1,048,576 twice and then 524,288.
            DWORD piece = static_cast<DWORD>(std::min<size_t>(bytes.size() - done, 1u << 20));
            DWORD written = 0;
            // A write of 0 bytes counts as a failure, since the loop would otherwise never
            // advance.
            if (!WriteFile(file.Get(), bytes.data() + done, piece, &written, nullptr) || written == 0)
                throw KelRmToolError{path, L"cannot be written: " + KelRmSystemMessage(GetLastError(), path)};
            done += written;
        }
        // The content is sent to the disk before the rename gives it the target's name.
        if (!FlushFileBuffers(file.Get()))
            throw KelRmToolError{path, L"cannot be written: " + KelRmSystemMessage(GetLastError(), path)};
    }
    Rename(temp, path);
}

// Only whether removed is empty matters here; its blocks are not looked at. When it is empty, the
// template's string blocks stay and written replaces those with the same id and language.
void KelRmWriteStringDll(const std::wstring& templatePath, const std::wstring& target,
                         const std::vector<KelRmStringBlock>& removed, const std::vector<KelRmStringBlock>& written)
{
    // Removing single resources is not reliable in every implementation of
    // the update API: to remove, the copy starts without any resources and
    // every one but the string tables is put back.
    std::vector<Resource> kept;
    if (!removed.empty())
        kept = OtherResources(templatePath);
    TempFile temp(TempBeside(target));
    // FALSE allows overwriting, which is needed because TempBeside has already created the file.
    if (!CopyFileW(templatePath.c_str(), temp.Path().c_str(), FALSE))
        throw KelRmToolError{target, L"cannot be written: " + KelRmSystemMessage(GetLastError(), templatePath)};
    // A read-only template would make the copy read-only too.
    SetFileAttributesW(temp.Path().c_str(), FILE_ATTRIBUTE_NORMAL);

    {
        // TRUE starts the update without the existing resources, so what kept does not put back is
        // gone. On an exception this guard is destroyed before temp, and the update is dropped
        // before its file is deleted.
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
        // The calls above only queue changes; they are written to the file here, so this must
        // succeed before Rename.
        if (!update.Commit())
            throw KelRmToolError{target, L"cannot be written: resources not saved: " +
                                             KelRmSystemMessage(GetLastError(), target)};
    }
    Rename(temp, target);
}

std::vector<KelRmStringBlock> KelRmBlocksOf(const KelRmStringMap& strings, WORD language)
{
    std::map<WORD, KelRmStringBlock> blocks;
    for (const auto& entry : strings) {
        if (entry.second.empty())
            continue;
        // Id 37 goes to block 37 / 16 + 1 = 3, which holds ids 32 to 47, at entry 37 % 16 = 5.
        WORD blockId = static_cast<WORD>(entry.first / 16 + 1);
        KelRmStringBlock& block = blocks[blockId];
        // No entries means that the map has just created this block. Sizing it to 16 leaves the
        // ids without a text as empty entries, and the map's order makes the result sorted by
        // block id.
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
