#pragma once

#include "player/MpvCore.h"
#include "player/PlayerEngine.h"
#include "player/RecoveryPolicy.h"

#include "core/utils/Clock.h"

#include <QCoroTask>

#include <functional>
#include <memory>
#include <optional>
#include <utility>

namespace tarvo::player {

class PbMpvLog;
class PlaybackDiagRecorder;

inline constexpr auto kDefaultStreamAgent = "VLC/3.0.20 LibVLC/3.0.20";
inline constexpr auto kBrowserAgent =
    "Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/122.0.0.0 Safari/537.36";

struct MediaKitFlags {
    // libmpv's hardware decoding: "auto-safe" when the setting is on, else "no".
    QString hwdec{QStringLiteral("no")};
    bool deepBuffer{false};
    bool desktop{false};
    bool fullPlayer{false};
    // A video view is being built for this engine: an open waits for the view and its renderer
    // (at most kViewWaitMs) instead of starting libmpv without a picture output.
    bool viewComing{false};
    bool isLive{false};
    bool networkVod{false};
    // Audio driver; empty keeps libmpv's choice. Headless runs pass "null".
    QString audioOutput;
    // The sound-only players (radio, podcasts, audiobooks): no picture track is decoded, no
    // first-frame timer runs (their owner keeps its own open and stall rules), libavformat may
    // open only web protocols, and an error after the first sound reaches the error stream.
    bool audioOnly{false};
};

// (agent or none, the other headers): every "user-agent" entry (any case) leaves the headers;
// the last one with a non-blank value is the agent.
[[nodiscard]] std::pair<std::optional<QString>, PlayerEngine::Headers> splitStreamAgent(
    const PlayerEngine::Headers& headers);
// Headers whose name or value holds CR or LF would let outside input add request lines.
[[nodiscard]] PlayerEngine::Headers refuseUnsafeHeaders(const PlayerEngine::Headers& headers,
                                                        QStringList* refused = nullptr);
// The protocols libavformat may open on its own: those of the stream schemes below (http,
// https, rtmp, rtsp, udp, rtp) and the layers they are built on (tcp, tls, crypto for
// encrypted HLS, the proxy and the rtmp helpers). No file, pipe, device or data protocol.
inline constexpr const char* kLavfProtocols = "http,https,tcp,tls,crypto,httpproxy,rtmp,rtmps,rtmpt,rtmpts,"
                                              "rtmpe,rtmpte,ffrtmpcrypt,ffrtmphttp,rtsp,rtsps,rtp,srtp,udp";
// What the sound-only players' libavformat may open: the web and the layers below it.
inline constexpr const char* kAudioLavfProtocols = "http,https,tcp,tls,crypto,httpproxy";
// Only these schemes reach libmpv from outside input.
[[nodiscard]] bool isAllowedStreamAddress(const QString& address);
// The one folder whose files the player may open from the disk (the recordings folder, set by
// the app): an absolute path or file: address of a regular file directly inside it, no link.
// Any other local address stays refused, so a playlist's entry cannot open the user's files.
void setLocalMediaFolder(const QString& folder);
[[nodiscard]] bool isAllowedLocalMedia(const QString& address);
[[nodiscard]] bool isAllowedSubtitleAddress(const QString& address);
[[nodiscard]] bool isBenignMpvError(const QString& message);
[[nodiscard]] bool liveStreamStalled(int advances, std::optional<qint64> stalledForMs);
// A live stream can be recorded unless its address (lower-cased, cut at "?") ends in ".m3u8".
[[nodiscard]] bool canRecordAddress(const QString& address);
// libmpv options for a kind of stream, in the order they are applied.
[[nodiscard]] QList<std::pair<QByteArray, QByteArray>> mkTuningOptions(const MediaKitFlags& flags, bool lowRam);
// libavformat's options (libmpv's "demuxer-lavf-o") for a kind of stream. A live stream opens
// with a quick probe; `fullProbe` asks for the complete one instead.
[[nodiscard]] QByteArray mkLavfOptions(const MediaKitFlags& flags, bool lowRam, bool fullProbe);
// A live MPEG-TS whose quick probe found no video may name its video only in a later program
// map: it is opened once more with the full probe.
[[nodiscard]] bool wantsFullProbe(const MediaKitFlags& flags, bool lowRam, const QString& fileFormat, bool hasVideo,
                                  bool fullProbeDone);

// The engine of every video surface on the PC, playing through libmpv. All libmpv events are
// read on libmpv's wakeup and handled on the main thread; after dispose no call reaches libmpv.
class MediaKitEngine final : public PlayerEngine {
    Q_OBJECT

public:
    // Registers a close step with the desktop exit coordinator and gives its remover.
    using CloseStepHook = std::function<std::function<void()>(const QString& name, std::function<void()> step)>;
    static void setCloseStepHook(CloseStepHook hook);

    explicit MediaKitEngine(MediaKitFlags flags, QObject* parent = nullptr);
    ~MediaKitEngine() override;

    QCoro::Task<> open(QString url, Headers headers, bool uaFallback, qint64 startPositionMs = 0,
                       QList<SubtitleSource> subtitles = {}) override;
    QCoro::Task<> play() override;
    QCoro::Task<> pause() override;
    QCoro::Task<> seek(qint64 positionMs) override;
    QCoro::Task<> stop() override;
    QCoro::Task<> setVolume(double volume) override;
    QCoro::Task<> setAudioTrack(AudioTrackInfo track) override;
    QCoro::Task<> setSubtitle(std::optional<SubtitleTrackInfo> track) override;
    QCoro::Task<bool> reloadLive(bool hard) override;
    QCoro::Task<> dispose() override;

    [[nodiscard]] std::optional<qint64> pictureStalledForMs() const override;
    [[nodiscard]] bool canRecord() const override;
    [[nodiscard]] bool isRecording() const override { return false; }
    [[nodiscard]] bool audioUnsupported() const override { return false; }

    [[nodiscard]] bool isSeeking() const { return state().seeking; }
    [[nodiscard]] bool isPausedForCache() const { return state().pausedForCache; }
    [[nodiscard]] bool isDisposed() const { return m_disposed; }
    [[nodiscard]] bool isDesktop() const { return m_flags.desktop; }
    [[nodiscard]] const MediaKitFlags& flags() const { return m_flags; }
    [[nodiscard]] const QString& openedUrl() const { return m_openedUrl; }
    [[nodiscard]] const QString& requestedUrl() const { return m_requestedUrl; }
    [[nodiscard]] const QString& userAgent() const { return m_userAgent; }
    [[nodiscard]] double volume() const { return state().volume; }
    // Why the engine has no libmpv player (empty when it has one).
    [[nodiscard]] const QString& initError() const { return m_initError; }

    // Hooks of the playback diagnostics: the raw handle and one property as text; none once
    // disposed or without a libmpv player.
    [[nodiscard]] std::optional<quintptr> diagHandle() const;
    [[nodiscard]] std::optional<QString> diagRead(const QString& property) const;

    // The period of a live stream's stall watch.
    static constexpr qint64 kStallWatchMs = RecoveryPolicy::kStallShownMs;
    // How long an open of an engine whose view is coming waits for the view and its renderer.
    static constexpr qint64 kViewWaitMs = 2'000;

    // The video view: switches libmpv to the render API; opens then wait until the view's
    // renderer has made its render context.
    [[nodiscard]] std::shared_ptr<MpvCore> attachVideoOutput();

Q_SIGNALS:
    void renderReadyChanged();

private Q_SLOTS:
    void drainEvents();
    void onRenderReady();

private:
    // Acts on what one batch of events left to do, then publishes the batch's state once.
    void act(const PlaybackHappening& happening);
    void markFirstFrame();
    void onAdvanced();
    void onMpvError(const QString& message, bool beforeFirstFrame);
    void onCompleted();
    void refreshSelectedTracks();
    void addExternalSubtitles();
    // Publishes the working state unless a batch is being handled (the batch publishes at its end)
    // or the engine is disposed.
    void commit();

    void startFirstFrameTimer();
    void cancelTimer(Clock::TimerId& id);
    void armStallWatch();
    void stallTick();
    void confirmLiveError(const QString& message);
    void raiseLiveHeal(const QString& reason);
    bool retryMasterOnce();
    bool retryAsBrowserOnce();
    // At a file's load: whether its quick probe found no video where the full probe may.
    [[nodiscard]] bool loadWantsFullProbe() const;
    void reopenWithFullProbe();
    void pushError(std::optional<PlayerError> error);

    // libmpv calls; every one is a no-op without a core or after dispose.
    bool mpvCommand(const QList<QByteArray>& args);
    bool mpvSetString(const char* name, const QString& value);
    std::optional<QString> mpvGetString(const char* name) const;
    bool loadFile(const QString& url);
    QCoro::Task<bool> waitForRenderer();
    QCoro::Task<> seekRolling(qint64 targetMs);

    MediaKitFlags m_flags;
    bool m_lowRam{false};
    std::shared_ptr<MpvCore> m_core;
    QString m_initError;
    // The scrubbed libmpv log of a diagnostic run, when one was asked for.
    PbMpvLog* m_mpvLog{nullptr};
    // The playback diagnostics of the player screen's engine, when they are on.
    std::unique_ptr<PlaybackDiagRecorder> m_diag;
    // The playing flag the recorder was last given.
    bool m_diagPlaying{false};
    std::function<void()> m_closeStepRemover;
    bool m_videoAttached{false};
    // The view that was coming (or its renderer) did not come in time: opens no longer wait for it.
    bool m_viewWaitOver{false};

    bool m_disposed{false};
    // The state being worked on; published by commit() and at the end of every batch of events.
    PlaybackState m_working;
    bool m_inBatch{false};
    bool m_errorLoggedThisLoad{false};

    int m_openGen{0};
    int m_fastStartGen{0};
    int m_seekGen{0};
    QString m_requestedUrl;
    QString m_openedUrl;
    bool m_wantPlay{false};
    std::optional<qint64> m_lastAdvanceAt;
    bool m_liveHealRaised{false};
    Headers m_headers;
    QString m_userAgent{QString::fromLatin1(kDefaultStreamAgent)};
    bool m_browserRetryAllowed{false};
    bool m_browserRetryUsed{false};
    bool m_masterRetryUsed{false};
    // This open's stream is read with the full probe (its quick probe found no video).
    bool m_fullProbe{false};
    // A reopen was sent: what libmpv still reports of the load it replaces is not this open's.
    bool m_awaitingReopen{false};
    std::optional<qint64> m_errorsMutedUntil;
    QList<SubtitleSource> m_pendingSubtitles;

    Clock::TimerId m_firstFrameTimer{0};
    Clock::TimerId m_liveErrorTimer{0};
    Clock::TimerId m_stallTimer{0};
};

} // namespace tarvo::player
