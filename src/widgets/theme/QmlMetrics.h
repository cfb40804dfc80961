#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

namespace tarvo::ui {

// QML face of the theme's corner radii: views take a shared corner from here, so a card, a chip
// or a pill button has the same corners on every screen.
class QmlRadii : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(TarvoRadii)
    QML_SINGLETON
    Q_PROPERTY(int chip READ chip CONSTANT)   // chips, badges, keys and the boxes of text fields
    Q_PROPERTY(int card READ card CONSTANT)   // cards, dialogs, panels and the focus ring
    Q_PROPERTY(int popup READ popup CONSTANT) // pop-up cards over the scaffold
    Q_PROPERTY(int pill READ pill CONSTANT)   // filled and pill-shaped buttons and badges
public:
    using QObject::QObject;
    static QmlRadii* create(QQmlEngine* qml, QJSEngine* js);

    [[nodiscard]] static int chip();
    [[nodiscard]] static int card();
    [[nodiscard]] static int popup();
    [[nodiscard]] static int pill();
};

// QML face of the spacing steps (TarvoSpacing): spacing, margins and padding that follow the
// scale take their step from here.
class QmlSpacing : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(TarvoSpacing)
    QML_SINGLETON
    Q_PROPERTY(int xs READ xs CONSTANT)
    Q_PROPERTY(int sm READ sm CONSTANT)
    Q_PROPERTY(int md READ md CONSTANT)
    Q_PROPERTY(int lg READ lg CONSTANT)
    Q_PROPERTY(int xl READ xl CONSTANT)
public:
    using QObject::QObject;
    static QmlSpacing* create(QQmlEngine* qml, QJSEngine* js);

    [[nodiscard]] static int xs();
    [[nodiscard]] static int sm();
    [[nodiscard]] static int md();
    [[nodiscard]] static int lg();
    [[nodiscard]] static int xl();
};

} // namespace tarvo::ui
