#pragma once

// The player behind the clip page: one embedded YouTube player per clip page (made again when
// the window comes back after it was hidden). The page's rules talk to this interface only, so
// tests drive them with a stand-in.

#include "youtube_player/YoutubePlayerController.h"
#include "youtube_player/YoutubeValues.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace tarvo::app {

class ClipVideo {
public:
    virtual ~ClipVideo() = default;
    // Commands complete once the page took them; one the page can never take just ends.
    virtual QCoro::Task<> load(QString videoId) = 0;
    virtual QCoro::Task<> play() = 0;
    virtual QCoro::Task<> pause() = 0;
    virtual QCoro::Task<> seekTo(double seconds) = 0;
    virtual QCoro::Task<> setCaptions(bool on) = 0;
    // 0 when the page cannot say.
    virtual QCoro::Task<double> currentTime() = 0;
    // The video's length as the page reported it (0: not known).
    [[nodiscard]] virtual qint64 durationMs() const = 0;
    // Stops the player and releases its page; nothing reaches the listeners afterwards.
    virtual void close() = 0;
    virtual void onState(std::function<void(youtube::PlayerState)> listener) = 0;
    virtual void onPosition(std::function<void(qint64 positionMs)> listener) = 0;
    [[nodiscard]] virtual youtube::YoutubePlayerController* controller() const { return nullptr; }
};

// (video id, captions on, start in seconds) -> a player already asked to play that video.
using ClipVideoFactory =
    std::function<std::unique_ptr<ClipVideo>(const QString& videoId, bool captions, std::optional<double> start)>;

// The embedded player: no controls of YouTube's own, annotations hidden, no looping, related
// videos from the clip's channel, captions as the page has them.
class ControllerClipVideo final : public ClipVideo {
public:
    [[nodiscard]] static youtube::YoutubePlayerParams paramsFor(bool captions) {
        return {captions, false, false, false, true};
    }
    ControllerClipVideo(const QString& videoId, bool captions, std::optional<double> start);
    ~ControllerClipVideo() override;

    QCoro::Task<> load(QString videoId) override;
    QCoro::Task<> play() override;
    QCoro::Task<> pause() override;
    QCoro::Task<> seekTo(double seconds) override;
    QCoro::Task<> setCaptions(bool on) override;
    QCoro::Task<double> currentTime() override;
    [[nodiscard]] qint64 durationMs() const override;
    void close() override;
    void onState(std::function<void(youtube::PlayerState)> listener) override;
    void onPosition(std::function<void(qint64)> listener) override;
    [[nodiscard]] youtube::YoutubePlayerController* controller() const override { return m_controller; }

private:
    QPointer<youtube::YoutubePlayerController> m_controller;
    QObject m_context;
};

} // namespace tarvo::app
