// Procedure lookup by wide name, string to VARIANT, and incrementing names.
//
// KelGetProcAddress is compared with GetProcAddress given the same name
// already narrow, measured in the same run: the difference is the name's
// conversion (in the frame up to 31 characters, through a heap block beyond).
// Printed: nanoseconds per call for both and their ratio, per name length
// (aim: the frame lengths well under 2x; the heap length above them by no more
// than one allocation). KelStringToVariant is compared with SysAllocStringLen
// plus SysFreeString of the same text, and advancing an incrementing name
// with formatting the same name into a string.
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
        {"KelGetProcAddress, 12 chars (frame)", "GetTickCount"},
        {"KelGetProcAddress, 31 chars (frame)", "GetSystemTimePreciseAsFileTimeX"},
        {"KelGetProcAddress, 37 chars (heap)", "InitializeCriticalSectionAndSpinCount"},
    };
    for (const auto& n : names) {
        const std::string narrow(n.narrow);
        const std::wstring wide(narrow.begin(), narrow.end());
        const int nIterations = 200000;
        const double base = Measure(nIterations, [&] {
            g_sink = g_sink + reinterpret_cast<ULONG_PTR>(GetProcAddress(hKernel, narrow.c_str()));
        });
        const double ns = Measure(nIterations, [&] {
            g_sink = g_sink + reinterpret_cast<ULONG_PTR>(KelGetProcAddress(hKernel, wide.c_str()));
        });
        Print(n.label, ns, base);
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
        Print("KelStringToVariant, 47 chars", ns, base);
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
