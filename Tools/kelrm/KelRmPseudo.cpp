/*
 * Makes a pseudo-localized copy of a resource DLL: the letters A to Z become accented look-alikes,
 * strings gain brackets and padding, and placeholders stay as they are. All string blocks are read
 * first and the source is released. The source is then copied to a temporary file, the blocks are
 * replaced in that copy, and the copy is moved over the target. Two guard classes clean up when a
 * step throws, so the target is not touched before the last step.
 */
#include "KelRmPseudo.h"

#include "KelRmPlaceholders.h"
#include "KelRmStringTable.h"
#include "KelRmToolText.h"

#include <windows.h>

namespace {

// One accented look-alike per letter, all in the Basic Multilingual Plane so
// a letter stays one UTF-16 unit and lengths stay comparable.
const wchar_t kUpper[] = L"\u00C5\u0181\u00C7\u010E\u00C9\u0191\u011C\u0124\u00CD\u0134\u0136\u0139\u1E40"
                         L"\u00D1\u00D6\u00DE\u01EA\u0154\u0160\u0162\u00DC\u1E7C\u0174\u1E8A\u00DD\u017D";
const wchar_t kLower[] = L"\u00E1\u0180\u00E7\u010F\u00E9\u0192\u011D\u0125\u00ED\u0135\u0137\u013A\u1E41"
                         L"\u00F1\u00F6\u00FE\u01EB\u0155\u0161\u0163\u00FC\u1E7D\u0175\u1E8B\u00FD\u017E";
// 26 letters and the terminating null make 27. Accent indexes the tables by distance from the
// letter A, so a missing character would shift the rest and read the null for Z.
static_assert(sizeof kUpper / sizeof kUpper[0] == 27 && sizeof kLower / sizeof kLower[0] == 27,
              "one look-alike per letter");

// The longest string a string-table entry can hold.
const size_t kMaxEntry = 0xFFFF;

wchar_t Accent(wchar_t ch)
{
    if (ch >= L'A' && ch <= L'Z')
        return kUpper[ch - L'A'];
    if (ch >= L'a' && ch <= L'z')
        return kLower[ch - L'a'];
    return ch;
}

// Removes the file on every path unless released.
class TempFile
{
public:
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
    bool Commit()
    {
        HANDLE h = m_h;
        // Cleared before the call, so that the destructor does not end the same update a second
        // time, whether or not the commit succeeds.
        m_h = nullptr;
        return EndUpdateResourceW(h, FALSE) != FALSE;
    }

private:
    HANDLE m_h;
};

// `a.dll` gives `.`, `D:\x\a.dll` gives `D:\x` and `C:\a.dll` gives `C:\`. A root keeps its slash
// because `C:` alone means the current folder of that drive.
std::wstring FolderOf(const std::wstring& path)
{
    size_t slash = path.find_last_of(L"\\/");
    if (slash == std::wstring::npos)
        return L".";
    if (slash == 0 || (slash == 2 && path[1] == L':'))
        return path.substr(0, slash + 1);
    return path.substr(0, slash);
}

}  // namespace

std::wstring KelRmPseudoText(const std::wstring& text, int expandPercent)
{
    // An empty entry is how a block stores an id without text; brackets would turn it into a
    // string.
    if (text.empty())
        return text;
    std::wstring out;
    out.reserve(text.size() * 2 + 2);
    out += L'[';
    size_t i = 0;
    // Relies on placeholders that come in ascending order and do not overlap: i only moves
    // forward, the text between them goes through Accent, and each placeholder is copied
    // unchanged.
    for (const KelRmPlaceholder& p : KelRmScanPlaceholders(text)) {
        for (; i < p.pos; ++i)
            out += Accent(text[i]);
        out.append(text, p.pos, p.length);
        i = p.pos + p.length;
    }
    for (; i < text.size(); ++i)
        out += Accent(text[i]);
    // A table entry holds at most 0xFFFF units: the padding gives way first,
    // then the brackets, so that no insert is ever cut off.
    if (text.size() + 2 > kMaxEntry)
        return out.substr(1);
    // Rounded up: 10 units at 25 percent give (250 + 99) / 100 = 3 tildes. Zero or a negative
    // percentage adds none. The return above has already dealt with texts too long for both
    // brackets, so the subtraction below cannot wrap.
    unsigned long long pad = 0;
    if (expandPercent > 0)
        pad = (static_cast<unsigned long long>(text.size()) * static_cast<unsigned>(expandPercent) + 99) / 100;
    // A text of 65530 units leaves room for 65535 - 65530 - 2 = 3 tildes, whatever the percentage
    // asks for.
    if (pad > kMaxEntry - text.size() - 2)
        pad = kMaxEntry - text.size() - 2;
    out.append(static_cast<size_t>(pad), L'~');
    out += L']';
    return out;
}

size_t KelRmWritePseudoDll(const std::wstring& source, const std::wstring& target, int expandPercent)
{
    std::vector<KelRmStringBlock> blocks;
    {
        // Released before the copy is renamed: the target may be the source itself.
        KelRmResourceImage image(source);
        // Takes the blocks of every language, not just the one LoadStringW would pick, so that no
        // language is left unchanged in the copy.
        blocks = image.ReadAllBlocks();
        if (blocks.empty())
            throw KelRmToolError{source, L"has no string table"};
    }

    DWORD targetAttributes = GetFileAttributesW(target.c_str());
    if (targetAttributes != INVALID_FILE_ATTRIBUTES && (targetAttributes & FILE_ATTRIBUTE_DIRECTORY))
        throw KelRmToolError{target, L"is a folder; give the path of the DLL to write"};
    std::wstring folder = FolderOf(target);
    DWORD folderAttributes = GetFileAttributesW(folder.c_str());
    if (folderAttributes == INVALID_FILE_ATTRIBUTES || !(folderAttributes & FILE_ATTRIBUTE_DIRECTORY))
        throw KelRmToolError{target, L"cannot be written: folder " + folder + L" does not exist"};

    // The temporary file is made in the target's own folder and so normally on its volume: the
    // final move does not allow copying and would fail across volumes.
    wchar_t tempName[MAX_PATH + 1] = {};
    if (GetTempFileNameW(folder.c_str(), L"krm", 0, tempName) == 0)
        throw KelRmToolError{target, L"cannot be written: " + KelRmSystemMessage(GetLastError())};
    // GetTempFileNameW has already created the file, so the guard takes it over before anything
    // else can throw. The copy then overwrites it.
    TempFile temp(tempName);
    if (!CopyFileW(source.c_str(), temp.Path().c_str(), FALSE))
        throw KelRmToolError{target, L"cannot be written: " + KelRmSystemMessage(GetLastError())};
    // A read-only source would make the copy read-only too.
    SetFileAttributesW(temp.Path().c_str(), FILE_ATTRIBUTE_NORMAL);

    size_t count = 0;
    {
        // FALSE keeps the resources already in the copy; the string blocks passed below replace
        // those with the same id and language.
        ResourceUpdate update(BeginUpdateResourceW(temp.Path().c_str(), FALSE));
        if (update.Get() == nullptr)
            throw KelRmToolError{target, L"cannot be written: resources cannot be updated: " +
                                             KelRmSystemMessage(GetLastError())};
        for (KelRmStringBlock& block : blocks) {
            for (std::wstring& entry : block.entries) {
                // Counts strings, not ids: one that exists in two languages counts twice.
                if (!entry.empty())
                    ++count;
                entry = KelRmPseudoText(entry, expandPercent);
            }
            std::vector<BYTE> data = KelRmBuildStringBlock(block.entries);
            if (!UpdateResourceW(update.Get(), RT_STRING, MAKEINTRESOURCEW(block.blockId), block.language, data.data(),
                                 static_cast<DWORD>(data.size())))
                throw KelRmToolError{target, L"cannot be written: string block " + KelRmNumber(block.blockId) +
                                                 L" not updated: " + KelRmSystemMessage(GetLastError())};
        }
        // UpdateResourceW only queues the changes. The file is written here, so a full disk shows
        // up now, and the update has to be finished before the file can be moved.
        if (!update.Commit())
            throw KelRmToolError{target,
                                 L"cannot be written: resources not saved: " + KelRmSystemMessage(GetLastError())};
    }

    // The one step that changes the target. If it fails, the guard still owns the temporary file
    // and deletes it; the guard is released only after success.
    if (!MoveFileExW(temp.Path().c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        throw KelRmToolError{target, L"cannot be written: " + KelRmSystemMessage(GetLastError())};
    temp.Release();
    return count;
}
