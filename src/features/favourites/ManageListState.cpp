/*
 * Edits the favourites of one kind or the members of one group. Reloads and removals are steps on
 * the same chain as the saves, so each reads the store after the steps queued before it, and fresh
 * rows are fitted to the order on screen. Removing a row or changing its groups starts from a
 * shown index, waits for a dialog and then leaves a focus request in `m_focusAsk`, which
 * `placeFocus` uses up once the list is rebuilt.
 */
#include "features/favourites/ManageListState.h"

#include "core/i18n/LocaleController.h"
#include "core/utils/Detached.h"
#include "data/domain/AdultContent.h"
#include "data/domain/Reorder.h"
#include "state/adult/AdultCells.h"
#include "state/app/RepositoryCells.h"
#include "state/groups/GroupDialogSeam.h"
#include "state/playback/Favourites.h"
#include "widgets/manage/ManageKit.h"

using namespace Qt::StringLiterals;

namespace tarvo::features::favourites {

namespace {

std::shared_ptr<ListEditSession> manageSession(state::Container* container, const QString& kind,
                                               const std::optional<QString>& groupId) {
    auto s = std::make_shared<ListEditSession>();
    s->logTag = u"MANAGE"_s;
    s->kind = kind;
    s->favouriteType = kind;
    s->groupId = groupId.value_or(QString());
    s->key = EditKey::hub;
    // Without a container both repositories stay null; `reload` then returns early, the full list
    // is never filled, and a queued save ends before it needs a repository.
    if (container) {
        s->favourites = container->read(state::favouritesRepositoryProvider);
        s->groups = container->read(state::mediaGroupsRepositoryProvider);
    }
    return s;
}

} // namespace

ManageListState::ManageListState(state::Container* container, QString kind, std::optional<QString> groupId,
                                 std::optional<QString> groupName, QObject* parent)
    : ListEditorState(container, manageSession(container, kind, groupId), parent), m_groupName(std::move(groupName)) {
    // `start` may call this class's overrides, so it belongs in this constructor's body, after the
    // base class and the group name are set up.
    start();
    reload();
}

QString ManageListState::title() const {
    QString name;
    // The group's name comes first; without a group, a kind other than "movie" or "series" gets
    // the live TV label.
    if (isGroup()) name = m_groupName.value_or(QString());
    else if (m_session->kind == u"movie") name = i18n::trKey(u"movies"_s);
    else if (m_session->kind == u"series") name = i18n::trKey(u"series"_s);
    else name = i18n::trKey(u"live_tv"_s);
    return name + u" · "_s + i18n::trKey(u"manage"_s);
}

state::SeenListKey ManageListState::seenKey() const { return {m_session->kind, m_session->groupId, true}; }

void ManageListState::reload() {
    if (!m_session->favourites || !m_session->groups) return;
    QPointer<ManageListState> self(this);
    auto session = m_session;
    m_session->chain->append([session, self] { return reloadStep(session, self); },
                             [weak = std::weak_ptr(session)](const QString& error) {
                                 if (auto s = weak.lock()) s->logFailure(error);
                             });
}

QCoro::Task<> ManageListState::reloadStep(std::shared_ptr<ListEditSession> session, QPointer<ManageListState> self) {
    auto reading = readStored(session);
    QList<EditRow> fresh = co_await std::move(reading);
    if (!self) co_return;
    // Looked at after the read, so moves made meanwhile count: with B, A on screen and A, B, C
    // stored, the result is B, A, C. On the first load there is no order to keep and the stored
    // one stands.
    if (session->full) {
        QStringList keys;
        keys.reserve(session->full->size());
        for (const EditRow& row : *session->full) keys << row.hubKey();
        fresh = arrangeByKeys(fresh, keys, [](const EditRow& r) { return r.hubKey(); });
    }
    self->setFull(std::move(fresh));
    self->placeFocus();
}

void ManageListState::seenKeysChanged() { m_reloadLater.request(); }

// The rows can arrive before the first seen list; `placeFocus` in the reload step then returned
// without effect, and this call makes up for it.
void ManageListState::firstReady() { placeFocus(); }

void ManageListState::placeFocus() {
    if (!ready()) return;
    if (m_focusAsk) {
        const FocusAsk ask = *m_focusAsk;
        // Taken out before the signal goes out, so one request moves the focus only once.
        m_focusAsk.reset();
        const int n = shownCount();
        // An empty list has no row to aim at, and clamping to an upper bound of -1 would be
        // invalid. Otherwise, removing index 4 of five rows leaves n at 4 and the focus goes to
        // index 3.
        if (n == 0) Q_EMIT focusRequested(-1, u"back"_s, false);
        else Q_EMIT focusRequested(std::clamp(ask.index, 0, n - 1), ask.button, false);
        return;
    }
    Q_EMIT reseatWanted();
}

void ManageListState::remove(int shown) { runDetached(runRemove(shown), u"manageListRemove"_s); }
void ManageListState::addToGroups(int shown) { runDetached(runAddToGroups(shown), u"manageListGroups"_s); }

// Everything is passed by value and nothing is read from the page, so the step can finish after
// the page has been destroyed.
QCoro::Task<> ManageListState::removeStep(std::shared_ptr<ListEditSession> session, EditRow row,
                                          QPointer<state::Container> container) {
    // A group removal leaves the favourites as they are, so it ends here without touching any
    // favourite mark.
    if (session->isGroup()) {
        auto removing = session->groups->removeMember(session->groupId, row.contentId, row.playlistId);
        co_await std::move(removing);
        co_return;
    }
    auto removing = session->favourites->remove(row.contentId, session->kind, row.playlistId);
    co_await std::move(removing);
    // Favourite marks elsewhere read the store again.
    if (container)
        container->cell(state::isFavouriteProvider, state::FavouriteRef{session->kind, row.contentId, row.playlistId})
            .invalidate();
}

QCoro::Task<> ManageListState::runRemove(int shown) {
    if (shown < 0 || shown >= shownCount()) co_return;
    const EditRow* found = fullRow(shownRows()[size_t(shown)].rowKey);
    if (!found) co_return;
    // A copy, because a reload during the dialog replaces the list that `found` points into.
    const EditRow row = *found;
    const QString title = shownTitle(row);
    // Held before asking: the removal may end after the page has gone.
    auto session = m_session;
    QPointer<state::Container> container = m_container;
    QPointer<ManageListState> self(this);
    const QString body = isGroup() ? title + u"\n\n"_s + m_groupName.value_or(QString()) : title;
    auto asking = ui::askManageConfirm(i18n::trKey(isGroup() ? u"remove_from_group"_s : u"remove_from_favourites_q"_s),
                                       body, i18n::trKey(u"remove"_s), false);
    const bool yes = co_await std::move(asking);
    if (!self) co_return;
    if (yes) {
        // Keeps the old index, where the next row will have moved up; it waits here until the
        // reload queued below has rebuilt the list.
        m_focusAsk = FocusAsk{u"remove"_s, shown};
        session->chain->append([session, row, container] { return removeStep(session, row, container); },
                               [weak = std::weak_ptr(session)](const QString& error) {
                                   if (auto s = weak.lock()) s->logFailure(error);
                               });
        reload();
    }
    // Sent after a refusal as well, but not when the page went away during the question.
    Q_EMIT actionDone();
}

QCoro::Task<> ManageListState::runAddToGroups(int shown) {
    if (!m_container || shown < 0 || shown >= shownCount()) co_return;
    const QString key = shownRows()[size_t(shown)].rowKey;
    const EditRow* found = fullRow(key);
    if (!found) co_return;
    const EditRow row = *found;
    // Stands in for what the stored row lacks: the name falls back from stored title to seen title
    // to content id, while image and year fall back to the seen entry alone.
    const state::SeenEntry seen = m_seen ? m_seen->value(row.hubKey()) : state::SeenEntry{};
    state::GroupItemRef item;
    item.contentType = m_session->kind;
    item.contentId = row.contentId;
    item.playlistId = row.playlistId;
    item.name = row.title.value_or(QString());
    if (item.name.isEmpty()) item.name = seen.title;
    if (item.name.isEmpty()) item.name = row.contentId;
    item.poster = row.image ? row.image : seen.image;
    item.year = row.year ? row.year : seen.year;
    item.containerExtension = row.containerExt;
    item.categoryId = row.categoryId;
    QSet<QString> adultIds;
    if (const auto* ids = m_container->read(state::adultCategoryIdsProvider).value()) adultIds = *ids;
    // Uses the name settled above, so a row stored without a title is still judged by the seen
    // one.
    item.isAdult = isAdultRow(adultIds, row.categoryId, row.adult, item.name);
    QPointer<ManageListState> self(this);
    auto opening = m_container->read(state::mediaGroupDialogsProvider).addToGroup(std::move(item));
    co_await std::move(opening);
    if (!self) co_return;
    // Taken out of the group being edited: the row now in its place takes the focus.
    if (!shownIndexOf(key)) {
        // The row is already missing from the rebuilt list, so the focus is placed at once instead
        // of waiting for a reload as in `runRemove`.
        m_focusAsk = FocusAsk{u"groups"_s, shown};
        placeFocus();
    }
    Q_EMIT actionDone();
}

} // namespace tarvo::features::favourites
