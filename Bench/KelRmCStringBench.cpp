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
//
// Then the contrived pattern a^1023 b in runs of a (a b every 4,096
// characters), where a search that compares from every start costs text
// length x pattern length: Remove, Replace, the framework's Find and Split,
// each against one plain pass over the text (copying it and counting its b's),
// at 2^20 and 2^22 characters (aim: at most 4.5x from one to the other).
#include <KelRmCString.h>
#include <KelRmCStringCollections.h>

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

struct Contrived
{
    const char* name;
    std::function<int(KelRmCString&)> op;
};

struct ContrivedFigures
{
    double op;
    double pass;  // one plain pass over the text
};

// Runs of a with a b every 4,096 characters: each b ends one occurrence of
// a^1023 b, and every a before it starts a near miss.
ContrivedFigures MeasureContrived(const Contrived& c, size_t nLength)
{
    std::wstring text(nLength, L'a');
    for (size_t i = 4095; i < nLength; i += 4096)
        text[i] = L'b';
    const int nExpected = static_cast<int>(nLength / 4096);
    std::vector<double> pass, times;
    for (int i = 0; i < kRuns; ++i) {
        const double t0 = Now();
        const std::wstring copy(text);
        int nB = 0;
        for (wchar_t ch : copy)
            nB += ch == L'b' ? 1 : 0;
        pass.push_back(Now() - t0);
        if (nB != nExpected)
            std::exit(1);
    }
    const int nRuns = 3;
    for (int i = 0; i < nRuns; ++i) {
        KelRmCString s(CString(text.data(), static_cast<int>(text.size())));
        const double t0 = Now();
        const int n = c.op(s);
        times.push_back(Now() - t0);
        // Every b ends one occurrence; Split finds the runs of a between them.
        if (n != nExpected && !(n == nExpected + 1 || n == nExpected - 1)) {
            std::printf("%s: %d occurrences, expected %d\n", c.name, n, nExpected);
            std::exit(1);
        }
    }
    return {Best(times), Best(pass)};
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
    char label[128];
    for (const Case& c : cases) {
        Figures small = Measure(c, size_t(1) << 20);
        Figures large = Measure(c, size_t(1) << 22);
        const double rSmall = small.op / small.rewrite;
        const double rLarge = large.op / large.rewrite;
        const double growth = large.op / small.op;
        std::printf("%-24s %10.3f %8.2fx %8.2fx %10.3f %8.2fx %8.2fx %9.2fx\n", c.name, small.op * 1e3, rSmall,
                    small.op / small.reused, large.op * 1e3, rLarge, large.op / large.reused, growth);
        std::snprintf(label, sizeof(label), "%s, 2^20, to the rewrite", c.name);
        KelBench::PrintAim(label, rSmall, 2.0);
        std::snprintf(label, sizeof(label), "%s, 2^22 to 2^20", c.name);
        KelBench::PrintAim(label, growth, 4.5);
    }

    const std::wstring pattern = std::wstring(1023, L'a') + L"b";
    const Contrived contrived[] = {
        {"Remove(a^1023 b)", [&](KelRmCString& s) { return s.Remove(pattern.c_str(), -1); }},
        {"Replace(a^1023 b, \"\")", [&](KelRmCString& s) { return s.Replace(pattern.c_str(), L"", -1); }},
        {"Find(a^1023 b), all",
         [&](KelRmCString& s) {
             const CString& str = s;
             int n = 0;
             for (int i = str.Find(pattern.c_str()); i >= 0; i = str.Find(pattern.c_str(), i + 1))
                 ++n;
             return n;
         }},
        {"Split(a^1023 b)",
         [&](KelRmCString& s) {
             KelRmCStringVector fields;
             s.Split(CString(pattern.c_str()), fields);
             return static_cast<int>(fields.size());
         }},
    };
    std::printf("\n%-24s %10s %9s %10s %9s %10s\n", "contrived", "2^20 (ms)", "/pass", "2^22 (ms)", "/pass",
                "2^22/2^20");
    for (const Contrived& c : contrived) {
        const ContrivedFigures small = MeasureContrived(c, size_t(1) << 20);
        const ContrivedFigures large = MeasureContrived(c, size_t(1) << 22);
        const double growth = large.op / small.op;
        std::printf("%-24s %10.3f %8.2fx %10.3f %8.2fx %9.2fx\n", c.name, small.op * 1e3, small.op / small.pass,
                    large.op * 1e3, large.op / large.pass, growth);
        std::snprintf(label, sizeof(label), "%s, 2^22 to 2^20", c.name);
        KelBench::PrintAim(label, growth, 4.5);
    }
    return 0;
}
