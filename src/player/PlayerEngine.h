#pragma once

#include "player/PlaybackState.h"
#include "player/PlayerTypes.h"

#include <QList>
#include <QMap>
#include <QObject>
#include <QString>

#include <QCoroTask>

#include <optional>

namespace tarvo::player {

// The contract behind every video surface. Operations are asynchronous and may interleave;
// a new open supersedes the previous one. Listeners bind to `state` (one PlaybackState, sent on
// stateChanged at most once per batch of player events and only when it differs); `tick` counts
// those changes. Failures never throw at the screen (the libmpv open aside): they arrive on
// errorItem, where an empty item means playback is healthy again, and the state keeps the last one.
class PlayerEngine : public QObject {
    Q_OBJECT
    Q_PROPERTY(int tick READ tick NOTIFY tickChanged)
    Q_PROPERTY(tarvo::player::PlaybackState state READ state NOTIFY stateChanged)

public:
    using Headers = QMap<QString, QString>;

    explicit PlayerEngine(QObject* parent = nullptr) : QObject(parent) {}
    ~PlayerEngine() override = default;

    virtual QCoro::Task<> open(QString url, Headers headers, bool uaFallback, qint64 startPositionMs = 0,
                               QList<SubtitleSource> subtitles = {}) = 0;
    virtual QCoro::Task<> play() = 0;
    virtual QCoro::Task<> pause() = 0;
    virtual QCoro::Task<> seek(qint64 positionMs) = 0;
    virtual QCoro::Task<> stop() = 0;
    // 0 to 100; values outside are clamped.
    virtual QCoro::Task<> setVolume(double volume) = 0;
    virtual QCoro::Task<> setAudioTrack(AudioTrackInfo track) = 0;
    // Nothing switches subtitles off.
    virtual QCoro::Task<> setSubtitle(std::optional<SubtitleTrackInfo> track) = 0;
    // Reopens the stream; true when it went through.
    virtual QCoro::Task<bool> reloadLive(bool hard) = 0;
    // Releases everything; a second call does nothing.
    virtual QCoro::Task<> dispose() = 0;

    [[nodiscard]] int tick() const { return m_tick; }
    // The last published state; the getters below read it.
    [[nodiscard]] const PlaybackState& state() const { return m_state; }
    [[nodiscard]] bool isPlaying() const { return m_state.playing(); }
    [[nodiscard]] qint64 positionMs() const { return m_state.positionMs; }
    [[nodiscard]] qint64 durationMs() const { return m_state.durationMs; }
    [[nodiscard]] bool ended() const { return m_state.ended; }
    [[nodiscard]] bool isBuffering() const { return m_state.buffering(); }
    [[nodiscard]] int renderedFrames() const { return m_state.renderedFrames; }
    [[nodiscard]] bool hasRenderedFirstFrame() const { return m_state.firstFrameSeen; }
    [[nodiscard]] QList<SubtitleTrackInfo> subtitleTracks() const { return m_state.subtitleTracks; }
    [[nodiscard]] QList<AudioTrackInfo> audioTracks() const { return m_state.audioTracks; }
    [[nodiscard]] int videoWidth() const { return m_state.videoWidth; }
    [[nodiscard]] int videoHeight() const { return m_state.videoHeight; }
    [[nodiscard]] virtual std::optional<qint64> pictureStalledForMs() const = 0;
    [[nodiscard]] virtual bool canRecord() const = 0;
    [[nodiscard]] virtual bool isRecording() const = 0;
    [[nodiscard]] virtual bool audioUnsupported() const = 0;

Q_SIGNALS:
    void tickChanged(int tick);
    void stateChanged(const tarvo::player::PlaybackState& state);
    void errorItem(std::optional<tarvo::player::PlayerError> error);

protected:
    // Makes `next` the engine's state: sends stateChanged and raises the tick when it differs from
    // the last one, else does nothing.
    void publish(const PlaybackState& next) {
        if (next == m_state) return;
        m_state = next;
        ++m_tick;
        Q_EMIT stateChanged(m_state);
        Q_EMIT tickChanged(m_tick);
    }

private:
    PlaybackState m_state;
    int m_tick{0};
};

} // namespace tarvo::player
