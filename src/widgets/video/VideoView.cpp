/*
 * Mirrors the attached engine's playback state for QML bindings, moving its signal connections
 * whenever the engine is replaced.
 */
#include "widgets/video/VideoView.h"

#include "player/PlayerEngine.h"

namespace tarvo {

VideoView::VideoView(QQuickItem* parent) : player::MpvVideoItem(parent) {
    connect(this, &player::MpvVideoItem::engineChanged, this, &VideoView::followEngine);
}

player::PlaybackState VideoView::state() const {
    if (const auto* e = qobject_cast<const player::PlayerEngine*>(engine())) return e->state();
    return {};
}

void VideoView::followEngine() {
    // Dropping both old connections first keeps a replaced engine from still signalling through
    // this view; on a default Connection, disconnect() does nothing.
    disconnect(m_stateConnection);
    disconnect(m_goneConnection);
    if (auto* e = qobject_cast<player::PlayerEngine*>(engine())) {
        m_stateConnection = connect(e, &player::PlayerEngine::stateChanged, this, &VideoView::stateChanged);
        // Without its engine the view shows the default state again.
        m_goneConnection = connect(e, &QObject::destroyed, this, &VideoView::stateChanged);
    }
    Q_EMIT stateChanged();
}

} // namespace tarvo
