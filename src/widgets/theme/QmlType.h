#pragma once

#include <QObject>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

namespace tarvo::ui {

// QML face of the text styles. Each style is a map {font, color, lineHeight, family, pixelSize,
// weight, letterSpacing}; StyledText applies one. Styles are rebuilt when the palette changes,
// since body styles take the palette's text colour.
class QmlType : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(TarvoType)
    QML_SINGLETON
    Q_PROPERTY(QVariantMap displayLarge READ displayLarge NOTIFY stylesChanged)
    Q_PROPERTY(QVariantMap displayMedium READ displayMedium NOTIFY stylesChanged)
    Q_PROPERTY(QVariantMap displaySmall READ displaySmall NOTIFY stylesChanged)
    Q_PROPERTY(QVariantMap titleLarge READ titleLarge NOTIFY stylesChanged)
    Q_PROPERTY(QVariantMap titleMedium READ titleMedium NOTIFY stylesChanged)
    Q_PROPERTY(QVariantMap bodyLarge READ bodyLarge NOTIFY stylesChanged)
    Q_PROPERTY(QVariantMap bodyMedium READ bodyMedium NOTIFY stylesChanged)
    Q_PROPERTY(QVariantMap bodySmall READ bodySmall NOTIFY stylesChanged)
    Q_PROPERTY(QVariantMap labelSmall READ labelSmall NOTIFY stylesChanged)
    Q_PROPERTY(QVariantMap mono READ mono NOTIFY stylesChanged)
public:
    explicit QmlType(QObject* parent = nullptr);
    ~QmlType() override;
    static QmlType* create(QQmlEngine* qml, QJSEngine* js);

    // The user's text scale, applied to every style's size and line height (1.0: as designed).
    // The app root sets it; styles are handed out anew when it changes.
    static void setTextScale(double factor);
    [[nodiscard]] static double textScale();

    [[nodiscard]] QVariantMap displayLarge() const;
    [[nodiscard]] QVariantMap displayMedium() const;
    [[nodiscard]] QVariantMap displaySmall() const;
    [[nodiscard]] QVariantMap titleLarge() const;
    [[nodiscard]] QVariantMap titleMedium() const;
    [[nodiscard]] QVariantMap bodyLarge() const;
    [[nodiscard]] QVariantMap bodyMedium() const;
    [[nodiscard]] QVariantMap bodySmall() const;
    [[nodiscard]] QVariantMap labelSmall() const;
    [[nodiscard]] QVariantMap mono() const;

Q_SIGNALS:
    void stylesChanged();
};

} // namespace tarvo::ui
