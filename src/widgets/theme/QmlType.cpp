/*
 * Converts the theme's text styles into QML values, applying one process-wide text scale on the
 * way. Nothing is cached: each property read builds its style afresh, so a palette or scale change
 * only has to emit stylesChanged to make bindings read again. Live instances register themselves
 * in a shared list, which lets the static setter reach them.
 */
#include "QmlType.h"

#include "core/theme/TarvoPalette.h"
#include "core/theme/TarvoType.h"

#include <QJSEngine>

#include <QList>
#include <QtMath>
#include <algorithm>

#include <cmath>

namespace tarvo::ui {

using theme::TarvoType;

namespace {
double g_textScale = 1.0;
QList<QmlType*> g_instances;

QmlTextStyle toQml(theme::TextStyle s) {
    if (g_textScale != 1.0) {
        // Works on a by-value copy and before font() is called below. At scale 1.25 a 14 px size
        // gives 17.5 and rounds to 18; the floor of 1 matters because QFont rejects pixel sizes of
        // zero or less.
        s.pixelSize = std::max(1, qRound(s.pixelSize * g_textScale));
        s.lineHeightPx = std::max(1, qRound(s.lineHeightPx * g_textScale));
    }
    QmlTextStyle style;
    style.font = s.font();
    style.color = s.color;
    style.lineHeight = s.lineHeightPx;
    style.family = s.family;
    style.pixelSize = s.pixelSize;
    style.weight = s.weight;
    style.letterSpacing = s.letterSpacing;
    return style;
}
} // namespace

QmlType::QmlType(QObject* parent) : QObject(parent) {
    connect(&theme::TarvoColors::changes(), &theme::PaletteSignals::activeChanged, this, &QmlType::stylesChanged);
    g_instances.append(this);
}

// Without this, setTextScale() would emit through a dangling pointer.
QmlType::~QmlType() { g_instances.removeAll(this); }

void QmlType::setTextScale(double factor) {
    // NaN, infinity, zero and negative factors fall back to 1.0, so toQml() multiplies by a finite
    // positive number.
    const double scale = std::isfinite(factor) && factor > 0.0 ? factor : 1.0;
    if (scale == g_textScale) return;
    g_textScale = scale;
    // as_const keeps the loop from detaching, and so copying, the shared list.
    for (QmlType* type : std::as_const(g_instances)) Q_EMIT type->stylesChanged();
}

double QmlType::textScale() { return g_textScale; }

QmlType* QmlType::create(QQmlEngine*, QJSEngine*) {
    auto* type = new QmlType;
    QJSEngine::setObjectOwnership(type, QJSEngine::JavaScriptOwnership);
    return type;
}

QmlTextStyle QmlType::displayLarge() const { return toQml(TarvoType::displayLarge()); }
QmlTextStyle QmlType::displayMedium() const { return toQml(TarvoType::displayMedium()); }
QmlTextStyle QmlType::displaySmall() const { return toQml(TarvoType::displaySmall()); }
QmlTextStyle QmlType::titleLarge() const { return toQml(TarvoType::titleLarge()); }
QmlTextStyle QmlType::titleMedium() const { return toQml(TarvoType::titleMedium()); }
QmlTextStyle QmlType::bodyLarge() const { return toQml(TarvoType::bodyLarge()); }
QmlTextStyle QmlType::bodyMedium() const { return toQml(TarvoType::bodyMedium()); }
QmlTextStyle QmlType::bodySmall() const { return toQml(TarvoType::bodySmall()); }
QmlTextStyle QmlType::labelSmall() const { return toQml(TarvoType::labelSmall()); }
QmlTextStyle QmlType::mono() const { return toQml(TarvoType::mono()); }

} // namespace tarvo::ui
