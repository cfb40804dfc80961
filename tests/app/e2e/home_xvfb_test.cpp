// The Home tab in the window the program opens, on the loopback Xtream panel: reached from the
// navigation bar by keys, its hero paged with the arrows, down into the belts and along one, a
// film opened on its real page and Back returning focus to the same card; the see-all tile by
// mouse. A live slide of a favourite channel previews the channel behind it on real libmpv with
// the panel's test picture, mutes and unmutes, stands down while the full player is open and
// stops when another tab is chosen. A film slide on a wide window shows its facts, and its My List
// action fills the My List belt. Pictures at 1920x1080, 1280x720 and right-to-left.
#include "PlayerOnScreen.h"

#include "core/i18n/LocaleController.h"
#include "features/home/HomeHero.h"
#include "features/home/HomeScreenState.h"
#include "state/health/PlaylistHealth.h"
#include "state/hidden/HiddenKeys.h"
#include "state/home/LiveHero.h"
#include "state/live/LiveCells.h"
#include "state/live/LiveListSeams.h"
#include "state/shell/ShellCells.h"
#include "widgets/video/LivePreviewPlayer.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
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
    [[nodiscard]] QString slideId() const {
        HomeScreenState* h = home();
        const int at = heroIndex();
        if (!h || at < 0 || at >= int(h->hero()->rows().size())) return {};
        return h->hero()->rows()[size_t(at)].id;
    }
    [[nodiscard]] ui::LivePreviewPlayer* heroPreview() const {
        HomeScreenState* h = home();
        return h ? h->hero()->preview() : nullptr;
    }
    // The program with one panel playlist whose first two channels are the user's favourites, so
    // Home shows live slides; its player on libmpv without an audio device.
    void showScaffoldWithFavouriteChannels() {
        panel.enableMedia();
        start();
        cells().overrideWith(state::favouriteChannelsProvider, [](state::Ref& ref) {
            const auto& all = ref.watch(state::liveChannelsProvider, QString());
            if (!all.value()) return state::ChannelListValue::loading();
            return state::ChannelListValue::ofData(all.value()->mid(0, 2));
        });
        activate();
        addPanelPlaylist();
        presenter = std::make_unique<app::PlayerScreenPresenter>(
            cells(), [](const player::MediaKitFlags& flags) -> std::unique_ptr<player::PlayerEngine> {
                player::MediaKitFlags quiet = flags;
                quiet.audioOutput = u"null"_s;
                return std::make_unique<player::MediaKitEngine>(quiet);
            });
        cells().overrideValue(state::playerPresenterProvider, static_cast<state::PlayerPresenter*>(presenter.get()));
    }
    // The hero's preview as drawn in the window: mostly lit and many colours (the panel's test
    // pattern), not the placeholder's blue wash.
    [[nodiscard]] bool heroShowsThePicture() {
        QQuickItem* video = item(u"liveHeroVideo"_s);
        if (!video || video->width() < 50) return false;
        // The right half: the texts and scrims lie over the left.
        const QRectF area = video->mapRectToScene(QRectF(video->width() * 0.6, 8, video->width() * 0.35, 120));
        const auto [lit, colours] = pictureStats(window->grabWindow().copy(area.toAlignedRect()));
        return lit > 0.5 && colours > 40;
    }
    ::testing::AssertionResult heroPreviewPlays() {
        if (!waitUntil([&] { return heroPreview() && heroPreview()->ready(); }, 30'000))
            return ::testing::AssertionFailure()
                   << "no picture behind the live slide: player=" << (heroPreview() != nullptr)
                   << " failed=" << (heroPreview() ? heroPreview()->failed() : false)
                   << " home active=" << cells().read(state::homeTabActiveProvider)
                   << " suspended=" << cells().read(state::liveHeroSuspendedProvider);
        if (!waitUntil([&] { return heroShowsThePicture(); }, 5'000))
            return ::testing::AssertionFailure() << "the preview is ready but the slide shows no picture";
        return ::testing::AssertionSuccess();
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
    if (!moveTo(u"navTab1"_s, Qt::Key_Right, 8)) {
        ASSERT_TRUE(moveTo(u"navTab1"_s, Qt::Key_Left, 8));
    }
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
    ASSERT_TRUE(focusComesTo(u"homeCard_movies_2"_s)) << focusPath().toStdString();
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

    // Down again reaches the first card of the next belt: the series belt, or a category belt
    // that arrived meanwhile between the two. A press that lands while the card's focus is still
    // being restored can leave the focus in the films belt; the next press goes on.
    QString reached;
    const auto onNextBelt = [&] {
        const QString focused = focusPath().section(u" < "_s, 0, 0);
        if (!focused.startsWith(u"homeCard_"_s) || !focused.endsWith(u"_0"_s)) return false;
        reached = focused.mid(9, focused.size() - 11);
        return reached != u"movies"_s;
    };
    for (int i = 0; i < 3 && !onNextBelt(); ++i) {
        press(Qt::Key_Down);
        (void)waitUntil(onNextBelt, 3'000);
    }
    ASSERT_TRUE(onNextBelt()) << focusPath().toStdString();
    const auto& rows = home()->pageRows();
    const auto at = [&](const QString& id) {
        return std::find_if(rows.begin(), rows.end(), [&](const auto& r) { return r.beltId == id; }) - rows.begin();
    };
    EXPECT_EQ(at(reached), at(u"movies"_s) + 1) << reached.toStdString();
    shot(u"second_belt_1280"_s);
}

// A desktop-size window draws a title slide's facts beside its rating, at every size and right to
// left; the wide overlay's buttons are watch and more info only. The slide's My List action puts
// the film on the list and the My List belt appears with it, without a restart.
TEST_F(HomeOnScreen, AWideFilmSlideShowsItsFactsAndItsMyListActionFillsTheBelt) {
    showScaffoldWithPlayer();
    window->resize(1920, 1080);
    // The shell settles first: its late first-tab autofocus would otherwise take the focus back.
    ASSERT_TRUE(waitUntil([&] { return focusPath().contains(u"navTab"_s); }, 20'000)) << focusPath().toStdString();
    settle(500);
    ASSERT_TRUE(waitUntil([&] { return home() != nullptr && showsBelt(u"movies"_s); }, 30'000));
    const auto filmSlide = [&] {
        const auto& rows = home()->hero()->rows();
        return std::find_if(rows.begin(), rows.end(), [](const auto& r) { return r.id.startsWith(u"film:"_s); });
    };
    ASSERT_TRUE(waitUntil([&] { return filmSlide() != home()->hero()->rows().end(); }, 20'000));
    EXPECT_FALSE(showsBelt(u"watchlist"_s)); // nothing on the list yet takes no room
    // From wherever the page put the focus (the bar, or a belt it settled on) to the billboard.
    if (!moveTo(u"heroBillboard"_s, Qt::Key_Down, 3)) {
        ASSERT_TRUE(moveTo(u"heroBillboard"_s, Qt::Key_Up, 12)) << focusPath().toStdString();
    }
    for (int i = 0; i < 12 && !slideId().startsWith(u"film:"_s); ++i) {
        const int before = heroIndex();
        press(Qt::Key_Right);
        ASSERT_TRUE(waitUntil([&] { return heroIndex() != before; }, 3'000));
    }
    ASSERT_TRUE(slideId().startsWith(u"film:"_s)) << slideId().toStdString();
    const QString slideKey = slideId();
    const auto slide = *filmSlide();
    ASSERT_FALSE(slide.metaLine.isEmpty());
    const auto taglineShown = [&] {
        QQuickItem* tagline = item(u"heroOverlayTagline"_s);
        return tagline && tagline->isVisible() && tagline->width() > 0 &&
               tagline->property("text").toString() == slide.metaLine.toUpper();
    };
    EXPECT_TRUE(waitUntil(taglineShown, 3'000));
    settle(600);
    shot(u"hero_film_1920"_s);
    window->resize(1280, 720);
    settle(600);
    EXPECT_TRUE(taglineShown());
    shot(u"hero_film_1280"_s);
    i18n::LocaleController::instance().setLanguage(u"ar"_s);
    settle(600);
    EXPECT_TRUE(taglineShown());
    shot(u"hero_film_rtl_1280"_s);
    i18n::LocaleController::instance().setLanguage(QString());
    settle(400);

    // The slide's My List action (the narrow caption's button) stores the film on the list.
    const int at = heroIndex();
    ASSERT_EQ(slideId(), slideKey);
    home()->hero()->myList(at);
    ASSERT_TRUE(shows(u"homeSnack"_s, 5'000));
    EXPECT_TRUE(waitUntil(
        [&] {
            QQuickItem* snack = item(u"homeSnack"_s);
            return snack && snack->property("text").toString() == u"Added to My List"_s;
        },
        5'000));
    ASSERT_TRUE(waitUntil([&] { return showsBelt(u"watchlist"_s); }, 10'000));
    const auto listed = home()->titleAt(u"watchlist"_s, 0);
    ASSERT_TRUE(listed && listed->movie);
    EXPECT_EQ(u"film:"_s + listed->movie->playlistId().value_or(QString()) + u'|' + listed->movie->streamId(),
              slide.id);
    settle(500);
    shot(u"my_list_added_1280"_s);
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
    service.server().route("/api/shorts.php",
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

TEST_F(HomeOnScreen, ALiveSlidePreviewsItsChannelMutesStandsDownForThePlayerAndStopsOnAnotherTab) {
    showScaffoldWithFavouriteChannels();
    window->resize(1920, 1080);
    ASSERT_TRUE(waitUntil([&] { return focusPath().contains(u"navTab"_s); }, 20'000)) << focusPath().toStdString();
    ASSERT_TRUE(waitUntil([&] { return home() != nullptr; }, 10'000));
    const auto hasLiveSlide = [&] {
        const auto& rows = home()->hero()->rows();
        return std::any_of(rows.begin(), rows.end(), [](const auto& r) { return r.id == u"live-1"_s; });
    };
    ASSERT_TRUE(waitUntil(hasLiveSlide, 30'000)) << "no live slide";
    settle(500);

    // Onto the billboard (from the bar, or up from a belt the page's first focus went to) and
    // along to the live slide; no preview runs before it is asked for.
    if (!moveTo(u"heroBillboard"_s, Qt::Key_Down, 3)) {
        ASSERT_TRUE(moveTo(u"heroBillboard"_s, Qt::Key_Up, 12)) << focusPath().toStdString();
    }
    for (int i = 0; i < 8 && slideId() != u"live-1"_s; ++i) {
        press(Qt::Key_Right);
        settle(700);
    }
    ASSERT_EQ(slideId(), u"live-1"_s);
    EXPECT_EQ(heroPreview(), nullptr);
    EXPECT_FALSE(shown(u"liveHeroVideo"_s));
    shot(u"live_still_1920"_s);

    // Down to the slide's buttons, along to Preview, and Enter: the channel plays behind the slide,
    // muted, and the button turns into Unmute.
    ASSERT_TRUE(moveTo(u"heroWatchNow"_s, Qt::Key_Down, 2)) << focusPath().toStdString();
    ASSERT_TRUE(moveTo(u"heroAction3"_s, Qt::Key_Right, 4)) << focusPath().toStdString();
    press(Qt::Key_Return);
    ASSERT_EQ(cells().read(state::heroPreviewSlotProvider), std::optional<QString>(u"live-1"_s));
    ASSERT_TRUE(heroPreviewPlays());
    EXPECT_TRUE(waitUntil([&] { return focusIn(u"heroAction3"_s); }, 2'000))
        << "the focus left the button in Preview's place: " << focusPath().toStdString();
    EXPECT_TRUE(heroPreview()->config().hero);
    EXPECT_TRUE(heroPreview()->config().muted);
    EXPECT_TRUE(waitUntil([&] { return heroPreview()->engine()->state().volume == 0; }, 3'000));
    EXPECT_EQ(slideId(), u"live-1"_s) << "the carousel moved away from the playing preview";
    const auto muteLabel = [&] {
        QQuickItem* button = item(u"heroAction3"_s);
        return button ? button->property("label").toString() : QString();
    };
    EXPECT_TRUE(waitUntil([&] { return muteLabel() == u"Unmute"_s; }, 2'000)) << muteLabel().toStdString();
    shots(u"live_preview"_s);
    i18n::LocaleController::instance().setLanguage(u"ar"_s);
    settle(600);
    shot(u"live_preview_rtl_1280"_s);
    i18n::LocaleController::instance().setLanguage(QString());
    window->resize(1920, 1080);
    settle(400);

    // The mute button by mouse: sound on, then off again; the same player keeps playing.
    QPointer<ui::LivePreviewPlayer> playing = heroPreview();
    click(u"heroAction3"_s);
    EXPECT_TRUE(waitUntil([&] { return !cells().read(state::homeHeroMutedProvider); }, 2'000));
    EXPECT_TRUE(waitUntil([&] { return playing && playing->engine()->state().volume == 100; }, 3'000));
    EXPECT_TRUE(waitUntil([&] { return muteLabel() == u"Mute"_s; }, 2'000)) << muteLabel().toStdString();
    click(u"heroAction3"_s);
    EXPECT_TRUE(waitUntil([&] { return cells().read(state::homeHeroMutedProvider); }, 2'000));
    EXPECT_TRUE(waitUntil([&] { return playing && playing->engine()->state().volume == 0; }, 3'000));
    EXPECT_EQ(heroPreview(), playing.data());

    // Watch from the playing slide: the preview lets go before the full player opens, and comes
    // back on Back.
    click(u"heroWatchNow"_s);
    EXPECT_TRUE(waitUntil([&] { return !playing; }, 3'000)) << "the preview kept its stream for the player";
    ASSERT_TRUE(waitUntil([&] { return shown(u"playerScreen"_s); }, 10'000)) << "the player was not pushed";
    EXPECT_EQ(heroPreview(), nullptr);
    for (int i = 0; i < 3 && shown(u"playerScreen"_s); ++i) {
        press(Qt::Key_Escape);
        waitUntil([&] { return !shown(u"playerScreen"_s); }, 2'000);
    }
    ASSERT_FALSE(shown(u"playerScreen"_s)) << "Back did not leave the player";
    EXPECT_FALSE(cells().read(state::liveHeroSuspendedProvider));
    ASSERT_TRUE(heroPreviewPlays());

    // Another tab: the preview stops and no slide is marked as previewing any more.
    playing = heroPreview();
    ASSERT_TRUE(waitUntil([&] { return focusIn(u"heroBillboard"_s) || focusPath().contains(u"hero"_s); }, 3'000));
    ASSERT_TRUE(moveTo(u"navTab0"_s, Qt::Key_Up, 4)) << focusPath().toStdString();
    ASSERT_TRUE(moveTo(u"navTab1"_s, Qt::Key_Right, 3)) << focusPath().toStdString();
    press(Qt::Key_Return);
    EXPECT_TRUE(waitUntil([&] { return !playing; }, 5'000)) << "the preview played on behind another tab";
    EXPECT_FALSE(cells().read(state::heroPreviewSlotProvider).has_value());
}
