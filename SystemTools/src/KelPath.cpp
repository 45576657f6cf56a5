// Path helpers over buffers of KEL_MAX_PATH wide characters.
//
// Every result is built in a local buffer first and copied out only when it
// fits with its terminator, so a destination may alias an input, and a result
// that is too long leaves an empty path, never a cut-off one (a cut-off path
// could name a different file).
//
// Separators: both '\' and '/' are read as separators; what is written uses
// '\'. A folder is given without its trailing backslash, except where the
// folder is a root ("\", "C:\"), which would otherwise name something else.
#include "KelSupportLib.h"

#include <cwchar>
#include <vector>

namespace {

bool IsSeparator(wchar_t c)
{
    return c == L'\\' || c == L'/';
}

// Copies n characters and a terminator into pszDest when they fit; otherwise
// makes pszDest empty.
bool Store(wchar_t* pszDest, const wchar_t* pch, size_t n)
{
    if (pszDest == nullptr)
        return n < KEL_MAX_PATH;
    if (n >= KEL_MAX_PATH) {
        pszDest[0] = 0;
        return false;
    }
    wmemmove(pszDest, pch, n);
    pszDest[n] = 0;
    return true;
}

// The length of a folder that ends at the separator at position nSep, keeping
// the separator when the folder is a root.
size_t FolderLength(const wchar_t* pszPath, size_t nSep)
{
    if (nSep == 0 || (nSep == 2 && pszPath[1] == L':'))
        return nSep + 1;
    return nSep;
}

}  // namespace

extern "C" {

void KelCombinePath(wchar_t* pszDest, const wchar_t* pszFirst, const wchar_t* pszSecond)
{
    if (pszDest == nullptr)
        return;
    const wchar_t* a = pszFirst != nullptr ? pszFirst : L"";
    const wchar_t* b = pszSecond != nullptr ? pszSecond : L"";
    const size_t na = wcslen(a);
    const size_t nb = wcslen(b);
    // Inputs come from callers and may be far longer than a buffer.
    if (na >= KEL_MAX_PATH || nb >= KEL_MAX_PATH) {
        pszDest[0] = 0;
        return;
    }
    if (na == 0) {
        Store(pszDest, b, nb);
        return;
    }
    if (nb == 0) {
        Store(pszDest, a, na);
        return;
    }

    size_t endA = na;
    while (endA > 0 && IsSeparator(a[endA - 1]))
        --endA;
    size_t startB = 0;
    while (startB < nb && IsSeparator(b[startB]))
        ++startB;

    wchar_t result[2 * KEL_MAX_PATH];
    size_t n = 0;
    wmemcpy(result, a, endA);
    n += endA;
    result[n++] = L'\\';
    wmemcpy(result + n, b + startB, nb - startB);
    n += nb - startB;
    Store(pszDest, result, n);
}

BOOL KelSplitPath(const wchar_t* pszPath, wchar_t* pszFolder, void* /*pReserved1*/, wchar_t* pszName,
                  void* /*pReserved2*/)
{
    const auto fail = [&]() -> BOOL {
        if (pszFolder != nullptr)
            pszFolder[0] = 0;
        if (pszName != nullptr)
            pszName[0] = 0;
        return FALSE;
    };
    if (pszPath == nullptr || pszPath[0] == 0)
        return fail();

    const size_t n = wcslen(pszPath);
    size_t nameStart = 0;
    size_t folderLength = 0;
    for (size_t i = n; i > 0; --i) {
        const wchar_t c = pszPath[i - 1];
        if (IsSeparator(c)) {
            nameStart = i;
            folderLength = FolderLength(pszPath, i - 1);
            break;
        }
        if (c == L':') {  // "C:name.dll": the folder is the drive's current one
            nameStart = i;
            folderLength = i;
            break;
        }
    }

    size_t nameEnd = n;
    for (size_t i = n; i > nameStart; --i) {
        if (pszPath[i - 1] == L'.') {
            nameEnd = i - 1;
            break;
        }
    }
    const size_t nameLength = nameEnd - nameStart;
    if (nameLength == 0 || nameLength >= KEL_MAX_PATH || folderLength >= KEL_MAX_PATH)
        return fail();

    // The path may live in one of the output buffers: take both parts first.
    wchar_t folder[KEL_MAX_PATH];
    wchar_t name[KEL_MAX_PATH];
    wmemcpy(folder, pszPath, folderLength);
    wmemcpy(name, pszPath + nameStart, nameLength);
    Store(pszFolder, folder, folderLength);
    Store(pszName, name, nameLength);
    return TRUE;
}

void KelNormalizeFolder(wchar_t* pszFolder)
{
    if (pszFolder == nullptr)
        return;
    const size_t n = wcsnlen(pszFolder, KEL_MAX_PATH);
    if (n == KEL_MAX_PATH) {  // not a path of ours: no terminator in the buffer
        pszFolder[0] = 0;
        return;
    }

    // Only ever shortens, so it works in place. A leading pair of separators
    // (a network or a device path) is kept; other runs become one backslash.
    size_t out = 0;
    for (size_t i = 0; i < n; ++i) {
        const wchar_t c = pszFolder[i];
        if (IsSeparator(c)) {
            if (out > 0 && pszFolder[out - 1] == L'\\' && !(out == 1 && i == 1))
                continue;
            pszFolder[out++] = L'\\';
        } else {
            pszFolder[out++] = c;
        }
    }
    if (out > 1 && pszFolder[out - 1] == L'\\' && !(out == 3 && pszFolder[1] == L':') &&
        !(out == 2 && pszFolder[0] == L'\\'))
        --out;
    pszFolder[out] = 0;
}

void KelGetModuleFolder(HMODULE hModule, wchar_t* pszBuffer, BOOL bTrailing)
{
    if (pszBuffer == nullptr)
        return;
    pszBuffer[0] = 0;
    try {
        // Module paths may be longer than a buffer; read the whole one and
        // decide afterwards whether its folder fits.
        std::vector<wchar_t> path(KEL_MAX_PATH);
        DWORD n = 0;
        for (;;) {
            n = GetModuleFileNameW(hModule, path.data(), static_cast<DWORD>(path.size()));
            if (n == 0)
                return;
            if (n < path.size())
                break;
            if (path.size() >= 0x10000)
                return;
            path.resize(path.size() * 2);
        }
        size_t nSep = n;
        while (nSep > 0 && !IsSeparator(path[nSep - 1]))
            --nSep;
        if (nSep == 0)
            return;
        --nSep;
        const size_t length = bTrailing ? nSep + 1 : FolderLength(path.data(), nSep);
        Store(pszBuffer, path.data(), length);
    } catch (...) {
        pszBuffer[0] = 0;
    }
}

}  // extern "C"
