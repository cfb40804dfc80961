// The search index on the database worker: writing 100,000 rows in batches (as the index builder
// does, one transaction per batch) and one lookup through the name index. Each figure includes
// the hop to the worker and back, as callers see it. A plain summary line follows the table.
// The search screen's LIKE query is timed over 100,000 films of one playlist with texts that
// match 200 rows spread over the whole table, so every row is read.
#include "BenchCommon.h"
#include "MainThreadBlock.h"
#include "data/database/AppDatabase.h"
#include "data/repositories/ContentRepository.h"
#include "data/search/SearchIndexBuilder.h"
#include "fakes/FakeXtreamPanel.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <QCoroTask>

#include <cstdio>

using namespace tarvo::db;
using namespace Qt::Literals::StringLiterals;

namespace {

// Measures batched writes, indexed lookups, a LIKE search over a full table and a complete index
// build. rowFor() supplies the same numbered rows to the first three, so the expected hits can be
// worked out by hand. filled() and filledFilms() each build a database on first use and keep it,
// so repeated calls by the library don't fill it again. The closing summary writes to a fresh
// database but shares filledFilms() for its LIKE figure; the full build has a database of its own.
constexpr int kRows = 100'000;

const QString kInsert =
    u"INSERT OR REPLACE INTO search_index (playlist_id, kind, item_id, name_lower, summary_json) VALUES (?,?,?,?,?)"_s;

// The values follow the column order of kInsert, and FilledFilms picks them by position. Padding
// to six digits makes text order equal number order: row 4242 is "channel 004242 hd news" with
// kind 0.
std::vector<SqlValue> rowFor(int i) {
    const QString id = QString::number(i);
    const QString name = u"channel %1 hd news"_s.arg(i, 6, 10, QLatin1Char('0'));
    return {u"pl"_s, qint64{i % 3}, id, name,
            u"{\"id\":\"%1\",\"n\":\"%2\",\"img\":\"http://127.0.0.1/logo/%1.png\",\"cat\":\"12\"}"_s.arg(id, name)};
}

// The database file lies in dir, so callers declare dir first: destruction in reverse order then
// closes the database before the folder goes.
std::unique_ptr<AppDatabase> openIn(const QTemporaryDir& dir) {
    AppDatabase::Options o;
    o.path = dir.filePath(u"tarvotv.sqlite"_s);
    auto db = std::make_unique<AppDatabase>(std::move(o));
    QCoro::waitFor(db->run([](Connection&) {})); // open and create outside the timing
    return db;
}

// Hands over every batch before waiting for the first: 2000 rows a batch make 50 tasks. The last
// batch is cut at kRows when the size doesn't divide it. Building the rows counts in the caller's
// time.
void insertAll(AppDatabase& db, int batchSize) {
    std::vector<QCoro::Task<>> tasks;
    for (int start = 0; start < kRows; start += batchSize) {
        std::vector<std::vector<SqlValue>> batch;
        const int end = std::min(kRows, start + batchSize);
        batch.reserve(static_cast<size_t>(end - start));
        for (int i = start; i < end; ++i) batch.push_back(rowFor(i));
        tasks.push_back(db.run(
            [batch = std::move(batch)](Connection& c) { c.transaction([&] { c.executeMany(kInsert, batch); }); }));
    }
    for (auto& t : tasks) QCoro::waitFor(std::move(t));
}

void BM_Insert100k(benchmark::State& state) {
    const int batchSize = static_cast<int>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        // A new file for each pass means that the writes start from an empty table; opening and
        // closing the database stay outside the timing.
        QTemporaryDir dir;
        auto db = openIn(dir);
        state.ResumeTiming();
        insertAll(*db, batchSize);
        state.PauseTiming();
        db.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_Insert100k)->Arg(500)->Arg(2000)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(3);

struct Filled {
    QTemporaryDir dir;
    std::unique_ptr<AppDatabase> db;
    Filled() : db(openIn(dir)) { insertAll(*db, 2000); }
};

Filled& filled() {
    static Filled f;
    return f;
}

// Names beginning with a prefix, through idx_search_name (playlist, kind, name).
const QString kLookup = u"SELECT summary_json FROM search_index WHERE playlist_id = ? AND kind = ? "
                        "AND name_lower >= ? AND name_lower < ? ORDER BY name_lower LIMIT 50"_s;

std::vector<QString> lookup(AppDatabase& db, int i) {
    const QString from = u"channel %1"_s.arg(i, 5, 10, QLatin1Char('0'));
    // U+FFFF sorts after the digits, so the range holds every name that continues the prefix. For
    // 4242 that is "channel 04242", numbers 42420 to 42429, of which kind 1 has 42421, 42424 and
    // 42427.
    const QString to = from + QChar(0xFFFF);
    return QCoro::waitFor(db.run([from, to](Connection& c) {
        std::vector<QString> out;
        // The text is copied inside the callback because SQLite's column pointer is valid only
        // until the statement moves on.
        c.query(kLookup, {u"pl"_s, qint64{1}, from, to},
                [&](SQLite::Statement& st) { out.push_back(QString::fromUtf8(st.getColumn(0).getText())); });
        return out;
    }));
}

void BM_IndexedLookup(benchmark::State& state) {
    AppDatabase& db = *filled().db;
    int i = 0;
    size_t found = 0;
    for (auto _ : state) {
        // Five-digit prefixes below 9000 all exist in the table, and steps of 7 visit all 9000 of
        // them before one repeats.
        auto rows = lookup(db, (i++ * 7) % 9000);
        found += rows.size();
        benchmark::DoNotOptimize(rows);
    }
    // Ten consecutive numbers hold three or four of kind 1, so over many lookups this comes out
    // near 3.33.
    state.counters["rows_per_lookup"] = static_cast<double>(found) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_IndexedLookup)->Unit(benchmark::kMicrosecond);

// 100,000 films of playlist "films" named like the rows above.
struct FilledFilms {
    QTemporaryDir dir;
    std::unique_ptr<AppDatabase> db;
    FilledFilms() : db(openIn(dir)) {
        std::vector<SearchIndexRow> rows;
        rows.reserve(kRows);
        for (int i = 0; i < kRows; ++i) {
            auto r = rowFor(i);
            // Takes id, name and summary from the shared row but puts every film under kind 1, the
            // kind likeSearch() asks for.
            rows.push_back({u"films"_s, 1, std::get<QString>(r[2]), std::get<QString>(r[3]), std::get<QString>(r[4])});
        }
        QCoro::waitFor(db->searchIndexInsert(std::move(rows)));
    }
};

FilledFilms& filledFilms() {
    static FilledFilms f;
    return f;
}

// Numbers ending in 000 or 500: 200 names, the last near the end of the table.
QStringList likeSearch(AppDatabase& db) {
    // The blank and "hd" tie the digits to the end of the number; "000" alone would also match
    // 000123.
    return QCoro::waitFor(db.searchIndexQuery(u"films"_s, 1, u"000 hd"_s, {u"%500 hd%"_s}));
}

void BM_LikeSearch200(benchmark::State& state) {
    AppDatabase& db = *filledFilms().db;
    qsizetype found = 0;
    for (auto _ : state) {
        auto rows = likeSearch(db);
        found = rows.size();
        benchmark::DoNotOptimize(rows);
    }
    state.counters["rows"] = static_cast<double>(found);
}
BENCHMARK(BM_LikeSearch200)->Unit(benchmark::kMillisecond);

void printSummary() {
    QTemporaryDir dir;
    auto db = openIn(dir);
    QElapsedTimer t;
    t.start();
    insertAll(*db, 2000);
    const double insertMs = static_cast<double>(t.nsecsElapsed()) / 1e6;
    t.restart();
    const auto rows = lookup(*db, 4242);
    const double lookupUs = static_cast<double>(t.nsecsElapsed()) / 1e3;
    // Explains the same SQL text that lookup() ran; column 3 of SQLite's plan rows is the readable
    // detail, which shows whether an index was used.
    const auto plan = QCoro::waitFor(db->run([](Connection& c) {
        QString detail;
        c.query(u"EXPLAIN QUERY PLAN "_s + kLookup, {u"pl"_s, qint64{1}, u"a"_s, u"b"_s},
                [&](SQLite::Statement& st) { detail += QString::fromUtf8(st.getColumn(3).getText()); });
        return detail;
    }));
    QElapsedTimer likeTimer;
    AppDatabase& films = *filledFilms().db;
    likeSearch(films); // warm the page cache like a second search would
    likeTimer.start();
    const auto likeRows = likeSearch(films);
    const double likeMs = static_cast<double>(likeTimer.nsecsElapsed()) / 1e6;
    std::printf("search_index: LIKE search over %d films: %.2f ms (%lld rows)\n", kRows, likeMs,
                static_cast<long long>(likeRows.size()));
    std::printf("search_index: %d rows in batches of 2000: %.1f ms; one indexed lookup: %.1f us (%zu rows); plan: %s\n",
                kRows, insertMs, lookupUs, rows.size(), plan.toUtf8().constData());
}

// A whole build of one playlist from the loopback panel: 60,000 channels, 150,000 films and
// 5,000 series, each kind from its whole list.
void printFullBuild() {
    tarvo::test::PanelCatalogue catalogue;
    catalogue.channels = 60'000;
    catalogue.films = 150'000;
    catalogue.series = 5'000;
    catalogue.liveCategories = 40;
    catalogue.vodCategories = 40;
    catalogue.seriesCategories = 20;
    tarvo::test::FakeXtreamPanel panel(catalogue);
    QTemporaryDir dir;
    auto db = openIn(dir);
    tarvo::XtreamApi api(panel.base(), panel.username(), panel.password());
    // The repository gets plain pointers to api and the database, so both are declared before it
    // and outlive it.
    tarvo::ContentRepository repo(&api, db.get(), u"bench"_s);
    tarvo::search::BuildEnv env;
    env.lowRam = false;

    // Both meters start once the panel and the empty database are ready, and stop before the row
    // count is asked for.
    tarvo::bench::PeakRss rss;
    tarvo::bench::MainThreadBlockMeter stall;
    QElapsedTimer total;
    total.start();
    QCoro::waitFor(tarvo::search::buildSearchIndex(*db, repo, u"bench"_s, {}, env));
    const double totalMs = double(total.nsecsElapsed()) / 1e6;
    const double stallMs = stall.stopMs();
    const double peakMb = rss.stopMb();
    // A complete build gives 215,000, the sum of the three catalogue sizes.
    const qint64 rows = QCoro::waitFor(db->searchIndexCount(u"bench"_s));
    std::printf("search_index full build: %lld rows (60000 channels + 150000 films + 5000 series) in %.0f ms; "
                "longest main-thread stall %.1f ms (goal under 50 ms); peak memory %.0f MB\n",
                static_cast<long long>(rows), totalMs, stallMs, peakMb);
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    printSummary();
    printFullBuild();
    return 0;
}
