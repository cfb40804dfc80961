/*
 * Wraps one embedded YouTube player for a single live view, from creation to closing. Errors reach
 * the listener over a connection tied to m_context; close(), which the destructor also calls, cuts
 * it before giving the controller up for deletion.
 */
#include "app/spacelive/LiveVideo.h"

#include "youtube_player/YoutubePlayerController.h"

using namespace Qt::StringLiterals;

namespace tarvo::app {

ControllerLiveVideo::ControllerLiveVideo(const QString& videoId)
    : m_controller(youtube::YoutubePlayerController::fromVideoId(videoId, liveParams())) {}

ControllerLiveVideo::~ControllerLiveVideo() { close(); }

void ControllerLiveVideo::close() {
    if (!m_controller) return;
    QObject::disconnect(m_controller, nullptr, &m_context, nullptr);
    [[maybe_unused]] auto closing = youtube::YoutubePlayerController::closeAndDelete(
        std::exchange(m_controller, nullptr), u"space-live-close"_s);
}

void ControllerLiveVideo::onError(std::function<void(youtube::YoutubeError)> listener) {
    if (!m_controller) return;
    QObject::connect(m_controller, &youtube::YoutubePlayerController::valueChanged, &m_context,
                     [listener = std::move(listener)](const youtube::YoutubePlayerValue& value) {
                         // Values without an error are dropped here, since the signal reports
                         // other changes of the player as well.
                         if (value.error != youtube::YoutubeError::none) listener(value.error);
                     });
}

} // namespace tarvo::app
