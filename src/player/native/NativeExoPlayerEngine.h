#pragma once

#include "player/PlayerEngine.h"
#include "player/native/NativeChannel.h"

#include "core/AsyncWait.h"
#include "core/utils/Clock.h"

#include <QPointer>

#include <memory>
#include <optional>

namespace tarvo::player {

// The stall figures of the latest native engine, sent by the presence heartbeat.
struct NativeStallStats {
    int rebufferCount{0};
    qint64 rebufferTotalMs{0};
};
[[nodiscard]] NativeStallStats nativeStallStats();

// Playback hints that the episode request builder sets and every open passes on.
struct NativePlaybackHints {
    std::optional<int> bitrateKbps;
    std::optional<int> durationSecs;
    std::optional<int> forceBankSecs;
};
void setNativePlaybackHints(NativePlaybackHints hints);

enum class VideoFit { contain, cover, fill };

// The engine of the Android build: the platform player runs in native code behind a view and is
// driven over that view's channel (see NativeChannel). The desktop never makes one; the program's
// side (channel calls, first-picture timer and render watchdog, pre-roll, track menus, stall
// figures, park and adopt) is kept and tested against a fake channel.
class NativeExoPlayerEngine : public PlayerEngine {
    Q_OBJECT

public:
    static constexpr qint64 kLiveFirstFrameMs = 18'000;
    static constexpr qint64 kVodFirstFrameMs = 30'000;
    static constexpr qint64 kWatchdogLimitMs = 60'000;
    static constexpr qint64 kWatchdogStepMs = 20'000;
    static constexpr qint64 kPrerollWindowMs = 120'000;

    explicit NativeExoPlayerEngine(bool isLive, bool hardwareOnly = false, std::optional<QString> adoptToken = {},
                                   QObject* parent = nullptr);
    ~NativeExoPlayerEngine() override;

    // The view's creation parameters ("live", "hardwareOnly", "adopt", "lowRam", "vodBufferMb").
    [[nodiscard]] QVariantMap viewParameters() const;
    // The native view exists: its channel is open. Sends the fit, then adopts or opens.
    QCoro::Task<> viewCreated(NativeChannel* channel);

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
    // Sends "setFit" when the fit changed.
    QCoro::Task<> setFit(VideoFit fit);

    [[nodiscard]] std::optional<qint64> pictureStalledForMs() const override;
    [[nodiscard]] bool canRecord() const override;
    [[nodiscard]] bool isRecording() const override { return m_recording; }
    [[nodiscard]] bool audioUnsupported() const override { return m_audioUnsupported; }
    [[nodiscard]] bool videoUnsupported() const { return m_videoUnsupported; }
    [[nodiscard]] bool videoTooHighRes() const { return m_videoTooHighRes; }
    [[nodiscard]] qint64 recordedBytes() const { return m_recordedBytes; }
    [[nodiscard]] int prerollPercent() const { return m_prerollPercent; }
    [[nodiscard]] bool parked() const { return m_parked; }

    // --- live hand-over ---
    // Hands the running player to the registry: the token, or none.
    QCoro::Task<std::optional<QString>> park();
    // Takes over the handed-over player when the view resolves the adoption; false when none is
    // pending or the engine is gone.
    QCoro::Task<bool> adopt(QString url, Headers headers, bool uaFallback);
    void declineAdoption();
    void resetStallStats();
    // Asks the native side to release a parked player; true when it did.
    static QCoro::Task<bool> releaseHandoff(QString token);

private:
    struct Adoption {
        OneShot done;
        bool adopted{false};
    };

    QCoro::Task<> sendOpen();
    QCoro::Task<> resolveAdoption();
    QCoro::Task<QVariant> call(QString method, QVariantMap arguments = {});
    QCoro::Task<> callQuietly(QString method, QVariantMap arguments = {});
    void handleEvent(const QVariant& event);
    void onState(const QVariantMap& e);
    void onFrames(const QVariantMap& e);
    void onTracks(const QVariantMap& e);
    void onPreroll(const QVariantMap& e);
    void startFirstFrameTimer();
    void armRenderWatchdog();
    void cancelTimer();
    void failFirstFrame(const QString& cause);
    void raise(std::optional<PlayerError> error);
    void completeAdoption(bool adopted);
    void bump();
    [[nodiscard]] qint64 now() const { return Clock::instance().monotonicMs(); }

    bool m_live;
    bool m_hardwareOnly;
    std::optional<QString> m_adoptToken;
    std::shared_ptr<Adoption> m_adoption;
    bool m_parked{false};
    bool m_superseded{false};
    int m_openCounter{0};
    QPointer<NativeChannel> m_channel;
    QMetaObject::Connection m_events;

    struct Request {
        QString url;
        qint64 startMs{0};
        bool autoplay{true};
        QList<SubtitleSource> subtitles;
        Headers headers;
        bool uaFallback{false};
    };
    std::optional<Request> m_request;

    int m_renderedFrames{-1};
    std::optional<qint64> m_lastProgressMs;
    int m_frameEvents{0};
    bool m_wantPlay{false};
    bool m_playing{false};
    bool m_buffering{true};
    bool m_ended{false};
    qint64 m_positionMs{0};
    qint64 m_durationMs{0};
    bool m_firstPicture{false};
    int m_bestPrerollPercent{-1};
    qint64 m_bestBufferedMs{-1};
    std::optional<qint64> m_openTimeMs;
    int m_rebufferCount{0};
    qint64 m_rebufferTotalMs{0};
    std::optional<qint64> m_rebufferStartMs;
    VideoFit m_fit{VideoFit::contain};
    Clock::TimerId m_timer{0};
    bool m_disposed{false};
    QList<AudioTrackInfo> m_audio;
    QList<SubtitleTrackInfo> m_subtitles;
    bool m_audioUnsupported{false};
    bool m_videoUnsupported{false};
    bool m_videoTooHighRes{false};
    int m_videoWidth{0};
    int m_videoHeight{0};
    bool m_recording{false};
    qint64 m_recordedBytes{0};
    std::optional<qint64> m_watchdogStartMs;
    int m_prerollPercent{0};
    qint64 m_prerollBufferedMs{0};
    std::optional<PlayerError> m_lastError;
};

} // namespace tarvo::player
