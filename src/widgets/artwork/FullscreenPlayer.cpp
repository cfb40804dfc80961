#include "widgets/artwork/FullscreenPlayer.h"

#include "core/DeviceFacts.h"
#include "widgets/artwork/ArtworkCache.h"

#include <QJSEngine>
#include <QQmlEngine>

namespace tarvo::ui {

FullscreenPlayer::FullscreenPlayer(QObject* parent) : QObject(parent) {}

FullscreenPlayer& FullscreenPlayer::instance() {
    static FullscreenPlayer* flag = new FullscreenPlayer; // lives as long as the process
    return *flag;
}

FullscreenPlayer* FullscreenPlayer::create(QQmlEngine* qml, QJSEngine* js) {
    Q_UNUSED(qml);
    Q_UNUSED(js);
    FullscreenPlayer* flag = &instance();
    QJSEngine::setObjectOwnership(flag, QJSEngine::CppOwnership);
    return flag;
}

void FullscreenPlayer::setActive(bool active) {
    if (active == m_active) return;
    m_active = active;
    Q_EMIT activeChanged();
}

bool FullscreenPlayer::hidesImages() const { return artworkHiddenFor(m_active, DeviceTier::ramMb()); }

} // namespace tarvo::ui
