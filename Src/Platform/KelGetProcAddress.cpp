#include "KelPlatform.h"

#include <KelFrameworkException.h>

#include <climits>
#include <cstdlib>

namespace {

// The converted name: in the frame while it fits, else in a zero-filled heap
// block that is freed on every way out.
class NarrowName
{
public:
    NarrowName() = default;
    ~NarrowName() { std::free(m_pHeap); }
    NarrowName(const NarrowName&) = delete;
    NarrowName& operator=(const NarrowName&) = delete;

    // Room for nBytes; the previous contents are not kept.
    char* Reserve(int nBytes)
    {
        if (nBytes <= static_cast<int>(sizeof(m_frame))) {
            m_nSize = nBytes;
            return m_frame;
        }
        void* pNew = std::calloc(static_cast<size_t>(nBytes), 1);
        if (pNew == nullptr)
            AfxThrowMemoryException();
        std::free(m_pHeap);
        m_pHeap = static_cast<char*>(pNew);
        m_nSize = nBytes;
        return m_pHeap;
    }
    int Size() const { return m_nSize; }

private:
    char m_frame[128];
    char* m_pHeap = nullptr;
    int m_nSize = 0;
};

[[noreturn]] void ThrowLastError()
{
    const HRESULT hr = HRESULT_FROM_WIN32(GetLastError());
    if (hr == E_OUTOFMEMORY)
        AfxThrowMemoryException();
    AfxThrowOleException(hr);
}

}  // namespace

FARPROC KelGetProcAddress(HMODULE hModule, const wchar_t* pszProcName)
{
    if (pszProcName == nullptr)
        return GetProcAddress(hModule, nullptr);

    // lstrlenW is at most INT_MAX, so the unit count cannot overflow in 64 bits;
    // the byte count is capped at what WideCharToMultiByte can be offered.
    const long long nUnits = static_cast<long long>(lstrlenW(pszProcName)) + 1;
    const long long nOffer = nUnits * 4;
    NarrowName name;
    char* pszName = name.Reserve(nOffer > INT_MAX ? INT_MAX : static_cast<int>(nOffer));
    int nWritten =
        WideCharToMultiByte(CP_ACP, 0, pszProcName, static_cast<int>(nUnits), pszName, name.Size(), nullptr, nullptr);
    if (nWritten == 0 && GetLastError() == ERROR_INSUFFICIENT_BUFFER) {
        const int nNeeded =
            WideCharToMultiByte(CP_ACP, 0, pszProcName, static_cast<int>(nUnits), nullptr, 0, nullptr, nullptr);
        if (nNeeded > 0) {
            pszName = name.Reserve(nNeeded);
            nWritten = WideCharToMultiByte(CP_ACP, 0, pszProcName, static_cast<int>(nUnits), pszName, name.Size(),
                                           nullptr, nullptr);
        }
    }
    if (nWritten == 0)
        ThrowLastError();
    return GetProcAddress(hModule, pszName);
}
