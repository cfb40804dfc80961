/*
 * Creates, renames, deletes, fills and orders a profile's groups of saved items, with the rows
 * themselves kept by the database object. An edit that takes a group's name or a member away
 * announces it to SyncSignal before the write, and edits of groups and members end with markUser
 * once the write is through. Whether a lost name is announced depends on nameKeptByAnother, which
 * compares names trimmed and in lower case. Reads that feed a decision therefore come first in
 * each method, while the old row is still there.
 */
#include "data/repositories/MediaGroupsRepository.h"

#include "core/utils/Clock.h"
#include "data/database/SyncSignal.h"
#include "data/repositories/SavedItemSnapshot.h"

#include <algorithm>

namespace tarvo {

namespace {
QString normalised(const QString& name) { return name.trimmed().toLower(); }
} // namespace

// Two groups already there and a time of 1700000000000 give "grp_1700000000000_2".
QString MediaGroupsRepository::groupId(qint64 createdAtMs, qsizetype existing) {
    return QStringLiteral("grp_%1_%2").arg(createdAtMs).arg(existing);
}

QCoro::Task<QString> MediaGroupsRepository::createGroup(QString contentType, QString name) {
    auto p = rowsProfile();
    const QString profile = co_await std::move(p);
    auto read = m_db.mediaGroupsFor(profile, contentType);
    const qsizetype n = static_cast<qsizetype>((co_await std::move(read)).size());
    qint64 now = Clock::instance().nowMs();
    QString id = groupId(now, n);
    // The count is per kind, so a group of another kind made in the same millisecond would get
    // the same id, and the write would replace it.
    for (;;) {
        auto taken = m_db.mediaGroupById(id);
        if (!co_await std::move(taken)) break;
        // The time moves on by a millisecond per round and is also what the row stores below, so
        // the id and the creation time keep agreeing.
        id = groupId(++now, n);
    }
    auto row = db::MediaGroupsCompanion::insert(id, profile, contentType, name.trimmed(), now);
    // The count that went into the id doubles as the position: the first group of a kind gets 0.
    row.position = static_cast<qint64>(n);
    auto write = m_db.upsertMediaGroup(row);
    co_await std::move(write);
    SyncSignal::markUser();
    co_return id;
}

// The group itself is left out by its id, not by its name, so the answer is right while its own
// row is still stored. With "News" asked about and another group called " news", the answer is
// true.
QCoro::Task<bool> MediaGroupsRepository::nameKeptByAnother(db::MediaGroup group) {
    auto read = m_db.mediaGroupsFor(group.profileId, group.contentType);
    const auto groups = co_await std::move(read);
    const QString name = normalised(group.name);
    co_return std::any_of(groups.begin(), groups.end(),
                          [&](const db::MediaGroup& g) { return g.id != group.id && normalised(g.name) == name; });
}

QCoro::Task<GroupEdit> MediaGroupsRepository::rename(QString groupId, QString newName) {
    auto read = m_db.mediaGroupById(groupId);
    const auto group = co_await std::move(read);
    if (!group) co_return GroupEdit{};
    GroupEdit edit{true, group->contentType, std::nullopt};
    // "News" to "news " is the same name once normalised, so nothing is retired, yet the new
    // spelling is still written below.
    if (normalised(group->name) != normalised(newName)) {
        auto kept = nameKeptByAnother(*group);
        // A namesake keeps the name alive: retiring it would take that group away on every device.
        if (!co_await std::move(kept)) {
            SyncSignal::userRemoving(SyncSignal::groupKey(group->profileId, group->contentType, group->name));
            edit.retiredName = group->name;
        }
    }
    // Only the name as read before this write can be announced as retired; afterwards the row
    // holds the new one.
    auto write = m_db.renameMediaGroup(groupId, newName.trimmed());
    co_await std::move(write);
    SyncSignal::markUser();
    co_return edit;
}

QCoro::Task<GroupEdit> MediaGroupsRepository::deleteGroup(QString groupId) {
    auto read = m_db.mediaGroupById(groupId);
    const auto group = co_await std::move(read);
    if (!group) co_return GroupEdit{};
    GroupEdit edit{true, group->contentType, std::nullopt};
    // A deletion always ends this group's use of the name, so unlike in a rename a namesake is the
    // only thing that holds the announcement back.
    auto kept = nameKeptByAnother(*group);
    if (!co_await std::move(kept)) {
        SyncSignal::userRemoving(SyncSignal::groupKey(group->profileId, group->contentType, group->name));
        edit.retiredName = group->name;
    }
    auto write = m_db.deleteMediaGroup(groupId);
    co_await std::move(write);
    SyncSignal::markUser();
    co_return edit;
}

QCoro::Task<> MediaGroupsRepository::addMember(GroupMemberItem item) {
    auto row = db::MediaGroupMembersCompanion::insert(item.groupId, item.contentId, item.playlistId,
                                                      Clock::instance().nowMs());
    writeSnapshot(row, item);
    auto write = m_db.addGroupMember(row);
    co_await std::move(write);
    SyncSignal::markUser();
}

QCoro::Task<> MediaGroupsRepository::removeMember(QString groupId, QString contentId, QString playlistId) {
    // The group is read for its kind and name, which the queued deletion below needs. When the
    // group is already gone, the member row is still removed but no deletion is queued.
    auto read = m_db.mediaGroupById(groupId);
    const auto group = co_await std::move(read);
    SyncSignal::userRemoving(SyncSignal::memberKey(groupId, contentId, playlistId));
    auto write = m_db.removeGroupMember(groupId, contentId, playlistId);
    co_await std::move(write);
    if (group) queueDeletion(contentId, group->contentType, QStringLiteral("group_member"), playlistId, group->name);
    SyncSignal::markUser();
}

QCoro::Task<db::AppDatabase::Watch<std::vector<db::MediaGroup>>> MediaGroupsRepository::watchGroups(
    QString contentType, std::optional<QString> profileId,
    db::AppDatabase::Listener<std::vector<db::MediaGroup>> listener) {
    // The profile has to be looked up before the watch can be opened, which makes this a
    // coroutine; watchMembers needs only the group id and answers directly.
    auto p = rowsProfile(std::move(profileId));
    const QString profile = co_await std::move(p);
    co_return m_db.watchMediaGroups(profile, contentType, std::move(listener));
}

db::AppDatabase::Watch<std::vector<db::MediaGroupMember>> MediaGroupsRepository::watchMembers(
    QString groupId, db::AppDatabase::Listener<std::vector<db::MediaGroupMember>> listener) {
    return m_db.watchGroupMembers(groupId, std::move(listener));
}

QCoro::Task<std::vector<db::MediaGroupMember>> MediaGroupsRepository::orderedMembers(QString groupId) {
    auto read = m_db.groupMembersFor(groupId);
    co_return co_await std::move(read);
}

QCoro::Task<> MediaGroupsRepository::saveGroupOrder(QStringList groupIds) {
    // An empty order writes nothing and does not count as a change by the user.
    if (groupIds.isEmpty()) co_return;
    auto write = m_db.writeMediaGroupPositions(groupIds);
    co_await std::move(write);
    SyncSignal::markUser();
}

QCoro::Task<> MediaGroupsRepository::saveMemberOrder(std::vector<db::MediaGroupMember> ordered) {
    auto write = m_db.writeGroupMemberPositions(std::move(ordered), true);
    co_await std::move(write);
}

QCoro::Task<QStringList> MediaGroupsRepository::groupIdsForItem(QString contentId, QString playlistId) {
    auto read = m_db.groupIdsForItem(contentId, playlistId);
    co_return co_await std::move(read);
}

} // namespace tarvo
