// A named group's page in the program as it runs (real cells over the real database, the panel's
// guide on loopback): a group of three live channels is opened from the hub's groups rail by keys,
// its cards show the programme on now with its times and the time left, the next programme once
// the hour turns (the clock jumps and the cards' 30-second tick comes due), and only one guide
// request per channel reaches the panel. Reopened by mouse and covered by the group's list editor,
// the page goes from under it when the group is deleted. Pictures at 1920x1080, 1280x720 and
// right to left.
#include "app/AppRootFixture.h"
#include "app/scaffold/MainScaffoldState.h"
#include "core/utils/Clock.h"
#include "data/repositories/MediaGroupsRepository.h"
#include "features/favourites/hub/FavouritesHubState.h"
#include "state/app/AppCells.h"
#include "state/app/ContentCells.h"
#include "state/app/RepositoryCells.h"
#include "state/groups/MediaGroupCells.h"

#include <QGuiApplication>

#include <map>
#include <mutex>

using namespace tarvo;
using namespace tarvo::test;
using tarvo::features::favourites::FavouritesHubState;

namespace {

// The system clock that can jump forward: wall and monotonic time move on at once, and every
// timer that the jump passed fires as soon as the event loop runs.
class JumpingClock final : public Clock {
public:
    [[nodiscard]] qint64 nowMs() const override { return m_real.nowMs() + shift(); }
    [[nodiscard]] qint64 monotonicMs() const override { return m_real.monotonicMs() + shift(); }
    TimerId callLater(qint64 delayMs, QObject* context, std::function<void()> fn) override {
        std::lock_guard lock(m_mutex);
        const TimerId id = newTimerId();
        Pending& p = m_pending[id];
        p.dueMs = m_real.monotonicMs() + m_shiftMs + delayMs;
        p.context = context;
        p.hadContext = context != nullptr;
        p.fn = std::move(fn);
        p.realId = m_real.callLater(delayMs, context, [this, id] { fire(id); });
        return id;
    }
    void cancel(TimerId id) override {
        std::lock_guard lock(m_mutex);
        const auto it = m_pending.find(id);
        if (it == m_pending.end()) return;
        m_real.cancel(it->second.realId);
        m_pending.erase(it);
    }
    void jump(qint64 ms) {
        std::lock_guard lock(m_mutex);
        m_shiftMs += ms;
        const qint64 now = m_real.monotonicMs() + m_shiftMs;
        for (auto it = m_pending.begin(); it != m_pending.end();) {
            Pending& p = it->second;
            m_real.cancel(p.realId);
            if (p.hadContext && !p.context) {
                it = m_pending.erase(it);
                continue;
            }
            const TimerId id = it->first;
            p.realId = m_real.callLater(std::max<qint64>(0, p.dueMs - now), p.context, [this, id] { fire(id); });
            ++it;
        }
    }

private:
    struct Pending {
        qint64 dueMs{0};
        QPointer<QObject> context;
        bool hadContext{false};
        std::function<void()> fn;
        TimerId realId{0};
    };
    [[nodiscard]] qint64 shift() const {
        std::lock_guard lock(m_mutex);
        return m_shiftMs;
    }
    void fire(TimerId id) {
        std::function<void()> fn;
        {
            std::lock_guard lock(m_mutex);
            const auto it = m_pending.find(id);
            if (it == m_pending.end()) return;
            fn = std::move(it->second.fn);
            m_pending.erase(it);
        }
        if (fn) fn();
    }

    mutable std::mutex m_mutex;
    std::map<TimerId, Pending> m_pending;
    qint64 m_shiftMs{0};
    SystemClock m_real; // last declared, first to go: its pending calls go with it
};

class FavouriteGroupOnScreen : public AppRootFixture {
protected:
    FavouriteGroupOnScreen() {
        drive.shotPrefix = u"fav_group_"_s;
        drive.keyWait = 80;
        drive.clickWait = 150;
        drive.walkItemTree = true;
    }
    void SetUp() override {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            GTEST_SKIP() << "needs an X display; ctest runs this under xvfb-run";
        Clock::setInstance(&clock);
        AppRootFixture::SetUp();
    }
    void TearDown() override {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        finishDatabaseWrites();
        AppRootFixture::TearDown();
        Clock::setInstance(nullptr);
    }
    [[nodiscard]] FavouritesHubState* hub() const {
        QQuickItem* page = item(u"favouritesPage"_s);
        return page ? page->property("hub").value<FavouritesHubState*>() : nullptr;
    }
    // A text of the group page's live card of that key.
    [[nodiscard]] QString cardText(const QString& key, const QString& line) const {
        QQuickItem* card = item(u"hubCard:group:"_s + key);
        QQuickItem* node = card ? card->property("node").value<QQuickItem*>() : nullptr;
        auto* text = node ? node->findChild<QQuickItem*>(line) : nullptr;
        return text ? text->property("text").toString() : QString();
    }
    // A text on the group page (the hub's header has the same names underneath).
    [[nodiscard]] QString pageText(const QString& name) const {
        QQuickItem* page = item(u"favouriteGroupPage"_s);
        auto* text = page ? page->findChild<QQuickItem*>(name) : nullptr;
        return text ? text->property("text").toString() : QString();
    }
    [[nodiscard]] int guideRequests() const {
        return panel.hits("get_simple_data_table") + panel.hits("get_short_epg");
    }

    JumpingClock clock;
};

TEST_F(FavouriteGroupOnScreen, LiveCardsShowNowAndNextAndThePageLeavesWithItsGroup) {
    // A minute into an hour (the panel's guide follows the same clock): however slow the run, the
    // hour turns only when the test turns it.
    const qint64 startedAt = Clock::instance().nowMs();
    clock.jump((startedAt / 3'600'000 + 1) * 3'600'000 - startedAt + 60'000);
    start();
    activate();
    addPanelPlaylist();
    window->resize(1280, 720);
    ASSERT_TRUE(waitUntil([&] { return focusPath().contains(u"navTab"_s); }, 20'000)) << focusPath().toStdString();

    auto& catalogue = cells().cell(state::contentRepoForActivePlaylistProvider);
    ASSERT_TRUE(waitUntil([&] { return catalogue.get().value() && *catalogue.get().value(); }, 20'000));
    std::shared_ptr<ContentRepository> repo = *catalogue.get().value();
    const QList<LiveChannel> channels = await(repo->liveStreams());
    ASSERT_GE(channels.size(), 3);
    const QString home = *state::activePlaylistId(cells().read(state::activePlaylistProvider));
    auto groups = cells().read(state::mediaGroupsRepositoryProvider);
    const QString evening = await(groups->createGroup(u"channel"_s, u"Evening"_s));
    QStringList keys;
    for (int i = 0; i < 3; ++i) {
        GroupMemberItem member;
        member.groupId = evening;
        member.contentId = channels[i].streamId();
        member.playlistId = home;
        member.title = channels[i].name();
        await(groups->addMember(member));
        keys << home + u'|' + channels[i].streamId();
    }

    auto* shell = window->findChild<app::MainScaffoldState*>(u"scaffoldState"_s);
    ASSERT_TRUE(shell);
    shell->openFavourites();
    ASSERT_TRUE(shows(u"favouritesPage"_s, 10'000));
    ASSERT_TRUE(waitUntil([&] { return hub() && hub()->groupsRail()->rowCount() == 1; }, 20'000));
    const int requestsBefore = guideRequests();

    // By keys: Down from the chips reaches the group's tile, OK opens its page.
    ASSERT_TRUE(laysOut(u"hubCard:groups:|"_s + evening, 10'000));
    ASSERT_TRUE(focusComesTo(u"hubChip-all"_s, 10'000)) << focusPath().toStdString();
    press(Qt::Key_Down);
    ASSERT_TRUE(waitUntil([&] { return focusPath().contains(u"hubCard:groups:|"_s + evening); }, 5'000))
        << focusPath().toStdString();
    press(Qt::Key_Return);
    ASSERT_TRUE(shows(u"favouriteGroupPage"_s, 10'000));
    EXPECT_EQ(pageText(u"hubTitle"_s), u"Evening"_s);
    EXPECT_TRUE(waitUntil([&] { return pageText(u"hubSubtitle"_s) == u"3 channels"_s; }, 10'000))
        << pageText(u"hubSubtitle"_s).toStdString();

    // Each card: the programme on now (the panel's second of the day's hour), its times and the
    // time left, and a progress bar.
    for (int i = 0; i < 3; ++i) {
        const QString now = u"Programme 2 on channel "_s + channels[i].streamId();
        EXPECT_TRUE(waitUntil([&] { return cardText(keys[i], u"liveCardProgramme"_s) == now; }, 20'000))
            << cardText(keys[i], u"liveCardProgramme"_s).toStdString();
        EXPECT_TRUE(cardText(keys[i], u"liveCardTime"_s).contains(u"  ·  "_s))
            << cardText(keys[i], u"liveCardTime"_s).toStdString();
        EXPECT_TRUE(cardText(keys[i], u"liveCardTime"_s).endsWith(u" left"_s));
    }
    EXPECT_EQ(guideRequests() - requestsBefore, 3) << "one guide request per channel";
    // The focus can reach the cards.
    press(Qt::Key_Down);
    EXPECT_TRUE(waitUntil([&] { return focusPath().contains(u"hubCard:group:"_s); }, 5'000))
        << focusPath().toStdString();
    threeShots(u"live"_s);

    // The hour turns: on the next tick every card shows the next programme, from the guide it has.
    const qint64 now = Clock::instance().nowMs();
    clock.jump((now / 3'600'000 + 1) * 3'600'000 - now + 60'000);
    for (int i = 0; i < 3; ++i) {
        const QString next = u"Programme 3 on channel "_s + channels[i].streamId();
        EXPECT_TRUE(waitUntil([&] { return cardText(keys[i], u"liveCardProgramme"_s) == next; }, 20'000))
            << cardText(keys[i], u"liveCardProgramme"_s).toStdString();
    }
    EXPECT_EQ(guideRequests() - requestsBefore, 3) << "a running entry is not fetched again in the visit";
    shot(u"next_hour_1280"_s);

    // Back to the hub; by mouse into the page again and on to the group's list editor. The group
    // deleted meanwhile: the page goes from under the editor, and Back from there is the hub.
    press(Qt::Key_Escape);
    ASSERT_TRUE(waitUntil([&] { return !shown(u"favouriteGroupPage"_s); }, 10'000));
    ASSERT_TRUE(laysOut(u"hubCard:groups:|"_s + evening, 10'000));
    click(u"hubCard:groups:|"_s + evening);
    ASSERT_TRUE(shows(u"favouriteGroupPage"_s, 10'000));
    ASSERT_TRUE(shows(u"groupManage"_s, 5'000));
    click(u"groupManage"_s);
    ASSERT_TRUE(shows(u"manageListScreen"_s, 10'000));
    (void)await(groups->deleteGroup(evening));
    EXPECT_TRUE(waitUntil([&] { return item(u"favouriteGroupPage"_s) == nullptr; }, 10'000))
        << "the page left with its group";
    EXPECT_TRUE(shown(u"manageListScreen"_s)) << "the editor on top stays";
    press(Qt::Key_Escape);
    EXPECT_TRUE(waitUntil([&] { return !shown(u"manageListScreen"_s) && shown(u"favouritesPage"_s); }, 10'000));
    EXPECT_TRUE(waitUntil([&] { return hub()->groupsRail()->rowCount() == 0; }, 10'000));
}

TEST_F(FavouriteGroupOnScreen, AFilmGroupShowsPostersFollowsARenameAndSaysSoOnceEmpty) {
    start();
    activate();
    addPanelPlaylist();
    window->resize(1280, 720);
    ASSERT_TRUE(waitUntil([&] { return focusPath().contains(u"navTab"_s); }, 20'000)) << focusPath().toStdString();
    auto& catalogue = cells().cell(state::contentRepoForActivePlaylistProvider);
    ASSERT_TRUE(waitUntil([&] { return catalogue.get().value() && *catalogue.get().value(); }, 20'000));
    std::shared_ptr<ContentRepository> repo = *catalogue.get().value();
    const QList<Movie> films = await(repo->vodStreams());
    ASSERT_GE(films.size(), 2);
    const QString home = *state::activePlaylistId(cells().read(state::activePlaylistProvider));
    auto groups = cells().read(state::mediaGroupsRepositoryProvider);
    const QString friday = await(groups->createGroup(u"movie"_s, u"Friday"_s));
    for (int i = 0; i < 2; ++i) {
        GroupMemberItem member;
        member.groupId = friday;
        member.contentId = films[i].streamId();
        member.playlistId = home;
        member.title = films[i].name();
        await(groups->addMember(member));
    }
    auto* shell = window->findChild<app::MainScaffoldState*>(u"scaffoldState"_s);
    ASSERT_TRUE(shell);
    shell->openFavourites();
    ASSERT_TRUE(laysOut(u"hubCard:groups:|"_s + friday, 20'000));
    click(u"hubCard:groups:|"_s + friday);
    ASSERT_TRUE(shows(u"favouriteGroupPage"_s, 10'000));
    EXPECT_TRUE(waitUntil([&] { return pageText(u"hubSubtitle"_s) == u"2 movies"_s; }, 10'000))
        << pageText(u"hubSubtitle"_s).toStdString();
    // Posters, not live cards.
    const QString first = u"hubCard:group:"_s + home + u'|' + films[0].streamId();
    ASSERT_TRUE(shows(first, 10'000));
    QQuickItem* node = item(first)->property("node").value<QQuickItem*>();
    ASSERT_TRUE(node);
    EXPECT_TRUE(QString::fromLatin1(node->metaObject()->className()).startsWith(u"HubPosterTile"_s))
        << node->metaObject()->className();
    EXPECT_FALSE(shown(u"liveCardProgramme"_s));
    shots(u"films"_s);
    // Renamed elsewhere: the header follows the stored group, not the one the page opened with.
    (void)await(groups->rename(friday, u"Saturday"_s));
    EXPECT_TRUE(waitUntil([&] { return pageText(u"hubTitle"_s) == u"Saturday"_s; }, 10'000))
        << pageText(u"hubTitle"_s).toStdString();

    // Its members removed elsewhere: the page says the group is empty and the focus goes to the
    // Manage button, where Down stays.
    for (int i = 0; i < 2; ++i) await(groups->removeMember(friday, films[i].streamId(), home));
    ASSERT_TRUE(shows(u"groupEmpty"_s, 10'000));
    EXPECT_EQ(item(u"groupEmpty"_s)->property("text").toString(), u"Nothing in this group yet."_s);
    EXPECT_TRUE(focusComesTo(u"groupManage"_s, 5'000)) << focusPath().toStdString();
    press(Qt::Key_Down);
    EXPECT_TRUE(focusIn(u"groupManage"_s)) << focusPath().toStdString();
    EXPECT_TRUE(shown(u"favouriteGroupPage"_s)) << "an empty group keeps its page";
    press(Qt::Key_Escape);
    EXPECT_TRUE(waitUntil([&] { return !shown(u"favouriteGroupPage"_s); }, 10'000));
}

} // namespace
