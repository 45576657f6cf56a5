// Procedure lookup by wide name, string to VARIANT, and incrementing names.
//
// KelGetProcAddress is compared with GetProcAddress given the same name
// already narrow, measured in the same run, for names that exist: the
// difference is narrowing the name (aim <= 1.25x). KelStringToVariant is
// compared with SysAllocStringLen plus SysFreeString of the same text (aim
// <= 1.4x), its text overload with SysAllocString plus SysFreeString (aim
// <= 1.6x), and advancing an incrementing name with formatting the same name
// into a string. Printed: nanoseconds per call for both and their ratio.
#include <KelIncrementingString.h>
#include <KelPlatform.h>

#include "BenchTiming.h"

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>

namespace {

constexpr int kRuns = 21;

// Best nanoseconds per iteration of a baseline and an operation over
// several runs, taken in turns, so that a change in the load of the machine
// while they run weighs on both alike.
void Compare(int nIterations, const std::function<void()>& base, const std::function<void()>& op, double* pBase,
             double* pOp)
{
    double best[2] = {1e30, 1e30};
    for (int nRun = 0; nRun < kRuns; ++nRun) {
        for (int k = 0; k < 2; ++k) {
            const std::function<void()>& fn = k == 0 ? base : op;
            best[k] = std::min(best[k], KelBench::Seconds([&] {
                                   for (int i = 0; i < nIterations; ++i)
                                       fn();
                               }));
        }
    }
    *pBase = best[0] / nIterations * 1e9;
    *pOp = best[1] / nIterations * 1e9;
}

void Print(const char* name, double ns, double baseline)
{
    std::printf("%-44s %9.1f ns  baseline %9.1f ns  ratio %5.2fx\n", name, ns, baseline, ns / baseline);
}

void PrintWithAim(const char* name, double ns, double baseline, double aim)
{
    char label[160];
    std::snprintf(label, sizeof(label), "%s, %.1f ns / %.1f ns", name, ns, baseline);
    KelBench::PrintAim(label, ns / baseline, aim);
}

volatile ULONG_PTR g_sink = 0;

}  // namespace

int main()
{
    HMODULE hKernel = GetModuleHandleW(L"kernel32.dll");
    const struct
    {
        const char* label;
        const char* narrow;
    } names[] = {
        {"KelGetProcAddress, 12 chars", "GetTickCount"},
        {"KelGetProcAddress, 31 chars", "WaitForThreadpoolTimerCallbacks"},
        {"KelGetProcAddress, 37 chars", "InitializeCriticalSectionAndSpinCount"},
    };
    for (const auto& n : names) {
        const std::string narrow(n.narrow);
        const std::wstring wide(narrow.begin(), narrow.end());
        if (GetProcAddress(hKernel, narrow.c_str()) == nullptr)
            std::printf("%s: %s is not exported here\n", n.label, n.narrow);
        const int nIterations = 50000;
        double base = 0;
        double ns = 0;
        Compare(
            nIterations,
            [&] { g_sink = g_sink + reinterpret_cast<ULONG_PTR>(GetProcAddress(hKernel, narrow.c_str())); },
            [&] { g_sink = g_sink + reinterpret_cast<ULONG_PTR>(KelGetProcAddress(hKernel, wide.c_str())); }, &base,
            &ns);
        PrintWithAim(n.label, ns, base, 1.25);
    }

    {
        const CString text(L"A text of a few dozen characters for a variant");
        const int nIterations = 50000;
        double base = 0;
        double ns = 0;
        Compare(
            nIterations,
            [&] {
                BSTR b = SysAllocStringLen(text.GetString(), static_cast<UINT>(text.GetLength()));
                g_sink = g_sink + SysStringLen(b);
                SysFreeString(b);
            },
            [&] {
                VARIANT var;
                VariantInit(&var);
                KelStringToVariant(text, &var);
                g_sink = g_sink + SysStringLen(var.bstrVal);
                VariantClear(&var);
            },
            &base, &ns);
        PrintWithAim("KelStringToVariant, 47 chars", ns, base, 1.4);

        const wchar_t* psz = text.GetString();
        double baseText = 0;
        double nsText = 0;
        Compare(
            nIterations,
            [&] {
                BSTR b = SysAllocString(psz);
                g_sink = g_sink + SysStringLen(b);
                SysFreeString(b);
            },
            [&] {
                VARIANT var;
                VariantInit(&var);
                KelStringToVariant(psz, &var);
                g_sink = g_sink + SysStringLen(var.bstrVal);
                VariantClear(&var);
            },
            &baseText, &nsText);
        PrintWithAim("KelStringToVariant(const wchar_t*), 47 chars", nsText, baseText, 1.6);
    }

    {
        const int nIterations = 100000;
        KelRmCString formatted;
        UINT n = 0;
        KelIncrementingString name(L"Layer", KelIncrementingString::NumberFirst, 1, 0xFFFFFFFFu);
        double base = 0;
        double ns = 0;
        Compare(
            nIterations,
            [&] {
                formatted.Format(L"%s (%lu)", L"Layer", static_cast<unsigned long>(++n));
                g_sink = g_sink + static_cast<ULONG_PTR>(formatted.GetLength());
            },
            [&] {
                ++name;
                g_sink = g_sink + static_cast<ULONG_PTR>(name.GetLength());
            },
            &base, &ns);
        Print("KelIncrementingString operator++", ns, base);
    }
    return 0;
}
