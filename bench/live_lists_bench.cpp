// The all-channels list of a 100,000-channel playlist as the live cells shape it after the
// fetch: adult filter, playlist stamp, divider rows and hidden sets dropped, then the category
// order. The list arrives built (the fetch and decode are measured by content_road_bench); this
// is the work that runs on the main thread in one go when the list or a filter changes.

#include "BenchCommon.h"

#include "data/domain/AdultContent.h"
#include "data/domain/LiveLists.h"

#include <QElapsedTimer>

#include <benchmark/benchmark.h>

#include <cstdio>

using namespace tarvo;

namespace {

// Times the steps that turn a full channel list into the list a viewer sees. A catalogue is
// generated once and shared read-only by every measurement, so each run starts from the same
// input. shape chains the four list functions, each taking the previous one's result. main first
// times a single cold build with its memory peak, then has printSteps time the steps one by one,
// and only then starts the repeated benchmark runs.
constexpr int kChannels = 100'000;
constexpr int kCategories = 500;

// The input of one build; shape and printSteps take it by const reference, so no run changes what
// the next one reads.
struct Catalogue {
    QList<LiveChannel> channels;
    QList<Category> categories;
    QSet<QString> adultIds;
    QSet<QString> hiddenChannels;
    QSet<QString> hiddenCategories;
};

// 500 categories, every 25th adult by name; one channel in 50 a divider row, one in 40 titled
// adult, 1,000 hidden channels and 5 hidden categories.
Catalogue generate() {
    Catalogue c;
    for (int i = 0; i < kCategories; ++i) {
        const QString name = i % 25 == 0 ? QStringLiteral("XXX Adult %1").arg(i)
                                         : QStringLiteral("UK | Sports %1").arg(i);
        c.categories.append(Category(QString::number(i), name));
    }
    // Reads the categories appended above, so it has to follow that loop; the ids it collects are
    // what the adult filter gets later.
    collectAdultCategoryIds(c.categories, c.adultIds);
    c.channels.reserve(kChannels);
    for (int i = 0; i < kChannels; ++i) {
        LiveChannel::Data d;
        d.streamId = QString::number(100'000 + i);
        // The divider test comes first, so a channel divisible by both 50 and 40, such as 200,
        // gets the divider title. That leaves 2,000 adult titles from the 2,500 multiples of 40.
        d.name = i % 50 == 0   ? QStringLiteral("===== UK %1 =====").arg(i)
                 : i % 40 == 0 ? QStringLiteral("XXX - Late %1").arg(i)
                               : QStringLiteral("UK: Sky Sports Main Event %1 FHD").arg(i);
        // 7 and 500 share no factor, so every category gets exactly 200 channels and neighbours
        // land in different ones: channels 0, 1 and 2 go to categories 0, 7 and 14. The category
        // order therefore has real regrouping to do.
        d.categoryId = QString::number((i * 7) % kCategories);
        d.icon = QStringLiteral("http://127.0.0.1/logo/%1.png").arg(i);
        d.epgChannelId = QStringLiteral("sky.sports.%1.uk").arg(i);
        d.num = i;
        c.channels.append(LiveChannel(d));
    }
    // Uses the same 100,000 offset as the stream ids above. The last index is 999 * 97 = 96,903,
    // below kChannels, so every hidden id belongs to a channel in the list.
    for (int i = 0; i < 1'000; ++i) c.hiddenChannels.insert(QString::number(100'000 + i * 97));
    // Hides categories 11, 22, 33, 44 and 55. None is a multiple of 25, so they don't overlap the
    // adult ones.
    for (int i = 1; i <= 5; ++i) c.hiddenCategories.insert(QString::number(i * 11));
    return c;
}

const Catalogue& catalogue() {
    static const Catalogue c = generate();
    return c;
}

QList<LiveChannel> shape(const Catalogue& c, bool strict) {
    QList<LiveChannel> all = stampPlaylistId(
        filterAdultChannels(c.channels, AdultVisibility::hidden, c.adultIds, strict), QStringLiteral("p1"));
    return orderByCategories(visibleChannels(all, c.hiddenChannels, c.hiddenCategories), c.categories);
}

void BM_AllChannels(benchmark::State& state) {
    const Catalogue& c = catalogue();
    const bool strict = state.range(0) != 0;
    qsizetype shown = 0;
    for (auto _ : state) {
        // The list is destroyed at the end of each pass, so the measured time includes freeing it.
        const QList<LiveChannel> list = shape(c, strict);
        shown = list.size();
        benchmark::DoNotOptimize(list.constData());
    }
    state.counters["shown"] = double(shown);
}
BENCHMARK(BM_AllChannels)->Arg(0)->Arg(1)->ArgName("strict")->Unit(benchmark::kMillisecond)->MinTime(1.0);

// Each step alone, once, in ms.
void printSteps(const Catalogue& c) {
    QElapsedTimer t;
    t.start();
    // Each step's result stays in a named list until the function returns, so freeing it doesn't
    // count towards a later step's time.
    const QList<LiveChannel> filtered = filterAdultChannels(c.channels, AdultVisibility::hidden, c.adultIds, false);
    const double adultMs = double(t.nsecsElapsed()) / 1e6;
    t.restart();
    const QList<LiveChannel> stamped = stampPlaylistId(filtered, QStringLiteral("p1"));
    const double stampMs = double(t.nsecsElapsed()) / 1e6;
    t.restart();
    const QList<LiveChannel> visible = visibleChannels(stamped, c.hiddenChannels, c.hiddenCategories);
    const double visibleMs = double(t.nsecsElapsed()) / 1e6;
    t.restart();
    const QList<LiveChannel> ordered = orderByCategories(visible, c.categories);
    const double orderMs = double(t.nsecsElapsed()) / 1e6;
    t.restart();
    // Starts again from the full channel list, not from the filtered one, so its time compares
    // directly with the first filter's.
    const QList<LiveChannel> strictKept = filterAdultChannels(c.channels, AdultVisibility::hidden, c.adultIds, true);
    const double strictMs = double(t.nsecsElapsed()) / 1e6;
    std::printf("live lists steps: adult filter %.1f ms (%lld kept; strict %.1f ms), stamp %.1f ms, dividers+hidden "
                "%.1f ms (%lld kept), category order %.1f ms (filter and stamp on one worker, %.1f ms; the rest on "
                "another)\n",
                adultMs, static_cast<long long>(filtered.size()), strictMs, stampMs, visibleMs,
                static_cast<long long>(visible.size()), orderMs, adultMs + stampMs);
    benchmark::DoNotOptimize(strictKept.constData());
    benchmark::DoNotOptimize(ordered.constData());
}

} // namespace

int main(int argc, char** argv) {
    const Catalogue& c = catalogue();
    // Read once the catalogue exists, so the peak less this base is what the build itself adds.
    const double baseMb = double(bench::rssKb()) / 1024.0;
    bench::PeakRss peak;
    QElapsedTimer t;
    t.start();
    const QList<LiveChannel> list = shape(c, false);
    const double firstMs = double(t.nsecsElapsed()) / 1e6;
    const double peakMb = peak.stopMb();
    std::printf("live lists: %d channels in %d categories -> %lld shown, first build %.1f ms on one thread "
                "(goal < 100 ms; the cells run it on worker threads, off the main thread), "
                "peak %.1f MB over the %.1f MB holding the input\n",
                kChannels, kCategories, static_cast<long long>(list.size()), firstMs, peakMb - baseMb, baseMb);
    printSteps(c);
    std::fflush(stdout);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
