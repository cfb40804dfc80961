#pragma once

#include <QColor>
#include <QObject>
#include <QUrl>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

namespace tarvo::ui {

// QML face of the active palette: views take every colour from here, never a literal, and
// follow a palette change as it happens.
class QmlColors : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(TarvoColors)
    QML_SINGLETON
    Q_PROPERTY(QString paletteId READ paletteId NOTIFY paletteChanged)
    Q_PROPERTY(QString paletteName READ paletteName NOTIFY paletteChanged)
    Q_PROPERTY(QColor bgPrimary READ bgPrimary NOTIFY paletteChanged)
    Q_PROPERTY(QColor bgSecondary READ bgSecondary NOTIFY paletteChanged)
    Q_PROPERTY(QColor bgTertiary READ bgTertiary NOTIFY paletteChanged)
    Q_PROPERTY(QColor accent READ accent NOTIFY paletteChanged)
    Q_PROPERTY(QColor accentHover READ accentHover NOTIFY paletteChanged)
    Q_PROPERTY(QColor accentMuted READ accentMuted NOTIFY paletteChanged)
    Q_PROPERTY(QColor textSecondary READ textSecondary NOTIFY paletteChanged)
    Q_PROPERTY(QColor textTertiary READ textTertiary NOTIFY paletteChanged)
    Q_PROPERTY(QColor onAccent READ onAccent NOTIFY paletteChanged)
    Q_PROPERTY(QColor heading READ heading CONSTANT)
    Q_PROPERTY(QColor error READ error CONSTANT)
    Q_PROPERTY(QColor focus READ focus NOTIFY paletteChanged)
    Q_PROPERTY(bool hasBackdrop READ hasBackdrop NOTIFY paletteChanged)
    // Where the palette's backdrop picture is shipped (resources, else beside the program);
    // empty when the palette has none or the picture is not shipped.
    Q_PROPERTY(QUrl backdropUrl READ backdropUrl NOTIFY paletteChanged)
    Q_PROPERTY(QVariantList palettes READ palettes CONSTANT)
public:
    explicit QmlColors(QObject* parent = nullptr);
    static QmlColors* create(QQmlEngine* qml, QJSEngine* js);

    [[nodiscard]] QString paletteId() const;
    [[nodiscard]] QString paletteName() const;
    [[nodiscard]] QColor bgPrimary() const;
    [[nodiscard]] QColor bgSecondary() const;
    [[nodiscard]] QColor bgTertiary() const;
    [[nodiscard]] QColor accent() const;
    [[nodiscard]] QColor accentHover() const;
    [[nodiscard]] QColor accentMuted() const;
    [[nodiscard]] QColor textSecondary() const;
    [[nodiscard]] QColor textTertiary() const;
    [[nodiscard]] QColor onAccent() const;
    // Headings and titles: white in every palette.
    [[nodiscard]] QColor heading() const { return QColor(Qt::white); }
    [[nodiscard]] QColor error() const;
    [[nodiscard]] QColor focus() const;
    [[nodiscard]] bool hasBackdrop() const;
    [[nodiscard]] QUrl backdropUrl() const;
    // {id, name} of every built-in palette, in the settings' order.
    [[nodiscard]] QVariantList palettes() const;

    // Makes the palette with that id active and stores the choice.
    Q_INVOKABLE void setPalette(const QString& id);

Q_SIGNALS:
    void paletteChanged();
};

} // namespace tarvo::ui
