// Splitting a long text, and taking its last token, against a plain
// std::wstring scan measured in the same run.
//
// The text has fields of 5 to 35 characters between ';' delimiters (and "::"
// separators for the token), 2^18 and 2^20 characters long. Printed per
// operation: the best of several runs, the ratio to the scan (aim: at most
// 3x; the scan builds std::wstring fields, the operation KelRmCString ones)
// and the ratio of the time at 2^20 to the time at 2^18, which is 4x for a
// linear operation on an ideal machine. At these sizes the text leaves the
// caches, so even the plain scan grows by more than 4x (4.5-4.8x here): the
// aim is on the operation's growth over the scan's growth in the same run
// (at most 1.125x, i.e. 4.5x where the scan grows 4x).
#include <KelRmCStringCollections.h>

#include "BenchTiming.h"

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr int kRuns = 7;

using KelBench::Best;
using KelBench::Now;

std::wstring MakeText(size_t nLength, const std::wstring& delimiter)
{
    std::mt19937 rng(4711u);
    std::wstring text;
    text.reserve(nLength + 64);
    while (text.size() < nLength) {
        const size_t nField = 5 + rng() % 31;
        for (size_t i = 0; i < nField; ++i)
            text += static_cast<wchar_t>(L'a' + rng() % 26);
        text += delimiter;
    }
    text.resize(nLength);
    return text;
}

// The yardstick: one pass with std::wstring::find, empty fields dropped.
size_t ScanFields(const std::wstring& text, const std::wstring& delimiter, std::vector<std::wstring>& out)
{
    size_t nFrom = 0;
    for (;;) {
        const size_t nAt = text.find(delimiter, nFrom);
        const size_t nEnd = nAt == std::wstring::npos ? text.size() : nAt;
        if (nEnd > nFrom)
            out.emplace_back(text, nFrom, nEnd - nFrom);
        if (nAt == std::wstring::npos)
            break;
        nFrom = nAt + delimiter.size();
    }
    return out.size();
}

struct Figures
{
    double op;
    double scan;
};

Figures MeasureSplit(size_t nLength)
{
    const std::wstring text = MakeText(nLength, L";");
    const KelRmCString str(CString(text.data(), static_cast<int>(text.size())));
    std::vector<double> scan, op;
    size_t nExpected = 0;
    for (int i = 0; i < kRuns; ++i) {
        std::vector<std::wstring> fields;
        const double t0 = Now();
        nExpected = ScanFields(text, L";", fields);
        scan.push_back(Now() - t0);
    }
    for (int i = 0; i < kRuns; ++i) {
        KelRmCStringVector vec;
        const double t0 = Now();
        const int n = str.Split(CString(L";"), vec);
        op.push_back(Now() - t0);
        if (static_cast<size_t>(n) != nExpected) {
            std::printf("Split: %d fields, the scan found %zu\n", n, nExpected);
            std::exit(1);
        }
    }
    return {Best(op), Best(scan)};
}

Figures MeasureLastToken(size_t nLength)
{
    const std::wstring text = MakeText(nLength, L"::");
    const KelRmCString str(CString(text.data(), static_cast<int>(text.size())));
    std::vector<double> scan, op;
    std::wstring last;
    int nLast = 0;
    for (int i = 0; i < kRuns; ++i) {
        const double t0 = Now();
        // Counts the separators and keeps the text behind the last one.
        size_t nFrom = 0;
        int nCount = 0;
        for (size_t nAt; (nAt = text.find(L"::", nFrom)) != std::wstring::npos; nFrom = nAt + 2)
            ++nCount;
        last.assign(text, nFrom, std::wstring::npos);
        scan.push_back(Now() - t0);
        nLast = nCount;
    }
    for (int i = 0; i < kRuns; ++i) {
        KelRmCString token;
        const double t0 = Now();
        const BOOL bFound = str.GetToken(token, nLast, L"::");
        op.push_back(Now() - t0);
        if (bFound != (last.empty() ? FALSE : TRUE) || std::wstring(token.GetString()) != last) {
            std::printf("GetToken: the last token differs from the scan\n");
            std::exit(1);
        }
    }
    return {Best(op), Best(scan)};
}

}  // namespace

int main()
{
    struct
    {
        const char* name;
        std::function<Figures(size_t)> measure;
    } const cases[] = {
        {"Split(';')", MeasureSplit},
        {"GetToken(last, '::')", MeasureLastToken},
    };
    std::printf("%-22s %10s %8s %10s %8s %10s\n", "operation", "2^18 (ms)", "/scan", "2^20 (ms)", "/scan", "2^20/2^18");
    char label[128];
    for (const auto& c : cases) {
        const Figures small = c.measure(size_t(1) << 18);
        const Figures large = c.measure(size_t(1) << 20);
        const double rSmall = small.op / small.scan;
        const double rLarge = large.op / large.scan;
        const double growth = large.op / small.op;
        const double scanGrowth = large.scan / small.scan;
        std::printf("%-22s %10.3f %7.2fx %10.3f %7.2fx %9.2fx  (scan %.2fx)\n", c.name, small.op * 1e3, rSmall,
                    large.op * 1e3, rLarge, growth, scanGrowth);
        std::snprintf(label, sizeof(label), "%s, 2^20, to the scan", c.name);
        KelBench::PrintAim(label, rLarge, 3.0);
        std::snprintf(label, sizeof(label), "%s, 2^20 to 2^18, over the scan's growth", c.name);
        KelBench::PrintAim(label, growth / scanGrowth, 1.125);
    }
    return 0;
}
