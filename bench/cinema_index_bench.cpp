// The cinema rail's walk over one playlist's search index: 400,000 film rows read in item-id
// pages of 500 from the database worker, each page matched against 61 cinema films on the main
// thread in slices of 100 rows. Figures: the whole walk, the longest main-thread time one page's
// matching took in all, and the longest main-thread block without a turn of the event loop (goal
// under 16 ms, one frame). A plain summary line follows the table.
#include "BenchCommon.h"
#include "data/database/AppDatabase.h"
#include "state/home/CinemaRailCells.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <QCoroTask>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace tarvo;
using namespace tarvo::db;
using namespace Qt::Literals::StringLiterals;

namespace {

constexpr int kRows = 400'000;
constexpr int kCinemaFilms = 60;

const QString kInsert =
    u"INSERT OR REPLACE INTO search_index (playlist_id, kind, item_id, name_lower, summary_json) VALUES (?,?,?,?,?)"_s;

// Mostly catalogue names that match nothing, with a copy of a cinema film every 2,000 rows
// (tags, years and camera copies among them) and one film that never matches, so the walk
// reads every page.
QString nameFor(int i) {
    if (i % 2'000 == 0) {
        const int film = (i / 2'000) % kCinemaFilms;
        switch ((i / 2'000) % 4) {
        case 0: return u"en - cinema film %1 4k"_s.arg(film);
        case 1: return u"|fr| cinema film %1 (2024)"_s.arg(film);
        case 2: return u"cinema film %1 2024 hdcam"_s.arg(film);
        default: return u"cinema film %1 multi"_s.arg(film);
        }
    }
    return u"de - some catalogue title %1 (2011) fhd"_s.arg(i);
}

std::vector<SqlValue> rowFor(int i) {
    const QString id = u"%1"_s.arg(i, 7, 10, QLatin1Char('0'));
    return {u"pl"_s, qint64{1}, id, nameFor(i), u"{\"stream_id\":\"%1\"}"_s.arg(id)};
}

struct FilledIndex {
    QTemporaryDir dir;
    std::shared_ptr<AppDatabase> db;
    FilledIndex() {
        AppDatabase::Options o;
        o.path = dir.filePath(u"tarvotv.sqlite"_s);
        db = std::make_shared<AppDatabase>(std::move(o));
        for (int start = 0; start < kRows; start += 10'000) {
            std::vector<std::vector<SqlValue>> batch;
            for (int i = start; i < start + 10'000; ++i) batch.push_back(rowFor(i));
            QCoro::waitFor(db->run(
                [batch = std::move(batch)](Connection& c) { c.transaction([&] { c.executeMany(kInsert, batch); }); }));
        }
    }
};

FilledIndex& filled() {
    static FilledIndex index;
    return index;
}

state::CinemaTitleIndex cinemaIndex() {
    QList<state::CinemaFilm> films;
    const QDateTime release(QDate(2024, 5, 1), QTime(0, 0), Qt::UTC);
    for (int i = 0; i < kCinemaFilms; ++i) films.append({u"Cinema Film %1"_s.arg(i), release, true, i + 1});
    films.append({u"Never In Any Catalogue"_s, release, true, std::nullopt});
    return state::buildCinemaTitleIndex(films);
}

state::CinemaMatchMap walk(state::CinemaWalkCost* cost) {
    return QCoro::waitFor(state::cinemaWalkPlaylist(filled().db, u"pl"_s, cinemaIndex(), {}, cost));
}

void BM_CinemaWalk400k(benchmark::State& state) {
    (void)filled();
    for (auto _ : state) benchmark::DoNotOptimize(walk(nullptr));
    state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_CinemaWalk400k)->Unit(benchmark::kMillisecond)->Iterations(3);

void printSummary() {
    state::CinemaWalkCost cost;
    QElapsedTimer total;
    total.start();
    const state::CinemaMatchMap matches = walk(&cost);
    const double totalMs = double(total.nsecsElapsed()) / 1e6;
    std::vector<qint64> slices = cost.sliceNs;
    std::sort(slices.begin(), slices.end());
    const double p99Ms = slices.empty() ? 0.0 : double(slices[slices.size() * 99 / 100]) / 1e6;
    std::printf("cinema_index: %zu main-thread blocks of up to 100 rows: 99th percentile %.2f ms\n", slices.size(),
                p99Ms);
    std::printf("cinema_index: walk over %lld rows in %d pages: %.0f ms; longest page %.2f ms of main-thread work; "
                "longest main-thread block %.2f ms (goal under 16 ms); %lld films matched\n",
                static_cast<long long>(cost.rows), cost.pages, totalMs, double(cost.longestPageNs) / 1e6,
                double(cost.longestSliceNs) / 1e6, static_cast<long long>(matches.size()));
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    printSummary();
    return 0;
}
