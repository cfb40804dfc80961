/*
 * Works out which playlist a selector shows and carries out a new choice. A choice either goes
 * into a scope cell, search or vod by m_scopeName, or makes a playlist active for the whole app;
 * m_scoped decides which for an ordinary playlist. The view passes a picked row through
 * resultFor() and gives the outcome to apply(). Changes return through the watched cells, whose
 * signal rebuilds the rows.
 */
#include "features/playlists/PlaylistSelectorState.h"

#include "widgets/playlists/PlaylistLooks.h"

#include "core/Preferences.h"
#include "core/utils/Log.h"
#include "state/app/RepositoryCells.h"
#include "state/app/UiContext.h"
#include "state/prefs/PrefHolders.h"
#include "state/scope/Scopes.h"

#include <algorithm>

namespace tarvo::ui {

// Keeps 16 free at both sides. With a screen 400 wide and an anchor at left 300, width 100, the
// width is raised to 220 and left is pulled back from 300 to 400 - 220 - 16 = 164.
QRectF selectorPopupGeometry(QRectF anchor, QSizeF screen) {
    const qreal W = screen.width();
    const qreal H = screen.height();
    const qreal maxWidth = std::max<qreal>(0, W - 32);
    // The minimum gives way on narrow screens, because std::clamp needs its low bound not above
    // the high one: at W 200 both bounds are 168.
    const qreal minWidth = std::min<qreal>(220, maxWidth);
    const qreal width = std::clamp<qreal>(anchor.width(), minWidth, maxWidth);
    const qreal left = std::max<qreal>(16, std::min<qreal>(anchor.left(), W - width - 16));
    const qreal top = anchor.bottom() + 4;
    // The bounds swap roles for a screen lower than 120: at H 100 they are 100 and 120, which
    // keeps them in order.
    const qreal height = std::clamp<qreal>(H - anchor.bottom() - 16, std::min<qreal>(120, H), std::max<qreal>(120, H));
    return {left, top, width, height};
}

namespace {
const std::vector<db::Playlist>& noPlaylists() {
    // A static empty list, so that playlistsOf() can return a reference even without a container
    // or a loaded list.
    static const std::vector<db::Playlist> none;
    return none;
}
const std::vector<db::Playlist>& playlistsOf(state::Container* c) {
    if (!c) return noPlaylists();
    const auto* list = c->read(state::playlistsProvider).value();
    return list ? *list : noPlaylists();
}
} // namespace

// ---- selector ----

PlaylistSelectorState::PlaylistSelectorState(QObject* parent) : PlaylistSelectorState(appContainer(), parent) {}

PlaylistSelectorState::PlaylistSelectorState(state::Container* container, QObject* parent)
    : QObject(parent), m_container(container) {
    // Everything the rows show changes with `changed`.
    connect(this, &PlaylistSelectorState::changed, this, &PlaylistSelectorState::refreshRows);
    watchCells();
    refreshRows();
}

void PlaylistSelectorState::watchCells() {
    if (!m_container) return;
    auto& c = *m_container;
    for (state::CellBase* cell : std::initializer_list<state::CellBase*>{
             &c.cell(state::playlistsProvider), &c.cell(state::activePlaylistProvider),
             &c.cell(state::searchScopeProvider), &c.cell(state::vodScopeProvider)}) {
        connect(cell, &state::CellBase::changed, this, &PlaylistSelectorState::changed);
    }
}

void PlaylistSelectorState::setScopeName(const QString& name) {
    if (name == m_scopeName) return;
    m_scopeName = name;
    Q_EMIT changed();
}

void PlaylistSelectorState::setScoped(bool on) {
    if (on == m_scoped) return;
    m_scoped = on;
    Q_EMIT changed();
}

std::optional<QString> PlaylistSelectorState::scope() const {
    if (!m_container) return std::nullopt;
    // Every name other than "vod", the empty one included, means the search scope.
    return m_scopeName == u"vod" ? m_container->read(state::vodScopeProvider)
                                 : m_container->read(state::searchScopeProvider);
}

void PlaylistSelectorState::setScope(std::optional<QString> value) {
    if (!m_container) return;
    if (m_scopeName == u"vod") m_container->set(state::vodScopeProvider, std::move(value));
    else m_container->set(state::searchScopeProvider, std::move(value));
}

// An unset scope compares unequal, so it does not count as all playlists.
bool PlaylistSelectorState::allMode() const { return scope() == state::kAllPlaylists; }

QString PlaylistSelectorState::shownId() const {
    if (!m_container || allMode()) return {};
    const auto s = scope();
    if (m_scoped && s) {
        const auto& list = playlistsOf(m_container);
        // Several rows with one id: the last one stands.
        const auto it = std::find_if(list.rbegin(), list.rend(), [&](const db::Playlist& p) { return p.id == *s; });
        if (it != list.rend()) return it->id;
    }
    // Reached when unscoped, when no scope is set, or when the scope names a playlist no longer in
    // the list.
    return state::activePlaylistId(m_container->read(state::activePlaylistProvider)).value_or(QString());
}

QString PlaylistSelectorState::shownName() const {
    const QString id = shownId();
    if (id.isEmpty()) return {};
    const auto& list = playlistsOf(m_container);
    const auto it = std::find_if(list.rbegin(), list.rend(), [&](const db::Playlist& p) { return p.id == id; });
    return it != list.rend() ? it->name : QString();
}

// Unscoped, a scope that names one playlist is ignored: with active "a" and scope "b" this gives
// "b" when scoped and "a" when not.
QString PlaylistSelectorState::currentValue() const {
    if (!m_container) return {};
    const auto s = scope();
    const QString active =
        state::activePlaylistId(m_container->read(state::activePlaylistProvider)).value_or(QString());
    if (m_scoped) return s ? *s : active;
    return s == state::kAllPlaylists ? state::kAllPlaylists : active;
}

void PlaylistSelectorState::refreshRows() {
    std::vector<PlaylistChoiceRow> rows;
    const QString current = currentValue();
    for (const auto& p : playlistsOf(m_container)) rows.push_back({p.id, p.name, p.id == current});
    m_rows.setRows(std::move(rows));
}

// An empty result means the row is already the current one, and apply() ignores it. The two
// special choices pass through even when chosen again.
QString PlaylistSelectorState::resultFor(const QString& rowId) const {
    if (rowId == state::kAllPlaylists || rowId == kAddPlaylistChoice) return rowId;
    return rowId == currentValue() ? QString() : rowId;
}

void PlaylistSelectorState::apply(const QString& value) {
    if (!m_container || value.isEmpty() || value == kAddPlaylistChoice) return;
    // All playlists is a scope value and not a playlist that could be activated, so it takes this
    // path even when unscoped.
    if (value == state::kAllPlaylists || m_scoped) {
        setScope(value);
        Q_EMIT applied();
        return;
    }
    activate(value);
}

QCoro::Task<> PlaylistSelectorState::activate(QString id) {
    // The await may outlive this object; the pointer is checked before the busy flag is touched
    // again.
    QPointer<PlaylistSelectorState> self(this);
    // The scope is cleared first, so a screen reading it falls back to the active playlist.
    setScope(std::nullopt);
    m_busy = true;
    Q_EMIT busyChanged();
    try {
        auto repo = m_container->read(state::playlistRepositoryProvider);
        auto setting = repo->setActive(id);
        co_await std::move(setting);
    } catch (const std::exception& e) {
        // The active playlist stays as it was; the chip keeps showing it.
        log::line(u"PLAYLIST_SELECT",
                  {{u"event", QStringLiteral("activate_failed")}, {u"error", QString::fromUtf8(e.what())}});
    }
    if (!self) co_return;
    m_busy = false;
    Q_EMIT busyChanged();
    // Also sent after a caught activation failure, so it marks the end of the attempt and not its
    // success.
    Q_EMIT applied();
}

} // namespace tarvo::ui
