// The view-all pages on a navigator: the whole list in one grid, sorted by the page's own order
// (recently added first), no playlist marks, the heading with the playlist's name, the loading
// and empty states, titles opening their detail page, and Escape closing the page.
#include "features/films/ViewAllPresenter.h"
#include "features/films/ViewAllScreenState.h"

#include "data/sources/Completion.h"
#include "state/StateTestUtil.h"
#include "state/app/UiContext.h"
#include "support/Async.h"
#include "support/QmlHarness.h"
#include "widgets/icons/IconFont.h"
#include "widgets/navigation/RootNavigator.h"

#include <QQuickItem>
#include <gtest/gtest.h>

using namespace tarvo;
using namespace Qt::StringLiterals;
using tarvo::test::QmlHarness;
using tarvo::test::waitUntil;

namespace {

// The navigator inside the shell's key handling, as the app has it (Escape goes back).
const QByteArray kViewAllNavigator = R"(import QtQuick
import TarvoTV
Item {
    PcShellInput {
        anchors.fill: parent
        navigator: nav
        focus: true
        RootNavigator {
            id: nav
            objectName: "nav"
            anchors.fill: parent
            focus: true
            isRoot: true
            initialPage: Component { Item { objectName: "home" } }
        }
    }
})";

// The list cells: they answer once the test opens their gate.
const state::StateProvider<QList<Movie>> viewAllFilms{"viewAllFilms", [](state::Ref&) { return QList<Movie>{}; }};
const state::StateProvider<QList<Series>> viewAllShows{"viewAllShows", [](state::Ref&) { return QList<Series>{}; }};
Completion<bool> filmsGate;
const state::FutureProvider<QList<Movie>> viewAllFilmList{
    "viewAllFilmList", [](std::shared_ptr<state::Ref> ref) -> QCoro::Task<QList<Movie>> {
        QList<Movie> films = ref->watch(viewAllFilms);
        auto waiting = filmsGate.wait();
        co_await std::move(waiting);
        co_return films;
    }};
const state::FutureProvider<QList<Series>> viewAllShowList{
    "viewAllShowList", [](std::shared_ptr<state::Ref> ref) -> QCoro::Task<QList<Series>> {
        QList<Series> shows = ref->watch(viewAllShows);
        co_return shows;
    }};

Movie film(const char* id, const char* name, qint64 added, const char* playlist) {
    Movie::Data d;
    d.streamId = QString::fromLatin1(id);
    d.name = QString::fromLatin1(name);
    d.added = added;
    d.year = u"2001"_s;
    d.rating = 7.25;
    d.playlistId = QString::fromLatin1(playlist);
    return Movie(std::move(d));
}

struct ViewAllFixture {
    test::StateFixture fx;
    ui::ScopedAppContainer app{&fx.container};
    QmlHarness h;
    ui::ViewAllPresenter presenter{fx.container};
    ui::ViewAllScreenState* screen{nullptr};
    QPointer<QQuickItem> page;
    QStringList openedFilms;
    QStringList openedShows;

    explicit ViewAllFixture(QSize size = {1280, 720}) : h(size) {
        ui::IconFont::instance();
        filmsGate = Completion<bool>();
        fx.setPlaylists({test::playlistRow(u"p1"_s, true), test::playlistRow(u"p2"_s)});
        fx.container.set(viewAllFilms, QList<Movie>{film("1", "Casablanca", 300, "p1"), film("2", "Alien", 100, "p2"),
                                                    film("3", "Brazil", 200, "p1")});
        fx.container.overrideValue(state::openMovieDetailProvider,
                                   state::OpenTitleDetail<Movie>([this](Movie m) -> QCoro::Task<> {
                                       openedFilms << m.streamId();
                                       co_return;
                                   }));
        fx.container.overrideValue(state::openSeriesDetailProvider,
                                   state::OpenTitleDetail<Series>([this](Series s) -> QCoro::Task<> {
                                       openedShows << s.seriesId();
                                       co_return;
                                   }));
        QObject::connect(&presenter, &ui::ViewAllPresenter::shown, [this](ui::ViewAllScreenState* s, QQuickItem* p) {
            screen = s;
            page = p;
        });
        EXPECT_TRUE(h.loadData(kViewAllNavigator)) << h.errors().toStdString();
    }
    QStringList shownTitles() const {
        QStringList out;
        auto* tiles = screen->grid()->tileModel();
        const int role = tiles->roleNames().key("title");
        for (int i = 0; i < tiles->rowCount(); ++i) out << tiles->index(i).data(role).toString();
        return out;
    }
    QString text(const char* name) const {
        QQuickItem* item = page->findChild<QQuickItem*>(QString::fromLatin1(name));
        return item && item->isVisible() ? item->property("text").toString() : u"<hidden>"_s;
    }
};

} // namespace

TEST(ViewAllScreen, ShowsTheWholeListByItsOwnSortWithoutMarksAndClosesOnEscape) {
    ViewAllFixture f;
    auto showing = f.presenter.showMovies({u"Recently added"_s, &f.fx.container.cell(viewAllFilmList), u"p1"_s});
    bool closed = false;
    auto watching = [](QCoro::Task<> t, bool& done) -> QCoro::Task<> {
        co_await std::move(t);
        done = true;
    }(std::move(showing), closed);
    ASSERT_TRUE(waitUntil([&] { return f.page != nullptr; }));
    f.h.settle(100);
    EXPECT_EQ(f.text("viewAllHeading"), u"Recently added"_s);
    EXPECT_EQ(f.text("viewAllPlaylistName"), u"Playlist p1"_s);
    // Loading: the placeholder grid.
    EXPECT_EQ(f.screen->grid()->body(), u"skeleton"_s);

    filmsGate.resolve(true);
    ASSERT_TRUE(waitUntil([&] { return f.screen->grid()->filteredCount() == 3; }));
    EXPECT_EQ(f.screen->grid()->body(), u"grid"_s);
    EXPECT_EQ(f.screen->sort(), CatalogSort::recentlyAdded);
    EXPECT_EQ(f.shownTitles(), (QStringList{u"Casablanca"_s, u"Brazil"_s, u"Alien"_s}));
    // Two playlists in the list, yet no tile carries a mark.
    EXPECT_FALSE(f.screen->grid()->showMarks());
    auto* tiles = f.screen->grid()->tileModel();
    for (int i = 0; i < tiles->rowCount(); ++i)
        EXPECT_TRUE(tiles->index(i).data(tiles->roleNames().key("playlistId")).toString().isEmpty());

    // Picking an order re-sorts; the sort is the page's alone.
    f.screen->grid()->pickSort(int(CatalogSort::titleAZ));
    f.h.settle(50);
    EXPECT_EQ(f.screen->sort(), CatalogSort::titleAZ);
    EXPECT_EQ(f.shownTitles(), (QStringList{u"Alien"_s, u"Brazil"_s, u"Casablanca"_s}));
    f.screen->grid()->pickSort(int(CatalogSort::recentlyAdded));
    f.h.settle(50);
    EXPECT_EQ(f.shownTitles(), (QStringList{u"Casablanca"_s, u"Brazil"_s, u"Alien"_s}));

    // Choosing the last tile opens that film's detail page.
    f.screen->grid()->open(2);
    ASSERT_TRUE(waitUntil([&] { return !f.openedFilms.isEmpty(); }));
    EXPECT_EQ(f.openedFilms, QStringList{u"2"_s});
    EXPECT_TRUE(f.openedShows.isEmpty());

    f.h.press(Qt::Key_Escape);
    ASSERT_TRUE(waitUntil([&] { return closed; }));
    EXPECT_EQ(f.h.root()->findChild<ui::RootNavigator*>(u"nav"_s)->depth(), 1);
}
