#include "core/theme/ThemeChoice.h"

#include "core/Preferences.h"

namespace tarvo::theme {

const TarvoPalette& loadThemeChoice(Preferences& prefs) {
    const TarvoPalette& palette = TarvoColors::byId(prefs.stringValue(QString::fromLatin1(kThemePreferenceKey)));
    TarvoColors::setActive(palette);
    return TarvoColors::active();
}

ThemeChoiceNotifier::ThemeChoiceNotifier(Preferences& prefs, QObject* parent)
    : QObject(parent), m_prefs(prefs), m_id(TarvoColors::active().id) {}

void ThemeChoiceNotifier::set(const TarvoPalette& palette) {
    if (palette.id == m_id) return;
    const TarvoPalette& chosen = TarvoColors::byId(palette.id);
    TarvoColors::setActive(chosen);
    m_id = chosen.id;
    Q_EMIT changed(m_id);
    (void)m_prefs.setValue(QString::fromLatin1(kThemePreferenceKey), m_id);
}

} // namespace tarvo::theme
