// Finding 60 received shares (20 channels, 20 films, 20 series; found as sent, renamed or not
// there at all) among the receiver's own playlist through a search index of 100,000 rows, one
// after the other as a list of shares would. Prints the total time, the index searches made and
// the longest time the main thread went without its event loop. Goal: no stall over 50 ms.
#include "MainThreadBlock.h"

#include "data/search/SearchIndexBuilder.h"
#include "data/search/SearchSummary.h"
#include "fakes/FakeContentRepository.h"
#include "state/StateTestUtil.h"
#include "state/app/ContentCells.h"
#include "state/friends/ShareResolver.h"
#include "state/search/SearchIndexCells.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <QCoroTask>

#include <cstdio>
#include <vector>

using namespace tarvo;
using namespace tarvo::state;
using namespace Qt::Literals::StringLiterals;

namespace {

// Times how long a list of shares takes to resolve against a large index on disk. seed builds the
// index rows and, from those same rows, the shares; main puts the rows into a temporary database,
// replaces the content source with a fake, and resolves the shares strictly one at a time. The
// providers are overridden before the database is first read, and the meter starts only when
// filling is done, so the filling is not measured.
constexpr int kRows = 100'000;
constexpr int kShares = 60;

// The random bounds, 24 for words and 6 for prefixes, are written by hand where they are used and
// must match the lengths of these two arrays.
const char* const kWords[] = {"night", "river", "stone",  "shadow", "empire", "garden", "winter", "silver",
                              "storm", "ghost", "dragon", "queen",  "city",   "fire",   "ocean",  "wolf",
                              "heart", "echo",  "crown",  "desert", "forest", "voice",  "dream",  "signal"};
const char* const kPrefixes[] = {"EN - ", "FR - ", "|DE| ", "UK: ", "", ""};

QString word(QRandomGenerator& random) {
    QString w = QString::fromLatin1(kWords[random.bounded(24)]);
    w[0] = w[0].toUpper();
    return w;
}

struct Seeded {
    std::vector<db::SearchIndexRow> rows;
    QList<SharedItem> shares;
};

Seeded seed() {
    // A fixed seed gives the same data on each run of one build. Each name contains its row
    // number, so no two are alike.
    QRandomGenerator random(7);
    Seeded out;
    out.rows.reserve(kRows);
    for (int i = 0; i < kRows; ++i) {
        const QString name = QString::fromLatin1(kPrefixes[random.bounded(6)]) + word(random) + u" "_s + word(random) +
                             u" "_s + QString::number(i);
        const QString id = QString::number(i);
        std::optional<db::SearchIndexRow> row;
        // The remainder picks the kind, and the share loop counts on that. Row 7: 7 % 3 = 1, a
        // film with id 7, year 1977 and category 7.
        switch (i % 3) {
        case 0: {
            LiveChannel::Data d;
            d.streamId = id;
            d.name = name + u" HD"_s;
            d.categoryId = QString::number(i % 40);
            row = search::indexRowOf(u"p1"_s, LiveChannel(d));
            break;
        }
        case 1: {
            Movie::Data d;
            d.streamId = id;
            d.name = name + u" (%1)"_s.arg(1970 + i % 50);
            d.categoryId = QString::number(i % 40);
            row = search::indexRowOf(u"p1"_s, Movie(d));
            break;
        }
        default: {
            Series::Data d;
            d.seriesId = id;
            d.name = name;
            d.categoryId = QString::number(i % 40);
            row = search::indexRowOf(u"p1"_s, Series(d));
        }
        }
        // rows[i] must stay the row numbered i, as the shares below look up names by that
        // position; a row left out would shift all after it.
        if (row) out.rows.push_back(std::move(*row));
    }
    // A third found under the sender's own name, a third renamed (a tag on the sender's side), a
    // third not on this playlist.
    for (int n = 0; n < kShares; ++n) {
        const int kind = n % 3;
        // Spreads the shares over the index while keeping the kind: n = 40 has kind 1, 40 * 997 %
        // 33333 = 6547, and i = 3 * 6547 + 1 = 19642, again a film. The largest possible i is
        // 99998, inside the rows.
        const int i = 3 * (n * 997 % (kRows / 3)) + kind;
        const QString id = QString::number(i);
        SharedItem s;
        s.id = n + 1;
        s.kind = kind == 0 ? u"channel"_s : kind == 1 ? u"movie"_s : u"series"_s;
        const QString stored = out.rows[static_cast<size_t>(i)].name;
        QString title = stored;
        // Nine covers three kinds in three cases: 0 to 2 renamed, 3 to 5 as stored, 6 to 8 absent.
        // For 60 shares that is 21, 21 and 18. An absent one keeps the id of a real row, so a
        // match by id alone would count it as found.
        if (n % 9 < 3) title = u"|PT| "_s + stored;
        else if (n % 9 >= 6) title = u"Nothing Like It %1"_s.arg(n);
        s.title = title;
        s.referenceId = id;
        out.shares.append(s);
    }
    return out;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    test::StateFixture fx;
    auto repo = std::make_shared<test::FakeContentRepository>();
    fx.container.overrideWith(appDatabaseProvider, [path = dir.filePath(u"tarvotv.sqlite"_s)](Ref& ref) {
        return openAppDatabase(ref, {path});
    });
    fx.container.overrideWith(contentRepoForActivePlaylistProvider,
                              [repo](std::shared_ptr<Ref>) -> QCoro::Task<std::shared_ptr<ContentRepository>> {
                                  std::shared_ptr<ContentRepository> out = repo;
                                  co_return out;
                              });
    // With a null maintainer, the index content comes from the direct insert below.
    fx.container.overrideValue(searchIndexMaintainerProvider, std::shared_ptr<SearchIndexMaintainer>{});
    fx.setPlaylists({test::playlistRow(u"p1"_s, true)});
    const std::shared_ptr<db::AppDatabase> database = fx.container.read(appDatabaseProvider);
    const Seeded seeded = seed();
    QCoro::waitFor(database->searchIndexInsert(seeded.rows));
    (void)QCoro::waitFor(database->putCache(search::verKey(u"p1"_s), u"2"_s));
    (void)QCoro::waitFor(database->putCache(search::fullKey(u"p1"_s), u"1"_s));

    int found = 0;
    bench::MainThreadBlockMeter meter;
    QElapsedTimer total;
    total.start();
    for (const SharedItem& share : seeded.shares) {
        // waitFor runs an event loop until the task is done, so the meter sees the stretches in
        // which the lookup holds the main thread, not the time spent waiting.
        const std::optional<LocalShareMatch> match = QCoro::waitFor(resolveSharedItemLocally(&fx.container, share));
        if (match) ++found;
    }
    const double totalMs = double(total.nsecsElapsed()) / 1e6;
    const double stallMs = meter.stopMs();
    std::printf("share_resolver: %d shares against %d index rows: %.1f ms in all (%.1f ms a share), %d found\n",
                kShares, kRows, totalMs, totalMs / kShares, found);
    // The goal is only printed; the exit code is 0 whatever the stall.
    std::printf("share_resolver: %d index searches; longest main-thread stall %.1f ms (goal: none over 50 ms)\n",
                fx.container.read(shareSearchCountProvider), stallMs);
    return 0;
}
