// The Home belts that read other subsystems' cells, on the page state: the watch list fills from
// what the hero's and the detail pages' My List buttons store (films first, then series) and
// empties as entries are removed; the cinema belt carries the related-titles attribution beside
// its title; a short clip opens in the browser once the embedded player is known not to run, and
// in the reel while it may; the belts' titles and the Free Hub slide follow the language; a shared
// film without a logo takes its playlist's poster and opening a share hands it to the share road.
#include "features/home/HomeScreenState.h"

#include "core/YoutubeLinks.h"
#include "core/i18n/LocaleController.h"
#include "fakes/FakeContentRepository.h"
#include "state/StateTestUtil.h"
#include "state/app/ContentCells.h"
#include "state/hidden/HiddenContent.h"
#include "state/home/CinemaHeroes.h"
#include "state/home/ShortClipCells.h"
#include "state/notifications/NotificationBadge.h"
#include "state/playback/Favourites.h"
#include "state/search/TitleLookup.h"
#include "state/shares/ShareCells.h"
#include "state/vod/CatalogueSeams.h"
#include "support/Async.h"

#include <gtest/gtest.h>

using namespace tarvo;
using namespace tarvo::features::home;
using namespace Qt::StringLiterals;
using tarvo::test::waitUntil;

namespace {

// Each test starts with one playlist row, "p", and a fake repository behind the active-playlist
// provider. The tests add their own overrides and build the page state in their own body, so the
// page is gone before the container it was given a pointer to.
struct HomeBelts : ::testing::Test {
    HomeBelts() {
        f.setPlaylists({test::playlistRow(u"p"_s, true)});
        repo = std::make_shared<test::FakeContentRepository>();
        // The lambda copies the shared pointer, so the provider and the fixture hold the same
        // fake. A test can still fill it through repo after this override is set, as the shares
        // test does.
        f.container.overrideWith(
            state::contentRepoForActivePlaylistProvider,
            [r = repo](std::shared_ptr<state::Ref>) -> QCoro::Task<std::shared_ptr<ContentRepository>> {
                co_return r;
            });
    }
    // The launcher and the player's probe result are set through free functions, outside the
    // container, so they outlive a fixture. Left in place, the launcher would keep a reference to
    // a list that ended with its test.
    ~HomeBelts() override {
        setYoutubeLauncher(nullptr);
        resetYoutubeLinksForTest();
    }
    // Gives a pointer into the page's own rows, or null when the belt has no row. Since the rows
    // change as cells load, ask again after each wait instead of keeping the pointer.
    [[nodiscard]] const HomePageRow* row(const HomeScreenState& home, const QString& beltId) const {
        for (const auto& r : home.pageRows())
            if (r.beltId == beltId) return &r;
        return nullptr;
    }
    [[nodiscard]] static QStringList cardTitles(HomeScreenState& home, const QString& beltId) {
        QStringList out;
        auto* cards = home.cards(beltId);
        // roleNames() maps numbers to names, so key() searches it backwards. An unknown name gives
        // 0, which is Qt::DisplayRole, so a renamed role shows up as wrong titles and not as an
        // error here.
        const int role = cards->roleNames().key("title");
        for (int i = 0; i < cards->rowCount(); ++i) out << cards->index(i).data(role).toString();
        return out;
    }
    // A position past the last card gives an invalid index and so an empty string, the same as a
    // card without a poster. Check the row count first where an empty poster is the expected
    // result.
    [[nodiscard]] static QString cardPoster(HomeScreenState& home, const QString& beltId, int i) {
        auto* cards = home.cards(beltId);
        return cards->index(i).data(cards->roleNames().key("poster")).toString();
    }
    // Empties the set of hidden belts, so no belt is left out because of it. The cell hands out
    // the notifier as const while clear() changes it, hence the cast.
    void showEveryBelt() {
        auto& hidden = f.container.cell(state::hiddenHomeBeltsProvider).get();
        const_cast<state::HiddenSetNotifier&>(hidden).clear();
    }

    test::StateFixture f;
    std::shared_ptr<test::FakeContentRepository> repo;
};

// The content type decides where an entry lands: watchlist_movie and watchlist_series reach My
// List, a plain movie does not. The image name comes from the id, so "m1" gives m1.jpg, which the
// poster check relies on.
state::FavouriteToggle listed(const QString& type, const QString& id, const QString& title) {
    return {.contentType = type,
            .contentId = id,
            .playlistId = u"p"_s,
            .title = title,
            .imageUrl = u"http://127.0.0.1:9/"_s + id + u".jpg"_s,
            .year = u"2020"_s};
}

} // namespace

TEST_F(HomeBelts, MyListFillsFromTheStoredEntriesFilmsFirstAndFollowsRemovals) {
    // The page exists before anything is stored, so the belt has to follow later changes and
    // cannot pass by reading the store once at the start.
    HomeScreenState home(&f.container, nullptr);
    // A toggle answers true when it adds the entry and false when it takes it away. The series is
    // stored before the film, so a belt that kept the order of adding would show Harbour first and
    // fail.
    EXPECT_TRUE(test::await(state::toggleFavourite(f.container, listed(u"watchlist_series"_s, u"s1"_s, u"Harbour"_s))));
    EXPECT_TRUE(test::await(state::toggleFavourite(f.container, listed(u"watchlist_movie"_s, u"m1"_s, u"Quiet"_s))));
    // A plain favourite is not on the list.
    EXPECT_TRUE(test::await(state::toggleFavourite(f.container, listed(u"movie"_s, u"m2"_s, u"Loud"_s))));
    ASSERT_TRUE(waitUntil(
        [&] {
            return cardTitles(home, u"watchlist"_s) == QStringList{u"Quiet"_s, u"Harbour"_s};
        },
        5'000))
        << cardTitles(home, u"watchlist"_s).join(u',').toStdString();
    const HomePageRow* belt = row(home, u"watchlist"_s);
    ASSERT_NE(belt, nullptr);
    EXPECT_EQ(belt->title, u"My List"_s);
    // What a card opens is the stored title on its playlist, with its snapshot.
    const auto film = home.titleAt(u"watchlist"_s, 0);
    // The assert stops the test before the lines below look into an absent title. Positions follow
    // the cards: 0 is the film, 1 the series.
    ASSERT_TRUE(film && film->movie);
    EXPECT_EQ(film->movie->streamId(), u"m1"_s);
    EXPECT_EQ(film->movie->playlistId(), u"p"_s);
    EXPECT_EQ(cardPoster(home, u"watchlist"_s, 0), u"http://127.0.0.1:9/m1.jpg"_s);
    EXPECT_TRUE(home.titleAt(u"watchlist"_s, 1)->series.has_value());

    // The same entry toggled a second time is a removal, hence the expected false.
    EXPECT_FALSE(test::await(state::toggleFavourite(f.container, listed(u"watchlist_movie"_s, u"m1"_s, u"Quiet"_s))));
    ASSERT_TRUE(waitUntil([&] { return cardTitles(home, u"watchlist"_s) == QStringList{u"Harbour"_s}; }, 5'000));
    EXPECT_FALSE(
        test::await(state::toggleFavourite(f.container, listed(u"watchlist_series"_s, u"s1"_s, u"Harbour"_s))));
    // Once the last entry is gone the whole row goes, so the page is not left with an empty belt.
    EXPECT_TRUE(waitUntil([&] { return row(home, u"watchlist"_s) == nullptr; }, 5'000));
}

TEST_F(HomeBelts, TheCinemaBeltCarriesTheAttributionBesideItsTitle) {
    f.container.overrideWith(state::cinemaRailProvider, [](std::shared_ptr<state::Ref>) -> QCoro::Task<QList<Movie>> {
        Movie::Data d;
        d.streamId = u"c1"_s;
        d.name = u"Now Showing"_s;
        d.playlistId = u"p"_s;
        co_return QList<Movie>{Movie(d)};
    });
    HomeScreenState home(&f.container, nullptr);
    ASSERT_TRUE(waitUntil([&] { return row(home, u"cinema"_s) != nullptr; }, 5'000));
    EXPECT_EQ(row(home, u"cinema"_s)->title, u"What's On at the Movies"_s);
    EXPECT_TRUE(row(home, u"cinema"_s)->note.isEmpty());
    // Set after the row is already there, so the note must reach an existing belt. The spaces at
    // both ends are deliberate: the note is expected without them.
    f.container.set(state::wikipediaAttributionProvider, u" Summaries from Wikipedia (CC BY-SA) "_s);
    EXPECT_TRUE(waitUntil(
        [&] {
            // The row is tested for null first because this is polled while the page updates. A
            // moment without the row then counts as "not yet".
            return row(home, u"cinema"_s) && row(home, u"cinema"_s)->note == u"Summaries from Wikipedia (CC BY-SA)"_s;
        },
        5'000));
}

TEST_F(HomeBelts, BeltTitlesAndTheFreeHubSlideFollowTheLanguage) {
    f.container.overrideWith(state::cinemaRailProvider, [](std::shared_ptr<state::Ref>) -> QCoro::Task<QList<Movie>> {
        Movie::Data d;
        d.streamId = u"c1"_s;
        d.name = u"Now Showing"_s;
        d.playlistId = u"p"_s;
        co_return QList<Movie>{Movie(d)};
    });
    HomeScreenState home(&f.container, nullptr);
    // Searches the slides anew on each call, so it sees a title changed since the last one.
    // Without a hub slide it gives an empty string, which matches neither expected title.
    const auto hubTitle = [&] {
        for (const auto& slide : home.hero()->rows())
            if (slide.kind == HeroKind::hub) return slide.title;
        return QString();
    };
    ASSERT_TRUE(waitUntil([&] { return row(home, u"cinema"_s) != nullptr; }, 5'000));
    EXPECT_EQ(hubTitle(), u"TarvoTV Free Hub"_s);

    // The locale controller is one instance for the whole process, so a language left set would
    // reach later tests. The destructor also runs when a test returns early, and it runs before
    // the page's, as the guard is declared later.
    struct EnglishAgain {
        ~EnglishAgain() { i18n::LocaleController::instance().setLanguage(QString()); }
    } english;
    i18n::LocaleController::instance().setLanguage(u"de"_s);
    EXPECT_TRUE(waitUntil(
        [&] { return row(home, u"cinema"_s) && row(home, u"cinema"_s)->title == u"Aktuell im Kino"_s; }, 5'000));
    EXPECT_TRUE(waitUntil([&] { return hubTitle() == u"TarvoTV Gratis-Hub"_s; }, 5'000)) << hubTitle().toStdString();
}

TEST_F(HomeBelts, AShortClipOpensInTheBrowserWhenTheEmbeddedPlayerCannotRun) {
    f.container.overrideWith(
        state::trendingShortsProvider, [](std::shared_ptr<state::Ref>) -> QCoro::Task<QList<ShortClip>> {
            co_return QList<ShortClip>{{u"shortAAAA01"_s, u"One"_s, {}}, {u"shortBBBB02"_s, u"Two"_s, {}}};
        });
    int reels = 0;
    // Stands in for opening the reel and only counts the calls; the clips and the start position
    // it is handed are not checked.
    f.container.overrideValue(state::openShortsProvider,
                              state::OpenShorts([&reels](QList<ShortClip>, int) -> QCoro::Task<> {
                                  ++reels;
                                  co_return;
                              }));
    QList<QUrl> opened;
    setYoutubeLauncher([&opened](QUrl url) -> QCoro::Task<bool> {
        opened << url;
        co_return true;
    });
    showEveryBelt();
    // Exactly one way is taken in each case: either no reel and one link, or one reel and no link.
    struct Case {
        const char* name;
        bool webViewRuns;
        int reels;
        QStringList browsed;
    };
    // Card 1 is the second clip, so the expected link ends in shortBBBB02. With a single clip, or
    // with card 0, a page that ignored the position would pass too.
    for (const Case& c : {Case{"the web view fails", false, 0, {u"https://www.youtube.com/watch?v=shortBBBB02"_s}},
                          Case{"the web view runs", true, 1, {}}}) {
        SCOPED_TRACE(c.name);
        // The probe result is shared by the whole process, so the failure recorded in the first
        // case must be cleared before the second records a working player. The outcome is recorded
        // before the page is built and the card opened.
        resetYoutubeLinksForTest();
        setYoutubeLauncher([&opened](QUrl url) -> QCoro::Task<bool> {
            opened << url;
            co_return true;
        });
        if (c.webViewRuns) recordYoutubeWebViewProbe(true);
        else recordYoutubeWebViewFailure();
        reels = 0;
        opened.clear();
        HomeScreenState home(&f.container, nullptr);
        ASSERT_TRUE(waitUntil([&] { return row(home, u"shorts"_s) != nullptr; }, 5'000));
        home.openCard(u"shorts"_s, 1);
        // Waiting on the sum lets either way end the wait. A clip that goes the wrong way then
        // fails on the counts below, not on a timeout.
        ASSERT_TRUE(waitUntil([&] { return reels + opened.size() > 0; }, 5'000));
        EXPECT_EQ(reels, c.reels);
        QStringList browsed;
        for (const auto& u : opened) browsed << u.toString();
        EXPECT_EQ(browsed, c.browsed);
    }
}

TEST_F(HomeBelts, ASharedFilmWithoutALogoShowsItsPlaylistPosterAndOpensThroughTheShareRoad) {
    Movie::Data d;
    d.streamId = u"m7"_s;
    d.name = u"Quiet Summer"_s;
    d.poster = u"http://127.0.0.1:9/quiet.jpg"_s;
    // The key is the referenceId of the first share. That share has no logo, so this entry is
    // where its poster has to come from.
    repo->movieInfos.insert(u"m7"_s, Movie(d));
    auto share = [](qint64 id, const QString& kind, const QString& ref, const QString& title, const QString& logo) {
        state::SharedItem item;
        item.id = id;
        item.kind = kind;
        item.referenceId = ref;
        item.title = title;
        item.logo = logo;
        item.fromName = u"Ana"_s;
        return item;
    };
    // The three shares cover the three cases: a film without a logo, a channel without one, and a
    // series that brings its own.
    f.container.overrideWith(
        state::shareInboxProvider, [share](std::shared_ptr<state::Ref>) -> QCoro::Task<state::ShareInbox> {
            co_return state::ShareInbox{{share(1, u"movie"_s, u"m7"_s, u"Quiet Summer"_s, {}),
                                         share(2, u"channel"_s, u"ch9"_s, u"News Nine"_s, {}),
                                         share(3, u"series"_s, u"s4"_s, u"Harbour"_s, u"http://127.0.0.1:9/own.jpg"_s)},
                                        3};
        });
    QList<state::SharedItem> openedShares;
    // Records the item instead of opening it, so the test can tell which share the card handed
    // over.
    f.container.overrideValue(state::openSharedItemProvider,
                              state::OpenSharedItem([&openedShares](QObject*, state::SharedItem item) -> QCoro::Task<> {
                                  openedShares << item;
                                  co_return;
                              }));
    showEveryBelt();
    HomeScreenState home(&f.container, nullptr);
    // All three cards must exist before the posters are read, or the channel's empty poster below
    // could pass for a card that is missing.
    ASSERT_TRUE(waitUntil([&] { return row(home, u"shared"_s) && home.cards(u"shared"_s)->rowCount() == 3; }, 5'000));
    // This poster is waited for because it is not in the share: it is looked up in the repository
    // and can arrive after the cards.
    EXPECT_TRUE(waitUntil([&] { return cardPoster(home, u"shared"_s, 0) == u"http://127.0.0.1:9/quiet.jpg"_s; }, 5'000))
        << cardPoster(home, u"shared"_s, 0).toStdString();
    EXPECT_TRUE(cardPoster(home, u"shared"_s, 1).isEmpty()); // a channel keeps its placeholder
    EXPECT_EQ(cardPoster(home, u"shared"_s, 2), u"http://127.0.0.1:9/own.jpg"_s);
    // Card 2 is the third share, so s4 below shows that the position leads to the right item.
    home.openCard(u"shared"_s, 2);
    ASSERT_TRUE(waitUntil([&] { return openedShares.size() == 1; }, 5'000));
    EXPECT_EQ(openedShares.front().referenceId, u"s4"_s);
}
