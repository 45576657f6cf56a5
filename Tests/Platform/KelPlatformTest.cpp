#include "KelPlatform.h"

#include <KelTestHarness.h>

#include <KelFrameworkException.h>
#include <KelFrameworkModuleState.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// GetModuleHandleW takes no reference, so the handle must not be freed, and it is null unless the
// DLL is already loaded.
HMODULE Library()
{
    return GetModuleHandleW(L"KelResMgr.dll");
}

// Nothing checks F against the real function: signature and calling convention must match exactly,
// or the call through it corrupts the stack or its arguments.
template <typename F>
F FunctionAt(const void* p)
{
    return reinterpret_cast<F>(const_cast<void*>(p));
}

HMODULE Kernel32()
{
    return GetModuleHandleW(L"kernel32.dll");
}

// --- Heap traffic of the library -------------------------------------------

struct HeapLog
{
    // Block and requested bytes, in call order, so back() is the latest allocation. A failed one
    // is logged too, with a null pointer.
    std::vector<std::pair<void*, size_t>> allocations;
    std::vector<void*> frees;
};
// Set only while a HeapRecorder lives. The logging functions use it unchecked.
HeapLog* g_pHeapLog = nullptr;
void* (*g_pfnCalloc)(size_t, size_t) = nullptr;
void* (*g_pfnMalloc)(size_t) = nullptr;
void (*g_pfnFree)(void*) = nullptr;

// Logs the product of both arguments, so calloc and malloc entries compare alike. The vector grows
// through the test's own heap calls, not the library's imports, so logging does not log itself.
void* __cdecl LoggingCalloc(size_t n, size_t size)
{
    void* p = g_pfnCalloc(n, size);
    g_pHeapLog->allocations.push_back({p, n * size});
    return p;
}
void* __cdecl LoggingMalloc(size_t size)
{
    void* p = g_pfnMalloc(size);
    g_pHeapLog->allocations.push_back({p, size});
    return p;
}
void __cdecl LoggingFree(void* p)
{
    // Freeing null is legal and has no allocation to pair with; logging it would upset the tests
    // that compare the two counts.
    if (p != nullptr)
        g_pHeapLog->frees.push_back(p);
    g_pfnFree(p);
}

// Records every allocation and free the library makes itself.
class HeapRecorder
{
public:
    // The patches go in with the member initializers, but the originals and the log pointer are
    // set only here in the body, so the library must make no heap call in between.
    HeapRecorder()
        : m_calloc(Library(), "calloc", reinterpret_cast<const void*>(&LoggingCalloc)),
          m_malloc(Library(), "malloc", reinterpret_cast<const void*>(&LoggingMalloc)),
          m_free(Library(), "free", reinterpret_cast<const void*>(&LoggingFree))
    {
        g_pfnCalloc = FunctionAt<void* (*)(size_t, size_t)>(m_calloc.Original());
        g_pfnMalloc = FunctionAt<void* (*)(size_t)>(m_malloc.Original());
        g_pfnFree = FunctionAt<void (*)(void*)>(m_free.Original());
        g_pHeapLog = &m_log;
    }
    ~HeapRecorder() { g_pHeapLog = nullptr; }

    // Leaves malloc out: a passed check promises that calloc and free are watched, nothing more.
    bool Installed() const { return m_calloc.Installed() && m_free.Installed(); }
    const HeapLog& log() const { return m_log; }

private:
    // Declared first, so it is built before the patches and destroyed after them.
    HeapLog m_log;
    KelIatPatch m_calloc;
    KelIatPatch m_malloc;
    KelIatPatch m_free;
};

// --- Steering the name conversion ------------------------------------------

int(WINAPI* g_pfnWideCharToMultiByte)(UINT, DWORD, LPCWCH, int, LPSTR, int, LPCCH, LPBOOL) = nullptr;
struct ConversionPlan
{
    // On the first call this wins over dwFailAllWith when both are set.
    DWORD dwFailFirstWith = 0;  // error of the first call; 0: none
    DWORD dwFailAllWith = 0;    // error of every call; 0: none
    // Doubles as the call counter. An entry of 0 is a call that only asks for the size.
    std::vector<int> offered;   // cbMultiByte of each call
};
ConversionPlan* g_pPlan = nullptr;

int WINAPI PlannedWideCharToMultiByte(UINT cp, DWORD flags, LPCWCH psz, int n, LPSTR pOut, int cb, LPCCH pDef,
                                      LPBOOL pUsed)
{
    // Recorded before the decision below, so a size of 1 means that this is the first call.
    g_pPlan->offered.push_back(cb);
    DWORD dwError = g_pPlan->dwFailAllWith;
    if (g_pPlan->offered.size() == 1 && g_pPlan->dwFailFirstWith != 0)
        dwError = g_pPlan->dwFailFirstWith;
    if (dwError != 0) {
        // A zero result together with the last error is how the real function reports failure.
        SetLastError(dwError);
        return 0;
    }
    return g_pfnWideCharToMultiByte(cp, flags, psz, n, pOut, cb, pDef, pUsed);
}

class ConversionHook
{
public:
    // Only the address of the plan is kept, so the plan must outlive the hook; the tests declare
    // it first.
    explicit ConversionHook(ConversionPlan& plan)
        : m_hook(Library(), "WideCharToMultiByte", reinterpret_cast<const void*>(&PlannedWideCharToMultiByte))
    {
        g_pfnWideCharToMultiByte = FunctionAt<decltype(g_pfnWideCharToMultiByte)>(m_hook.Original());
        g_pPlan = &plan;
    }
    ~ConversionHook() { g_pPlan = nullptr; }
    bool Installed() const { return m_hook.Installed(); }

private:
    KelIatPatch m_hook;
};

// A name that needs the code-page conversion: not ASCII.
std::wstring Name(size_t nLength)
{
    // Each character is one UTF-16 unit, so nLength is also the number of units the converter
    // sees.
    return std::wstring(nLength, L'\x00C4');
}

// The bytes the conversion gives for a name, terminator included.
int NarrowBytes(const std::wstring& wide)
{
    // A length of -1 counts the terminator, and the null buffer of size 0 asks for the size alone.
    // The call comes from the test, not the library, so a ConversionHook does not record it.
    return WideCharToMultiByte(CP_ACP, 0, wide.c_str(), -1, nullptr, 0, nullptr, nullptr);
}

// --- A COM object that counts releases --------------------------------------

class CountingUnknown : public IUnknown
{
public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void** ppv) override
    {
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++m_nRefs; }
    // Counts without ever deleting, since the tests keep the object on the stack. The initial
    // reference of 1 stands for the test's own.
    ULONG STDMETHODCALLTYPE Release() override
    {
        ++m_nReleases;
        return --m_nRefs;
    }
    int releases() const { return m_nReleases; }

private:
    ULONG m_nRefs = 1;
    int m_nReleases = 0;
};

std::wstring BstrText(BSTR bstr)
{
    // Takes the length stored with the BSTR instead of looking for a terminator, so text with an
    // embedded NUL comes back whole.
    return std::wstring(bstr, SysStringLen(bstr));
}

}  // namespace

// --- KelGetProcAddress -------------------------------------------------------

TEST(KelGetProcAddress, FindsProceduresAsGetProcAddressDoes)
{
    const struct
    {
        const wchar_t* wide;
        const char* narrow;
    } cases[] = {
        {L"GetTickCount", "GetTickCount"},
        // 37 characters: converted through a heap block.
        {L"InitializeCriticalSectionAndSpinCount", "InitializeCriticalSectionAndSpinCount"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.narrow);
        FARPROC expected = GetProcAddress(Kernel32(), c.narrow);
        // Without this, two null results would pass as equal.
        ASSERT_NE(nullptr, expected);
        EXPECT_EQ(expected, KelGetProcAddress(Kernel32(), c.wide));
    }
    // Failed lookups give null rather than an exception, whether the name is plain ASCII, needs
    // conversion, is empty or is null.
    EXPECT_EQ(nullptr, KelGetProcAddress(Kernel32(), L"NoSuchProcedureAnywhere"));
    EXPECT_EQ(nullptr, KelGetProcAddress(Kernel32(), Name(40).c_str()));
    EXPECT_EQ(nullptr, KelGetProcAddress(Kernel32(), L""));
    EXPECT_EQ(nullptr, KelGetProcAddress(Kernel32(), nullptr));
}

TEST(KelGetProcAddress, PassesOrdinalsThroughWithResultAndLastError)
{
    // The library exports by ordinal only, from 100 to 274.
    const WORD ordinals[] = {100, 268, 274, 99, 275, 1, 0xFFFF};
    for (WORD nOrdinal : ordinals) {
        SCOPED_TRACE(nOrdinal);
        // The same marker before both calls: a call that leaves the last error alone shows 0xDEAD,
        // and no error is left over from the other call.
        SetLastError(0xDEAD);
        const FARPROC expected = GetProcAddress(Library(), MAKEINTRESOURCEA(nOrdinal));
        const DWORD dwExpected = GetLastError();
        SetLastError(0xDEAD);
        // The ordinal sits in the low word of the pointer with the rest zero, so it must be
        // recognized before anything reads it as text.
        EXPECT_EQ(expected, KelGetProcAddress(Library(), MAKEINTRESOURCEW(nOrdinal)));
        EXPECT_EQ(dwExpected, GetLastError());
        // Ties the results to the exported range, with 99 and 275 just outside it, so that null
        // everywhere cannot pass.
        EXPECT_EQ(nOrdinal >= 100 && nOrdinal <= 274, expected != nullptr);
    }
}

TEST(KelGetProcAddress, NarrowsAsciiNamesWithoutConversionOrHeap)
{
    // Up to 127 characters on the stack as they are; longer ones, and any
    // with a character beyond ASCII, go through the conversion.
    const struct
    {
        std::wstring name;
        bool converted;
    } cases[] = {
        {L"GetTickCount", false},
        {L"InitializeCriticalSectionAndSpinCount", false},
        {std::wstring(127, L'X'), false},
        {std::wstring(128, L'X'), true},
        {std::wstring(L"GetTickCount") + L'\x0080', true},
        {L"\x00C4", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name.size());
        // Built anew for each case, so both logs start empty.
        HeapRecorder heap;
        ConversionPlan plan;
        ConversionHook hook(plan);
        ASSERT_TRUE(hook.Installed());
        // Cuts each character to its low byte, which is right only for ASCII. The converted cases
        // do not use the result: they expect null.
        const std::string narrow(c.name.begin(), c.name.end());
        EXPECT_EQ(c.converted ? nullptr : GetProcAddress(Kernel32(), narrow.c_str()),
                  KelGetProcAddress(Kernel32(), c.name.c_str()));
        EXPECT_EQ(c.converted, !plan.offered.empty());
        if (!c.converted) {
            EXPECT_TRUE(heap.log().allocations.empty());
        }
        EXPECT_EQ(heap.log().allocations.size(), heap.log().frees.size());
    }
}

TEST(KelGetProcAddress, UsesTheHeapOnlyBeyondThirtyOneCharactersAndFreesIt)
{
    HeapRecorder heap;
    ASSERT_TRUE(heap.Installed());
    const struct
    {
        size_t length;
        // Four bytes for each unit, terminator included: 32 characters give (32 + 1) * 4 = 132 and
        // 40 give 164. With 31 the need is 128 bytes, which still takes no heap block.
        size_t heapBytes;  // 0: no allocation at all
    } cases[] = {{0, 0}, {12, 0}, {31, 0}, {32, 132}, {40, 164}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.length);
        // One recorder spans all the cases, so each case compares against the counts taken before
        // it.
        const size_t nAllocBefore = heap.log().allocations.size();
        const size_t nFreeBefore = heap.log().frees.size();
        EXPECT_EQ(nullptr, KelGetProcAddress(Kernel32(), Name(c.length).c_str()));
        const size_t nAllocs = heap.log().allocations.size() - nAllocBefore;
        if (c.heapBytes == 0) {
            EXPECT_EQ(0u, nAllocs);
            EXPECT_EQ(nFreeBefore, heap.log().frees.size());
            continue;
        }
        ASSERT_EQ(1u, nAllocs);
        EXPECT_EQ(c.heapBytes, heap.log().allocations.back().second);
        ASSERT_EQ(nFreeBefore + 1, heap.log().frees.size());
        // The same address, so the block freed is the one just allocated.
        EXPECT_EQ(heap.log().allocations.back().first, heap.log().frees.back());
    }
}

TEST(KelGetProcAddress, RetriesWithTheSizeTheConversionAsksFor)
{
    const struct
    {
        std::wstring wide;
        // Four bytes a unit with the terminator: 8 characters give 9 * 4 = 36, on the stack, and
        // 37 give 38 * 4 = 152, on the heap.
        int firstOffer;
    } cases[] = {{L"GetTick\x00C4", 36}, {Name(37), 152}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.firstOffer);
        HeapRecorder heap;
        ConversionPlan plan;
        // Only the first call fails; the size query and the second conversion reach the real
        // function.
        plan.dwFailFirstWith = ERROR_INSUFFICIENT_BUFFER;
        ConversionHook hook(plan);
        ASSERT_TRUE(hook.Installed());
        EXPECT_EQ(nullptr, KelGetProcAddress(Kernel32(), c.wide.c_str()));
        // Offered 4 bytes a unit, then asked for the size, then converted into it.
        const int nNeeded = NarrowBytes(c.wide);
        EXPECT_EQ((std::vector<int>{c.firstOffer, 0, nNeeded}), plan.offered);
        // Whatever was allocated was freed.
        EXPECT_EQ(heap.log().allocations.size(), heap.log().frees.size());
    }
}

TEST(KelGetProcAddress, RaisesTheFrameworkExceptionOfAFailedConversion)
{
    const struct
    {
        DWORD error;
        bool memory;  // CMemoryException, else COleException
        // The code is 0x80070000 plus the Win32 error: ERROR_NO_UNICODE_TRANSLATION is 1113, or
        // 0x459, hence 0x80070459. It is not compared for the memory case, where the exception
        // type alone is checked.
        SCODE sc;
    } cases[] = {
        {ERROR_INVALID_PARAMETER, false, static_cast<SCODE>(0x80070057)},
        {ERROR_NO_UNICODE_TRANSLATION, false, static_cast<SCODE>(0x80070459)},
        {ERROR_NOT_ENOUGH_MEMORY, false, static_cast<SCODE>(0x80070008)},
        {ERROR_OUTOFMEMORY, true, E_OUTOFMEMORY},
        // Still too small after asking for the size.
        {ERROR_INSUFFICIENT_BUFFER, false, static_cast<SCODE>(0x8007007A)},
    };
    for (const auto& c : cases) {
        // 8 characters convert on the stack and 40 through a heap block, so the exception leaves
        // by both routes.
        for (size_t nLength : {size_t(8), size_t(40)}) {
            SCOPED_TRACE(testing::Message() << "error " << c.error << ", length " << nLength);
            HeapRecorder heap;
            ConversionPlan plan;
            plan.dwFailAllWith = c.error;
            ConversionHook hook(plan);
            ASSERT_TRUE(hook.Installed());
            bool bCaught = false;
            try {
                KelGetProcAddress(Kernel32(), Name(nLength).c_str());
            } catch (CException* e) {
                bCaught = true;
                if (c.memory) {
                    EXPECT_NE(nullptr, dynamic_cast<CMemoryException*>(e));
                } else {
                    COleException* pOle = dynamic_cast<COleException*>(e);
                    ASSERT_NE(nullptr, pOle);
                    EXPECT_EQ(c.sc, pOle->m_sc);
                }
                // The exception arrives by pointer, and the handler that ends its journey has to
                // dispose of it.
                e->Delete();
            }
            EXPECT_TRUE(bCaught);
            // The heap block goes on the way out, too.
            EXPECT_EQ(heap.log().allocations.size(), heap.log().frees.size());
        }
    }
}

// --- KelStringToVariant -------------------------------------------------------

TEST(KelStringToVariant, GivesABstrOfTheWholeString)
{
    const struct
    {
        const wchar_t* text;
        int length;
    } cases[] = {{L"", 0}, {L"Name", 4}, {L"ab\0cd", 5}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.length);
        // The explicit length keeps the NUL inside the third text; from the pointer alone the
        // string would end at "ab".
        const CString str(c.text, c.length);
        VARIANT var;
        VariantInit(&var);
        ASSERT_EQ(S_OK, KelStringToVariant(str, &var));
        ASSERT_EQ(VT_BSTR, var.vt);
        // An empty string is an empty BSTR, not a null one.
        ASSERT_NE(nullptr, var.bstrVal);
        EXPECT_EQ(std::wstring(c.text, static_cast<size_t>(c.length)), BstrText(var.bstrVal));
        EXPECT_EQ(S_OK, VariantClear(&var));
    }
}

TEST(KelStringToVariant, TextOverloadStopsAtTheFirstNul)
{
    const struct
    {
        const wchar_t* text;
        const wchar_t* expected;
    } cases[] = {{L"", L""}, {L"Name", L"Name"}, {L"ab\0cd", L"ab"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected);
        VARIANT var;
        VariantInit(&var);
        ASSERT_EQ(S_OK, KelStringToVariant(c.text, &var));
        ASSERT_EQ(VT_BSTR, var.vt);
        ASSERT_NE(nullptr, var.bstrVal);
        EXPECT_EQ(c.expected, BstrText(var.bstrVal));
        VariantClear(&var);
    }
}

TEST(KelStringToVariant, NullResultPointerGivesEPointer)
{
    // The result pointer is refused whatever the source is: filled, empty or null.
    EXPECT_EQ(E_POINTER, KelStringToVariant(CString(L"Name"), nullptr));
    EXPECT_EQ(E_POINTER, KelStringToVariant(CString(), nullptr));
    EXPECT_EQ(E_POINTER, KelStringToVariant(L"Name", nullptr));
    EXPECT_EQ(E_POINTER, KelStringToVariant(L"", nullptr));
    EXPECT_EQ(E_POINTER, KelStringToVariant(static_cast<const wchar_t*>(nullptr), nullptr));
}

TEST(KelStringToVariant, NullTextLeavesTheVariantAlone)
{
    VARIANT var;
    // A pattern that is no valid variant, so even a write of VT_EMPTY would show. For the same
    // reason var must never be cleared.
    std::memset(&var, 0xA5, sizeof(var));
    VARIANT before;
    std::memcpy(&before, &var, sizeof(var));
    EXPECT_EQ(E_POINTER, KelStringToVariant(static_cast<const wchar_t*>(nullptr), &var));
    EXPECT_EQ(0, std::memcmp(&before, &var, sizeof(var)));
}

namespace {
// Converts 'Name' with overload 0 (CString) or 1 (wide text) into a variant
// that held an interface before, so a test can see it was not released.
HRESULT ConvertOverUnknown(int nOverload, CountingUnknown& unknown, VARIANT& var)
{
    VariantInit(&var);
    var.vt = VT_UNKNOWN;
    // Stored without AddRef, so the variant owns no reference and the object's count stays right
    // when the pointer is overwritten.
    var.punkVal = &unknown;
    return nOverload == 0 ? KelStringToVariant(CString(L"Name"), &var) : KelStringToVariant(L"Name", &var);
}
}  // namespace

TEST(KelStringToVariant, OverwritesWithoutReleasingWhatTheVariantHeld)
{
    for (int nOverload = 0; nOverload < 2; ++nOverload) {
        SCOPED_TRACE(nOverload);
        CountingUnknown unknown;
        VARIANT var;
        const HRESULT hr = ConvertOverUnknown(nOverload, unknown, var);
        ASSERT_EQ(S_OK, hr);
        // The variant is treated as pure output: a caller whose variant owns something must clear
        // it beforehand.
        EXPECT_EQ(0, unknown.releases());
        ASSERT_EQ(VT_BSTR, var.vt);
        EXPECT_EQ(L"Name", BstrText(var.bstrVal));
        VariantClear(&var);
    }
}

namespace {
BSTR WINAPI FailingSysAllocStringLen(const OLECHAR*, UINT)
{
    return nullptr;
}
HRESULT WINAPI FailingVariantClear(VARIANTARG*)
{
    return DISP_E_BADVARTYPE;
}
}  // namespace

TEST(KelStringToVariant, BstrOutOfMemoryGivesEOutOfMemoryAndAnEmptyVariant)
{
    // Patched in KelFramework.dll, not in the library, because the BSTR is allocated through that
    // module's import.
    KelIatPatch hook(GetModuleHandleW(L"KelFramework.dll"), "SysAllocStringLen",
                     reinterpret_cast<const void*>(&FailingSysAllocStringLen));
    ASSERT_TRUE(hook.Installed());
    for (int nOverload = 0; nOverload < 2; ++nOverload) {
        SCOPED_TRACE(nOverload);
        CountingUnknown unknown;
        VARIANT var;
        const HRESULT hr = ConvertOverUnknown(nOverload, unknown, var);
        EXPECT_EQ(E_OUTOFMEMORY, hr);
        // The old type must not survive the failure, or a later VariantClear would release the
        // interface still named there.
        EXPECT_EQ(VT_EMPTY, var.vt);
        EXPECT_EQ(0, unknown.releases());
    }
}

TEST(KelStringToVariant, ComErrorGivesItsHresultAndLeavesTheVariant)
{
    KelIatPatch hook(Library(), "VariantClear", reinterpret_cast<const void*>(&FailingVariantClear));
    ASSERT_TRUE(hook.Installed());
    VARIANT var;
    VariantInit(&var);
    // An integer owns nothing, so var needs no clearing, and 42 is easy to recognize afterwards.
    var.vt = VT_I4;
    var.lVal = 42;
    // Unlike a failed allocation, which empties the variant, this failure leaves the caller's type
    // and value as they were.
    EXPECT_EQ(DISP_E_BADVARTYPE, KelStringToVariant(CString(L"Name"), &var));
    EXPECT_EQ(VT_I4, var.vt);
    EXPECT_EQ(42, var.lVal);
}

namespace {
BSTR(WINAPI* g_pfnSysAllocStringLen)(const OLECHAR*, UINT) = nullptr;
bool g_bFailAlloc = false;
// Null means that the allocation was not reached since the last reset.
AFX_MODULE_STATE* g_pStateAtAlloc = nullptr;
BSTR WINAPI RecordingSysAllocStringLen(const OLECHAR* pch, UINT nLength)
{
    // The allocation happens in the middle of the conversion, so the state current here is the one
    // the conversion runs in.
    g_pStateAtAlloc = AfxGetModuleState();
    return g_bFailAlloc ? nullptr : g_pfnSysAllocStringLen(pch, nLength);
}
}  // namespace

TEST(KelStringToVariant, RunsInTheApplicationsModuleStateAndSwitchesBack)
{
    KelIatPatch hook(GetModuleHandleW(L"KelFramework.dll"), "SysAllocStringLen",
                     reinterpret_cast<const void*>(&RecordingSysAllocStringLen));
    ASSERT_TRUE(hook.Installed());
    // Has to be set before the first conversion, since the replacement forwards to it.
    g_pfnSysAllocStringLen = FunctionAt<decltype(g_pfnSysAllocStringLen)>(hook.Original());

    AFX_MODULE_STATE* pApp = AfxGetAppModuleState();
    AFX_MODULE_STATE* pOwn = AfxGetModuleStateFor(Library());
    // With equal states the checks below would hold even if nothing were switched.
    ASSERT_NE(pApp, pOwn);
    // Makes the library's state current until the end of the test, so the conversion has something
    // to switch from and back to.
    AFX_MAINTAIN_STATE2 state(pOwn);

    const struct
    {
        const char* name;
        bool text;  // the text overload
        const wchar_t* psz;
        bool failAlloc;
        HRESULT hr;
    } cases[] = {
        {"string", false, L"Name", false, S_OK},
        {"text", true, L"Name", false, S_OK},
        {"null text", true, nullptr, false, E_POINTER},
        {"string, out of memory", false, L"Name", true, E_OUTOFMEMORY},
        {"text, out of memory", true, L"Name", true, E_OUTOFMEMORY},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        g_bFailAlloc = c.failAlloc;
        g_pStateAtAlloc = nullptr;
        VARIANT var;
        VariantInit(&var);
        // The null pointer goes to the text overload only; no CString is built from it.
        const HRESULT hr = c.text ? KelStringToVariant(c.psz, &var) : KelStringToVariant(CString(c.psz), &var);
        EXPECT_EQ(c.hr, hr);
        // A null text is refused with E_POINTER, so there is no allocation whose state could be
        // compared.
        if (c.psz != nullptr) {
            EXPECT_EQ(pApp, g_pStateAtAlloc);
        }
        // Checked for the failing cases too: an early return or a failed allocation must also
        // restore the caller's state.
        EXPECT_EQ(pOwn, AfxGetModuleState());
        VariantClear(&var);
    }
    // The flag outlives the test, and the last case left it set.
    g_bFailAlloc = false;
}
