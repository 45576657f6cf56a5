// Timing shared by the benchmarks, so that every figure they print is taken
// the same way: seconds on the performance counter, and the least or the
// median of several runs. A ratio is best taken with MedianRatio: the figure
// and its baseline measured in turn, round after round, and the median of
// the rounds' ratios, so that one busy moment of a shared machine slows one
// round of both rather than flipping the figure. Also where a benchmark's
// files lie.
#pragma once

#include <windows.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <functional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace KelBench {

// The folder of the benchmark's executable, where its DLLs and fixtures lie.
inline std::wstring ExeFolder()
{
    wchar_t path[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    const std::wstring file(path);
    return file.substr(0, file.find_last_of(L'\\'));
}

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

// The median over nRounds rounds of seconds(a) / seconds(b), a and b run in
// turn in each round.
template <typename A, typename B>
double MedianRatio(int nRounds, A&& a, B&& b)
{
    std::vector<double> ratios;
    ratios.reserve(static_cast<size_t>(nRounds));
    for (int i = 0; i < nRounds; ++i) {
        const double ta = Seconds(a);
        const double tb = Seconds(b);
        ratios.push_back(ta / tb);
    }
    return Median(ratios);
}

// Interleaved rounds of several runs: Add each run, then Run(nRounds); every
// round times each run once, in the order added. Ratio(i, j) is the median
// over the rounds of run i's time over run j's in the same round; Time(i)
// the median time of run i.
class Rounds
{
public:
    template <typename F>
    size_t Add(F run)
    {
        m_runs.emplace_back(std::move(run));
        m_times.emplace_back();
        return m_runs.size() - 1;
    }
    void Run(int nRounds)
    {
        for (int r = 0; r < nRounds; ++r) {
            for (size_t i = 0; i < m_runs.size(); ++i)
                m_times[i].push_back(Seconds(m_runs[i]));
        }
    }
    double Time(size_t i) const { return Median(m_times[i]); }
    double Ratio(size_t i, size_t j) const
    {
        std::vector<double> ratios;
        for (size_t r = 0; r < m_times[i].size() && r < m_times[j].size(); ++r)
            ratios.push_back(m_times[i][r] / m_times[j][r]);
        return Median(ratios);
    }

private:
    std::vector<std::function<void()>> m_runs;
    std::vector<std::vector<double>> m_times;
};

// Prints one figure that has an aim: the label, the ratio and the aim, in the
// form scripts/bench reads back ("<label>  1.23x (aim <= 1.4)") to say at the
// end whether every aim was met. True when the ratio meets the aim.
inline bool PrintAim(const char* label, double ratio, double aim)
{
    std::printf("%-64s %6.2fx (aim <= %.4g)\n", label, ratio, aim);
    return ratio <= aim;
}

// Loads per second of nThreads threads each running load(thread, count) in
// chunks of nChunk over one common stretch of time, started together: the loads that
// all of them did between the start and the stop, over the time between.
// A thread's own window would let one the system started late, or stopped
// for a while, run on when the others are done, on a machine emptier than
// the one measured.
template <typename F>
double Throughput(int nThreads, F load, int nChunk)
{
    constexpr DWORD kMilliseconds = 40;
    std::atomic<int> ready{0};
    std::atomic<bool> go{false};
    std::atomic<bool> stop{false};
    std::vector<std::thread> threads;
    std::vector<long> counts(static_cast<size_t>(nThreads));
    for (int t = 0; t < nThreads; ++t) {
        threads.emplace_back([&, t] {
            ++ready;
            while (!go.load()) {
            }
            long nLoads = 0;
            while (!stop.load(std::memory_order_relaxed)) {
                load(t, nChunk);
                nLoads += nChunk;
            }
            counts[static_cast<size_t>(t)] = nLoads;
        });
    }
    while (ready.load() != nThreads) {
    }
    const double tStart = KelBench::Now();
    go = true;
    // Asleep meanwhile: the main thread takes no core from the loads.
    Sleep(kMilliseconds);
    stop = true;
    const double tStop = KelBench::Now();
    for (std::thread& thread : threads)
        thread.join();
    double total = 0;
    for (long count : counts)
        total += static_cast<double>(count);
    return total / (tStop - tStart);
}

}  // namespace KelBench
