/*
 * Drives the live preview player through start, failure, freeze, takeover and removal on a fake
 * clock, so that waits of minutes run at once and times can be checked to the millisecond. The
 * player is given a fake engine, line service and lease arbiter, which record what they were asked
 * and answer as the test has set them. A test usually builds a player with make(), changes what a
 * fake reports, advances the clock and reads the records. Engine records live in the fixture
 * because the player creates and drops engines on its own.
 */
#include "widgets/video/LivePreviewPlayer.h"

#include "support/FakeClock.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

using tarvo::test::ScopedFakeClock;
using tarvo::ui::LivePreviewConfig;
using tarvo::ui::LivePreviewPlayer;
namespace player = tarvo::player;
namespace state = tarvo::state;

namespace {

// What every engine the player made saw; kept by the test past the engines' lives.
struct PreviewEngineLog {
    std::vector<qint64> created; // fake monotonic ms of each engine's creation
    std::vector<qint64> opened;
    std::vector<qint64> reloads;
    // Counts dispose() calls, not destroyed objects, so an engine the player still holds is not
    // included.
    int disposed{0};
    bool errorOnOpen{false}; // every open reports a playback error at once
};

// Replays what a test tells it: states go out through publish(), and each creation, open and
// reload is stamped with the fake time. It has no behaviour that changes with time, so every
// picture, stall or break comes from the test or from errorOnOpen.
class PreviewFakeEngine final : public player::PlayerEngine {
public:
    explicit PreviewFakeEngine(PreviewEngineLog& log) : m_log(log) {
        m_log.created.push_back(tarvo::Clock::instance().monotonicMs());
    }
    // Handed to the player unchanged. It does not grow as the clock advances, so a test can hold a
    // freeze at a chosen length; empty means no measurement.
    std::optional<qint64> stalledMs;

    QCoro::Task<> open(QString, Headers, bool, qint64, QList<player::SubtitleSource>) override {
        m_log.opened.push_back(tarvo::Clock::instance().monotonicMs());
        player::PlaybackState s;
        // The file is active but no first frame is reported, so an open alone does not count as a
        // picture. That has to come from showFrames().
        s.fileActive = true;
        publish(s);
        if (m_log.errorOnOpen) Q_EMIT errorItem(player::PlayerError{QStringLiteral("open_failed"), QString()});
        co_return;
    }
    QCoro::Task<> play() override { co_return; }
    QCoro::Task<> pause() override { co_return; }
    QCoro::Task<> seek(qint64) override { co_return; }
    QCoro::Task<> stop() override {
        publish(player::PlaybackState{});
        co_return;
    }
    QCoro::Task<> setVolume(double) override { co_return; }
    QCoro::Task<> setAudioTrack(player::AudioTrackInfo) override { co_return; }
    QCoro::Task<> setSubtitle(std::optional<player::SubtitleTrackInfo>) override { co_return; }
    // Reports success but leaves stalledMs as it is, so a frozen picture stays frozen after each
    // reload. The tests that exhaust the reloads depend on this.
    QCoro::Task<bool> reloadLive(bool) override {
        m_log.reloads.push_back(tarvo::Clock::instance().monotonicMs());
        co_return true;
    }
    QCoro::Task<> dispose() override {
        ++m_log.disposed;
        co_return;
    }
    [[nodiscard]] std::optional<qint64> pictureStalledForMs() const override { return stalledMs; }
    [[nodiscard]] bool canRecord() const override { return false; }
    [[nodiscard]] bool isRecording() const override { return false; }
    [[nodiscard]] bool audioUnsupported() const override { return false; }

    void endStream() {
        // Starts from the current state, so the frames seen so far remain and the end is read as
        // coming after a picture.
        player::PlaybackState s = state();
        s.fileActive = false;
        s.ended = true;
        publish(s);
    }
    // The stream broke off with an error: libmpv ended the file and the engine said why.
    void failStream() {
        player::PlaybackState s = state();
        s.fileActive = false;
        // The error travels both in the state and as a signal. Unlike endStream(), this leaves the
        // ended flag alone, so the player must notice the break by other means.
        s.error = player::PlayerError{QStringLiteral("media_kit_error"), QStringLiteral("gone")};
        publish(s);
        Q_EMIT errorItem(s.error);
    }
    void showFrames(int frames) {
        player::PlaybackState s = state();
        s.fileActive = true;
        s.firstFrameSeen = true;
        // The count is an absolute value, not an increment; a test shows progress by passing a
        // larger number than before.
        s.renderedFrames = frames;
        publish(s);
    }

private:
    // Must outlive the engine. The fixture declares the log before the player, so it is destroyed
    // after it.
    PreviewEngineLog& m_log;
};

// The line service: answers `busy` after `answerDelayMs`, recording when each question came.
class PreviewLine final : public state::PlayerServices {
public:
    // Empty means the line is free.
    std::optional<state::LineBusy> busy;
    qint64 answerDelayMs{0};
    std::vector<qint64> askedAt;
    std::vector<std::optional<state::NowWatching>> presence;

    // The question is stamped before the delay, while `busy` is read after it, so a change made
    // during the wait shows up in the answer.
    QCoro::Task<std::optional<state::LineBusy>> lineBusy(QString, bool) override {
        askedAt.push_back(tarvo::Clock::instance().monotonicMs());
        if (answerDelayMs > 0) {
            auto waiting = tarvo::sleepFor(answerDelayMs);
            co_await std::move(waiting);
        }
        std::optional<state::LineBusy> answer = busy;
        co_return answer;
    }
    // An empty entry records that the claim on the line was withdrawn.
    void setNowWatching(std::optional<state::NowWatching> p) override { presence.push_back(std::move(p)); }

    // The takeover calls; the wait for the recorders answers after `stopDelayMs`.
    int switches{0};
    int stopOrders{0};
    std::vector<QString> waitedFor;
    // Fake milliseconds that waitForRecordersToStop() takes before it answers.
    qint64 stopDelayMs{0};
    QCoro::Task<> switchRequest() override {
        ++switches;
        co_return;
    }
    QCoro::Task<int> stopOtherRecordings() override {
        ++stopOrders;
        co_return 1;
    }
    QCoro::Task<bool> waitForRecordersToStop(QString playlistId) override {
        waitedFor.push_back(playlistId);
        auto waiting = tarvo::sleepFor(stopDelayMs);
        co_await std::move(waiting);
        co_return true;
    }
};

// Grants (or refuses) leases and counts what was asked and given back.
class PreviewArbiter final : public state::LineArbiter {
public:
    bool grant{true};
    std::vector<std::pair<state::LineUser, QString>> asked;
    int released{0};
    std::unique_ptr<state::LineLease> acquire(state::LineUser user, QString label) override {
        // Logged before the decision, so refused requests count as well.
        asked.emplace_back(user, label);
        if (!grant) return nullptr;
        // The callback runs when the lease is given back, which makes `released` the number of
        // leases returned.
        return std::make_unique<state::LineLease>([this] { ++released; });
    }
};

struct PreviewFixture : ::testing::Test {
    ScopedFakeClock clock;
    PreviewEngineLog log;
    PreviewLine line;
    // Points at the newest engine without owning it. The factory below renews it; once the player
    // has dropped that engine it must not be used until another is made.
    PreviewFakeEngine* current{nullptr};
    std::unique_ptr<LivePreviewPlayer> preview;
    PreviewArbiter arbiter;
    int takeovers{0}; // runs of the after-takeover action

    // Builds a player and starts it. The arbiter is set before the configuration, because a hero
    // asks for its lease while starting.
    void make(const QString& url, bool hero = false) {
        preview = std::make_unique<LivePreviewPlayer>(
            [this]() {
                auto engine = std::make_unique<PreviewFakeEngine>(log);
                current = engine.get();
                return engine;
            },
            &line);
        preview->setLineArbiter(&arbiter);
        LivePreviewConfig config;
        config.afterTakeover = [this] { ++takeovers; };
        config.hero = hero;
        config.streamUrl = url;
        config.title = QStringLiteral("News 24");
        config.playlistId = QStringLiteral("p1");
        preview->setConfig(config);
        settle();
    }
    // Advancing by zero runs whatever is already due without moving the time.
    void settle() { clock->advance(0); }
    // Plays a first picture and leaves it frozen for `stalledMs`.
    void showPictureThenStall(qint64 stalledMs) {
        // Frames come first: without a picture the player is in its opening phase, where other
        // timeouts apply than for a freeze.
        current->showFrames(10);
        current->stalledMs = stalledMs;
        settle();
    }
};

const QString kRemote = QStringLiteral("http://provider.example:8080/live/u/p/7.ts");
// A relay on this machine follows a different retry schedule from a provider address, so several
// tests run both.
const QString kLoopback = QStringLiteral("http://127.0.0.1:40111/relay/7.ts");

TEST(LivePreviewHelpers, LoopbackAddresses) {
    const struct {
        QString address;
        bool loopback;
    } cases[] = {
        {QStringLiteral("http://127.0.0.1:8080/a.ts"), true},
        {QStringLiteral("http://localhost/a.ts"), true},
        {QStringLiteral("http://[::1]:9000/a.ts"), true},
        {QStringLiteral("http://127.0.0.2/a.ts"), false},
        {QStringLiteral("http://localhost.example.com/a.ts"), false},
        {QString(), false},
        {QStringLiteral("http://[::1/a.ts"), false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(tarvo::ui::isLoopbackStreamUrl(c.address), c.loopback) << c.address.toStdString();
}

TEST_F(PreviewFixture, ASilentLineServiceCountsAsFreeAfterThreeSeconds) {
    line.answerDelayMs = 60'000;
    make(kRemote);
    clock->advance(2'999);
    EXPECT_TRUE(log.opened.empty());
    clock->advance(1);
    ASSERT_EQ(log.opened.size(), 1U);
    // Compared as an absolute time, which works because the fake clock starts at zero.
    EXPECT_EQ(log.opened[0], 3'000);
}

// Outside the hero a busy line blocks the start only when it carries a recording, while the hero
// gives way to any use. The device name is left empty, so the general wording is expected as the
// blocker's name.
TEST_F(PreviewFixture, LineAnswersAtStartByMode) {
    const struct {
        bool hero;
        QString recording;
        bool plays;
    } cases[] = {
        {false, QString(), true}, // the live tab ran its own takeover prompt
        {false, QStringLiteral("Match"), false},
        {true, QString(), false},
        {true, QStringLiteral("Match"), false},
    };
    for (const auto& c : cases) {
        // The old player goes before the log is cleared; otherwise its clean-up could be counted
        // in the next case.
        preview.reset();
        log = {};
        line.busy = state::LineBusy{QString(), c.recording};
        make(kRemote, c.hero);
        EXPECT_EQ(!log.opened.empty(), c.plays) << c.hero << c.recording.toStdString();
        EXPECT_EQ(preview->blockerName().isEmpty(), c.plays);
        if (!c.plays) {
            EXPECT_EQ(preview->blockerName(), QStringLiteral("Another device"));
            EXPECT_EQ(preview->blockingRecording(), c.recording);
        }
    }
}

// The note is valid for 5,000 ms inclusive, for the same address, and for one start. Each case
// writes a note, lets it age and checks whether the player still asks the line.
TEST_F(PreviewFixture, AFreshTakeoverNoteSkipsTheLineQuestionOnce) {
    const struct {
        QString noted;
        qint64 ageMs;
        bool asks;
    } cases[] = {
        {kRemote, 0, false},
        {kRemote, 5'000, false},
        {kRemote, 5'001, true},
        {QStringLiteral("http://provider.example:8080/live/u/p/8.ts"), 0, true},
    };
    for (const auto& c : cases) {
        line.askedAt.clear();
        tarvo::ui::noteLineAnsweredFree(c.noted);
        clock->advance(c.ageMs);
        make(kRemote);
        EXPECT_EQ(!line.askedAt.empty(), c.asks) << c.ageMs;
    }
    // The note for another address was left in place; a used note is gone.
    EXPECT_TRUE(tarvo::ui::takeLineAnsweredFree(QStringLiteral("http://provider.example:8080/live/u/p/8.ts")));
    tarvo::ui::noteLineAnsweredFree(kRemote);
    EXPECT_TRUE(tarvo::ui::takeLineAnsweredFree(kRemote));
    EXPECT_FALSE(tarvo::ui::takeLineAnsweredFree(kRemote));
}

// Each open fails immediately, so the gaps between engines are the back-off itself: 8 and 30 s for
// a provider, and 2, 4, 8 and 15 s for a loopback address.
TEST_F(PreviewFixture, NoPictureReopensOnTheBackoffThenStops) {
    const struct {
        QString url;
        std::vector<qint64> engines; // when each engine was made
    } cases[] = {
        {kRemote, {0, 8'000, 38'000}},
        {kLoopback, {0, 2'000, 6'000, 14'000, 29'000}},
    };
    for (const auto& c : cases) {
        preview.reset();
        log = {};
        log.errorOnOpen = true;
        const qint64 t0 = clock->monotonicMs();
        make(c.url);
        // Runs far past the last expected attempt, so an extra one would appear in the list.
        clock->advance(300'000);
        std::vector<qint64> relative;
        for (qint64 at : log.created) relative.push_back(at - t0);
        EXPECT_EQ(relative, c.engines) << c.url.toStdString();
        EXPECT_TRUE(preview->failed());
        // Each reopen disposes the engine before it, and the last failed engine stays with the
        // player.
        EXPECT_EQ(log.disposed, int(c.engines.size()) - 1);
    }
}

TEST_F(PreviewFixture, FirstPictureTimeoutFailsAndARecordingOnTheLineHoldsTheReopen) {
    make(kRemote);
    // No frame arrives, so the player gives up on this open after 15 s and plans a reopen 8 s
    // later. The line becomes busy in between, before that reopen asks.
    clock->advance(15'000);
    EXPECT_TRUE(preview->failed());
    line.busy = state::LineBusy{QStringLiteral("Lounge"), QString()};
    clock->advance(8'000);
    EXPECT_EQ(log.created.size(), 1U); // held: the line is in use
    clock->advance(100'000);
    EXPECT_EQ(log.created.size(), 1U);
}

// A 5 s stall is long enough to ask whether someone took the line, but too short for a reload, so
// the questions can be studied alone.
TEST_F(PreviewFixture, AStalledPictureAsksTheLineAtMostOncePerSevenSeconds) {
    make(kRemote);
    const qint64 t0 = clock->monotonicMs();
    showPictureThenStall(5'000);
    // Drops the question asked at start, which belongs to neither check.
    line.askedAt.clear();
    clock->advance(60'000);
    // The 12 s line-taken check asks on its own schedule; the rest are the freeze checks.
    std::vector<qint64> freezeAsks;
    int lineTakenSeen = 0;
    for (qint64 at : line.askedAt) {
        const qint64 rel = at - t0;
        // Both checks can ask in the same millisecond. At 12,000 the first entry is credited to
        // the line-taken check, and a second one fails the `>` test and counts as a freeze check.
        if (rel % 12'000 == 0 && rel / 12'000 > lineTakenSeen) {
            ++lineTakenSeen;
            continue;
        }
        freezeAsks.push_back(rel);
    }
    ASSERT_GE(freezeAsks.size(), 5U);
    for (std::size_t i = 1; i < freezeAsks.size(); ++i) {
        EXPECT_GE(freezeAsks[i] - freezeAsks[i - 1], 7'000);
        EXPECT_LE(freezeAsks[i] - freezeAsks[i - 1], 9'000); // the next 3 s check after the spacing
    }
    EXPECT_TRUE(log.reloads.empty()); // below 7 s nothing is reloaded
}

// The fake stall survives each reload, so the player uses up all three attempts, at least 8 s
// apart, and then leaves the decision to the user.
TEST_F(PreviewFixture, AFrozenPictureGetsThreeSpacedHardReloadsThenOffersARetry) {
    make(kRemote);
    showPictureThenStall(9'000);
    clock->advance(60'000);
    ASSERT_EQ(log.reloads.size(), 3U);
    for (std::size_t i = 1; i < log.reloads.size(); ++i) EXPECT_GE(log.reloads[i] - log.reloads[i - 1], 8'000);
    EXPECT_TRUE(preview->failed());
    EXPECT_TRUE(preview->retryOffered());

    // A retry is a fresh start: a second engine is made and opened, and the reload count returns
    // to zero, so a later freeze gets its full number of attempts again.
    preview->retry();
    settle();
    EXPECT_EQ(log.created.size(), 2U);
    EXPECT_EQ(log.opened.size(), 2U);
    EXPECT_FALSE(preview->failed());
    EXPECT_FALSE(preview->retryOffered());
    EXPECT_EQ(preview->hardReloads(), 0);
}

TEST_F(PreviewFixture, FramesAdvancingAfterTheRepairsGaveUpClearTheFailure) {
    make(kRemote);
    showPictureThenStall(9'000);
    clock->advance(60'000);
    ASSERT_TRUE(preview->failed());
    current->showFrames(500);
    current->stalledMs = 0;
    // One 3 s check is enough to notice that the frame count rose from 10 to 500 and the stall is
    // gone. No retry is needed.
    clock->advance(3'000);
    EXPECT_FALSE(preview->failed());
    EXPECT_FALSE(preview->retryOffered());
    EXPECT_EQ(preview->hardReloads(), 0);
}

// The reported stall stays at 1 s throughout, so the reload on the next check can only come from
// the ended stream being raised to the 7 s threshold.
TEST_F(PreviewFixture, AnEndedStreamCountsAsASevenSecondStall) {
    make(kRemote);
    showPictureThenStall(1'000);
    clock->advance(6'000);
    EXPECT_TRUE(log.reloads.empty()); // a 1 s stall alone reloads nothing
    current->endStream();
    clock->advance(3'000);
    EXPECT_EQ(log.reloads.size(), 1U);
}

// A stream that breaks off with an error after its picture ends the file: the picture stands
// still as in a freeze, and was left black with no repair and no retry.
TEST_F(PreviewFixture, AStreamThatBreaksOffAfterItsPictureIsRepairedAsAFreeze) {
    make(kRemote);
    showPictureThenStall(0);
    current->failStream();
    // The file is no longer active at this point, yet the freeze checks must go on, because a
    // picture had already been shown.
    current->stalledMs = 9'000;
    clock->advance(60'000);
    EXPECT_EQ(log.reloads.size(), 3U);
    EXPECT_TRUE(preview->retryOffered());
}

TEST_F(PreviewFixture, ALineTakenWhilePlayingTearsTheEngineDownAndShowsTheCard) {
    make(kRemote);
    current->showFrames(10);
    settle();
    line.busy = state::LineBusy{QStringLiteral("Kitchen TV"), QString()};
    // The line is checked every 12 s during playback. After this the engine is gone, so `current`
    // may no longer be used.
    clock->advance(12'000);
    EXPECT_EQ(preview->engine(), nullptr);
    EXPECT_EQ(tarvo::ui::activeLivePreviewEngine(), nullptr);
    EXPECT_TRUE(preview->failed());
    EXPECT_EQ(preview->blockerName(), QStringLiteral("Kitchen TV"));
    EXPECT_EQ(log.disposed, 1);
}

// The engine is made before the line has answered, so two configurations give two engines. The
// answer belonging to the first must not open anything once the second has replaced it.
TEST_F(PreviewFixture, AChannelChangeWhileTheLineAnswerIsPendingLeavesOneOpen) {
    line.answerDelayMs = 1'000;
    make(kRemote);
    LivePreviewConfig next = preview->config();
    next.streamUrl = QStringLiteral("http://provider.example:8080/live/u/p/9.ts");
    preview->setConfig(next);
    clock->advance(5'000);
    ASSERT_EQ(log.opened.size(), 1U);
    EXPECT_EQ(log.created.size(), 2U);
    EXPECT_EQ(log.disposed, 1);
    EXPECT_EQ(tarvo::ui::activeLivePreviewEngine(), preview->engine());
}

// Ten seconds of picture, not of opening, lead to the claim, so briefly passing over a channel
// does not announce it. The claim is repeated 45 s later while the picture runs.
TEST_F(PreviewFixture, TheLineIsClaimedAfterTenSecondsOfPictureAndReleasedOnRemoval) {
    make(kRemote);
    current->showFrames(10);
    settle();
    clock->advance(9'999);
    EXPECT_TRUE(line.presence.empty());
    clock->advance(1);
    ASSERT_EQ(line.presence.size(), 1U);
    EXPECT_EQ(line.presence[0]->title, QStringLiteral("News 24"));
    clock->advance(45'000);
    EXPECT_EQ(line.presence.size(), 2U);
    // No settle() follows, so the withdrawal has to be sent while the player is being destroyed.
    preview.reset();
    ASSERT_EQ(line.presence.size(), 3U);
    EXPECT_FALSE(line.presence.back().has_value());
}

// The lease records the use of the line but is no condition for playing: a refusal costs the hero
// its lease, not its picture.
TEST_F(PreviewFixture, OnlyTheHeroAsksForALeaseAndARefusedOneLeavesItPlaying) {
    const struct {
        bool hero;
        bool grant;
        std::size_t asks;
        bool leased;
    } cases[] = {
        {true, true, 1, true},
        {true, false, 1, false},
        {false, true, 0, false}, // the live tab records its line use itself
    };
    for (const auto& c : cases) {
        preview.reset();
        log = {};
        arbiter.asked.clear();
        arbiter.released = 0;
        arbiter.grant = c.grant;
        make(kRemote, c.hero);
        EXPECT_EQ(arbiter.asked.size(), c.asks) << c.hero << c.grant;
        EXPECT_EQ(preview->hasLease(), c.leased);
        EXPECT_EQ(log.opened.size(), 1U) << "plays with or without a lease";
        // Without a request the list is empty and has no first entry to read.
        if (c.asks) {
            EXPECT_EQ(arbiter.asked[0].first, state::LineUser::Preview);
            EXPECT_EQ(arbiter.asked[0].second, QStringLiteral("News 24"));
        }
    }
}

// A lease belongs to one channel: changing the address returns it and asks again, which makes one
// release and two requests.
TEST_F(PreviewFixture, TheHerosLeaseIsGivenBackOnAChannelChangeAndWhenTheLineIsTaken) {
    make(kRemote, true);
    ASSERT_TRUE(preview->hasLease());
    LivePreviewConfig next = preview->config();
    next.streamUrl = QStringLiteral("http://provider.example:8080/live/u/p/9.ts");
    preview->setConfig(next);
    settle();
    EXPECT_EQ(arbiter.released, 1);
    EXPECT_EQ(arbiter.asked.size(), 2U);
    ASSERT_TRUE(preview->hasLease());
    current->showFrames(10);
    settle();
    // The hero asks the line every 5 s; a busy answer stops it and gives the lease back.
    line.busy = state::LineBusy{QStringLiteral("Kitchen TV"), QString()};
    clock->advance(4'999);
    EXPECT_EQ(arbiter.released, 1);
    clock->advance(1);
    EXPECT_EQ(arbiter.released, 2);
    EXPECT_FALSE(preview->hasLease());
    EXPECT_EQ(preview->blockerName(), QStringLiteral("Kitchen TV"));
    preview.reset();
    EXPECT_EQ(arbiter.released, 2) << "a lease is given back once";
}

// The card disappears at once, while the action waits until the recorders have stopped. Running it
// earlier would start playback on a line that is still in use.
TEST_F(PreviewFixture, WatchHereClearsTheCardAndRunsTheActionOnceTheRecordersStopped) {
    line.busy = state::LineBusy{QStringLiteral("Den"), QStringLiteral("Match")};
    line.stopDelayMs = 2'000;
    make(kRemote);
    ASSERT_EQ(preview->blockingRecording(), QStringLiteral("Match"));
    preview->watchHere();
    preview->watchHere(); // a second press finds no card
    settle();
    EXPECT_TRUE(preview->blockerName().isEmpty());
    EXPECT_TRUE(preview->blockingRecording().isEmpty());
    EXPECT_FALSE(preview->failed());
    EXPECT_EQ(line.switches, 1);
    EXPECT_EQ(line.stopOrders, 1);
    // The player passes on the playlist id from its configuration, so the wait concerns that
    // playlist.
    EXPECT_EQ(line.waitedFor, std::vector<QString>{QStringLiteral("p1")});
    clock->advance(1'999);
    EXPECT_EQ(takeovers, 0) << "not before the line is clear";
    clock->advance(1);
    EXPECT_EQ(takeovers, 1);
    EXPECT_EQ(log.created.size(), 1U) << "the player does not restart by itself";
    EXPECT_TRUE(log.opened.empty());
}

TEST_F(PreviewFixture, WatchHereOnARemovedPlayerRunsNothingAndDontWatchKeepsTheNotice) {
    line.busy = state::LineBusy{QStringLiteral("Den"), QStringLiteral("Match")};
    line.stopDelayMs = 2'000;
    make(kRemote);
    preview->watchHere();
    settle();
    // The player is destroyed while the wait for the recorders is pending. When it ends after 2 s,
    // it must not run the action for a player that is gone.
    preview.reset();
    clock->advance(5'000);
    EXPECT_EQ(takeovers, 0);

    make(kRemote);
    // Declining drops the recording, and with it the takeover choice, but the device's name stays
    // as a plain notice.
    preview->dontWatch();
    EXPECT_TRUE(preview->blockingRecording().isEmpty());
    EXPECT_EQ(preview->blockerName(), QStringLiteral("Den"));
    preview->watchHere(); // the plain notice has no buttons
    settle();
    // The one request dates from the first half of the test; this press added none.
    EXPECT_EQ(line.switches, 1);
}

// Takes the earlier list and the present one and compares row ids. Titles or lengths would miss
// the last two cases, where an equal title or an equal count hides a missing id. Without an
// earlier list nothing can have ended.
TEST(LivePreviewHelpers, ARecordingEndedWhenItsIdIsGone) {
    using Recs = QList<state::ActiveRecording>;
    const state::ActiveRecording a{.rowId = 1, .title = QStringLiteral("A")};
    const state::ActiveRecording b{.rowId = 2, .title = QStringLiteral("A")}; // same title, other id
    EXPECT_FALSE(tarvo::ui::pcARecordingEnded(std::nullopt, Recs{}));
    EXPECT_FALSE(tarvo::ui::pcARecordingEnded(Recs{}, Recs{a}));
    EXPECT_FALSE(tarvo::ui::pcARecordingEnded(Recs{a}, Recs{b, a}));
    EXPECT_TRUE(tarvo::ui::pcARecordingEnded(Recs{a, b}, Recs{b}));
    EXPECT_TRUE(tarvo::ui::pcARecordingEnded(Recs{a}, Recs{b}));
}

// A preview without a picture opens again 2 s after a recording of this device ended, its
// back-off starting over; the hero, a relay address and a playing preview do not react.
TEST_F(PreviewFixture, AnEndedRecordingReopensAFailedPreviewAfterTwoSeconds) {
    const QList<state::ActiveRecording> running{{.rowId = 4, .title = QStringLiteral("Match")}};
    const struct {
        const char* name;
        QString url;
        bool hero;
        bool playing;
        std::vector<qint64> engines; // when each engine was made, the recording ending at 1 s
    } cases[] = {
        {"a failed provider stream", kRemote, false, false, {0, 3'000, 11'000, 41'000}},
        {"the hero", kRemote, true, false, {0}},
        {"a relay address keeps its own ladder", kLoopback, false, false, {0, 2'000, 6'000, 14'000, 29'000}},
        {"a preview that plays", kRemote, false, true, {0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        preview.reset();
        log = {};
        // Cases without a picture fail on every open. The playing case shows frames and sets no
        // stall, so nothing else can cause a new engine during the five minutes.
        log.errorOnOpen = !c.playing;
        const qint64 t0 = clock->monotonicMs();
        make(c.url, c.hero);
        if (c.playing) {
            current->showFrames(10);
            settle();
        }
        clock->advance(1'000);
        // Earlier list first, present list second: the running recording is gone from the second,
        // which is what counts as ended.
        preview->recordingsChanged(running, {});
        clock->advance(300'000);
        std::vector<qint64> relative;
        for (qint64 at : log.created) relative.push_back(at - t0);
        EXPECT_EQ(relative, c.engines);
    }
}

} // namespace
