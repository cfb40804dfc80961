// The catalogue read road against a loopback panel of 90,000 films and 60,000 channels: time
// to the first list from a cold cache (nothing stored), a fresh cache (a stored copy within its
// lifetime) and a stale cache (an expired copy, answered at once and refreshed in the
// background); the longest main-thread stall a 10 ms timer sees from the read until the road is
// idle again (the copy written, the refresh stored); the peak resident memory of each of five reads
// in turn, whose last must stay near its first (memory the reads free goes back). The
// panel's streams (channels and films) as one M3U file go through the M3U repository, which makes
// every entry a channel (always cold: it stores nothing).
#include "BenchCommon.h"

#include "core/utils/MemoryRelease.h"
#include "data/repositories/ContentRepository.h"
#include "data/repositories/M3uContentRepository.h"
#include "fakes/FakeXtreamPanel.h"

#include <benchmark/benchmark.h>

#include <SQLiteCpp/SQLiteCpp.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <execinfo.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

using namespace tarvo;
using namespace tarvo::test;

namespace {

constexpr int kFilms = 90'000;
constexpr int kChannels = 60'000;
constexpr int kTickMs = 10;
constexpr qint64 kStallTargetMs = 50;
const QString kScope = QStringLiteral("bench");

// m3u: the panel's streams as one M3U file (get.php), read by the M3U repository, which keeps
// nothing in the database and so only ever reads cold.
enum class Kind { films, channels, m3u };
enum class Cache { cold, fresh, stale };

const char* kindName(Kind k) { return k == Kind::films ? "films" : k == Kind::channels ? "channels" : "m3u channels"; }
const char* cacheName(Cache c) { return c == Cache::cold ? "cold" : c == Cache::fresh ? "fresh" : "stale"; }

QString listKey(Kind k) {
    return k == Kind::films ? QStringLiteral("vod_streams:all:0") : QStringLiteral("live_streams:all");
}

// With TARVO_STALL_STACKS=1 in the environment, a watchdog thread samples the main thread's
// stack while its event loop has not ticked for a while, and the distinct stacks are printed at
// the end with how often each was seen: the way to find which step of the road blocks.
class StallSampler {
public:
    static constexpr int kFrames = 48;
    static constexpr int kMaxSamples = 4'000;
    static constexpr qint64 kAfterNs = 30'000'000;
    static constexpr qint64 kEveryNs = 5'000'000;

    static StallSampler* instance() {
        static StallSampler* s = std::getenv("TARVO_STALL_STACKS") ? new StallSampler : nullptr;
        return s;
    }
    void tick() { m_lastTickNs = nowNs(); }
    // Samples are taken only while a read is measured.
    void arm(bool on) {
        tick();
        m_armed = on;
    }
    void setLabel(const char* label) { m_label = label; }
    void print() {
        const int n = std::min(m_count.load(), kMaxSamples);
        std::map<std::vector<void*>, std::pair<int, const char*>> stacks;
        for (int i = 0; i < n; ++i) {
            auto& entry = stacks[std::vector<void*>(m_samples[i].frames, m_samples[i].frames + m_samples[i].depth)];
            entry.first++;
            entry.second = m_samples[i].label;
        }
        std::vector<std::pair<int, const std::vector<void*>*>> order;
        for (auto& [frames, seen] : stacks) order.emplace_back(seen.first, &frames);
        std::sort(order.begin(), order.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
        std::fprintf(stderr, "\n%d stall samples (one per %lld ms of a stall past %lld ms)\n", n,
                     static_cast<long long>(kEveryNs / 1'000'000), static_cast<long long>(kAfterNs / 1'000'000));
        for (std::size_t k = 0; k < order.size() && k < 12; ++k) {
            std::fprintf(stderr, "--- %d samples in %s\n", order[k].first, stacks[*order[k].second].second);
            backtrace_symbols_fd(const_cast<void**>(order[k].second->data()), int(order[k].second->size()), 2);
        }
    }

private:
    struct Sample {
        void* frames[kFrames];
        int depth;
        const char* label;
    };
    StallSampler() : m_main(pthread_self()) {
        void* warm[4];
        backtrace(warm, 4); // loads the unwinder outside the signal handler
        struct sigaction sa {};
        sa.sa_handler = [](int) { StallSampler::instance()->capture(); };
        sigemptyset(&sa.sa_mask);
        sa.sa_flags = SA_RESTART;
        sigaction(SIGPROF, &sa, nullptr);
        m_lastTickNs = nowNs();
        std::thread([this] {
            qint64 lastSample = 0;
            for (;;) {
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
                const qint64 now = nowNs();
                if (m_armed && now - m_lastTickNs > kAfterNs && now - lastSample >= kEveryNs) {
                    lastSample = now;
                    pthread_kill(m_main, SIGPROF);
                }
            }
        }).detach();
    }
    static qint64 nowNs() {
        return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
            .count();
    }
    void capture() {
        const int i = m_count.fetch_add(1);
        if (i >= kMaxSamples) return;
        m_samples[i].depth = backtrace(m_samples[i].frames, kFrames);
        m_samples[i].label = m_label.load();
    }

    pthread_t m_main;
    std::atomic<qint64> m_lastTickNs{0};
    std::atomic<bool> m_armed{false};
    std::atomic<const char*> m_label{"?"};
    std::atomic<int> m_count{0};
    Sample m_samples[kMaxSamples]{};
};

// The longest gap between ticks of a 10 ms timer on the main thread, less the interval.
class StallMeter {
public:
    StallMeter() {
        m_timer.setTimerType(Qt::PreciseTimer);
        m_timer.setInterval(kTickMs);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            const qint64 now = m_clock.nsecsElapsed();
            m_longestGapNs = std::max(m_longestGapNs, now - m_lastNs);
            m_lastNs = now;
            if (StallSampler* sampler = StallSampler::instance()) sampler->tick();
        });
    }
    void start() {
        m_clock.start();
        m_lastNs = 0;
        m_longestGapNs = 0;
        if (StallSampler* sampler = StallSampler::instance()) sampler->arm(true);
        m_timer.start();
    }
    // Counts the time since the last tick too, so a stall at the very end is not missed.
    double stopMs() {
        if (StallSampler* sampler = StallSampler::instance()) sampler->arm(false);
        m_timer.stop();
        m_longestGapNs = std::max(m_longestGapNs, m_clock.nsecsElapsed() - m_lastNs);
        return std::max(0.0, double(m_longestGapNs) / 1e6 - kTickMs);
    }

private:
    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_lastNs{0};
    qint64 m_longestGapNs{0};
};

// Watches the database file from a thread of its own (so the main thread it measures does no
// extra work) for a row of the key written at or after a time.
class StoredWatch {
public:
    StoredWatch(std::string path, std::string key, qint64 sinceMs)
        : m_thread([this, path = std::move(path), key = std::move(key), sinceMs] {
              while (!m_stop) {
                  try {
                      SQLite::Database db(path, SQLite::OPEN_READONLY, 2'000);
                      SQLite::Statement q(db, "SELECT cached_at FROM content_cache WHERE cache_key = ?");
                      q.bind(1, key);
                      if (q.executeStep() && q.getColumn(0).getInt64() >= sinceMs) {
                          m_seen = true;
                          return;
                      }
                  } catch (...) {
                  }
                  std::this_thread::sleep_for(std::chrono::milliseconds(20));
              }
          }) {}
    ~StoredWatch() {
        m_stop = true;
        m_thread.join();
    }
    [[nodiscard]] bool seen() const { return m_seen; }

private:
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_seen{false};
    std::thread m_thread;
};

struct Panel {
    FakeXtreamPanel panel{PanelCatalogue{.channels = kChannels, .films = kFilms}};
    QTemporaryDir dir;
    QString dbPath = dir.filePath(QStringLiteral("bench.sqlite"));
    std::unique_ptr<db::AppDatabase> database;

    Panel() {
        db::AppDatabase::Options o;
        o.path = dbPath;
        database = std::make_unique<db::AppDatabase>(std::move(o));
    }
};

Panel& panel() {
    static Panel p;
    return p;
}

bool spinUntil(const std::function<bool()>& done, int timeoutMs = 120'000) {
    QDeadlineTimer deadline(timeoutMs);
    while (!done()) {
        if (deadline.hasExpired()) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

template <typename T>
struct Run {
    std::optional<QList<T>> list;
    std::exception_ptr error;
    bool done{false};
};

template <typename T>
QCoro::Task<> capture(QCoro::Task<QList<T>> task, std::shared_ptr<Run<T>> out) {
    try {
        out->list.emplace(co_await std::move(task));
    } catch (...) {
        out->error = std::current_exception();
    }
    out->done = true;
}

struct Measured {
    double firstListMs{-1};
    double idleMs{-1};
    double stallMs{-1};
    double peakRssMb{-1};
    qsizetype items{0};
};

// One read of the list by a new repository, as a screen of a freshly built state cell does.
template <typename T>
Measured readOnce(Kind kind, qint64 listTtlMs, bool waitForWrite, bool waitForRefresh) {
    Panel& p = panel();
    ProviderGuard::reset();
    auto api = std::make_unique<XtreamApi>(p.panel.base(), p.panel.username(), p.panel.password());
    std::unique_ptr<ContentRepository> repo;
    if (kind == Kind::m3u) {
        const QString address = p.panel.base() + QStringLiteral("/get.php?username=") + p.panel.username() +
                                QStringLiteral("&password=") + p.panel.password() + QStringLiteral("&type=m3u_plus");
        repo = std::make_unique<M3uContentRepository>(p.database.get(), address, QStringLiteral("m3u:") + kScope);
    } else {
        repo = std::make_unique<ContentRepository>(api.get(), p.database.get(), kScope, listTtlMs);
    }
    const int refreshesBefore = ContentRepository::revalidated().value();
    std::unique_ptr<StoredWatch> watch;
    if (waitForWrite)
        watch = std::make_unique<StoredWatch>(p.dbPath.toStdString(), repo->scopedKey(listKey(kind)).toStdString(),
                                              Clock::instance().nowMs());

    tarvo::bench::PeakRss peak;
    StallMeter meter;
    QElapsedTimer clock;
    meter.start();
    clock.start();
    auto out = std::make_shared<Run<T>>();
    if constexpr (std::is_same_v<T, Movie>) capture<T>(repo->vodStreams(), out);
    else capture<T>(repo->liveStreams(), out);
    Measured m;
    if (!spinUntil([&] { return out->done; })) return m;
    m.firstListMs = double(clock.nsecsElapsed()) / 1e6;
    spinUntil([&] {
        return (!watch || watch->seen()) &&
               (!waitForRefresh || ContentRepository::revalidated().value() > refreshesBefore);
    });
    m.idleMs = double(clock.nsecsElapsed()) / 1e6;
    m.stallMs = meter.stopMs();
    m.peakRssMb = peak.stopMb();
    if (out->list) m.items = out->list->size();
    repo.reset();
    api->dispose();
    api.reset();
    QCoreApplication::processEvents();
    return m;
}

template <typename T>
Measured measureOnce(Kind kind, Cache cache) {
    Panel& p = panel();
    auto wipe = p.database->clearCache();
    bool wiped = false;
    [](QCoro::Task<int> t, bool* flag) -> QCoro::Task<> {
        co_await std::move(t);
        *flag = true;
    }(std::move(wipe), &wiped);
    spinUntil([&] { return wiped; });
    if (kind == Kind::m3u) return readOnce<T>(kind, ContentRepository::kDefaultListTtlMs, false, false);
    switch (cache) {
    case Cache::cold: return readOnce<T>(kind, ContentRepository::kDefaultListTtlMs, true, false);
    case Cache::fresh:
        readOnce<T>(kind, ContentRepository::kDefaultListTtlMs, true, false);
        return readOnce<T>(kind, ContentRepository::kDefaultListTtlMs, false, false);
    case Cache::stale: {
        readOnce<T>(kind, ContentRepository::kDefaultListTtlMs, true, false);
        // A lifetime shorter than the copy's age makes the stored copy stale.
        QThread::msleep(20);
        return readOnce<T>(kind, 10, false, true);
    }
    }
    return {};
}

std::map<std::string, std::vector<Measured>>& samples() {
    static std::map<std::string, std::vector<Measured>> s;
    return s;
}

template <typename T>
void BM_FirstList(benchmark::State& state, Kind kind, Cache cache) {
    const std::string name = std::string(kindName(kind)) + " " + cacheName(cache);
    static std::map<std::string, std::string> labels;
    if (StallSampler* sampler = StallSampler::instance())
        sampler->setLabel(labels.emplace(name, name).first->second.c_str());
    for (auto _ : state) {
        const Measured m = measureOnce<T>(kind, cache);
        if (m.firstListMs < 0) {
            state.SkipWithError("no list within 120 s");
            return;
        }
        samples()[name].push_back(m);
        state.SetIterationTime(m.firstListMs / 1000.0);
        state.counters["items"] = double(m.items);
        state.counters["stall_ms"] = m.stallMs;
        state.counters["peak_rss_mb"] = m.peakRssMb;
    }
}

void BM_Films(benchmark::State& state, Cache cache) { BM_FirstList<Movie>(state, Kind::films, cache); }
void BM_Channels(benchmark::State& state, Cache cache) { BM_FirstList<LiveChannel>(state, Kind::channels, cache); }
void BM_M3uChannels(benchmark::State& state, Cache cache) { BM_FirstList<LiveChannel>(state, Kind::m3u, cache); }

#define ROAD(fn, cache)                                                                                                \
    BENCHMARK_CAPTURE(fn, cache, Cache::cache)                                                                         \
        ->Iterations(1)                                                                                                \
        ->Repetitions(5)                                                                                               \
        ->UseManualTime()                                                                                              \
        ->Unit(benchmark::kMillisecond)
ROAD(BM_Films, cold);
ROAD(BM_Films, fresh);
ROAD(BM_Films, stale);
ROAD(BM_Channels, cold);
ROAD(BM_Channels, fresh);
ROAD(BM_Channels, stale);
ROAD(BM_M3uChannels, cold);

void printSummary() {
    std::printf("\ncontent road, %d films and %d channels on a loopback panel (median of 5; stall: worst of 5):\n",
                kFilms, kChannels);
    std::printf("  %-16s %8s %14s %12s %14s  %s\n", "read", "items", "first list ms", "idle at ms", "max stall ms",
                "peak RSS MB of each read, in turn");
    bool within = true;
    bool handedBack = true;
    for (auto& [name, runs] : samples()) {
        auto at = [&](auto field) {
            std::vector<double> v;
            for (const Measured& m : runs) v.push_back(m.*field);
            std::sort(v.begin(), v.end());
            return v.empty() ? -1.0 : v[v.size() / 2];
        };
        double worstStall = 0;
        std::string peaks;
        for (const Measured& m : runs) {
            worstStall = std::max(worstStall, m.stallMs);
            char buf[32];
            std::snprintf(buf, sizeof buf, "%s%.0f", peaks.empty() ? "" : ", ", m.peakRssMb);
            peaks += buf;
        }
        within = within && worstStall <= double(kStallTargetMs);
        const bool steady = runs.size() < 2 || runs.back().peakRssMb <= runs.front().peakRssMb * 1.10;
        handedBack = handedBack && steady;
        std::printf("  %-16s %8lld %14.1f %12.1f %14.1f  %s%s\n", name.c_str(),
                    static_cast<long long>(runs.empty() ? 0 : runs.front().items), at(&Measured::firstListMs),
                    at(&Measured::idleMs), worstStall, peaks.c_str(), steady ? "" : "  (last > first + 10 %)");
    }
    std::printf("  main-thread stalls %s the %lld ms target\n", within ? "stay within" : "EXCEED",
                static_cast<long long>(kStallTargetMs));
    std::printf("  repeated reads %s\n", handedBack ? "hand their memory back (each last peak within 10 % of the first)"
                                                    : "KEEP GROWING (a last peak more than 10 % above the first)");
}

} // namespace

int main(int argc, char** argv) {
    // As the program starts.
    tuneAllocator();
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    printSummary();
    if (StallSampler* sampler = StallSampler::instance()) sampler->print();
    return 0;
}
