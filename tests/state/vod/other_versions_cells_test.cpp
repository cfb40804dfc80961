/*
 * Checks the look-up of other copies of a title in the search index: which rows count as copies,
 * how they are ranked and cut, and when an index build is asked for instead. The fixture wraps the
 * default hooks, so the real query runs but is counted, and its rows can be altered or delayed on
 * the way back. Build requests are only recorded, and the low-memory answer comes from a flag. A
 * typical test seeds films, reads the cell through the fixture and compares ids, order and
 * counters.
 */
#include "state/vod/OtherVersionsCells.h"

#include "core/utils/Log.h"
#include "data/search/SearchSummary.h"
#include "state/CatalogueTestUtil.h"
#include "state/hidden/HiddenContent.h"
#include "support/FakeClock.h"

#include <QJsonArray>

#include <gtest/gtest.h>

using namespace tarvo;
using namespace tarvo::state;
using namespace tarvo::test;
using namespace Qt::StringLiterals;

namespace {

Movie versionFilm(const QString& id, const QString& name, std::optional<QString> category = std::nullopt) {
    Movie::Data d;
    d.streamId = id;
    d.name = name;
    d.categoryId = std::move(category);
    return Movie(std::move(d));
}

QStringList idsOf(const QList<TitleVersion>& versions) {
    QStringList ids;
    for (const TitleVersion& v : versions) ids << v.id;
    return ids;
}

struct VersionsFixture : CatalogueFixture {
    std::shared_ptr<db::AppDatabase> database;
    // Playlists a build was asked for. The hook only records them, so no build changes the index
    // during a test.
    QStringList ensured;
    int queries{0};
    bool lowRam{false};
    // Applied to the probe's rows as they come back (a slow query, repeated rows).
    std::function<QStringList(QStringList)> afterQuery;

    VersionsFixture() {
        fx.container.overrideWith(otherVersionsHooksProvider, [this](Ref&) {
            OtherVersionsHooks hooks = defaultOtherVersionsHooks();
            // The default query is copied into real before it is replaced, so the wrapper can
            // still run it. afterQuery runs before the rows are handed on, so a clock advance made
            // there counts as query time.
            hooks.query = [this, real = hooks.query](std::shared_ptr<db::AppDatabase> db, QString playlistId, int kind,
                                                     QString term, int limit) -> QCoro::Task<QStringList> {
                ++queries;
                auto querying = real(std::move(db), playlistId, kind, term, limit);
                QStringList rows = co_await std::move(querying);
                if (afterQuery) rows = afterQuery(rows);
                co_return rows;
            };
            hooks.ensureIndex = [this](Container&, const QString& playlistId) { ensured << playlistId; };
            hooks.lowRam = [this] { return lowRam; };
            return hooks;
        });
        repo->vod = {Category(u"10"_s, u"Adult Films"_s), Category(u"11"_s, u"Drama"_s)};
        fx.setPlaylists({playlistRow(u"p1"_s, true)});
        database = fx.container.read(appDatabaseProvider);
    }

    void seed(const QList<Movie>& films) {
        std::vector<db::SearchIndexRow> rows;
        // The row is dereferenced unchecked, so a seeded film must be one the index accepts. Only
        // rows are inserted, with no mark that a build was completed.
        for (const Movie& m : films) rows.push_back(*search::indexRowOf(u"p1"_s, m));
        await(database->searchIndexInsert(std::move(rows)));
    }

    QList<TitleVersion> look(const QString& title, const QString& playlistId = u"p1"_s) {
        // The title looked up has the id 1, so a seeded film with that id stands for the title
        // itself and must not be listed.
        return settled(otherVersionsProvider, OtherVersionsArgs{u"1"_s, playlistId, false, title, std::nullopt});
    }
};

// What a detail page shows: the ids of the copies of "FR - Dune" in p1, or of a title without playlist.
const StateProvider<bool> testWithPlaylist{"testWithPlaylist", [](Ref&) { return true; }};
const Provider<QStringList> testShownVersions{
    "testShownVersions", [](Ref& ref) {
        const bool withPlaylist = ref.watch(testWithPlaylist);
        return idsOf(watchOtherVersions(ref, u"1"_s, withPlaylist ? std::optional(u"p1"_s) : std::nullopt, false,
                                        u"FR - Dune"_s, std::nullopt));
    }};

} // namespace

TEST(OtherVersionsCells, AScreenSeesNoneUntilTheLookUpEndsAndNoneWithoutPlaylist) {
    VersionsFixture f;
    f.seed({versionFilm(u"2"_s, u"EN - Dune"_s)});
    auto& c = f.fx.container;
    EXPECT_TRUE(c.read(testShownVersions).isEmpty()); // still looking
    EXPECT_TRUE(waitUntil([&] { return c.read(testShownVersions) == QStringList{u"2"_s}; }));
    c.set(testWithPlaylist, false);
    EXPECT_TRUE(c.read(testShownVersions).isEmpty());
    EXPECT_EQ(f.queries, 1);
}

TEST(OtherVersionsCells, NoProbeWithoutPlaylistOrProbeWord) {
    VersionsFixture f;
    f.seed({versionFilm(u"2"_s, u"It"_s), versionFilm(u"3"_s, u"Up (2009)"_s)});
    EXPECT_TRUE(f.look(u"Dune"_s, u"  "_s).isEmpty());
    EXPECT_TRUE(f.look(u"It"_s).isEmpty());
    EXPECT_TRUE(f.look(u"Up (2009)"_s).isEmpty());
    // The empty lists alone prove little, since a probe could also find nothing; the counters show
    // that neither a query nor a build was started.
    EXPECT_EQ(f.queries, 0);
    EXPECT_TRUE(f.ensured.isEmpty());
}

TEST(OtherVersionsCells, AMissingIndexStartsABuild) {
    VersionsFixture f;
    EXPECT_TRUE(f.look(u"Dune"_s).isEmpty());
    EXPECT_EQ(f.ensured, QStringList{u"p1"_s});
    EXPECT_EQ(f.queries, 0);
}

TEST(OtherVersionsCells, CopiesComeRankedWithoutTheTitleItselfOrRepeats) {
    VersionsFixture f;
    f.seed({versionFilm(u"1"_s, u"FR - Dune (2021)"_s), versionFilm(u"2"_s, u"Dune CAM"_s),
            versionFilm(u"3"_s, u"FR - Dune"_s), versionFilm(u"4"_s, u"EN - Dune 4K"_s),
            versionFilm(u"5"_s, u"Dune: Part Two"_s), versionFilm(u"6"_s, u"Dune (1984)"_s)});
    f.afterQuery = [](QStringList rows) { return rows + rows; };
    const QList<TitleVersion> versions = f.look(u"FR - Dune (2021)"_s);
    // 4K ranks first and CAM last. 1 is the title itself, 5 is another film and 6 has a different
    // year from 2021, while copies without a year are accepted. The doubled rows from afterQuery
    // must not show up twice.
    EXPECT_EQ(idsOf(versions), (QStringList{u"4"_s, u"3"_s, u"2"_s}));
    ASSERT_EQ(versions.size(), 3);
    EXPECT_EQ(std::get<Movie>(versions[0].item).playlistId(), u"p1"_s);
    EXPECT_EQ(versions[0].label, u"4K"_s);
    EXPECT_TRUE(f.ensured.isEmpty());
}

TEST(OtherVersionsCells, HiddenAdultAndOnLowMemoryHighResolutionCopiesAreLeftOut) {
    for (const bool lowRam : {false, true}) {
        VersionsFixture f;
        f.lowRam = lowRam;
        // Only 2, 6 and 7 can be shown: 3 sits in the adult category 10, and 4 and 5 are marked
        // adult by their name prefix alone. Low memory also removes 6 for its 4K.
        f.seed({versionFilm(u"2"_s, u"Dune"_s, u"30"_s), versionFilm(u"3"_s, u"Dune"_s, u"10"_s),
                versionFilm(u"4"_s, u"  [x] Dune"_s), versionFilm(u"5"_s, u"XXX - Dune"_s),
                versionFilm(u"6"_s, u"EN - Dune 4K"_s, u"11"_s), versionFilm(u"7"_s, u"FR - Dune"_s, u"11"_s)});
        const QStringList visible = lowRam ? QStringList{u"2"_s, u"7"_s}
                                           : QStringList{u"6"_s, u"2"_s, u"7"_s}; // 4K first
        EXPECT_EQ(idsOf(f.look(u"Dune"_s)), visible) << lowRam;

        // Hiding a category recomputes the list.
        f.fx.prefs->setValue(hiddenSetKey(kHiddenVodCategories, u"p1"_s), QJsonArray{u"30"_s});
        (void)f.fx.container.read(hiddenRevisionProvider).bump();
        QStringList left = visible;
        left.removeAll(u"2"_s);
        EXPECT_EQ(idsOf(f.look(u"Dune"_s)), left) << lowRam;
    }
}

TEST(OtherVersionsCells, AtMostTwentyFiveCopiesAndAProbeCutLine) {
    QStringList lines;
    log::setSink([&](const QString& line) { lines << line; });
    VersionsFixture f;
    QList<Movie> films;
    for (int i = 0; i < 320; ++i) films << versionFilm(u"m%1"_s.arg(i, 3, 10, QChar(u'0')), u"Dune"_s);
    f.seed(films);
    // 320 copies are seeded, the probe stops at 300 rows, and the list made from those is cut to
    // kMaxVersions.
    EXPECT_EQ(f.look(u"Dune"_s).size(), kMaxVersions);
    // The sink refers to the local lines, so it is removed before that list goes out of scope.
    log::setSink(nullptr);
    EXPECT_TRUE(lines.contains(u"PROBECUT rows=300 term=\"dune\" kind=1"_s)) << lines.join(u'\n').toStdString();
}

TEST(OtherVersionsCells, TheWalkKeepsToItsTimeBudgetAndYields) {
    {
        // A query slower than the budget: no row is looked at, and an index never completed is built.
        ScopedFakeClock clock;
        // Created after the clock, so the fixture is destroyed first and the fake clock is in
        // place for its whole life.
        VersionsFixture f;
        f.seed({versionFilm(u"2"_s, u"Dune"_s)});
        f.afterQuery = [&](QStringList rows) {
            clock->advance(kVersionBudgetMs + 1);
            return rows;
        };
        EXPECT_TRUE(f.look(u"Dune"_s).isEmpty());
        EXPECT_EQ(f.ensured, QStringList{u"p1"_s});
    }
    {
        // 45 other titles, then 15 copies: the walk waits once on the event loop, before its 50th row.
        ScopedFakeClock clock;
        VersionsFixture f;
        QList<Movie> films;
        for (int i = 0; i < 45; ++i)
            films << versionFilm(u"a%1"_s.arg(i, 2, 10, QChar(u'0')), u"A Dune Tale %1"_s.arg(i));
        for (int i = 0; i < 15; ++i) films << versionFilm(u"d%1"_s.arg(i, 2, 10, QChar(u'0')), u"Dune"_s);
        f.seed(films);
        // Read directly, not through look, which would wait for a result while the walk waits for
        // the fake clock to move. With 45 + 15 = 60 rows the walk passes its 50th row once.
        const OtherVersionsArgs dune{u"1"_s, u"p1"_s, false, u"Dune"_s, std::nullopt};
        (void)f.fx.container.read(otherVersionsProvider, dune); // starts the look-up
        auto& cell = f.fx.container.cell(otherVersionsProvider, dune);
        // The walk waits on its zero-length yield (the id waits' limits are due later).
        ASSERT_TRUE(waitUntil([&] { return f.queries == 1 && clock->nextDueInMs() == 0; }));
        EXPECT_TRUE(cell.get().isLoading());
        // Fires the timer due now without adding time, so the walk goes on with its budget
        // untouched.
        clock->advance(0);
        ASSERT_TRUE(waitUntil([&] { return !cell.get().isLoading(); }));
        ASSERT_TRUE(cell.get().value());
        EXPECT_EQ(cell.get().value()->size(), 15);
    }
}
