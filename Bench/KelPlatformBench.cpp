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

#include <cstdio>
#include <functional>
#include <string>

namespace {

constexpr int kRuns = 7;

// Best nanoseconds per iteration over several runs.
double Measure(int nIterations, const std::function<void()>& fn)
{
    const double seconds = KelBench::BestOf(kRuns, [&] {
        for (int i = 0; i < nIterations; ++i)
            fn();
    });
    return seconds / nIterations * 1e9;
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
        const int nIterations = 200000;
        const double base = Measure(nIterations, [&] {
            g_sink = g_sink + reinterpret_cast<ULONG_PTR>(GetProcAddress(hKernel, narrow.c_str()));
        });
        const double ns = Measure(nIterations, [&] {
            g_sink = g_sink + reinterpret_cast<ULONG_PTR>(KelGetProcAddress(hKernel, wide.c_str()));
        });
        PrintWithAim(n.label, ns, base, 1.25);
    }

    {
        const CString text(L"A text of a few dozen characters for a variant");
        const int nIterations = 200000;
        const double base = Measure(nIterations, [&] {
            BSTR b = SysAllocStringLen(text.GetString(), static_cast<UINT>(text.GetLength()));
            g_sink = g_sink + SysStringLen(b);
            SysFreeString(b);
        });
        const double ns = Measure(nIterations, [&] {
            VARIANT var;
            VariantInit(&var);
            KelStringToVariant(text, &var);
            g_sink = g_sink + SysStringLen(var.bstrVal);
            VariantClear(&var);
        });
        PrintWithAim("KelStringToVariant, 47 chars", ns, base, 1.4);

        const wchar_t* psz = text.GetString();
        const double baseText = Measure(nIterations, [&] {
            BSTR b = SysAllocString(psz);
            g_sink = g_sink + SysStringLen(b);
            SysFreeString(b);
        });
        const double nsText = Measure(nIterations, [&] {
            VARIANT var;
            VariantInit(&var);
            KelStringToVariant(psz, &var);
            g_sink = g_sink + SysStringLen(var.bstrVal);
            VariantClear(&var);
        });
        PrintWithAim("KelStringToVariant(const wchar_t*), 47 chars", nsText, baseText, 1.6);
    }

    {
        const int nIterations = 100000;
        KelRmCString formatted;
        UINT n = 0;
        const double base = Measure(nIterations, [&] {
            formatted.Format(L"%s (%lu)", L"Layer", static_cast<unsigned long>(++n));
            g_sink = g_sink + static_cast<ULONG_PTR>(formatted.GetLength());
        });
        KelIncrementingString name(L"Layer", KelIncrementingString::NumberFirst, 1, 0xFFFFFFFFu);
        const double ns = Measure(nIterations, [&] {
            ++name;
            g_sink = g_sink + static_cast<ULONG_PTR>(name.GetLength());
        });
        Print("KelIncrementingString operator++", ns, base);
    }
    return 0;
}
