#pragma once

#include <benchmark/benchmark.h>

// Shared by the parsing benchmarks: an optional "--input FILE", the process's peak memory, and
// a plain figures line printed after the Google Benchmark table.

#include <QByteArray>
#include <QFile>
#include <QString>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

namespace tarvo::bench {

// Removes "--input FILE" (or "--input=FILE") from argv and returns FILE.
inline std::optional<std::string> takeInputArg(int& argc, char** argv)
{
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
    for (size_t i = 0; i < kept.size(); ++i)
        argv[i] = kept[i];
    argc = int(kept.size());
    return input;
}

inline QByteArray readWholeFile(const std::string& path)
{
    QFile f(QString::fromStdString(path));
    if (!f.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "cannot read %s\n", path.c_str());
        std::exit(2);
    }
    return f.readAll();
}

// A line of /proc/self/status in kB ("VmHWM", "VmRSS"), or -1.
inline long statusKb(const char* field)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    const std::string prefix = std::string(field) + ":";
    while (std::getline(status, line)) {
        if (line.rfind(prefix, 0) == 0)
            return std::stol(line.substr(prefix.size()));
    }
    return -1;
}

// Resets the peak-RSS mark to the current RSS, so a later VmHWM shows one operation's peak.
inline bool resetPeakRss()
{
    std::FILE* f = std::fopen("/proc/self/clear_refs", "w");
    if (!f)
        return false;
    const bool ok = std::fputs("5", f) >= 0;
    std::fclose(f);
    return ok;
}

inline double mb(double bytes) { return bytes / (1024.0 * 1024.0); }

// Times `parse(input)` per iteration and reports the list size as `unit` and `unit`/s, with the
// input's bytes as throughput.
template <typename Parse>
void measureList(benchmark::State& state, const QByteArray& input, const std::string& unit, Parse parse)
{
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

// The main() of an input-driven benchmark: reads `--input FILE` (else generates the input),
// prints `before()` figures, runs the Google benchmarks, then prints `after()` figures.
template <typename Generate, typename Before, typename After>
int runWithInput(int argc, char** argv, QByteArray& input, bool& generated, Generate generate, Before before,
                 After after)
{
    if (const auto path = takeInputArg(argc, argv)) {
        input = readWholeFile(*path);
    } else {
        input = generate();
        generated = true;
    }
    before();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    after();
    return 0;
}

} // namespace tarvo::bench
