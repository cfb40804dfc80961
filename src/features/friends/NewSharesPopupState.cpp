/*
 * Turns the cell of unseen shares of one kind into popup rows and runs the row actions on them. A
 * change of the cell or of the language, the callback of m_posters and the start and end of an
 * action all lead to rebuild(), which reads the cell anew and replaces m_items and m_rows
 * together. An action copies its share out of m_items and passes a coroutine to runBusy(), which
 * marks the share's id busy, awaits the coroutine and then invalidates the inbox. No action
 * removes a row itself: the row goes when the cell delivers a list without it.
 */
#include "features/friends/NewSharesPopupState.h"

#include "core/i18n/LocaleController.h"
#include "core/utils/Clock.h"
#include "core/utils/Detached.h"
#include "core/utils/Log.h"
#include "data/repositories/TarvonetRepository.h"
#include "features/friends/FriendsRules.h"
#include "state/app/AppCells.h"
#include "state/app/ServiceCells.h"
#include "state/friends/FriendsState.h"
#include "state/friends/ShareResolver.h"
#include "state/notifications/NotificationBadge.h"
#include "state/playback/Favourites.h"

using namespace Qt::StringLiterals;

namespace tarvo::features::friends {

namespace {
QDateTime popupNow() { return QDateTime::fromMSecsSinceEpoch(Clock::instance().nowMs(), Qt::UTC); }

// Copies what the toggle needs from whichever of the three types the match holds. Adult marking is
// taken from channels alone, the year from movies and series alone; fields not set here keep their
// defaults.
state::FavouriteToggle favouriteToggleOf(const state::LocalShareMatch& match, const QString& playlistId) {
    state::FavouriteToggle item;
    item.playlistId = playlistId;
    if (const auto* channel = std::get_if<LiveChannel>(&match)) {
        item.contentType = u"channel"_s;
        item.contentId = channel->streamId();
        item.title = channel->name();
        item.imageUrl = channel->icon();
        item.categoryId = channel->categoryId();
        item.isAdult = channel->isAdult();
    } else if (const auto* movie = std::get_if<Movie>(&match)) {
        item.contentType = u"movie"_s;
        item.contentId = movie->streamId();
        item.title = movie->name();
        item.imageUrl = movie->poster();
        item.categoryId = movie->categoryId();
        item.year = movie->year();
    } else if (const auto* series = std::get_if<Series>(&match)) {
        item.contentType = u"series"_s;
        item.contentId = series->seriesId();
        item.title = series->name();
        item.imageUrl = series->cover();
        item.categoryId = series->categoryId();
        item.year = series->year();
    }
    return item;
}
} // namespace

NewSharesPopupState::NewSharesPopupState(state::Container* container, QString kind, QObject* parent)
    : QObject(parent), m_container(container), m_kind(std::move(kind)), m_toast(this) {
    // Texts made here follow a change of language.
    connect(&i18n::LocaleController::instance(), &i18n::LocaleController::localeChanged, this,
            &NewSharesPopupState::rebuild);
    // Queued, so the rebuild runs from the event loop and not inside the cell's own change signal.
    if (m_container)
        connect(&m_container->cell(state::newSharesOfKindListProvider, m_kind), &state::CellBase::changed, this,
                &NewSharesPopupState::rebuild, Qt::QueuedConnection);
    rebuild();
}

QString NewSharesPopupState::heading() const { return newSharesHeading(static_cast<int>(m_items.size())); }

// Row numbers coming from the view index m_items, so both lists must be filled in the same order
// and in the same pass.
void NewSharesPopupState::rebuild() {
    m_items = m_container ? m_container->read(state::newSharesOfKindListProvider, m_kind) : QList<state::SharedItem>{};
    std::vector<ShareRow> rows;
    const QDateTime now = popupNow();
    for (const state::SharedItem& item : m_items) {
        rows.push_back(receivedShareRow(item, now));
        rows.back().logo = m_posters.artwork(m_container, item.kind, item.referenceId, item.title, item.logo);
        // The rows are made from scratch and receivedShareRow() leaves busy false, so the mark has
        // to be put back from m_busy.
        rows.back().busy = m_busy.contains(item.id);
    }
    m_rows.setRows(std::move(rows));
    Q_EMIT changed();
    // m_closeNoted lets one check wait at a time: two rebuilds of an empty list before it runs
    // give one emptied(), not two.
    if (m_items.isEmpty() && !m_closeNoted) {
        // After the current frame, so a view that is still being built has its route to close.
        m_closeNoted = true;
        Clock::instance().callLater(0, this, [this] {
            m_closeNoted = false;
            // Asked again because a share may have arrived since the check was scheduled; the
            // popup then stays open.
            if (m_items.isEmpty()) Q_EMIT emptied();
        });
    }
}

// Returns a copy, so a task can keep its share while rebuild() replaces m_items. A row outside the
// list gives nullopt.
std::optional<state::SharedItem> NewSharesPopupState::itemAt(int row) const {
    if (row < 0 || row >= m_items.size()) return std::nullopt;
    return m_items.at(row);
}

void NewSharesPopupState::accept(int row) { runDetached(acceptTask(row), u"new shares accept"_s); }
void NewSharesPopupState::favourite(int row) { runDetached(favouriteTask(row), u"new shares favourite"_s); }
void NewSharesPopupState::dismiss(int row) { runDetached(dismissTask(row), u"new shares dismiss"_s); }

// Busy is kept by share id and not by row, since rows can move while the action is awaited. The
// action is taken by value: its closure then lives in this coroutine's frame for as long as the
// coroutine it started reads its captures.
QCoro::Task<> NewSharesPopupState::runBusy(qint64 id, std::function<QCoro::Task<>()> action) {
    // A second action on the same share is dropped while the first one runs, whichever action it
    // is.
    if (m_busy.contains(id)) co_return;
    QPointer<NewSharesPopupState> self(this);
    m_busy.insert(id);
    rebuild();
    // Stays true when the action returns early, for example without a repository; only an
    // exception clears it.
    bool ok = true;
    try {
        auto running = action();
        co_await std::move(running);
    } catch (...) {
        // The exception ends here. The row becomes usable again, and the inbox is not fetched
        // anew.
        log::caught(u"newSharesAction");
        ok = false;
    }
    // The popup may have been destroyed during the await, and m_busy with it.
    if (!self) co_return;
    m_busy.remove(id);
    rebuild();
    // Seen or deleted shares leave the list once the inbox has been fetched again.
    if (ok && m_container) m_container->invalidate(state::shareInboxProvider);
}

// Marks this one share seen, without the same-title shares that sharesToAccept() would add.
QCoro::Task<> NewSharesPopupState::acceptTask(int row) {
    const auto share = itemAt(row);
    if (!share || !m_container) co_return;
    QPointer<state::Container> container = m_container;
    const qint64 id = share->id;
    // Captures the container and the id instead of this, so the marking does not depend on the
    // popup staying alive.
    auto running = runBusy(id, [container, id]() -> QCoro::Task<> {
        if (!container) co_return;
        const auto repository = container->read(state::tarvonetRepositoryProvider);
        if (!repository) co_return;
        auto marking = repository->markSharesSeen({id});
        co_await std::move(marking);
    });
    co_await std::move(running);
}

QCoro::Task<> NewSharesPopupState::favouriteOf(state::SharedItem share) {
    QPointer<NewSharesPopupState> self(this);
    QPointer<state::Container> container = m_container;
    if (!container) co_return;
    auto resolving = state::resolveSharedItemLocally(container, share);
    const std::optional<state::LocalShareMatch> match = co_await std::move(resolving);
    if (!container) co_return;
    // No active playlist becomes an empty id, which the next check treats like a share without a
    // match.
    const QString playlistId =
        state::activePlaylistId(container->read(state::activePlaylistProvider)).value_or(QString());
    // Leaves before the share is marked seen, so it remains among the unseen ones.
    if (!match || playlistId.isEmpty()) {
        if (self) m_toast.say(i18n::trKey(u"share_not_on_playlist"_s));
        co_return;
    }
    // A toggle: an item that already is a favourite stops being one.
    auto toggling = state::toggleFavourite(*container, favouriteToggleOf(*match, playlistId));
    (void)co_await std::move(toggling);
    if (!container) co_return;
    const auto repository = container->read(state::tarvonetRepositoryProvider);
    if (!repository) co_return;
    auto marking = repository->markSharesSeen({share.id});
    co_await std::move(marking);
}

QCoro::Task<> NewSharesPopupState::favouriteTask(int row) {
    const auto share = itemAt(row);
    if (!share) co_return;
    QPointer<NewSharesPopupState> self(this);
    const state::SharedItem item = *share;
    // Unlike the other two actions this one needs the popup itself, for its toast, hence the
    // guarded self and the copied item.
    auto running = runBusy(item.id, [self, item]() -> QCoro::Task<> {
        if (!self) co_return;
        auto favouriting = self->favouriteOf(item);
        co_await std::move(favouriting);
    });
    co_await std::move(running);
}

QCoro::Task<> NewSharesPopupState::dismissTask(int row) {
    const auto share = itemAt(row);
    if (!share || !m_container) co_return;
    QPointer<state::Container> container = m_container;
    const qint64 id = share->id;
    auto running = runBusy(id, [container, id]() -> QCoro::Task<> {
        if (!container) co_return;
        const auto repository = container->read(state::tarvonetRepositoryProvider);
        if (!repository) co_return;
        auto deleting = repository->deleteShare(id);
        co_await std::move(deleting);
        // Deleting a share may also change the sent list; the inbox is left to runBusy().
        if (container) container->invalidate(state::sentSharesProvider);
    });
    co_await std::move(running);
}

} // namespace tarvo::features::friends
