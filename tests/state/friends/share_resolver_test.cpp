// Finding a shared item among the receiver's own playlists: the shared category first, then the
// search index, never what the receiver hid, and nothing once the budget is spent.

#include "state/friends/ShareResolver.h"

#include "core/AsyncWait.h"
#include "state/friends/FriendsState.h"
#include "state/hidden/HiddenKeys.h"
#include "state/search/SearchTestUtil.h"
#include "support/FakeClock.h"

#include <gtest/gtest.h>

#include <QJsonArray>

using namespace tarvo;
using namespace tarvo::state;
using namespace tarvo::test;
using namespace Qt::StringLiterals;

namespace {

// The fake catalogue with film and series categories of its own.
struct ShareCatalogue final : FakeContentRepository {
    QList<Movie> films;
    QList<Series> shows;
    QCoro::Task<QList<Movie>> vodStreams(ListOptions options = {}) override {
        // Calls are counted per category, so a test can prove that one category was not loaded. A
        // call without a category counts under "films:".
        ++calls[u"films:"_s + options.categoryId.value_or(QString())];
        QList<Movie> out;
        for (const Movie& m : films)
            if (!options.categoryId || m.categoryId() == options.categoryId) out.append(m);
        co_return out;
    }
    QCoro::Task<QList<Series>> series(ListOptions options = {}) override {
        QList<Series> out;
        for (const Series& s : shows)
            if (!options.categoryId || s.categoryId() == options.categoryId) out.append(s);
        co_return out;
    }
};

Movie film(const QString& id, const QString& name, const QString& categoryId = {}, std::optional<qint64> tmdb = {}) {
    Movie::Data d;
    d.streamId = id;
    d.name = name;
    // An empty id leaves the category unset, so such a film appears only in the listing without a
    // category.
    if (!categoryId.isEmpty()) d.categoryId = categoryId;
    d.tmdbId = tmdb;
    return Movie(d);
}

Series show(const QString& id, const QString& name, const QString& categoryId = {}) {
    Series::Data d;
    d.seriesId = id;
    d.name = name;
    if (!categoryId.isEmpty()) d.categoryId = categoryId;
    return Series(d);
}

struct ResolverFixture : SearchFixture {
    std::shared_ptr<ShareCatalogue> catalogue = std::make_shared<ShareCatalogue>();
    ResolverFixture() {
        // Both pointers share one catalogue, so what a test puts into catalogue later is what repo
        // hands out.
        repo = catalogue;
        setProfile(false);
    }
    std::optional<LocalShareMatch> resolve(const QString& kind, const QString& title, const QString& refId,
                                           QVariantMap extra = {}) {
        return await(resolveSharedItemLocally(&fx.container, kind, title, refId, std::move(extra)));
    }
    // The kind goes in front of the id, so a film and a series with the same number cannot pass
    // for each other. Once film and series are ruled out, std::get throws unless the match is a
    // channel.
    QString idOf(const std::optional<LocalShareMatch>& match) {
        if (!match) return u"none"_s;
        if (const auto* m = std::get_if<Movie>(&*match)) return u"film "_s + m->streamId();
        if (const auto* s = std::get_if<Series>(&*match)) return u"series "_s + s->seriesId();
        return u"channel "_s + std::get<LiveChannel>(*match).streamId();
    }
    int searches() { return fx.container.read(shareSearchCountProvider); }
};

} // namespace

TEST(ShareResolver, HintsAndQueriesFromTheShare) {
    EXPECT_EQ(shareTmdbOf({{u"tmdb"_s, 438631}}), 438631);
    EXPECT_EQ(shareTmdbOf({{u"tmdb"_s, u"438631"_s}}), 438631);
    // Zero, a negative number, text that is not a number and an invalid value all mean no id, so
    // that none of them can match a film by accident.
    for (const QVariant& none : {QVariant(0), QVariant(-3), QVariant(u"abc"_s), QVariant()})
        EXPECT_EQ(shareTmdbOf({{u"tmdb"_s, none}}), std::nullopt) << none.toString().toStdString();
    EXPECT_EQ(shareCategoryIdOf({{u"categoryId"_s, u""_s}}), std::nullopt);
    EXPECT_EQ(shareEpgIdOf({{u"epgId"_s, u" bbc1.uk "_s}}), std::optional<QString>(u"bbc1.uk"_s));

    // The queries go from the full title to the barest: first the language tag goes, then the
    // quality in brackets, then the year. A title with nothing to strip gives a single query,
    // without repeats.
    EXPECT_EQ(shareQueries(u"EN - Dune (2021) [4K]"_s),
              (QStringList{u"EN - Dune (2021) [4K]"_s, u"Dune (2021) [4K]"_s, u"Dune (2021)"_s, u"Dune"_s}));
    EXPECT_EQ(shareQueries(u"Dune"_s), QStringList{u"Dune"_s});
    // "sport" and "event" both have five letters, so the earlier one is taken. It reads "sport"
    // because the word comes from the name key and not from the title as written.
    EXPECT_EQ(shareChannelQueries(u"Sky Sports Main Event"_s), (QStringList{u"Sky Sports Main Event"_s, u"sport"_s}))
        << "then the longest word of the name key; of equally long ones the first";
    // Only two tags that disagree call for confirmation. A tag on one side alone says nothing
    // against the match.
    EXPECT_TRUE(shareNeedsConfirming(u"|FR| Dune"_s, u"|EN| Dune"_s));
    EXPECT_FALSE(shareNeedsConfirming(u"|FR| Dune"_s, u"Dune"_s));
}

TEST(ShareResolver, TheSharedCategoryComesFirst) {
    ResolverFixture f;
    // The films are chosen as traps: 502 carries an id that a share will name under another title,
    // 504 has the right title in another category, and 505 matches fully but is adult.
    f.catalogue->films = {film(u"501"_s, u"Dune (2021)"_s, u"7"_s), film(u"502"_s, u"Dune Messiah"_s, u"7"_s),
                          film(u"503"_s, u"|EN| Arrival"_s, u"7"_s), film(u"504"_s, u"Arrival"_s, u"8"_s),
                          film(u"505"_s, u"[X] Dune Nights"_s, u"7"_s)};
    f.catalogue->channels = {channelIn(u"31"_s, u"News 24"_s, u"3"_s), channelIn(u"32"_s, u"Music Box"_s, u"3"_s)};
    struct Case {
        const char* what;
        QString kind;
        QString title;
        QString refId;
        QString category;
        QString found;
    };
    const Case cases[] = {
        {"the same id and title", u"movie"_s, u"Dune (2021)"_s, u"501"_s, u"7"_s, u"film 501"_s},
        {"the same id on another title: the title decides", u"movie"_s, u"Dune (2021)"_s, u"502"_s, u"7"_s,
         u"film 501"_s},
        {"the same stream id", u"channel"_s, u"News 24"_s, u"31"_s, u"3"_s, u"channel 31"_s},
        {"a French share, the English copy: vetoed", u"movie"_s, u"|FR| Arrival"_s, {}, u"7"_s, u"none"_s},
        {"an untagged share takes the tagged copy", u"movie"_s, u"Arrival"_s, {}, u"7"_s, u"film 503"_s},
        {"adult titles stay hidden", u"movie"_s, u"[X] Dune Nights"_s, u"505"_s, u"7"_s, u"none"_s},
    };
    // Nothing was indexed for this fixture, so the hits here come from the category listing, and
    // "none" means that no later step turned up a match either.
    for (const Case& c : cases)
        EXPECT_EQ(f.idOf(f.resolve(c.kind, c.title, c.refId, {{u"categoryId"_s, c.category}})), c.found) << c.what;

    // A category the receiver hid is skipped; the search still runs.
    ResolverFixture g;
    g.catalogue->films = f.catalogue->films;
    g.fx.prefs->setValue(hiddenSetKey(kHiddenVodCategories, u"p1"_s), QJsonArray{u"7"_s});
    // Film 601 exists in the index and not in the catalogue, so finding it proves that the search
    // ran. Film 501 matches by both id and title, and would have won had category 7 been read.
    g.index(u"p1"_s, QList<Movie>{film(u"601"_s, u"Dune (2021)"_s, u"9"_s)});
    EXPECT_EQ(g.idOf(g.resolve(u"movie"_s, u"Dune (2021)"_s, u"501"_s, {{u"categoryId"_s, u"7"_s}})), u"film 601"_s);
    EXPECT_EQ(g.catalogue->calls.value(u"films:7"_s), 0) << "the hidden category is never loaded";
}

TEST(ShareResolver, TheIndexFindsRenamedTitlesAndTheirCopies) {
    ResolverFixture f;
    // "Dune 2" must not pass as a copy of "Dune (2021)", and films 4 and 5 share the id 949 under
    // titles that differ from the one searched for.
    f.index(u"p1"_s, QList<Movie>{film(u"1"_s, u"Dune (2021)"_s, u"4"_s), film(u"2"_s, u"Dune"_s, u"4"_s),
                                  film(u"3"_s, u"Dune 2"_s, u"4"_s), film(u"4"_s, u"Heat Wave Special"_s, u"4"_s, 949),
                                  film(u"5"_s, u"Heat Wave Live"_s, u"5"_s, 949)});
    f.index(u"p1"_s, QList<Series>{show(u"70"_s, u"Dark"_s, u"2"_s)});
    // Only the title and the tmdb id are passed on, so neither a reference id nor a category can
    // help the match.
    auto candidates = [&](const QString& title, QVariantMap extra = {}) {
        QStringList ids;
        const QList<Movie> found = await(shareMovieCandidates(
            &f.fx.container, ShareLookup{title, {}, std::nullopt, shareTmdbOf(extra), std::nullopt}));
        for (const Movie& m : found) ids.append(m.streamId());
        return ids;
    };
    EXPECT_EQ(candidates(u"|EN| Dune (2021)"_s), (QStringList{u"1"_s, u"2"_s}))
        << "the tag-less text finds it; the copy without the year follows, the sequel does not";
    // The expected film is taken from the search's own order, so the test holds whichever of the
    // two it ranks first.
    const QList<Movie> heat = f.settled(catalogMovieSearchProvider, u"Heat Wave"_s);
    ASSERT_EQ(heat.size(), 2);
    EXPECT_EQ(candidates(u"Heat Wave"_s, {{u"tmdb"_s, 949}}), QStringList{heat.first().streamId()})
        << "two films carry the id and neither title matches: the first";
    EXPECT_TRUE(candidates(u"Heat Wave"_s).isEmpty()) << "without the id nothing matches the title";
    // The id 999 belongs to no series here, so the match rests on the title once its tag is
    // removed.
    EXPECT_EQ(f.idOf(f.resolve(u"series"_s, u"|DE| Dark"_s, u"999"_s)), u"series 70"_s);
}

TEST(ShareResolver, ChannelsNeverOfferWhatTheReceiverHid) {
    ResolverFixture f;
    f.index(u"p1"_s, QList<LiveChannel>{channelIn(u"10"_s, u"UK: BBC One HD"_s, u"1"_s),
                                        channelIn(u"11"_s, u"BBC One SD"_s, u"1"_s),
                                        channelIn(u"12"_s, u"Film Zone"_s, u"2"_s)});
    // Channel 10 is the better trap: the share names its very id. Channel 11, the other copy of
    // "BBC One", stays visible and must be offered in its place.
    f.fx.prefs->setValue(hiddenSetKey(kHiddenChannels, u"p1"_s), QJsonArray{u"10"_s, u"12"_s});
    const auto candidates = [&](const QString& title, const QString& refId) {
        QStringList ids;
        for (const LiveChannel& c :
             await(shareChannelCandidates(&f.fx.container, ShareLookup{title, refId, {}, {}, {}})))
            ids.append(c.streamId());
        return ids;
    };
    EXPECT_EQ(candidates(u"BBC One"_s, u"10"_s), QStringList{u"11"_s});
    EXPECT_TRUE(candidates(u"Sky Film Zone"_s, u"12"_s).isEmpty()) << "not even under the shared stream id";
    // The full look-up must respect the hidden set as well, not just the candidate list it is
    // checked against above.
    EXPECT_EQ(f.idOf(f.resolve(u"channel"_s, u"BBC One"_s, u"10"_s)), u"channel 11"_s);
}

TEST(ShareResolver, NothingFoundIsNoneAndAnUnresolvedChannel) {
    ResolverFixture f;
    f.index(u"p1"_s, QList<Movie>{film(u"1"_s, u"Heat"_s)});
    EXPECT_EQ(f.idOf(f.resolve(u"movie"_s, u"Nowhere Film"_s, u"9"_s)), u"none"_s);
    EXPECT_EQ(f.idOf(f.resolve(u"channel"_s, u"Nowhere TV"_s, u"9"_s)), u"none"_s);
    // Taken after two real look-ups, so the comparison below shows that the blank title added no
    // search to the count.
    const int searched = f.searches();
    EXPECT_EQ(f.idOf(f.resolve(u"movie"_s, u"   "_s, u"9"_s)), u"none"_s);
    EXPECT_EQ(f.searches(), searched) << "a blank title is no look-up";
    // Where the plain resolve gives none, this call gives a placeholder named after the trimmed
    // title, so the share can still be listed.
    const std::optional<LiveChannel> placeholder = await(
        lookUpSharedChannel(&f.fx.container, u" Nowhere TV "_s, u"9"_s));
    ASSERT_TRUE(placeholder);
    EXPECT_EQ(placeholder->streamId(), u"unresolved:Nowhere TV"_s);
}

TEST(ShareResolver, ALookUpOverItsBudgetFindsNothing) {
    ScopedFakeClock clock;
    ResolverFixture f;
    // The repository does not arrive, so a look-up that needs the shared category hangs and only
    // the budget can end it.
    f.fx.container.overrideWith(contentRepoForActivePlaylistProvider,
                                [](std::shared_ptr<Ref>) -> QCoro::Task<std::shared_ptr<ContentRepository>> {
                                    OneShot never;
                                    co_await never;
                                    co_return std::shared_ptr<ContentRepository>{};
                                });
    // The outer optional tells whether the look-up has ended and the inner one what it found. A
    // single optional could not tell "still running" from "found nothing".
    std::optional<std::optional<LocalShareMatch>> out;
    // The coroutine writes to out through this lambda's captures, so both the lambda and the
    // returned task must stay alive until the wait below is over.
    auto task = [&]() -> QCoro::Task<> {
        auto resolving = resolveSharedItemLocally(&f.fx.container, u"movie"_s, u"Dune"_s, {},
                                                  QVariantMap{{u"categoryId"_s, u"7"_s}});
        out = co_await std::move(resolving);
    };
    auto running = task();
    clock->advance(kShareResolveBudgetMs - 1);
    // Gives a timer that was due too early the chance to fire; without this the check that follows
    // would pass even with a shorter budget.
    QCoreApplication::processEvents();
    EXPECT_FALSE(out.has_value()) << "still within its budget";
    // This last millisecond brings the elapsed time to exactly the budget, which already counts as
    // spent.
    clock->advance(1);
    ASSERT_TRUE(waitUntil([&] { return out.has_value(); }));
    EXPECT_EQ(*out, std::nullopt);
}
