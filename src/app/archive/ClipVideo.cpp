/*
 * Wraps one YoutubePlayerController behind the commands and listeners the clip page uses. Each
 * command runs the controller's task through swallowedClipCommand(), so a failure is logged and
 * the caller sees a normal end. After close() has let go of the controller, commands and new
 * listeners do nothing, and time and length read as 0.
 */
#include "app/archive/ClipVideo.h"

#include "core/utils/Log.h"
#include "youtube_player/YoutubePlayerController.h"

using namespace Qt::StringLiterals;

namespace tarvo::app {

namespace {

// Takes the task by value, so it lives in this coroutine's frame until it has finished.
QCoro::Task<> swallowedClipCommand(QCoro::Task<> task) {
    try {
        co_await std::move(task);
    } catch (...) {
        log::caught(u"clip-player");
    }
}

} // namespace

ControllerClipVideo::ControllerClipVideo(const QString& videoId, bool captions, std::optional<double> start)
    : m_controller(youtube::YoutubePlayerController::fromVideoId(videoId, paramsFor(captions), start)) {}

ControllerClipVideo::~ControllerClipVideo() { close(); }

QCoro::Task<> ControllerClipVideo::load(QString videoId) {
    if (!m_controller) co_return;
    auto loading = swallowedClipCommand(m_controller->loadVideoById(std::move(videoId)));
    co_await std::move(loading);
}

QCoro::Task<> ControllerClipVideo::play() {
    if (!m_controller) co_return;
    auto playing = swallowedClipCommand(m_controller->playVideo());
    co_await std::move(playing);
}

QCoro::Task<> ControllerClipVideo::pause() {
    if (!m_controller) co_return;
    auto pausing = swallowedClipCommand(m_controller->pauseVideo());
    co_await std::move(pausing);
}

QCoro::Task<> ControllerClipVideo::seekTo(double seconds) {
    if (!m_controller) co_return;
    auto seeking = swallowedClipCommand(m_controller->seekTo(seconds));
    co_await std::move(seeking);
}

QCoro::Task<> ControllerClipVideo::setCaptions(bool on) {
    if (!m_controller) co_return;
    auto setting = swallowedClipCommand(m_controller->setCaptionsEnabled(on));
    co_await std::move(setting);
}

// Gives 0 both without a controller and after a failure, so the caller cannot tell these from a
// clip at its start.
QCoro::Task<double> ControllerClipVideo::currentTime() {
    if (!m_controller) co_return 0.0;
    try {
        QCoro::Task<double> asking = m_controller->currentTime();
        const double seconds = co_await std::move(asking);
        co_return seconds;
    } catch (...) {
        log::caught(u"clip-player-time");
    }
    co_return 0.0;
}

qint64 ControllerClipVideo::durationMs() const { return m_controller ? m_controller->value().metaData.durationMs : 0; }

void ControllerClipVideo::close() {
    if (!m_controller) return;
    // Cut first, so nothing emitted during closing reaches the listeners. Connections made with
    // other receivers stay.
    QObject::disconnect(m_controller, nullptr, &m_context, nullptr);
    // The pointer is emptied before the closing starts, so a second close(), as from the
    // destructor, returns at the top. The task is not awaited.
    [[maybe_unused]] auto closing = youtube::YoutubePlayerController::closeAndDelete(
        std::exchange(m_controller, nullptr), u"clip-player-close"_s);
}

// m_context as receiver ties the connection to this object: it ends with close() or with the
// object.
void ControllerClipVideo::onState(std::function<void(youtube::PlayerState)> listener) {
    if (!m_controller) return;
    QObject::connect(
        m_controller, &youtube::YoutubePlayerController::valueChanged, &m_context,
        [listener = std::move(listener)](const youtube::YoutubePlayerValue& value) { listener(value.playerState); });
}

void ControllerClipVideo::onPosition(std::function<void(qint64)> listener) {
    if (!m_controller) return;
    QObject::connect(m_controller, &youtube::YoutubePlayerController::videoStateChanged, &m_context,
                     [listener = std::move(listener)](qint64 positionMs) { listener(positionMs); });
}

} // namespace tarvo::app
