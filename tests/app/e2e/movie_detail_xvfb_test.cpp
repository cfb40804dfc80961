// A film's page in the window the program opens, on a loopback Xtream panel: a film of the
// panel's catalogue opened the way the catalogue screens open it, its full record fills the page,
// play runs it on real libmpv until 30 s, Back leaves the player, and the page's play button
// then offers to resume there; a film of its more-like rail replaces it. Pictures wide
// (1920x1080, 1280x720) and narrow (800x720).
#include "PlayerOnScreen.h"

#include "core/i18n/LocaleController.h"
#include "features/detail/MovieDetailState.h"
#include "state/vod/CatalogueLists.h"
#include "state/vod/ViewAllSeams.h"

using namespace tarvo;
using namespace tarvo::test;
using tarvo::features::detail::MovieDetailState;

namespace {

class MovieDetailOnScreen : public PlayerOnScreen {
protected:
    MovieDetailOnScreen() {
        drive.shotPrefix = u"movie_detail_app_"_s;
        drive.walkItemTree = true;
    }
    [[nodiscard]] MovieDetailState* page() const {
        QQuickItem* screen = item(u"movieDetailScreen"_s);
        return screen ? screen->property("screen").value<MovieDetailState*>() : nullptr;
    }
};

} // namespace

TEST_F(MovieDetailOnScreen, OpensPlaysToThirtySecondsAndOffersToResume) {
    showScaffoldWithPlayer();
    panel.enableMedia(45);
    window->resize(1920, 1080);
    ASSERT_TRUE(waitUntil([&] { return focusPath().contains(u"navTab"_s); }, 20'000)) << focusPath().toStdString();

    // The third film of the panel's list, as the catalogue gives it.
    const std::optional<QString> allFilms;
    ASSERT_TRUE(waitUntil([&] { return cells().read(state::moviesForCategoryProvider, allFilms).hasData(); }, 20'000));
    const QList<Movie> films = *cells().read(state::moviesForCategoryProvider, allFilms).value();
    ASSERT_GE(films.size(), 3);
    const auto it = std::find_if(films.begin(), films.end(), [](const Movie& m) { return m.streamId() == u"3"; });
    ASSERT_NE(it, films.end());
    const Movie film = *it;
    EXPECT_FALSE(film.plot()); // the list carries no plot: the page fetches it

    auto open = cells().read(state::openMovieDetailProvider);
    auto showing = open(film);
    ASSERT_TRUE(waitUntil([&] { return page() != nullptr; }, 10'000));
    MovieDetailState* detail = page();
    ASSERT_TRUE(waitUntil([&] { return detail->loaded(); }, 20'000)) << detail->failed();
    EXPECT_EQ(detail->plot(), u"What happens in film 3."_s);
    EXPECT_EQ(detail->movie().tmdbId(), 1003);
    EXPECT_EQ(detail->playLabel(), u"Play"_s);
    ASSERT_TRUE(waitUntil([&] { return focusIn(u"detail:play"_s); }, 5'000)) << focusPath().toStdString();
    settle(600);
    shot(u"1920"_s);
    window->resize(1280, 720);
    settle(500);
    shot(u"1280"_s);
    window->resize(800, 720);
    settle(500);
    shot(u"narrow_800"_s);
    window->resize(1280, 720);
    settle(300);

    // Play by the keys, on to 30 s, and back out of the player.
    ASSERT_TRUE(focusComesTo(u"detail:play"_s)) << focusPath().toStdString();
    press(Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return shown(u"playerScreen"_s); }, 15'000));
    features::player::PlayerScreenState* player = nullptr;
    ASSERT_TRUE(waitUntil(
        [&] {
            player = presenter->current();
            return player && player->engine()->positionMs() > 1000;
        },
        40'000));
    (void)await(player->engine()->seek(30'000));
    ASSERT_TRUE(waitUntil([&] { return player->engine()->positionMs() >= 30'000; }, 20'000))
        << player->engine()->positionMs();
    press(Qt::Key_Escape);
    expectScreenGone();

    ASSERT_TRUE(waitUntil([&] { return detail->playLabel().startsWith(u"Resume · 0:3"_s); }, 10'000))
        << detail->playLabel().toStdString();
    EXPECT_TRUE(detail->showsFromStart());
    EXPECT_TRUE(shown(u"movieFromStart"_s));
    settle(500);
    shot(u"resume_1280"_s);
    window->resize(800, 720);
    settle(500);
    shot(u"resume_narrow_800"_s);

    // By the mouse: a film of the more-like rail takes the page's place, and its back arrow
    // leaves to the scaffold.
    window->resize(1920, 1080);
    ASSERT_TRUE(waitUntil([&] { return !detail->moreLike().isEmpty(); }, 20'000));
    const QString other = detail->moreLike().first().toMap().value(u"title"_s).toString();
    EXPECT_NE(other, detail->title());
    settle(500);
    shot(u"more_like_1920"_s);
    // Right to left the credits and the rail's heading start on the reading side.
    i18n::LocaleController::instance().setLanguage(u"ar"_s);
    QQuickItem* body = item(u"movieDetailList"_s);
    ASSERT_NE(body, nullptr);
    body->setProperty("contentY", std::max(0.0, body->property("contentHeight").toDouble() - body->height()));
    settle(600);
    shot(u"rtl_more_like_1920"_s);
    expectReadingSideRightToLeft(window->width() - 40);
    i18n::LocaleController::instance().setLanguage(QString());
    settle(300);
    click(u"moreLikeCard0"_s);
    ASSERT_TRUE(waitUntil([&] { return showing.isReady(); }, 5'000));
    ASSERT_TRUE(waitUntil([&] { return page() && page()->title() == other && page()->loaded(); }, 20'000));
    click(u"detailBack"_s);
    ASSERT_TRUE(waitUntil([&] { return item(u"movieDetailScreen"_s) == nullptr; }, 5'000));
    EXPECT_TRUE(shown(u"mainScaffold"_s));
}
