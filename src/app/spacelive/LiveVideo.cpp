#include "app/spacelive/LiveVideo.h"

#include "core/utils/Log.h"
#include "youtube_player/YoutubePlayerController.h"

namespace tarvo::app {

namespace {

QCoro::Task<> closeLiveController(QPointer<youtube::YoutubePlayerController> controller) {
    if (!controller) co_return;
    try {
        QCoro::Task<> closing = controller->close();
        co_await std::move(closing);
    } catch (...) {
        log::caught(u"space-live-close");
    }
    if (controller) controller->deleteLater();
}

} // namespace

ControllerLiveVideo::ControllerLiveVideo(const QString& videoId)
    : m_controller(youtube::YoutubePlayerController::fromVideoId(videoId, liveParams())) {}

ControllerLiveVideo::~ControllerLiveVideo() { close(); }

void ControllerLiveVideo::close() {
    if (!m_controller) return;
    QObject::disconnect(m_controller, nullptr, &m_context, nullptr);
    [[maybe_unused]] auto closing = closeLiveController(std::exchange(m_controller, nullptr));
}

void ControllerLiveVideo::onError(std::function<void(youtube::YoutubeError)> listener) {
    if (!m_controller) return;
    QObject::connect(m_controller, &youtube::YoutubePlayerController::valueChanged, &m_context,
                     [listener = std::move(listener)](const youtube::YoutubePlayerValue& value) {
                         if (value.error != youtube::YoutubeError::none) listener(value.error);
                     });
}

} // namespace tarvo::app
