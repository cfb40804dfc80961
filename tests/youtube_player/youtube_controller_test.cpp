/*
 * Drives a YoutubePlayerController against a fake page host and a fake clock, so that page
 * messages and long waits play out without a browser or real time. A test posts JSON as the page
 * would, lets the event loop run, then reads the controller's value, its signals or the scripts
 * the host recorded. Order matters throughout: the view is started before the page reports ready,
 * and events are settled before a result is read.
 */
#include "FakeYoutubeHost.h"
#include "youtube_player/YoutubePlayerController.h"

#include "support/Async.h"
#include "support/FakeClock.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

#include <memory>

using namespace tarvo;
using namespace tarvo::youtube;
using tarvo::test::FakeYoutubeHost;

namespace {

// Holds both a hyphen and an underscore on purpose: the player id turns the hyphen into an
// underscore, while scripts and page addresses keep the video id as it is.
constexpr auto kId = "abc-def_123";

// The body is one or more bare pairs without braces: "Ready":null becomes
// {"playerId":"youtube_abc_def_123","Ready":null}. Both places are filled in a single arg call, so
// a percent sign inside the body is not taken for a marker.
QString msg(const QString& body, const QString& playerId = QStringLiteral("youtube_abc_def_123")) {
    return QStringLiteral("{\"playerId\":\"%1\",%2}").arg(playerId, body);
}

// Several passes, because handling one queued event may queue the next step. This moves no fake
// time; timers need clock->advance.
void settleController() {
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
}

struct Fixture : ::testing::Test {
    // Members are built in this order and destroyed in reverse, so the fake clock and the host
    // factory are there before the controller is made and outlive it.
    test::ScopedFakeClock clock;
    test::FakeHostFactory hosts;
    std::unique_ptr<YoutubePlayerController> controller{YoutubePlayerController::fromVideoId(kId)};
    // Follows the pointer unchecked, so a host must already have been made.
    FakeYoutubeHost& host() { return *hosts.last; }

    // The view's first build and the page's "Ready".
    void showAndReady() {
        controller->startInit();
        settleController();
        host().post(msg(QStringLiteral("\"Ready\":null")));
        settleController();
    }
    // Runs a task to its end on the fake clock and gives back its failure text ("" when none).
    template <typename Start>
    QString failureOf(Start start, qint64 advanceMs) {
        // Held by shared pointers because a task that is still waiting outlives this call and
        // writes its result later, when plain locals would be gone.
        auto failure = std::make_shared<QString>();
        auto done = std::make_shared<bool>(false);
        // Captures nothing and takes its arguments by value: parameters are copied into the
        // coroutine frame, whereas captures would die with this lambda object on return.
        auto body = [](Start s, std::shared_ptr<QString> f, std::shared_ptr<bool> d) -> QCoro::Task<> {
            try {
                QCoro::Task<> running = s();
                co_await std::move(running);
            } catch (const std::exception& e) {
                *f = QString::fromUtf8(e.what());
            }
            *d = true;
        };
        // The task runs at once up to its first suspension, so a timer it sets there exists before
        // the clock moves. Dropping the handle does not cancel it.
        [[maybe_unused]] auto running = body(start, failure, done);
        clock->advance(advanceMs);
        settleController();
        // Keeps three outcomes apart: empty for success, the exception's text for a failure, and
        // this marker for a task that has not ended.
        return *done ? *failure : QStringLiteral("<still waiting>");
    }
};

TEST_F(Fixture, PlayerIdAndPageTemplate) {
    EXPECT_EQ(controller->playerId(), QStringLiteral("youtube_abc_def_123"));
    // Only names found in the map are replaced: <<y>> stays as it is, and <<x1>> is not mistaken
    // for <<x>>.
    EXPECT_EQ(YoutubePlayerController::fillTemplate(QStringLiteral("a <<x>> <<y>> <<x1>>"),
                                                    {{QStringLiteral("x"), QStringLiteral("1")}}),
              QStringLiteral("a 1 <<y>> <<x1>>"));
    controller->startInit();
    settleController();
    EXPECT_EQ(host().loads, 1);
    EXPECT_TRUE(host().loadedHtml.contains(QStringLiteral("\"youtube_abc_def_123\"")));
    EXPECT_FALSE(host().loadedHtml.contains(QStringLiteral("<<playerVars>>")));
}

TEST_F(Fixture, CommandsWaitForTheViewThenForReadiness) {
    // The first video was asked for at creation; nothing reaches the page before a view showed it.
    clock->advance(60'000);
    settleController();
    EXPECT_TRUE(host().scripts.isEmpty());
    showAndReady();
    ASSERT_EQ(host().scripts.size(), 1);
    EXPECT_EQ(host().scripts[0],
              QStringLiteral(
                  "player.loadVideoById({\"videoId\":\"abc-def_123\",\"startSeconds\":null,\"endSeconds\":null});"));
}

TEST_F(Fixture, ReadinessTimesOutAfterThirtySeconds) {
    controller->startInit();
    settleController();
    // A plain pointer, since the callable is copied into the coroutine and a unique_ptr cannot be.
    auto* c = controller.get();
    // Stops one millisecond short and stays suspended. The next command gets a full 30'000 of its
    // own, and each reports into its own string.
    EXPECT_EQ(failureOf([c] { return c->seekTo(12); }, 29'999), QStringLiteral("<still waiting>"));
    EXPECT_EQ(failureOf([c] { return c->seekTo(12); }, 30'000),
              QStringLiteral("YouTube player failed to initialize within 30 seconds."));
    // The controller stays usable: once the page is ready the command goes through as "12.0".
    host().post(msg(QStringLiteral("\"Ready\":null")));
    settleController();
    EXPECT_EQ(failureOf([c] { return c->seekTo(12); }, 0), QString());
    EXPECT_TRUE(host().scripts.contains(QStringLiteral("player.seekTo(12.0, true)")));
}

TEST_F(Fixture, HostFailureReleasesWaitsAndMarksTheError) {
    controller->startInit();
    settleController();
    auto* c = controller.get();
    host().breakDown(QStringLiteral("no runtime"));
    // The command ends at once and without an exception; the breakdown shows only in the value's
    // error.
    EXPECT_EQ(failureOf([c] { return c->pauseVideo(); }, 0), QString());
    EXPECT_EQ(controller->value().error, YoutubeError::unknown);
}

TEST_F(Fixture, MessagesOfAnotherPlayerAreDropped) {
    controller->startInit();
    settleController();
    // Carries two events, so that neither readiness nor the playing state may slip through under a
    // foreign id.
    host().post(msg(QStringLiteral("\"Ready\":null,\"StateChange\":1"), QStringLiteral("youtube_other")));
    settleController();
    EXPECT_FALSE(controller->pageReady());
    EXPECT_EQ(controller->value().playerState, PlayerState::unknown);
    host().post(QStringLiteral("not json"));
    host().post(QStringLiteral("[1,2]"));
    settleController();
    EXPECT_FALSE(controller->pageReady());
}

TEST_F(Fixture, EventsUpdateTheValue) {
    showAndReady();
    struct Case {
        QString body;
        std::function<bool(const YoutubePlayerValue&)> check;
    };
    // The rows share one controller and run in order: the last expects the 1.5 set two rows
    // earlier. Error codes may come as text or as a number, and text that is no number gives
    // unknown.
    const Case cases[] = {
        {QStringLiteral("\"StateChange\":2"), [](auto& v) { return v.playerState == PlayerState::paused; }},
        {QStringLiteral("\"StateChange\":4"), [](auto& v) { return v.playerState == PlayerState::unknown; }},
        {QStringLiteral("\"PlayerError\":\"150\""),
         [](auto& v) { return v.error == YoutubeError::sameAsNotEmbeddable; }},
        {QStringLiteral("\"PlayerError\":101"), [](auto& v) { return v.error == YoutubeError::notEmbeddable; }},
        {QStringLiteral("\"PlayerError\":\"153\""), [](auto& v) { return v.error == YoutubeError::unknown; }},
        {QStringLiteral("\"PlayerError\":\"abc\""), [](auto& v) { return v.error == YoutubeError::unknown; }},
        {QStringLiteral("\"PlaybackRateChange\":1.5"), [](auto& v) { return v.playbackRate == 1.5; }},
        {QStringLiteral("\"PlaybackQualityChange\":\"hd720\""),
         [](auto& v) { return v.playbackQuality == QStringLiteral("hd720"); }},
        // A value of the wrong type ends the message: the rate after it is not taken.
        {QStringLiteral("\"PlaybackQualityChange\":5,\"PlaybackRateChange\":2"),
         [](auto& v) { return v.playbackRate == 1.5; }},
    };
    for (const auto& c : cases) {
        host().post(msg(c.body));
        settleController();
        EXPECT_TRUE(c.check(controller->value()))
            << c.body.toStdString() << " -> " << controller->value().toString().toStdString();
    }
}

TEST_F(Fixture, VideoStatePositionsInMilliseconds) {
    showAndReady();
    QSignalSpy positions(controller.get(), &YoutubePlayerController::videoStateChanged);
    // The payload is JSON inside a JSON string, hence the double escaping. 12.3456 seconds are
    // 12'345.6 ms, cut to 12'345 rather than rounded up; an empty object counts as position 0.
    host().post(msg(QStringLiteral("\"VideoState\":\"{\\\"currentTime\\\":12.3456,\\\"loadedFraction\\\":0.5}\"")));
    host().post(msg(QStringLiteral("\"VideoState\":\"{}\"")));
    settleController();
    ASSERT_EQ(positions.size(), 2);
    EXPECT_EQ(positions[0][0].toLongLong(), 12'345);
    EXPECT_EQ(positions[1][0].toLongLong(), 0);
}

TEST_F(Fixture, PlayingReadsMetadataOncePerVideo) {
    showAndReady();
    // Answers are looked up by the exact script text and must be set before the playing state is
    // posted. The 61.5 seconds come back as 61'500 ms.
    host().answers[QStringLiteral("player.getDuration();")] = 61.5;
    host().answers[QStringLiteral("getVideoData()")] = QStringLiteral(
        "{\"video_id\":\"abc-def_123\",\"author\":\"Me\",\"title\":\"Clip\"}");
    QSignalSpy values(controller.get(), &YoutubePlayerController::valueChanged);
    host().post(msg(QStringLiteral("\"StateChange\":1")));
    settleController();
    host().post(msg(QStringLiteral("\"StateChange\":1")));
    settleController();
    EXPECT_EQ(controller->value().metaData,
              (YoutubeMetaData{QStringLiteral("abc-def_123"), QStringLiteral("Clip"), QStringLiteral("Me"), 61'500}));
    // Two states and one metadata change.
    EXPECT_EQ(values.size(), 3);
    // The script ran for both playing messages, but the second reading equals the first and raises
    // no further change.
    EXPECT_EQ(host().scripts.count(QStringLiteral("getVideoData()")), 2);
}

TEST_F(Fixture, LoadingOverlayFollowsTheState) {
    showAndReady();
    // Unstarted comes a second time after playing, so the overlay must return and not just start
    // out visible. Buffering (3) does not bring it back.
    const std::pair<int, bool> steps[] = {{-1, true}, {5, false}, {1, false}, {-1, true},
                                          {3, false}, {2, false}, {0, false}};
    for (auto [code, loading] : steps) {
        host().post(msg(QStringLiteral("\"StateChange\":%1").arg(code)));
        settleController();
        EXPECT_EQ(controller->loading(), loading) << code;
    }
}

TEST_F(Fixture, BadVideoIdsAreRefused) {
    EXPECT_EQ(YoutubePlayerController::fromVideoId(QStringLiteral("abc\";alert(1)//")), nullptr);
    EXPECT_EQ(YoutubePlayerController::fromVideoId(QStringLiteral("short")), nullptr);
    EXPECT_TRUE(YoutubePlayerController::thumbnail(QStringLiteral("../../x/y/zz")).isEmpty());
    EXPECT_EQ(YoutubePlayerController::thumbnail(QString::fromLatin1(kId)).toString(),
              QStringLiteral("https://i.ytimg.com/vi_webp/abc-def_123/hqdefault.webp"));
    showAndReady();
    // Drops the first video's load command, sent on readiness, so the list shows only what
    // follows.
    host().scripts.clear();
    auto* c = controller.get();
    EXPECT_EQ(failureOf([c] { return c->loadVideoById(QStringLiteral("x'});evil();//")); }, 0), QString());
    EXPECT_TRUE(host().scripts.isEmpty());
}

TEST_F(Fixture, CloseStopsWithinItsLimitAndEndsTheStreams) {
    showAndReady();
    // With no answer to the stop script, close can end only by its own limit: still waiting at
    // 1'999 ms, done one millisecond later.
    host().unanswered << QStringLiteral("player.stopVideo();");
    auto* c = controller.get();
    EXPECT_EQ(failureOf([c] { return c->close(); }, 1'999), QStringLiteral("<still waiting>"));
    clock->advance(1);
    settleController();
    EXPECT_TRUE(controller->closed());
    EXPECT_TRUE(host().disposedOnce);
    // Attached after closing, so it counts only late changes; neither a direct update nor a page
    // message may raise one.
    QSignalSpy values(controller.get(), &YoutubePlayerController::valueChanged);
    controller->update({.playerState = PlayerState::playing});
    host().post(msg(QStringLiteral("\"StateChange\":1")));
    settleController();
    EXPECT_EQ(values.size(), 0);
    host().scripts.clear();
    EXPECT_EQ(failureOf([c] { return c->playVideo(); }, 0), QString());
    EXPECT_TRUE(host().scripts.isEmpty());
}

TEST(YoutubeController, SecondsAsThePageReadsThem) {
    // Whole seconds keep one decimal, as in player.seekTo(12.0, true), and other values get no
    // padding.
    const std::pair<double, const char*> cases[] = {{12, "12.0"}, {12.5, "12.5"}, {0, "0.0"}, {3.25, "3.25"}};
    for (auto [seconds, text] : cases)
        EXPECT_EQ(YoutubePlayerController::secondsText(seconds), QString::fromLatin1(text));
}

} // namespace
