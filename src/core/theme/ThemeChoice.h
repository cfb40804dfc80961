#pragma once

#include "core/theme/TarvoPalette.h"

#include <QObject>

namespace tarvo {
class Preferences;
}

namespace tarvo::theme {

inline constexpr const char* kThemePreferenceKey = "tarvo_theme_id";

// Reads the saved palette id and makes that palette active ("navy" for none or an unknown id).
// Runs once at start-up, before any screen exists, so the first frame has the right colours.
const TarvoPalette& loadThemeChoice(Preferences& prefs);

// The user's palette choice: its state is the active palette (the one active when it was
// created); set() makes a palette active and stores its id.
class ThemeChoiceNotifier : public QObject {
    Q_OBJECT
public:
    explicit ThemeChoiceNotifier(Preferences& prefs, QObject* parent = nullptr);

    // The process-wide notifier over Preferences::instance(), created on first use.
    [[nodiscard]] static ThemeChoiceNotifier& instance();

    [[nodiscard]] const TarvoPalette& state() const { return TarvoColors::byId(m_id); }

    // Choosing the palette already chosen does nothing; a failed save is ignored (the next start
    // shows the palette stored before).
    void set(const TarvoPalette& palette);

Q_SIGNALS:
    void changed(const QString& id);

private:
    Preferences& m_prefs;
    QString m_id;
};

} // namespace tarvo::theme
