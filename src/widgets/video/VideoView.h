#pragma once

#include "player/MpvVideoItem.h"
#include "player/PlaybackState.h"

#include <QMetaObject>
#include <QtQml/qqmlregistration.h>

namespace tarvo {

// The video surface screens place in QML: `VideoView { id: video; engine: player.engine; fit: "contain" }`.
// Give it the engine before opening a stream: the engine waits for the view's renderer.
// `state` is the engine's playback state (the default state without an engine); controls bind to
// it, as in `text: video.state.positionMs`, and are re-evaluated once per change of the state.
class VideoView : public tarvo::player::MpvVideoItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(tarvo::player::PlaybackState state READ state NOTIFY stateChanged)

public:
    explicit VideoView(QQuickItem* parent = nullptr);

    [[nodiscard]] player::PlaybackState state() const;

Q_SIGNALS:
    void stateChanged();

private:
    void followEngine();

    QMetaObject::Connection m_stateConnection;
    QMetaObject::Connection m_goneConnection;
};

} // namespace tarvo

// QML's name for the playback state value, so that qmllint knows its properties.
namespace tarvo::ui {
struct PlaybackStateForeign {
    Q_GADGET
    QML_FOREIGN(tarvo::player::PlaybackState)
    QML_VALUE_TYPE(playbackState)
};
} // namespace tarvo::ui
