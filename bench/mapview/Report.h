#pragma once
// How bench_mapview times and prints: times on this thread's CPU clock and on the wall,
// spreads over the runs (min / median / max) and ratios per run.

#include "Median.h"
#include "Stopwatch.h"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <vector>

namespace sotrix::bench {

constexpr int kRuns = 5;

struct Spread {
    double min, median, max;
};

inline Spread spread(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return {v.front(), median(v), v.back()};
}

// CPU time of this thread, which does both sides' work: what else runs on the machine
// weighs on neither.
inline double threadSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

struct Time {
    double wall, cpu;
};

template <class Work>
Time timed(Work&& work) {
    const double cpu = threadSeconds();
    Stopwatch sw;
    work();
    return {sw.seconds(), threadSeconds() - cpu};
}

inline void line(const char* what, const std::vector<double>& cpu, const std::vector<double>& wall) {
    const Spread c = spread(cpu);
    std::printf("  %-40s %8.1f ms median (%.1f-%.1f), %8.1f ms wall median\n", what, c.median * 1e3, c.min * 1e3,
                c.max * 1e3, median(wall) * 1e3);
}

inline void ratios(const char* what, const std::vector<double>& r, const char* goal) {
    const Spread s = spread(r);
    std::printf("  ratio to %-22s %.2f / %.2f / %.2f%s%s\n", what, s.min, s.median, s.max, goal ? "   goal: " : "",
                goal ? goal : "");
}

}  // namespace sotrix::bench
