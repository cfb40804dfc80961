#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

namespace tarvo::ui {

// Whether a full-screen player is up, process-wide. The player screen sets it; artworks and
// packaged backdrops read it to let go of their images on small devices while video plays.
class FullscreenPlayer : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(bool active READ active WRITE setActive NOTIFY activeChanged)
    // True while the flag is up on a device known to have under 3200 MB of memory.
    Q_PROPERTY(bool hidesImages READ hidesImages NOTIFY activeChanged)
public:
    static FullscreenPlayer& instance();
    static FullscreenPlayer* create(QQmlEngine* qml, QJSEngine* js);

    [[nodiscard]] bool active() const { return m_active; }
    void setActive(bool active);
    [[nodiscard]] bool hidesImages() const;

Q_SIGNALS:
    void activeChanged();

private:
    explicit FullscreenPlayer(QObject* parent = nullptr);
    bool m_active{false};
};

} // namespace tarvo::ui
