/*
 * Lets a test run the player screen without a real player or network. PlayerFixture puts recording
 * services and a recording presenter into the container, then builds the screen with a factory
 * that hands it a FakeEngine. What the screen asks for ends up in public lists and counters, and
 * the test answers with show(), showTracks() or fail(), which go out as the engine's own state and
 * error reports. Delays run on the fixture's fake clock, so they end when the test advances it.
 * The screen owns the engine, so the facts about its disposal are kept in a log that the fixture
 * holds.
 */
#pragma once

// A scripted engine and recording services for the player screen's state machine.

#include "features/player/PlayerScreenState.h"
#include "player/MediaKitEngine.h"
#include "state/StateTestUtil.h"
#include "support/FakeClock.h"

#include <QStringList>

#include <stdexcept>
#include <vector>

namespace tarvo::test {

using tarvo::player::PlaybackState;
using tarvo::player::PlayerError;

// What an engine saw, kept past the engine's own life.
struct EngineLog {
    bool disposed{false};
    // Stays 0 as long as the screen leaves a disposed engine alone; the overrides that call
    // touch() add to it.
    int callsAfterDispose{0};
};

class FakeEngine final : public tarvo::player::PlayerEngine {
public:
    // The log is held by reference and has to outlive the engine.
    explicit FakeEngine(EngineLog& log) : m_log(log) {}
    int failOpens{0};          // the next opens that throw
    std::vector<qint64> opens; // fake monotonic time of each open
    QList<qint64> openStarts;
    QStringList openUrls;
    qint64 openDelayMs{0}; // fake time each open takes
    int stops{0};
    int plays{0};
    int pauses{0};
    QList<qint64> seeks;
    QList<double> volumes;
    bool failVolume{false};

    // The call is recorded before any wait, so a test can see an open that is still under way.
    // With failOpens at 2 the first two opens throw and the third succeeds.
    QCoro::Task<> open(QString url, Headers, bool, qint64 startMs, QList<tarvo::player::SubtitleSource>) override {
        touch();
        opens.push_back(Clock::instance().monotonicMs());
        openStarts.append(startMs);
        openUrls.append(url);
        // Without a delay the open finishes with no move of the clock.
        if (openDelayMs > 0) {
            auto wait = sleepFor(openDelayMs);
            co_await wait;
        }
        // The failure comes after the delay, so a slow open that fails can be played as well.
        if (failOpens > 0) {
            --failOpens;
            throw std::runtime_error("connection refused");
        }
        // Starts from an empty state, so position, tracks and selection of an earlier file do not
        // carry over.
        PlaybackState s;
        s.fileActive = true;
        publish(s);
        // An empty error item tells listeners that no error stands after this open.
        Q_EMIT errorItem(std::nullopt);
        co_return;
    }
    // play(), pause() and seek() record the request and publish nothing. A test that wants the
    // screen to see the effect reports it with show().
    QCoro::Task<> play() override {
        ++plays;
        co_return touch();
    }
    QCoro::Task<> pause() override {
        ++pauses;
        co_return touch();
    }
    QCoro::Task<> seek(qint64 positionMs) override {
        seeks.append(positionMs);
        co_return touch();
    }
    QCoro::Task<> stop() override {
        touch();
        ++stops;
        // An empty state: after a stop no file is active and the position is gone.
        publish(PlaybackState{});
        co_return;
    }
    QCoro::Task<> setVolume(double level) override {
        touch();
        // Noted before the throw, so a refused level still appears in the list.
        volumes.append(level);
        if (failVolume) throw std::runtime_error("no audio output");
        co_return;
    }
    QStringList audioSets;                      // the ids asked for
    QList<std::optional<QString>> subtitleSets; // the ids asked for, none for off
    QCoro::Task<> setAudioTrack(tarvo::player::AudioTrackInfo track) override {
        touch();
        audioSets << track.id;
        // Works on a copy of the current state, so the selection changes while position and track
        // lists stay.
        PlaybackState s = state();
        s.selectedAudioId = track.id;
        publish(tarvo::player::withSelection(s));
        co_return;
    }
    QCoro::Task<> setSubtitle(std::optional<tarvo::player::SubtitleTrackInfo> track) override {
        touch();
        // Switching subtitles off is recorded as an empty entry, which keeps it apart from not
        // being asked at all.
        subtitleSets << (track ? std::optional(track->id) : std::nullopt);
        PlaybackState s = state();
        s.selectedSubtitleId = track ? std::optional(track->id) : std::nullopt;
        publish(tarvo::player::withSelection(s));
        co_return;
    }
    QCoro::Task<bool> reloadLive(bool) override {
        touch();
        co_return true;
    }
    QCoro::Task<> dispose() override {
        // Does not call touch(), so disposing is not itself counted as a late call.
        m_log.disposed = true;
        co_return;
    }
    // Fixed answers: the picture never stalls, nothing can be recorded and the sound is supported.
    [[nodiscard]] std::optional<qint64> pictureStalledForMs() const override { return std::nullopt; }
    [[nodiscard]] bool canRecord() const override { return false; }
    [[nodiscard]] bool isRecording() const override { return false; }
    [[nodiscard]] bool audioUnsupported() const override { return false; }

    // Playing (or paused, or buffering) at `positionMs`.
    void show(qint64 positionMs, bool paused = false, bool buffering = false, qint64 durationMs = 0,
              bool ended = false) {
        // Builds on the current state, so tracks and selection survive. The flags and the duration
        // are set anew on every call: leaving durationMs out puts it back to 0.
        PlaybackState s = state();
        s.fileActive = !ended;
        s.idle = paused || buffering;
        s.paused = paused;
        s.pausedForCache = buffering;
        s.positionMs = positionMs;
        s.durationMs = durationMs;
        s.ended = ended;
        // Once set it stays set: show(5000) followed by show(0) still counts as having shown a
        // picture.
        s.firstFrameSeen = s.firstFrameSeen || positionMs > 0;
        publish(s);
    }
    // The stream's tracks, the given ids selected.
    void showTracks(QList<tarvo::player::AudioTrackInfo> audio, QList<tarvo::player::SubtitleTrackInfo> subtitles,
                    std::optional<QString> audioId = std::nullopt, std::optional<QString> subtitleId = std::nullopt) {
        // Replaces both lists and both selections; an id left out means that nothing of that kind
        // is selected.
        PlaybackState s = state();
        s.audioTracks = std::move(audio);
        s.subtitleTracks = std::move(subtitles);
        s.selectedAudioId = std::move(audioId);
        s.selectedSubtitleId = std::move(subtitleId);
        publish(tarvo::player::withSelection(s));
    }
    // Reports an error without touching the playback state, which stays as last published.
    void fail(const QString& code) { Q_EMIT errorItem(PlayerError{code, u"gone"_qs}); }

private:
    void touch() {
        if (m_log.disposed) ++m_log.callsAfterDispose;
    }
    EngineLog& m_log;
};

struct FakeServices final : state::PlayerServices {
    std::vector<state::HistoryWrite> writes;
    std::vector<std::optional<state::NowWatching>> presence;
    QStringList stubs;
    QStringList healthFailures;
    std::optional<state::LineBusy> busy;
    int lineChecks{0};
    QStringList snacks;

    bool slowWrites{false}; // a write that takes an hour

    QCoro::Task<bool> recordProgress(state::HistoryWrite write) override {
        // The write is kept before the wait, so a test sees it even while the task is still
        // pending. Ending a slow write takes 3,600,000 ms of fake time.
        writes.push_back(std::move(write));
        if (slowWrites) {
            auto wait = sleepFor(3'600'000);
            co_await wait;
        }
        co_return true;
    }
    int historyPushes{0};
    void pushHistory(bool) override { ++historyPushes; }
    void setNowWatching(std::optional<state::NowWatching> p) override { presence.push_back(std::move(p)); }
    void recordProviderStub(QString contentId, QString) override { stubs << contentId; }
    // Key and kind are joined into one string, "key=kind", so a test can compare the whole list at
    // once.
    void recordHealthFailure(QString key, QString kind) override { healthFailures << key + u'=' + kind; }
    QCoro::Task<std::optional<state::LineBusy>> lineBusy(QString, bool) override {
        // Counts the question and answers with what the test put into `busy`, which is empty
        // unless set.
        ++lineChecks;
        co_return busy;
    }
    // The delivery probe never leaves the machine here: its verdict is the test's.
    DeliveryVerdict delivery{DeliveryVerdict::unknown};
    QStringList deliveryProbes;
    QCoro::Task<DeliveryVerdict> probeDelivery(QString address) override {
        deliveryProbes << address;
        co_return delivery;
    }
};

struct SnackPresenter final : state::PlayerPresenter {
    QStringList snacks;
    void snack(QString text, int) override { snacks << text; }
};

// The playlist id "x" is the one PlayerFixture enters as the line in use; film() has it too.
inline playback::Playable liveChannel(QString url = u"http://panel.example/live/1.ts"_qs) {
    return playback::Playable({.url = std::move(url),
                               .title = u"Sports One"_qs,
                               .kind = playback::PlayKind::Live,
                               .contentId = u"1"_qs,
                               .playlistId = u"x"_qs});
}

// 5400 seconds is an hour and a half; pass std::nullopt for a film of unknown length.
inline playback::Playable film(std::optional<qint64> durationSeconds = 5400) {
    return playback::Playable({.url = u"http://panel.example/movie/7.mkv"_qs,
                               .title = u"Night Film"_qs,
                               .kind = playback::PlayKind::Vod,
                               .contentId = u"7"_qs,
                               .playlistId = u"x"_qs,
                               .durationSeconds = durationSeconds});
}

// One player screen on the fake clock with a fake engine.
struct PlayerFixture {
    // The order of the members matters: they are destroyed from the last to the first, so the
    // screen goes before the engine log, the presenter, the services, the container and the clock
    // it works with.
    ScopedFakeClock clock;
    StateFixture f;
    FakeServices services;
    SnackPresenter presenter;
    EngineLog engineLog;
    // Not owned: points to the engine made last and is null until the screen has asked for one.
    FakeEngine* engine{nullptr};
    // What the screen asked its engine to be.
    tarvo::player::MediaKitFlags engineFlags;
    std::unique_ptr<features::player::PlayerScreenState> screen;
    // Two levels: the outer one is empty until the screen finishes, the inner one is empty when it
    // finished without handing on an item.
    std::optional<std::optional<playback::Playable>> result;

    explicit PlayerFixture(playback::Playable playable, int failOpens = 0,
                           std::optional<playback::LiveZapContext> zap = std::nullopt)
        : PlayerFixture(state::PlayerRoute{.playable = std::move(playable), .zap = std::move(zap)}, failOpens) {}
    // `prepare` overrides cells before the screen starts.
    explicit PlayerFixture(state::PlayerRoute route, int failOpens = 0, qint64 openDelayMs = 0,
                           const std::function<void(state::Container&)>& prepare = {}) {
        if (prepare) prepare(f.container);
        f.container.overrideWith(state::playerServicesProvider,
                                 [this](state::Ref&) -> state::PlayerServices* { return &services; });
        f.container.overrideWith(state::playerPresenterProvider,
                                 [this](state::Ref&) -> state::PlayerPresenter* { return &presenter; });
        // Has to run before the route is moved into the screen below, because it still reads the
        // title from it.
        f.container.set(state::playerLineUseProvider,
                        std::optional(state::LineUse{.playlistId = u"x"_qs, .title = route.playable.title()}));
        screen = std::make_unique<features::player::PlayerScreenState>(
            f.container, std::move(route), [this, failOpens, openDelayMs](const tarvo::player::MediaKitFlags& flags) {
                engineFlags = flags;
                // The factory can be called again; a new engine then starts with the full number
                // of failing opens, and `engine` moves on to it.
                auto e = std::make_unique<FakeEngine>(engineLog);
                e->failOpens = failOpens;
                e->openDelayMs = openDelayMs;
                // Taken before the return gives the ownership away.
                engine = e.get();
                return e;
            });
        QObject::connect(screen.get(), &features::player::PlayerScreenState::finished,
                         [this](const std::optional<playback::Playable>& r) { result = r; });
    }
    void advance(qint64 ms) { clock->advance(ms); }
    [[nodiscard]] qint64 now() const { return (*const_cast<ScopedFakeClock&>(clock)).monotonicMs(); }
};

} // namespace tarvo::test
