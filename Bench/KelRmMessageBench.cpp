// Messages that count, by key through the C interface: a plural message
// (KelRmC_FormatMessageArgs, one argument) against the plain %1 message of
// the same length (KelRmC_FormatMessage, "5 files were copied to the
// folder" both), the two in turn round after round (aim: at most 1.5x); and
// KelGetPluralCategory on a short number, in nanoseconds a call (aim: at
// most 100 ns).
#include <KelResMgrC.h>
#include <KelSystemToolsExtras.h>

#include "BenchTiming.h"

#include <windows.h>

#include <cstdio>
#include <string>

namespace {

constexpr int kRounds = 21;
constexpr int kCalls = 2000;

volatile int g_nSink = 0;

}  // namespace

int main()
{
    const std::wstring folder = KelBench::ExeFolder() + L"\\bench\\messages";
    if (!KelRmC_Register(L"bench", folder.c_str(), L"MessageBench", L"en-US")) {
        std::printf("registration failed\n");
        return 1;
    }
    KelRmC_Arg arg{};
    arg.name = L"count";
    arg.type = KELRMC_ARG_INT64;
    arg.value.i = 5;
    KelRmC_Insert insert{};
    insert.type = KELRMC_INSERT_TEXT;
    insert.value.text = L"5";
    wchar_t plural[128];
    wchar_t plain[128];
    const int nPlural = KelRmC_FormatMessageArgs(L"bench", 1, &arg, 1, plural, 128);
    const int nPlain = KelRmC_FormatMessage(L"bench", 2, &insert, 1, plain, 128);
    if (nPlural <= 0 || nPlain <= 0 || std::wstring(plural) != plain) {
        std::printf("the two messages differ (%d, %d)\n", nPlural, nPlain);
        return 1;
    }

    const double ratio = KelBench::MedianRatio(
        kRounds,
        [&] {
            for (int i = 0; i < kCalls; ++i)
                g_nSink = g_nSink + KelRmC_FormatMessageArgs(L"bench", 1, &arg, 1, plural, 128);
        },
        [&] {
            for (int i = 0; i < kCalls; ++i)
                g_nSink = g_nSink + KelRmC_FormatMessage(L"bench", 2, &insert, 1, plain, 128);
        });
    const double tPlain = KelBench::BestOf(5, [&] {
        for (int i = 0; i < kCalls; ++i)
            g_nSink = g_nSink + KelRmC_FormatMessage(L"bench", 2, &insert, 1, plain, 128);
    });
    std::printf("plain %%1 message by key (KelRmC_FormatMessage): %.0f ns a call\n", tPlain / kCalls * 1e9);
    bool bMet = KelBench::PrintAim("plural message by key / plain %1 message of the same length", ratio, 1.5);

    constexpr int kCategoryCalls = 200000;
    const double tCategory = KelBench::BestOf(9, [&] {
        for (int i = 0; i < kCategoryCalls; ++i)
            g_nSink = g_nSink + KelGetPluralCategory(L"pl-PL", L"22", FALSE);
    });
    bMet = KelBench::PrintAim("KelGetPluralCategory(pl-PL, \"22\"), ns a call", tCategory / kCategoryCalls * 1e9,
                              100) &&
           bMet;
    KelRmC_Unregister(L"bench");
    return bMet ? 0 : 1;
}
