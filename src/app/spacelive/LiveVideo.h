#pragma once

// The player of one live view: an embedded YouTube player made for that view alone (a new view,
// or the same view again, gets a fresh one). The panel's rules talk to this interface only, so
// tests drive them with a stand-in.

#include "youtube_player/YoutubeValues.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>

namespace tarvo::youtube {
class YoutubePlayerController;
}

namespace tarvo::app {

class LiveVideo {
public:
    virtual ~LiveVideo() = default;
    // Stops the player and releases its page; nothing reaches the listener afterwards.
    virtual void close() = 0;
    // Every error the player reports (never `none`), in order.
    virtual void onError(std::function<void(youtube::YoutubeError)> listener) = 0;
    // The controller the panel's player view shows; none for a stand-in.
    [[nodiscard]] virtual youtube::YoutubePlayerController* controller() const { return nullptr; }
};

// (video id) -> a player already asked to play that video.
using LiveVideoFactory = std::function<std::unique_ptr<LiveVideo>(const QString& videoId)>;

// The embedded player with YouTube's own controls and annotations, captions as the video has
// them, no looping and related videos from anywhere; autoplay with sound.
class ControllerLiveVideo final : public LiveVideo {
public:
    [[nodiscard]] static youtube::YoutubePlayerParams liveParams() {
        return youtube::YoutubePlayerParams::withControls();
    }

    explicit ControllerLiveVideo(const QString& videoId);
    ~ControllerLiveVideo() override;

    void close() override;
    void onError(std::function<void(youtube::YoutubeError)> listener) override;
    [[nodiscard]] youtube::YoutubePlayerController* controller() const override { return m_controller; }

private:
    QPointer<youtube::YoutubePlayerController> m_controller;
    QObject m_context;
};

} // namespace tarvo::app
