/*
 * Resolves a playlist id to a badge colour and icon name through two cells of the state container.
 * Setting the id moves the subscriptions to that id's cells. The getters keep no copy and read the
 * container on each call, so one `changed` signal covers all the properties. With a blank id or no
 * container, the colour index is 0 and the icon is empty.
 */
#include "widgets/playlists/PlaylistMarkModel.h"

#include "widgets/playlists/PlaylistLooks.h"

#include "state/app/PlaylistStyles.h"
#include "state/app/UiContext.h"

namespace tarvo::ui {

PlaylistMarkModel::PlaylistMarkModel(QObject* parent) : PlaylistMarkModel(appContainer(), parent) {}

PlaylistMarkModel::PlaylistMarkModel(state::Container* container, QObject* parent)
    : QObject(parent), m_container(container) {}

void PlaylistMarkModel::setPlaylistId(const QString& id) {
    if (id == m_playlistId) return;
    m_playlistId = id;
    follow();
    Q_EMIT changed();
}

void PlaylistMarkModel::follow() {
    // Old connections go before the early return, so a blank id ends up following nothing.
    for (const auto& c : m_following) disconnect(c);
    m_following.clear();
    if (!m_container || empty()) return;
    auto& colour = m_container->cell(state::playlistColourIndexProvider, m_playlistId);
    auto& icon = m_container->cell(state::playlistIconProvider, m_playlistId);
    // A cell tells its watchers once per change and only after it was read: read both again so
    // the next change is heard too.
    auto rearm = [this, &colour, &icon] {
        (void)colour.get();
        (void)icon.get();
    };
    rearm();
    for (auto* cell : {static_cast<state::CellBase*>(&colour), static_cast<state::CellBase*>(&icon)})
        m_following << connect(cell, &state::CellBase::changed, this, [this, rearm] {
            // Rearmed before the signal, so a change made by a handler is heard too.
            rearm();
            Q_EMIT changed();
        });
}

int PlaylistMarkModel::colourIndex() const {
    if (empty() || !m_container) return 0;
    return m_container->read(state::playlistColourIndexProvider, m_playlistId);
}

QColor PlaylistMarkModel::colour() const { return playlistColour(colourIndex()); }

QString PlaylistMarkModel::icon() const {
    if (empty() || !m_container) return {};
    return playlistIconName(m_container->read(state::playlistIconProvider, m_playlistId));
}

} // namespace tarvo::ui
