// Removing and replacing by content on long texts.
//
// Each operation runs on a text of 2^20 characters holding 50,000 occurrences
// (and on 2^22 characters with four times as many), and is compared with a
// plain single-pass rewrite of the same text into a std::wstring measured in
// the same run. Printed per operation: the best of several runs; the ratio to
// the rewrite into a new std::wstring (room reserved for the input's length),
// which is what a caller would otherwise write (aim: at most 2x); the ratio
// to the same rewrite into a std::wstring whose room was made beforehand and
// is reused, i.e. without the cost of fresh memory; and the ratio of the time
// at 2^22 to the time at 2^20 (aim: at most 4.5x, i.e. linear).
#include <KelRmCString.h>

#include "BenchTiming.h"

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr int kRuns = 9;
constexpr int kOccurrencesPer2to20 = 50000;

using KelBench::Best;
using KelBench::Now;

// Filler letters that never form the marker, with the marker at evenly
// spread, slightly jittered places.
std::wstring MakeText(size_t nLength, const std::wstring& marker, size_t nOccurrences)
{
    std::mt19937 rng(12345u);
    std::wstring text(nLength, L'x');
    for (auto& c : text)
        c = static_cast<wchar_t>(L'e' + rng() % 20);
    const size_t nStep = nLength / nOccurrences;
    for (size_t i = 0; i < nOccurrences; ++i) {
        size_t nAt = i * nStep + rng() % (nStep - marker.size());
        text.replace(nAt, marker.size(), marker);
    }
    return text;
}

// The yardstick: one pass, appending to a std::wstring whose room was made
// beforehand.
size_t Rewrite(const std::wstring& in, const std::wstring& pattern, const std::wstring& replacement, std::wstring& out)
{
    out.clear();
    size_t nCount = 0;
    size_t nFrom = 0;
    for (;;) {
        size_t nAt = in.find(pattern, nFrom);
        if (nAt == std::wstring::npos)
            break;
        out.append(in, nFrom, nAt - nFrom);
        out += replacement;
        nFrom = nAt + pattern.size();
        ++nCount;
    }
    out.append(in, nFrom, std::wstring::npos);
    return nCount;
}

struct Case
{
    const char* name;
    std::wstring marker;       // what the text holds
    std::wstring replacement;  // what the rewrite puts in its place
    std::function<int(KelRmCString&)> op;
};

struct Figures
{
    double op;
    double rewrite;  // into a new std::wstring
    double reused;   // into a std::wstring with room made beforehand
};

Figures Measure(const Case& c, size_t nLength)
{
    const size_t nOccurrences = kOccurrencesPer2to20 * (nLength >> 20);
    const std::wstring text = MakeText(nLength, c.marker, nOccurrences);

    std::vector<double> rewrite;
    size_t nExpected = 0;
    for (int i = 0; i < kRuns; ++i) {
        double t0 = Now();
        std::wstring fresh;
        fresh.reserve(text.size());
        nExpected = Rewrite(text, c.marker, c.replacement, fresh);
        rewrite.push_back(Now() - t0);
    }
    std::wstring out;
    out.reserve(nLength * 3);
    std::vector<double> reused;
    for (int i = 0; i < kRuns; ++i) {
        double t0 = Now();
        Rewrite(text, c.marker, c.replacement, out);
        reused.push_back(Now() - t0);
    }

    std::vector<double> times;
    for (int i = 0; i < kRuns; ++i) {
        // A string of its own, made outside the timing, as a caller's string is.
        KelRmCString s(CString(text.data(), static_cast<int>(text.size())));
        double t0 = Now();
        int n = c.op(s);
        times.push_back(Now() - t0);
        if (static_cast<size_t>(n) != nExpected ||
            std::wstring(s.GetString(), static_cast<size_t>(s.GetLength())) != out) {
            std::printf("%s: result differs from the rewrite (%d vs %zu)\n", c.name, n, nExpected);
            std::exit(1);
        }
    }
    return {Best(times), Best(rewrite), Best(reused)};
}

}  // namespace

int main()
{
    const Case cases[] = {
        {"Replace(text, longer)", L"ab", L"abcd", [](KelRmCString& s) { return s.Replace(L"ab", L"abcd", -1); }},
        {"Replace(text, shorter)", L"abc", L"a", [](KelRmCString& s) { return s.Replace(L"abc", L"a", -1); }},
        {"Remove(text)", L"abc", L"", [](KelRmCString& s) { return s.Remove(L"abc", -1); }},
        {"Remove(char)", L"#", L"", [](KelRmCString& s) { return s.Remove(L'#', -1); }},
        {"Replace(char)", L"#", L"$", [](KelRmCString& s) { return s.Replace(L'#', L'$', -1); }},
        {"ExpandTabs(4)", L"\t", L"    ", [](KelRmCString& s) { return s.ExpandTabs(4); }},
    };

    std::printf("%-24s %10s %9s %9s %10s %9s %9s %10s\n", "operation", "2^20 (ms)", "/rewrite", "/reused", "2^22 (ms)",
                "/rewrite", "/reused", "2^22/2^20");
    bool bOk = true;
    for (const Case& c : cases) {
        Figures small = Measure(c, size_t(1) << 20);
        Figures large = Measure(c, size_t(1) << 22);
        const double rSmall = small.op / small.rewrite;
        const double rLarge = large.op / large.rewrite;
        const double growth = large.op / small.op;
        std::printf("%-24s %10.3f %8.2fx %8.2fx %10.3f %8.2fx %8.2fx %9.2fx\n", c.name, small.op * 1e3, rSmall,
                    small.op / small.reused, large.op * 1e3, rLarge, large.op / large.reused, growth);
        bOk = bOk && rSmall <= 2.0 && growth <= 4.5;
    }
    std::printf("%s\n", bOk ? "within the aims (<= 2x the rewrite, <= 4.5x from 2^20 to 2^22)"
                            : "OUTSIDE the aims (<= 2x the rewrite, <= 4.5x from 2^20 to 2^22)");
    return 0;
}
