// The Home tab in the window the program opens, on the loopback Xtream panel: reached from the
// navigation bar by keys, its hero paged with the arrows, down into the belts and along one, a
// film opened on its real page and Back returning focus to the same card; the see-all tile by
// mouse. Pictures at 1920x1080, 1280x720 and right-to-left.
#include "PlayerOnScreen.h"

#include "core/i18n/LocaleController.h"
#include "features/home/HomeScreenState.h"
#include "state/health/PlaylistHealth.h"
#include "state/hidden/HiddenKeys.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <QTest>

#include <iostream>

using namespace tarvo;
using namespace tarvo::test;
using tarvo::features::home::HomeScreenState;

namespace {

class HomeOnScreen : public PlayerOnScreen {
protected:
    HomeOnScreen() {
        drive.shotPrefix = u"home_"_s;
        drive.walkItemTree = true;
        drive.clickWait = 150;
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
    [[nodiscard]] int heroIndex() const {
        QQuickItem* hero = item(u"homeHero"_s);
        return hero ? hero->property("currentIndex").toInt() : -1;
    }
};

} // namespace

TEST_F(HomeOnScreen, ReachedByKeysWalkedByArrowsAndAFilmReturnsToItsCard) {
    showScaffoldWithPlayer();
    window->resize(1280, 720);
    // The shell settles first: its late first-tab autofocus would otherwise take the focus back.
    ASSERT_TRUE(waitUntil([&] { return focusPath().contains(u"navTab"_s); }, 20'000)) << focusPath().toStdString();
    settle(500);

    // From another tab back to Home by the bar.
    if (!moveTo(u"navTab1"_s, Qt::Key_Right, 8)) ASSERT_TRUE(moveTo(u"navTab1"_s, Qt::Key_Left, 8));
    press(Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return home() == nullptr; }, 5'000));
    ASSERT_TRUE(moveTo(u"navTab0"_s, Qt::Key_Left, 8)) << focusPath().toStdString();
    press(Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return home() != nullptr; }, 5'000));

    // The panel's newest titles and the category belts arrive; the hero holds the hub slide and
    // the films with their plots.
    ASSERT_TRUE(waitUntil([&] { return showsBelt(u"movies"_s) && showsBelt(u"series"_s); }, 30'000));
    ASSERT_TRUE(waitUntil([&] { return home()->hero()->rows().size() >= 2; }, 20'000)) << home()->hero()->rows().size();
    EXPECT_EQ(home()->hero()->rows().front().id, u"hub"_s);
    EXPECT_FALSE(showsBelt(u"continue"_s)); // nothing watched yet takes no room
    settle(800);
    shot(u"1280"_s);
    window->resize(1920, 1080);
    settle(600);
    shot(u"1920"_s);
    window->resize(1280, 720);
    i18n::LocaleController::instance().setLanguage(u"ar"_s);
    settle(600);
    shot(u"rtl_1280"_s);
    i18n::LocaleController::instance().setLanguage(QString());
    settle(400);

    // Down from the bar onto the billboard; Right pages the hero.
    ASSERT_TRUE(moveTo(u"heroBillboard"_s, Qt::Key_Down, 3)) << focusPath().toStdString();
    const int before = heroIndex();
    press(Qt::Key_Right);
    ASSERT_TRUE(waitUntil([&] { return heroIndex() != before; }, 3'000)) << before;
    press(Qt::Key_Left);
    ASSERT_TRUE(waitUntil([&] { return heroIndex() == before; }, 3'000));

    // Down through the slide's buttons into the first belt, then along it.
    ASSERT_TRUE(moveTo(u"homeCard_movies_0"_s, Qt::Key_Down, 6)) << focusPath().toStdString();
    press(Qt::Key_Right);
    press(Qt::Key_Right);
    ASSERT_TRUE(focusIn(u"homeCard_movies_2"_s)) << focusPath().toStdString();
    const auto chosen = home()->titleAt(u"movies"_s, 2);
    ASSERT_TRUE(chosen.has_value());
    shot(u"belt_focus_1280"_s);

    // The film's own page, and Back to the same card.
    press(Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return shown(u"movieDetailScreen"_s); }, 10'000));
    settle(600);
    press(Qt::Key_Escape);
    ASSERT_TRUE(waitUntil([&] { return !shown(u"movieDetailScreen"_s); }, 5'000));
    EXPECT_TRUE(waitUntil([&] { return focusIn(u"homeCard_movies_2"_s); }, 3'000)) << focusPath().toStdString();

    // Down again reaches the next belt.
    ASSERT_TRUE(moveTo(u"homeCard_series_0"_s, Qt::Key_Down, 3)) << focusPath().toStdString();
    shot(u"second_belt_1280"_s);
}

TEST_F(HomeOnScreen, SeeAllByMouseOpensTheWholeList) {
    showScaffoldWithPlayer();
    window->resize(1920, 1080);
    ASSERT_TRUE(waitUntil([&] { return home() != nullptr && showsBelt(u"movies"_s); }, 30'000));
    settle(500);
    QQuickItem* belt = item(u"homeBelt_movies"_s);
    ASSERT_NE(belt, nullptr);
    // Bring the see-all tile into view, then click it.
    auto* list = belt->findChild<QQuickItem*>(u"beltList"_s);
    ASSERT_NE(list, nullptr);
    QMetaObject::invokeMethod(list, "positionViewAtEnd");
    settle(300);
    QQuickItem* seeAll = visualChild(list, u"beltViewAll"_s);
    ASSERT_NE(seeAll, nullptr);
    click(seeAll, u"see all"_s);
    ASSERT_TRUE(waitUntil([&] { return shown(u"viewAllScreen"_s); }, 10'000));
    shot(u"view_all_1920"_s);
    press(Qt::Key_Escape);
    EXPECT_TRUE(waitUntil([&] { return !shown(u"viewAllScreen"_s); }, 5'000));
}

// A line whose subscription ended keeps only the short clips on Home.
TEST_F(HomeOnScreen, AnExpiredLineShowsOnlyTheShortClips) {
    QJsonArray clips;
    for (const char* id : {"shortAAAA01", "shortBBBB02", "shortCCCC03"})
        clips.append(QJsonObject{{u"id"_s, QString::fromLatin1(id)}, {u"title"_s, u"Clip %1"_s.arg(clips.size() + 1)}});
    service.route("/api/shorts.php",
                  FakeResponse{.body = QJsonDocument(QJsonObject{{u"clips"_s, clips}}).toJson().toStdString(),
                               .contentType = "application/json"});
    // The clips belt is hidden until the viewer shows it.
    prefs->setValue(state::kHiddenHomeBelts, QJsonArray{u"shared_with_me"_s});
    showScaffoldWithPlayer();
    window->resize(1280, 720);
    ASSERT_TRUE(waitUntil([&] { return home() != nullptr && showsBelt(u"movies"_s); }, 30'000));
    ASSERT_TRUE(waitUntil([&] { return showsBelt(u"shorts"_s); }, 10'000)) << "no short clips belt";
    // The subscription ends; the health check asks the account again, as its recheck does.
    panel.setExpiryJson(epochSecondsFromNow(-3'600));
    (void)await(state::recheckPlaylistHealth(cells()));
    const auto beltIds = [&] {
        QStringList ids;
        for (const auto& r : home()->pageRows()) ids << r.beltId;
        return ids;
    };
    ASSERT_TRUE(waitUntil([&] { return beltIds() == QStringList{u"shorts"_s}; }, 10'000))
        << "unusable=" << cells().read(state::playlistUnusableProvider)
        << " belts=" << beltIds().join(u',').toStdString();
    // The notice about the ended subscription comes first; Later leaves Home with only the clips.
    ASSERT_TRUE(shows(u"expiryOverlay"_s, 10'000));
    settle(300);
    shot(u"expired_notice_1280"_s);
    press(Qt::Key_Left);
    press(Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return !shown(u"expiryOverlay"_s); }, 5'000)) << focusPath().toStdString();
    EXPECT_TRUE(shows(u"homeBelt_shorts"_s, 5'000));
    EXPECT_FALSE(shown(u"homeBelt_movies"_s));
    settle(500);
    shot(u"expired_1280"_s);
}
