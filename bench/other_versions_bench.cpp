// The other-versions look-up of a detail page over a playlist of 200,000 films, as the page sees
// it: the cell's whole build (index check, adult and high-resolution ids, the probe on the database
// worker and back, the walk over the rows, the ranking). Two titles: one with a dozen copies
// among a few dozen names holding its probe word, and one whose probe word is common enough to
// fill the 300-row cap, so the walk decodes every row. The probe's own query time is printed
// beside it. Goal: under 50 ms per look-up.
#include "data/search/SearchSummary.h"
#include "fakes/FakeContentRepository.h"
#include "state/StateTestUtil.h"
#include "state/app/ContentCells.h"
#include "state/vod/OtherVersionsCells.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <QCoroTask>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace tarvo;
using namespace tarvo::state;
using namespace Qt::Literals::StringLiterals;

namespace {

constexpr int kFilms = 200'000;
// Odd, so the median is a measured value: the eleventh of 21 sorted times.
constexpr int kRuns = 21;

// Holds 40 words, the bound written out in word(); change both together, or some words are never
// drawn or the index runs past the end.
const char* const kWords[] = {
    "night",   "river",  "stone",  "shadow", "empire",  "garden", "winter", "silver", "broken",   "hunter",
    "island",  "secret", "father", "storm",  "kingdom", "ghost",  "dragon", "queen",  "lost",     "city",
    "fire",    "blood",  "ocean",  "wolf",   "last",    "black",  "golden", "street", "mountain", "heart",
    "journey", "legacy", "mirror", "echo",   "crown",   "desert", "forest", "voice",  "dream",    "signal",
};
// Eight entries, matching bounded(8) in catalogueRows. Two are empty, so about a quarter of the
// ordinary names carry no prefix.
const char* const kPrefixes[] = {"EN - ", "FR - ", "DE - ", "|ES| ", "NF - ", "", "", "4K-AMZ - "};

// The index i gives each film its own stream id, starting from 100,000. The other fields are drawn
// at random: category 0 to 199, rating 5.0 to 9.9.
Movie benchFilm(int i, const QString& name, QRandomGenerator& random, std::optional<QString> year = std::nullopt) {
    Movie::Data d;
    d.streamId = QString::number(100'000 + i);
    d.name = name;
    d.poster = u"http://127.0.0.1/p/%1.jpg"_s.arg(i);
    // A given year skips the random draw (1960 to 2024), so passing one also shifts the values
    // drawn for the films after it.
    d.year = year ? year : QString::number(1960 + random.bounded(65));
    d.categoryId = QString::number(random.bounded(200));
    d.rating = 5.0 + random.bounded(50) / 10.0;
    d.containerExtension = u"mkv"_s;
    return Movie(std::move(d));
}

QString word(QRandomGenerator& random) {
    QString w = QString::fromLatin1(kWords[random.bounded(40)]);
    w[0] = w[0].toUpper();
    return w;
}

// 200,000 catalogue-like names; 12 copies of "Dune (2021)", 30 other names holding "dune".
std::vector<db::SearchIndexRow> catalogueRows() {
    // The fixed seed gives the same catalogue on each run, so timings can be compared between
    // runs.
    QRandomGenerator random(42);
    std::vector<db::SearchIndexRow> rows;
    rows.reserve(kFilms);
    const QStringList dunes = {u"EN - Dune (2021)"_s,  u"FR - Dune"_s,     u"Dune 4K"_s,          u"DE - Dune (2021)"_s,
                               u"|ES| Dune"_s,         u"Dune CAM"_s,      u"NF - Dune"_s,        u"EN - Dune HD"_s,
                               u"Dune [MULTI] 2021"_s, u"4K-AMZ - Dune"_s, u"IT - Dune (2021)"_s, u"PL - Dune"_s};
    for (int i = 0; i < kFilms; ++i) {
        QString name;
        // Spreads the twelve copies through the catalogue at 7, 16,007 and so on up to 176,007.
        // Index 192,007 also has remainder 7, but its quotient 12 is past the end of the list, so
        // it gets an ordinary name.
        if (i % 16'000 == 7 && i / 16'000 < dunes.size()) {
            name = dunes[i / 16'000];
        } else if (i % 6'000 == 11) {
            name = u"Dunes of the %1 %2"_s.arg(word(random)).arg(i);
        } else {
            // Ordinary names look like "EN - The Night River (1987)". The two words are drawn
            // separately and may be the same.
            name = QString::fromLatin1(kPrefixes[random.bounded(8)]) + u"The "_s + word(random) + u" "_s +
                   word(random) + u" (%1)"_s.arg(1960 + random.bounded(65));
        }
        // Copies get 2021 as their year even when the name does not show it, as in "FR - Dune".
        // The "Dunes of the ..." names are kept out by their start and get a random year.
        const bool copy = name.contains(u"Dune"_s) && !name.startsWith(u"Dunes"_s);
        const Movie film = benchFilm(i, name, random, copy ? std::optional(u"2021"_s) : std::nullopt);
        // A film for which no index row can be made is left out.
        if (auto row = search::indexRowOf(u"p1"_s, film)) rows.push_back(std::move(*row));
    }
    return rows;
}

// The times are medians over kRuns; versions and rows come from the last run. versions is -1 when
// the look-up ended without a value.
struct Figures {
    double lookUpMs;
    double probeMs; // the trigram probe the look-up makes
    double scanMs;  // the same rows found by a LIKE scan of the playlist's names
    qsizetype versions;
    qsizetype rows;
};

// Takes its own copy because it sorts. The list must not be empty, as the middle element is read
// without a check.
double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// For one title, times three things in each run: the LIKE scan, the trigram probe and the whole
// look-up through the provider. The first two go straight to the database, with the same term and
// the same row cap, so their row counts can be compared.
Figures measure(test::StateFixture& fx, const std::shared_ptr<db::AppDatabase>& database, const QString& title) {
    const OtherVersionsArgs key{u"1"_s, u"p1"_s, false, title, std::nullopt};
    const QString term = versionProbeTerm(title);
    std::vector<double> lookUps;
    std::vector<double> probes;
    std::vector<double> scans;
    qsizetype versions = 0;
    qsizetype rows = 0;
    for (int run = 0; run < kRuns; ++run) {
        QElapsedTimer q;
        q.start();
        const QStringList scanned = QCoro::waitFor(database->searchIndexQuery(u"p1"_s, 1, term, {}, kVersionProbeRows));
        scans.push_back(double(q.nsecsElapsed()) / 1e6);
        q.restart();
        const QStringList found = QCoro::waitFor(database->searchIndexProbe(u"p1"_s, 1, term, kVersionProbeRows));
        probes.push_back(double(q.nsecsElapsed()) / 1e6);
        rows = found.size();
        if (scanned.size() != found.size())
            std::printf("other_versions: probe and scan disagree for %s\n", qPrintable(term));

        auto& cell = fx.container.cell(otherVersionsProvider, key);
        // The first run builds the cell from nothing. Later runs must invalidate it first, or the
        // read would return the value already held and time almost nothing.
        if (run > 0) cell.invalidate();
        QElapsedTimer t;
        t.start();
        (void)fx.container.read(otherVersionsProvider, key);
        // The result comes back from the database worker through the main thread's event loop, so
        // events have to be processed here or the cell would stay loading. The loop spins without
        // sleeping, so no sleep interval is added to the time.
        while (fx.container.read(otherVersionsProvider, key).isLoading())
            QCoreApplication::processEvents(QEventLoop::AllEvents);
        lookUps.push_back(double(t.nsecsElapsed()) / 1e6);
        const auto* value = cell.get().value();
        versions = value ? value->size() : -1;
    }
    return {median(lookUps), median(probes), median(scans), versions, rows};
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    // Declared before the fixture and the database pointer, so it is destroyed after them and the
    // directory is removed once they are gone.
    QTemporaryDir dir;
    test::StateFixture fx;
    auto repo = std::make_shared<test::FakeContentRepository>();
    // A real database file in the temporary directory, opened through openAppDatabase, so the
    // query times include SQLite's own work.
    fx.container.overrideWith(appDatabaseProvider, [path = dir.filePath(u"tarvotv.sqlite"_s)](Ref& ref) {
        return openAppDatabase(ref, {path});
    });
    fx.container.overrideWith(contentRepoForActivePlaylistProvider,
                              [repo](std::shared_ptr<Ref>) -> QCoro::Task<std::shared_ptr<ContentRepository>> {
                                  std::shared_ptr<ContentRepository> out = repo;
                                  co_return out;
                              });
    // Keeps the default hooks apart from ensureIndex. With that one empty, the index holds just
    // the rows inserted below, and no build competes with the timed look-ups.
    fx.container.overrideWith(otherVersionsHooksProvider, [](Ref&) {
        OtherVersionsHooks hooks = defaultOtherVersionsHooks();
        hooks.ensureIndex = [](Container&, const QString&) {}; // no background build in the figures
        return hooks;
    });
    // The id must be the "p1" used in the index rows, in the queries and in the look-up key.
    fx.setPlaylists({test::playlistRow(u"p1"_s, true)});
    const std::shared_ptr<db::AppDatabase> database = fx.container.read(appDatabaseProvider);
    // Waits for the insert to finish, so the measurements below run against the full index.
    QCoro::waitFor(database->searchIndexInsert(catalogueRows()));

    const Figures dune = measure(fx, database, u"EN - Dune (2021)"_s);
    const Figures common = measure(fx, database, u"The Night River (1999)"_s);
    std::printf("other_versions: %d films of one playlist, median of %d look-ups (goal under 50 ms)\n", kFilms, kRuns);
    // The labels are written out again here and must be kept the same as the titles passed to
    // measure above.
    for (const auto& [title, f] : {std::pair{"EN - Dune (2021)", dune}, std::pair{"The Night River (1999)", common}})
        std::printf(
            "other_versions: \"%s\": look-up %.2f ms (trigram probe %.2f ms; LIKE scan %.2f ms; %lld rows, %lld "
            "versions)\n",
            title, f.lookUpMs, f.probeMs, f.scanMs, static_cast<long long>(f.rows), static_cast<long long>(f.versions));
    return 0;
}
