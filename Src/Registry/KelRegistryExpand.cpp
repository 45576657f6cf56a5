// The expansion of environment-variable references in the text of a
// REG_EXPAND_SZ value, whole at any length.
#include "KelRegistryInternal.h"

#include <string>
#include <utility>
#include <vector>

namespace {

// ExpandEnvironmentStringsW takes at most this many characters of text and
// gives at most this many of result, terminator included; beyond that it
// quietly works on the front alone. Text is handed to it in pieces well
// below the limit, each ending where no reference is cut.
const DWORD kExpandLimit = 32767;
const size_t kExpandPiece = 8192;

bool IsDefinedVariable(const wchar_t* pName, size_t nName)
{
    if (nName == 0 || nName >= kExpandLimit) {
        return false;
    }
    const std::wstring strName(pName, nName);
    SetLastError(ERROR_SUCCESS);
    return GetEnvironmentVariableW(strName.c_str(), nullptr, 0) != 0 || GetLastError() != ERROR_ENVVAR_NOT_FOUND;
}

// How the platform goes on after a '%'-enclosed name that is not defined:
// past its closing '%' (every pair of '%' is a unit), or from that '%', which
// may then open the next reference. Asked once, with a name known to be
// defined: "%undefined%defined%" comes back unchanged only in the first way.
bool ClosingPercentReopens(const std::wstring& strDefined)
{
    static LONG s_nKnown = 0;  // 0: not asked yet, 1: no, 2: yes
    const LONG nKnown = InterlockedCompareExchange(&s_nKnown, 0, 0);
    if (nKnown != 0) {
        return nKnown == 2;
    }
    std::wstring strUndefined(L"KelRm\x7F");
    while (IsDefinedVariable(strUndefined.data(), strUndefined.size())) {
        strUndefined += L'\x7F';
    }
    const std::wstring strProbe = L"%" + strUndefined + L"%" + strDefined + L"%";
    std::vector<wchar_t> buffer(strProbe.size() + 1);
    const DWORD nNeeded = ExpandEnvironmentStringsW(strProbe.c_str(), buffer.data(), static_cast<DWORD>(buffer.size()));
    const bool bReopens = !(nNeeded == buffer.size() && strProbe == buffer.data());
    InterlockedExchange(&s_nKnown, bReopens ? 2 : 1);
    return bReopens;
}

// The stretches of psz[0, n) that must not be cut, from a '%' to the one that
// closes it; empty when no name between two '%' is defined, so that the
// text expands to itself. *pbNothing tells that case apart.
std::vector<std::pair<size_t, size_t>> References(const wchar_t* psz, size_t n, bool* pbNothing)
{
    std::vector<std::pair<size_t, size_t>> spans;
    // Any reference names the text between two neighbouring '%'.
    std::wstring strDefined;
    for (const wchar_t* p = static_cast<const wchar_t*>(wmemchr(psz, L'%', n)); p != nullptr;) {
        const size_t j = static_cast<size_t>(p - psz);
        const wchar_t* pNext = static_cast<const wchar_t*>(wmemchr(p + 1, L'%', n - j - 1));
        if (pNext == nullptr) {
            break;
        }
        if (IsDefinedVariable(p + 1, static_cast<size_t>(pNext - p - 1))) {
            strDefined.assign(p + 1, static_cast<size_t>(pNext - p - 1));
            break;
        }
        p = pNext;
    }
    *pbNothing = strDefined.empty();
    if (*pbNothing) {
        return spans;
    }
    const bool bReopens = ClosingPercentReopens(strDefined);
    size_t i = 0;
    for (;;) {
        const wchar_t* pOpen = static_cast<const wchar_t*>(wmemchr(psz + i, L'%', n - i));
        if (pOpen == nullptr) {
            break;
        }
        const size_t j = static_cast<size_t>(pOpen - psz);
        const wchar_t* pClose = static_cast<const wchar_t*>(wmemchr(psz + j + 1, L'%', n - j - 1));
        if (pClose == nullptr) {
            break;
        }
        const size_t k = static_cast<size_t>(pClose - psz);
        if (!bReopens || IsDefinedVariable(psz + j + 1, k - j - 1)) {
            spans.emplace_back(j, k);
            i = k + 1;
        } else {
            i = k;
        }
    }
    return spans;
}

enum class ExpandResult
{
    Done,
    TooLong,
    Failed
};

// Appends the expansion of psz[0, n) (no NUL inside) to strOut.
ExpandResult ExpandPiece(const wchar_t* psz, size_t n, std::vector<wchar_t>& buffer, std::wstring& strOut)
{
    const std::wstring strPiece(psz, n);
    DWORD nRoom = static_cast<DWORD>(n * 2 + 64 < kExpandLimit ? n * 2 + 64 : kExpandLimit);
    for (int nTry = 0; nTry < 3; ++nTry) {
        buffer.resize(nRoom);
        const DWORD nNeeded = ExpandEnvironmentStringsW(strPiece.c_str(), buffer.data(), nRoom);
        if (nNeeded == 0) {
            return ExpandResult::Failed;
        }
        if (nNeeded > kExpandLimit) {
            return ExpandResult::TooLong;
        }
        if (nNeeded <= nRoom) {
            strOut.append(buffer.data(), nNeeded - 1);
            return ExpandResult::Done;
        }
        nRoom = nNeeded;
    }
    return ExpandResult::Failed;
}

}  // namespace

BOOL KelRegistryExpandText(KelRmCString& strText)
{
    const wchar_t* psz = strText.GetString();
    const size_t n = wcslen(psz);
    bool bNothing = false;
    const std::vector<std::pair<size_t, size_t>> spans = References(psz, n, &bNothing);
    if (bNothing) {
        return TRUE;
    }
    std::wstring strResult;
    std::vector<wchar_t> buffer;
    size_t nSpan = 0;  // the first reference that does not end before the piece
    size_t nStart = 0;
    size_t nPiece = kExpandPiece;
    while (nStart < n) {
        while (nSpan < spans.size() && spans[nSpan].second < nStart) {
            ++nSpan;
        }
        size_t nEnd = n - nStart <= nPiece ? n : nStart + nPiece;
        // A reference the end would cut: the piece stops before it, or, when
        // it starts the piece, takes it whole.
        for (size_t i = nSpan; i < spans.size() && spans[i].first < nEnd; ++i) {
            if (spans[i].second >= nEnd) {
                nEnd = spans[i].first > nStart ? spans[i].first : spans[i].second + 1;
                break;
            }
        }
        const ExpandResult result = ExpandPiece(psz + nStart, nEnd - nStart, buffer, strResult);
        if (result == ExpandResult::Failed) {
            return FALSE;
        }
        if (result == ExpandResult::TooLong) {
            // Expansions that grow past the limit: smaller pieces, down to a
            // single reference, whose expansion no variable makes that long.
            if (nEnd - nStart <= 1 || nPiece <= 1) {
                KelRegistryReportCheck(__LINE__, L"nNeeded <= kExpandLimit");
                return FALSE;
            }
            nPiece = (nEnd - nStart) / 2;
            continue;
        }
        nStart = nEnd;
        nPiece = kExpandPiece;
    }
    strText = KelRmCString(CString(strResult.data(), static_cast<int>(strResult.size())));
    return TRUE;
}
