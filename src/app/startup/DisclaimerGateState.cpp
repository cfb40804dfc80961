/*
 * Holds the answer to whether the notice was seen and signals when it changes. The store is read
 * on the first event loop turn unless load() was called earlier, and acknowledge() writes to
 * whichever store was loaded.
 */
#include "DisclaimerGateState.h"

#include "core/Preferences.h"
#include "core/utils/Log.h"

#include <QTimer>

namespace tarvo::app {

DisclaimerGateState::DisclaimerGateState(QObject* parent) : QObject(parent) {
    // After the element is in place, like a read that answers later.
    QTimer::singleShot(0, this, [this] {
        if (!m_prefs) load(Preferences::instance());
    });
}

void DisclaimerGateState::load(Preferences& prefs) {
    m_prefs = &prefs;
    if (m_seen == Seen::Yes) return;
    // A missing value or one that is not a boolean counts as not seen.
    const auto v = prefs.value(kPrefKey);
    setSeen(v && v->isBool() && v->toBool() ? Seen::Yes : Seen::No);
}

void DisclaimerGateState::acknowledge() {
    setSeen(Seen::Yes);
    Preferences& prefs = m_prefs ? *m_prefs : Preferences::instance();
    if (!prefs.setValue(kPrefKey, true)) log::line(u"STARTUP", {{u"disclaimer_saved", QStringLiteral("false")}});
}

void DisclaimerGateState::setSeen(Seen seen) {
    if (seen == m_seen) return;
    m_seen = seen;
    Q_EMIT seenChanged();
}

} // namespace tarvo::app
