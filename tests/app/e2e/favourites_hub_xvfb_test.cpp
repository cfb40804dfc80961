// The favourites hub in the program as it runs (real cells over the real database, the panel on
// loopback, players on fake engines): opened from the scaffold with favourite channels of two
// playlists, films, a series, a film group and a reminder, its "all" tab shows the reminders and
// the rails; every tab is reached
// by keys and by mouse, Back on a tab returns to "all" first; a favourite channel plays with the
// favourites as its zap list and zaps within them; a channel's "More options" opens the live
// channel sheet, by mouse and by keys; a film is removed through its options sheet
// and the focus moves to the film that took its place. Pictures at 1920x1080, 1280x720 and right
// to left.
#include "app/AppRootFixture.h"
#include "app/FakeEnginePlayers.h"
#include "app/scaffold/MainScaffoldState.h"
#include "core/i18n/LocaleController.h"
#include "data/repositories/PlaylistRepository.h"
#include "features/favourites/hub/FavouritesHubState.h"
#include "state/app/AppCells.h"
#include "state/app/ContentCells.h"
#include "state/app/RepositoryCells.h"
#include "state/guide/ReminderActions.h"

#include <QGuiApplication>

using namespace tarvo;
using namespace tarvo::test;
using tarvo::features::favourites::FavouritesHubState;

namespace {

class FavouritesHubOnScreen : public AppRootFixture {
protected:
    FavouritesHubOnScreen() {
        drive.shotPrefix = u"fav_hub_"_s;
        drive.keyWait = 80;
        drive.clickWait = 150;
        drive.walkItemTree = true;
    }
    void SetUp() override {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            GTEST_SKIP() << "needs an X display; ctest runs this under xvfb-run";
        AppRootFixture::SetUp();
    }
    void TearDown() override {
        players.presenter.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        finishDatabaseWrites();
        AppRootFixture::TearDown();
    }
    [[nodiscard]] FavouritesHubState* hub() const {
        QQuickItem* page = item(u"favouritesPage"_s);
        return page ? page->property("hub").value<FavouritesHubState*>() : nullptr;
    }
    void addFavourite(const QString& type, const QString& id, const QString& playlist, const QString& title) {
        FavouriteItem row;
        row.contentType = type;
        row.contentId = id;
        row.playlistId = playlist;
        row.title = title;
        await(cells().read(state::favouritesRepositoryProvider)->add(std::move(row)));
    }
    [[nodiscard]] static QStringList column(QAbstractItemModel* model, const char* role) {
        QStringList out;
        if (!model) return out;
        const int r = model->roleNames().key(role, -1);
        for (int i = 0; i < model->rowCount(); ++i) out << model->data(model->index(i, 0), r).toString();
        return out;
    }
    [[nodiscard]] QString cardName(const QString& rail, const QString& key) const {
        return u"hubCard:"_s + rail + u':' + key;
    }
    // The card's focusable face.
    [[nodiscard]] QQuickItem* cardNode(const QString& rail, const QString& key) const {
        QQuickItem* card = item(cardName(rail, key));
        return card ? card->property("node").value<QQuickItem*>() : nullptr;
    }
    [[nodiscard]] bool cardFocused(const QString& rail, const QString& key) const {
        QQuickItem* node = cardNode(rail, key);
        return node && node->hasActiveFocus();
    }
    // The visible item of that name inside `parent`'s item tree.
    static QQuickItem* inside(QQuickItem* parent, const QString& name) {
        if (!parent) return nullptr;
        for (QQuickItem* child : parent->childItems()) {
            if (child->objectName() == name && child->isVisible()) return child;
            if (QQuickItem* hit = inside(child, name)) return hit;
        }
        return nullptr;
    }
    void selectByKeys(const QString& chip) {
        ASSERT_TRUE(moveTo(chip, Qt::Key_Right, 8) || moveTo(chip, Qt::Key_Left, 8)) << focusPath().toStdString();
        press(Qt::Key_Return);
    }

    FakeEnginePlayers players;
};

TEST_F(FavouritesHubOnScreen, TabsByKeysAndMousePlayWithTheFavouritesAndRemoveFromTheSheet) {
    start();
    activate();
    addPanelPlaylist();
    window->resize(1280, 720);
    ASSERT_TRUE(waitUntil([&] { return focusPath().contains(u"navTab"_s); }, 20'000)) << focusPath().toStdString();
    players.install(cells());

    auto& catalogue = cells().cell(state::contentRepoForActivePlaylistProvider);
    ASSERT_TRUE(waitUntil([&] { return catalogue.get().value() && *catalogue.get().value(); }, 20'000));
    std::shared_ptr<ContentRepository> repo = *catalogue.get().value();
    const QList<LiveChannel> channels = await(repo->liveStreams());
    const QList<Movie> films = await(repo->vodStreams());
    const QList<Series> series = await(repo->series());
    ASSERT_GE(channels.size(), 3);
    ASSERT_GE(films.size(), 2);
    ASSERT_GE(series.size(), 1);
    const QString home = *state::activePlaylistId(cells().read(state::activePlaylistProvider));
    // A second playlist, not active, holds a favourite of its own.
    const db::Playlist work = await(cells()
                                        .read(state::playlistRepositoryProvider)
                                        ->addM3u(u"Work"_s, panel.base() + u"/work.m3u"_s, std::nullopt));

    for (int i = 0; i < 3; ++i) addFavourite(u"channel"_s, channels[i].streamId(), home, channels[i].name());
    addFavourite(u"channel"_s, u"9001"_s, work.id, u"Work News"_s);
    addFavourite(u"movie"_s, films[0].streamId(), home, films[0].name());
    addFavourite(u"movie"_s, films[1].streamId(), home, films[1].name());
    addFavourite(u"series"_s, series[0].seriesId(), home, series[0].name());
    auto groups = cells().read(state::mediaGroupsRepositoryProvider);
    const QString friday = await(groups->createGroup(u"movie"_s, u"Friday"_s));
    GroupMemberItem member;
    member.groupId = friday;
    member.contentId = films[0].streamId();
    member.playlistId = home;
    member.title = films[0].name();
    await(groups->addMember(member));

    // A reminder set for a programme on the first channel in two hours.
    ASSERT_TRUE(await(state::setReminder(
        &cells(), {channels[0].streamId(), home, QDateTime::fromMSecsSinceEpoch(Clock::instance().nowMs() + 7'200'000),
                   u"Evening News"_s})));

    // The scaffold's favourites button opens the hub.
    ASSERT_TRUE(shows(u"navFavourites"_s, 5'000));
    click(u"navFavourites"_s);
    ASSERT_TRUE(shows(u"favouritesPage"_s, 10'000));
    ASSERT_TRUE(waitUntil([&] { return hub() && hub()->liveCount() == 4 && hub()->movieCount() == 2; }, 20'000));
    ASSERT_TRUE(waitUntil([&] { return hub()->groupsRail()->rowCount() == 1; }, 20'000));
    EXPECT_EQ(column(hub()->liveRail(), "playlistId"), (QStringList{home, home, home, work.id}));
    EXPECT_EQ(column(hub()->groupsRail(), "title"), QStringList{u"Friday"_s});
    EXPECT_TRUE(waitUntil([&] { return column(hub()->groupsRail(), "countLabel") == QStringList{u"1 movie"_s}; }));
    for (const char* rail : {"hubRail-groups", "hubRail-live", "hubRail-movies", "hubRail-series"})
        EXPECT_TRUE(shows(QString::fromLatin1(rail), 5'000)) << rail;
    EXPECT_FALSE(shown(u"hubRail-recordings"_s)) << "no recordings take no room";
    // The upcoming reminders head the "all" tab.
    ASSERT_TRUE(shows(u"remindersSection"_s, 10'000));
    EXPECT_TRUE(shows(u"sectionReminder0"_s, 5'000));
    EXPECT_TRUE(waitUntil(
        [&] {
            // Either may be hidden for a moment while the tab lays out again.
            QQuickItem* reminders = item(u"remindersSection"_s);
            QQuickItem* groups = item(u"hubRail-groups"_s);
            return reminders && groups && reminders->mapToScene(QPointF()).y() < groups->mapToScene(QPointF()).y();
        },
        5'000))
        << "the reminders stand above the rails";
    EXPECT_TRUE(focusComesTo(u"hubChip-all"_s, 10'000)) << focusPath().toStdString();
    EXPECT_EQ(item(u"hubTitle"_s)->property("text").toString(), i18n::LocaleController::instance().tr(u"favourites"_s));
    threeShots(u"all"_s);

    // Down from the chips: the top-left card, the group's tile (the reminders above it are not a card).
    ASSERT_TRUE(focusComesTo(u"hubChip-all"_s, 5'000));
    press(Qt::Key_Down);
    EXPECT_TRUE(waitUntil([&] { return cardFocused(u"groups"_s, u"|"_s + friday); }, 5'000))
        << focusPath().toStdString();
    press(Qt::Key_Up);
    EXPECT_TRUE(focusComesTo(u"hubChip-all"_s, 5'000)) << focusPath().toStdString();

    // Every tab by keys: its chip selects it and Down enters its grid.
    const struct {
        const char* chip;
        int tab;
        int count;
    } tabs[] = {{"hubChip-live", FavouritesHubState::TabLive, 4},
                {"hubChip-movies", FavouritesHubState::TabMovies, 2},
                {"hubChip-series", FavouritesHubState::TabSeries, 1},
                {"hubChip-recordings", FavouritesHubState::TabRecordings, 0},
                {"hubChip-groups", FavouritesHubState::TabGroups, 1}};
    for (const auto& t : tabs) {
        SCOPED_TRACE(t.chip);
        ASSERT_NO_FATAL_FAILURE(selectByKeys(QString::fromLatin1(t.chip)));
        ASSERT_TRUE(waitUntil([&] { return hub()->selectedTab() == t.tab; }, 5'000));
        ASSERT_TRUE(waitUntil([&] { return hub()->tabItems()->rowCount() == t.count; }, 10'000));
        ASSERT_TRUE(focusComesTo(QString::fromLatin1(t.chip), 5'000)) << focusPath().toStdString();
        press(Qt::Key_Down);
        if (t.count > 0) {
            EXPECT_TRUE(waitUntil([&] { return focusPath().contains(u"hubCard:tab-"_s); }, 5'000))
                << focusPath().toStdString();
            press(Qt::Key_Up);
            EXPECT_TRUE(focusComesTo(QString::fromLatin1(t.chip), 5'000)) << "Up from the top row: the chip";
        } else {
            EXPECT_TRUE(shows(u"hubTabEmpty"_s, 5'000));
            settle(200);
            EXPECT_TRUE(focusIn(QString::fromLatin1(t.chip))) << "Down on an empty tab stays on its chip";
        }
    }
    // Every tab by mouse.
    for (const auto& t : tabs) {
        SCOPED_TRACE(t.chip);
        click(QString::fromLatin1(t.chip));
        ASSERT_TRUE(waitUntil([&] { return hub()->selectedTab() == t.tab; }, 5'000));
        EXPECT_TRUE(waitUntil([&] { return hub()->tabItems()->rowCount() == t.count; }, 10'000));
    }
    click(u"hubChip-all"_s);
    ASSERT_TRUE(waitUntil([&] { return hub()->selectedTab() == FavouritesHubState::TabAll; }, 5'000));
    // Back on a tab returns to "all" before it leaves the page.
    click(u"hubChip-movies"_s);
    ASSERT_TRUE(waitUntil([&] { return hub()->selectedTab() == FavouritesHubState::TabMovies; }, 5'000));
    threeShots(u"movies"_s);
    press(Qt::Key_Escape);
    ASSERT_TRUE(waitUntil([&] { return hub()->selectedTab() == FavouritesHubState::TabAll; }, 5'000));
    EXPECT_TRUE(focusComesTo(u"hubChip-all"_s, 5'000)) << focusPath().toStdString();
    EXPECT_TRUE(shown(u"favouritesPage"_s)) << "the first Back stays on the page";

    // The live rail's see-all tile opens the live tab with the focus on its first card.
    const QString first = home + u'|' + channels[0].streamId();
    ASSERT_TRUE(shows(u"hubRail-live"_s, 5'000));
    // The rail's cards and its see-all tile are made over a few frames after the tab came back.
    QQuickItem* seeAll = nullptr;
    ASSERT_TRUE(waitUntil(
        [&] {
            seeAll = inside(item(u"hubRail-live"_s), u"beltViewAll"_s);
            return seeAll && seeAll->isVisible() && seeAll->width() > 0;
        },
        5'000));
    click(seeAll);
    ASSERT_TRUE(waitUntil([&] { return hub()->selectedTab() == FavouritesHubState::TabLive; }, 5'000));
    ASSERT_TRUE(waitUntil([&] { return hub()->tabItems()->rowCount() == 4; }, 5'000));
    EXPECT_TRUE(waitUntil([&] { return cardFocused(u"tab-live"_s, first); }, 5'000)) << focusPath().toStdString();
    threeShots(u"live"_s);

    // The live tab plays the first favourite with the playable favourites as its zap list.
    ASSERT_TRUE(shows(cardName(u"tab-live"_s, first), 5'000));
    press(Qt::Key_Up);
    ASSERT_TRUE(focusComesTo(u"hubChip-live"_s, 5'000)) << focusPath().toStdString();
    press(Qt::Key_Down);
    ASSERT_TRUE(waitUntil([&] { return cardFocused(u"tab-live"_s, first); }, 5'000)) << focusPath().toStdString();
    press(Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return players.presenter->current() != nullptr; }, 20'000)) << "no player";
    auto* screen = players.presenter->current();
    ASSERT_TRUE(waitUntil([&] { return screen->zapContext().has_value(); }, 10'000));
    const auto& zap = *screen->zapContext();
    EXPECT_EQ(zap.index(), 0);
    EXPECT_EQ(zap.sourceLabel(), u"My Favourites"_s);
    QStringList zapIds;
    for (const auto& p : zap.items()) zapIds << p.contentId().value_or(QString());
    EXPECT_EQ(zapIds.mid(0, 3), (QStringList{channels[0].streamId(), channels[1].streamId(), channels[2].streamId()}));
    press(Qt::Key_PageUp);
    EXPECT_TRUE(waitUntil([&] { return screen->zapContext() && screen->zapContext()->index() == 1; }, 5'000))
        << "the next favourite";
    // Back may first close the controls the zap showed.
    for (int i = 0; i < 4 && shown(u"playerScreen"_s); ++i) {
        press(Qt::Key_Escape);
        waitUntil([&] { return !shown(u"playerScreen"_s); }, 2'000);
    }
    ASSERT_FALSE(shown(u"playerScreen"_s)) << "Back did not leave the player";
    EXPECT_TRUE(waitUntil([&] { return cardFocused(u"tab-live"_s, first); }, 10'000))
        << "back on the card that was played: " << focusPath().toStdString();

    // A channel's options by a secondary click; its "More options" opens the live tab's channel
    // sheet over the hub, by mouse; Escape closes it and leaves the hub as it was.
    QQuickItem* firstCard = cardNode(u"tab-live"_s, first);
    ASSERT_TRUE(firstCard);
    QTest::mouseClick(window, Qt::RightButton, Qt::NoModifier,
                      firstCard->mapToScene(QPointF(firstCard->width() / 2, firstCard->height() / 2)).toPoint());
    ASSERT_TRUE(shows(u"hubOptionsSheet"_s, 5'000));
    ASSERT_TRUE(shows(u"hubOption-more_options"_s, 5'000));
    EXPECT_TRUE(focusComesTo(u"hubOption-play"_s, 5'000)) << focusPath().toStdString();
    click(u"hubOption-more_options"_s);
    ASSERT_TRUE(shows(u"liveChannelSheet"_s, 5'000));
    EXPECT_FALSE(shown(u"hubOptionsSheet"_s));
    EXPECT_EQ(item(u"liveSheetTitle"_s)->property("text").toString(), channels[0].name());
    EXPECT_TRUE(focusComesTo(u"liveSheetFavourite"_s, 5'000)) << focusPath().toStdString();
    threeShots(u"channel_sheet"_s);
    press(Qt::Key_Escape);
    ASSERT_TRUE(waitUntil([&] { return !shown(u"liveChannelSheet"_s); }, 5'000));
    EXPECT_TRUE(shown(u"favouritesPage"_s));
    EXPECT_EQ(hub()->liveCount(), 4);
    // By keys: the menu key opens the options, Down to "More options", OK; the sheet's guide row
    // opens the channel's guide page, which Back leaves for the hub.
    ASSERT_TRUE(waitUntil([&] { return cardFocused(u"tab-live"_s, first); }, 10'000)) << focusPath().toStdString();
    press(Qt::Key_Menu);
    ASSERT_TRUE(shows(u"hubOptionsSheet"_s, 5'000));
    ASSERT_TRUE(shows(u"hubOption-more_options"_s, 5'000));
    ASSERT_TRUE(moveTo(u"hubOption-more_options"_s, Qt::Key_Down, 8)) << focusPath().toStdString();
    press(Qt::Key_Return);
    ASSERT_TRUE(shows(u"liveChannelSheet"_s, 5'000));
    ASSERT_TRUE(moveTo(u"liveSheetGuide"_s, Qt::Key_Down, 8)) << focusPath().toStdString();
    press(Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return !shown(u"liveChannelSheet"_s); }, 5'000));
    ASSERT_TRUE(shows(u"channelGuideScreen"_s, 10'000)) << focusPath().toStdString();
    press(Qt::Key_Escape);
    ASSERT_TRUE(waitUntil([&] { return !shown(u"channelGuideScreen"_s); }, 10'000));
    EXPECT_TRUE(waitUntil([&] { return cardFocused(u"tab-live"_s, first); }, 10'000)) << focusPath().toStdString();

    // A film removed from its options sheet: the film that took its place gets the focus.
    click(u"hubChip-movies"_s);
    ASSERT_TRUE(waitUntil([&] { return hub()->tabItems()->rowCount() == 2; }, 5'000));
    const QString filmKey = home + u'|' + films[0].streamId();
    const QString nextKey = home + u'|' + films[1].streamId();
    ASSERT_TRUE(shows(cardName(u"tab-movies"_s, filmKey), 5'000));
    ASSERT_TRUE(focusComesTo(u"hubChip-movies"_s, 5'000)) << focusPath().toStdString();
    press(Qt::Key_Down);
    ASSERT_TRUE(waitUntil([&] { return cardFocused(u"tab-movies"_s, filmKey); }, 5'000)) << focusPath().toStdString();
    // Reached by keys, the poster grows.
    EXPECT_TRUE(waitUntil([&] { return qFuzzyCompare(cardNode(u"tab-movies"_s, filmKey)->scale(), 1.04); }, 2'000))
        << cardNode(u"tab-movies"_s, filmKey)->scale();
    press(Qt::Key_Menu);
    ASSERT_TRUE(shows(u"hubOptionsSheet"_s, 5'000));
    ASSERT_TRUE(shows(u"hubOption-remove_from_favourites"_s, 5'000)) << "the favourite row once its state loaded";
    EXPECT_TRUE(focusComesTo(u"hubOption-open"_s, 5'000)) << "the first row takes the focus";
    threeShots(u"options"_s);
    click(u"hubOption-remove_from_favourites"_s);
    ASSERT_TRUE(shows(u"manageConfirmDialog"_s, 5'000));
    EXPECT_TRUE(focusComesTo(u"manageRemoveCancel"_s, 5'000)) << "Cancel first";
    click(u"manageRemoveConfirm"_s);
    ASSERT_TRUE(waitUntil([&] { return hub()->movieCount() == 1; }, 10'000));
    EXPECT_TRUE(waitUntil([&] { return cardFocused(u"tab-movies"_s, nextKey); }, 10'000)) << focusPath().toStdString();
    // The last input was the mouse's: the poster that took the focus keeps its size.
    settle(300);
    EXPECT_EQ(cardNode(u"tab-movies"_s, nextKey)->scale(), 1.0);
    EXPECT_FALSE(
        await(cells().read(state::favouritesRepositoryProvider)->isFavourite(films[0].streamId(), u"movie"_s, home)));

    // Back twice: "all", then the scaffold.
    press(Qt::Key_Escape);
    ASSERT_TRUE(waitUntil([&] { return hub()->selectedTab() == FavouritesHubState::TabAll; }, 5'000));
    press(Qt::Key_Escape);
    EXPECT_TRUE(waitUntil([&] { return !shown(u"favouritesPage"_s); }, 10'000));
}

} // namespace
