// Timing shared by the benchmarks, so that every figure they print is taken
// the same way: seconds on the performance counter, and the least or the
// median of several runs.
#pragma once

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace KelBench {

// Seconds on the performance counter (monotonic, the finest clock there is).
inline double Now()
{
    static const LARGE_INTEGER s_freq = [] {
        LARGE_INTEGER f;
        QueryPerformanceFrequency(&f);
        return f;
    }();
    LARGE_INTEGER t;
    QueryPerformanceCounter(&t);
    return static_cast<double>(t.QuadPart) / static_cast<double>(s_freq.QuadPart);
}

// Seconds that one call of run takes.
template <typename F>
double Seconds(F&& run)
{
    const double t0 = Now();
    run();
    return Now() - t0;
}

// The least of several times: the run the rest of the machine disturbed least.
inline double Best(const std::vector<double>& times)
{
    return *std::min_element(times.begin(), times.end());
}

// The least seconds of nRuns calls of run.
template <typename F>
double BestOf(int nRuns, F&& run)
{
    double best = 1e30;
    for (int i = 0; i < nRuns; ++i)
        best = std::min(best, Seconds(run));
    return best;
}

// The middle time, for runs too long to repeat often enough for a least one.
inline double Median(std::vector<double> times)
{
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

// Prints one figure that has an aim: the label, the ratio and the aim, in the
// form scripts/bench reads back ("<label>  1.23x (aim <= 1.4)") to say at the
// end whether every aim was met. True when the ratio meets the aim.
inline bool PrintAim(const char* label, double ratio, double aim)
{
    std::printf("%-64s %6.2fx (aim <= %.4g)\n", label, ratio, aim);
    return ratio <= aim;
}

}  // namespace KelBench
