/*
 * Shows the channels of the current selection or search, and moves focus back to a row on request.
 * Setters, the debounced search and cell changes lead to rebuild(), which finds the list to watch,
 * settles the list state, refreshes the row marks and may schedule guide priming for part of the
 * rows. Row getters read the column's own fields when asked, so those fields must be set before
 * the rows are refreshed. Focus restoring runs as a single chain of timed tries, and work that
 * outlives a call checks that the column or container still exists.
 */
#include "features/live/LiveChannelColumn.h"

#include "core/i18n/LocaleController.h"
#include "core/utils/Clock.h"
#include "core/utils/Detached.h"
#include "core/utils/Log.h"
#include "features/live/LiveRecents.h"
#include "features/live/LiveScreenState.h"
#include "features/live/LiveSelectionList.h"
#include "features/live/LiveTexts.h"
#include "state/app/AppCells.h"
#include "state/app/PlaylistStyles.h"
#include "state/app/UiContext.h"
#include "state/categories/CategoryRails.h"
#include "state/favourites/FavouritesPagesSeam.h"
#include "state/groups/MediaGroupCells.h"
#include "state/health/PlaylistHealth.h"
#include "state/live/LiveCells.h"
#include "state/live/LiveListSeams.h"
#include "state/live/LiveSignals.h"
#include "state/live/RecentChannelCells.h"
#include "state/live/ScheduleCells.h"
#include "state/recordings/Recorder.h"
#include "widgets/playlists/PlaylistLooks.h"

#include <QHash>
#include <QTimer>

#include <utility>

namespace tarvo::ui {

namespace {

// Six tries, the first at once and the others 90 ms apart, so the last comes about 450 ms after
// the first.
constexpr int kFocusAttempts = 6;
constexpr int kFocusRetryMs = 90;

} // namespace

// The getters capture `this` and compute marks on demand; a changed mark reaches the view only
// when rebuild() names its role in refresh().
std::vector<state::SharedRowListModel<LiveChannel>::Role> LiveChannelColumn::rowRoles() {
    const auto mark = [this](const LiveChannel& ch) {
        return m_marks.value(ch.playlistId().value_or(QString()).trimmed());
    };
    return {{"identity", [](const LiveChannel& ch) { return QVariant(ch.identity()); }},
            {"streamId", [](const LiveChannel& ch) { return QVariant(ch.streamId()); }},
            {"name", [](const LiveChannel& ch) { return QVariant(ch.name()); }},
            {"selected",
             [this](const LiveChannel& ch) {
                 // Without the empty test, a column with nothing selected would depend on how an
                 // empty identity compares.
                 return QVariant(!m_selectedIdentity.isEmpty() && hasLiveIdentity(ch, m_selectedIdentity));
             }},
            {"contended", [this](const LiveChannel& ch) { return QVariant(contended(ch)); }},
            {"dotColour", [mark](const LiveChannel& ch) { return QVariant(mark(ch).first); }},
            {"dotIcon", [mark](const LiveChannel& ch) { return QVariant(mark(ch).second); }},
            {"archive", [](const LiveChannel& ch) { return QVariant(ch.tvArchive()); }},
            {"attribution", [this](const LiveChannel& ch) {
                 return QVariant(m_attributions.isEmpty() ? QString() : m_attributions.value(ch.streamId()).toString());
             }}};
}

bool LiveChannelColumn::contended(const LiveChannel& ch) const {
    if (m_running.isEmpty() || !alive()) return false;
    const QString pid = ch.playlistId().value_or(QString()).trimmed();
    // The line limit is looked up once for each playlist and kept until rebuild() clears the
    // cache, so a long list from one playlist costs a single read. With no recording running,
    // nothing is looked up.
    auto it = m_lineLimits.constFind(pid);
    if (it == m_lineLimits.constEnd())
        it = m_lineLimits.insert(pid, m_container->read(state::lineConnectionLimitProvider, pid));
    return contendedWith(ch, m_running, *it);
}

LiveChannelColumn::LiveChannelColumn(QObject* parent) : LiveChannelColumn(appContainer(), parent) {}

LiveChannelColumn::LiveChannelColumn(state::Container* container, QObject* parent)
    : QObject(parent), m_container(container), m_rows(rowRoles(), liveChannelKey) {
    if (!m_container) return;
    auto& c = *m_container;
    m_primer = [c = QPointer<state::Container>(m_container)](QList<LiveChannel> channels) -> QCoro::Task<int> {
        // A gone container reports 0 filled, which prime() takes as no reason to rebuild.
        if (!c) co_return 0;
        auto priming = state::primeGuide(*c, std::move(channels));
        const int filled = co_await std::move(priming);
        co_return filled;
    };
    // The starting pulse is remembered, so only later bumps restore focus.
    m_lastRestorePulse = c.read(state::liveRestoreChannelFocusProvider);
    connect(&c.cell(state::liveRestoreChannelFocusProvider), &state::CellBase::changed, this, [this] {
        if (!alive()) return;
        const int pulse = m_container->read(state::liveRestoreChannelFocusProvider);
        if (pulse == m_lastRestorePulse) return;
        m_lastRestorePulse = pulse;
        restoreFocus();
    });
    // These cells feed the playlist marks, the recording marks and the "expired" state. Queued
    // delivery keeps rebuild() out of the cells' own update.
    for (state::CellBase* cell : std::initializer_list<state::CellBase*>{
             &c.cell(state::activeRecordingsProvider), &c.cell(state::playlistsProvider),
             &c.cell(state::activePlaylistProvider), &c.cell(state::playlistColourOverridesProvider),
             &c.cell(state::playlistIconOverridesProvider), &c.cell(state::playlistUnusableProvider)})
        connect(cell, &state::CellBase::changed, this, &LiveChannelColumn::rebuild, Qt::QueuedConnection);
    // The search hint follows the language.
    connect(&i18n::LocaleController::instance(), &i18n::LocaleController::localeChanged, this,
            &LiveChannelColumn::changed);
    rebuild();
}

LiveChannelColumn::~LiveChannelColumn() {
    // Both the pending search and the focus retry hold callbacks into this object, so they are
    // stopped before its fields go.
    m_debouncer.dispose();
    cancelFocusRetry();
}

void LiveChannelColumn::cancelFocusRetry() {
    // 0 means no timer is pending. The handle is cleared as it is taken, so a second call does
    // nothing.
    if (m_focusRetry != 0) Clock::instance().cancel(std::exchange(m_focusRetry, 0));
}

void LiveChannelColumn::setSelection(const QString& id) {
    const std::optional<QString> next = id.isEmpty() ? std::nullopt : std::optional<QString>(id);
    if (next == m_selection) return;
    m_selection = next;
    rebuild();
}

void LiveChannelColumn::setLabel(const QString& label) {
    if (label == m_label) return;
    m_label = label;
    Q_EMIT changed();
}

void LiveChannelColumn::setSelectedIdentity(const QString& identity) {
    if (identity == m_selectedIdentity) return;
    m_selectedIdentity = identity;
    // The mark is drawn from m_selectedIdentity, and rebuild() is what makes the rows read
    // "selected" again.
    rebuild();
}

void LiveChannelColumn::setAttributions(const QVariantMap& map) {
    if (map == m_attributions) return;
    m_attributions = map;
    rebuild();
}

void LiveChannelColumn::setScreenState(LiveScreenState* screen) {
    if (screen == m_screen) return;
    m_screen = screen;
    Q_EMIT changed();
}

QString LiveChannelColumn::searchHint() const {
    if (!m_selection)
        return livesel::tr(QStringLiteral("search")) + u' ' + livesel::tr(QStringLiteral("all")) + u' ' +
               livesel::tr(QStringLiteral("live"));
    return livesel::tr(QStringLiteral("search")) + u' ' + m_label;
}

QString LiveChannelColumn::sectionLabel() const {
    // Only built-in selections, whose ids start with "__", get a heading; groups without that
    // prefix, pins and categories give an empty one.
    return m_selection && m_selection->startsWith(u"__") ? m_label.toUpper() : QString();
}

bool LiveChannelColumn::sharedBar() const {
    return m_selection == livesel::kSharedWithMe || m_selection == livesel::kSharedByMe;
}

LiveChannelColumn::Watched LiveChannelColumn::watchedList() const {
    auto& c = *m_container;
    // A search without a selection has a cell of its own for each query. The cell is returned
    // along with its value so that rebuild() can follow exactly what it read. The container must
    // be alive here.
    if (!m_query.isEmpty() && !m_selection)
        return {&c.cell(state::visibleLiveSearchProvider, m_query), c.read(state::visibleLiveSearchProvider, m_query)};
    SelectionChannels list = selectionChannels(c, m_selection);
    return {list.cell, std::move(list.value)};
}

// Tells whether rows kept during a reload belong to a playlist that is no longer active. Searches,
// built-in selections and pins are exempt, as they aren't tied to the active playlist. Only the
// first row is compared: rows stamped "a" while "b" is active give true, and an empty stamp on
// either side gives false.
bool LiveChannelColumn::otherPlaylistRows(const QList<LiveChannel>& rows) const {
    if (rows.isEmpty() || (!m_query.isEmpty() && !m_selection)) return false;
    if (m_selection && (m_selection->startsWith(u"__") || state::isPinnedSel(*m_selection))) return false;
    const QString first = rows.first().playlistId().value_or(QString()).trimmed();
    const QString active = state::activePlaylistStamp(m_container->read(state::activePlaylistProvider));
    return !first.isEmpty() && !active.isEmpty() && first != active;
}

void LiveChannelColumn::rebuild() {
    if (!alive()) return;
    auto& c = *m_container;
    Watched watched = watchedList();
    // A new selection or query can mean another cell. The old connection is dropped first, or
    // changes to a list no longer shown would go on causing rebuilds.
    if (watched.cell != m_listCell) {
        disconnect(m_listConnection);
        m_listCell = watched.cell;
        if (m_listCell)
            m_listConnection = connect(m_listCell, &state::CellBase::changed, this, &LiveChannelColumn::rebuild,
                                       Qt::QueuedConnection);
    }
    const auto& value = watched.value;
    std::optional<QList<LiveChannel>> list;
    // The order matters: an error wins over old rows, then fresh data, then rows kept from before
    // a reload. Old rows of another playlist fall through to "loading".
    if (value.hasError()) {
        m_listState = QStringLiteral("error");
    } else if (value.hasData() && value.data) {
        list = *value.data;
    } else if (value.data && !otherPlaylistRows(*value.data)) {
        list = *value.data; // a reload keeps the last rows on screen
    } else {
        m_listState = QStringLiteral("loading");
    }
    // With a selection the query narrows that list here; without one the search cell has already
    // applied it.
    if (list && !m_query.isEmpty() && m_selection) list = state::channelsNamed(*list, m_query);
    if (!list) {
        // m_shown is emptied along with the model, so a late tap or focus index finds no row.
        m_shown.clear();
        m_rows.setItems({});
        Q_EMIT changed();
        return;
    }
    m_shown = *list;
    if (m_shown.isEmpty()) {
        m_listState = QStringLiteral("empty");
        // Favourites are tested first, so an empty favourites list is reported as such even when
        // the playlist is unusable.
        if (m_selection == livesel::kFavourites) m_emptyKind = QStringLiteral("favourites");
        else if (c.read(state::playlistUnusableProvider)) m_emptyKind = QStringLiteral("expired");
        else m_emptyKind = QStringLiteral("channels");
    } else {
        m_listState = QStringLiteral("data");
    }

    // Playlist marks only with two or more playlists.
    m_marks.clear();
    const auto* playlists = c.read(state::playlistsProvider).value();
    if (playlists && playlists->size() > 1)
        for (const auto& p : *playlists) {
            const QString id = p.id.trimmed();
            // Stored under the trimmed id, because the row getters trim the channel's playlist id
            // before they look it up.
            m_marks.insert(id, {playlistColour(c.read(state::playlistColourIndexProvider, id)).name(),
                                playlistIconName(c.read(state::playlistIconProvider, id))});
        }
    m_running = c.read(state::activeRecordingsProvider);
    // Dropped so that contended() reads the limits afresh for this pass.
    m_lineLimits.clear();
    // Another list (a new selection or search) replaces the rows at once rather than being
    // matched to the old ones.
    const QString listKey = m_selection.value_or(QString()) + u'\n' + m_query;
    if (listKey != m_shownListKey) {
        m_shownListKey = listKey;
        m_rows.setItems({});
    }
    m_rows.setItems(m_shown);
    // The marks are read when a delegate asks: the rows it holds read them again.
    m_rows.refresh({"selected", "contended", "dotColour", "dotIcon", "attribution"});
    Q_EMIT changed();

    // Taken up after this pass, so the rows appear without waiting for guide data. A priming that
    // filled something rebuilds and comes through here again, which can start the next range.
    if (const auto range = nextPrimeRange(m_primed, m_selection, m_focusedIndex, int(m_shown.size()))) {
        const auto [start, end] = *range;
        afterFrame([this, start, end] { prime(start, end); });
    }
}

// `this` is the timer's context, so the call is dropped if the column is destroyed first.
void LiveChannelColumn::afterFrame(std::function<void()> fn) { QTimer::singleShot(0, this, std::move(fn)); }

void LiveChannelColumn::prime(int start, int end) {
    // The list may have shrunk since the range was chosen, so the end is checked against the
    // present rows.
    if (!alive() || !m_primer || end > m_shown.size()) return;
    QPointer<LiveChannelColumn> self(this);
    // The lambda captures nothing and takes everything as parameters: those are copied into the
    // coroutine frame, while captures would be lost with the closure at the first suspension.
    auto task = [](QPointer<LiveChannelColumn> self, GuidePrimer primer, QList<LiveChannel> part) -> QCoro::Task<> {
        int filled = 0;
        try {
            auto priming = primer(std::move(part));
            filled = co_await std::move(priming);
        } catch (...) {
            log::caught(u"liveColumnPrime");
        }
        // The column may have gone during the wait. Rebuilding only when something was filled also
        // keeps prime() and rebuild() from calling each other forever.
        if (filled > 0 && self && self->alive()) self->rebuild();
    };
    // The end is exclusive: 20 to 50 takes 30 rows, indexes 20 to 49.
    task(self, m_primer, m_shown.mid(start, end - start));
}

void LiveChannelColumn::searchTextChanged(const QString& text) {
    const QString next = text.trimmed().toLower();
    m_debouncer.run([this, next] {
        // Compared when the delay ends, not at each key, so text typed and taken back within it
        // causes no rebuild.
        if (!alive() || next == m_query) return;
        m_query = next;
        rebuild();
    });
}

void LiveChannelColumn::rowFocused(int index) {
    // Kept after focus is lost, since restoreFocus() falls back on it to choose a row.
    m_focusedIndex = index;
    m_rowHasFocus = true;
    if (m_screen && index >= 0 && index < m_shown.size()) m_screen->setBrowsedChannel(m_shown.at(index));
}

void LiveChannelColumn::rowFocusLost() {
    m_rowHasFocus = false;
    if (m_screen) m_screen->setBrowsedChannel(std::nullopt);
}

void LiveChannelColumn::tap(int index) {
    if (index < 0 || index >= m_shown.size() || !m_screen) return;
    // The whole shown list goes along with the index, so the index must refer to m_shown.
    m_screen->tapChannel(m_shown, index);
}

void LiveChannelColumn::reorderShown() {
    if (!alive()) return;
    const QString sel = selectionText();
    std::optional<QString> groupId;
    // A group passes its id and favourites pass none; other selections have no order to change and
    // return.
    if (state::isGroupSel(sel)) groupId = state::groupIdOf(sel);
    else if (sel != u"__favourites__") return;
    runDetached(m_container->read(state::favouritesPagesProvider).reorder(QStringLiteral("channel"), m_label, groupId),
                QStringLiteral("liveReorder"));
}

void LiveChannelColumn::clearRecents() {
    if (!alive()) return;
    auto run = [](QPointer<LiveChannelColumn> self, QPointer<state::Container> c) -> QCoro::Task<> {
        std::optional<int> removed;
        try {
            // The predicate lets the clearing ask whether this column still exists.
            auto clearing = clearLiveRecents(*c, [self] { return !self.isNull(); });
            removed = co_await std::move(clearing);
        } catch (...) {
            log::caught(u"liveClearRecents");
            if (self) Q_EMIT self->message(livesel::tr(QStringLiteral("something_went_wrong")));
            co_return;
        }
        // An empty result gives no message, while a failure has already reported itself above.
        if (self && removed) Q_EMIT self->message(livesel::trN(QStringLiteral("live_recents_removed_n"), *removed));
    };
    run(this, m_container);
}

void LiveChannelColumn::leftFromRow() {
    // LiveCategoryRail watches this pulse and answers it by asking for focus on its selected
    // entry.
    if (alive()) m_container->bump(state::liveRestoreCategoryFocusProvider);
}

void LiveChannelColumn::restoreFocus() {
    // A new restore takes over from the tries of the last one.
    cancelFocusRetry();
    auto& c = *m_container;
    const std::optional<QString> identity = c.read(state::restoreRowIdentityProvider);
    // The identity serves one restore only; left set, it would draw later restores to the same
    // row.
    if (identity) c.set(state::restoreRowIdentityProvider, std::optional<QString>{});
    if (m_shown.isEmpty()) {
        // -1 asks for focus without a row, as there is none to give it to.
        reassert(-1, 0);
        return;
    }
    m_restoreIndex = restoreTarget(m_shown, identity, m_focusedIndex);
    rebuild();
    // Reveal first and focus a turn later, so the view has a chance to create the row before it is
    // asked to focus it.
    Q_EMIT revealRow(m_restoreIndex);
    afterFrame([this] { reassert(m_restoreIndex, 0); });
}

void LiveChannelColumn::reassert(int index, int attempt) {
    // One chain of tries at a time: an older one left running would pull the focus back later.
    cancelFocusRetry();
    if (!alive() || attempt >= kFocusAttempts) return;
    // Cleared just before the signal, so that only an answer given during this emit ends the
    // chain.
    m_focusAttached = false;
    Q_EMIT focusWanted(index);
    if (m_focusAttached) return;
    m_focusRetry = Clock::instance().callLater(kFocusRetryMs, this, [this, index, attempt] {
        m_focusRetry = 0;
        if (!alive()) return;
        const bool stillEmpty = m_shown.isEmpty();
        // Stops when the list went from empty to filled or back: a chain begun with -1 must not
        // take focus once rows have arrived.
        if ((index < 0) != stillEmpty) return;
        // Reads m_restoreIndex again instead of reusing the index captured by the timer.
        reassert(index < 0 ? -1 : m_restoreIndex, attempt + 1);
    });
}

} // namespace tarvo::ui
