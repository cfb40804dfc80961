// The native engine's side of its channel, against a fake native view (no native player exists on
// the desktop): the first-picture timer and render watchdog, pre-roll, tracks, stall figures and
// the live hand-over between two engines.

#include "player/native/LiveHandoff.h"
#include "player/native/NativeExoPlayerEngine.h"

#include "support/FakeClock.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

#include <memory>

using namespace tarvo;
using namespace tarvo::player;

namespace {

// Stands in for the platform side: each call is logged and answered at once from a table, and send
// plays an event from the native player. The tests read engine state straight after send without
// pumping, so they count on the engine handling an event before send returns.
class FakeNativeChannel : public NativeChannel {
public:
    struct Call {
        QString method;
        QVariantMap args;
    };
    QList<Call> calls;
    // Read at the moment of the call, so a test sets the answer before the engine asks. A method
    // with no entry gets an invalid QVariant, which is how the adoption test plays a view that
    // gives no answer.
    QMap<QString, QVariant> answers;

    QCoro::Task<QVariant> invoke(QString method, QVariantMap arguments) override {
        // Logged before the answer is looked up, so a call without an entry in the table still
        // shows up in calls.
        calls << Call{method, arguments};
        co_return answers.value(method);
    }
    [[nodiscard]] QStringList methods() const {
        QStringList out;
        for (const auto& c : calls) out << c.method;
        return out;
    }
    // Copies in call order, so last() on the result is the newest call. The list may be empty, and
    // last() or an index needs at least one entry, which is why some tests assert the size first.
    [[nodiscard]] QList<Call> callsOf(const QString& method) const {
        QList<Call> out;
        for (const auto& c : calls)
            if (c.method == method) out << c;
        return out;
    }
    void send(const QVariantMap& e) { Q_EMIT event(e); }
};

// Five passes, because handling one event can post another, such as a coroutine that resumes and
// starts its next step. The count is fixed, so an engine that keeps posting cannot hang a test.
// Timers on the fake clock are moved by clock->advance, not here.
void pump() {
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
}

// The name goes in last, so it replaces a field that happens to be called "event".
QVariantMap ev(const char* name, QVariantMap fields = {}) {
    fields.insert(QStringLiteral("event"), QString::fromLatin1(name));
    return fields;
}

struct NativeFixture : ::testing::Test {
    // Declared first, so it exists before the channels and is destroyed after them. Engines made
    // in a test body are gone before all three.
    test::ScopedFakeClock clock;
    // Separate from the view's channel, because a parked player has to be releasable without its
    // view: "release" arrives here, while "open", "park" and "adoptState" go to the view.
    FakeNativeChannel handoff;
    FakeNativeChannel view;

    // The hand-over state is static and outlives a test, so it is reset on both sides of each one.
    // Otherwise a token parked in one test could be released or taken in the next.
    void SetUp() override {
        LiveHandoff::resetForTest();
        setNativeHandoffChannel(&handoff);
        handoff.answers[QStringLiteral("release")] = true;
    }
    void TearDown() override {
        LiveHandoff::resetForTest();
        // The channel is a member of this fixture, so the global pointer has to be cleared before
        // the fixture is destroyed.
        setNativeHandoffChannel(nullptr);
    }

    // An engine whose view exists and whose open was sent.
    std::unique_ptr<NativeExoPlayerEngine> opened(bool live, FakeNativeChannel& channel) {
        // The engine receives a plain pointer to the channel. Tests therefore declare the channel
        // before the engine, so that the channel is destroyed last.
        auto engine = std::make_unique<NativeExoPlayerEngine>(live);
        [[maybe_unused]] auto created = engine->viewCreated(&channel);
        [[maybe_unused]] auto opening = engine->open(QStringLiteral("http://127.0.0.1/s.ts"), {}, false);
        pump();
        return engine;
    }
    // The time from now at which the engine reported "first_frame_timeout", with its cause.
    std::pair<qint64, QString> timeout(NativeExoPlayerEngine& engine, qint64 limitMs,
                                       const std::function<void(qint64)>& each = {}) {
        // Keeps only the first matching error; errors with other codes and empty items pass by
        // without ending the wait.
        std::optional<PlayerError> seen;
        auto c = QObject::connect(&engine, &PlayerEngine::errorItem, [&](std::optional<PlayerError> e) {
            if (e && e->code == QLatin1String(errors::FirstFrameTimeout) && !seen) seen = e;
        });
        // Time moves in steps of 500 ms, and each(t) runs before the step that starts at t. An
        // error raised during a step is reported with the time at the step's end: one that fires
        // between 17,500 and 18,000 gives 18,000, because the loop adds 500 before it checks seen.
        // Reaching limitMs without an error gives -1.
        qint64 t = 0;
        for (; t < limitMs && !seen; t += 500) {
            if (each) each(t);
            clock->advance(500);
        }
        // The lambda refers to locals of this function while the engine lives on, so a later error
        // would write into a dead frame if the connection stayed.
        QObject::disconnect(c);
        return {seen ? t : -1, seen ? seen->cause : QString()};
    }
};

// With no event from the view at all, a live engine gives up after 18 s and a film after 30 s. The
// film gets its own channel and its own count, which starts at its own open and not at that of the
// live engine.
TEST_F(NativeFixture, FirstPictureTimerByKind) {
    auto live = opened(true, view);
    EXPECT_EQ(timeout(*live, 40'000), std::make_pair(qint64(18'000), QStringLiteral("No first frame in time")));
    FakeNativeChannel other;
    auto film = opened(false, other);
    EXPECT_EQ(timeout(*film, 40'000), std::make_pair(qint64(30'000), QStringLiteral("No first frame in time")));
}

TEST_F(NativeFixture, RenderWatchdogAfterReadiness) {
    auto film = opened(false, view);
    // A duration at second 2, then nothing: 20 s later.
    auto first = timeout(*film, 40'000, [&](qint64 t) {
        if (t == 2'000) view.send(ev("duration", {{"ms", 90'000}}));
    });
    EXPECT_EQ(first, std::make_pair(qint64(22'000), QStringLiteral("No first frame after prepare")));

    // Readiness every 10 s: at the latest 60 s after the first sign.
    FakeNativeChannel other;
    auto busy = opened(false, other);
    // Signs arrive at 0, 10,000 and so on up to 50,000, and each one moves the 20 s deadline on.
    // The last would allow 70,000, so the result of 60,000 can only come from the upper limit
    // counted from the first sign.
    auto second = timeout(*busy, 120'000, [&](qint64 t) {
        if (t % 10'000 == 0) other.send(ev("state", {{"state", 3}, {"buffering", true}}));
    });
    EXPECT_EQ(second.first, 60'000);

    // A first picture ends both.
    FakeNativeChannel third;
    auto good = opened(false, third);
    third.send(ev("duration", {{"ms", 1000}}));
    third.send(ev("firstFrame"));
    // 90 s lies beyond the 30 s timer and the 60 s limit alike, so -1 shows that neither is still
    // running.
    EXPECT_EQ(timeout(*good, 90'000).first, -1);
}

TEST_F(NativeFixture, PrerollRestartsTheTimerOnlyEarlyOn) {
    auto film = opened(false, view);
    // Raised with every event sent, so no two carry the same percentage.
    int percent = 0;
    // Rising pre-roll every 20 s keeps the 30 s timer from firing until 120 s after the open.
    auto result = timeout(*film, 300'000, [&](qint64 t) {
        // Sent at 0, 20,000 and so on up to 120,000, seven events in all. The one at 100,000 moves
        // the deadline to 130,000; the one at 120,000 still arrives but no longer moves it.
        if (t % 20'000 == 0) view.send(ev("preroll", {{"percent", ++percent}}));
    });
    // The restart at 100 s is the last one taken (120 s after the open is too late): it fires at 130 s.
    EXPECT_EQ(result, std::make_pair(qint64(130'000), QStringLiteral("No first frame in time")));
    // All seven values were taken in, the last one too: being too late to restart the timer does
    // not stop the percentage from being updated.
    EXPECT_EQ(film->prerollPercent(), percent);
}

TEST_F(NativeFixture, CallsBeforeTheViewDoNothingAndTheOpenWaitsForIt) {
    // Built by hand and not with opened(), because the calls have to come before viewCreated.
    NativeExoPlayerEngine engine(false);
    [[maybe_unused]] auto a = engine.play();
    [[maybe_unused]] auto b = engine.setVolume(50);
    [[maybe_unused]] auto opening = engine.open(
        QStringLiteral("http://127.0.0.1/f.mp4"), {{"Referer", "x"}}, true, 5'000,
        {SubtitleSource{QStringLiteral("http://127.0.0.1/s.vtt"), QStringLiteral("en")}});
    pump();
    EXPECT_TRUE(view.calls.isEmpty());
    [[maybe_unused]] auto created = engine.viewCreated(&view);
    pump();
    // The exact list shows both halves of the rule: the open was kept and sent once the view
    // existed, while the earlier play and setVolume were dropped and not sent later. "setFit"
    // comes ahead of the open.
    ASSERT_EQ(view.methods(), (QStringList{"setFit", "open"}));
    const QVariantMap open = view.calls[1].args;
    EXPECT_EQ(open["url"].toString(), QStringLiteral("http://127.0.0.1/f.mp4"));
    EXPECT_EQ(open["startMs"].toLongLong(), 5'000);
    EXPECT_EQ(open["uaFallback"].toBool(), true);
    EXPECT_EQ(open["headers"].toMap()["Referer"].toString(), QStringLiteral("x"));
    EXPECT_EQ(open["subtitles"].toList().at(0).toMap()["lang"].toString(), QStringLiteral("en"));
}

// The engine takes 0 to 100 and the view takes 0 to 1, clamped at both ends: 150 becomes 1.0, -5
// becomes 0.0 and 40 becomes 0.4.
TEST_F(NativeFixture, VolumeAndSubtitleArguments) {
    auto engine = opened(false, view);
    for (auto [volume, sent] : {std::pair{150.0, 1.0}, {-5.0, 0.0}, {40.0, 0.4}}) {
        [[maybe_unused]] auto v = engine->setVolume(volume);
        pump();
        EXPECT_DOUBLE_EQ(view.callsOf("setVolume").last().args["v"].toDouble(), sent) << volume;
    }
    [[maybe_unused]] auto off = engine->setSubtitle(std::nullopt);
    pump();
    // Turning subtitles off still sends a call, one that carries no track id. A missing key reads
    // as null here too.
    EXPECT_TRUE(view.callsOf("setSubtitle").last().args["id"].isNull());
}

// An error event without fields falls back to the code "open_failed" and a standard message;
// decodeFailed changes the code and message replaces the text. A recording that stops with an
// error goes out through the same signal.
TEST_F(NativeFixture, ErrorAndRecordingEvents) {
    auto engine = opened(false, view);
    QList<std::optional<PlayerError>> items;
    QObject::connect(engine.get(), &PlayerEngine::errorItem, [&](auto e) { items << e; });
    view.send(ev("error"));
    view.send(ev("error", {{"decodeFailed", true}, {"message", "bad"}}));
    view.send(ev("recording", {{"active", true}}));
    view.send(ev("recordingProgress", {{"bytes", 4096}}));
    EXPECT_EQ(engine->recordedBytes(), 4096);
    view.send(ev("recording", {{"active", false}, {"error", "disk full"}}));
    // Exactly three: neither the start of the recording nor its progress sends an item, and an
    // empty item would be counted here as well.
    ASSERT_EQ(items.size(), 3);
    EXPECT_EQ(*items[0], (PlayerError{"open_failed", "Playback error"}));
    EXPECT_EQ(*items[1], (PlayerError{"decode_failed", "bad"}));
    EXPECT_EQ(*items[2], (PlayerError{"recording_failed", "disk full"}));
    // The count was 4096 a moment ago and goes back to zero when the recording ends, also when it
    // ends with an error.
    EXPECT_EQ(engine->recordedBytes(), 0);
    EXPECT_FALSE(engine->isRecording());
}

TEST_F(NativeFixture, RebufferingAfterTheFirstPictureIsCounted) {
    auto engine = opened(true, view);
    view.send(ev("firstFrame"));
    // Puts the engine into running playback, so that each "buffering" below begins a new wait
    // after the first picture.
    view.send(ev("state", {{"buffering", false}, {"playing", true}}));
    for (qint64 ms : {2'000, 3'000}) {
        view.send(ev("state", {{"buffering", true}}));
        clock->advance(ms);
        view.send(ev("state", {{"buffering", false}, {"playing", true}}));
    }
    // Two waits of 2,000 and 3,000 ms, together 5,000. The time runs from the event that starts
    // buffering to the one that ends it.
    EXPECT_EQ(nativeStallStats().rebufferCount, 2);
    EXPECT_EQ(nativeStallStats().rebufferTotalMs, 5'000);
    EXPECT_EQ(engine->pictureStalledForMs(), std::optional<qint64>(0));
}

// Tracks with the same label are numbered to tell them apart, and a label missing from the event
// is made from the language code, so "ger" reads German. The caption track listed beside two text
// tracks stays out of the menu.
TEST_F(NativeFixture, TrackMenus) {
    auto engine = opened(false, view);
    auto track = [](const char* id, const char* label, const char* lang, const char* mime = "text/vtt") {
        return QVariantMap{{"id", id}, {"label", label}, {"lang", lang}, {"mime", mime}};
    };
    view.send(ev("tracks", {{"text", QVariantList{track("1", "English", "en"), track("2", "English", "en"),
                                                  track("3", "", "en", "application/cea-608")}},
                            {"audio", QVariantList{QVariantMap{{"id", 7}, {"lang", "ger"}, {"supported", false}}}}}));
    QStringList labels;
    for (const auto& t : engine->subtitleTracks()) labels << t.label();
    EXPECT_EQ(labels, (QStringList{"English 1", "English 2"}));
    ASSERT_EQ(engine->audioTracks().size(), 1);
    EXPECT_EQ(engine->audioTracks()[0].label(), QStringLiteral("German"));
    // The only audio track is marked as not supported, yet it stays in the list above.
    EXPECT_TRUE(engine->audioUnsupported());

    // A new event replaces the menu and does not add to it. The caption track is now the only text
    // track, and this time it is offered, under a name made from its language and a CC number.
    view.send(ev("tracks", {{"text", QVariantList{track("9", "", "spa", "application/cea-708")}}}));
    ASSERT_EQ(engine->subtitleTracks().size(), 1);
    EXPECT_EQ(engine->subtitleTracks()[0].label(), QStringLiteral("Spanish (CC2)"));
}

// --- the live hand-over ---

TEST_F(NativeFixture, TakeNeedsTheParkedAddressAndAnUntakenParkIsReleasedAfterFiveSeconds) {
    auto preview = opened(true, view);
    view.answers["park"] = QStringLiteral("tok-1");
    auto parked = std::make_shared<std::optional<QString>>();
    // The lambda captures nothing and takes what it needs as parameters, because those are copied
    // into the coroutine's frame, while captures would stay in the lambda object. The shared
    // result remains valid however late the coroutine finishes.
    auto parking = [](NativeExoPlayerEngine* e, std::shared_ptr<std::optional<QString>> out) -> QCoro::Task<> {
        QCoro::Task<std::optional<QString>> p = LiveHandoff::park(
            e, QStringLiteral("pl"), QStringLiteral("http://a/live"), QStringLiteral("42"));
        *out = co_await std::move(p);
    };
    [[maybe_unused]] auto running = parking(preview.get(), parked);
    pump();
    ASSERT_EQ(*parked, std::optional<QString>(QStringLiteral("tok-1")));
    EXPECT_TRUE(preview->parked());
    // A wrong address gets nothing and also leaves the park in place, as the checks that follow
    // show.
    EXPECT_EQ(LiveHandoff::take(QStringLiteral("http://a/other")), std::nullopt);
    // The id has to match. The second value is compared only when one is given, and spaces around
    // it do not count.
    EXPECT_TRUE(LiveHandoff::isParkedFor(QStringLiteral("42"), QString()));
    EXPECT_TRUE(LiveHandoff::isParkedFor(QStringLiteral("42"), QStringLiteral(" pl ")));
    EXPECT_FALSE(LiveHandoff::isParkedFor(QStringLiteral("42"), QStringLiteral("other")));
    EXPECT_FALSE(LiveHandoff::isParkedFor(QStringLiteral("43"), QString()));
    // Stops one millisecond short of the limit, so the next step of 1 ms pins the expiry to
    // exactly 5,000.
    clock->advance(4'999);
    EXPECT_TRUE(LiveHandoff::hasPark());
    EXPECT_TRUE(handoff.calls.isEmpty());
    clock->advance(1);
    pump();
    EXPECT_FALSE(LiveHandoff::hasPark());
    ASSERT_EQ(handoff.callsOf("release").size(), 1);
    EXPECT_EQ(handoff.calls[0].args["token"].toString(), QStringLiteral("tok-1"));
    EXPECT_TRUE(LiveHandoff::releasedRecently());
    // A parked engine's disposal leaves the native player alone.
    view.calls.clear();
    [[maybe_unused]] auto disposing = preview->dispose();
    pump();
    EXPECT_FALSE(view.methods().contains("stop"));
}

// There is room for one parked player. The first token has to be released when the second park
// comes, or nothing would refer to that player any more and it would go on running.
TEST_F(NativeFixture, ASecondParkReleasesTheFirstBeforeItRegisters) {
    auto first = opened(true, view);
    FakeNativeChannel other;
    auto second = opened(true, other);
    view.answers["park"] = QStringLiteral("tok-1");
    other.answers["park"] = QStringLiteral("tok-2");
    [[maybe_unused]] auto p1 = LiveHandoff::park(first.get(), {}, QStringLiteral("http://a/1"));
    pump();
    [[maybe_unused]] auto p2 = LiveHandoff::park(second.get(), {}, QStringLiteral("http://a/2"));
    pump();
    ASSERT_EQ(handoff.callsOf("release").size(), 1);
    EXPECT_EQ(handoff.calls[0].args["token"].toString(), QStringLiteral("tok-1"));
    EXPECT_EQ(LiveHandoff::take(QStringLiteral("http://a/2")), std::optional<QString>(QStringLiteral("tok-2")));
    // Taken: the expiry does nothing any more.
    clock->advance(10'000);
    pump();
    // Still one: 10,000 ms is twice the limit, and releasing "tok-2" now would hit a player that
    // already has a new owner.
    EXPECT_EQ(handoff.callsOf("release").size(), 1);
}

// adopted is both the expected result of adopt and whether the engine then counts a first picture
// as seen.
struct AdoptCase {
    const char* what;
    QVariant answer;
    bool adopted;
};

// Two conditions have to hold: the view says adopted, and the state is 2 or 3. State 4 fails in
// spite of adopted, a refusal fails in spite of state 3, and an invalid answer counts as a
// refusal.
TEST_F(NativeFixture, AdoptionTakesOnlyABufferingOrReadyPlayer) {
    const AdoptCase cases[] = {
        {"ready", QVariantMap{{"adopted", true}, {"state", 3}, {"playing", true}, {"rendered", 250}, {"ms", 7'000}},
         true},
        {"buffering", QVariantMap{{"adopted", true}, {"state", 2}}, true},
        {"ended", QVariantMap{{"adopted", true}, {"state", 4}}, false},
        {"refused", QVariantMap{{"adopted", false}, {"state", 3}}, false},
        {"no answer", QVariant(), false},
    };
    for (const auto& c : cases) {
        FakeNativeChannel channel;
        channel.answers["adoptState"] = c.answer;
        NativeExoPlayerEngine engine(true, false, QStringLiteral("tok"));
        auto result = std::make_shared<std::optional<bool>>();
        auto adopting = [](NativeExoPlayerEngine* e, std::shared_ptr<std::optional<bool>> out) -> QCoro::Task<> {
            QCoro::Task<bool> a = e->adopt(QStringLiteral("http://a/live"), {}, false);
            *out = co_await std::move(a);
        };
        // Adoption starts before there is a view and waits for it, so the result stays empty until
        // viewCreated and pump have run.
        [[maybe_unused]] auto running = adopting(&engine, result);
        [[maybe_unused]] auto created = engine.viewCreated(&channel);
        pump();
        EXPECT_EQ(*result, std::optional<bool>(c.adopted)) << c.what;
        // An adopted player is already showing its picture, so no "firstFrame" event is needed.
        // The buffering answer has no "rendered" field and counts all the same.
        EXPECT_EQ(engine.hasRenderedFirstFrame(), c.adopted) << c.what;
        // A failed adoption does not fall back to an open by itself; the caller learns of it from
        // the false result.
        EXPECT_FALSE(channel.methods().contains("open")) << c.what;
    }
}

TEST_F(NativeFixture, AnOpenBeforeTheViewDeclinesTheAdoption) {
    NativeExoPlayerEngine engine(true, false, QStringLiteral("tok"));
    auto result = std::make_shared<std::optional<bool>>();
    auto adopting = [](NativeExoPlayerEngine* e, std::shared_ptr<std::optional<bool>> out) -> QCoro::Task<> {
        QCoro::Task<bool> a = e->adopt(QStringLiteral("http://a/live"), {}, false);
        *out = co_await std::move(a);
    };
    [[maybe_unused]] auto running = adopting(&engine, result);
    // Comes while adopt is still waiting for the view. It ends that wait with false and gives the
    // token back through the hand-over channel, since there is no view to ask.
    [[maybe_unused]] auto opening = engine.open(QStringLiteral("http://a/live"), {}, false);
    pump();
    EXPECT_EQ(*result, std::optional<bool>(false));
    ASSERT_EQ(handoff.callsOf("release").size(), 1);
    EXPECT_EQ(handoff.calls[0].args["token"].toString(), QStringLiteral("tok"));
    // The view would agree to an adoption if it were asked, so the missing "adoptState" call below
    // is the engine's own decision.
    view.answers["adoptState"] = QVariantMap{{"adopted", true}, {"state", 3}};
    [[maybe_unused]] auto created = engine.viewCreated(&view);
    pump();
    // The released token is never adopted: the view opens the stream instead.
    EXPECT_EQ(view.methods(), (QStringList{"setFit", "open"}));
}

} // namespace
