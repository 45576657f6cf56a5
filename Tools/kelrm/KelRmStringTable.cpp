/*
 * Reads Win32 string tables out of PE files and builds the raw blocks that hold them. Opening an
 * image first checks the file's headers, then maps it, and the mapping lives as long as the
 * object. One reader merges the blocks into a map from string id to text, in the language the
 * system picks; the other keeps the blocks apart by id and language so that they can be written
 * back. Both share one parser, and the builder produces the layout this parser expects.
 */
#include "KelRmStringTable.h"

#include "KelRmToolText.h"

#include <algorithm>
#include <cstring>

namespace {

// Mapped as data and as an image resource: no DllMain runs and no imports are loaded, yet the
// resource functions accept the module.
const DWORD kResourceImageFlags = LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE;

class FileHandle
{
public:
    explicit FileHandle(HANDLE h) : m_h(h) {}
    ~FileHandle()
    {
        // CreateFileW reports failure with INVALID_HANDLE_VALUE, not with null.
        if (m_h != INVALID_HANDLE_VALUE)
            CloseHandle(m_h);
    }
    FileHandle(const FileHandle&) = delete;
    FileHandle& operator=(const FileHandle&) = delete;
    HANDLE Get() const { return m_h; }

private:
    HANDLE m_h;
};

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

// Sorted and free of duplicates. A module without string resources makes the enumeration fail and
// leaves the list empty, which callers take as having no string table.
std::vector<WORD> BlockIds(HMODULE module)
{
    std::vector<WORD> ids;
    EnumResourceNamesW(module, RT_STRING, CollectName, reinterpret_cast<LONG_PTR>(&ids));
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    return ids;
}

// Gives 16 entries in every case: a block that is not found or cannot be loaded yields empty
// strings, so callers index without a check. The locked memory belongs to the module and needs no
// release; the parser copies the text out.
std::vector<std::wstring> LoadBlock(HMODULE module, HRSRC res)
{
    if (res == nullptr)
        return std::vector<std::wstring>(16);
    HGLOBAL data = LoadResource(module, res);
    const void* p = data != nullptr ? LockResource(data) : nullptr;
    return KelRmParseStringBlock(p, p != nullptr ? SizeofResource(module, res) : 0);
}

}  // namespace

// Returns only for a file with an MZ header and a PE signature, and throws a specific reason
// otherwise. Nothing behind the signature is looked at, so mapping the file can still fail.
void KelRmCheckPeFile(const std::wstring& path)
{
    DWORD attributes = GetFileAttributesW(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        DWORD err = GetLastError();
        if (err == ERROR_FILE_NOT_FOUND || err == ERROR_PATH_NOT_FOUND || err == ERROR_INVALID_NAME)
            throw KelRmToolError{path, L"file not found"};
        throw KelRmToolError{path, KelRmSystemMessage(err)};
    }
    if (attributes & FILE_ATTRIBUTE_DIRECTORY)
        throw KelRmToolError{path, L"is a folder, not a DLL"};

    // Asks for the widest sharing, so that a handle someone else holds for writing or deleting
    // does not block the check.
    FileHandle file(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (file.Get() == INVALID_HANDLE_VALUE)
        throw KelRmToolError{path, L"cannot be opened: " + KelRmSystemMessage(GetLastError())};

    // The DOS header names the offset of the PE signature at 0x3C.
    BYTE header[64] = {};
    DWORD got = 0;
    if (!ReadFile(file.Get(), header, sizeof header, &got, nullptr) || got < sizeof header || header[0] != 'M' ||
        header[1] != 'Z')
        throw KelRmToolError{path, L"not a PE image (no MZ header)"};
    LONG peOffset = 0;
    // These are bytes 60 to 63, the last of the 64 read. Copying them avoids an unaligned access.
    std::memcpy(&peOffset, header + 0x3C, sizeof peOffset);
    BYTE signature[4] = {};
    LARGE_INTEGER at;
    at.QuadPart = peOffset;
    // Seeking past the end of a file succeeds; the read then delivers no bytes, which the test of
    // got catches. Zero and negative offsets are refused before the seek.
    if (peOffset <= 0 || !SetFilePointerEx(file.Get(), at, nullptr, FILE_BEGIN) ||
        !ReadFile(file.Get(), signature, sizeof signature, &got, nullptr) || got != sizeof signature ||
        std::memcmp(signature, "PE\0\0", 4) != 0)
        throw KelRmToolError{path, L"not a PE image (no PE signature)"};
}

KelRmResourceImage::KelRmResourceImage(const std::wstring& path) : m_path(path), m_module(nullptr)
{
    // Runs before the mapping so that a wrong path or file type gets its own message. If it
    // throws, the destructor does not run, and there is no module to free yet.
    KelRmCheckPeFile(path);
    m_module = LoadLibraryExW(path.c_str(), nullptr, kResourceImageFlags);
    if (m_module == nullptr)
        throw KelRmToolError{path, L"cannot be mapped as a resource image: " + KelRmSystemMessage(GetLastError())};
}

KelRmResourceImage::~KelRmResourceImage()
{
    if (m_module != nullptr)
        FreeLibrary(m_module);
}

bool KelRmResourceImage::HasStringTable() const
{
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
        std::vector<std::wstring> entries = LoadBlock(m_module, res);
        for (UINT i = 0; i < 16; ++i) {
            // Block n holds the 16 ids from (n - 1) * 16 on: entry 5 of block 7 is 6 * 16 + 5 =
            // 101. Empty entries are left out because the format does not tell an empty string
            // from an unused id.
            if (!entries[i].empty())
                strings[(static_cast<UINT>(block) - 1) * 16 + i] = entries[i];
        }
    }
    return strings;
}

// Ordered by block id, then by language. Unlike ReadStrings it does not throw when there is no
// string table but returns an empty list, which the caller has to check. Empty entries are kept,
// so each string holds its position when the block is built again.
std::vector<KelRmStringBlock> KelRmResourceImage::ReadAllBlocks() const
{
    std::vector<KelRmStringBlock> result;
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
            b.entries = LoadBlock(m_module, FindResourceExW(m_module, RT_STRING, MAKEINTRESOURCEW(block), language));
            result.push_back(b);
        }
    }
    return result;
}

// A block is 16 strings in a row, each a 16-bit count followed by that many UTF-16 units without a
// terminator. With 6 bytes and a first count of 5, only (6 - 2) / 2 = 2 units are available and
// taken; the next count no longer fits, so the other 15 entries stay empty. Null data gives 16
// empty strings.
std::vector<std::wstring> KelRmParseStringBlock(const void* data, DWORD size)
{
    std::vector<std::wstring> entries(16);
    const BYTE* p = static_cast<const BYTE*>(data);
    DWORD pos = 0;
    for (size_t i = 0; i < 16 && p != nullptr; ++i) {
        WORD length = 0;
        if (pos + sizeof length > size)
            break;
        std::memcpy(&length, p + pos, sizeof length);
        pos += sizeof length;
        // A count that runs past the block is cut at its end rather than read beyond it.
        DWORD available = (size - pos) / sizeof(wchar_t);
        DWORD n = length <= available ? length : available;
        entries[i].resize(n);
        if (n > 0)
            std::memcpy(&entries[i][0], p + pos, n * sizeof(wchar_t));
        pos += n * sizeof(wchar_t);
    }
    return entries;
}

// Writes 16 entries whatever the input holds: missing ones become a zero count, those after the
// sixteenth are ignored. Sixteen empty strings therefore make 32 bytes. The count is a WORD, so
// longer texts are cut to 65535 units.
std::vector<BYTE> KelRmBuildStringBlock(const std::vector<std::wstring>& entries)
{
    std::vector<BYTE> data;
    for (size_t i = 0; i < 16; ++i) {
        std::wstring text = i < entries.size() ? entries[i] : std::wstring();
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
