/*
 * Carries the reel's commands to an embedded YouTube player controller. A command without a
 * controller ends at once; otherwise the controller's task is wrapped so that an exception is
 * logged and the command still completes normally, which lets callers drop the task. Player states
 * travel the other way over a connection tied to m_context.
 */
#include "app/shorts/ShortsVideo.h"

#include "core/utils/Log.h"
#include "youtube_player/YoutubePlayerController.h"

using namespace Qt::StringLiterals;

namespace tarvo::app {

namespace {

// A command whose failure (a page that never became ready, a closed host) only ends it.
QCoro::Task<> swallowed(QCoro::Task<> task) {
    try {
        co_await std::move(task);
    } catch (...) {
        log::caught(u"shorts-player");
    }
}

} // namespace

ControllerShortsVideo::ControllerShortsVideo(const QString& firstVideoId)
    : m_controller(youtube::YoutubePlayerController::fromVideoId(firstVideoId, reelParams())) {}

ControllerShortsVideo::~ControllerShortsVideo() { close(); }

QCoro::Task<> ControllerShortsVideo::load(QString videoId) {
    if (!m_controller) co_return;
    auto loading = swallowed(m_controller->loadVideoById(std::move(videoId)));
    co_await std::move(loading);
}

QCoro::Task<> ControllerShortsVideo::play() {
    if (!m_controller) co_return;
    auto playing = swallowed(m_controller->playVideo());
    co_await std::move(playing);
}

QCoro::Task<> ControllerShortsVideo::pause() {
    if (!m_controller) co_return;
    auto pausing = swallowed(m_controller->pauseVideo());
    co_await std::move(pausing);
}

QCoro::Task<> ControllerShortsVideo::seekTo(double seconds) {
    if (!m_controller) co_return;
    auto seeking = swallowed(m_controller->seekTo(seconds));
    co_await std::move(seeking);
}

void ControllerShortsVideo::close() {
    if (!m_controller) return;
    // Cuts only the connections made with m_context as receiver; others on the controller stay. It
    // has to run while m_controller is still set.
    QObject::disconnect(m_controller, nullptr, &m_context, nullptr);
    [[maybe_unused]] auto closing = youtube::YoutubePlayerController::closeAndDelete(
        std::exchange(m_controller, nullptr), u"shorts-player-close"_s);
}

void ControllerShortsVideo::onState(std::function<void(youtube::PlayerState)> listener) {
    if (!m_controller) return;
    // The signal carries the whole player value, so the listener can hear the same state again
    // when something else in it changed.
    QObject::connect(
        m_controller, &youtube::YoutubePlayerController::valueChanged, &m_context,
        [listener = std::move(listener)](const youtube::YoutubePlayerValue& value) { listener(value.playerState); });
}

} // namespace tarvo::app
