/*
 * Owns one player controller and exposes it to QML. setVideoId makes the controller and passes it
 * to adopt, which takes ownership, connects the error check and announces id and controller
 * together; the destructor hands it to a detached task that closes it.
 */
#include "app/trailer/TrailerViewState.h"

#include "core/utils/Detached.h"

using namespace Qt::StringLiterals;

namespace tarvo::app {

TrailerViewState::TrailerViewState(QObject* parent) : QObject(parent) {}

TrailerViewState::~TrailerViewState() {
    if (!m_controller) return;
    // The controller outlives the view until it has stopped the video and let its host go.
    auto* controller = m_controller.data();
    // Without this, QObject's destructor would delete the controller as a child before the close
    // has finished.
    controller->setParent(nullptr);
    // The pointer is a parameter, not a capture, because the lambda object can be gone before the
    // coroutine ends.
    auto closing = [](QPointer<youtube::YoutubePlayerController> c) -> QCoro::Task<> {
        if (!c) co_return;
        auto stopping = c->close();
        co_await std::move(stopping);
        if (c) c->deleteLater();
    };
    runDetached(closing(controller), u"trailer close"_s);
}

void TrailerViewState::setVideoId(const QString& id) {
    if (m_controller || id.isEmpty()) return;
    m_videoId = id;
    adopt(youtube::YoutubePlayerController::fromVideoId(id, youtube::YoutubePlayerParams::withControls(), {}, this));
}

void TrailerViewState::adopt(youtube::YoutubePlayerController* controller) {
    if (m_controller || !controller) return;
    m_controller = controller;
    if (m_videoId.isEmpty()) m_videoId = controller->initialVideoId();
    controller->setParent(this);
    connect(controller, &youtube::YoutubePlayerController::valueChanged, this, &TrailerViewState::onValue);
    Q_EMIT videoIdChanged();
}

void TrailerViewState::onValue(const youtube::YoutubePlayerValue& value) {
    // Errors after the first are ignored, so failedChanged is emitted at most once.
    if (m_failed || value.error == youtube::YoutubeError::none) return;
    m_failed = true;
    Q_EMIT failedChanged();
}

} // namespace tarvo::app
