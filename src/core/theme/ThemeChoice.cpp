#include "core/theme/ThemeChoice.h"

#include "core/Preferences.h"

#include <memory>

namespace tarvo::theme {

const TarvoPalette& loadThemeChoice(Preferences& prefs) {
    const TarvoPalette& palette = TarvoColors::byId(prefs.stringValue(QString::fromLatin1(kThemePreferenceKey)));
    TarvoColors::setActive(palette);
    return TarvoColors::active();
}

ThemeChoiceNotifier::ThemeChoiceNotifier(Preferences& prefs, QObject* parent)
    : QObject(parent), m_prefs(prefs), m_id(TarvoColors::active().id) {
    // Another notifier (or the start-up load) may change the active palette; follow it so "already
    // chosen" is judged against what is really on screen.
    connect(&TarvoColors::changes(), &PaletteSignals::activeChanged, this, [this](const QString& id) {
        if (id == m_id) return;
        m_id = id;
        Q_EMIT changed(m_id);
    });
}

ThemeChoiceNotifier& ThemeChoiceNotifier::instance() {
    static std::unique_ptr<ThemeChoiceNotifier> notifier = std::make_unique<ThemeChoiceNotifier>(
        Preferences::instance());
    return *notifier;
}

void ThemeChoiceNotifier::set(const TarvoPalette& palette) {
    if (palette.id == m_id) return;
    const TarvoPalette& chosen = TarvoColors::byId(palette.id);
    m_id = chosen.id;
    TarvoColors::setActive(chosen);
    Q_EMIT changed(m_id);
    (void)m_prefs.setValue(QString::fromLatin1(kThemePreferenceKey), m_id);
}

} // namespace tarvo::theme
