/*
 * Builds the shared editing session for the channel favourites or one group's members and queues
 * the first read on that session's work chain. The read hands its rows to the base editor through
 * `setFull`, and `firstReady` then picks the button that gets the focus. The queued step holds the
 * session itself but only a guarded pointer to the page, so it can finish after the page has
 * closed.
 */
#include "features/favourites/ReorderFavouritesState.h"

#include "core/i18n/LocaleController.h"
#include "state/app/RepositoryCells.h"

using namespace Qt::StringLiterals;

namespace tarvo::features::favourites {

namespace {

std::shared_ptr<ListEditSession> reorderSession(state::Container* container, const QString& kind,
                                                const std::optional<QString>& groupId) {
    auto s = std::make_shared<ListEditSession>();
    s->logTag = u"REORDER"_s;
    s->kind = kind;
    s->favouriteType = u"channel"_s;
    // No group is written as an empty id, and `seenKey` passes the same value on.
    s->groupId = groupId.value_or(QString());
    s->key = EditKey::row;
    if (container) {
        s->favourites = container->read(state::favouritesRepositoryProvider);
        s->groups = container->read(state::mediaGroupsRepositoryProvider);
    }
    return s;
}

} // namespace

ReorderFavouritesState::ReorderFavouritesState(state::Container* container, QString kind, QString listTitle,
                                               std::optional<QString> groupId, QObject* parent)
    : ListEditorState(container, reorderSession(container, kind, groupId), parent), m_listTitle(std::move(listTitle)) {
    start();
    // Without a container both repositories stay null, so no read is queued.
    if (!m_session->favourites || !m_session->groups) return;
    QPointer<ReorderFavouritesState> self(this);
    auto session = m_session;
    // The step owns the session while the error handler holds it weakly. The lock still succeeds
    // when the chain reports a failure, because the entry being run keeps the step, and with it
    // the session.
    m_session->chain->append([session, self] { return loadStep(session, self); },
                             [weak = std::weak_ptr(session)](const QString& error) {
                                 if (auto s = weak.lock()) s->logFailure(error);
                             });
}

QString ReorderFavouritesState::title() const { return i18n::trKey(u"reorder_favourites"_s) + u" · "_s + m_listTitle; }

state::SeenListKey ReorderFavouritesState::seenKey() const { return {m_session->kind, m_session->groupId, false}; }

QCoro::Task<> ReorderFavouritesState::loadStep(std::shared_ptr<ListEditSession> session,
                                               QPointer<ReorderFavouritesState> self) {
    auto reading = readStored(session);
    QList<EditRow> rows = co_await std::move(reading);
    // The page may have closed during the read; its rows are then dropped.
    if (self) self->setFull(std::move(rows));
}

void ReorderFavouritesState::firstReady() {
    const int n = shownCount();
    if (n == 0) return;
    const QString first = shownRows()[0].rowKey;
    // The first row has nothing above it, so "down" is its useful button, but a single row has
    // nothing below either. With three rows this passes false and focuses "down"; with one it
    // passes true and focuses "up".
    rowFocused(first, n < 2);
    Q_EMIT focusRequested(0, n >= 2 ? u"down"_s : u"up"_s, false);
}

} // namespace tarvo::features::favourites
