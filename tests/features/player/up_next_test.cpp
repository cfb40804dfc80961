// The next-episode offer on a fake engine and the fake clock: when the card shows and what it
// counts, the advance from the beginning of the next episode, dismissing, the last episode, an
// episode the provider does not really have, and the highlight shared with the controls.

#include "FakePlayer.h"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace tarvo;
using namespace tarvo::test;
using features::player::UpNextState;

namespace {

constexpr qint64 kMin = 60'000;
// 2,700,000 ms. The tests below place the offer 50 s before this end, at 44:10, and the advance 30
// s before it, at 44:30, so the card counts down from 20.
constexpr qint64 kEpisodeMs = 45 * kMin;

// The picture's address is made from the id, so checking the address tells which episode the card
// is offering.
Episode episode(const QString& id, qint64 number, const QString& title) {
    Episode::Data d;
    d.id = id;
    d.season = 1;
    d.episodeNum = number;
    d.title = title;
    d.stillImage = u"http://127.0.0.1:9/stills/"_qs + id + u".jpg"_qs;
    return Episode(std::move(d));
}

const Series kSeries(u"9"_qs, u"Harbour Lights"_qs);
const QList<Episode> kEpisodes{episode(u"e1"_qs, 1, u"Arrival"_qs), episode(u"e2"_qs, 2, u"Storm"_qs),
                               episode(u"e3"_qs, 3, u"Home"_qs)};

// The content id is what EpisodePlayer::playing() reads back. The expected length, 2,700 s, is
// what a stream of a very different length is measured against.
playback::Playable episodeRequest(const QString& id, qint64 startAtMs = 0) {
    return playback::Playable({.url = u"http://panel.example/series/"_qs + id + u".mkv"_qs,
                               .title = kSeries.name(),
                               .kind = playback::PlayKind::Episode,
                               .contentId = id,
                               .playlistId = u"x"_qs,
                               .seriesId = kSeries.seriesId(),
                               .startAtMs = startAtMs,
                               .durationSeconds = kEpisodeMs / 1000});
}

// An episode player whose next-episode requests come from `builder` (by default: the episode's
// request with a saved resume position of 5 min, which the advance must not use).
struct EpisodePlayer {
    PlayerFixture p;
    QStringList built;

    // An index picks the episode to play and its place in the queue. An empty one plays e1 without
    // a queue, so there is no next episode to offer.
    explicit EpisodePlayer(std::optional<qsizetype> index = 0)
        : p(state::PlayerRoute{.playable = episodeRequest(index ? kEpisodes.at(*index).id() : u"e1"_qs),
                               .episodes = index ? std::optional(state::EpisodeQueue(kSeries, kEpisodes, *index))
                                                 : std::nullopt}) {
        useBuilder([](const Episode& e) -> QCoro::Task<std::optional<playback::Playable>> {
            co_return episodeRequest(e.id(), 5 * kMin);
        });
    }
    // Replaces the builder set before. The id is noted before `make` runs, so `built` lists the
    // attempts, including those that return nothing or throw. The stored lambda captures `this`,
    // so the EpisodePlayer must stay where it is.
    void useBuilder(std::function<QCoro::Task<std::optional<playback::Playable>>(Episode)> make) {
        p.screen->upNext()->setEpisodeBuilder([this, make](Episode e, Series) {
            built << e.id();
            return make(std::move(e));
        });
    }
    UpNextState& upNext() { return *p.screen->upNext(); }
    // Playback of the current item has begun; then the engine reports `positionMs`.
    void playTo(qint64 positionMs, qint64 durationMs = kEpisodeMs) {
        // Before playback has begun, two reports with a moving position get it going, so the
        // report below reaches an item that is under way. Later calls on the same item skip this
        // and send only the one report.
        if (!p.screen->playbackBegan()) {
            p.engine->show(1000, false, false, durationMs);
            p.engine->show(2000, false, false, durationMs);
        }
        p.engine->show(positionMs, false, false, durationMs);
    }
    // The last argument marks the end of the stream; a position equal to the length is not what
    // ends it here.
    void endEpisode() { p.engine->show(kEpisodeMs, false, false, kEpisodeMs, true); }
    [[nodiscard]] QString playing() const { return p.screen->playable().contentId().value_or(QString()); }
};

// The arithmetic is done in qint64 through kMin: at(44, 10) is 2,640,000 + 10,000 = 2,650,000 ms.
qint64 at(int minutes, int seconds) { return minutes * kMin + seconds * 1000; }

} // namespace

TEST(PlayerUpNext, A45MinuteEpisodeShowsTheCardAt44_10AndOpensTheNextFromItsBeginningAt44_30) {
    EpisodePlayer e;
    e.playTo(at(44, 9));
    EXPECT_FALSE(e.upNext().visible());

    struct Step {
        qint64 position;
        int seconds;
    };
    // The seconds are what is left until 44:30, rounded down: 12 at 44:18, and 0 at 44:29.999 with
    // one millisecond to go.
    for (const Step& s : {Step{at(44, 10), 20}, Step{at(44, 18), 12}, Step{at(44, 29) + 999, 0}}) {
        SCOPED_TRACE(s.position);
        e.playTo(s.position);
        ASSERT_TRUE(e.upNext().visible());
        EXPECT_EQ(e.upNext().seconds(), s.seconds);
    }
    EXPECT_EQ(e.upNext().headline(), u"NEXT EPISODE · 0s"_qs);
    EXPECT_EQ(e.upNext().label(), u"S1 E2 · Storm"_qs);
    EXPECT_EQ(e.upNext().imageUrl(), u"http://127.0.0.1:9/stills/e2.jpg"_qs);
    EXPECT_EQ(e.upNext().focus(), 0) << "with the controls hidden the card takes the highlight";
    // The card already counts 0 s, but nothing is opened before 44:30 itself is reached.
    EXPECT_EQ(e.p.engine->opens.size(), 1u);

    e.playTo(at(44, 30));
    EXPECT_EQ(e.built, QStringList{u"e2"_qs});
    EXPECT_EQ(e.playing(), u"e2"_qs);
    ASSERT_EQ(e.p.engine->opens.size(), 2u);
    // The builder's request carries a start of 5 min, so a 0 here shows that the advance overrides
    // it.
    EXPECT_EQ(e.p.engine->openStarts.last(), 0) << "the next episode starts from its beginning, not its resume point";
    EXPECT_FALSE(e.upNext().visible());
    EXPECT_FALSE(e.upNext().advancing());
    EXPECT_FALSE(e.p.result.has_value()) << "the player stays open";

    // The queue moved on: the second episode offers the third.
    e.playTo(at(44, 15));
    // A queue still standing on e1 would offer e2 again; the label of e3 shows that its index
    // moved with the item.
    ASSERT_TRUE(e.upNext().visible());
    EXPECT_EQ(e.upNext().label(), u"S1 E3 · Home"_qs);
    EXPECT_EQ(e.upNext().seconds(), 15);
}

TEST(PlayerUpNext, SeekingBackHidesTheCardUntilTheOfferTimeComesAgain) {
    EpisodePlayer e;
    e.playTo(at(44, 20));
    ASSERT_TRUE(e.upNext().visible());
    // Going back hides the card without dismissing it, which is why the same offer returns at
    // 44:10 with the full 20 s.
    e.playTo(at(30, 0));
    EXPECT_FALSE(e.upNext().visible());
    e.playTo(at(44, 9));
    EXPECT_FALSE(e.upNext().visible());
    e.playTo(at(44, 10));
    EXPECT_TRUE(e.upNext().visible());
    EXPECT_EQ(e.upNext().seconds(), 20);
    EXPECT_EQ(e.p.engine->opens.size(), 1u);
}

TEST(PlayerUpNext, ADismissedOfferDoesNotComeBackNorAdvanceAndTheEndClosesThePlayer) {
    EpisodePlayer e;
    e.playTo(at(44, 15));
    ASSERT_TRUE(e.upNext().visible());
    e.upNext().dismiss();
    EXPECT_FALSE(e.upNext().visible());
    // The last two positions lie past 44:30, where an offer that was not dismissed would have
    // opened the next episode.
    for (const qint64 position : {at(44, 20), at(44, 31), at(44, 50)}) {
        e.playTo(position);
        EXPECT_FALSE(e.upNext().visible()) << position;
    }
    e.upNext().playNow(); // a press on a card that is gone does nothing
    EXPECT_TRUE(e.built.isEmpty());
    EXPECT_EQ(e.p.engine->opens.size(), 1u);

    e.endEpisode();
    // A result means that the player has closed. Dismissing cancels the advance at the end of the
    // stream as well as the timed one.
    EXPECT_TRUE(e.p.result.has_value()) << "the end of a dismissed episode closes the player";
    EXPECT_EQ(e.playing(), u"e1"_qs);
}

TEST(PlayerUpNext, TheLastEpisodeOrAnEpisodeWithoutQueueGetsNoCardAndItsEndClosesThePlayer) {
    // Index 2 is the last of three episodes and the empty index means no queue; both have to
    // behave alike, as neither has a next episode.
    for (const std::optional<qsizetype> index : {std::optional<qsizetype>(2), std::optional<qsizetype>()}) {
        SCOPED_TRACE(index ? "last episode" : "no queue");
        EpisodePlayer e(index);
        e.playTo(at(44, 15));
        EXPECT_FALSE(e.upNext().visible());
        e.playTo(at(44, 40));
        e.endEpisode();
        EXPECT_TRUE(e.built.isEmpty());
        EXPECT_EQ(e.p.engine->opens.size(), 1u);
        EXPECT_TRUE(e.p.result.has_value());
    }
}

TEST(PlayerUpNext, PlayNowAdvancesAtOnceAndASecondPressWhileItBuildsDoesNothing) {
    EpisodePlayer e;
    // The 200 ms keep the first request unfinished while the second press arrives. The episode is
    // taken by value because a coroutine keeps its parameters in its own frame, so the id is still
    // there after the wait.
    e.useBuilder([](Episode ep) -> QCoro::Task<std::optional<playback::Playable>> {
        auto wait = sleepFor(200);
        co_await wait;
        co_return episodeRequest(ep.id());
    });
    e.playTo(at(44, 18));
    ASSERT_EQ(e.upNext().seconds(), 12);
    e.upNext().playNow();
    e.upNext().playNow();
    EXPECT_TRUE(e.upNext().advancing());
    e.p.advance(200);
    // A single entry shows that the second press was dropped before the builder was asked, not
    // merely that its result went unused.
    EXPECT_EQ(e.built, QStringList{u"e2"_qs});
    EXPECT_EQ(e.p.engine->opens.size(), 2u);
    EXPECT_EQ(e.playing(), u"e2"_qs);
    EXPECT_FALSE(e.upNext().advancing());
}

TEST(PlayerUpNext, AnEpisodeThatEndsAtItsEndAdvancesWhenTheCardNeverCameUp) {
    // A stream whose length the engine never learnt: no card, but the end still moves on.
    EpisodePlayer e;
    // A length of 0 stands for one that is not known: there is no end to count back from, so no
    // offer time can be worked out.
    e.playTo(at(20, 0), 0);
    EXPECT_FALSE(e.upNext().visible());
    // Only the end flag is new here, and with a next episode in the queue it advances instead of
    // closing the player.
    e.p.engine->show(at(20, 5), false, false, 0, true);
    EXPECT_EQ(e.playing(), u"e2"_qs);
    EXPECT_FALSE(e.p.result.has_value());
}

TEST(PlayerUpNext, ANextEpisodeThatCannotBeBuiltClosesThePlayer) {
    // Two ways to fail, an empty result and an exception, which must end alike: one attempt,
    // nothing opened, the player closed and `advancing` cleared.
    const std::function<QCoro::Task<std::optional<playback::Playable>>(Episode)> builders[] = {
        [](Episode) -> QCoro::Task<std::optional<playback::Playable>> { co_return std::nullopt; },
        [](Episode) -> QCoro::Task<std::optional<playback::Playable>> {
            throw std::runtime_error("no login for this playlist");
            // Never reached, but needed: without a co_return the lambda would be an ordinary
            // function and would throw straight at its caller instead of failing inside the task.
            co_return std::nullopt;
        },
    };
    for (const auto& builder : builders) {
        EpisodePlayer e;
        e.useBuilder(builder);
        e.playTo(at(44, 30));
        EXPECT_EQ(e.built, QStringList{u"e2"_qs});
        EXPECT_EQ(e.p.engine->opens.size(), 1u);
        EXPECT_TRUE(e.p.result.has_value());
        EXPECT_FALSE(e.upNext().advancing());
    }
}

TEST(PlayerUpNext, AProviderPlaceholderInsteadOfTheEpisodeSaysSoAndClosesWithoutAdvancing) {
    EpisodePlayer e;
    // With 7 s left this position is already inside the last 30 s, so going by the time left alone
    // would advance at once. The length has to be compared with the expected one first.
    e.playTo(3000, 10'000); // a 10 s stream where a 45 min episode was expected
    EXPECT_TRUE(e.built.isEmpty());
    EXPECT_EQ(e.p.presenter.snacks, QStringList{u"This episode is not available from your provider"_qs});
    EXPECT_TRUE(e.p.result.has_value());
    // Marked as dismissed, so this item can no longer lead on to the next episode.
    EXPECT_TRUE(e.upNext().dismissed());
}

TEST(PlayerUpNext, TheHighlightMovesBetweenTheButtonsAndGivesWayToTheControls) {
    // Captured by reference in the host below and declared before the state, so it can be switched
    // during the test and outlives the getter that reads it.
    bool controls = true;
    UpNextState::Host host;
    host.shown = [] { return true; };
    host.controlsVisible = [&] { return controls; };
    UpNextState upNext(std::move(host), {}, state::EpisodeQueue(kSeries, kEpisodes, 0));
    const UpNextState::Tick near{.isEpisode = true, .durationMs = kEpisodeMs, .positionMs = at(44, 15)};

    upNext.onTick(near);
    ASSERT_TRUE(upNext.visible());
    EXPECT_EQ(upNext.focus(), -1) << "the card came up under shown controls and waits without a highlight";
    EXPECT_FALSE(upNext.holdsHighlight());
    // With no highlight on the card there is nothing to swap, so the focus stays at -1 and does
    // not jump to a button.
    upNext.swapFocus();
    EXPECT_EQ(upNext.focus(), -1);
    upNext.highlightToCard(); // the controls hid
    EXPECT_EQ(upNext.focus(), 0);
    upNext.swapFocus();
    // 0 is play now and 1 is dismiss. With two buttons, another swap comes back to 0.
    EXPECT_EQ(upNext.focus(), 1);
    upNext.swapFocus();
    EXPECT_EQ(upNext.focus(), 0);
    upNext.highlightToControls();
    EXPECT_EQ(upNext.focus(), -1);

    controls = false;
    // The starting focus is chosen when the card comes up, so the card has to go and come again
    // for the hidden controls to count.
    upNext.resetForItem();
    upNext.onTick(near);
    EXPECT_EQ(upNext.focus(), 0) << "with the controls hidden the card comes up on play now";
}

TEST(PlayerUpNext, TheCardsKeysWhileItHoldsTheHighlight) {
    struct Case {
        const char* name;
        std::vector<std::pair<int, bool>> keys; // key, repeat
        bool consumedLast;
        QString playing;
        bool dismissed;
        int focus;
    };
    // A repeated Enter is consumed without acting, so a key still held from before cannot start
    // the next episode. Left and Right do the same thing, swapping the two buttons, and Down
    // dismisses from either position without moving the focus.
    const Case cases[] = {
        {"Enter plays now", {{Qt::Key_Return, false}}, true, u"e2"_qs, false, 0},
        {"a held Enter acts once", {{Qt::Key_Return, true}}, true, u"e1"_qs, false, 0},
        {"Right then Enter dismisses", {{Qt::Key_Right, false}, {Qt::Key_Enter, false}}, true, u"e1"_qs, true, 1},
        {"Left twice comes back to play now", {{Qt::Key_Left, false}, {Qt::Key_Left, false}}, true, u"e1"_qs, false, 0},
        {"Down dismisses", {{Qt::Key_Down, false}}, true, u"e1"_qs, true, 0},
        {"other keys go on", {{Qt::Key_M, false}}, false, u"e1"_qs, false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new player for each case, since a key may dismiss the offer or move on to e2.
        EpisodePlayer e;
        e.playTo(at(44, 15));
        ASSERT_TRUE(e.upNext().holdsHighlight());
        bool consumed = false;
        // Only the answer to the last key is kept; the earlier ones just bring the focus into
        // place.
        for (const auto& [key, repeat] : c.keys) consumed = e.upNext().handleKey(key, repeat);
        EXPECT_EQ(consumed, c.consumedLast);
        EXPECT_EQ(e.playing(), c.playing);
        EXPECT_EQ(e.upNext().dismissed(), c.dismissed);
        // The focus means something only while the card is still up on e1, so cases that dismiss
        // or advance skip this check.
        if (!c.dismissed && c.playing == u"e1"_qs) {
            EXPECT_EQ(e.upNext().focus(), c.focus);
        }
    }
    // Without the highlight the card takes no key.
    EpisodePlayer e;
    e.playTo(at(44, 15));
    e.upNext().highlightToControls();
    // Refusing even Enter leaves it to the controls, which hold the highlight now.
    EXPECT_FALSE(e.upNext().handleKey(Qt::Key_Return, false));
    EXPECT_EQ(e.playing(), u"e1"_qs);
}
