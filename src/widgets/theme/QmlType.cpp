#include "QmlType.h"

#include "core/theme/TarvoPalette.h"
#include "core/theme/TarvoType.h"

#include <QJSEngine>

namespace tarvo::ui {

using theme::TarvoType;

namespace {
QVariantMap toMap(const theme::TextStyle& s) {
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
}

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
