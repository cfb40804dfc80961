#pragma once

#include "player/PlayerTypes.h"

#include <QList>
#include <QMap>
#include <QObject>
#include <QString>

#include <QCoroTask>

#include <optional>

namespace tarvo::player {

// The contract behind every video surface. Operations are asynchronous and may interleave;
// a new open supersedes the previous one. Listeners watch `tick` and re-read the getters.
// Failures never throw at the screen (the libmpv open aside): they arrive on errorItem, where an
// empty item means playback is healthy again.
class PlayerEngine : public QObject {
    Q_OBJECT
    Q_PROPERTY(int tick READ tick NOTIFY tickChanged)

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
    [[nodiscard]] virtual bool isPlaying() const = 0;
    [[nodiscard]] virtual qint64 positionMs() const = 0;
    [[nodiscard]] virtual qint64 durationMs() const = 0;
    [[nodiscard]] virtual bool ended() const = 0;
    [[nodiscard]] virtual bool isBuffering() const = 0;
    [[nodiscard]] virtual int renderedFrames() const = 0;
    [[nodiscard]] virtual std::optional<qint64> pictureStalledForMs() const = 0;
    [[nodiscard]] virtual bool hasRenderedFirstFrame() const = 0;
    [[nodiscard]] virtual bool canRecord() const = 0;
    [[nodiscard]] virtual bool isRecording() const = 0;
    [[nodiscard]] virtual QList<SubtitleTrackInfo> subtitleTracks() const = 0;
    [[nodiscard]] virtual QList<AudioTrackInfo> audioTracks() const = 0;
    [[nodiscard]] virtual bool audioUnsupported() const = 0;
    [[nodiscard]] virtual int videoWidth() const = 0;
    [[nodiscard]] virtual int videoHeight() const = 0;

Q_SIGNALS:
    void tickChanged(int tick);
    void errorItem(std::optional<tarvo::player::PlayerError> error);

protected:
    void bump() {
        ++m_tick;
        Q_EMIT tickChanged(m_tick);
    }

private:
    int m_tick{0};
};

} // namespace tarvo::player
