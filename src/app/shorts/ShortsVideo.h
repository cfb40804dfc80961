#pragma once

// The player behind the shorts reel: one embedded YouTube player for the whole visit, loading each
// clip by id. The reel's rules talk to this interface only, so tests drive them with a stand-in.

#include "youtube_player/YoutubeValues.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

namespace tarvo::youtube {
class YoutubePlayerController;
}

namespace tarvo::app {

class ShortsVideo {
public:
    virtual ~ShortsVideo() = default;

    // Each command completes once the page took it; one the page can never take (it failed to
    // come up, or the player closed) just ends.
    virtual QCoro::Task<> load(QString videoId) = 0;
    virtual QCoro::Task<> play() = 0;
    virtual QCoro::Task<> pause() = 0;
    virtual QCoro::Task<> seekTo(double seconds) = 0;
    // Stops the player and releases its page; nothing reaches the listener afterwards.
    virtual void close() = 0;
    // Each player state the page reports, in order.
    virtual void onState(std::function<void(youtube::PlayerState)> listener) = 0;
    // The controller the page's player view shows; none for a stand-in.
    [[nodiscard]] virtual youtube::YoutubePlayerController* controller() const { return nullptr; }
};

// The real player: a controller for the first clip with the reel's player options.
class ControllerShortsVideo final : public ShortsVideo {
public:
    // The reel's options: autoplay with sound, no controls, captions not forced, annotations
    // hidden, looping, related videos from the same channel, no keyboard or full-screen control
    // on the page, inline playback.
    [[nodiscard]] static youtube::YoutubePlayerParams reelParams() { return youtube::YoutubePlayerParams::shorts(); }

    explicit ControllerShortsVideo(const QString& firstVideoId);
    ~ControllerShortsVideo() override;

    QCoro::Task<> load(QString videoId) override;
    QCoro::Task<> play() override;
    QCoro::Task<> pause() override;
    QCoro::Task<> seekTo(double seconds) override;
    void close() override;
    void onState(std::function<void(youtube::PlayerState)> listener) override;
    [[nodiscard]] youtube::YoutubePlayerController* controller() const override { return m_controller; }

private:
    QPointer<youtube::YoutubePlayerController> m_controller;
    QObject m_context;
};

} // namespace tarvo::app
