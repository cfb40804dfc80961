#pragma once

#include <QColor>
#include <QFont>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

namespace tarvo::ui {

// One text style as QML reads it (lineHeight in pixels); StyledText applies one.
class QmlTextStyle {
    Q_GADGET
    QML_VALUE_TYPE(textStyle)
    Q_PROPERTY(QFont font MEMBER font)
    Q_PROPERTY(QColor color MEMBER color)
    Q_PROPERTY(int lineHeight MEMBER lineHeight)
    Q_PROPERTY(QString family MEMBER family)
    Q_PROPERTY(int pixelSize MEMBER pixelSize)
    Q_PROPERTY(int weight MEMBER weight)
    Q_PROPERTY(qreal letterSpacing MEMBER letterSpacing)
public:
    QFont font;
    QColor color;
    int lineHeight{0};
    QString family;
    int pixelSize{0};
    int weight{0};
    qreal letterSpacing{0.0};
};

// QML face of the text styles, one QmlTextStyle each. Styles are rebuilt when the palette changes,
// since body styles take the palette's text colour.
class QmlType : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(TarvoType)
    QML_SINGLETON
    Q_PROPERTY(tarvo::ui::QmlTextStyle displayLarge READ displayLarge NOTIFY stylesChanged)
    Q_PROPERTY(tarvo::ui::QmlTextStyle displayMedium READ displayMedium NOTIFY stylesChanged)
    Q_PROPERTY(tarvo::ui::QmlTextStyle displaySmall READ displaySmall NOTIFY stylesChanged)
    Q_PROPERTY(tarvo::ui::QmlTextStyle titleLarge READ titleLarge NOTIFY stylesChanged)
    Q_PROPERTY(tarvo::ui::QmlTextStyle titleMedium READ titleMedium NOTIFY stylesChanged)
    Q_PROPERTY(tarvo::ui::QmlTextStyle bodyLarge READ bodyLarge NOTIFY stylesChanged)
    Q_PROPERTY(tarvo::ui::QmlTextStyle bodyMedium READ bodyMedium NOTIFY stylesChanged)
    Q_PROPERTY(tarvo::ui::QmlTextStyle bodySmall READ bodySmall NOTIFY stylesChanged)
    Q_PROPERTY(tarvo::ui::QmlTextStyle labelSmall READ labelSmall NOTIFY stylesChanged)
    Q_PROPERTY(tarvo::ui::QmlTextStyle mono READ mono NOTIFY stylesChanged)
public:
    explicit QmlType(QObject* parent = nullptr);
    ~QmlType() override;
    static QmlType* create(QQmlEngine* qml, QJSEngine* js);

    // The user's text scale, applied to every style's size and line height (1.0: as designed).
    // The app root sets it; styles are handed out anew when it changes.
    static void setTextScale(double factor);
    [[nodiscard]] static double textScale();

    [[nodiscard]] QmlTextStyle displayLarge() const;
    [[nodiscard]] QmlTextStyle displayMedium() const;
    [[nodiscard]] QmlTextStyle displaySmall() const;
    [[nodiscard]] QmlTextStyle titleLarge() const;
    [[nodiscard]] QmlTextStyle titleMedium() const;
    [[nodiscard]] QmlTextStyle bodyLarge() const;
    [[nodiscard]] QmlTextStyle bodyMedium() const;
    [[nodiscard]] QmlTextStyle bodySmall() const;
    [[nodiscard]] QmlTextStyle labelSmall() const;
    [[nodiscard]] QmlTextStyle mono() const;

Q_SIGNALS:
    void stylesChanged();
};

} // namespace tarvo::ui
