#pragma once

// Named groups of titles and channels for the current profile, and their members.

#include "data/repositories/SavedItemsRepository.h"

#include <optional>

namespace tarvo {

struct GroupMemberItem {
    QString groupId;
    QString contentId;
    QString playlistId;
    bool isAdult{false};
    std::optional<QString> title;
    std::optional<QString> imageUrl;
    std::optional<QString> year;
    std::optional<QString> containerExt;
    std::optional<QString> categoryId;
};

// What a rename or a deletion did. The household sync knows a group by its normalised name, so
// `retiredName` is the name the other devices should forget: none when no group was touched,
// when a rename only changed case, or when another group of the same kind still bears the name.
struct GroupEdit {
    bool found{false};
    QString contentType;
    std::optional<QString> retiredName;
};

class MediaGroupsRepository : SavedItemsRepository {
public:
    using SavedItemsRepository::SavedItemsRepository;

    // "grp_" + creation time in ms + "_" + the number of groups the profile already has of that type.
    [[nodiscard]] static QString groupId(qint64 createdAtMs, qsizetype existing);

    QCoro::Task<QString> createGroup(QString contentType, QString name);
    // Both work on the group with that id only; an id that names no group changes nothing and
    // answers `found` false.
    QCoro::Task<GroupEdit> rename(QString groupId, QString newName);
    QCoro::Task<GroupEdit> deleteGroup(QString groupId);
    QCoro::Task<> addMember(GroupMemberItem item);
    QCoro::Task<> removeMember(QString groupId, QString contentId, QString playlistId);
    QCoro::Task<db::AppDatabase::Watch<std::vector<db::MediaGroup>>> watchGroups(
        QString contentType, std::optional<QString> profileId = std::nullopt,
        db::AppDatabase::Listener<std::vector<db::MediaGroup>> listener = {});
    [[nodiscard]] db::AppDatabase::Watch<std::vector<db::MediaGroupMember>> watchMembers(
        QString groupId, db::AppDatabase::Listener<std::vector<db::MediaGroupMember>> listener = {});
    QCoro::Task<std::vector<db::MediaGroupMember>> orderedMembers(QString groupId);
    QCoro::Task<> saveGroupOrder(QStringList groupIds);
    QCoro::Task<> saveMemberOrder(std::vector<db::MediaGroupMember> ordered);
    QCoro::Task<QStringList> groupIdsForItem(QString contentId, QString playlistId);

private:
    // Whether another group of the same profile and kind bears the group's (normalised) name.
    QCoro::Task<bool> nameKeptByAnother(db::MediaGroup group);
};

} // namespace tarvo
