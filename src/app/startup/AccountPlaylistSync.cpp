/*
 * Starts an account sync when the playlists cell holds an id without the copy prefix that has not
 * been seen yet. Runs do not overlap: an id that turns up during one sets m_again, and the end of
 * that run starts one more.
 */
#include "app/startup/AccountPlaylistSync.h"

#include "core/utils/Log.h"
#include "state/app/AppCells.h"
#include "state/app/ServiceCells.h"
#include "state/cells/Cell.h"

#include <QPointer>

namespace tarvo::app {

namespace {

// The shared pointer keeps the repository alive across the await, and done runs only while the
// owner still exists.
QCoro::Task<> syncAccount(QPointer<AccountPlaylistSync> owner, std::shared_ptr<tarvonet::TarvonetRepository> service,
                          std::function<void()> done) {
    try {
        QCoro::Task<tarvonet::SyncResult> syncing = service->syncNow();
        co_await std::move(syncing);
    } catch (...) {
        // Out of reach or refused: the next new playlist, or the next start, tries again.
        log::caught(u"AccountPlaylistSync");
    }
    if (owner) done();
}

} // namespace

AccountPlaylistSync::AccountPlaylistSync(state::Container& container, QObject* parent)
    : QObject(parent), m_container(container) {}

void AccountPlaylistSync::start() {
    connect(
        &m_container.cell(state::playlistsProvider), &state::CellBase::changed, this, [this] { onPlaylists(); },
        Qt::QueuedConnection);
    // Covers playlists that were loaded before the connection was made.
    onPlaylists();
}

void AccountPlaylistSync::onPlaylists() {
    const auto* rows = m_container.read(state::playlistsProvider).value();
    if (!rows) return;
    bool fresh = false;
    for (const db::Playlist& p : *rows) {
        if (p.id.startsWith(tarvonet::kCopyPrefix) || m_ownSeen.contains(p.id)) continue;
        m_ownSeen.insert(p.id);
        fresh = true;
    }
    if (!fresh) return;
    if (m_running) {
        m_again = true;
        return;
    }
    // Set before the call, because the coroutine starts running at once.
    m_running = true;
    QPointer<AccountPlaylistSync> self(this);
    [[maybe_unused]] auto running = syncAccount(self, m_container.read(state::tarvonetRepositoryProvider), [self] {
        self->m_running = false;
        if (!std::exchange(self->m_again, false)) return;
        // Ids that arrived during the run are already in the set; without clearing it, onPlaylists
        // would find nothing fresh.
        self->m_ownSeen.clear();
        self->onPlaylists();
    });
}

} // namespace tarvo::app
