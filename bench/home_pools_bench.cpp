// The home's film pool over large catalogues. The table times the pool's own work (the fresh
// categories' sorting, the seen set, the cap, the adult and high-resolution filters) over a
// catalogue already in memory. The summary lines read the pool from the loopback provider
// through the content repository as the home does after start-up (cold: fetched, decoded and
// cached; warm: from the cache), with the total time, the longest main-thread block, the pool's
// size and the peak memory. One run holds the whole catalogue in one category: the pool stops at
// its cap inside it.
#include "BenchCommon.h"
#include "MainThreadBlock.h"
#include "data/database/AppDatabase.h"
#include "data/repositories/ContentRepository.h"
#include "fakes/FakeCatalogueRepository.h"
#include "fakes/FakeXtreamPanel.h"
#include "state/home/HomePools.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <QCoroTask>

#include <cstdio>

using namespace tarvo;
using namespace tarvo::state;
using namespace Qt::Literals::StringLiterals;

namespace {

// `films` films spread over `categories` categories; with more than two, the first two are fresh
// by name (a single category is an ordinary one).
std::shared_ptr<test::FakeCatalogueRepository> memoryCatalogue(int films, int categories) {
    auto repo = std::make_shared<test::FakeCatalogueRepository>();
    for (int c = 0; c < categories; ++c) {
        const QString id = QString::number(c);
        repo->vod.append(Category(id, c < 2 && categories > 2 ? u"New Releases %1"_s.arg(c) : u"Drama %1"_s.arg(c)));
    }
    for (int i = 0; i < films; ++i) {
        Movie::Data d;
        d.streamId = QString::number(i);
        d.name = i % 40 == 0 ? u"Dune %1 4K"_s.arg(i) : u"The Long Film Title %1 (2019)"_s.arg(i);
        d.categoryId = QString::number(i % categories);
        d.added = 1'700'000'000 + i;
        repo->films[*d.categoryId].append(Movie(d));
    }
    return repo;
}

void BM_FilmPoolInMemory(benchmark::State& state) {
    const int films = int(state.range(0));
    const int categories = int(state.range(1));
    const auto repo = memoryCatalogue(films, categories);
    const QList<Category> shown = homeCategories(repo->vod, {});
    const PoolReading reading = PoolReading::forMovies(HomeLimits::forDevice(false));
    qsizetype size = 0;
    for (auto _ : state) {
        QSet<QString> seen;
        const QList<Movie> pool = homeMovies(
            QCoro::waitFor(readHomePool<Movie>(repo, shown, reading, QString(), &seen)), {}, true);
        size = pool.size();
        benchmark::DoNotOptimize(pool.constData());
    }
    state.counters["pool"] = double(size);
}
BENCHMARK(BM_FilmPoolInMemory)->Args({200'000, 40})->Args({50'000, 1})->Unit(benchmark::kMillisecond);

std::unique_ptr<db::AppDatabase> openIn(const QTemporaryDir& dir) {
    db::AppDatabase::Options o;
    o.path = dir.filePath(u"tarvotv.sqlite"_s);
    auto database = std::make_unique<db::AppDatabase>(std::move(o));
    QCoro::waitFor(database->run([](db::Connection&) {})); // open and create outside the timing
    return database;
}

void printProviderRun(int films, int categories) {
    test::PanelCatalogue catalogue;
    catalogue.films = films;
    catalogue.vodCategories = categories;
    test::FakeXtreamPanel panel(catalogue);
    QTemporaryDir dir;
    auto database = openIn(dir);
    XtreamApi api(panel.base(), panel.username(), panel.password());
    ContentRepository source(&api, database.get(), u"bench"_s);
    const std::shared_ptr<ContentRepository> repo(&source, [](ContentRepository*) {});
    const PoolReading reading = PoolReading::forMovies(HomeLimits::forDevice(false));
    for (const char* pass : {"cold", "warm"}) {
        bench::PeakRss rss;
        bench::MainThreadBlockMeter block;
        QElapsedTimer total;
        total.start();
        const QList<Category> shown = homeCategories(QCoro::waitFor(repo->vodCategories()), {});
        QSet<QString> seen;
        const QList<Movie> pool = homeMovies(
            QCoro::waitFor(readHomePool<Movie>(repo, shown, reading, QString(), &seen)), {}, true);
        const double totalMs = double(total.nsecsElapsed()) / 1e6;
        const double blockMs = block.stopMs();
        std::printf("home_pools %s: film pool of %lld from %d films in %d categories: %.0f ms; longest main-thread "
                    "block %.1f ms; peak memory %.0f MB\n",
                    pass, static_cast<long long>(pool.size()), films, categories, totalMs, blockMs, rss.stopMb());
    }
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    printProviderRun(150'000, 40);
    printProviderRun(50'000, 1);
    printProviderRun(150'000, 1);
    return 0;
}
