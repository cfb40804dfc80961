#include "widgets/playlists/PlaylistMarkModel.h"

#include "widgets/playlists/PlaylistLooks.h"

#include "core/Preferences.h"
#include "state/app/RepositoryCells.h"
#include "state/app/UiContext.h"
#include "state/prefs/PrefHolders.h"

namespace tarvo::ui {

namespace {
const std::vector<db::Playlist>& noMarkPlaylists() {
    static const std::vector<db::Playlist> none;
    return none;
}
const std::vector<db::Playlist>& markPlaylistsOf(state::Container* c) {
    if (!c) return noMarkPlaylists();
    const auto* list = c->read(state::playlistsProvider).value();
    return list ? *list : noMarkPlaylists();
}
// The container's preference store (tests give their own), else the process-wide one.
Preferences& markPrefsOf(state::Container* c) {
    if (c) {
        if (Preferences* p = c->read(state::preferencesProvider)) return *p;
    }
    return Preferences::instance();
}
bool isMarkStyleKey(const QString& key) {
    return key.startsWith(u"playlist_colour_") || key.startsWith(u"playlist_icon_");
}
} // namespace

PlaylistMarkModel::PlaylistMarkModel(QObject* parent) : PlaylistMarkModel(appContainer(), parent) {}

PlaylistMarkModel::PlaylistMarkModel(state::Container* container, QObject* parent)
    : QObject(parent), m_container(container) {
    if (m_container)
        connect(&m_container->cell(state::playlistsProvider), &state::CellBase::changed, this,
                &PlaylistMarkModel::changed);
    connect(&markPrefsOf(m_container), &Preferences::valueChanged, this, [this](const QString& key) {
        if (isMarkStyleKey(key)) Q_EMIT changed();
    });
}

void PlaylistMarkModel::setPlaylistId(const QString& id) {
    if (id == m_playlistId) return;
    m_playlistId = id;
    Q_EMIT changed();
}

int PlaylistMarkModel::colourIndex() const {
    if (empty()) return 0;
    return playlistColourIndex(m_playlistId.trimmed(), markPlaylistsOf(m_container), markPrefsOf(m_container));
}

QColor PlaylistMarkModel::colour() const { return playlistColour(colourIndex()); }

QString PlaylistMarkModel::icon() const {
    if (empty()) return {};
    return playlistIconName(m_playlistId.trimmed(), markPrefsOf(m_container)).value_or(QString());
}

} // namespace tarvo::ui
