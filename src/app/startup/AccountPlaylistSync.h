#pragma once

// Brings the account's playlists onto this device and publishes its own: one account sync when
// the program has its playlists, and again whenever a playlist of this device's own appears.

#include <QObject>
#include <QSet>
#include <QString>

namespace tarvo::state {
class Container;
}

namespace tarvo::app {

class AccountPlaylistSync : public QObject {
    Q_OBJECT
public:
    explicit AccountPlaylistSync(state::Container& container, QObject* parent = nullptr);
    void start();

private:
    void onPlaylists();

    state::Container& m_container;
    QSet<QString> m_ownSeen;
    bool m_running{false};
    bool m_again{false};
};

} // namespace tarvo::app
