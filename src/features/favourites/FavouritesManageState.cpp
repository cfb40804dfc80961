/*
 * Builds the rows of a page that orders, renames, deletes and creates media groups, and runs those
 * actions. refresh() merges the groups the store delivers with m_pending, the orders the user made
 * that the store does not report yet, and refills both list models. Changes of the followed cells
 * or of the language queue another refresh(). moveGroup() updates m_pending and the rows first and
 * saves afterwards through m_chain, while the dialogs and pages run as detached coroutines that
 * may outlast this object and so check a QPointer after waiting.
 */
#include "features/favourites/FavouritesManageState.h"

#include "core/i18n/LocaleController.h"
#include "core/utils/Detached.h"
#include "core/utils/Log.h"
#include "data/domain/Reorder.h"
#include "features/favourites/KindPickerState.h"
#include "state/app/RepositoryCells.h"
#include "state/favourites/FavouritesPagesSeam.h"
#include "state/favourites/ManageLists.h"
#include "state/groups/GroupDialogSeam.h"
#include "state/groups/MediaGroupCells.h"
#include "state/live/LiveListSeams.h"
#include "state/recordings/RecordingCells.h"
#include "state/vod/VodTabSeams.h"

using namespace Qt::StringLiterals;

namespace tarvo::features::favourites {

// With a, b, c delivered and c, x, a pending, x is passed over as unknown, c and a come first and
// b is appended, which gives c, a, b. A group created after the move therefore still shows, at the
// end.
QStringList shownGroupOrder(const QStringList& delivered, const std::optional<QStringList>& pending) {
    if (!pending) return delivered;
    const QSet<QString> there(delivered.begin(), delivered.end());
    QStringList out;
    out.reserve(delivered.size());
    QSet<QString> named;
    for (const QString& id : *pending) {
        // Skipping repeats keeps each id to one row, which matters because groupId is the row key.
        if (!there.contains(id) || named.contains(id)) continue;
        named.insert(id);
        out << id;
    }
    for (const QString& id : delivered)
        if (!named.contains(id)) out << id;
    return out;
}

std::vector<state::RowRole<ManagedGroupLine>> ManagedGroupLine::roles() {
    return {{"groupId", &ManagedGroupLine::groupId}, {"kind", &ManagedGroupLine::kind},
            {"name", &ManagedGroupLine::name},       {"countText", &ManagedGroupLine::countText},
            {"heading", &ManagedGroupLine::heading}, {"canUp", &ManagedGroupLine::canUp},
            {"canDown", &ManagedGroupLine::canDown}};
}

std::vector<state::RowRole<FavouritesEntryLine>> FavouritesEntryLine::roles() {
    return {{"kind", &FavouritesEntryLine::kind},
            {"label", &FavouritesEntryLine::label},
            {"countText", &FavouritesEntryLine::countText}};
}

namespace {

QString headingKey(const QString& kind) {
    if (kind == u"movie") return u"movie_groups"_s;
    if (kind == u"series") return u"series_groups"_s;
    // Any kind other than movie and series falls through to live, as it does in entryKey() and in
    // the choice of member cell in refresh().
    return u"live_groups"_s;
}

QString entryKey(const QString& kind) {
    if (kind == u"movie") return u"movies"_s;
    if (kind == u"series") return u"series"_s;
    return u"live_tv"_s;
}

// Falls back to the data the cell still holds when value() gives nothing, so a known count need
// not vanish. No value at all is nullopt, which differs from an empty list's 0 and leaves the
// count text empty.
template <typename V>
std::optional<int> sizeOf(const V& value) {
    if (const auto* list = value.value()) return int(list->size());
    if (value.data) return int(value.data->size());
    return std::nullopt;
}

// The arguments are taken by value so that the coroutine frame owns them: the repository and the
// order stay alive until the save ends, even if the page is gone by then.
QCoro::Task<> saveGroupOrder(std::shared_ptr<MediaGroupsRepository> groups, QStringList order) {
    auto saving = groups->saveGroupOrder(std::move(order));
    co_await std::move(saving);
}

} // namespace

FavouritesManageState::FavouritesManageState(state::Container* container, QObject* parent)
    : QObject(parent), m_container(container) {
    // Read once and not followed, in line with the CONSTANT property it backs.
    if (m_container) m_canRecord = m_container->read(state::canRecordProvider);
    follow();
    refresh();
}

// Runs once, from the constructor, so these connections are made a single time. The member cells
// of single groups are followed in refresh(), where the group ids become known.
void FavouritesManageState::follow() {
    if (!m_container) return;
    for (const QString& kind : kManageKinds)
        connect(&m_container->cell(state::mediaGroupsProvider, kind), &state::CellBase::changed, this,
                &FavouritesManageState::scheduleRefresh);
    for (state::CellBase* cell : std::initializer_list<state::CellBase*>{
             &m_container->cell(state::favouriteChannelsProvider), &m_container->cell(state::favouriteMoviesProvider),
             &m_container->cell(state::favouriteSeriesProvider)})
        connect(cell, &state::CellBase::changed, this, &FavouritesManageState::scheduleRefresh);
    // Headings, entry names and counts are made here in the language of the moment.
    connect(&i18n::LocaleController::instance(), &i18n::LocaleController::localeChanged, this,
            &FavouritesManageState::scheduleRefresh);
}

void FavouritesManageState::scheduleRefresh() { m_refreshLater.request(); }

// Works on m_delivered, not on the container, so refresh() must store a kind's groups there before
// it calls this.
QStringList FavouritesManageState::shownIds(const QString& kind) const {
    QStringList delivered;
    for (const auto& g : m_delivered.value(kind)) delivered << g.id;
    const auto it = m_pending.constFind(kind);
    return shownGroupOrder(delivered, it == m_pending.constEnd() ? std::nullopt : std::optional(*it));
}

std::optional<QStringList> FavouritesManageState::pendingOrder(const QString& kind) const {
    const auto it = m_pending.constFind(kind);
    if (it == m_pending.constEnd()) return std::nullopt;
    return *it;
}

// Looks through all kinds and returns the first match, so it relies on a group id being unique
// across kinds. The result is a copy, which stays valid when a later refresh() replaces
// m_delivered.
std::optional<db::MediaGroup> FavouritesManageState::groupOf(const QString& groupId) const {
    for (auto it = m_delivered.constBegin(); it != m_delivered.constEnd(); ++it)
        for (const auto& g : *it)
            if (g.id == groupId) return g;
    return std::nullopt;
}

void FavouritesManageState::refresh() {
    if (!m_container) return;
    std::vector<ManagedGroupLine> lines;
    for (const QString& kind : kManageKinds) {
        // A list that has not loaded, or failed, shows the kind as having no groups.
        const auto* delivered = m_container->read(state::mediaGroupsProvider, kind).value();
        m_delivered[kind] = delivered ? *delivered : std::vector<db::MediaGroup>{};
        QStringList deliveredIds;
        for (const auto& g : m_delivered[kind]) deliveredIds << g.id;
        QStringList ids = shownIds(kind);
        // The store has caught up with the order the user made.
        if (m_pending.contains(kind) && ids == deliveredIds) m_pending.remove(kind);
        for (qsizetype i = 0; i < ids.size(); ++i) {
            const auto group = groupOf(ids[i]);
            if (!group) continue;
            ManagedGroupLine line;
            line.groupId = group->id;
            line.kind = kind;
            line.name = group->name;
            // No count yet shows as an ellipsis; the member cell followed below brings another
            // refresh() when it changes.
            const std::optional<int> n = state::visibleGroupItemCount(*m_container, kind, group->id);
            line.countText = n ? state::groupCountLabel(kind, *n) : u"…"_s;
            line.heading = i == 0 ? i18n::trKey(headingKey(kind)).toUpper() : QString();
            // The limits are per kind. Of three movie groups the first can only go down, the
            // second both ways and the third only up; a single group can do neither.
            line.canUp = i > 0;
            line.canDown = i + 1 < ids.size();
            lines.push_back(std::move(line));
            // refresh() runs many times, and connecting on each run would pile up connections to
            // the same cell. The set remembers which groups are already followed.
            if (!m_followedCounts.contains(group->id)) {
                m_followedCounts.insert(group->id);
                state::CellBase* cell = nullptr;
                if (kind == u"movie") cell = &m_container->cell(state::moviesInGroupProvider, group->id);
                else if (kind == u"series") cell = &m_container->cell(state::seriesInGroupProvider, group->id);
                else cell = &m_container->cell(state::channelsInGroupProvider, group->id);
                connect(cell, &state::CellBase::changed, this, &FavouritesManageState::scheduleRefresh);
            }
        }
    }
    // hasGroups() looks at the rows of m_groups, so the old answer has to be taken before
    // setRows() replaces them.
    const bool had = hasGroups();
    m_groups.setRows(std::move(lines));
    if (had != hasGroups()) Q_EMIT hasGroupsChanged();

    // The order must match kManageKinds (channel, movie, series), because the loop below pairs
    // counts and kinds by index.
    const std::optional<int> counts[] = {sizeOf(m_container->read(state::favouriteChannelsProvider)),
                                         sizeOf(m_container->read(state::favouriteMoviesProvider)),
                                         sizeOf(m_container->read(state::favouriteSeriesProvider))};
    std::vector<FavouritesEntryLine> entries;
    for (qsizetype i = 0; i < kManageKinds.size(); ++i) {
        const QString& kind = kManageKinds[i];
        entries.push_back(
            {kind, i18n::trKey(entryKey(kind)), counts[i] ? state::groupCountLabel(kind, *counts[i]) : QString()});
    }
    m_entries.setRows(std::move(entries));
}

void FavouritesManageState::moveGroup(const QString& groupId, int delta) {
    const auto group = groupOf(groupId);
    if (!group || !m_container) return;
    const QString kind = group->contentType;
    // Starts from the shown order, held moves included, so a second press made before the first
    // save has ended builds on the first move.
    const QStringList ids = shownIds(kind);
    const qsizetype p = ids.indexOf(groupId);
    if (p < 0) return;
    const QStringList next = moveBy(ids, p, qsizetype(delta));
    // A move that changes nothing stops here, with no save and no focus request.
    if (sameList(next, ids)) return;
    // Held before refresh() so that the rows move at once, without waiting for the store.
    m_pending[kind] = next;
    refresh();
    auto groups = m_container->read(state::mediaGroupsRepositoryProvider);
    // The closure owns the repository pointer and its own copy of the order and does not use this
    // object. Each save carries the whole order of the kind, so the chain must keep them in
    // sequence for the last move to win.
    m_chain->append([groups, order = QStringList(next)] { return saveGroupOrder(groups, order); },
                    [](const QString& error) { log::line(u"MANAGE", u"group order: "_s + error); });
    Q_EMIT focusRequested(groupId, delta < 0 ? u"up"_s : u"down"_s);
}

void FavouritesManageState::groupFocused(const QString& groupId) {
    if (m_focusedGroup == groupId) return;
    m_focusedGroup = groupId;
    Q_EMIT focusedGroupChanged();
}

void FavouritesManageState::groupLeft(const QString& groupId) {
    // When focus passes from one group to another, the new group may report first. The late report
    // of the old group must not clear the new one.
    if (m_focusedGroup != groupId) return;
    m_focusedGroup.clear();
    Q_EMIT focusedGroupChanged();
}

void FavouritesManageState::rename(const QString& groupId) { runDetached(runRename(groupId), u"manageRename"_s); }
void FavouritesManageState::remove(const QString& groupId) { runDetached(runRemove(groupId), u"manageDelete"_s); }
void FavouritesManageState::newGroup() { runDetached(runNewGroup(), u"manageNewGroup"_s); }

void FavouritesManageState::editItems(const QString& groupId) {
    const auto group = groupOf(groupId);
    if (!group) return;
    runDetached(runOpenList(group->contentType, group->id, group->name), u"manageEditItems"_s);
}

void FavouritesManageState::openList(const QString& kind) {
    // Without a group id the list editor gets the favourites of the kind.
    runDetached(runOpenList(kind, std::nullopt, std::nullopt), u"manageOpenList"_s);
}

void FavouritesManageState::openRecordings() {
    if (!m_container) return;
    // A false answer means that no recordings page was opened, and the notice is shown in its
    // place.
    if (m_container->read(state::favouritesPagesProvider).openRecordings()) return;
    m_notice = i18n::trKey(u"available_in_later_version"_s);
    Q_EMIT noticeChanged();
}

void FavouritesManageState::clearNotice() {
    if (m_notice.isEmpty()) return;
    m_notice.clear();
    Q_EMIT noticeChanged();
}

QCoro::Task<> FavouritesManageState::runOpenList(QString kind, std::optional<QString> groupId,
                                                 std::optional<QString> name) {
    if (!m_container) co_return;
    // The page can be destroyed while the editor is open; the pointer is then null and no signal
    // is sent.
    QPointer<FavouritesManageState> self(this);
    auto opening = m_container->read(state::favouritesPagesProvider).manageList(kind, groupId, name);
    co_await std::move(opening);
    if (self) Q_EMIT actionDone();
}

QCoro::Task<> FavouritesManageState::runRename(QString groupId) {
    // An id that is no longer delivered ends the action here, without actionDone().
    const auto group = groupOf(groupId);
    if (!group || !m_container) co_return;
    QPointer<FavouritesManageState> self(this);
    auto renaming = m_container->read(state::mediaGroupDialogsProvider).rename(*group);
    co_await std::move(renaming);
    if (self) Q_EMIT actionDone();
}

QCoro::Task<> FavouritesManageState::runRemove(QString groupId) {
    const auto group = groupOf(groupId);
    if (!group || !m_container) co_return;
    const QString kind = group->contentType;
    // The neighbours are worked out before the dialog opens, since the group may have left the
    // lists once it closes.
    const QStringList ids = shownIds(kind);
    const qsizetype p = ids.indexOf(groupId);
    // Afterwards: the next group's delete button, else (the only one) the new-group button,
    // else the previous group's.
    QString after;
    // With a, b, c shown, deleting b aims at c and deleting c aims at b. Deleting the only group
    // leaves the id empty, which stands for the new-group button.
    if (p + 1 < ids.size()) after = ids[p + 1];
    else if (ids.size() > 1 && p > 0) after = ids[p - 1];
    QPointer<FavouritesManageState> self(this);
    auto deleting = m_container->read(state::mediaGroupDialogsProvider).remove(*group);
    const bool deleted = co_await std::move(deleting);
    if (!self) co_return;
    if (deleted) {
        // The held order is looked up again after the wait, as a refresh() in between may have
        // dropped it. The row itself goes when the followed groups cell changes.
        if (auto it = m_pending.find(kind); it != m_pending.end()) it->removeAll(groupId);
        Q_EMIT focusRequested(after, u"delete"_s);
    } else {
        // The group is still there, so focus returns to the delete button it came from.
        Q_EMIT focusRequested(groupId, u"delete"_s);
    }
    Q_EMIT actionDone();
}

QCoro::Task<> FavouritesManageState::runNewGroup() {
    if (!m_container) co_return;
    QPointer<FavouritesManageState> self(this);
    auto asking = askGroupKind();
    const std::optional<QString> kind = co_await std::move(asking);
    if (!self) co_return;
    // Without a chosen kind nothing is created, yet actionDone() still follows.
    if (kind) {
        auto creating = m_container->read(state::mediaGroupDialogsProvider).promptCreate(*kind);
        co_await std::move(creating);
    }
    if (self) Q_EMIT actionDone();
}

} // namespace tarvo::features::favourites
