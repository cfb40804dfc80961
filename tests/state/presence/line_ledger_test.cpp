// The line ledger: which of this device's uses are listed, which recordings count against a
// playlist's line, its connection limit (public, other playlist, the account's), the relay of a
// recording of the same channel, and the names of the recordings that hold the line.
#include "state/line/LineLedger.h"

#include "state/FakePlaylistAccess.h"
#include "state/StateTestUtil.h"
#include "state/app/ContentCells.h"
#include "state/health/PlaylistHealth.h"
#include "state/live/LiveListSeams.h"
#include "state/recordings/RecordingLine.h"
#include "support/Async.h"
#include "support/FakeClock.h"

#include <gtest/gtest.h>

using namespace tarvo;
using namespace tarvo::test;
using namespace Qt::StringLiterals;

namespace {

// An empty playlist means a recording that belongs to none, and an empty relay means it has none.
// Tests leave arguments out to get these cases.
state::ActiveRecording ledgerRecording(qint64 id, QString playlist, QString title, QString streamId = {},
                                       QString relay = {}) {
    return state::ActiveRecording{.rowId = id,
                                  .streamId = std::move(streamId),
                                  .title = std::move(title),
                                  .playlistId = std::move(playlist),
                                  .relayUrl = std::move(relay)};
}

// p1 is active (its account allows `maxConnections`), p2 another Xtream playlist, pub a bare M3U address.
class LineLedgerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A fixed time keeps the results independent of the day the tests run.
        clock.setNowMs(1'800'000'000'000);
        Clock::setInstance(&clock);
        access->rows.insert(u"p1"_s, playlistRow(u"p1"_s, true, u"http://panel.test:8080"_s));
        access->rows.insert(u"p2"_s, playlistRow(u"p2"_s, false, u"http://other.test:8080"_s));
        db::Playlist open = playlistRow(u"pub"_s, false, u"http://free.test/list.m3u"_s);
        // The m3u type together with the lack of a login below makes this the public playlist of
        // the tests.
        open.type = u"m3u"_s;
        access->rows.insert(u"pub"_s, open);
        access->logins.insert(u"p1"_s, XtreamConfig{u"http://panel.test:8080"_s, u"pw"_s, u"viewer"_s});
        access->logins.insert(u"p2"_s, XtreamConfig{u"http://other.test:8080"_s, u"pw"_s, u"viewer"_s});
        auto& c = fx.container;
        c.overrideValue(state::playlistAccessProvider, std::static_pointer_cast<state::PlaylistAccess>(access));
        // The override reads maxConnections each time it runs, so account() can change the answer
        // by reloading the cell.
        c.overrideWith(state::activePlaylistAccountProvider,
                       [this](std::shared_ptr<state::Ref>) -> QCoro::Task<std::optional<XtreamAccount>> {
                           if (!maxConnections) co_return std::nullopt;
                           co_return XtreamAccount(QVariantMap{{u"max_connections"_s, *maxConnections}});
                       });
        fx.setPlaylists({access->rows.value(u"p1"_s), access->rows.value(u"p2"_s), access->rows.value(u"pub"_s)});
        // The synchronous limit functions read what the cells hold at that moment, so the account
        // and the public states have to be loaded before a test body starts.
        settle();
    }
    void TearDown() override { Clock::setInstance(nullptr); }

    // Lets the account and the public states load.
    void settle() {
        // The first reads set the loads going; the loop below then waits until none of the cells
        // is loading. A failed wait ends only this helper, so the test body would still run,
        // already marked as failed.
        auto& c = fx.container;
        (void)c.read(state::activePlaylistAccountProvider);
        for (const QString& id : {u"p1"_s, u"p2"_s, u"pub"_s}) (void)c.read(state::playlistIsPublicProvider, id);
        ASSERT_TRUE(waitUntil([&] {
            if (c.read(state::activePlaylistAccountProvider).isLoading()) return false;
            for (const QString& id : {u"p1"_s, u"p2"_s, u"pub"_s})
                if (c.read(state::playlistIsPublicProvider, id).isLoading()) return false;
            return true;
        }));
    }
    void recordings(QList<state::ActiveRecording> rows) { fx.container.set(state::activeRecordingsProvider, rows); }
    void account(std::optional<QVariant> max) {
        // The new value has to be in place before the cell is invalidated, because the reload
        // reads it. Waiting again keeps the next check from seeing the loading state.
        maxConnections = std::move(max);
        fx.container.invalidate(state::activePlaylistAccountProvider);
        settle();
    }
    state::LineAnswer ask(std::optional<QString> streamId, const QString& title, std::optional<QString> playlist) {
        // Runs the coroutine to its end, so that tests can compare a finished answer.
        return await(state::askLine(&fx.container, std::move(streamId), title, std::move(playlist)));
    }

    FakeClock clock;
    std::shared_ptr<FakePlaylistAccess> access = std::make_shared<FakePlaylistAccess>();
    std::optional<QVariant> maxConnections = QVariant(u"2"_s);
    StateFixture fx;
};

} // namespace

TEST(LineLedgerUses, RecordingsThenRunningBookingsNotCountedYetThenThePlayerAndThePreview) {
    const QDateTime now = QDateTime::fromMSecsSinceEpoch(1'800'000'000'000);
    // Against the fixed time, row 9 has yet to start and row 10 started 600 s ago for 600 s, so it
    // ends exactly now. That leaves 7, 8 and 11 as running.
    const QList<state::ScheduledRecording> rows{
        {.id = u"7"_s, .title = u"Adopted"_s, .start = now.addSecs(-60), .durationSeconds = 600, .playlistId = u"p1"_s},
        {.id = u"8"_s,
         .title = u"Booked"_s,
         .start = now.addSecs(-60),
         .durationSeconds = 600,
         .playlistId = u" p2 "_s},
        {.id = u"9"_s, .title = u"Later"_s, .start = now.addSecs(60), .durationSeconds = 600},
        {.id = u"10"_s, .title = u"Ended"_s, .start = now.addSecs(-600), .durationSeconds = 600},
        {.id = u"11"_s, .title = u"Starts now"_s, .start = now, .durationSeconds = 1}};
    const auto running = state::runningScheduledAllIn(rows, now);
    ASSERT_EQ(running.size(), 3) << "[start, end): the row ending now is over, the one starting now runs";

    const state::LineUse player{.playlistId = u"p1"_s, .user = state::LineUser::Playback, .title = u"Film"_s};
    const state::LineUse preview{.playlistId = u"p2"_s, .user = state::LineUser::Preview, .title = u"News"_s};
    // The recording with row id 7 and the booking with id "7" are the same thing seen twice. The
    // recording is kept, since it has the relay and the stream id, and the booking is left out.
    const auto uses = state::lineUsesOf(player, preview, {ledgerRecording(7, u"p1"_s, u"Adopted"_s, u"42"_s, u"r"_s)},
                                        running);
    QStringList titles;
    for (const auto& use : uses) titles << use.title;
    EXPECT_EQ(titles, (QStringList{u"Adopted"_s, u"Booked"_s, u"Starts now"_s, u"Film"_s, u"News"_s}))
        << "the booking whose id is a record-now's recorder id is listed once";
    EXPECT_EQ(uses[0].relayUrl, u"r"_s);
    EXPECT_EQ(uses[0].contentId, u"42"_s);
    EXPECT_EQ(uses[1].playlistId, u"p2"_s) << "trimmed";
    // The booking's id is a text; it is turned into a number to serve as the recorder's row id.
    EXPECT_EQ(uses[1].recorderRowId, 8);
    // A booking knows no relay, so the field stays unset instead of holding an empty address.
    EXPECT_FALSE(uses[1].relayUrl);
}

// Builds answers by hand, without a container, since names() depends only on the uses in the
// answer.
TEST(LineLedgerNames, AllButTheLastJoinedByCommasThenAnAmpersandSkippingEmptyTitles) {
    const auto answerOf = [](QStringList titles) {
        state::LineAnswer a;
        for (const auto& t : titles) a.uses << state::LineUse{.user = state::LineUser::Recording, .title = t};
        return a;
    };
    EXPECT_EQ(answerOf({u"A"_s, u"B"_s, u"C"_s}).names(), u"A, B & C"_s);
    EXPECT_EQ(answerOf({u"A"_s, u"B"_s}).names(), u"A & B"_s);
    EXPECT_EQ(answerOf({u"A"_s}).names(), u"A"_s);
    EXPECT_EQ(answerOf({}).names(), QString());
    // The empty title is removed before the separators are chosen. Two names are left, so they are
    // joined by the ampersand alone.
    EXPECT_EQ(answerOf({u"A"_s, u""_s, u"C"_s}).names(), u"A & C"_s);
    EXPECT_FALSE(answerOf({}).firstRecording());
}

TEST_F(LineLedgerTest, TheLimitIsPublicOtherPlaylistOrTheActiveAccountsConnections) {
    auto& c = fx.container;
    // The limit for a public address is a number no real count will reach, so the same comparison
    // works for every playlist.
    EXPECT_EQ(state::lineLimitSync(c, u"pub"_s), 999);
    // The account loaded here belongs to the active playlist p1. Its limit of 2 does not carry
    // over to p2, which is held to one connection.
    EXPECT_EQ(state::lineLimitSync(c, u"p2"_s), 1);
    EXPECT_EQ(state::lineLimitSync(c, u"p1"_s), 2) << "max_connections as the text 2";
    EXPECT_EQ(state::lineLimitSync(c, std::nullopt), 2) << "no id: the active line";
    EXPECT_EQ(c.read(state::lineConnectionLimitProvider, u"p1"_s), 2) << "the live column's cell agrees";
    // An account that reports 0 connections still gets a limit of 1, the same as having no account
    // at all.
    account(QVariant(0));
    EXPECT_EQ(state::lineLimitSync(c, u"p1"_s), 1);
    account(std::nullopt);
    EXPECT_EQ(state::lineLimitSync(c, u"p1"_s), 1) << "no account";
}

// An answer is allowed when fewer recordings are counted than the limit, or when a recording of
// the same channel has a relay to watch through. The answer's uses are just the counted
// recordings, which is why their number is compared.
TEST_F(LineLedgerTest, AskLineCountsOnlyRecordingsOfTheLineAgainstItsLimit) {
    account(QVariant(3));
    struct Case {
        const char* what;
        QList<state::ActiveRecording> running;
        std::optional<QString> streamId;
        QString title;
        QString playlist;
        int limit;
        int counted;
        bool allowed;
        std::optional<QString> relay;
    };
    // With p1 limited to 3, two recordings of no playlist and one of p1 make 3 of 3, so the line
    // is full. Recordings on p2 and pub do not count there, which leaves 1 of 3 and a free place.
    // Channels are matched by stream id "5"; only in the last row, where neither side has an id,
    // does the title "News" decide.
    const std::vector<Case> cases{
        {"a public line is never counted",
         {ledgerRecording(1, u"pub"_s, u"A"_s), ledgerRecording(2, {}, u"B"_s)},
         u"5"_s,
         u"X"_s,
         u"pub"_s,
         999,
         0,
         true,
         {}},
        {"another playlist's line allows one",
         {ledgerRecording(1, u"p2"_s, u"A"_s, u"1"_s)},
         u"5"_s,
         u"X"_s,
         u"p2"_s,
         1,
         1,
         false,
         {}},
        {"a recording of no playlist counts on every line",
         {ledgerRecording(1, {}, u"A"_s, u"1"_s), ledgerRecording(2, {}, u"B"_s, u"2"_s),
          ledgerRecording(3, u"p1"_s, u"C"_s, u"3"_s)},
         u"5"_s,
         u"X"_s,
         u"p1"_s,
         3,
         3,
         false,
         {}},
        {"other lines' and public recordings stay out",
         {ledgerRecording(1, u"p2"_s, u"A"_s), ledgerRecording(2, u"pub"_s, u"B"_s),
          ledgerRecording(3, u"p1"_s, u"C"_s)},
         u"5"_s,
         u"X"_s,
         u"p1"_s,
         3,
         1,
         true,
         {}},
        {"a full line still serves the recorded channel through its relay",
         {ledgerRecording(1, u"p2"_s, u"A"_s, u"5"_s, u"http://127.0.0.1:7001/a"_s)},
         u"5"_s,
         u"X"_s,
         u"p2"_s,
         1,
         1,
         true,
         u"http://127.0.0.1:7001/a"_s},
        {"without a relay the recorded channel is refused like any other",
         {ledgerRecording(1, u"p2"_s, u"A"_s, u"5"_s)},
         u"5"_s,
         u"A"_s,
         u"p2"_s,
         1,
         1,
         false,
         {}},
        {"no stream ids: the title decides",
         {ledgerRecording(1, u"p2"_s, u"News"_s, {}, u"http://127.0.0.1:7001/n"_s)},
         std::nullopt,
         u"News"_s,
         u"p2"_s,
         1,
         1,
         true,
         u"http://127.0.0.1:7001/n"_s},
    };
    for (const auto& k : cases) {
        // Replaces the whole list, so no recording from the row before is left to be counted.
        recordings(k.running);
        const auto answer = ask(k.streamId, k.title, k.playlist);
        EXPECT_EQ(answer.limit, k.limit) << k.what;
        EXPECT_EQ(answer.uses.size(), k.counted) << k.what;
        EXPECT_EQ(answer.allowed, k.allowed) << k.what;
        // Where no relay applies this must be unset, not an empty text; the comparison tells the
        // two apart.
        EXPECT_EQ(answer.relayUrl, k.relay) << k.what;
    }
}

TEST_F(LineLedgerTest, ThePlayersAndThePreviewsUsesAreListedButNeverCounted) {
    auto& c = fx.container;
    // The smallest limit makes the point: if the player and the preview counted, 2 uses against 1
    // would refuse the request below.
    account(QVariant(1));
    c.set(state::playerLineUseProvider,
          std::optional(state::LineUse{.playlistId = u"p1"_s, .user = state::LineUser::Playback, .title = u"F"_s}));
    c.set(state::previewLineUseProvider,
          std::optional(state::LineUse{.playlistId = u"p1"_s, .user = state::LineUser::Preview, .title = u"N"_s}));
    // Both uses do appear in the full list, which is wider than the uses in an answer.
    EXPECT_EQ(state::currentLineUses(c).size(), 2);
    EXPECT_TRUE(ask(u"5"_s, u"X"_s, u"p1"_s).allowed);
    // A single recording fills the line of 1. The answer then names only that recording, although
    // the player and the preview still hold p1.
    recordings({ledgerRecording(4, u"p1"_s, u"Match"_s, u"9"_s)});
    const auto answer = ask(u"5"_s, u"X"_s, u"p1"_s);
    EXPECT_FALSE(answer.allowed);
    EXPECT_EQ(answer.names(), u"Match"_s);
    ASSERT_TRUE(answer.firstRecording());
    EXPECT_EQ(answer.firstRecording()->recorderRowId, 4);
    // The order is recordings, player, preview, so the preview stays last when a recording is
    // added.
    EXPECT_EQ(state::currentLineUses(c).last().user, state::LineUser::Preview) << "recordings first";
}

// The synchronous check gives the opposite of an answer's "allowed" without awaiting anything, and
// it must follow the same rules for limits, relays and recordings of no playlist.
TEST_F(LineLedgerTest, LineBusySyncMarksAFullLineExceptTheRecordedChannelWithARelay) {
    auto& c = fx.container;
    recordings({ledgerRecording(1, u"p2"_s, u"Match"_s, u"9"_s, u"http://127.0.0.1:7001/m"_s)});
    EXPECT_TRUE(state::lineBusySync(c, u"5"_s, u"Other"_s, u"p2"_s)) << "another channel on a line of 1";
    EXPECT_FALSE(state::lineBusySync(c, u"9"_s, u"Match"_s, u"p2"_s)) << "watched through the relay";
    // The same recording without its relay: stream id "9" still matches, but there is nothing to
    // watch through, so the channel is busy like the others.
    recordings({ledgerRecording(1, u"p2"_s, u"Match"_s, u"9"_s)});
    EXPECT_TRUE(state::lineBusySync(c, u"9"_s, u"Match"_s, u"p2"_s)) << "no relay";
    // One recording of no playlist counts on both Xtream lines. It fills p2 at 1 of 1 but leaves
    // p1 at 1 of 2, where the 2 is the fixture's starting account value.
    recordings({ledgerRecording(1, {}, u"Match"_s, u"9"_s)});
    EXPECT_TRUE(state::lineBusySync(c, u"5"_s, u"Other"_s, u"p2"_s)) << "no playlist: on every line";
    EXPECT_FALSE(state::lineBusySync(c, u"5"_s, u"Other"_s, u"p1"_s)) << "the active line allows 2";
    EXPECT_FALSE(state::lineBusySync(c, u"5"_s, u"Other"_s, u"pub"_s)) << "public";
}
