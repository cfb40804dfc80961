#include "QmlType.h"

#include "core/theme/TarvoPalette.h"
#include "core/theme/TarvoType.h"

#include <QJSEngine>

#include <QList>
#include <algorithm>
#include <QtMath>

#include <cmath>

namespace tarvo::ui {

using theme::TarvoType;

namespace {
double g_textScale = 1.0;
QList<QmlType*> g_instances;

QVariantMap toMap(theme::TextStyle s) {
    if (g_textScale != 1.0) {
        s.pixelSize = std::max(1, qRound(s.pixelSize * g_textScale));
        s.lineHeightPx = std::max(1, qRound(s.lineHeightPx * g_textScale));
    }
    return {{QStringLiteral("font"), s.font()},
            {QStringLiteral("color"), s.color},
            {QStringLiteral("lineHeight"), s.lineHeightPx},
            {QStringLiteral("family"), s.family},
            {QStringLiteral("pixelSize"), s.pixelSize},
            {QStringLiteral("weight"), s.weight},
            {QStringLiteral("letterSpacing"), s.letterSpacing}};
}
} // namespace

QmlType::QmlType(QObject* parent) : QObject(parent) {
    connect(&theme::TarvoColors::changes(), &theme::PaletteSignals::activeChanged, this, &QmlType::stylesChanged);
    g_instances.append(this);
}

QmlType::~QmlType() { g_instances.removeAll(this); }

void QmlType::setTextScale(double factor) {
    const double scale = std::isfinite(factor) && factor > 0.0 ? factor : 1.0;
    if (scale == g_textScale) return;
    g_textScale = scale;
    for (QmlType* type : std::as_const(g_instances)) Q_EMIT type->stylesChanged();
}

double QmlType::textScale() { return g_textScale; }

QmlType* QmlType::create(QQmlEngine*, QJSEngine*) {
    auto* type = new QmlType;
    QJSEngine::setObjectOwnership(type, QJSEngine::JavaScriptOwnership);
    return type;
}

QVariantMap QmlType::displayLarge() const { return toMap(TarvoType::displayLarge()); }
QVariantMap QmlType::displayMedium() const { return toMap(TarvoType::displayMedium()); }
QVariantMap QmlType::displaySmall() const { return toMap(TarvoType::displaySmall()); }
QVariantMap QmlType::titleLarge() const { return toMap(TarvoType::titleLarge()); }
QVariantMap QmlType::titleMedium() const { return toMap(TarvoType::titleMedium()); }
QVariantMap QmlType::bodyLarge() const { return toMap(TarvoType::bodyLarge()); }
QVariantMap QmlType::bodyMedium() const { return toMap(TarvoType::bodyMedium()); }
QVariantMap QmlType::bodySmall() const { return toMap(TarvoType::bodySmall()); }
QVariantMap QmlType::labelSmall() const { return toMap(TarvoType::labelSmall()); }
QVariantMap QmlType::mono() const { return toMap(TarvoType::mono()); }

} // namespace tarvo::ui
