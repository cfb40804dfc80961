#pragma once

// The settings root: the subtitles of its account, content and theme entries, the friends
// badge and the version line, following the cells they come from.

#include "state/cells/Cell.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace tarvo::features::settings {

class SettingsRootState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // The current profile's name; empty while there is none (the view shows the fallback key).
    Q_PROPERTY(QString profileName READ profileName NOTIFY changed)
    // The active playlist's name; empty while there is none.
    Q_PROPERTY(QString playlistName READ playlistName NOTIFY changed)
    Q_PROPERTY(int friendRequests READ friendRequests NOTIFY changed)
    Q_PROPERTY(QString themeName READ themeName NOTIFY themeChanged)
    Q_PROPERTY(QString versionName READ versionName CONSTANT)

public:
    explicit SettingsRootState(QObject* parent = nullptr);
    explicit SettingsRootState(state::Container* container, QObject* parent = nullptr);

    [[nodiscard]] QString profileName() const;
    [[nodiscard]] QString playlistName() const;
    [[nodiscard]] int friendRequests() const;
    [[nodiscard]] static QString themeName();
    [[nodiscard]] static QString versionName();
    // The linked-devices page.
    Q_INVOKABLE void openFriends();
    Q_INVOKABLE void openLinkedDevices();

Q_SIGNALS:
    void changed();
    void themeChanged();

private:
    QPointer<state::Container> m_container;
};

} // namespace tarvo::features::settings
