// Files on disk. What kelrm writes is always built under a temporary name beside the target
// and renamed over it only when complete, so a failure leaves the target as
// it was; and never written over one of the command's own inputs.
#pragma once

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

// Closes a file handle on every path.
class KelRmFileHandle
{
public:
    explicit KelRmFileHandle(HANDLE h) : m_h(h) {}
    ~KelRmFileHandle()
    {
        if (m_h != INVALID_HANDLE_VALUE)
            CloseHandle(m_h);
    }
    KelRmFileHandle(const KelRmFileHandle&) = delete;
    KelRmFileHandle& operator=(const KelRmFileHandle&) = delete;
    HANDLE Get() const { return m_h; }

private:
    HANDLE m_h;
};

// Removes the file on every path unless released.
class KelRmTempFile
{
public:
    explicit KelRmTempFile(std::wstring path) : m_path(std::move(path)) {}
    ~KelRmTempFile();
    KelRmTempFile(const KelRmTempFile&) = delete;
    KelRmTempFile& operator=(const KelRmTempFile&) = delete;
    const std::wstring& Path() const { return m_path; }
    void Release() { m_path.clear(); }

private:
    std::wstring m_path;
};

// path made absolute against the current directory ("." and ".." taken out);
// as given when the system cannot.
std::wstring KelRmFullPath(const std::wstring& path);

// path in a form every file call accepts at any length the platform allows:
// as given while it fits MAX_PATH, else its full form with the extended
// prefix (\\?\, \\?\UNC\), which takes no "." or ".." and no '/'. Messages
// name the path as given, never this form.
std::wstring KelRmLongPath(const std::wstring& path);

// A new temporary file beside target, after checking that target can be
// one (not a folder, in a folder that exists). Throws KelRmToolError naming target.
std::wstring KelRmTempFileBeside(const std::wstring& target);
// Renames the finished temporary file over target and releases it.
void KelRmMoveIntoPlace(KelRmTempFile& temp, const std::wstring& target);

// a\b joined the way Windows paths are.
std::wstring KelRmJoinPath(const std::wstring& folder, const std::wstring& name);

// True when both paths name the same existing file, by any spelling (case,
// slashes, "..", links): the volume serial and the file index are compared,
// not the names. False when either does not exist.
bool KelRmSameFile(const std::wstring& a, const std::wstring& b);

// Throws a usage error when target is the same file as input.
void KelRmRefuseOverwrite(const std::wstring& input, const std::wstring& target);

// The whole content of a file. Throws KelRmToolError naming the file.
std::string KelRmReadFileBytes(const std::wstring& path);

// Writes bytes to path through a temporary file beside it. check, when
// given, is called with the finished temporary file before the rename; what
// it throws leaves nothing behind and the target as it was.
void KelRmWriteFileBytes(const std::wstring& path, const std::string& bytes,
                         const std::function<void(const std::wstring&)>& check = {});

// Everything on standard input (a file given as "-").
std::string KelRmReadStandardInput();
