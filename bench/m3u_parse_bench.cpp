// M3U parsing: a generated m3u_plus-style list of 250,000 entries (about 50 MB), or the file
// given with --input, parsed into LiveChannel values the way the M3U catalogue builds them.

#include "BenchCommon.h"

#include "core/utils/MemoryRelease.h"

#include "data/m3u/M3uParser.h"
#include "data/models/LiveChannel.h"

#include <QElapsedTimer>

#include <benchmark/benchmark.h>

#include <cstdio>

using namespace tarvo;

namespace {

// Measures how fast M3U text becomes channel values, and what memory that takes. main records the
// memory in use, then hands over the input buffer, a generator for the default list and the report
// function. Three benchmarks read that one buffer: the catalogue parse, the route through one
// parsed entry per channel, and the parse with no channels built. printFigures adds a single timed
// pass with its memory peak, which depends on the starting figure having been taken before the
// input was loaded.
QByteArray g_input;
// Only chooses the word "generated" or "input" in the report line.
bool g_generated = false;

QByteArray generatePlaylist(int entries) {
    static const char* const groups[] = {"UK | Entertainment", "UK | Sports",        "US | News",  "FR | Cinema",
                                         "DE | Kids",          "NL | Documentaries", "ES | Music", "IT | General"};
    static const char* const brands[] = {"Sky", "BBC", "ITV", "Fox", "ESPN", "Canal+", "RTL", "Rai"};
    static const char* const words[] = {"One", "Sports", "News", "Cinema", "Kids", "Max", "Arena", "Premiere"};
    static const char* const quality[] = {"HD", "FHD", "SD", "4K", ""};
    QByteArray out;
    // Widened before multiplying: in plain int the product would overflow beyond about 10.2
    // million entries.
    out.reserve(qsizetype(entries) * 210 + 64);
    out += "#EXTM3U url-tvg=\"http://line.example.com:8080/xmltv.php\"\n";
    char buf[512];
    for (int i = 0; i < entries; ++i) {
        // The group changes with every entry, the brand every 8 and the word every 64. Entry 100
        // gets "DE | Kids", ESPN, Sports and HD, so its title is "ESPN Sports 100 HD". Every fifth
        // entry has an empty quality, which leaves a space at the end of its title.
        const char* group = groups[i % 8];
        const char* brand = brands[(i / 8) % 8];
        const char* word = words[(i / 64) % 8];
        const char* q = quality[i % 5];
        // snprintf returns the full length even when it cuts the text, so appending n bytes is
        // right only while the line fits buf; longer sample texts need a larger buffer. The
        // unsigned product for the logo wraps by definition, and its odd multiplier gives every
        // entry a different logo name. The tvg-id does repeat: entries 1 and 18,944 both get
        // SkyOne.1.
        const int n = std::snprintf(buf, sizeof buf,
                                    "#EXTINF:-1 tvg-id=\"%s%s.%d\" tvg-name=\"%s %s %d %s\" "
                                    "tvg-logo=\"http://logo.example.com/p/%08x.png\" group-title=\"%s\",%s %s %d %s\n",
                                    brand, word, i % 997, brand, word, i % 997, q, unsigned(i) * 2654435761u, group,
                                    brand, word, i % 997, q);
        out.append(buf, n);
        // Sits between an entry's info line and its address, so one entry in ten carries an extra
        // option line.
        if (i % 10 == 0) out += "#EXTVLCOPT:http-user-agent=Mozilla/5.0 (SMART-TV; Linux)\n";
        const int m = std::snprintf(buf, sizeof buf, "http://line.example.com:8080/live/user%d/pass/%d.ts\n", i % 7,
                                    100000 + i);
        out.append(buf, m);
    }
    return out;
}

// The list the way the M3U catalogue reads it: channels with their SHA-1 stream ids and category
// ids, texts packed.
QList<LiveChannel> parseToChannels(const QByteArray& bytes) {
    return M3uParser::parseCatalogueUtf8(QByteArrayView(bytes)).channels;
}

// The previous way, for comparison: one ParsedChannel (a QString per text) per entry, then a
// LiveChannel from its values.
QList<LiveChannel> parseViaEntries(const QByteArray& bytes) {
    QList<LiveChannel> channels;
    // Counting is a scan of its own over the whole input, and its time is part of this route's
    // figure.
    channels.reserve(M3uParser::countEntriesUtf8(QByteArrayView(bytes)));
    qint64 position = 0;
    M3uParser::parseUtf8(QByteArrayView(bytes), [&](ParsedChannel&& e) {
        LiveChannel::Data d;
        // Uses position + 1 because the counter only moves on at num below; the first entry gets
        // "1" for both. These ids are plain running numbers and the category id is the group title
        // itself, so this route does no hashing.
        d.streamId = QString::number(position + 1);
        d.name = e.name();
        d.icon = e.tvgLogo();
        d.epgChannelId = e.tvgId();
        d.categoryId = e.groupTitle();
        d.num = ++position;
        d.streamUrl = e.url();
        d.headers = e.headers();
        channels.append(LiveChannel(d));
    });
    return channels;
}

void BM_M3uToLiveChannels(benchmark::State& state) {
    bench::measureList(state, g_input, "entries", [](const QByteArray& in) { return parseToChannels(in); });
}
BENCHMARK(BM_M3uToLiveChannels)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_M3uViaParsedEntries(benchmark::State& state) {
    qint64 entries = 0;
    for (auto _ : state) {
        const QList<LiveChannel> channels = parseViaEntries(g_input);
        entries = channels.size();
        benchmark::DoNotOptimize(channels.constData());
    }
    // The rate flag multiplies the count of one pass by the number of passes, whereas
    // SetBytesProcessed expects the total and so multiplies by hand.
    state.counters["entries/s"] = benchmark::Counter(double(entries), benchmark::Counter::kIsIterationInvariantRate);
    state.SetBytesProcessed(int64_t(state.iterations()) * g_input.size());
}
BENCHMARK(BM_M3uViaParsedEntries)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_M3uParseOnly(benchmark::State& state) {
    for (auto _ : state) {
        // Stops at the parsed entries, so the gap to the benchmark above is roughly the cost of
        // building the channels.
        const QList<ParsedChannel> entries = M3uParser::parseUtf8(QByteArrayView(g_input));
        benchmark::DoNotOptimize(entries.constData());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * g_input.size());
}
BENCHMARK(BM_M3uParseOnly)->Unit(benchmark::kMillisecond)->MinTime(2.0);

long g_startKb = 0;

// One timed pass with the memory it needs: the peak resident memory above the process before the
// input existed, while the list (input bytes plus every LiveChannel) is held.
void printFigures() {
    bench::PeakRss peak;
    QElapsedTimer timer;
    timer.start();
    const QList<LiveChannel> channels = parseToChannels(g_input);
    // Read before the peak is collected, so that work stays out of the parse time.
    const double ms = double(timer.nsecsElapsed()) / 1e6;
    const double peakMb = peak.stopMb() - double(g_startKb) / 1024.0;
    const double fileMb = bench::mb(double(g_input.size()));
    std::printf("m3u %s: %.1f MB, %lld entries, %.1f ms single pass, %.0f entries/s, %.1f MB/s, "
                "peak %.1f MB above the process before the file = %.2fx the file (LiveChannel %zu bytes + its texts)\n",
                g_generated ? "generated" : "input", fileMb, static_cast<long long>(channels.size()), ms,
                double(channels.size()) / (ms / 1000.0), fileMb / (ms / 1000.0), peakMb, peakMb / fileMb,
                sizeof(LiveChannel));
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv) {
    // As the program starts.
    tuneAllocator();
    // Must come before runWithInput: taken with the list already loaded, the base would contain
    // the file's bytes and the reported peak would leave them out.
    g_startKb = bench::rssKb();
    return bench::runWithInput(
        argc, argv, g_input, g_generated, [] { return generatePlaylist(250'000); }, [] { printFigures(); },
        [] { printFigures(); });
}
