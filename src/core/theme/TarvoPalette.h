#pragma once

#include <QColor>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringView>

namespace tarvo::theme {

// One of the built-in looks: nine colours by role and an optional background picture.
// Headings and titles are pure white in every palette and take no palette colour.
struct TarvoPalette {
    QString id;           // short lower-case key, stored under "tarvo_theme_id"
    QString name;         // English display name
    QColor bgPrimary;     // page and scaffold background
    QColor bgSecondary;   // raised surfaces: cards, chips, navigation bar, text-field fill
    QColor bgTertiary;    // dividers and text-field borders
    QColor accent;        // focus, selection, filled buttons, progress
    QColor accentHover;   // hover, and the theme's secondary colour
    QColor accentMuted;   // navigation bar's selection indicator
    QColor textSecondary; // body text
    QColor textTertiary;  // hints, unselected icons, faint labels
    QColor onAccent;      // text and icons drawn on the accent
    QString backdrop;     // asset path of the background picture; empty for none

    [[nodiscard]] bool hasBackdrop() const { return !backdrop.isEmpty(); }
};

// The 40 palettes in the order the settings list them; the first ("navy") is the fallback.
[[nodiscard]] const QList<TarvoPalette>& builtInPalettes();

// Raised whenever TarvoColors' active palette changes, for views that follow it live.
class PaletteSignals : public QObject {
    Q_OBJECT
Q_SIGNALS:
    void activeChanged(const QString& id);
};

// Static holder of the active palette (initially "navy"). The getters read the palette active at
// the time of the call, so a value fetched before a change keeps the old colour.
class TarvoColors {
public:
    [[nodiscard]] static const TarvoPalette& active();
    static void setActive(const TarvoPalette& palette);
    // The palette with that id; "navy" for an unknown or empty id.
    [[nodiscard]] static const TarvoPalette& byId(QStringView id);
    [[nodiscard]] static PaletteSignals& changes();

    [[nodiscard]] static QColor bgPrimary() { return active().bgPrimary; }
    [[nodiscard]] static QColor bgSecondary() { return active().bgSecondary; }
    [[nodiscard]] static QColor bgTertiary() { return active().bgTertiary; }
    [[nodiscard]] static QColor accent() { return active().accent; }
    [[nodiscard]] static QColor accentHover() { return active().accentHover; }
    [[nodiscard]] static QColor accentMuted() { return active().accentMuted; }
    [[nodiscard]] static QColor textSecondary() { return active().textSecondary; }
    [[nodiscard]] static QColor textTertiary() { return active().textTertiary; }
    [[nodiscard]] static QColor onAccent() { return active().onAccent; }
};

} // namespace tarvo::theme
