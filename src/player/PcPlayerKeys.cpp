/*
 * Maps key presses to player actions and computes the volume that such actions lead to. PcVolume
 * methods return a new value, which reaches other screens only when the caller passes it to
 * setSession().
 */
#include "player/PcPlayerKeys.h"

#include <Qt>

namespace tarvo::player {

namespace {
PcVolume g_session;
}

QString toString(PcPlayerAction action) {
    // Indexed by the enum's number, so the order must match PcPlayerAction.
    static const char* names[] = {"playPause",  "seekBack", "seekForward", "volumeUp",
                                  "volumeDown", "mute",     "fullscreen"};
    return QStringLiteral("PcPlayerAction.") + QLatin1String(names[int(action)]);
}

std::optional<PcPlayerAction> pcPlayerActionFor(int key, bool seekable, bool modifier, bool focusOnPlayer) {
    if (modifier) return std::nullopt;
    switch (key) {
    case Qt::Key_K: return PcPlayerAction::playPause;
    case Qt::Key_M: return PcPlayerAction::mute;
    case Qt::Key_F: return PcPlayerAction::fullscreen;
    default: break;
    }
    // The letters above work wherever the focus is; Space and the arrows count only on the
    // player's surface, leaving them to a focused button otherwise.
    if (!focusOnPlayer) return std::nullopt;
    switch (key) {
    case Qt::Key_Space: return PcPlayerAction::playPause;
    case Qt::Key_Up: return PcPlayerAction::volumeUp;
    case Qt::Key_Down: return PcPlayerAction::volumeDown;
    case Qt::Key_Left: return seekable ? std::optional(PcPlayerAction::seekBack) : std::nullopt;
    case Qt::Key_Right: return seekable ? std::optional(PcPlayerAction::seekForward) : std::nullopt;
    default: return std::nullopt;
    }
}

std::optional<PcPlayerAction> pcPlayerKeyAction(int key, bool seekable, bool blocked, bool modifier,
                                                bool focusOnPlayer) {
    if (blocked) return std::nullopt;
    return pcPlayerActionFor(key, seekable, modifier, focusOnPlayer);
}

QString PcVolume::iconName() const {
    // Covers both muted and level 0. Otherwise 49 gives volume_down and 50 volume_up.
    if (effectiveLevel() == 0) return QStringLiteral("volume_off");
    return m_level < 50 ? QStringLiteral("volume_down") : QStringLiteral("volume_up");
}

PcVolume PcVolume::toggleMute() const {
    // Unmuting at level 0 goes to 10 so that sound returns: (0, muted) becomes 10, while (30,
    // muted) returns to 30.
    if (m_muted) return {m_level == 0 ? 10 : m_level, false};
    return {m_level, true};
}

QString PcVolume::toString() const {
    return QStringLiteral("PcVolume(%1%2)").arg(m_level).arg(m_muted ? QStringLiteral(", muted") : QString());
}

PcVolume PcVolume::session() { return g_session; }
void PcVolume::setSession(PcVolume volume) { g_session = volume; }

} // namespace tarvo::player
