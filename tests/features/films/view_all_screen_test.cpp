// The view-all pages on a navigator: the whole list in one grid, sorted by the page's own order
// (recently added first), no playlist marks, the heading with the playlist's name, the loading
// and empty states, titles opening their detail page, and Escape closing the page.
#include "features/films/ViewAllPresenter.h"
#include "features/films/ViewAllScreenState.h"

#include "core/i18n/LocaleController.h"
#include "data/sources/Completion.h"
#include "state/StateTestUtil.h"
#include "state/app/UiContext.h"
#include "support/Async.h"
#include "support/FakeHttpServer.h"
#include "support/QmlHarness.h"
#include "widgets/artwork/ArtworkTestKit.h"
#include "widgets/icons/IconFont.h"
#include "widgets/navigation/RootNavigator.h"

#include <QQuickItem>
#include <gtest/gtest.h>

using namespace tarvo;
using namespace Qt::StringLiterals;
using tarvo::test::QmlHarness;
using tarvo::test::waitUntil;
namespace art = tarvo::test::artwork;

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
// One gate for the whole program, awaited by viewAllFilmList. Each ViewAllFixture replaces it with
// a new one, so a gate resolved in one case does not let the next case's list through early.
Completion<bool> filmsGate;
// The list is watched before the wait, so the dependency on viewAllFilms is in place while the
// provider is still loading. It has no value until the test calls filmsGate.resolve(true).
const state::FutureProvider<QList<Movie>> viewAllFilmList{
    "viewAllFilmList", [](std::shared_ptr<state::Ref> ref) -> QCoro::Task<QList<Movie>> {
        QList<Movie> films = ref->watch(viewAllFilms);
        auto waiting = filmsGate.wait();
        co_await std::move(waiting);
        co_return films;
    }};
// No gate here: the series list answers without a step from the test, so the series cases never
// look at the loading state.
const state::FutureProvider<QList<Series>> viewAllShowList{
    "viewAllShowList", [](std::shared_ptr<state::Ref> ref) -> QCoro::Task<QList<Series>> {
        QList<Series> shows = ref->watch(viewAllShows);
        co_return shows;
    }};

const state::FutureProvider<QList<Movie>> viewAllNoFilms{
    "viewAllNoFilms", [](std::shared_ptr<state::Ref>) -> QCoro::Task<QList<Movie>> { co_return QList<Movie>{}; }};
// Fails instead of answering. The co_return after the throw is never reached, but its presence
// makes the lambda a coroutine: without it the exception would leave the call itself instead of
// ending up in the task.
const state::FutureProvider<QList<Movie>> viewAllBrokenFilms{
    "viewAllBrokenFilms", [](std::shared_ptr<state::Ref>) -> QCoro::Task<QList<Movie>> {
        throw std::runtime_error("provider down");
        co_return QList<Movie>{};
    }};

// Builds a film whose `added` value decides its place in the recently added order. Year and rating
// are the same for each film, so they cannot influence an order, and the poster field is left
// untouched when no address is given.
Movie film(const char* id, const char* name, qint64 added, const char* playlist, QString poster = {}) {
    Movie::Data d;
    if (!poster.isEmpty()) d.poster = poster;
    d.streamId = QString::fromLatin1(id);
    d.name = QString::fromLatin1(name);
    d.added = added;
    d.year = u"2001"_s;
    d.rating = 7.25;
    d.playlistId = QString::fromLatin1(playlist);
    return Movie(std::move(d));
}

// Members are destroyed in reverse order, so the tracked tasks go first, then the presenter and
// the window, and the container they work on goes last. Keep `fx` at the top when adding members.
struct ViewAllFixture {
    test::StateFixture fx;
    ui::ScopedAppContainer app{&fx.container};
    QmlHarness h;
    ui::ViewAllPresenter presenter{fx.container};
    // Null until the presenter's shown signal delivers it. It is a plain pointer and is not
    // cleared when the page goes, unlike `page`, so read it only while the page is up.
    ui::ViewAllScreenState* screen{nullptr};
    QPointer<QQuickItem> page;
    QStringList openedFilms;
    QStringList openedShows;

    explicit ViewAllFixture(QSize size = {1280, 720}) : h(size) {
        ui::IconFont::instance();
        // Must come before a test resolves the gate: a resolve made ahead of the fixture would act
        // on the gate thrown away here.
        filmsGate = Completion<bool>();
        fx.setPlaylists({test::playlistRow(u"p1"_s, true), test::playlistRow(u"p2"_s)});
        // The given order matches neither sort under test. By `added` it becomes Casablanca 300,
        // Brazil 200, Alien 100, and by title Alien, Brazil, Casablanca, so a list passed through
        // unsorted fails both checks.
        fx.container.set(viewAllFilms, QList<Movie>{film("1", "Casablanca", 300, "p1"), film("2", "Alien", 100, "p2"),
                                                    film("3", "Brazil", 200, "p1")});
        // Opening a title only notes its id. No detail page is pushed, so the view-all page stays
        // on top and a later Escape acts on it.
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
    // Reads the titles row by row from the grid's tile model, finding the role by its name. The
    // result is the order the grid is given, whether or not a tile is scrolled into view.
    QStringList shownTitles() const {
        QStringList out;
        auto* tiles = screen->grid()->tileModel();
        const int role = tiles->roleNames().key("title");
        for (int i = 0; i < tiles->rowCount(); ++i) out << tiles->index(i).data(role).toString();
        return out;
    }
    // Opens a page and waits until it is up; `closed` turns true when it has gone.
    void openFilms(const state::FutureProvider<QList<Movie>>& list, QString playlistId, bool& closed) {
        auto showing = presenter.showMovies({u"Recently added"_s, &fx.container.cell(list), std::move(playlistId)});
        track(std::move(showing), closed);
    }
    void openShows(QString playlistId, bool& closed) {
        auto showing = presenter.showSeries(
            {u"Series and shows"_s, &fx.container.cell(viewAllShowList), std::move(playlistId)});
        track(std::move(showing), closed);
    }
    // Runs the presenter's task inside a second coroutine that sets `closed` once the page's task
    // has finished. The task is passed as a parameter, so it lives in the coroutine's frame, and
    // the lambda captures nothing because the lambda object itself is gone after this statement.
    // `closed` is held by reference and must outlive the page.
    void track(QCoro::Task<> showing, bool& closed) {
        auto watching = [](QCoro::Task<> t, bool& done) -> QCoro::Task<> {
            co_await std::move(t);
            done = true;
        }(std::move(showing), closed);
        tracking.push_back(std::move(watching));
        // A failing ASSERT leaves only this function, not the test that called it.
        ASSERT_TRUE(waitUntil([&] { return page != nullptr; }));
        h.settle(100);
    }
    std::vector<QCoro::Task<>> tracking;
    // A missing item and an invisible one both give "<hidden>", which keeps them apart from an
    // item that is shown with blank text.
    QString text(const char* name) const {
        QQuickItem* item = page->findChild<QQuickItem*>(QString::fromLatin1(name));
        return item && item->isVisible() ? item->property("text").toString() : u"<hidden>"_s;
    }
};

} // namespace

TEST(ViewAllScreen, ShowsTheWholeListByItsOwnSortWithoutMarksAndClosesOnEscape) {
    ViewAllFixture f;
    bool closed = false;
    f.openFilms(viewAllFilmList, u"p1"_s, closed);
    EXPECT_EQ(f.text("viewAllHeading"), u"Recently added"_s);
    EXPECT_EQ(f.text("viewAllPlaylistName"), u"Playlist p1"_s);
    // Loading: the placeholder grid.
    EXPECT_EQ(f.screen->grid()->body(), u"skeleton"_s);

    // Opened only now, after the skeleton was checked: with an open gate the list could arrive
    // before the page was looked at.
    filmsGate.resolve(true);
    ASSERT_TRUE(waitUntil([&] { return f.screen->grid()->filteredCount() == 3; }));
    EXPECT_EQ(f.screen->grid()->body(), u"grid"_s);
    EXPECT_EQ(f.screen->sort(), CatalogSort::recentlyAdded);
    EXPECT_EQ(f.shownTitles(), (QStringList{u"Casablanca"_s, u"Brazil"_s, u"Alien"_s}));
    // Two playlists in the list, yet no tile carries a mark.
    EXPECT_FALSE(f.screen->grid()->showMarks());
    // The films themselves carry p1 and p2, so a blank playlistId in each tile shows that the page
    // leaves it out, not that the data lacked it.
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
    // The index counts in the sorted order: row 2 is Alien, the oldest with 100. Its stream id is
    // also "2", though it stands second in the unsorted list.
    ASSERT_TRUE(waitUntil([&] { return !f.openedFilms.isEmpty(); }));
    EXPECT_EQ(f.openedFilms, QStringList{u"2"_s});
    EXPECT_TRUE(f.openedShows.isEmpty());

    f.h.press(Qt::Key_Escape);
    ASSERT_TRUE(waitUntil([&] { return closed; }));
    // The closed task alone does not prove the page was popped. A depth of 1 means only the
    // initial home page is left on the navigator.
    EXPECT_EQ(f.h.root()->findChild<ui::RootNavigator*>(u"nav"_s)->depth(), 1);
}

TEST(ViewAllScreen, SeriesTwinOpensSeriesAndShowsNoNameForAnUnknownOrBlankPlaylist) {
    // The fixture sets up p1 and p2, so "p9" is an id that matches no playlist and "" is no id at
    // all. Both must hide the name instead of showing a blank or the raw id.
    for (const char* playlist : {"", "p9"}) {
        SCOPED_TRACE(playlist);
        ViewAllFixture f;
        // Given in reverse title order, so the A to Z sort has to swap them. After it row 1 is
        // Harbour Lights, which is why open(1) must report s1.
        Series::Data a{.seriesId = u"s1"_s, .name = u"Harbour Lights"_s};
        Series::Data b{.seriesId = u"s2"_s, .name = u"Argo Station"_s};
        f.fx.container.set(viewAllShows, QList<Series>{Series(a), Series(b)});
        bool closed = false;
        f.openShows(QString::fromLatin1(playlist), closed);
        ASSERT_TRUE(waitUntil([&] { return f.screen->grid()->filteredCount() == 2; }));
        EXPECT_TRUE(f.screen->isSeries());
        EXPECT_TRUE(f.screen->grid()->isSeries());
        EXPECT_EQ(f.text("viewAllHeading"), u"Series and shows"_s);
        EXPECT_EQ(f.text("viewAllPlaylistName"), u"<hidden>"_s);
        f.screen->grid()->pickSort(int(CatalogSort::titleAZ));
        EXPECT_EQ(f.shownTitles(), (QStringList{u"Argo Station"_s, u"Harbour Lights"_s}));
        f.screen->grid()->open(1);
        ASSERT_TRUE(waitUntil([&] { return !f.openedShows.isEmpty(); }));
        EXPECT_EQ(f.openedShows, QStringList{u"s1"_s});
        EXPECT_TRUE(f.openedFilms.isEmpty());
    }
}

TEST(ViewAllScreen, AnEmptyOrFailedListShowsTheFixedEmptyState) {
    struct Case {
        const char* what;
        const state::FutureProvider<QList<Movie>>* list;
    };
    // Both lists must end in the same state: a provider that throws shows the ordinary empty text
    // and icon, with no separate error.
    for (const Case c : {Case{"empty", &viewAllNoFilms}, Case{"failed", &viewAllBrokenFilms}}) {
        SCOPED_TRACE(c.what);
        ViewAllFixture f;
        bool closed = false;
        f.openFilms(*c.list, {}, closed);
        ASSERT_TRUE(waitUntil([&] { return f.screen->grid()->body() == u"empty"_s; }));
        EXPECT_EQ(f.screen->grid()->emptyStateTitle(), u"Nothing here"_s);
        EXPECT_EQ(f.screen->grid()->emptyStateIcon(), u"movie"_s);
        EXPECT_EQ(f.screen->grid()->filteredCount(), 0);
    }
}

TEST(ViewAllScreen, ScreenshotsWithPostersAndTheBackArrowClosesByMouse) {
    art::Env env;
    test::FakeHttpServer server;
    for (int i = 0; i < 30; ++i)
        server.route("/p/" + std::to_string(i) + ".png",
                     art::pictureResponse(300, 450, art::hueFor(i), art::hueFor(i + 5, 200, 80)));
    // Drops the trailing slash, because the poster pattern below starts its path with one.
    const QString base = server.url(u"/"_s).toString().chopped(1);
    const char* names[] = {"Casablanca", "Alien", "Brazil", "Heat", "Up", "Ghost", "Ran", "Jaws", "Rocky", "Vertigo"};
    for (const QSize size : {QSize(1920, 1080), QSize(1280, 720)}) {
        SCOPED_TRACE(size.width());
        ViewAllFixture f(size);
        art::Env::installProvider(f.h.engine());
        QList<Movie> films;
        // `added` falls from 1000 to 971 as i grows, so recently added keeps the order of this
        // loop and poster0 is film 1. The ten names repeat three times and the playlists
        // alternate. film() copies the id text before the temporary byte array ends.
        for (int i = 0; i < 30; ++i)
            films << film(QByteArray::number(i + 1).constData(), names[i % 10], 1000 - i, i % 2 ? "p1" : "p2",
                          u"%1/p/%2.png"_s.arg(base).arg(i));
        f.fx.container.set(viewAllFilms, films);
        // Resolved before the page opens, since the loading state is not looked at here. It has to
        // follow the fixture, whose constructor replaces the gate.
        filmsGate.resolve(true);
        bool closed = false;
        f.openFilms(viewAllFilmList, u"p1"_s, closed);
        ASSERT_TRUE(waitUntil([&] { return f.screen->grid()->filteredCount() == 30; }));
        // By keys: the first tile has the focus and Right moves to the second.
        ASSERT_TRUE(waitUntil([&] { return f.h.focusIsIn(u"poster0"_s); })) << f.h.focusedName().toStdString();
        f.h.press(Qt::Key_Right);
        EXPECT_TRUE(f.h.focusIsIn(u"poster1"_s)) << f.h.focusedName().toStdString();
        // Six of the thirty pictures are enough to show that posters are being fetched. Tiles
        // below the visible part need not have asked for theirs yet.
        EXPECT_TRUE(waitUntil([&] { return server.totalHits() >= 6; }));
        f.h.settle(800);
        const QImage shot = f.h.snap(u"view_all_%1x%2"_s.arg(size.width()).arg(size.height()));
        ASSERT_FALSE(shot.isNull());
        EXPECT_EQ(shot.size(), size);
        f.h.click(f.page->findChild<QQuickItem*>(u"pageBack"_s));
        ASSERT_TRUE(waitUntil([&] { return closed; }));
    }
    server.stop();
}

TEST(ViewAllScreen, RightToLeftMirrorsTheAppBarAndTheGrid) {
    // The locale controller is shared by the whole process, so the language is set before the page
    // is built and put back at the end of the test.
    i18n::LocaleController::instance().setLanguage(u"ar"_s);
    {
        ViewAllFixture f;
        QList<Movie> films;
        for (int i = 0; i < 8; ++i) films << film(QByteArray::number(i + 1).constData(), "Casablanca", 100 - i, "p1");
        f.fx.container.set(viewAllFilms, films);
        filmsGate.resolve(true);
        bool closed = false;
        f.openFilms(viewAllFilmList, u"p1"_s, closed);
        ASSERT_TRUE(waitUntil([&] { return f.screen->grid()->filteredCount() == 8; }));
        f.h.settle(300);
        const QRectF back = QmlHarness::sceneRect(f.page->findChild<QQuickItem*>(u"pageBack"_s));
        const QRectF first = QmlHarness::sceneRect(f.h.item(u"poster0"_s));
        const QRectF second = QmlHarness::sceneRect(f.h.item(u"poster1"_s));
        // The fixture's default window is 1280 wide, so the arrow must start to the right of 640.
        EXPECT_GT(back.left(), 1280 / 2.0) << "the back arrow sits at the right";
        EXPECT_GT(first.left(), second.left());
        f.h.snap(u"view_all_1280x720_rtl"_s);
    }
    // Comes after the inner block, so the page and its window are already destroyed and do not see
    // the language change.
    i18n::LocaleController::instance().setLanguage(QString());
}
