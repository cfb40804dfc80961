#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

namespace tarvo::ui {

// The height the device's own on-screen keyboard takes at the bottom of the window while it is
// shown (0 otherwise), so sheets with a search field keep their rows above it.
class DeviceKeyboard : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(qreal inset READ inset NOTIFY insetChanged)
public:
    explicit DeviceKeyboard(QObject* parent = nullptr);
    static DeviceKeyboard* create(QQmlEngine*, QJSEngine*) { return new DeviceKeyboard; }

    [[nodiscard]] qreal inset() const;

Q_SIGNALS:
    void insetChanged();
};

} // namespace tarvo::ui
