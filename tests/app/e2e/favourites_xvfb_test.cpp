// A favourite made where the user makes it reaches every list that shows favourites, in the
// program as it runs (real cells over the real database, the panel on loopback): the live
// preview's heart puts the channel into the live tab's favourites and the favourites rows at
// once, and takes it out of them again; a film, a series and a watch-list entry stored as the
// title pages store them appear in Home's My List and the Movies and Series tabs' favourites, and
// leave them when removed.
#include "app/AppRootFixture.h"
#include "features/films/VodTabState.h"
#include "features/home/HomeScreenState.h"
#include "features/live/LiveScreenState.h"
#include "state/app/ContentCells.h"
#include "state/favourites/FavouriteCells.h"
#include "state/live/LiveListSeams.h"
#include "state/playback/Favourites.h"

#include <QGuiApplication>

#include <algorithm>

using namespace tarvo;
using namespace tarvo::test;
using tarvo::features::home::HomeScreenState;
using tarvo::ui::LiveScreenState;
using tarvo::ui::VodTabState;

namespace {

class FavouritesOnScreen : public AppRootFixture {
protected:
    FavouritesOnScreen() {
        drive.shotPrefix = u"favourites_"_s;
        drive.keyWait = 80;
        drive.clickWait = 120;
        drive.walkItemTree = true;
    }
    void SetUp() override {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            GTEST_SKIP() << "needs an X display; ctest runs this under xvfb-run";
        AppRootFixture::SetUp();
    }
    void reachTab(const QString& navTab) {
        if (!moveTo(navTab, Qt::Key_Left, 8)) {
            ASSERT_TRUE(moveTo(navTab, Qt::Key_Right, 8)) << navTab.toStdString();
        }
        press(Qt::Key_Return);
    }
    [[nodiscard]] LiveScreenState* live() const {
        QQuickItem* screen = item(u"tabPage1"_s);
        return screen ? screen->findChild<LiveScreenState*>() : nullptr;
    }
    [[nodiscard]] VodTabState* vodTab(const char* screen) const {
        QQuickItem* s = item(QString::fromLatin1(screen));
        return s ? s->property("tab").value<VodTabState*>() : nullptr;
    }
    [[nodiscard]] HomeScreenState* home() const {
        QQuickItem* s = item(u"tabPage0"_s);
        return s ? s->property("home").value<HomeScreenState*>() : nullptr;
    }
    static QStringList column(QAbstractItemModel* model, const char* role) {
        QStringList out;
        if (!model) return out;
        const int r = model->roleNames().key(role, -1);
        for (int i = 0; i < model->rowCount(); ++i) out << model->data(model->index(i, 0), r).toString();
        return out;
    }
    // The favourites rows of one kind as "playlist/content id".
    QStringList storedRows(const QString& type) {
        const auto* rows = cells().read(state::favouriteRowsProvider, type).value();
        QStringList out;
        if (rows)
            for (const auto& r : *rows) out << r.playlistId + u'/' + r.contentId;
        return out;
    }
};

TEST_F(FavouritesOnScreen, ThePreviewsHeartPutsAChannelIntoTheLiveFavouritesAndTakesItOut) {
    openWithPanel();
    reachTab(u"navTab1"_s);
    ASSERT_TRUE(waitUntil([&] { return live() && live()->channelModel()->rowCount() > 0; }, 20'000));
    const QString firstRow = column(live()->channelModel(), "rowId").value(0);
    ASSERT_TRUE(shows(u"liveRow_"_s + firstRow, 3'000));
    click(item(u"liveRow_"_s + firstRow));
    ASSERT_TRUE(waitUntil([&] { return live()->previewChannel().has_value(); }, 10'000)) << "nothing previewed";
    const LiveChannel channel = *live()->previewChannel();
    const QString key = channel.playlistId().value_or(QString()) + u'/' + channel.streamId();

    ASSERT_TRUE(shows(u"livePreviewFavourite"_s, 10'000));
    click(u"livePreviewFavourite"_s);
    EXPECT_TRUE(waitUntil([&] { return storedRows(u"channel"_s) == QStringList{key}; }, 5'000))
        << storedRows(u"channel"_s).join(u' ').toStdString();
    const auto favouriteIds = [&] {
        QStringList ids;
        if (const auto* list = cells().read(state::favouriteChannelsProvider).value())
            for (const LiveChannel& ch : *list) ids << ch.playlistId().value_or(QString()) + u'/' + ch.streamId();
        return ids;
    };
    EXPECT_TRUE(waitUntil([&] { return favouriteIds() == QStringList{key}; }, 5'000));
    // The live tab's favourites entry lists it.
    click(u"rail:favourites"_s);
    EXPECT_TRUE(waitUntil([&] { return live()->channelModel()->rowCount() == 1; }, 5'000))
        << live()->channelModel()->rowCount();
    shot(u"live_favourites"_s);

    // The heart again: gone from the rows, the list and the tab.
    ASSERT_TRUE(shows(u"livePreviewFavourite"_s, 5'000));
    click(u"livePreviewFavourite"_s);
    EXPECT_TRUE(waitUntil([&] { return storedRows(u"channel"_s).isEmpty(); }, 5'000));
    EXPECT_TRUE(waitUntil([&] { return favouriteIds().isEmpty(); }, 5'000));
    EXPECT_TRUE(waitUntil([&] { return live()->channelModel()->rowCount() == 0; }, 5'000))
        << live()->channelModel()->rowCount();
}

TEST_F(FavouritesOnScreen, TitlesMarkedOnTheirPagesReachTheTabsFavouritesAndHomesMyList) {
    openWithPanel();
    auto& catalogue = cells().cell(state::contentRepoForActivePlaylistProvider);
    ASSERT_TRUE(waitUntil([&] { return catalogue.get().value() && *catalogue.get().value(); }, 20'000));
    std::shared_ptr<ContentRepository> repo = *catalogue.get().value();
    const QList<Movie> films = await(repo->vodStreams());
    const QList<Series> shows = await(repo->series());
    ASSERT_FALSE(films.isEmpty());
    ASSERT_FALSE(shows.isEmpty());
    const QString playlist = *state::activePlaylistId(cells().read(state::activePlaylistProvider));
    const Movie film = films[0];
    const Series show = shows[0];
    // What the title pages' heart and My List buttons store.
    const auto toggle = [&](const QString& type, const QString& id, const QString& title) {
        state::FavouriteToggle item;
        item.contentType = type;
        item.contentId = id;
        item.playlistId = playlist;
        item.title = title;
        return await(state::toggleFavourite(cells(), item));
    };
    ASSERT_TRUE(toggle(u"movie"_s, film.streamId(), film.name()));
    ASSERT_TRUE(toggle(u"series"_s, show.seriesId(), show.name()));
    ASSERT_TRUE(toggle(u"watchlist_movie"_s, film.streamId(), film.name()));

    // Home's My List.
    ASSERT_TRUE(waitUntil([&] { return home() != nullptr; }, 10'000));
    const auto myList = [&] { return column(home()->cards(u"watchlist"_s), "title"); };
    EXPECT_TRUE(waitUntil([&] { return myList() == QStringList{film.name()}; }, 10'000))
        << myList().join(u',').toStdString();
    // Off the list again (Home builds its belts only while it is the tab shown).
    EXPECT_FALSE(toggle(u"watchlist_movie"_s, film.streamId(), film.name()));
    const auto myListShown = [&] {
        const auto& rows = home()->pageRows();
        return std::any_of(rows.begin(), rows.end(), [](const auto& r) { return r.beltId == u"watchlist"_s; });
    };
    EXPECT_TRUE(waitUntil([&] { return !myListShown(); }, 10'000)) << "an empty My List takes no room";

    // The Movies and the Series tabs' favourites.
    reachTab(u"navTab2"_s);
    ASSERT_TRUE(waitUntil([&] { return vodTab("tabPage2") != nullptr; }, 5'000));
    vodTab("tabPage2")->selectSection(VodTabState::Favourites);
    EXPECT_TRUE(waitUntil([&] { return vodTab("tabPage2")->tileCount() == 1; }, 10'000))
        << vodTab("tabPage2")->tileCount();
    shot(u"movies_favourites"_s);
    reachTab(u"navTab3"_s);
    ASSERT_TRUE(waitUntil([&] { return vodTab("tabPage3") != nullptr; }, 5'000));
    vodTab("tabPage3")->selectSection(VodTabState::Favourites);
    EXPECT_TRUE(waitUntil([&] { return vodTab("tabPage3")->tileCount() == 1; }, 10'000))
        << vodTab("tabPage3")->tileCount();

    // Taken off again, from the same buttons.
    EXPECT_FALSE(toggle(u"series"_s, show.seriesId(), show.name()));
    EXPECT_TRUE(waitUntil([&] { return vodTab("tabPage3")->tileCount() == 0; }, 10'000))
        << vodTab("tabPage3")->tileCount();
    EXPECT_FALSE(toggle(u"movie"_s, film.streamId(), film.name()));
    EXPECT_TRUE(waitUntil([&] { return storedRows(u"movie"_s).isEmpty(); }, 5'000));
    EXPECT_TRUE(waitUntil(
        [&] {
            const auto* list = cells().read(state::favouriteMoviesProvider).value();
            return list && list->isEmpty();
        },
        5'000));
}

} // namespace
