/*
 * Joins two sources into the tick rows: the groups of the item's kind, from a cell, and the ids of
 * the groups that hold the item, read once from the repository and then kept in a local set.
 * Either one arriving rebuilds the rows, and the sheet counts as loaded only when both are there.
 * A toggle writes to the repository first, then updates the set and rebuilds the rows. Creating a
 * group ends in the same path, as a toggle of a group that does not hold the item yet.
 */
#include "features/groups/AddToGroupSheetState.h"

#include "core/i18n/LocaleController.h"
#include "core/utils/Detached.h"
#include "core/utils/Log.h"
#include "data/domain/TitleMatch.h"
#include "features/groups/GroupDialogs.h"
#include "state/app/AppCells.h"
#include "state/app/RepositoryCells.h"
#include "state/groups/MediaGroupCells.h"

using namespace Qt::StringLiterals;

namespace tarvo::features::groups {

std::vector<state::RowRole<GroupTickRow>> GroupTickRow::roles() {
    return {{"groupId", &GroupTickRow::id}, {"name", &GroupTickRow::name}, {"ticked", &GroupTickRow::ticked}};
}

AddToGroupSheetState::AddToGroupSheetState(state::Container* container, GroupDialogs* dialogs, state::GroupItemRef item,
                                           QObject* parent)
    : QObject(parent), m_container(container), m_dialogs(dialogs), m_item(std::move(item)) {
    // Without a container nothing is connected or read: the title stays empty and the sheet never
    // counts as loaded.
    if (!m_container) return;
    auto& groups = m_container->cell(state::mediaGroupsProvider, m_item.contentType);
    connect(&groups, &state::CellBase::changed, this, &AddToGroupSheetState::refreshRows);
    auto& playlists = m_container->cell(state::playlistsProvider);
    connect(&playlists, &state::CellBase::changed, this, &AddToGroupSheetState::refreshTitle);
    connect(&i18n::LocaleController::instance(), &i18n::LocaleController::localeChanged, this,
            &AddToGroupSheetState::refreshTitle);
    refreshTitle();
    refreshRows();
    // Comes after the first refresh, which can already list the groups, all unticked; the ticks
    // follow when the read ends.
    runDetached(readMembership(), u"addToGroupMembership"_s);
}

// Joins the label, the item and its playlist with " · ". An id not found among the playlists shows
// as "?" and the id; while the playlists are still unknown that part is left out, and the cell's
// change signal brings it in later.
void AddToGroupSheetState::refreshTitle() {
    if (!m_container) return;
    // Films and series show their display title; a channel its name as the provider gives it.
    const QString shown = m_item.contentType == u"channel" ? m_item.name : displayTitle(m_item.name);
    QString title = i18n::trKey(u"add_to_group"_s) + u" · "_s + shown;
    const QString playlistId = m_item.playlistId.value_or(QString());
    if (const auto* playlists = m_container->cell(state::playlistsProvider).get().value()) {
        const auto it = std::find_if(playlists->begin(), playlists->end(),
                                     [&](const db::Playlist& p) { return p.id == playlistId; });
        title += it != playlists->end() ? u" · "_s + it->name : u" · ?"_s + playlistId;
    }
    // Any playlist change leads here, so the signal is kept for a title that really differs.
    if (title == m_title) return;
    m_title = title;
    Q_EMIT titleChanged();
}

// Ticks come from the local set, not from the groups themselves. With groups A and B and a set
// holding only B, the rows are A unticked and B ticked.
void AddToGroupSheetState::refreshRows() {
    if (!m_container) return;
    const auto* groups = m_container->cell(state::mediaGroupsProvider, m_item.contentType).get().value();
    std::vector<GroupTickRow> rows;
    if (groups)
        for (const auto& g : *groups) rows.push_back({g.id, g.name, m_memberOf.contains(g.id)});
    m_rows.setRows(std::move(rows));
    // Before the membership is read every row looks unticked, so having the groups alone is not
    // enough. An empty list of groups does count as loaded; a missing one does not.
    const bool loaded = groups != nullptr && m_membershipRead;
    if (loaded == m_loaded) return;
    m_loaded = loaded;
    Q_EMIT loadedChanged();
}

QCoro::Task<> AddToGroupSheetState::readMembership() {
    QPointer<AddToGroupSheetState> self(this);
    const QString contentId = m_item.contentId;
    const QString playlistId = m_item.playlistId.value_or(QString());
    auto repository = m_container->read(state::mediaGroupsRepositoryProvider);
    auto reading = repository->groupIdsForItem(contentId, playlistId);
    const QStringList ids = co_await std::move(reading);
    // The sheet may have been closed during the read; its members must not be touched then.
    if (!self) co_return;
    log::line(
        u"ADDTOGROUP",
        u"content=%1 playlist=%2 -> member of %3: %4"_s.arg(contentId, playlistId).arg(ids.size()).arg(ids.join(u',')));
    m_memberOf = QSet<QString>(ids.begin(), ids.end());
    m_membershipRead = true;
    refreshRows();
}

// The tick as shown decides the direction: a ticked row is taken out, an unticked one added. The
// id and the tick are passed by value, since the rows may be replaced while the task runs.
void AddToGroupSheetState::toggle(int index) {
    const auto& rows = m_rows.rows();
    if (index < 0 || index >= static_cast<int>(rows.size()) || !m_container) return;
    runDetached(runToggle(rows[static_cast<size_t>(index)].id, rows[static_cast<size_t>(index)].ticked),
                u"addToGroupToggle"_s);
}

// `member` is the state before the change. The set is altered only after the repository call has
// ended, so a call that throws leaves the tick as it was.
QCoro::Task<> AddToGroupSheetState::runToggle(QString groupId, bool member) {
    QPointer<AddToGroupSheetState> self(this);
    auto repository = m_container->read(state::mediaGroupsRepositoryProvider);
    const QString playlistId = m_item.playlistId.value_or(QString());
    if (member) {
        auto removing = repository->removeMember(groupId, m_item.contentId, playlistId);
        co_await std::move(removing);
        if (!self) co_return;
        m_memberOf.remove(groupId);
    } else {
        // The group row carries its own copy of the item's title, picture and other details; an
        // empty name is stored as no title.
        GroupMemberItem row{.groupId = groupId,
                            .contentId = m_item.contentId,
                            .playlistId = playlistId,
                            .isAdult = m_item.isAdult,
                            .title = m_item.name.isEmpty() ? std::nullopt : std::optional<QString>(m_item.name),
                            .imageUrl = m_item.poster,
                            .year = m_item.year,
                            .containerExt = m_item.containerExtension,
                            .categoryId = m_item.categoryId};
        auto adding = repository->addMember(std::move(row));
        co_await std::move(adding);
        if (!self) co_return;
        m_memberOf.insert(groupId);
    }
    // The rows are rebuilt before the signal, so a listener already sees the new tick.
    refreshRows();
    Q_EMIT changed();
}

void AddToGroupSheetState::newGroup() { runDetached(runNewGroup(), u"addToGroupNew"_s); }

QCoro::Task<> AddToGroupSheetState::runNewGroup() {
    if (!m_dialogs || !m_container) co_return;
    QPointer<AddToGroupSheetState> self(this);
    auto asking = m_dialogs->promptName(u"new_group"_s);
    const std::optional<QString> name = co_await std::move(asking);
    // The prompt can stay open for long, so the sheet and the container are checked again. No name
    // means the user gave up, and no group is made.
    if (!self || !name || !m_container) co_return;
    auto repository = m_container->read(state::mediaGroupsRepositoryProvider);
    auto creating = repository->createGroup(m_item.contentType, *name);
    const QString groupId = co_await std::move(creating);
    if (!self) co_return;
    // False means "not a member yet", so this adds the item. The id enters the set even if the
    // groups cell does not list the new group yet; its row is then ticked as soon as it appears.
    auto adding = runToggle(groupId, false);
    co_await std::move(adding);
}

} // namespace tarvo::features::groups
