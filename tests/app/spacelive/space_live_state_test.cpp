// The space hub's live views on a stand-in player and a held answer of the service: the built-in
// views, failover to the next view and the failure text after the last, Right wrapping round and
// retrying, the service's list replacing the views (without restarting a stream that stays first,
// not at all once the user moved on), a list of one view, and the window coming back.
#include "app/spacelive/SpaceLiveState.h"

#include "core/AsyncWait.h"
#include "support/Async.h"

#include <QSignalSpy>
#include <QWindow>

#include <gtest/gtest.h>

using namespace tarvo;
using namespace tarvo::app;
using tarvo::features::space::LiveView;
using tarvo::test::waitUntil;
using tarvo::youtube::YoutubeError;
using namespace Qt::StringLiterals;

namespace {

// Video ids of the two built-in views, in the order the panel plays them: the tests expect the
// first id from the player made at the start and the second after one failure or one step to the
// right.
constexpr auto kEarthId = "fO9e9jnhYK8";
constexpr auto kIssId = "awQzjn72bI0";

// One player the panel made: its video, whether it was closed, and the page's error reports.
struct LivePlayerMade {
    QString id;
    bool closed{false};
    // Kept in the record and not in the player, so a test can still fire a report after the panel
    // has closed that player.
    std::function<void(YoutubeError)> errors;
};

// Writes what the panel does into a record it doesn't own, so the record can be read after the
// player is gone. Only an explicit close() sets `closed`; destroying the player leaves it false.
class StandInLiveVideo final : public LiveVideo {
public:
    explicit StandInLiveVideo(LivePlayerMade& made) : m_made(made) {}
    void close() override { m_made.closed = true; }
    void onError(std::function<void(YoutubeError)> listener) override { m_made.errors = std::move(listener); }

private:
    LivePlayerMade& m_made;
};

// The panel with its players in `made` (oldest first) and the service's answer held until
// `answer` is called.
struct LivePanelBench {
    // A deque because push_back leaves references to its elements valid: each player holds a
    // reference to its record, and a failover appends a new record while the listener of an older
    // one is still running.
    std::deque<LivePlayerMade> made;
    OneShot answered;
    // Nullopt stands for a service that gave no list, which leaves the built-in views in place.
    std::optional<QList<LiveView>> answerViews;
    bool returned{false};
    // Declared last so that it is destroyed first, while the records its players write to still
    // exist.
    std::unique_ptr<SpaceLiveState> live;

    LivePanelBench() {
        // The panel asks for its first player while it is being constructed, before `live` is
        // assigned, so the factory below may touch only `made`.
        live = std::make_unique<SpaceLiveState>(
            [this](const QString& id) -> std::unique_ptr<LiveVideo> {
                // The record must be in place before the player is made, since the player binds to
                // it.
                made.push_back({id});
                return std::make_unique<StandInLiveVideo>(made.back());
            },
            [this]() -> QCoro::Task<std::optional<QList<LiveView>>> { return heldAnswer(this); });
    }
    // A static coroutine taking the bench as a parameter: the pointer is copied into the
    // coroutine's frame, so nothing depends on the lambda that started it.
    static QCoro::Task<std::optional<QList<LiveView>>> heldAnswer(LivePanelBench* bench) {
        OneShot gate = bench->answered;
        co_await gate;
        // Set just before the result is handed over, so answer() still processes events after
        // seeing it, to let queued work finish.
        bench->returned = true;
        co_return bench->answerViews;
    }
    void answer(std::optional<QList<LiveView>> views) {
        answerViews = std::move(views);
        answered.set();
        ASSERT_TRUE(waitUntil([this] { return returned; }));
        QCoreApplication::processEvents();
    }
    // The page of the newest player reports an error.
    void failCurrent() { made.back().errors(YoutubeError::videoNotFound); }
    // The ids in order of creation, closed players included, so a reload shows up as a repeated
    // id.
    [[nodiscard]] QStringList madeIds() const {
        QStringList ids;
        for (const auto& m : made) ids << m.id;
        return ids;
    }
};

} // namespace

TEST(SpaceLive, BuiltInViewsFailOverToTheFailureTextAndRightRetriesTheFirst) {
    LivePanelBench bench;
    bench.answer(std::nullopt);
    ASSERT_EQ(bench.madeIds(), QStringList{QString::fromLatin1(kEarthId)}) << "the first view plays at once";
    EXPECT_EQ(bench.live->label(), u"Earth · Live 4K from orbit"_s);
    EXPECT_EQ(bench.live->position(), u"1 / 2"_s);
    EXPECT_FALSE(bench.live->allFailed());

    // The report is handled within the call, so the next view can be checked without waiting.
    bench.failCurrent();
    EXPECT_EQ(bench.live->label(), u"ISS · Station cameras"_s);
    EXPECT_EQ(bench.live->position(), u"2 / 2"_s);
    ASSERT_EQ(bench.made.size(), 2u);
    EXPECT_EQ(bench.made[1].id, QString::fromLatin1(kIssId));
    EXPECT_TRUE(bench.made[0].closed) << "the failed player is released";

    // The last view fails too: no wrapping by itself; the failure text.
    bench.failCurrent();
    EXPECT_TRUE(bench.live->allFailed());
    EXPECT_EQ(bench.made.size(), 2u);
    EXPECT_EQ(bench.live->index(), 1);
    // A late report of the player that was replaced changes nothing.
    bench.made[0].errors(YoutubeError::html5Error);
    EXPECT_EQ(bench.made.size(), 2u);

    // From index 1 of 2, Right wraps to 0 and clears the failure.
    bench.live->next();
    EXPECT_FALSE(bench.live->allFailed());
    EXPECT_EQ(bench.live->index(), 0);
    EXPECT_EQ(bench.live->label(), u"Earth · Live 4K from orbit"_s);
    ASSERT_EQ(bench.made.size(), 3u);
    EXPECT_EQ(bench.made[2].id, QString::fromLatin1(kEarthId)) << "Right plays the first view again";
    EXPECT_TRUE(bench.made[1].closed);

    bench.live->leave();
    EXPECT_TRUE(bench.made[2].closed);
    bench.made[2].errors(YoutubeError::unknown);
    EXPECT_EQ(bench.made.size(), 3u) << "nothing reacts once the panel is gone";
}

TEST(SpaceLive, TheServicesListReplacesTheViewsOnlyWhileTheFirstIsShown) {
    struct Case {
        const char* name;
        QList<LiveView> answer;
        bool movedOnFirst;
        QStringList madeIds;
        QString label;
        QString position;
    };
    const QString earth = QString::fromLatin1(kEarthId), iss = QString::fromLatin1(kIssId);
    const QList<Case> cases{
        {"same first id: labels and the rest replaced, the stream keeps playing",
         {{earth, u"Blue Marble"_s}, {u"hubbleAAAAA"_s, u"Live"_s}, {u"marsAAAAAAA"_s, u"Mars"_s}},
         false,
         {earth},
         u"Blue Marble"_s,
         u"1 / 3"_s},
        {"another first id: the new first view plays",
         {{u"otherAAAAAA"_s, u"Moon"_s}, {earth, u"Earth"_s}},
         false,
         {earth, u"otherAAAAAA"_s},
         u"Moon"_s,
         u"1 / 2"_s},
        {"the user already moved on: the list is ignored",
         {{u"otherAAAAAA"_s, u"Moon"_s}},
         true,
         {earth, iss},
         u"ISS · Station cameras"_s,
         u"2 / 2"_s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LivePanelBench bench;
        // The answer is still held here, so the step to the second view comes before the list
        // arrives.
        if (c.movedOnFirst) bench.live->next();
        // Attached after the players made so far, one or two, so it counts only those the answer
        // causes.
        QSignalSpy players(bench.live.get(), &SpaceLiveState::controllerChanged);
        bench.answer(c.answer);
        EXPECT_EQ(bench.madeIds(), c.madeIds);
        EXPECT_EQ(bench.live->label(), c.label);
        EXPECT_EQ(bench.live->position(), c.position);
        // Worked through the cases: 1 - 1 = 0 for the same first id, 2 - 1 = 1 for another first
        // id, 2 - 2 = 0 once the user moved on.
        EXPECT_EQ(players.count(), c.madeIds.size() - (c.movedOnFirst ? 2 : 1)) << "a new player only for a new view";
        // Every player but the newest must be closed, so two streams never stay open together.
        // Writing i + 1 < size avoids subtracting from an unsigned size.
        for (std::size_t i = 0; i + 1 < bench.made.size(); ++i) EXPECT_TRUE(bench.made[i].closed);
        EXPECT_FALSE(bench.made.back().closed);
    }
}

TEST(SpaceLive, AListOfOneViewHasNoPlaceAndRightReloadsIt) {
    LivePanelBench bench;
    bench.answer(QList<LiveView>{{u"soloAAAAAAA"_s, u"Live"_s}});
    EXPECT_EQ(bench.live->label(), u"Live"_s);
    EXPECT_EQ(bench.live->position(), QString()) << "no place with one view";

    bench.live->next();
    ASSERT_EQ(bench.madeIds(), (QStringList{QString::fromLatin1(kEarthId), u"soloAAAAAAA"_s, u"soloAAAAAAA"_s}));
    EXPECT_TRUE(bench.made[1].closed) << "Right reloads the one view with a fresh player";

    // The only view is also the last, so one failure is enough for the failure text.
    bench.failCurrent();
    EXPECT_TRUE(bench.live->allFailed());
    bench.live->next();
    EXPECT_FALSE(bench.live->allFailed());
    // The built-in first view, then the single view three times: from the answer, from Right and
    // from the retry.
    EXPECT_EQ(bench.made.size(), 4u);
}

TEST(SpaceLive, ComingBackFromTheBackgroundReloadsTheViewUnlessEveryViewFailed) {
    LivePanelBench bench;
    bench.answer(std::nullopt);
    bench.live->backgroundChanged(false);
    EXPECT_EQ(bench.made.size(), 1u) << "shown without having been hidden: nothing to do";

    bench.live->backgroundChanged(true);
    EXPECT_TRUE(bench.live->backgrounded());
    EXPECT_EQ(bench.made.size(), 1u) << "nothing happens while hidden";
    bench.live->backgroundChanged(false);
    ASSERT_EQ(bench.madeIds(), (QStringList{QString::fromLatin1(kEarthId), QString::fromLatin1(kEarthId)}));
    EXPECT_TRUE(bench.made[0].closed);
    EXPECT_FALSE(bench.live->backgrounded());
    bench.live->backgroundChanged(false);
    EXPECT_EQ(bench.made.size(), 2u) << "once per return";

    // The first failure moves from the reloaded first view to the second, making the third player;
    // the second failure has no view left to try.
    bench.failCurrent();
    bench.failCurrent();
    ASSERT_TRUE(bench.live->allFailed());
    bench.live->backgroundChanged(true);
    bench.live->backgroundChanged(false);
    EXPECT_EQ(bench.made.size(), 3u) << "the failure text stays; no view is retried";
    EXPECT_TRUE(bench.live->allFailed());
}

TEST(SpaceLive, AHiddenWindowCountsAsTheBackground) {
    LivePanelBench bench;
    bench.answer(std::nullopt);
    QWindow window;
    window.resize(320, 180);
    window.show();
    // The window is already shown when the watch begins, so the hide below is the first change the
    // panel has to notice.
    bench.live->watchWindow(&window);
    window.hide();
    ASSERT_TRUE(waitUntil([&] { return bench.live->backgrounded(); }, 5'000));
    window.show();
    ASSERT_TRUE(waitUntil([&] { return bench.made.size() == 2; }, 5'000)) << "shown again: a fresh player";
    EXPECT_FALSE(bench.live->backgrounded());
}
