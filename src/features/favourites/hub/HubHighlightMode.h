#pragma once

// How the user last reached things: by keys (the remote or the keyboard) or by pointing (a mouse
// button or a touch). A poster grows when the keys brought the focus to it, not under the mouse;
// before any input the keys count.

#include <QObject>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

namespace tarvo::features::favourites {

class HubHighlightMode : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(bool keys READ keys NOTIFY keysChanged)
public:
    // Watches the application's input from then on.
    explicit HubHighlightMode(QObject* parent = nullptr);
    static HubHighlightMode* create(QQmlEngine*, QJSEngine*);
    // The one that follows the application's input.
    static HubHighlightMode& instance();

    [[nodiscard]] bool keys() const { return m_keys; }

Q_SIGNALS:
    void keysChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void setKeys(bool keys);
    bool m_keys{true};
};

} // namespace tarvo::features::favourites
