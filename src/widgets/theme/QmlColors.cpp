/*
 * Answers QML's colour reads from the active palette and passes palette switches on as one signal.
 * Getters look the palette up at each call and cache nothing, so a binding that re-evaluates after
 * paletteChanged gets the new values. setPalette() hands the choice to the theme notifier, and the
 * news comes back through the connection made in the constructor. Backdrop pictures are resolved
 * to URLs by checking the resources first and then the program's folder.
 */
#include "QmlColors.h"

#include <QCoreApplication>
#include <QFileInfo>

#include "core/theme/TarvoPalette.h"
#include "core/theme/TarvoTheme.h"
#include "core/theme/ThemeChoice.h"

#include <QJSEngine>
#include <QVariantMap>

#include <algorithm>

namespace tarvo::ui {

using theme::TarvoColors;

QmlColors::QmlColors(QObject* parent) : QObject(parent) {
    // Forwards signal to signal, with no slot between. Qt drops the connection when this object is
    // destroyed.
    connect(&TarvoColors::changes(), &theme::PaletteSignals::activeChanged, this, &QmlColors::paletteChanged);
}

// The object has no parent; JavaScript ownership leaves its deletion to the engine that asked for
// it.
QmlColors* QmlColors::create(QQmlEngine*, QJSEngine*) {
    auto* colors = new QmlColors;
    QJSEngine::setObjectOwnership(colors, QJSEngine::JavaScriptOwnership);
    return colors;
}

QString QmlColors::paletteId() const { return TarvoColors::active().id; }
QString QmlColors::paletteName() const { return TarvoColors::active().name; }
QColor QmlColors::bgPrimary() const { return TarvoColors::bgPrimary(); }
QColor QmlColors::bgSecondary() const { return TarvoColors::bgSecondary(); }
QColor QmlColors::bgTertiary() const { return TarvoColors::bgTertiary(); }
QColor QmlColors::accent() const { return TarvoColors::accent(); }
QColor QmlColors::accentHover() const { return TarvoColors::accentHover(); }
QColor QmlColors::accentMuted() const { return TarvoColors::accentMuted(); }
QColor QmlColors::textSecondary() const { return TarvoColors::textSecondary(); }
QColor QmlColors::textTertiary() const { return TarvoColors::textTertiary(); }
QColor QmlColors::onAccent() const { return TarvoColors::onAccent(); }
// The error and focus colours come from the dark theme object, not from the active palette.
QColor QmlColors::error() const { return theme::TarvoTheme::dark().error; }
QColor QmlColors::focus() const { return theme::TarvoTheme::dark().focus; }
const theme::TarvoPalette& QmlColors::shared() { return TarvoColors::active(); }

QColor QmlColors::withAlpha(const QColor& color, qreal alpha) const {
    QColor out = color;
    // Replaces the colour's alpha, not multiplies it: a half-transparent colour with alpha 0.5
    // stays at 0.5. Values outside the range are clamped, so 1.5 gives opaque and -0.2 gives fully
    // transparent.
    out.setAlphaF(float(std::clamp(alpha, 0.0, 1.0)));
    return out;
}

bool QmlColors::hasBackdrop() const { return TarvoColors::active().hasBackdrop(); }

QUrl QmlColors::backdropUrl() const { return assetUrl(TarvoColors::active().backdrop); }

QUrl QmlColors::assetUrl(const QString& asset) {
    if (asset.isEmpty()) return {};
    // The same resource needs two spellings: QFileInfo understands ":/" paths, while a QUrl needs
    // the "qrc:/" scheme. A resource wins over a file of the same name beside the program.
    if (QFileInfo::exists(QStringLiteral(":/") + asset)) return QUrl(QStringLiteral("qrc:/") + asset);
    const QString beside = QCoreApplication::applicationDirPath() + QLatin1Char('/') + asset;
    if (QFileInfo::exists(beside)) return QUrl::fromLocalFile(beside);
    return {};
}

QVariantList QmlColors::palettes() const {
    QVariantList out;
    for (const auto& p : theme::builtInPalettes()) {
        out.append(QVariantMap{{QStringLiteral("id"), p.id}, {QStringLiteral("name"), p.name}});
    }
    return out;
}

// Emits nothing itself; paletteChanged follows when the theme side reports activeChanged.
void QmlColors::setPalette(const QString& id) { theme::ThemeChoiceNotifier::instance().set(TarvoColors::byId(id)); }

} // namespace tarvo::ui
