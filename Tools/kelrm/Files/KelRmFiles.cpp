/*
 * Reads whole files and standard input into memory, and writes files by way of a temporary file
 * that is flushed, optionally checked and then renamed over the target. KelRmTempFileBeside
 * creates that file, KelRmWriteFileBytes fills it and KelRmMoveIntoPlace renames it; until the
 * rename succeeds a KelRmTempFile owns it and deletes it when an exception passes. Paths go
 * through KelRmLongPath when a file is opened, moved or deleted, while messages keep the path the
 * caller gave. KelRmWriteFileBytes does not call KelRmRefuseOverwrite, so a command has to do that
 * before it writes.
 */
#include "Files/KelRmFiles.h"

#include "Text/KelRmToolText.h"

#include <algorithm>
#include <cwchar>

namespace {

// The part before the last separator: "C:\x\a.po" gives "C:\x", and a bare "a.po" gives ".", the
// current folder.
std::wstring FolderOf(const std::wstring& path)
{
    size_t slash = path.find_last_of(L"\\/");
    if (slash == std::wstring::npos)
        return L".";
    // A root keeps its separator: "C:\a.po" gives "C:\", since "C:" alone would mean the current
    // folder of that drive.
    if (slash == 0 || (slash == 2 && path[1] == L':'))
        return path.substr(0, slash + 1);
    return path.substr(0, slash);
}

bool Identity(const std::wstring& path, BY_HANDLE_FILE_INFORMATION& info)
{
    // No access rights needed: only the identity is asked for, and a file
    // another program holds open must still be recognised.
    KelRmFileHandle file(CreateFileW(KelRmLongPath(path).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                     OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    // FILE_FLAG_BACKUP_SEMANTICS above lets a folder be opened as well as a file.
    return file.Get() != INVALID_HANDLE_VALUE && GetFileInformationByHandle(file.Get(), &info);
}

// path made absolute; false when the system cannot.
bool FullPathOf(const std::wstring& path, std::wstring& full)
{
    // With no buffer the call returns the size needed including the terminator, and with one the
    // length without it: for "C:\a\b" first 7, then 6.
    DWORD size = GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
    if (size == 0)
        return false;
    full.assign(size, L'\0');
    DWORD written = GetFullPathNameW(path.c_str(), size, &full[0], nullptr);
    // A result as large as the buffer means the path grew between the two calls, for instance
    // because the current folder changed; the buffer then holds no usable path.
    if (written == 0 || written >= size)
        return false;
    full.resize(written);
    return true;
}

}  // namespace

KelRmTempFile::~KelRmTempFile()
{
    if (!m_path.empty())
        DeleteFileW(KelRmLongPath(m_path).c_str());
}

std::wstring KelRmFullPath(const std::wstring& path)
{
    std::wstring full;
    return FullPathOf(path, full) ? full : path;
}

std::wstring KelRmLongPath(const std::wstring& path)
{
    // A folder's own limit is MAX_PATH - 12 (room for an 8.3 name in it).
    const size_t kShortEnough = MAX_PATH - 12;
    // The limit is 260 - 12 = 248 characters: a path of 247 is returned untouched, one of 248 is
    // expanded.
    if (path.size() < kShortEnough || path.compare(0, 4, L"\\\\?\\") == 0)
        return path;
    std::wstring full;
    if (!FullPathOf(path, full))
        return path;
    if (full.compare(0, 4, L"\\\\?\\") == 0 || full.compare(0, 4, L"\\\\.\\") == 0)
        return full;
    // \\server\share\x becomes \\?\UNC\server\share\x: the two leading backslashes are replaced,
    // not kept.
    if (full.compare(0, 2, L"\\\\") == 0)
        return L"\\\\?\\UNC\\" + full.substr(2);
    return L"\\\\?\\" + full;
}

std::wstring KelRmTempFileBeside(const std::wstring& target)
{
    DWORD targetAttributes = GetFileAttributesW(KelRmLongPath(target).c_str());
    if (targetAttributes != INVALID_FILE_ATTRIBUTES && (targetAttributes & FILE_ATTRIBUTE_DIRECTORY))
        throw KelRmToolError{target, L"is a folder; give the path of the file to write"};
    std::wstring folder = FolderOf(target);
    DWORD folderAttributes = GetFileAttributesW(KelRmLongPath(folder).c_str());
    if (folderAttributes == INVALID_FILE_ATTRIBUTES || !(folderAttributes & FILE_ATTRIBUTE_DIRECTORY))
        throw KelRmToolError{target, L"cannot be written: folder " + folder + L" does not exist"};
    // Named here rather than by GetTempFileNameW, whose buffer is MAX_PATH
    // long whatever the folder's length: krmXXXXXXXX.tmp, created exclusively.
    static LONG s_counter = 0;
    // The process id and the tick count make names of parallel runs differ; the counter makes
    // those within one process differ, also between threads.
    DWORD seed = GetCurrentProcessId() * 2654435761u ^ GetTickCount();
    for (int attempt = 0; attempt < 1000; ++attempt) {
        wchar_t name[32];
        std::swprintf(name, 32, L"krm%08lX.tmp",
                      static_cast<unsigned long>(seed + static_cast<DWORD>(InterlockedIncrement(&s_counter)) * 7919u));
        std::wstring temp = KelRmJoinPath(folder, name);
        // CREATE_NEW fails if the name is taken, so the check and the creation are one step. The
        // file stays behind empty and closed to hold the name; the caller must put it in a
        // KelRmTempFile to have it removed.
        HANDLE created = CreateFileW(KelRmLongPath(temp).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                     FILE_ATTRIBUTE_NORMAL, nullptr);
        if (created != INVALID_HANDLE_VALUE) {
            CloseHandle(created);
            return temp;
        }
        DWORD error = GetLastError();
        // Only a taken name is worth another try. Any other error, such as denied access, would
        // come back for each of the 1000 names.
        if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS)
            throw KelRmToolError{target, L"cannot be written: " + KelRmSystemMessage(error, target)};
    }
    throw KelRmToolError{target, L"cannot be written: no free temporary name in " + folder};
}

void KelRmMoveIntoPlace(KelRmTempFile& temp, const std::wstring& target)
{
    // The temporary file is in the target's folder, so this is a rename within one volume and
    // needs no copying.
    if (!MoveFileExW(KelRmLongPath(temp.Path()).c_str(), KelRmLongPath(target).c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        throw KelRmToolError{target, L"cannot be written: " + KelRmSystemMessage(GetLastError(), target)};
    // Only after success: if the move throws, temp still owns the file and its destructor deletes
    // it.
    temp.Release();
}

bool KelRmSameFile(const std::wstring& a, const std::wstring& b)
{
    BY_HANDLE_FILE_INFORMATION ia = {};
    BY_HANDLE_FILE_INFORMATION ib = {};
    // A target that does not exist yet cannot be opened, so it counts as a different file and
    // KelRmRefuseOverwrite lets it pass.
    if (!Identity(a, ia) || !Identity(b, ib))
        return false;
    return ia.dwVolumeSerialNumber == ib.dwVolumeSerialNumber && ia.nFileIndexHigh == ib.nFileIndexHigh &&
           ia.nFileIndexLow == ib.nFileIndexLow;
}

void KelRmRefuseOverwrite(const std::wstring& input, const std::wstring& target)
{
    if (KelRmSameFile(input, target))
        throw KelRmToolError{L"",
                             L"--out " + target + L" is the input file " + input + L" itself; write to another file"};
}

std::string KelRmReadFileBytes(const std::wstring& path)
{
    const std::wstring longPath = KelRmLongPath(path);
    // Asked before opening, so that a missing file and a folder get messages of their own instead
    // of the system's.
    DWORD attributes = GetFileAttributesW(longPath.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES)
        throw KelRmToolError{path, L"file not found"};
    if (attributes & FILE_ATTRIBUTE_DIRECTORY)
        throw KelRmToolError{path, L"is a folder, not a file"};
    KelRmFileHandle file(CreateFileW(longPath.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                     nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (file.Get() == INVALID_HANDLE_VALUE)
        throw KelRmToolError{path, L"cannot be opened: " + KelRmSystemMessage(GetLastError(), path)};
    std::string bytes;
    char buffer[64 * 1024];
    DWORD got = 0;
    for (;;) {
        if (!ReadFile(file.Get(), buffer, sizeof buffer, &got, nullptr))
            throw KelRmToolError{path, L"cannot be read: " + KelRmSystemMessage(GetLastError(), path)};
        // A successful read of 0 bytes is the end of the file; an empty file gives an empty
        // string.
        if (got == 0)
            break;
        bytes.append(buffer, got);
    }
    return bytes;
}

void KelRmWriteFileBytes(const std::wstring& path, const std::string& bytes,
                         const std::function<void(const std::wstring&)>& check)
{
    KelRmTempFile temp(KelRmTempFileBeside(path));
    {
        // This block closes the handle before check and the rename. It is opened without sharing,
        // so neither could get at the file while it is open.
        KelRmFileHandle file(
            CreateFileW(KelRmLongPath(temp.Path()).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
        if (file.Get() == INVALID_HANDLE_VALUE)
            throw KelRmToolError{path, L"cannot be written: " + KelRmSystemMessage(GetLastError(), path)};
        size_t done = 0;
        while (done < bytes.size()) {
            // At most 1 MiB goes out per call, which keeps the size within a DWORD: 2,500,000
            // bytes go as 1,048,576, 1,048,576 and 402,848.
            DWORD piece = static_cast<DWORD>(std::min<size_t>(bytes.size() - done, 1u << 20));
            DWORD written = 0;
            // Success with nothing written counts as a failure too, otherwise the loop would never
            // end.
            if (!WriteFile(file.Get(), bytes.data() + done, piece, &written, nullptr) || written == 0)
                throw KelRmToolError{path, L"cannot be written: " + KelRmSystemMessage(GetLastError(), path)};
            done += written;
        }
        // The data must be on disk before the rename makes it the target.
        if (!FlushFileBuffers(file.Get()))
            throw KelRmToolError{path, L"cannot be written: " + KelRmSystemMessage(GetLastError(), path)};
    }
    if (check)
        check(temp.Path());
    KelRmMoveIntoPlace(temp, path);
}

std::string KelRmReadStandardInput()
{
    // This handle belongs to the process, so it is not wrapped in a KelRmFileHandle, which would
    // close it.
    HANDLE in = GetStdHandle(STD_INPUT_HANDLE);
    std::string bytes;
    char buffer[64 * 1024];
    DWORD got = 0;
    for (;;) {
        if (!ReadFile(in, buffer, sizeof buffer, &got, nullptr)) {
            DWORD error = GetLastError();
            // The writer's end closed: everything it wrote has been read.
            if (error == ERROR_BROKEN_PIPE)
                break;
            throw KelRmToolError{L"standard input", L"cannot be read: " + KelRmSystemMessage(error, L"standard input")};
        }
        if (got == 0)
            break;
        bytes.append(buffer, got);
    }
    return bytes;
}

std::wstring KelRmJoinPath(const std::wstring& folder, const std::wstring& name)
{
    if (folder.empty())
        return name;
    wchar_t last = folder.back();
    // Nothing is put after a colon: "C:" and "a" give "C:a", relative to that drive's current
    // folder, while "C:\a" would be in the root.
    if (last == L'\\' || last == L'/' || last == L':')
        return folder + name;
    return folder + L"\\" + name;
}
