/*
 * Turns the container's health, playlist list and active playlist into text keys and rows for the
 * view. The text getters compute their answer from the current health on each call, while the rows
 * are a stored copy rebuilt when the list or the active playlist changes. A recheck or a switch
 * starts a coroutine, and its effect on health or rows comes back through the watched cells, not
 * through a return value.
 */
#include "features/playlists/PlaylistLineState.h"

#include "state/app/RepositoryCells.h"
#include "state/app/UiContext.h"
#include "state/health/PlaylistHealth.h"

namespace tarvo::ui {

using state::PlaylistHealth;

PlaylistLineState::PlaylistLineState(QObject* parent) : PlaylistLineState(appContainer(), parent) {}

PlaylistLineState::PlaylistLineState(state::Container* container, QObject* parent)
    : QObject(parent), m_container(container) {
    watchCells();
    refreshPlaylists();
}

PlaylistLineState::~PlaylistLineState() = default;

void PlaylistLineState::watchCells() {
    if (!m_container) return;
    auto& c = *m_container;
    for (state::CellBase* cell : std::initializer_list<state::CellBase*>{&c.cell(state::playlistHealthProvider),
                                                                         &c.cell(state::playlistsProvider),
                                                                         &c.cell(state::activePlaylistProvider)}) {
        connect(cell, &state::CellBase::changed, this, &PlaylistLineState::changed);
    }
    connect(&c.cell(state::playlistsProvider), &state::CellBase::changed, this, &PlaylistLineState::refreshPlaylists);
    connect(&c.cell(state::activePlaylistProvider), &state::CellBase::changed, this,
            &PlaylistLineState::refreshPlaylists);
}

QString PlaylistLineState::health() const {
    if (!m_container) return QStringLiteral("ok");
    switch (m_container->read(state::playlistHealthProvider)) {
    case PlaylistHealth::Expired: return QStringLiteral("expired");
    case PlaylistHealth::Refused: return QStringLiteral("refused");
    case PlaylistHealth::Unreachable: return QStringLiteral("unreachable");
    case PlaylistHealth::Ok: break;
    }
    return QStringLiteral("ok");
}

// Both expired and ok end at the expired text, since only the other two states have texts of their
// own.
QString PlaylistLineState::titleKey() const {
    const QString h = health();
    if (h == u"unreachable") return QStringLiteral("playlist_unreachable_title");
    if (h == u"refused") return QStringLiteral("playlist_refused_title");
    return QStringLiteral("playlist_expired_empty_title");
}

QString PlaylistLineState::messageKey() const {
    const QString h = health();
    if (h == u"unreachable") return QStringLiteral("playlist_unreachable_msg");
    if (h == u"refused") return QStringLiteral("playlist_refused_msg");
    return QStringLiteral("playlist_expired_empty_msg");
}

// Stays empty until a recheck has finished, and goes empty again while the next one runs because
// recheck() clears m_rechecked.
QString PlaylistLineState::addendumKey() const {
    const QString h = health();
    if (!m_rechecked || h == u"unreachable" || h == u"refused") return {};
    return QStringLiteral("playlist_expired_still");
}

// Offered only for an unreachable line and only with at least two playlists, so there is another
// one to go to.
bool PlaylistLineState::canSwitch() const {
    if (!m_container || health() != u"unreachable") return false;
    const auto* list = m_container->read(state::playlistsProvider).value();
    return list && list->size() > 1;
}

void PlaylistLineState::refreshPlaylists() {
    std::vector<PlaylistChoiceRow> rows;
    const auto* list = m_container ? m_container->read(state::playlistsProvider).value() : nullptr;
    if (list) {
        // With no active playlist every row gets current false, and firstOther() then gives 0.
        const auto activeId = state::activePlaylistId(m_container->read(state::activePlaylistProvider));
        for (const auto& p : *list) rows.push_back({p.id, p.name, activeId && *activeId == p.id});
    }
    m_playlists.setRows(std::move(rows));
}

// For rows whose current flags are true, false, false this gives 1; a single active playlist, or
// an empty list, gives -1.
int PlaylistLineState::firstOther() const {
    const auto& rows = playlists();
    for (size_t i = 0; i < rows.size(); ++i)
        if (!rows[i].current) return static_cast<int>(i);
    return -1;
}

void PlaylistLineState::recheck() {
    if (m_checking || !m_container) return;
    // Both flags change before the coroutine starts, so the view shows the running check and drops
    // the earlier result at once.
    m_checking = true;
    m_rechecked = false;
    Q_EMIT changed();
    runRecheck();
}

QCoro::Task<> PlaylistLineState::runRecheck() {
    QPointer<PlaylistLineState> self(this);
    // A local copy of the pointer, because the member goes away with this object during the await
    // while the container may live on.
    QPointer<state::Container> container = m_container;
    auto asked = state::recheckPlaylistHealth(*container);
    co_await std::move(asked);
    if (container) {
        // The service is asked only when the account arrived in time; it is not waited for,
        // and it never throws (a failure is the neutral "unknown" status).
        const auto& account = container->read(state::activePlaylistAccountProvider);
        if (account.hasData()) {
            if (auto* service = container->read(state::playlistStatusServiceProvider)) {
                // The service is passed as a parameter, which is copied into the coroutine's
                // frame. A capture would live in the temporary lambda, which is destroyed at the
                // end of this statement while the coroutine may still be suspended.
                [](PlaylistStatusService* s) -> QCoro::Task<> {
                    auto status = s->playlistStatus(true);
                    (void)co_await std::move(status);
                }(service);
            }
        }
    }
    if (!self) co_return;
    m_checking = false;
    m_rechecked = true;
    Q_EMIT changed();
}

void PlaylistLineState::switchTo(const QString& playlistId) {
    if (!m_container) return;
    const auto activeId = state::activePlaylistId(m_container->read(state::activePlaylistProvider));
    if (activeId && *activeId == playlistId) return;
    const auto* list = m_container->read(state::playlistsProvider).value();
    // A null list counts as not containing the id, so nothing is activated.
    if (!list || std::none_of(list->begin(), list->end(), [&](const db::Playlist& p) { return p.id == playlistId; }))
        return;
    activate(playlistId);
}

// Takes the id by value so the coroutine owns it beyond the caller's reference. No member is used
// after the await, so there is no QPointer check here.
QCoro::Task<> PlaylistLineState::activate(QString playlistId) {
    auto repo = m_container->read(state::playlistRepositoryProvider);
    auto setting = repo->setActive(playlistId);
    co_await std::move(setting);
}

} // namespace tarvo::ui
