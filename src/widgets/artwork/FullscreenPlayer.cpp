/*
 * Keeps a set of player tokens and publishes whether it is empty as one flag. Marks and unmarks
 * change the set at once, while the flag follows in a queued call, so active() can lag behind
 * holds() until the event loop turns.
 */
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
    // Otherwise the engine would own the object that create() returns and could delete it while
    // C++ code still uses instance().
    QJSEngine::setObjectOwnership(flag, QJSEngine::CppOwnership);
    return flag;
}

void FullscreenPlayer::setActive(bool active) {
    if (active == m_active) return;
    m_active = active;
    Q_EMIT activeChanged();
}

void FullscreenPlayer::enter(const QObject* token) {
    if (m_tokens.contains(token)) return;
    m_tokens.insert(token);
    schedulePublish();
}

void FullscreenPlayer::exit(const QObject* token) {
    if (m_tokens.remove(token)) schedulePublish();
}

void FullscreenPlayer::forceClear() {
    if (m_tokens.isEmpty()) return;
    m_tokens.clear();
    schedulePublish();
}

void FullscreenPlayer::schedulePublish() {
    if (m_publishScheduled) return;
    m_publishScheduled = true;
    // Once the current work is done, so that views never see a passing true-false-true.
    QMetaObject::invokeMethod(
        this,
        [this] {
            // Cleared before the signal goes out, so a handler of activeChanged that enters or
            // exits can schedule another publish. The tokens are read now, not when the call was
            // queued.
            m_publishScheduled = false;
            setActive(!m_tokens.isEmpty());
        },
        Qt::QueuedConnection);
}

bool FullscreenPlayer::hidesImages() const { return artworkHiddenFor(m_active, DeviceTier::ramMb()); }

} // namespace tarvo::ui
