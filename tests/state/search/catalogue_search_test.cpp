// The single-list searches: index-only title look-ups, the tabs' results judged per playlist line,
// and the live tab's channel search without channels hidden on their own line.

#include "state/search/CatalogueSearch.h"

#include "state/OtherPlaylistPanel.h"
#include "state/hidden/HiddenKeys.h"
#include "state/scope/Scopes.h"
#include "state/search/SearchTestUtil.h"
#include "support/FakeClock.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QJsonArray>

using namespace tarvo;
using namespace tarvo::state;
using namespace tarvo::test;
using namespace Qt::Literals::StringLiterals;

namespace {

template <typename T>
QStringList csNames(const QList<T>& items) {
    QStringList out;
    for (const T& item : items) out.append(item.name());
    out.sort();
    return out;
}

TEST(CatalogueSearch, TitleLookupsReadTheIndexOnlyAndTakeTheTextLiterally) {
    SearchFixture f;
    f.setProfile(false);
    EXPECT_TRUE(f.settled(catalogMovieSearchProvider, u"wolf"_s).isEmpty()) << "no complete index yet";
    const auto streamCalls = [&] {
        int n = 0;
        for (auto it = f.repo->calls.cbegin(); it != f.repo->calls.cend(); ++it)
            if (it.key().startsWith(u"streams"_s)) n += it.value();
        return n;
    };
    EXPECT_EQ(streamCalls(), 0) << "a look-up never asks the provider for titles";

    f.index(u"p1"_s, QList<Movie>{filmIn(u"1"_s, u"100% Wolf"_s), filmIn(u"2"_s, u"1000 Wolves"_s),
                                  filmIn(u"3"_s, u"Wolf_Pack"_s), filmIn(u"4"_s, u"WolfXPack"_s),
                                  filmIn(u"5"_s, u"Back\\slash Wolf"_s)});
    const struct {
        QString query;
        QStringList names;
    } cases[] = {
        {u"100%"_s, {u"100% Wolf"_s}},
        {u"f_p"_s, {u"Wolf_Pack"_s}},
        {u"k\\s"_s, {u"Back\\slash Wolf"_s}},
        {u"  WOLF "_s, {u"100% Wolf"_s, u"Back\\slash Wolf"_s, u"WolfXPack"_s, u"Wolf_Pack"_s}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(csNames(f.settled(catalogMovieSearchProvider, c.query)), c.names) << c.query.toStdString();
    EXPECT_EQ(streamCalls(), 0);
}

TEST(CatalogueSearch, TitleLookupsLeaveOutHiddenAndAdultTitles) {
    SearchFixture f;
    f.repo->seriesCats = {Category(u"1"_s, u"Drama"_s), Category(u"9"_s, u"XXX Night"_s)};
    f.fx.prefs->setValue(hiddenSetKey(kHiddenSeriesCategories, u"p1"_s), QJsonArray{u"7"_s});
    Series::Data shown{.seriesId = u"1"_s, .name = u"Dark"_s, .categoryId = u"1"_s};
    Series::Data adult{.seriesId = u"2"_s, .name = u"Dark Nights"_s, .categoryId = u"9"_s};
    Series::Data hidden{.seriesId = u"3"_s, .name = u"Dark Matter"_s, .categoryId = u"7"_s};
    f.index(u"p1"_s, QList<Series>{Series(shown), Series(adult), Series(hidden)});
    f.setProfile(true);
    EXPECT_EQ(csNames(f.settled(catalogSeriesSearchProvider, u"dark"_s)), QStringList{u"Dark"_s});
    f.setProfile(false);
    markAdultUnlocked(f.fx.container);
    EXPECT_EQ(csNames(f.settled(catalogSeriesSearchProvider, u"dark"_s)), (QStringList{u"Dark"_s, u"Dark Nights"_s}));
}

// The active p1 (fake catalogue) and p2 on a panel whose film category "101" is adult there only.
struct CsTwoLines : SearchFixture {
    OtherPlaylistPanel other{*this};
    CsTwoLines() {
        other.panel.addFault(
            "get_vod_categories",
            PanelFault::withBody(R"([{"category_id":"101","category_name":"Adults XXX","parent_id":0},)"
                                 R"({"category_id":"102","category_name":"Comedy","parent_id":0}])"));
        repo->vod = {Category(u"101"_s, u"Cinema"_s)};
        index(u"p1"_s, QList<Movie>{filmIn(u"1"_s, u"Heat"_s, u"101"_s)});
        index(u"p2"_s,
              QList<Movie>{filmIn(u"21"_s, u"Heat Night"_s, u"101"_s), filmIn(u"22"_s, u"Heat Wave"_s, u"102"_s)});
        fx.container.set(vodScopeProvider, Scope(kAllPlaylists));
        fx.container.set(searchScopeProvider, Scope(kAllPlaylists));
    }
};

TEST(CatalogueSearch, TabResultsJudgeEachFilmByItsOwnLine) {
    ScopedFakeClock clock;
    CsTwoLines f;
    f.setProfile(false);
    f.fx.container.set(movieTabQueryProvider, u" HEAT"_s);
    auto& c = f.fx.container;
    const auto settledNames = [&] {
        // The loopback panel answers in real time while the queues pace and time out on the fake
        // clock. Let fake time run at a fixed multiple of real time: fast enough for the pacing,
        // yet a slow answer on a loaded machine stays well inside the per-line adult look-up's
        // limit (a line whose adult ids are unknown rightly hides all its films).
        QElapsedTimer real;
        real.start();
        qint64 lastMs = 0;
        EXPECT_TRUE(waitUntil(
            [&] {
                const qint64 now = real.elapsed();
                clock->advance(std::min<qint64>(100, (now - lastMs) * 20));
                lastMs = now;
                QCoreApplication::processEvents();
                return !c.read(catalogMovieResultsProvider).isLoading();
            },
            20'000));
        const auto* v = c.read(catalogMovieResultsProvider).value();
        return v ? csNames(*v) : QStringList{u"<error>"_s};
    };
    EXPECT_EQ(settledNames(), (QStringList{u"Heat"_s, u"Heat Wave"_s}))
        << "category 101 is adult on p2 only: the active line's film in it stays";
    markAdultUnlocked(c);
    EXPECT_EQ(settledNames(), (QStringList{u"Heat"_s, u"Heat Night"_s, u"Heat Wave"_s}));
    EXPECT_EQ(f.repo->calls.value(u"streams:101"_s), 0) << "both indexes are complete: nothing is scanned";
}

TEST(CatalogueSearch, VisibleChannelSearchHidesByTheChannelsOwnLine) {
    CsTwoLines f;
    f.setProfile(false);
    f.index(u"p1"_s,
            QList<LiveChannel>{channelIn(u"1"_s, u"News One"_s, u"4"_s), channelIn(u"2"_s, u"News Two"_s, u"5"_s),
                               channelIn(u"3"_s, u"=== NEWS ==="_s, u"4"_s)});
    f.index(u"p2"_s,
            QList<LiveChannel>{channelIn(u"1"_s, u"News Far"_s, u"4"_s), channelIn(u"8"_s, u"News Gone"_s, u"6"_s)});
    f.fx.prefs->setValue(hiddenSetKey(kHiddenLiveCategories, u"p2"_s), QJsonArray{u"6"_s});
    f.fx.prefs->setValue(hiddenSetKey(kHiddenChannels, u"p1"_s), QJsonArray{u"2"_s});
    EXPECT_EQ(csNames(f.settled(visibleLiveSearchProvider, u"news"_s)), (QStringList{u"News Far"_s, u"News One"_s}));
    EXPECT_EQ(csNames(f.settled(catalogLiveSearchProvider, u"news"_s)).size(), 5) << "the look-up itself hides nothing";
}

TEST(CatalogueSearch, HiddenLiveOnOwnLineTable) {
    HiddenByPlaylist channels;
    channels.byPlaylist[u"p2"_s] = {u"9"_s};
    HiddenByPlaylist categories;
    categories.byPlaylist[u"p2"_s] = {u"c2"_s};
    const QList<LiveChannel> in{
        channelIn(u"9"_s, u"a"_s, u"c1"_s, u"p2"_s), // hidden channel of p2
        channelIn(u"9"_s, u"b"_s, u"c1"_s, u"p1"_s), // same id on the active line: shown
        channelIn(u"3"_s, u"c"_s, u"c2"_s, u"p2"_s), // hidden category of p2
        channelIn(u"3"_s, u"d"_s, u"c2"_s),          // no playlist: the active sets decide
        channelIn(u"4"_s, u"e"_s, u"c3"_s),          // active hidden category
        channelIn(u"5"_s, u"f"_s),                   // active hidden channel
    };
    const auto kept = applyHiddenLiveOnOwnLine(in, {u"5"_s}, {u"c3"_s}, u"p1"_s, channels, categories);
    EXPECT_EQ(csNames(kept), (QStringList{u"b"_s, u"d"_s}));
}

} // namespace
