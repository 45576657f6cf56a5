// Files kelrm writes: always built under a temporary name beside the target
// and renamed over it only when complete, so a failure leaves the target as
// it was; and never written over one of the command's own inputs.
#pragma once

#include "KelRmStringTable.h"

#include <windows.h>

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

// True when both paths name the same existing file, by any spelling (case,
// slashes, "..", links): the volume serial and the file index are compared,
// not the names. False when either does not exist.
bool KelRmSameFile(const std::wstring& a, const std::wstring& b);

// Throws a usage error when target is the same file as input.
void KelRmRefuseOverwrite(const std::wstring& input, const std::wstring& target);

// The whole content of a file. Throws KelRmToolError naming the file.
std::string KelRmReadFileBytes(const std::wstring& path);

// Writes bytes to path through a temporary file beside it.
void KelRmWriteFileBytes(const std::wstring& path, const std::string& bytes);

// Writes a copy of the DLL at templatePath to target with the given blocks
// stored in it. When removed is not empty, every string block of the
// template (every language) is dropped first; every other resource is kept. Through a temporary file
// beside target, renamed when complete.
void KelRmWriteStringDll(const std::wstring& templatePath, const std::wstring& target,
                         const std::vector<KelRmStringBlock>& removed, const std::vector<KelRmStringBlock>& written);

// The blocks that hold strings (id -> text) in one language; ids whose text
// is empty are left out (an empty entry is an absent string).
std::vector<KelRmStringBlock> KelRmBlocksOf(const KelRmStringMap& strings, WORD language);
