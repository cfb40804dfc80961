#pragma once

#include <benchmark/benchmark.h>

// Shared by the parsing benchmarks: an optional "--input FILE", the process's peak memory, and
// a plain figures line printed after the Google Benchmark table.

#include <QByteArray>
#include <QFile>
#include <QString>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

namespace tarvo::bench {

// Removes "--input FILE" (or "--input=FILE") from argv and returns FILE.
inline std::optional<std::string> takeInputArg(int& argc, char** argv) {
    std::optional<std::string> input;
    std::vector<char*> kept;
    for (int i = 0; i < argc; ++i) {
        if (std::strcmp(argv[i], "--input") == 0 && i + 1 < argc) {
            input = argv[++i];
        } else if (std::strncmp(argv[i], "--input=", 8) == 0) {
            input = argv[i] + 8;
        } else {
            kept.push_back(argv[i]);
        }
    }
    for (size_t i = 0; i < kept.size(); ++i) argv[i] = kept[i];
    argc = int(kept.size());
    return input;
}

inline QByteArray readWholeFile(const std::string& path) {
    QFile f(QString::fromStdString(path));
    if (!f.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "cannot read %s\n", path.c_str());
        std::exit(2);
    }
    return f.readAll();
}

// CPU time this thread has used, in milliseconds: the main thread's share of a measured stretch.
inline double threadCpuMs() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) / 1e6;
}

// A line of /proc/self/status in kB ("VmHWM", "VmRSS"), or -1.
inline long statusKb(const char* field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    const std::string prefix = std::string(field) + ":";
    while (std::getline(status, line)) {
        if (line.rfind(prefix, 0) == 0) return std::stol(line.substr(prefix.size()));
    }
    return -1;
}

// The resident memory now, in kB, from /proc/self/statm (cheap enough to poll every millisecond).
inline long rssKb() {
    std::FILE* f = std::fopen("/proc/self/statm", "r");
    if (!f) return -1;
    long size = 0;
    long resident = 0;
    const int read = std::fscanf(f, "%ld %ld", &size, &resident);
    std::fclose(f);
    return read == 2 ? resident * (sysconf(_SC_PAGESIZE) / 1024) : -1;
}

// The highest resident memory of the process between start and stop, sampled every millisecond
// on its own thread. The kernel's own peak mark (VmHWM) cannot be reset on every kernel, so a
// second operation in the same process would report the first one's peak; this measures each.
class PeakRss {
public:
    PeakRss() : m_peakKb(rssKb()), m_thread([this] { sample(); }) {}
    ~PeakRss() { stop(); }
    PeakRss(const PeakRss&) = delete;
    PeakRss& operator=(const PeakRss&) = delete;

    // Stops sampling (once) and returns the peak in MB.
    double stopMb() {
        stop();
        return double(m_peakKb.load()) / 1024.0;
    }

private:
    void stop() {
        if (!m_thread.joinable()) return;
        m_done = true;
        m_thread.join();
        note(rssKb());
    }
    void note(long kb) {
        long seen = m_peakKb.load();
        while (kb > seen && !m_peakKb.compare_exchange_weak(seen, kb)) {
        }
    }
    void sample() {
        while (!m_done.load()) {
            note(rssKb());
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }

    std::atomic<long> m_peakKb;
    std::atomic<bool> m_done{false};
    std::thread m_thread;
};

inline double mb(double bytes) { return bytes / (1024.0 * 1024.0); }

// Times `parse(input)` per iteration and reports the list size as `unit` and `unit`/s, with the
// input's bytes as throughput.
template <typename Parse>
void measureList(benchmark::State& state, const QByteArray& input, const std::string& unit, Parse parse) {
    qint64 count = 0;
    for (auto _ : state) {
        const auto list = parse(input);
        count = list.size();
        benchmark::DoNotOptimize(list.constData());
    }
    state.counters[unit] = double(count);
    state.counters[unit + "/s"] = benchmark::Counter(double(count), benchmark::Counter::kIsIterationInvariantRate);
    state.SetBytesProcessed(int64_t(state.iterations()) * input.size());
}

// Runs the Google benchmarks named on the command line.
inline void runBenchmarks(int& argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
}

// Benchmarks that need a GUI application run offscreen unless a platform is set; call it before
// the application is made.
inline void prepareGuiBenchmark() {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
}

// The main() of an input-driven benchmark: reads `--input FILE` (else generates the input),
// prints `before()` figures, runs the Google benchmarks, then prints `after()` figures.
template <typename Generate, typename Before, typename After>
int runWithInput(int argc, char** argv, QByteArray& input, bool& generated, Generate generate, Before before,
                 After after) {
    if (const auto path = takeInputArg(argc, argv)) {
        input = readWholeFile(*path);
    } else {
        input = generate();
        generated = true;
    }
    before();
    runBenchmarks(argc, argv);
    after();
    return 0;
}

// The middle of the samples (the mean of the two middle ones for an even count); -1 for none.
inline double median(std::vector<double> v) {
    if (v.empty()) return -1;
    std::sort(v.begin(), v.end());
    return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

} // namespace tarvo::bench
