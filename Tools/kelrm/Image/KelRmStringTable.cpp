/*
 * Maps a DLL as a resource image without running it and reads its string blocks, each holding 16
 * strings. The constructor checks the PE signatures, maps the file and walks the whole resource
 * directory before any other member can use the mapping; the readers then list the block numbers,
 * let the system find each block and parse its bytes. The bounds of the mapping are what every
 * check measures against. Building a block is the reverse of parsing one and needs no image.
 */
#include "Image/KelRmStringTable.h"

#include "Files/KelRmFiles.h"
#include "Image/KelRmResourceEntries.h"
#include "Text/KelRmToolText.h"

#include <algorithm>
#include <cstring>

namespace {

// With these flags the loader neither runs the DLL's entry point nor loads its imports.
const DWORD kResourceImageFlags = LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE;

// param is the vector that BlockIds passes in. For a numbered name the pointer value itself is the
// number; returning TRUE keeps the enumeration going.
BOOL CALLBACK CollectName(HMODULE, LPCWSTR, LPWSTR name, LONG_PTR param)
{
    // Blocks are numbered; a named string block cannot be reached by LoadStringW.
    if (IS_INTRESOURCE(name))
        reinterpret_cast<std::vector<WORD>*>(param)->push_back(static_cast<WORD>(reinterpret_cast<ULONG_PTR>(name)));
    return TRUE;
}

BOOL CALLBACK CollectLanguage(HMODULE, LPCWSTR, LPCWSTR, WORD language, LONG_PTR param)
{
    reinterpret_cast<std::vector<WORD>*>(param)->push_back(language);
    return TRUE;
}

std::vector<WORD> BlockIds(HMODULE module)
{
    std::vector<WORD> ids;
    EnumResourceNamesW(module, RT_STRING, CollectName, reinterpret_cast<LONG_PTR>(&ids));
    // std::unique only drops equal neighbours, so the sort must come first. When the image has no
    // string resources the enumeration adds nothing and the result is empty.
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    return ids;
}

// The readable memory of a mapped image: from its base to the end of the
// last committed, accessible region of the same allocation. A damaged file
// can name any offset; nothing is read unless it lies in here.
struct ImageBounds
{
    const BYTE* base = nullptr;
    size_t size = 0;

    bool Holds(const void* p, size_t length) const
    {
        const BYTE* b = static_cast<const BYTE*>(p);
        // Compares with the room that is left instead of adding, so a huge length cannot wrap
        // round. With size 0x5000, an offset of 0x4FF0 leaves 0x10 bytes, and a length of 0x20 is
        // refused.
        return b >= base && static_cast<size_t>(b - base) <= size && length <= size - static_cast<size_t>(b - base);
    }
    bool HoldsRva(DWORD rva, size_t length) const { return rva <= size && length <= size - rva; }
};

ImageBounds MappedBounds(HMODULE module)
{
    ImageBounds bounds;
    // The low bits of a resource-image handle mark how it was mapped.
    bounds.base = reinterpret_cast<const BYTE*>(reinterpret_cast<ULONG_PTR>(module) & ~static_cast<ULONG_PTR>(3));
    const BYTE* p = bounds.base;
    // Steps from region to region, since sections with different protection are separate regions:
    // 0x1000, 0x8000 and 0x3000 bytes in a row give a size of 0xC000. The first region that
    // belongs to another allocation or cannot be read ends the walk. If that is the very first
    // one, size stays 0.
    for (;;) {
        MEMORY_BASIC_INFORMATION info = {};
        if (VirtualQuery(p, &info, sizeof info) != sizeof info || info.AllocationBase != bounds.base ||
            info.State != MEM_COMMIT || (info.Protect & (PAGE_NOACCESS | PAGE_GUARD)) != 0 || info.Protect == 0)
            break;
        p = static_cast<const BYTE*>(info.BaseAddress) + info.RegionSize;
    }
    bounds.size = static_cast<size_t>(p - bounds.base);
    return bounds;
}

// Walks the whole resource directory (type, name, language) and throws
// unless every directory, name and data entry lies inside the image. The
// loader's own resource functions then only ever meet offsets that are in range.
class DirectoryCheck
{
public:
    // Both arguments are kept by reference and must outlive the check.
    DirectoryCheck(const ImageBounds& bounds, const std::wstring& path) : m_bounds(bounds), m_path(path) {}

    void Run()
    {
        const BYTE* base = m_bounds.base;
        if (!m_bounds.Holds(base, sizeof(IMAGE_DOS_HEADER)))
            Fail(L"the headers are not mapped");
        const IMAGE_DOS_HEADER* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
        // The 64-bit headers are the larger of the two forms, so this one test also covers the
        // 32-bit fields read below. Magic lies at the same offset in both.
        if (dos->e_lfanew <= 0 || !m_bounds.HoldsRva(static_cast<DWORD>(dos->e_lfanew), sizeof(IMAGE_NT_HEADERS64)))
            Fail(L"the PE header lies outside the image");
        const IMAGE_NT_HEADERS64* nt = reinterpret_cast<const IMAGE_NT_HEADERS64*>(base + dos->e_lfanew);
        IMAGE_DATA_DIRECTORY dir = {};
        if (nt->OptionalHeader.Magic == IMAGE_NT_OPTIONAL_HDR64_MAGIC) {
            // The directory array may be shorter than its declared 16 entries. The resource entry
            // has index 2, so a count of 2 leaves dir zero and the image passes as one without
            // resources.
            if (nt->OptionalHeader.NumberOfRvaAndSizes > IMAGE_DIRECTORY_ENTRY_RESOURCE)
                dir = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_RESOURCE];
        } else if (nt->OptionalHeader.Magic == IMAGE_NT_OPTIONAL_HDR32_MAGIC) {
            const IMAGE_NT_HEADERS32* nt32 = reinterpret_cast<const IMAGE_NT_HEADERS32*>(nt);
            if (nt32->OptionalHeader.NumberOfRvaAndSizes > IMAGE_DIRECTORY_ENTRY_RESOURCE)
                dir = nt32->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_RESOURCE];
        } else {
            Fail(L"unknown optional header");
        }
        if (dir.VirtualAddress == 0)
            return;
        if (!m_bounds.HoldsRva(dir.VirtualAddress, sizeof(IMAGE_RESOURCE_DIRECTORY)))
            Fail(L"the resource directory lies outside the image");
        m_root = dir.VirtualAddress;
        Directory(0, 0);
    }

private:
    void Fail(const std::wstring& reason) const
    {
        throw KelRmToolError{m_path, L"damaged resource directory: " + reason};
    }

    // offset is relative to the root; level 0 types, 1 names, 2 languages.
    void Directory(DWORD offset, int level)
    {
        // Run has shown that m_root lies within size, so the subtraction cannot go below zero.
        // Testing offset first keeps m_root + offset from wrapping round.
        if (offset > m_bounds.size - m_root || !m_bounds.HoldsRva(m_root + offset, sizeof(IMAGE_RESOURCE_DIRECTORY)))
            Fail(L"a directory lies outside the image");
        // m_open is the chain from the root down to the parent of this directory. Siblings that
        // share a directory are not caught here; the entry limit below bounds them.
        for (DWORD open : m_open) {
            if (open == offset)
                Fail(L"a directory contains itself");
        }
        const IMAGE_RESOURCE_DIRECTORY* d =
            reinterpret_cast<const IMAGE_RESOURCE_DIRECTORY*>(m_bounds.base + m_root + offset);
        size_t count = static_cast<size_t>(d->NumberOfNamedEntries) + d->NumberOfIdEntries;
        if (!m_bounds.HoldsRva(m_root + offset + sizeof *d, count * sizeof(IMAGE_RESOURCE_DIRECTORY_ENTRY)))
            Fail(L"the entries of a directory lie outside the image");
        // Entries count each time they are reached. If 2000 types share one directory of 1000
        // names with one language each, the walk stops in the 500th type instead of going through
        // 2,000,000 names.
        m_visited += count;
        if (m_visited > kMaxEntries)
            Fail(L"more than " + KelRmNumber(kMaxEntries) + L" entries (directories shared over and over)");
        m_open.push_back(offset);
        const IMAGE_RESOURCE_DIRECTORY_ENTRY* e = reinterpret_cast<const IMAGE_RESOURCE_DIRECTORY_ENTRY*>(d + 1);
        for (size_t i = 0; i < count; ++i) {
            if (e[i].NameIsString) {
                DWORD nameOffset = e[i].NameOffset;
                if (!m_bounds.HoldsRva(m_root + nameOffset, sizeof(WORD)))
                    Fail(L"a resource name lies outside the image");
                WORD length = *reinterpret_cast<const WORD*>(m_bounds.base + m_root + nameOffset);
                // length counts UTF-16 units, not bytes: a name of 4 units needs 2 + 8 = 10 bytes.
                if (!m_bounds.HoldsRva(m_root + nameOffset + sizeof(WORD), length * sizeof(wchar_t)))
                    Fail(L"a resource name lies outside the image");
            }
            // The tree has exactly three levels, which also keeps the recursion from going deeper
            // than level 2.
            if (level < 2) {
                if (!e[i].DataIsDirectory)
                    Fail(L"a data entry stands where a directory belongs");
                Directory(e[i].OffsetToDirectory, level + 1);
            } else {
                if (e[i].DataIsDirectory)
                    Fail(L"a directory stands where a data entry belongs");
                Data(e[i].OffsetToData);
            }
        }
        m_open.pop_back();
    }

    void Data(DWORD offset)
    {
        if (offset > m_bounds.size - m_root || !m_bounds.HoldsRva(m_root + offset, sizeof(IMAGE_RESOURCE_DATA_ENTRY)))
            Fail(L"a data entry lies outside the image");
        const IMAGE_RESOURCE_DATA_ENTRY* data =
            reinterpret_cast<const IMAGE_RESOURCE_DATA_ENTRY*>(m_bounds.base + m_root + offset);
        // Unlike the offsets in the directory, OffsetToData counts from the image base, so m_root
        // is not added.
        if (!m_bounds.HoldsRva(data->OffsetToData, data->Size))
            Fail(L"the data of a resource (" + KelRmNumber(data->Size) + L" bytes at " +
                 KelRmNumber(data->OffsetToData) + L") lies outside the image");
    }

    // Real DLLs hold a few thousand; a tree that names its directories again
    // and again would otherwise be walked for ever in effect.
    static const size_t kMaxEntries = 1000000;

    const ImageBounds& m_bounds;
    const std::wstring& m_path;
    DWORD m_root = 0;
    size_t m_visited = 0;
    std::vector<DWORD> m_open;
};

// What LoadLibraryExW with LOAD_LIBRARY_AS_IMAGE_RESOURCE returns, for a
// path it cannot take (its search for the file stops at MAX_PATH): the file
// mapped as an image, the handle marked as such a mapping by its low bits.
HMODULE MapImageResource(const std::wstring& longPath)
{
    KelRmFileHandle file(CreateFileW(longPath.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
                                     OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (file.Get() == INVALID_HANDLE_VALUE)
        return nullptr;
    // SEC_IMAGE lays the sections out at their virtual addresses, so an RVA can be used as an
    // offset from the view.
    HANDLE mapping = CreateFileMappingW(file.Get(), nullptr, PAGE_READONLY | SEC_IMAGE, 0, 0, nullptr);
    if (mapping == nullptr)
        return nullptr;
    void* view = MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, 0);
    // Saved because CloseHandle may change the last error, which the constructor turns into its
    // message. The view stays valid after the mapping handle is closed.
    DWORD error = GetLastError();
    CloseHandle(mapping);
    if (view == nullptr) {
        SetLastError(error);
        return nullptr;
    }
    return reinterpret_cast<HMODULE>(reinterpret_cast<ULONG_PTR>(view) | 2);
}

std::vector<std::wstring> LoadBlock(HMODULE module, HRSRC res, const std::wstring& path)
{
    // A block that was not found reads as 16 empty strings, so callers can index 0 to 15 without
    // asking.
    if (res == nullptr)
        return std::vector<std::wstring>(16);
    HGLOBAL data = LoadResource(module, res);
    const void* p = data != nullptr ? LockResource(data) : nullptr;
    DWORD size = p != nullptr ? SizeofResource(module, res) : 0;
    // Checked again here: the walk above is the reason this holds, not the loader.
    if (p != nullptr && !MappedBounds(module).Holds(p, size))
        throw KelRmToolError{path, L"damaged resource directory: a string block lies outside the image"};
    return KelRmParseStringBlock(p, size);
}

}  // namespace

void KelRmCheckPeFile(const std::wstring& path)
{
    const std::wstring longPath = KelRmLongPath(path);
    DWORD attributes = GetFileAttributesW(longPath.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        DWORD err = GetLastError();
        if (err == ERROR_FILE_NOT_FOUND || err == ERROR_PATH_NOT_FOUND || err == ERROR_INVALID_NAME)
            throw KelRmToolError{path, L"file not found"};
        throw KelRmToolError{path, KelRmSystemMessage(err, path)};
    }
    // Asked before opening, because CreateFileW on a folder fails with a plain access error that
    // would hide the reason.
    if (attributes & FILE_ATTRIBUTE_DIRECTORY)
        throw KelRmToolError{path, L"is a folder, not a DLL"};

    KelRmFileHandle file(CreateFileW(longPath.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                     nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (file.Get() == INVALID_HANDLE_VALUE)
        throw KelRmToolError{path, L"cannot be opened: " + KelRmSystemMessage(GetLastError(), path)};

    // The DOS header names the offset of the PE signature at 0x3C.
    BYTE header[64] = {};
    DWORD got = 0;
    // A read at the end of a short file succeeds with fewer bytes: a file of 40 bytes gives got =
    // 40, so got must be tested too.
    if (!ReadFile(file.Get(), header, sizeof header, &got, nullptr) || got < sizeof header || header[0] != 'M' ||
        header[1] != 'Z')
        throw KelRmToolError{path, L"not a PE image (no MZ header)"};
    LONG peOffset = 0;
    std::memcpy(&peOffset, header + 0x3C, sizeof peOffset);
    BYTE signature[4] = {};
    LARGE_INTEGER at;
    at.QuadPart = peOffset;
    // Seeking past the end succeeds; the read then returns no bytes, and got catches an offset
    // beyond the file.
    if (peOffset <= 0 || !SetFilePointerEx(file.Get(), at, nullptr, FILE_BEGIN) ||
        !ReadFile(file.Get(), signature, sizeof signature, &got, nullptr) || got != sizeof signature ||
        std::memcmp(signature, "PE\0\0", 4) != 0)
        throw KelRmToolError{path, L"not a PE image (no PE signature)"};
}

KelRmResourceImage::KelRmResourceImage(const std::wstring& path) : m_path(path), m_module(nullptr)
{
    KelRmCheckPeFile(path);
    const std::wstring longPath = KelRmLongPath(path);
    // An unchanged path can go to the loader. Otherwise the file is mapped here, and m_ownMapping
    // records that, because the two kinds of mapping are released differently.
    if (longPath == path) {
        m_module = LoadLibraryExW(path.c_str(), nullptr, kResourceImageFlags);
    } else {
        m_module = MapImageResource(longPath);
        m_ownMapping = m_module != nullptr;
    }
    if (m_module == nullptr)
        throw KelRmToolError{path,
                             L"cannot be mapped as a resource image: " + KelRmSystemMessage(GetLastError(), path)};
    // The destructor does not run for an object whose constructor throws, so the mapping has to be
    // released here.
    try {
        ImageBounds bounds = MappedBounds(m_module);
        DirectoryCheck(bounds, m_path).Run();
        KelRmCheckResourceData(path, KelRmReadFileBytes(path));
    } catch (...) {
        Release();
        throw;
    }
}

KelRmResourceImage::~KelRmResourceImage()
{
    Release();
}

void KelRmResourceImage::Release()
{
    // m_module is cleared at the end, so a second call does nothing.
    if (m_module == nullptr)
        return;
    if (m_ownMapping)
        UnmapViewOfFile(MappedBounds(m_module).base);
    else
        FreeLibrary(m_module);
    m_module = nullptr;
}

bool KelRmResourceImage::HasStringTable() const
{
    // Only numbered blocks count, the same test by which ReadStrings decides to throw.
    return !BlockIds(m_module).empty();
}

KelRmStringMap KelRmResourceImage::ReadStrings() const
{
    std::vector<WORD> blocks = BlockIds(m_module);
    if (blocks.empty())
        throw KelRmToolError{m_path, L"has no string table"};
    KelRmStringMap strings;
    for (WORD block : blocks) {
        // FindResourceW picks the language the same way LoadStringW does.
        HRSRC res = FindResourceW(m_module, MAKEINTRESOURCEW(block), RT_STRING);
        std::vector<std::wstring> entries = LoadBlock(m_module, res, m_path);
        for (UINT i = 0; i < 16; ++i) {
            // Block numbers start at 1: entry 3 of block 7 has the id (7 - 1) * 16 + 3 = 99. Empty
            // entries are left out, so an empty string and an absent one look the same in the map.
            if (!entries[i].empty())
                strings[(static_cast<UINT>(block) - 1) * 16 + i] = entries[i];
        }
    }
    return strings;
}

std::vector<KelRmStringBlock> KelRmResourceImage::ReadAllBlocks() const
{
    std::vector<KelRmStringBlock> result;
    // Unlike ReadStrings, this keeps each language and the empty entries. The result is ordered by
    // block, then by language.
    for (WORD block : BlockIds(m_module)) {
        std::vector<WORD> languages;
        EnumResourceLanguagesW(m_module, RT_STRING, MAKEINTRESOURCEW(block), CollectLanguage,
                               reinterpret_cast<LONG_PTR>(&languages));
        std::sort(languages.begin(), languages.end());
        languages.erase(std::unique(languages.begin(), languages.end()), languages.end());
        for (WORD language : languages) {
            KelRmStringBlock b;
            b.blockId = block;
            b.language = language;
            b.entries =
                LoadBlock(m_module, FindResourceExW(m_module, RT_STRING, MAKEINTRESOURCEW(block), language), m_path);
            result.push_back(b);
        }
    }
    return result;
}

std::vector<std::wstring> KelRmParseStringBlock(const void* data, DWORD size)
{
    std::vector<std::wstring> entries(16);
    const BYTE* p = static_cast<const BYTE*>(data);
    DWORD pos = 0;
    for (size_t i = 0; i < 16 && p != nullptr; ++i) {
        WORD length = 0;
        // Null data, or data that ends early, leaves the remaining entries empty; the result still
        // has 16.
        if (pos + sizeof length > size)
            break;
        std::memcpy(&length, p + pos, sizeof length);
        pos += sizeof length;
        // A count that runs past the block is cut at its end rather than read beyond it.
        DWORD available = (size - pos) / sizeof(wchar_t);
        // In a block of 10 bytes whose first count is 9, 8 bytes remain after the count, so 4
        // units are copied. pos is then 10 and the next round stops.
        DWORD n = length <= available ? length : available;
        entries[i].resize(n);
        if (n > 0)
            std::memcpy(&entries[i][0], p + pos, n * sizeof(wchar_t));
        pos += n * sizeof(wchar_t);
    }
    return entries;
}

std::vector<BYTE> KelRmBuildStringBlock(const std::vector<std::wstring>& entries)
{
    std::vector<BYTE> data;
    // An entry's place gives its string id, so empty or absent entries still write their zero
    // count; 16 empty ones make 32 bytes. Entries past the 16th are ignored.
    for (size_t i = 0; i < 16; ++i) {
        std::wstring text = i < entries.size() ? entries[i] : std::wstring();
        // Cut before the cast below, which would turn a length of 65536 into 0.
        if (text.size() > 0xFFFF)
            text.resize(0xFFFF);
        WORD length = static_cast<WORD>(text.size());
        const BYTE* lp = reinterpret_cast<const BYTE*>(&length);
        data.insert(data.end(), lp, lp + sizeof length);
        const BYTE* tp = reinterpret_cast<const BYTE*>(text.data());
        data.insert(data.end(), tp, tp + text.size() * sizeof(wchar_t));
    }
    return data;
}
