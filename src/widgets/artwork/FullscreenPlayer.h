#pragma once

#include <QObject>
#include <QSet>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

namespace tarvo::ui {

// Whether a full-screen player is up, process-wide. Each player screen marks itself with a
// token of its own for its whole life; artworks and packaged backdrops read the flag to let go
// of their images on small devices while video plays. Several marks and unmarks in one turn of
// the event loop publish once, with the final value. Main thread only.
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
    // Publishes at once, whatever the tokens say (the views' own tests).
    void setActive(bool active);

    // `token` is the player's own object; a second enter with it changes nothing.
    Q_INVOKABLE void enter(const QObject* token);
    Q_INVOKABLE void exit(const QObject* token);
    // Drops every token (the main scaffold came back on top: no player is showing).
    Q_INVOKABLE void forceClear();
    [[nodiscard]] bool holds(const QObject* token) const { return m_tokens.contains(token); }
    [[nodiscard]] bool hidesImages() const;

Q_SIGNALS:
    void activeChanged();

private:
    explicit FullscreenPlayer(QObject* parent = nullptr);
    void schedulePublish();

    QSet<const QObject*> m_tokens;
    bool m_active{false};
    bool m_publishScheduled{false};
};

} // namespace tarvo::ui
