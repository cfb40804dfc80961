#include "app/shorts/ShortsVideo.h"

#include "core/utils/Log.h"
#include "youtube_player/YoutubePlayerController.h"

namespace tarvo::app {

namespace {

// A command nobody waits for: a page that never became ready or a closed host only end it.
QCoro::Task<> swallowed(QCoro::Task<> task) {
    try {
        co_await std::move(task);
    } catch (...) {
        log::caught(u"shorts-player");
    }
}

void detach(QCoro::Task<> task) { [[maybe_unused]] auto running = swallowed(std::move(task)); }

// Closes the controller, then deletes it: the close still talks to its page.
QCoro::Task<> closeThenDelete(QPointer<youtube::YoutubePlayerController> controller) {
    if (!controller) co_return;
    try {
        QCoro::Task<> closing = controller->close();
        co_await std::move(closing);
    } catch (...) {
        log::caught(u"shorts-player-close");
    }
    if (controller) controller->deleteLater();
}

} // namespace

ControllerShortsVideo::ControllerShortsVideo(const QString& firstVideoId)
    : m_controller(youtube::YoutubePlayerController::fromVideoId(firstVideoId, reelParams())) {}

ControllerShortsVideo::~ControllerShortsVideo() { close(); }

void ControllerShortsVideo::load(const QString& videoId) {
    if (m_controller) detach(m_controller->loadVideoById(videoId));
}

void ControllerShortsVideo::play() {
    if (m_controller) detach(m_controller->playVideo());
}

void ControllerShortsVideo::pause() {
    if (m_controller) detach(m_controller->pauseVideo());
}

void ControllerShortsVideo::seekTo(double seconds) {
    if (m_controller) detach(m_controller->seekTo(seconds));
}

void ControllerShortsVideo::close() {
    if (!m_controller) return;
    QObject::disconnect(m_controller, nullptr, &m_context, nullptr);
    [[maybe_unused]] auto closing = closeThenDelete(std::exchange(m_controller, nullptr));
}

void ControllerShortsVideo::onState(std::function<void(youtube::PlayerState)> listener) {
    if (!m_controller) return;
    QObject::connect(
        m_controller, &youtube::YoutubePlayerController::valueChanged, &m_context,
        [listener = std::move(listener)](const youtube::YoutubePlayerValue& value) { listener(value.playerState); });
}

} // namespace tarvo::app
