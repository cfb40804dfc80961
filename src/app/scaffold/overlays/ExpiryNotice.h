#pragma once

// The notice over the tabs when the active playlist's provider account has expired. Once
// dismissed it stays away for the rest of the run (the container's life).

#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace tarvo::state {
class Container;
}

namespace tarvo::app {

class ExpiryNotice : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("owned by ScaffoldOverlaysState")
    Q_PROPERTY(bool shown READ shown NOTIFY changed)
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(QString message READ message NOTIFY changed)
    Q_PROPERTY(QString confirmLabel READ confirmLabel NOTIFY changed)
public:
    ExpiryNotice(state::Container* container, QObject* parent = nullptr);

    [[nodiscard]] bool shown() const;
    [[nodiscard]] QString title() const;
    [[nodiscard]] QString message() const;
    // "Add a playlist" with fewer than two playlists, else "Switch playlist".
    [[nodiscard]] QString confirmLabel() const;

    // Re-reads the account and the playlists.
    Q_INVOKABLE void refresh() { Q_EMIT changed(); }
    // Later (and Back), the playlists button, and "Free Content" (demo mode on).
    Q_INVOKABLE void later();
    Q_INVOKABLE void confirm();
    Q_INVOKABLE void browseDemo();

Q_SIGNALS:
    void changed();

private:
    state::Container* m_container;
};

} // namespace tarvo::app
