// A catalogue of 12,400 films as the Movies tab narrows it on every keystroke of its filter box:
// the titles whose name holds the typed text (case ignored), then sorted in the chosen order. The
// whole step runs on the main thread between two key presses, so it must stay well inside a frame.

#include "data/database/AppDatabase.h"
#include "data/domain/CatalogSort.h"
#include "data/repositories/CategoryCounter.h"
#include "fakes/FakeCatalogueRepository.h"
#include "state/StateTestUtil.h"
#include "state/app/ContentCells.h"
#include "state/vod/CatalogueStatsCells.h"
#include "support/Async.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <QCoroTask>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace tarvo;

namespace {

constexpr int kTitles = 12'400;

const char* const kWords[] = {"Night", "River", "Last", "Dark", "Summer", "Empire", "Ghost", "Blue", "Iron", "Lost"};

QList<Movie> generate() {
    QList<Movie> films;
    films.reserve(kTitles);
    for (int i = 0; i < kTitles; ++i) {
        Movie::Data d;
        d.streamId = QString::number(500'000 + (i * 7919) % kTitles);
        d.name = QStringLiteral("%1 of the %2 %3 (%4)")
                     .arg(QString::fromLatin1(kWords[i % 10]), QString::fromLatin1(kWords[(i / 10) % 10]))
                     .arg(i)
                     .arg(1960 + i % 64);
        if (i % 9 != 0) d.year = QString::number(1960 + i % 64);
        if (i % 5 != 0) d.rating = double(i % 100) / 10.0;
        d.added = 1'600'000'000 + (i % 3000) * 60; // many equal times: the id tie-break runs
        films.append(Movie(d));
    }
    return films;
}

const QList<Movie>& films() {
    static const QList<Movie> f = generate();
    return f;
}

QList<Movie> narrow(const QList<Movie>& all, const QString& typed) {
    if (typed.isEmpty()) return all;
    QList<Movie> kept;
    for (const Movie& m : all) {
        if (m.name().contains(typed, Qt::CaseInsensitive)) kept.append(m);
    }
    return kept;
}

// What the screen does per key press: filter, then sort.
QList<Movie> keystroke(const QString& typed, CatalogSort sort) { return sortMovies(narrow(films(), typed), sort); }

// The filter text after each key press of "night" (the empty text: the box just cleared).
const QString kTyping[] = {QString(),
                           QStringLiteral("n"),
                           QStringLiteral("ni"),
                           QStringLiteral("nig"),
                           QStringLiteral("nigh"),
                           QStringLiteral("night")};

void BM_FilterAndSort(benchmark::State& state) {
    const auto sort = static_cast<CatalogSort>(state.range(0));
    const QString& typed = kTyping[state.range(1)];
    qsizetype shown = 0;
    for (auto _ : state) {
        const QList<Movie> list = keystroke(typed, sort);
        shown = list.size();
        benchmark::DoNotOptimize(list.constData());
    }
    state.counters["shown"] = double(shown);
}
BENCHMARK(BM_FilterAndSort)
    ->ArgsProduct({{0, 1, 2, 3}, {0, 1, 5}})
    ->ArgNames({"sort", "typed"})
    ->Unit(benchmark::kMillisecond);

// The slowest keystroke over every sort and every prefix, once each after a warm-up, in ms.
void printWorstKeystroke() {
    double worst = 0;
    double total = 0;
    int runs = 0;
    for (int s = 0; s < 4; ++s) {
        for (const QString& typed : kTyping) {
            (void)keystroke(typed, static_cast<CatalogSort>(s));
            QElapsedTimer t;
            t.start();
            const QList<Movie> list = keystroke(typed, static_cast<CatalogSort>(s));
            const double ms = double(t.nsecsElapsed()) / 1e6;
            benchmark::DoNotOptimize(list.constData());
            worst = std::max(worst, ms);
            total += ms;
            ++runs;
        }
    }
    std::printf("catalogue filter+sort: %d titles, %d keystrokes over 4 sorts: mean %.2f ms, worst %.2f ms "
                "(goal a few ms, under 16 ms)\n",
                kTitles, runs, total / runs, worst);
}

// A full count of 500 categories against an answer that arrives at once: the counter's own cost and
// how many times it writes the database (every 20 counts, and once at the flush).
void printCounterSweep() {
    constexpr int kCategories = 500;
    QList<Category> categories;
    for (int i = 0; i < kCategories; ++i)
        categories.append(Category(QString::number(i), QStringLiteral("Cat %1").arg(i)));
    db::AppDatabase::Options options;
    options.path = QStringLiteral(":memory:");
    db::AppDatabase database(std::move(options));
    int writes = 0;
    QElapsedTimer t;
    t.start();
    auto sweep = [&]() -> QCoro::Task<> {
        auto count = [](Category c) -> QCoro::Task<qint64> { co_return c.categoryId().size(); };
        QCoro::Task<std::unique_ptr<CategoryCounter>> opening = CategoryCounter::open(
            categories, count, database, [] { return false; }, QStringLiteral("movie"), {}, AdultVisibility::hidden,
            QStringLiteral("p1"));
        std::unique_ptr<CategoryCounter> counter = co_await std::move(opening);
        for (;;) {
            QCoro::Task<bool> stepping = counter->next();
            if (!co_await std::move(stepping)) break;
            QCoro::Task<bool> saving = counter->saveIfDue();
            if (co_await std::move(saving)) ++writes;
        }
        QCoro::Task<> flushing = counter->flush();
        co_await std::move(flushing);
        ++writes;
    };
    QCoro::waitFor(sweep());
    const double ms = double(t.nsecsElapsed()) / 1e6;
    std::printf("category counter: %d categories counted in %.1f ms, %d saves (%d database writes: progress every "
                "20 counts, finished record and emptied progress at the flush)\n",
                kCategories, ms, writes, writes + 1);
}

// The film sweep cell over 500 categories of 20 films whose answers arrive at once, as a screen
// watching the figures sees it: how often the cell tells its watchers to look again while it
// counts, and how often when the finished result is already stored.
void printSweepEmissions() {
    constexpr int kCategories = 500;
    test::StateFixture fx;
    fx.container.overrideWith(state::appDatabaseProvider, [](state::Ref& ref) {
        return state::openAppDatabase(ref, {QStringLiteral(":memory:")});
    });
    fx.container.overrideWith(state::currentProfileProvider, [](state::Ref&) {
        return state::AsyncValue<std::optional<db::Profile>>::ofData(std::nullopt);
    });
    auto repo = std::make_shared<test::FakeCatalogueRepository>();
    for (int i = 0; i < kCategories; ++i) {
        const QString id = QString::number(i);
        repo->vod.append(Category(id, QStringLiteral("Shelf %1").arg(i)));
        for (int n = 0; n < 20; ++n)
            repo->films[id].append(Movie(id + u'-' + QString::number(n), QStringLiteral("Film")));
    }
    fx.container.overrideWith(state::contentRepoForActivePlaylistProvider,
                              [repo](std::shared_ptr<state::Ref>) -> QCoro::Task<std::shared_ptr<ContentRepository>> {
                                  std::shared_ptr<ContentRepository> out = repo;
                                  co_return out;
                              });
    fx.setPlaylists({test::playlistRow(QStringLiteral("p1"), true)});
    auto& cell = fx.container.cell(state::movieCatalogueSweepProvider);
    int changes = 0;
    QObject::connect(&cell, &state::CellBase::changed, [&changes] { ++changes; });
    const auto finished = [&] {
        const auto* v = cell.get().value();
        return v && v->complete && v->counted == kCategories;
    };
    QElapsedTimer t;
    t.start();
    const bool counted = test::waitUntil(finished, 60'000);
    const double ms = double(t.nsecsElapsed()) / 1e6;
    const int firstChanges = changes;
    const int firstBuilds = cell.buildCount();
    // A new sweep over the stored result (the screen opened again).
    changes = 0;
    cell.invalidate();
    (void)cell.get();
    QCoreApplication::processEvents();
    const bool again = test::waitUntil(finished, 10'000);
    std::printf(
        "film sweep: %d categories %s in %.1f ms with %d change signals over %d builds (a snapshot every "
        "6 categories, at most %d); reopened over the stored result: %s, %d change signals (database writes: those of the counter above)\n",
        kCategories, counted ? "counted" : "NOT counted", ms, firstChanges, firstBuilds,
        kCategories / state::kSweepSnapshotEvery + 2, again ? "settled" : "NOT settled", changes);
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    (void)films();
    printCounterSweep();
    printSweepEmissions();
    printWorstKeystroke();
    std::fflush(stdout);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
