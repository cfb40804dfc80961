#pragma once

// Whether the catalogue says that the VOD playlist's provider is down, and the words it uses.
// Judged again whenever the VOD scope, the VOD playlist id, the playlist list or the provider
// health revision changes, and only then: a down mark that runs out changes no revision, so the
// banner stays until the next change.

#include "data/database/Tables.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <optional>
#include <vector>

namespace tarvo::state {
class Container;
}

namespace tarvo::features::films {

// The playlist name the banner shows, or "" for no banner: none in the all-playlists scope,
// without a VOD playlist id (or an empty one), while that id is not marked down, or when the
// last playlist of the list with that id has no name (a list still loading counts as empty).
[[nodiscard]] QString providerDownName(bool scopeIsAll, const std::optional<QString>& vodPlaylistId,
                                       const std::vector<db::Playlist>* playlists, bool (*isDown)(const QString&));

class ProviderDownBannerState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool shown READ shown NOTIFY changed)
    Q_PROPERTY(QString text READ text NOTIFY changed)
public:
    // Over the app's container (made by QML).
    explicit ProviderDownBannerState(QObject* parent = nullptr);
    ProviderDownBannerState(state::Container* container, QObject* parent);

    [[nodiscard]] bool shown() const { return !m_name.isEmpty(); }
    // tr("provider_down_banner") with its first "{playlist}" replaced by the name.
    [[nodiscard]] QString text() const;

Q_SIGNALS:
    void changed();

private:
    void judge();

    state::Container* m_container;
    QString m_name;
};

} // namespace tarvo::features::films
