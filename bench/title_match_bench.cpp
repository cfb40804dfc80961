// Channel-name matching: 5,000 guide channel names looked up among 20,000 channels (an index
// over the channels, then one query per name). With --input FILE (one channel name per line, or
// an M3U list) the names come from the file: every line is a channel and every fourth a query.

#include "BenchCommon.h"

#include "data/domain/TitleMatch.h"
#include "data/m3u/M3uParser.h"

#include <QElapsedTimer>
#include <QStringList>

#include <benchmark/benchmark.h>

#include <cstdio>

using namespace tarvo;

namespace {

// Filled once by main() through load() or generate(), and only read after that, so the benchmarks
// all work on the same names.
QList<ChannelNameIndex::Entry> g_channels;
QStringList g_wanted;

// Builds both lists by index arithmetic alone, so the names are the same in each run. Channel 1000
// takes region 0, brand 125 % 16 = 13, word 7, number 12 and quality 333 % 8 = 5, which gives "UK:
// Sport TV One 12 HEVC". Three of the eight regions are empty, and those names start with ": ".
void generate() {
    static const char* const brands[] = {"Sky", "BBC",      "ITV",       "Fox",       "ESPN",    "Canal+",
                                         "RTL", "Rai",      "Eurosport", "Discovery", "Nat Geo", "HBO",
                                         "CNN", "Sport TV", "beIN",      "Nick"};
    static const char* const words[] = {"Sports", "News",   "Cinema", "Kids",   "Max",   "Arena", "Premiere", "One",
                                        "Two",    "Action", "Comedy", "Family", "Music", "Life",  "Gold",     "Extra"};
    static const char* const regions[] = {"UK", "US", "FR", "DE", "AU", "", "", ""};
    static const char* const quality[] = {"HD", "FHD", "SD", "4K", "", "HEVC", "(Backup)", ""};
    for (int i = 0; i < 20'000; ++i) {
        const QString name = QStringLiteral("%1: %2 %3 %4 %5")
                                 .arg(QLatin1String(regions[i % 8]), QLatin1String(brands[(i / 8) % 16]),
                                      QLatin1String(words[(i / 128) % 16]))
                                 .arg(i % 13)
                                 .arg(QLatin1String(quality[(i / 3) % 8]));
        // The ids may repeat: channels 7 and 4992 both get "Sky.7".
        g_channels.append({QStringLiteral("%1.%2").arg(QLatin1String(brands[(i / 8) % 16])).arg(i % 997), name});
    }
    // Queries put the region last and leave out the colon and the quality word, so they are
    // written differently from the channels. Query 2 is "beIN Premiere 2 FR".
    for (int i = 0; i < 5'000; ++i) {
        g_wanted.append(QStringLiteral("%1 %2 %3 %4")
                            .arg(QLatin1String(brands[(i * 7) % 16]), QLatin1String(words[(i * 3) % 16]))
                            .arg(i % 13)
                            .arg(QLatin1String(regions[(i * 5) % 8])));
    }
}

void load(const std::string& path) {
    const QByteArray bytes = bench::readWholeFile(path);
    QStringList names;
    // Only a file whose very first bytes are this tag is read as M3U; otherwise each line is taken
    // as a name.
    if (bytes.startsWith("#EXTM3U")) {
        for (const ParsedChannel& e : M3uParser::parseUtf8(QByteArrayView(bytes))) names.append(e.name());
    } else {
        names = QString::fromUtf8(bytes).split(u'\n', Qt::SkipEmptyParts);
    }
    // Trimming also removes the carriage return of Windows line ends. Queries are names 0, 4, 8
    // and so on, so each query is itself among the channels; ten names give three queries.
    for (qsizetype i = 0; i < names.size(); ++i) {
        g_channels.append({QString(), names[i].trimmed()});
        if (i % 4 == 0) g_wanted.append(names[i].trimmed());
    }
}

// Builds the index anew on each call, so its cost is part of the time. The summed matches give a
// figure to compare between runs.
qint64 runAll() {
    const ChannelNameIndex index(g_channels);
    qint64 hits = 0;
    for (const QString& name : g_wanted) hits += index.match(name).size();
    return hits;
}

void BM_MatchChannels(benchmark::State& state) {
    qint64 hits = 0;
    for (auto _ : state) benchmark::DoNotOptimize(hits = runAll());
    state.counters["hits"] = double(hits);
    // The flag multiplies the value by the number of iterations and divides by the time, so the
    // size of one round of queries is enough here.
    state.counters["queries/s"] = benchmark::Counter(double(g_wanted.size()),
                                                     benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_MatchChannels)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// Times the build, and the release, of the index without any query. Taken from BM_MatchChannels,
// it leaves roughly the cost of the lookups.
void BM_IndexBuildOnly(benchmark::State& state) {
    for (auto _ : state) {
        const ChannelNameIndex index(g_channels);
        benchmark::DoNotOptimize(&index);
    }
}
BENCHMARK(BM_IndexBuildOnly)->Unit(benchmark::kMillisecond)->MinTime(1.0);

} // namespace

int main(int argc, char** argv) {
    // Takes our own option out of the arguments before Google Benchmark reads them.
    const auto input = bench::takeInputArg(argc, argv);
    if (input) load(*input);
    else generate();
    QElapsedTimer t;
    t.start();
    // Runs before the benchmarks, so this is the cold figure, with nothing warmed up by earlier
    // rounds.
    const qint64 hits = runAll();
    std::printf("title match: %lld guide names against %lld channels, %lld matches, first run %.1f ms "
                "(index built once, then one query per name)\n",
                static_cast<long long>(g_wanted.size()), static_cast<long long>(g_channels.size()),
                static_cast<long long>(hits), double(t.nsecsElapsed()) / 1e6);
    // Pushes our line out before the benchmark library prints its own.
    std::fflush(stdout);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
