// The tree copy under failure: each allocation of the library and the
// framework, then each registry call of the library, fails in turn while a
// tree is copied. Whatever fails, every key the copy opened is closed again,
// and the result tells a copy cut short from a whole one.
#include "RegistryTestFixture.h"

#include <KelRegistryAccess.h>
#include <KelRmCStringCollections.h>

#include <cstdlib>
#include <set>
#include <string>

using namespace kelregtest;

namespace {

// --- The plan: which call fails, and which keys are open ---------------------
//
// Only the calls of KelResMgr.dll and KelFramework.dll go through the
// replacements below (their import tables are patched); the test's own calls
// reach the real functions.

enum class Fault
{
    Allocation,
    RegistryCall
};

struct Plan
{
    bool bArmed = false;
    Fault kind = Fault::Allocation;
    int nFailAt = 0;  // 1: the first call of the kind fails
    int nCalls = 0;
    std::string failed;               // the function that was made to fail, empty when none
    bool bDestinationCreate = false;  // the failed call created the copy's top key
    int nCreates = 0;
    std::set<HKEY> open;  // keys opened while armed and not closed since
};

Plan g_plan;

bool FailNow(Fault kind, const char* pszFunction)
{
    if (!g_plan.bArmed || g_plan.kind != kind || !g_plan.failed.empty()) {
        return false;
    }
    if (++g_plan.nCalls != g_plan.nFailAt) {
        return false;
    }
    g_plan.failed = pszFunction;
    return true;
}

// --- Allocations ---------------------------------------------------------------

typedef void*(__cdecl* MallocFn)(size_t);
typedef void*(__cdecl* CallocFn)(size_t, size_t);
typedef void*(__cdecl* ReallocFn)(void*, size_t);

MallocFn g_malloc = nullptr;
CallocFn g_calloc = nullptr;
ReallocFn g_realloc = nullptr;

void* __cdecl FaultMalloc(size_t n)
{
    return FailNow(Fault::Allocation, "malloc") ? nullptr : g_malloc(n);
}

void* __cdecl FaultCalloc(size_t n, size_t size)
{
    return FailNow(Fault::Allocation, "calloc") ? nullptr : g_calloc(n, size);
}

void* __cdecl FaultRealloc(void* p, size_t n)
{
    return FailNow(Fault::Allocation, "realloc") ? nullptr : g_realloc(p, n);
}

// --- Registry calls -------------------------------------------------------------

typedef LONG(WINAPI* OpenKeyFn)(HKEY, LPCWSTR, DWORD, REGSAM, PHKEY);
typedef LONG(WINAPI* CreateKeyFn)(HKEY, LPCWSTR, DWORD, LPWSTR, DWORD, REGSAM, LPSECURITY_ATTRIBUTES, PHKEY, LPDWORD);
typedef LONG(WINAPI* CloseKeyFn)(HKEY);
typedef LONG(WINAPI* QueryInfoFn)(HKEY, LPWSTR, LPDWORD, LPDWORD, LPDWORD, LPDWORD, LPDWORD, LPDWORD, LPDWORD, LPDWORD,
                                  LPDWORD, PFILETIME);
typedef LONG(WINAPI* EnumValueFn)(HKEY, DWORD, LPWSTR, LPDWORD, LPDWORD, LPDWORD, LPBYTE, LPDWORD);
typedef LONG(WINAPI* EnumKeyFn)(HKEY, DWORD, LPWSTR, LPDWORD, LPDWORD, LPWSTR, LPDWORD, PFILETIME);
typedef LONG(WINAPI* QueryValueFn)(HKEY, LPCWSTR, LPDWORD, LPDWORD, LPBYTE, LPDWORD);
typedef LONG(WINAPI* SetValueFn)(HKEY, LPCWSTR, DWORD, DWORD, const BYTE*, DWORD);

OpenKeyFn g_open = nullptr;
CreateKeyFn g_create = nullptr;
CloseKeyFn g_close = nullptr;
QueryInfoFn g_queryInfo = nullptr;
EnumValueFn g_enumValue = nullptr;
EnumKeyFn g_enumKey = nullptr;
QueryValueFn g_queryValue = nullptr;
SetValueFn g_setValue = nullptr;

// Not ERROR_OUTOFMEMORY alone: the copy must not care which failure it is.
const LONG kInjected = ERROR_ACCESS_DENIED;

LONG WINAPI FaultOpenKey(HKEY hParent, LPCWSTR pszSubKey, DWORD dwOptions, REGSAM access, PHKEY phKey)
{
    if (FailNow(Fault::RegistryCall, "RegOpenKeyExW")) {
        return kInjected;
    }
    const LONG l = g_open(hParent, pszSubKey, dwOptions, access, phKey);
    if (l == ERROR_SUCCESS && g_plan.bArmed) {
        g_plan.open.insert(*phKey);
    }
    return l;
}

LONG WINAPI FaultCreateKey(HKEY hParent, LPCWSTR pszSubKey, DWORD dwReserved, LPWSTR pszClass, DWORD dwOptions,
                           REGSAM access, LPSECURITY_ATTRIBUTES pSecurity, PHKEY phKey, LPDWORD pdwDisposition)
{
    const bool bFirst = g_plan.bArmed && g_plan.nCreates++ == 0;
    if (FailNow(Fault::RegistryCall, "RegCreateKeyExW")) {
        g_plan.bDestinationCreate = bFirst;
        return kInjected;
    }
    const LONG l =
        g_create(hParent, pszSubKey, dwReserved, pszClass, dwOptions, access, pSecurity, phKey, pdwDisposition);
    if (l == ERROR_SUCCESS && g_plan.bArmed) {
        g_plan.open.insert(*phKey);
    }
    return l;
}

LONG WINAPI CountedCloseKey(HKEY hKey)
{
    g_plan.open.erase(hKey);
    return g_close(hKey);
}

LONG WINAPI FaultQueryInfo(HKEY hKey, LPWSTR pszClass, LPDWORD pcchClass, LPDWORD pReserved, LPDWORD pnSubKeys,
                           LPDWORD pnMaxSubKey, LPDWORD pnMaxClass, LPDWORD pnValues, LPDWORD pnMaxName,
                           LPDWORD pnMaxData, LPDWORD pnSecurity, PFILETIME pftWrite)
{
    if (FailNow(Fault::RegistryCall, "RegQueryInfoKeyW")) {
        return kInjected;
    }
    return g_queryInfo(hKey, pszClass, pcchClass, pReserved, pnSubKeys, pnMaxSubKey, pnMaxClass, pnValues, pnMaxName,
                       pnMaxData, pnSecurity, pftWrite);
}

LONG WINAPI FaultEnumValue(HKEY hKey, DWORD dwIndex, LPWSTR pszName, LPDWORD pcchName, LPDWORD pReserved, LPDWORD pType,
                           LPBYTE pData, LPDWORD pSize)
{
    if (FailNow(Fault::RegistryCall, "RegEnumValueW")) {
        return kInjected;
    }
    return g_enumValue(hKey, dwIndex, pszName, pcchName, pReserved, pType, pData, pSize);
}

LONG WINAPI FaultEnumKey(HKEY hKey, DWORD dwIndex, LPWSTR pszName, LPDWORD pcchName, LPDWORD pReserved, LPWSTR pszClass,
                         LPDWORD pcchClass, PFILETIME pftWrite)
{
    if (FailNow(Fault::RegistryCall, "RegEnumKeyExW")) {
        return kInjected;
    }
    return g_enumKey(hKey, dwIndex, pszName, pcchName, pReserved, pszClass, pcchClass, pftWrite);
}

LONG WINAPI FaultQueryValue(HKEY hKey, LPCWSTR pszName, LPDWORD pReserved, LPDWORD pType, LPBYTE pData, LPDWORD pSize)
{
    if (FailNow(Fault::RegistryCall, "RegQueryValueExW")) {
        return kInjected;
    }
    return g_queryValue(hKey, pszName, pReserved, pType, pData, pSize);
}

LONG WINAPI FaultSetValue(HKEY hKey, LPCWSTR pszName, DWORD dwReserved, DWORD dwType, const BYTE* pData, DWORD dwSize)
{
    if (FailNow(Fault::RegistryCall, "RegSetValueExW")) {
        return kInjected;
    }
    return g_setValue(hKey, pszName, dwReserved, dwType, pData, dwSize);
}

template <typename Fn>
void Take(const KelIatPatch& patch, Fn* pfn)
{
    if (*pfn == nullptr && patch.Installed()) {
        *pfn = reinterpret_cast<Fn>(const_cast<void*>(patch.Original()));
    }
}

// The patches for one test; the plan is disarmed and reset around them.
class FaultInjection
{
public:
    FaultInjection()
        : m_library(KelFindLoadedModule(L"KelResMgr.dll")), m_framework(KelFindLoadedModule(L"KelFramework.dll")),
          m_libMalloc(m_library, "malloc", reinterpret_cast<const void*>(&FaultMalloc)),
          m_libCalloc(m_library, "calloc", reinterpret_cast<const void*>(&FaultCalloc)),
          m_libRealloc(m_library, "realloc", reinterpret_cast<const void*>(&FaultRealloc)),
          m_fwMalloc(m_framework, "malloc", reinterpret_cast<const void*>(&FaultMalloc)),
          m_fwCalloc(m_framework, "calloc", reinterpret_cast<const void*>(&FaultCalloc)),
          m_fwRealloc(m_framework, "realloc", reinterpret_cast<const void*>(&FaultRealloc)),
          m_open(m_library, "RegOpenKeyExW", reinterpret_cast<const void*>(&FaultOpenKey)),
          m_create(m_library, "RegCreateKeyExW", reinterpret_cast<const void*>(&FaultCreateKey)),
          m_close(m_library, "RegCloseKey", reinterpret_cast<const void*>(&CountedCloseKey)),
          m_queryInfo(m_library, "RegQueryInfoKeyW", reinterpret_cast<const void*>(&FaultQueryInfo)),
          m_enumValue(m_library, "RegEnumValueW", reinterpret_cast<const void*>(&FaultEnumValue)),
          m_enumKey(m_library, "RegEnumKeyExW", reinterpret_cast<const void*>(&FaultEnumKey)),
          m_queryValue(m_library, "RegQueryValueExW", reinterpret_cast<const void*>(&FaultQueryValue)),
          m_setValue(m_library, "RegSetValueExW", reinterpret_cast<const void*>(&FaultSetValue))
    {
        g_plan = Plan();
        Take(m_libMalloc, &g_malloc);
        Take(m_fwMalloc, &g_malloc);
        Take(m_libCalloc, &g_calloc);
        Take(m_fwCalloc, &g_calloc);
        Take(m_libRealloc, &g_realloc);
        Take(m_fwRealloc, &g_realloc);
        Take(m_open, &g_open);
        Take(m_create, &g_create);
        Take(m_close, &g_close);
        Take(m_queryInfo, &g_queryInfo);
        Take(m_enumValue, &g_enumValue);
        Take(m_enumKey, &g_enumKey);
        Take(m_queryValue, &g_queryValue);
        Take(m_setValue, &g_setValue);
    }
    ~FaultInjection() { g_plan = Plan(); }

    // Every function the copy is known to call, in both modules that allocate.
    bool Installed() const
    {
        return m_libMalloc.Installed() && m_libRealloc.Installed() && m_fwMalloc.Installed() && m_open.Installed() &&
               m_create.Installed() && m_close.Installed() && m_queryInfo.Installed() && m_enumValue.Installed() &&
               m_enumKey.Installed() && m_queryValue.Installed() && m_setValue.Installed();
    }

    void Arm(Fault kind, int nFailAt)
    {
        g_plan = Plan();
        g_plan.kind = kind;
        g_plan.nFailAt = nFailAt;
        g_plan.bArmed = true;
    }
    void Disarm() { g_plan.bArmed = false; }

private:
    HMODULE m_library;
    HMODULE m_framework;
    KelIatPatch m_libMalloc, m_libCalloc, m_libRealloc, m_fwMalloc, m_fwCalloc, m_fwRealloc;
    KelIatPatch m_open, m_create, m_close, m_queryInfo, m_enumValue, m_enumKey, m_queryValue, m_setValue;
};

RawValue Sz(const std::wstring& text)
{
    return RawValue{REG_SZ, StringBytes(text)};
}

RawValue Dw(DWORD dw)
{
    return RawValue{REG_DWORD, DwordBytes(dw)};
}

class KelRegistryCopyFaultTest : public RegistryTest
{
protected:
    void SetUp() override
    {
        RegistryTest::SetUp();
        // Three levels, values on each, a subkey the preserve list keeps and
        // one it does not: every branch of the walk allocates and opens.
        WriteTree(m_root, L"Src",
                  Tree{{L"", {{L"", Sz(L"top")}, {L"kept", Dw(1)}, {L"text", Sz(L"a longer text value")}}},
                       {L"A", {{L"a", Dw(2)}}},
                       {L"A\\B", {{L"b", Sz(L"deep")}, {L"c", RawValue{REG_BINARY, Bytes{1, 2, 3}}}}},
                       {L"A\\B\\C", {}},
                       {L"Listed", {{L"l", Dw(3)}}},
                       {L"Z", {{L"z", Dw(4)}}}});
    }

    struct Layout
    {
        const wchar_t* name;
        const wchar_t* dest;  // below m_root; inside Src: the source is read whole first
    };

    // The copy as the test makes it, with the destination key made fresh
    // (holding the listed subkey, which the copy then leaves alone).
    BOOL Copy(const Layout& layout, FaultInjection* pFaults, Fault kind, int nFailAt)
    {
        RegDeleteTreeW(m_root, layout.dest);
        WriteTree(m_root, layout.dest, Tree{{L"", {{L"kept", Dw(9)}}}, {L"Listed", {}}});
        KelRmCStringVector preserve;
        preserve.push_back(KelRmCString(L"\\kept"));
        preserve.push_back(KelRmCString(L"Listed\\"));
        KelRegistryAccess source(m_root, CString(L"Src"));
        EXPECT_EQ(source.IsOpen(), 1);
        // Made before the plan is armed: only the copy's own allocations count.
        const CString strDest(layout.dest);
        if (pFaults != nullptr) {
            pFaults->Arm(kind, nFailAt);
        }
        const BOOL bCopied = source.CopyTo(m_root, strDest, 1, &preserve);
        if (pFaults != nullptr) {
            pFaults->Disarm();
        }
        return bCopied;
    }

    // Fails each call of the kind in turn, until a copy runs through with
    // nothing failed; that copy must be the whole one.
    void FailEachInTurn(Fault kind)
    {
        const Layout layouts[] = {{L"beside the source", L"Dst"}, {L"inside the source", L"Src\\A\\Dst"}};
        for (const Layout& layout : layouts) {
            SCOPED_TRACE(layout.name);
            ASSERT_EQ(Copy(layout, nullptr, kind, 0), 1);
            const Tree whole = ReadTree(m_root, layout.dest);
            RegDeleteTreeW(m_root, layout.dest);

            FaultInjection faults;
            ASSERT_TRUE(faults.Installed());
            int nFailAt = 1;
            for (; nFailAt < 100000; ++nFailAt) {
                SCOPED_TRACE(nFailAt);
                const BOOL bCopied = Copy(layout, &faults, kind, nFailAt);
                const Plan plan = g_plan;
                EXPECT_TRUE(plan.open.empty())
                    << plan.open.size() << " key(s) left open after " << plan.failed << " failed";
                if (plan.failed.empty()) {
                    EXPECT_EQ(bCopied, 1);
                    EXPECT_EQ(TreeDiff(whole, ReadTree(m_root, layout.dest)), "");
                    break;
                }
                SCOPED_TRACE(plan.failed);
                if (kind == Fault::Allocation) {
                    // Out of memory: the copy stops and says so.
                    EXPECT_EQ(bCopied, 0);
                } else {
                    // A registry call that fails costs what it concerns; only a
                    // destination that cannot be had fails the whole copy.
                    EXPECT_EQ(bCopied, plan.bDestinationCreate ? 0 : 1);
                }
            }
            // Each kind of call happens more than once in a copy of this tree.
            EXPECT_GT(nFailAt, 10);
            RegDeleteTreeW(m_root, layout.dest);
        }
    }
};

TEST_F(KelRegistryCopyFaultTest, EachFailedAllocationClosesEveryKeyAndFailsTheCopy)
{
    FailEachInTurn(Fault::Allocation);
}

TEST_F(KelRegistryCopyFaultTest, EachFailedRegistryCallClosesEveryKey)
{
    FailEachInTurn(Fault::RegistryCall);
}

}  // namespace
