#pragma once

// The road by which every screen creates, renames and deletes a media group, adds an item to
// groups and manages the groups of one kind: each question is a dialog pushed on the root
// navigator, each change goes through the media groups repository, and a group that leaves
// under its old name is reported to the other devices. The app installs `seam()` over
// `state::mediaGroupDialogsProvider`.

#include "data/database/Tables.h"
#include "state/cells/Cell.h"
#include "state/groups/GroupDialogSeam.h"

#include <QObject>
#include <QQuickItem>

#include <QCoroTask>

#include <optional>

namespace tarvo::features::groups {

class AddToGroupSheetState;
class GroupDeleteConfirmState;
class GroupMembersState;
class GroupNamePromptState;
class MediaGroupsManageState;

class GroupDialogs : public QObject {
    Q_OBJECT

public:
    explicit GroupDialogs(state::Container& container, QObject* parent = nullptr);

    // The name prompt: the trimmed name after Save, none after Cancel, Back or an empty name.
    QCoro::Task<std::optional<QString>> promptName(QString titleKey, QString initial = {});
    QCoro::Task<std::optional<QString>> promptCreate(QString kind);
    // False when nothing was renamed: no new name, the same name, or a group that is gone.
    QCoro::Task<bool> rename(db::MediaGroup group);
    // True only after Delete.
    QCoro::Task<bool> confirmDelete(QString name);
    // False when the user kept the group or it was gone already.
    QCoro::Task<bool> remove(db::MediaGroup group);
    QCoro::Task<> addToGroup(state::GroupItemRef item);
    QCoro::Task<> manage(QString kind);
    // The members page of one group; completes when it is left.
    QCoro::Task<> members(QString groupId, QString groupName, QString kind);

    [[nodiscard]] state::MediaGroupDialogs seam();

Q_SIGNALS:
    // A dialog or page is up (tests reach its state through these).
    void promptShown(tarvo::features::groups::GroupNamePromptState* prompt, QQuickItem* page);
    void confirmShown(tarvo::features::groups::GroupDeleteConfirmState* confirm, QQuickItem* page);
    void sheetShown(tarvo::features::groups::AddToGroupSheetState* sheet, QQuickItem* page);
    void manageShown(tarvo::features::groups::MediaGroupsManageState* manage, QQuickItem* page);
    void membersShown(tarvo::features::groups::GroupMembersState* members, QQuickItem* page);

private:
    state::Container& m_container;
};

} // namespace tarvo::features::groups
