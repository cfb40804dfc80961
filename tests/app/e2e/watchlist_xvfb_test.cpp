// The watch-list page in the program as it runs (real cells over the real database, the panel on
// loopback): opened from the scaffold it shows the empty state while nothing is on the list; a
// film stored as its page stores it shows in a films rail, with no series rail, and Enter on its
// card opens the film's page; the back button takes a click. Pictures at 1920x1080, 1280x720
// and right-to-left.
#include "app/AppRootFixture.h"
#include "app/scaffold/MainScaffoldState.h"
#include "core/i18n/LocaleController.h"
#include "features/home/WatchlistScreenState.h"
#include "state/app/AppCells.h"
#include "state/app/ContentCells.h"
#include "state/playback/Favourites.h"

#include <QGuiApplication>

using namespace tarvo;
using namespace tarvo::test;
using tarvo::features::home::WatchlistScreenState;

namespace {

class WatchlistOnScreen : public AppRootFixture {
protected:
    WatchlistOnScreen() {
        drive.shotPrefix = u"watchlist_"_s;
        drive.keyWait = 80;
        drive.clickWait = 120;
        drive.walkItemTree = true;
    }
    void SetUp() override {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            GTEST_SKIP() << "needs an X display; ctest runs this under xvfb-run";
        AppRootFixture::SetUp();
    }
    // What the scaffold's "my list" entry does, in either layout.
    void openWatchlist() {
        auto* shell = window->findChild<app::MainScaffoldState*>(u"scaffoldState"_s);
        ASSERT_TRUE(shell);
        shell->openWatchlist();
        ASSERT_TRUE(shows(u"watchlistPage"_s, 10'000));
    }
    [[nodiscard]] WatchlistScreenState* watchlist() const {
        QQuickItem* page = item(u"watchlistPage"_s);
        return page ? page->property("watchlist").value<WatchlistScreenState*>() : nullptr;
    }
    static QStringList column(QAbstractItemModel* model, const char* role) {
        QStringList out;
        if (!model) return out;
        const int r = model->roleNames().key(role, -1);
        for (int i = 0; i < model->rowCount(); ++i) out << model->data(model->index(i, 0), r).toString();
        return out;
    }
};

TEST_F(WatchlistOnScreen, EmptyThenAFilmRailWhoseCardOpensTheFilmsPage) {
    openWithPanel();
    auto& catalogue = cells().cell(state::contentRepoForActivePlaylistProvider);
    ASSERT_TRUE(waitUntil([&] { return catalogue.get().value() && *catalogue.get().value(); }, 20'000));
    std::shared_ptr<ContentRepository> repo = *catalogue.get().value();
    const QList<Movie> films = await(repo->vodStreams());
    ASSERT_FALSE(films.isEmpty());
    const Movie film = films[0];
    const QString playlist = *state::activePlaylistId(cells().read(state::activePlaylistProvider));

    // Nothing on the list: the empty state, and the back button holds the focus.
    openWatchlist();
    ASSERT_TRUE(shows(u"watchlistEmpty"_s, 10'000));
    EXPECT_FALSE(shown(u"watchlistRails"_s));
    QQuickItem* title = item(u"watchlistTitle"_s);
    ASSERT_TRUE(title);
    EXPECT_EQ(title->property("text").toString(), i18n::LocaleController::instance().tr(u"my_list"_s));
    EXPECT_TRUE(focusComesTo(u"pageBack"_s, 10'000)) << focusPath().toStdString();
    threeShots(u"empty"_s);
    click(u"pageBack"_s);
    ASSERT_TRUE(waitUntil([&] { return !shown(u"watchlistPage"_s); }, 10'000)) << "back did not leave the page";

    // What the film page's My List button stores.
    state::FavouriteToggle entry;
    entry.contentType = u"watchlist_movie"_s;
    entry.contentId = film.streamId();
    entry.playlistId = playlist;
    entry.title = film.name();
    ASSERT_TRUE(await(state::toggleFavourite(cells(), entry)));

    openWatchlist();
    ASSERT_TRUE(waitUntil([&] { return watchlist() && watchlist()->filmCount() == 1; }, 10'000));
    ASSERT_TRUE(shows(u"watchlistFilmsCard_0"_s, 10'000));
    EXPECT_EQ(column(watchlist()->films(), "fallbackId"), QStringList{film.streamId()});
    EXPECT_EQ(column(watchlist()->films(), "title"), QStringList{film.name()});
    EXPECT_FALSE(shown(u"watchlistEmpty"_s));
    EXPECT_FALSE(shown(u"watchlistSeries"_s)) << "no series on the list takes no room";
    EXPECT_TRUE(focusComesTo(u"watchlistFilmsCard_0"_s, 10'000)) << focusPath().toStdString();
    threeShots(u"films"_s);

    ASSERT_TRUE(focusComesTo(u"watchlistFilmsCard_0"_s, 10'000)) << focusPath().toStdString();
    press(Qt::Key_Return);
    EXPECT_TRUE(shows(u"movieDetailScreen"_s, 15'000)) << focusPath().toStdString();
}

} // namespace
