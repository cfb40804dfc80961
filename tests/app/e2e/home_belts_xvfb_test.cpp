// The Home tab's trending belt, cinema slides and Free Hub rails in the window the program opens,
// on the loopback Xtream panel and the local stand-in for our service: the trending belt in the
// service's order with its ranks, walked by keys, a card opening its film's page and Back
// returning to the same card, a card opened by mouse; the cinema belt's attribution beside its
// title; the hero paged onto a cinema slide; and, on
// a playlist without films or series, a Free Hub rail whose card plays its video with the rest
// of the rail queued. Pictures at 1920x1080, 1280x720 and right-to-left.
#include "PlayerOnScreen.h"

#include "core/i18n/LocaleController.h"
#include "features/home/HomeScreenState.h"
#include "state/home/CinemaRailCells.h"
#include "state/home/HomePools.h"
#include "state/hub/HubFeed.h"
#include "state/search/TitleLookup.h"
#include "state/vod/CatalogueLists.h"

#include <QTest>

using namespace tarvo;
using namespace tarvo::test;
using tarvo::features::home::HomeScreenState;

namespace {

class HomeBeltsOnScreen : public PlayerOnScreen {
protected:
    HomeBeltsOnScreen() {
        drive.shotPrefix = u"home_belts_"_s;
        drive.walkItemTree = true;
        drive.clickWait = 150;
    }
    // The program with one panel playlist; `beforeFirstRead` overrides cells before any reads them.
    void showProgram(const std::function<void()>& beforeFirstRead) {
        start();
        beforeFirstRead();
        activate();
        addPanelPlaylist();
        window->resize(1280, 720);
        ASSERT_TRUE(waitUntil([&] { return focusPath().contains(u"navTab"_s); }, 20'000)) << focusPath().toStdString();
        ASSERT_TRUE(waitUntil([&] { return home() != nullptr; }, 10'000));
        settle(500);
    }
    [[nodiscard]] HomeScreenState* home() const {
        QQuickItem* s = item(u"tabPage0"_s);
        return s ? s->property("home").value<HomeScreenState*>() : nullptr;
    }
    [[nodiscard]] bool showsBelt(const QString& beltId) const {
        HomeScreenState* h = home();
        if (!h) return false;
        const auto& rows = h->pageRows();
        return std::any_of(rows.begin(), rows.end(), [&](const auto& r) { return r.beltId == beltId; });
    }
    [[nodiscard]] QString slideId() const {
        QQuickItem* hero = item(u"homeHero"_s);
        HomeScreenState* h = home();
        if (!hero || !h) return {};
        const int at = hero->property("currentIndex").toInt();
        const auto& rows = h->hero()->rows();
        return at >= 0 && at < int(rows.size()) ? rows[size_t(at)].id : QString();
    }
    // Pictures of the window as it is at both sizes and right-to-left.
};

// The panel's films are named "Film N (1970 + N)".
QString panelFilm(int n) { return u"Film %1 (%2)"_s.arg(n).arg(1970 + n % 55); }

} // namespace

TEST_F(HomeBeltsOnScreen, TrendingBeltInServiceOrderWalkedByKeysAndMouseAndACinemaSlide) {
    QJsonArray titles;
    // A title the playlist does not hold and one without a year are passed by.
    for (const QString& t :
         {panelFilm(3), u"Not On This Panel (2024)"_s, panelFilm(7), u"No Year Here"_s, panelFilm(5), panelFilm(9)})
        titles.append(QJsonObject{{u"title"_s, t}});
    // The rest of the panel's 16 films, so the belt holds more than it shows.
    for (int n : {1, 2, 4, 6, 8, 10, 11, 12, 13, 14, 15, 16}) titles.append(panelFilm(n));
    service.server().route(
        "/api/top10.php", FakeResponse::json(QJsonDocument(QJsonObject{{u"titles"_s, titles}}).toJson().toStdString()));
    showProgram([&] {
        // The films now in cinemas: three of the panel's oldest films, so none is also a film slide.
        cells().overrideWith(state::cinemaRailProvider,
                             [](std::shared_ptr<state::Ref> ref) -> QCoro::Task<QList<Movie>> {
                                 auto filming = state::awaitData(ref, state::allMoviesProvider);
                                 const QList<Movie> films = co_await std::move(filming);
                                 QList<Movie> cinema;
                                 for (const Movie& m : films)
                                     if (m.streamId().toInt() >= 1 && m.streamId().toInt() <= 3) cinema.push_back(m);
                                 co_return cinema;
                             });
        cells().set(state::wikipediaAttributionProvider, u"Summaries from Wikipedia, CC BY-SA"_s);
    });

    ASSERT_TRUE(waitUntil([&] { return showsBelt(u"top10"_s); }, 30'000));
    const auto ids = [&] {
        QStringList out;
        for (int i = 0; i < 15; ++i)
            if (const auto t = home()->titleAt(u"top10"_s, i); t && t->movie) out << t->movie->streamId();
        return out;
    };
    ASSERT_EQ(ids().size(), 15);
    EXPECT_EQ(ids().mid(0, 5), (QStringList{u"3"_s, u"7"_s, u"5"_s, u"9"_s, u"1"_s}));
    EXPECT_GE(service.server().hits("/api/top10.php"), 1);

    // The cinema belt names where its summaries come from, in one line beside its title.
    ASSERT_TRUE(waitUntil([&] { return showsBelt(u"cinema"_s); }, 30'000));
    EXPECT_TRUE(waitUntil(
        [&] {
            QQuickItem* note = item(u"homeBeltNote_cinema"_s);
            return note && note->isVisible() && note->width() > 0 &&
                   note->property("text").toString() == u"Summaries from Wikipedia, CC BY-SA"_s;
        },
        10'000));

    // Down from the bar through the hero and the belts onto the first trending card, then along.
    ASSERT_TRUE(moveTo(u"heroBillboard"_s, Qt::Key_Down, 3)) << focusPath().toStdString();
    ASSERT_TRUE(moveTo(u"homeCard_top10_0"_s, Qt::Key_Down, 16)) << focusPath().toStdString();
    // Right once the next card is drawn beside it, as a person would press it.
    ASSERT_TRUE(shows(u"homeCard_top10_1"_s));
    press(Qt::Key_Right);
    ASSERT_TRUE(focusComesTo(u"homeCard_top10_1"_s)) << focusPath().toStdString();
    EXPECT_EQ(home()->titleAt(u"top10"_s, 1)->movie->streamId(), u"7"_s);

    // Its film's own page, and Back to the same card.
    press(Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return shown(u"movieDetailScreen"_s); }, 10'000));
    settle(600);
    press(Qt::Key_Escape);
    ASSERT_TRUE(waitUntil([&] { return !shown(u"movieDetailScreen"_s); }, 5'000));
    EXPECT_TRUE(waitUntil([&] { return focusIn(u"homeCard_top10_1"_s); }, 3'000)) << focusPath().toStdString();

    // By mouse: the fourth card.
    QQuickItem* fourth = item(u"homeCard_top10_3"_s);
    ASSERT_NE(fourth, nullptr);
    click(fourth, u"trending card 4"_s);
    ASSERT_TRUE(waitUntil([&] { return shown(u"movieDetailScreen"_s); }, 10'000));
    press(Qt::Key_Escape);
    ASSERT_TRUE(waitUntil([&] { return !shown(u"movieDetailScreen"_s); }, 5'000));
    EXPECT_TRUE(waitUntil([&] { return focusIn(u"homeCard_top10_3"_s); }, 3'000)) << focusPath().toStdString();
    threeShots(u"top10"_s);

    // The see-all tile by mouse: every entry on a page of its own, a poster opening its film.
    QQuickItem* list = item(u"homeBelt_top10"_s)->findChild<QQuickItem*>(u"beltList"_s);
    ASSERT_NE(list, nullptr);
    // The belt is laid out again after the pictures' resizes and language switch, so it is moved
    // to its end until the tile is wholly in the window.
    // A list that arrives meanwhile can lay it out again between the look and the click, which
    // then lands outside the window: the tile is brought back and clicked again.
    QQuickItem* seeAll = nullptr;
    bool opened = false;
    for (int attempt = 0; attempt < 5 && !opened; ++attempt) {
        ASSERT_TRUE(waitUntil(
            [&] {
                QMetaObject::invokeMethod(list, "positionViewAtEnd");
                seeAll = visualChild(list, u"beltViewAll"_s);
                if (!seeAll) return false;
                const QRectF r = seeAll->mapRectToScene(QRectF(QPointF(), seeAll->size()));
                return r.left() >= 0 && r.right() <= window->width() && r.width() > 0;
            },
            5'000))
            << "the see-all tile never came into the window";
        click(seeAll, u"see all"_s);
        opened = waitUntil([&] { return shown(u"trendingCell_0"_s); }, 3'000);
        ASSERT_FALSE(shown(u"movieDetailScreen"_s)) << "the click opened a card instead of the see-all page";
    }
    ASSERT_TRUE(opened) << "the see-all page never opened";
    ASSERT_TRUE(waitUntil([&] { return shown(u"trendingCell_15"_s); }, 10'000));
    EXPECT_FALSE(shown(u"trendingCell_16"_s));
    ASSERT_TRUE(waitUntil([&] { return focusIn(u"trendingCell_0"_s); }, 3'000)) << focusPath().toStdString();
    press(Qt::Key_Right);
    ASSERT_TRUE(focusComesTo(u"trendingCell_1"_s)) << focusPath().toStdString();
    shot(u"view_all_1280"_s);
    press(Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return shown(u"movieDetailScreen"_s); }, 10'000));
    press(Qt::Key_Escape);
    ASSERT_TRUE(waitUntil([&] { return !shown(u"movieDetailScreen"_s) && shown(u"trendingViewAllScreen"_s); }, 5'000));
    press(Qt::Key_Escape);
    ASSERT_TRUE(waitUntil([&] { return !shown(u"trendingViewAllScreen"_s); }, 5'000));

    // The hero holds the three cinema films; Right pages onto one.
    ASSERT_TRUE(waitUntil(
        [&] {
            const auto& rows = home()->hero()->rows();
            return std::count_if(rows.begin(), rows.end(),
                                 [](const auto& r) { return r.kind == features::home::HeroKind::cinema; }) == 3;
        },
        30'000));
    ASSERT_TRUE(moveTo(u"heroBillboard"_s, Qt::Key_Up, 20)) << focusPath().toStdString();
    for (int i = 0; i < 20 && !slideId().startsWith(u"cinema:"_s); ++i) {
        press(Qt::Key_Right);
        settle(300);
    }
    ASSERT_TRUE(slideId().startsWith(u"cinema:"_s)) << slideId().toStdString();
    QQuickItem* hero = item(u"homeHero"_s);
    ASSERT_NE(hero, nullptr);
    // Hold the slide still for the pictures.
    hero->setProperty("covered", true);
    threeShots(u"cinema_slide"_s);

    // Its primary button opens the film's page.
    ASSERT_TRUE(moveTo(u"heroBillboard"_s, Qt::Key_Up, 3)) << focusPath().toStdString();
    const QString cinemaSlide = slideId();
    ASSERT_TRUE(cinemaSlide.startsWith(u"cinema:"_s)) << cinemaSlide.toStdString();
    press(Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return shown(u"movieDetailScreen"_s); }, 10'000)) << focusPath().toStdString();
    press(Qt::Key_Escape);
    EXPECT_TRUE(waitUntil([&] { return !shown(u"movieDetailScreen"_s); }, 5'000));
}

TEST_F(HomeBeltsOnScreen, FreeHubRailOnAnEmptyPlaylistPlaysItsVideoWithTheRestQueued) {
    panel.addFault("get_vod_streams", PanelFault::withBody("[]"));
    panel.addFault("get_series", PanelFault::withBody("[]"));
    std::optional<std::pair<state::ArchiveClip, QList<state::ArchiveClip>>> played;
    showProgram([&] {
        cells().overrideValue(state::hubCollectionsReaderProvider,
                              state::HubCollectionsReader([](QString slug) -> QCoro::Task<QList<state::HubCollection>> {
                                  QList<state::HubCollection> out;
                                  for (const QString& c : {u"a"_s, u"b"_s, u"c"_s}) {
                                      state::HubCollection collection{.id = c, .slug = slug, .title = c};
                                      for (int i = 0; i < 5; ++i)
                                          collection.items.push_back(
                                              {.id = slug + c + QString::number(i),
                                               .title = u"Free video "_s + c.toUpper() + QString::number(i),
                                               .durationSeconds = 59 + 3600 * i});
                                      out.push_back(collection);
                                  }
                                  co_return out;
                              }));
        cells().overrideValue(state::openArchivePlayerProvider,
                              state::OpenArchivePlayer(
                                  [&played](state::ArchiveClip clip, QList<state::ArchiveClip> queue) -> QCoro::Task<> {
                                      played.emplace(std::move(clip), std::move(queue));
                                      co_return;
                                  }));
    });

    ASSERT_TRUE(waitUntil([&] { return showsBelt(u"hub:free_movies"_s) && showsBelt(u"hub:ufo"_s); }, 30'000));
    EXPECT_TRUE(showsBelt(u"discover"_s));
    ASSERT_TRUE(moveTo(u"homeCard_hub:free_movies_0"_s, Qt::Key_Down, 10)) << focusPath().toStdString();
    press(Qt::Key_Right);
    ASSERT_TRUE(focusComesTo(u"homeCard_hub:free_movies_1"_s)) << focusPath().toStdString();

    press(Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return played.has_value(); }, 3'000));
    // The rail reads A0, B0, C0, A1, …: its second card is B0, the queue the other nine in order.
    EXPECT_EQ(played->first.id, u"free_moviesb0"_s);
    ASSERT_EQ(played->second.size(), 9);
    EXPECT_EQ(played->second.front().id, u"free_moviesa0"_s);
    EXPECT_EQ(played->second.at(1).id, u"free_moviesc0"_s);
    EXPECT_TRUE(waitUntil([&] { return focusIn(u"homeCard_hub:free_movies_1"_s); }, 3'000));
    threeShots(u"hub_rail"_s);
}
