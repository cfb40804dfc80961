/*
 * Keeps the groups of one kind as rows with member counts, and runs the actions on them through
 * the group dialogs. Changes of the group list, of a member count or of the language meet in one
 * queued refresh, which rebuilds the rows from m_stored. Each action runs detached, works on a
 * copy of its group and ends with actionDone() if the page still exists. The focus is remembered
 * as a group id and turned into a row on demand, so it survives reordering.
 */
#include "features/groups/MediaGroupsManageState.h"

#include "core/i18n/LocaleController.h"
#include "core/utils/Detached.h"
#include "features/groups/GroupDialogs.h"
#include "state/favourites/ManageLists.h"
#include "state/groups/MediaGroupCells.h"
#include "state/live/LiveListSeams.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace tarvo::features::groups {

std::vector<state::RowRole<ManagedGroupRow>> ManagedGroupRow::roles() {
    return {{"groupId", &ManagedGroupRow::id},
            {"name", &ManagedGroupRow::name},
            {"countText", &ManagedGroupRow::countText}};
}

MediaGroupsManageState::MediaGroupsManageState(state::Container* container, GroupDialogs* dialogs, QString kind,
                                               QObject* parent)
    : QObject(parent), m_container(container), m_dialogs(dialogs), m_kind(std::move(kind)) {
    if (!m_container) return;
    auto& cell = m_container->cell(state::mediaGroupsProvider, m_kind);
    connect(&cell, &state::CellBase::changed, this, &MediaGroupsManageState::scheduleRefresh);
    // The count texts are made here in the language of the moment.
    connect(&i18n::LocaleController::instance(), &i18n::LocaleController::localeChanged, this,
            &MediaGroupsManageState::scheduleRefresh);
    // The connections above report later changes only; what the cell holds already is read here.
    refresh();
}

void MediaGroupsManageState::scheduleRefresh() { m_refreshLater.request(); }

QString MediaGroupsManageState::titleKey() const {
    if (m_kind == u"movie") return u"movie_groups"_s;
    if (m_kind == u"series") return u"series_groups"_s;
    return u"live_favourite_groups"_s;
}

// For "movie" this gives "movie_groups_how", so each title key needs a partner with that ending.
QString MediaGroupsManageState::howKey() const { return titleKey() + u"_how"_s; }

QString MediaGroupsManageState::newKey() const {
    if (m_kind == u"movie") return u"new_movie_group"_s;
    if (m_kind == u"series") return u"new_series_group"_s;
    return u"new_live_group"_s;
}

void MediaGroupsManageState::refresh() {
    if (!m_container) return;
    const auto* stored = m_container->cell(state::mediaGroupsProvider, m_kind).get().value();
    // While the cell has no value, the last known groups stay, and the rows are still rebuilt from
    // them with fresh counts.
    if (stored) m_stored = *stored;
    std::vector<ManagedGroupRow> rows;
    rows.reserve(m_stored.size());
    for (const auto& g : m_stored) {
        // Each group's count cell is connected once in the life of this object. Without the set,
        // each refresh would add one more connection to the same cell.
        if (!m_followedCounts.contains(g.id)) {
            m_followedCounts.insert(g.id);
            connect(&m_container->cell(state::groupMemberCountProvider, g.id), &state::CellBase::changed, this,
                    &MediaGroupsManageState::scheduleRefresh);
        }
        // 0 while the count is not known yet.
        const int n = m_container->read(state::groupMemberCountProvider, g.id).value_or(0);
        rows.push_back({g.id, g.name, state::groupCountLabel(m_kind, n)});
    }
    m_groups.setRows(std::move(rows));
    // The row is derived from the position in m_stored, so it can move without a new focus id: a
    // group at row 3 is at row 2 once one above it has gone.
    Q_EMIT focusRowChanged();
    if (stored && !m_loaded) {
        m_loaded = true;
        Q_EMIT loadedChanged();
    }
}

// Gives -1 when no id is set and also when the group with that id has left the list.
int MediaGroupsManageState::focusRow() const {
    const auto it = std::find_if(m_stored.begin(), m_stored.end(),
                                 [&](const db::MediaGroup& g) { return !m_focusId.isEmpty() && g.id == m_focusId; });
    return it == m_stored.end() ? -1 : static_cast<int>(it - m_stored.begin());
}

void MediaGroupsManageState::setFocusId(QString id, QString button) {
    m_focusId = std::move(id);
    m_focusButton = std::move(button);
    Q_EMIT focusRowChanged();
}

// Returns a copy, which stays valid across a wait while refresh() replaces m_stored. Any index
// outside the list gives none, so runRemove() can ask for the neighbours at both ends.
std::optional<db::MediaGroup> MediaGroupsManageState::groupAt(int index) const {
    if (index < 0 || index >= static_cast<int>(m_stored.size())) return std::nullopt;
    return m_stored[static_cast<size_t>(index)];
}

void MediaGroupsManageState::open(int index) { runDetached(runOpen(index), u"manageGroupsOpen"_s); }

QCoro::Task<> MediaGroupsManageState::runOpen(int index) {
    const auto group = groupAt(index);
    if (!group || !m_dialogs) co_return;
    QPointer<MediaGroupsManageState> self(this);
    // Set before the wait, so the focus target is in place when the members page closes.
    setFocusId(group->id, u"open"_s);
    auto opening = m_dialogs->members(group->id, group->name, m_kind);
    co_await std::move(opening);
    if (self) Q_EMIT actionDone();
}

void MediaGroupsManageState::newGroup() { runDetached(runNew(), u"manageGroupsNew"_s); }
void MediaGroupsManageState::rename(int index) { runDetached(runRename(index), u"manageGroupsRename"_s); }
void MediaGroupsManageState::remove(int index) { runDetached(runRemove(index), u"manageGroupsDelete"_s); }

QCoro::Task<> MediaGroupsManageState::runNew() {
    if (!m_dialogs) co_return;
    QPointer<MediaGroupsManageState> self(this);
    auto creating = m_dialogs->promptCreate(m_kind);
    co_await std::move(creating);
    // The focus target is left as it was, whether or not a group was created.
    if (self) Q_EMIT actionDone();
}

QCoro::Task<> MediaGroupsManageState::runRename(int index) {
    const auto group = groupAt(index);
    if (!group || !m_dialogs) co_return;
    QPointer<MediaGroupsManageState> self(this);
    setFocusId(group->id, u"rename"_s);
    auto renaming = m_dialogs->rename(*group);
    co_await std::move(renaming);
    if (self) Q_EMIT actionDone();
}

QCoro::Task<> MediaGroupsManageState::runRemove(int index) {
    const auto group = groupAt(index);
    if (!group || !m_dialogs) co_return;
    QPointer<MediaGroupsManageState> self(this);
    // Afterwards the focus goes to the next group, else the previous one, else the new-group button.
    QString after;
    // Picked before the deletion, while the index still fits the list. With groups A, B and C,
    // removing B (index 1) picks C, and removing C (index 2) picks B; a lone group leaves the id
    // empty, which makes focusRow() -1.
    if (const auto next = groupAt(index + 1)) after = next->id;
    else if (const auto previous = groupAt(index - 1)) after = previous->id;
    auto deleting = m_dialogs->remove(*group);
    const bool deleted = co_await std::move(deleting);
    if (!self) co_return;
    // The id works before and after the list is refreshed: with B removed, C is found at row 2 at
    // first and at row 1 later. A group that was kept takes the focus back itself.
    setFocusId(deleted ? after : group->id, u"delete"_s);
    Q_EMIT actionDone();
}

} // namespace tarvo::features::groups
