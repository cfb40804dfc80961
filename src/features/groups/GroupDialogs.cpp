/*
 * Opens the media-group dialogs and pages and turns each into a task that ends when its page has
 * gone. Every opener follows the same order: make the state object, push the page with it, hand
 * its ownership to the page, announce it, then wait. Answers are copied out when the dialog
 * signals its end, since the state is deleted along with the page. The creating, renaming and
 * deleting tasks ask first and then write through the repository. The seam at the end offers these
 * tasks to other code as plain functions.
 */
#include "features/groups/GroupDialogs.h"

#include "core/utils/Log.h"
#include "features/groups/AddToGroupSheetState.h"
#include "features/groups/GroupDialogStates.h"
#include "features/groups/GroupMembersState.h"
#include "features/groups/MediaGroupsManageState.h"
#include "state/app/RepositoryCells.h"
#include "widgets/navigation/PageGone.h"
#include "widgets/navigation/PagePush.h"

#include <QPointer>

#include <memory>

using namespace Qt::StringLiterals;

namespace tarvo::features::groups {

namespace {

// Builds the request from the type name alone: "GroupNamePrompt" gives
// "qrc:/groups/GroupNamePromptRoute.qml". The state reaches the page under `property`, so that
// name must match the one the route file declares.
ui::PageRequest groupsPage(const QString& type, const QString& property, QObject* state, bool dialog) {
    return {u"TarvoTV.Groups"_s,
            type,
            u"qrc:/groups/"_s + type + u"Route.qml"_s,
            {{property, QVariant::fromValue(state)}},
            dialog};
}

} // namespace

// The container is held by reference and must outlive this object.
GroupDialogs::GroupDialogs(state::Container& container, QObject* parent) : QObject(parent), m_container(container) {}

// Gives the name, or none when there is no root page engine, the page could not be pushed, or the
// page went without a Save.
QCoro::Task<std::optional<QString>> GroupDialogs::promptName(QString titleKey, QString initial) {
    if (!ui::rootPageEngine()) co_return std::nullopt;
    // The state goes with the page (its last bindings may outlive the wait); the answer is copied out.
    auto* prompt = new GroupNamePromptState(std::move(titleKey), std::move(initial));
    // Shared by the slot and this coroutine, so it is still readable after the prompt has been
    // deleted. It stays none if the page closes without an answer.
    auto answer = std::make_shared<std::optional<QString>>();
    connect(prompt, &GroupNamePromptState::finished, prompt, [prompt, answer] { *answer = prompt->answer(); });
    QPointer<QQuickItem> page = ui::pushRootPage(groupsPage(u"GroupNamePrompt"_s, u"prompt"_s, prompt, true),
                                                 u"GROUPS"_s);
    // The prompt has no parent until the page exists, so a failed push has to delete it here.
    if (!page) {
        prompt->deleteLater();
        co_return std::nullopt;
    }
    // From here on the page owns the prompt and deletes it with itself.
    prompt->setParent(page);
    Q_EMIT promptShown(prompt, page);
    auto waiting = ui::pageGone(page, this);
    co_await std::move(waiting);
    co_return *answer;
}

// Gives the new group's id. A cancelled prompt and a failed creation both give none; only the
// failure is logged.
QCoro::Task<std::optional<QString>> GroupDialogs::promptCreate(QString kind) {
    auto asking = promptName(u"new_group"_s);
    const std::optional<QString> name = co_await std::move(asking);
    if (!name) co_return std::nullopt;
    try {
        auto creating = m_container.read(state::mediaGroupsRepositoryProvider)->createGroup(kind, *name);
        co_return co_await std::move(creating);
    } catch (...) {
        log::caught(u"groupCreate");
        co_return std::nullopt;
    }
}

// True only when the repository found the group. Cancelling, entering the same name and a failed
// write all give false, and the first two never reach the repository.
QCoro::Task<bool> GroupDialogs::rename(db::MediaGroup group) {
    auto asking = promptName(u"rename"_s, group.name);
    const auto name = renameAnswer(co_await std::move(asking), group.name);
    if (!name) co_return false;
    try {
        auto renaming = m_container.read(state::mediaGroupsRepositoryProvider)->rename(group.id, *name);
        const GroupEdit edit = co_await std::move(renaming);
        // Sent only after the rename has been stored, and only when the edit reports a retired
        // name.
        if (edit.retiredName) state::sendGroupRemoval(m_container, edit.contentType, *edit.retiredName);
        co_return edit.found;
    } catch (...) {
        log::caught(u"groupRename");
        co_return false;
    }
}

// Works like promptName, but the answer starts as false, so closing the page in any other way than
// Delete means no.
QCoro::Task<bool> GroupDialogs::confirmDelete(QString name) {
    if (!ui::rootPageEngine()) co_return false;
    auto* confirm = new GroupDeleteConfirmState(std::move(name));
    auto confirmed = std::make_shared<bool>(false);
    connect(confirm, &GroupDeleteConfirmState::finished, confirm,
            [confirm, confirmed] { *confirmed = confirm->confirmed(); });
    QPointer<QQuickItem> page = ui::pushRootPage(groupsPage(u"GroupDeleteDialog"_s, u"confirm"_s, confirm, true),
                                                 u"GROUPS"_s);
    if (!page) {
        confirm->deleteLater();
        co_return false;
    }
    confirm->setParent(page);
    Q_EMIT confirmShown(confirm, page);
    auto waiting = ui::pageGone(page, this);
    co_await std::move(waiting);
    co_return *confirmed;
}

// Nothing is deleted before the user confirms. As with a rename, a retired name is sent on after
// the write, and false covers a refusal, a group not found and a failure.
QCoro::Task<bool> GroupDialogs::remove(db::MediaGroup group) {
    auto asking = confirmDelete(group.name);
    if (!co_await std::move(asking)) co_return false;
    try {
        auto deleting = m_container.read(state::mediaGroupsRepositoryProvider)->deleteGroup(group.id);
        const GroupEdit edit = co_await std::move(deleting);
        if (edit.retiredName) state::sendGroupRemoval(m_container, edit.contentType, *edit.retiredName);
        co_return edit.found;
    } catch (...) {
        log::caught(u"groupDelete");
        co_return false;
    }
}

// Has no result, because the sheet stores each change itself while it is open. It is given this
// object so that its new-group row can ask for a name through promptName.
QCoro::Task<> GroupDialogs::addToGroup(state::GroupItemRef item) {
    if (!ui::rootPageEngine()) co_return;
    auto* sheet = new AddToGroupSheetState(&m_container, this, std::move(item));
    QPointer<QQuickItem> page = ui::pushRootPage(groupsPage(u"AddToGroupSheet"_s, u"sheet"_s, sheet, true),
                                                 u"GROUPS"_s);
    if (!page) {
        sheet->deleteLater();
        co_return;
    }
    sheet->setParent(page);
    Q_EMIT sheetShown(sheet, page);
    auto waiting = ui::pageGone(page, this);
    co_await std::move(waiting);
}

// Pushed as a full page and not as a dialog, hence the false in the request. The screen gets this
// object too, for the dialogs it opens.
QCoro::Task<> GroupDialogs::manage(QString kind) {
    if (!ui::rootPageEngine()) co_return;
    auto* screen = new MediaGroupsManageState(&m_container, this, std::move(kind));
    QPointer<QQuickItem> page = ui::pushRootPage(groupsPage(u"MediaGroupsManageScreen"_s, u"manage"_s, screen, false),
                                                 u"GROUPS"_s);
    if (!page) {
        screen->deleteLater();
        co_return;
    }
    screen->setParent(page);
    Q_EMIT manageShown(screen, page);
    auto waiting = ui::pageGone(page, this);
    co_await std::move(waiting);
}

// The members screen gets the group's id, name and kind but not this object, unlike the sheet and
// the manage screen.
QCoro::Task<> GroupDialogs::members(QString groupId, QString groupName, QString kind) {
    if (!ui::rootPageEngine()) co_return;
    auto* screen = new GroupMembersState(&m_container, std::move(groupId), std::move(groupName), std::move(kind));
    QPointer<QQuickItem> page = ui::pushRootPage(groupsPage(u"GroupMembersScreen"_s, u"members"_s, screen, false),
                                                 u"GROUPS"_s);
    if (!page) {
        screen->deleteLater();
        co_return;
    }
    screen->setParent(page);
    Q_EMIT membersShown(screen, page);
    auto waiting = ui::pageGone(page, this);
    co_await std::move(waiting);
}

namespace {
// Coroutines of their own, so nothing they use lives in a lambda's captures.
QCoro::Task<std::optional<QString>> createVia(QPointer<GroupDialogs> self, QString kind) {
    // Checked when the call starts: once the dialogs object has gone, the caller gets the same
    // answer as after a cancel.
    if (!self) co_return std::nullopt;
    auto running = self->promptCreate(std::move(kind));
    co_return co_await std::move(running);
}
QCoro::Task<bool> renameVia(QPointer<GroupDialogs> self, db::MediaGroup group) {
    if (!self) co_return false;
    auto running = self->rename(std::move(group));
    co_return co_await std::move(running);
}
QCoro::Task<bool> removeVia(QPointer<GroupDialogs> self, db::MediaGroup group) {
    if (!self) co_return false;
    auto running = self->remove(std::move(group));
    co_return co_await std::move(running);
}
QCoro::Task<> addVia(QPointer<GroupDialogs> self, state::GroupItemRef item) {
    if (!self) co_return;
    auto running = self->addToGroup(std::move(item));
    co_await std::move(running);
}
QCoro::Task<> manageVia(QPointer<GroupDialogs> self, QString kind) {
    if (!self) co_return;
    auto running = self->manage(std::move(kind));
    co_await std::move(running);
}
} // namespace

// Each function holds a guarded pointer, so the returned set may outlive this object; calls made
// after that end at once with none, false or nothing. The lambdas only forward: a coroutine
// written as a lambda would read its captures from the closure, which may be destroyed while it
// waits.
state::MediaGroupDialogs GroupDialogs::seam() {
    QPointer<GroupDialogs> self(this);
    state::MediaGroupDialogs dialogs;
    dialogs.promptCreate = [self](QString kind) { return createVia(self, std::move(kind)); };
    dialogs.rename = [self](db::MediaGroup group) { return renameVia(self, std::move(group)); };
    dialogs.remove = [self](db::MediaGroup group) { return removeVia(self, std::move(group)); };
    dialogs.addToGroup = [self](state::GroupItemRef item) { return addVia(self, std::move(item)); };
    dialogs.manage = [self](QString kind) { return manageVia(self, std::move(kind)); };
    return dialogs;
}

} // namespace tarvo::features::groups
