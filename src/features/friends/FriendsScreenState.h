#pragma once

// The friends page: the user's own friend name and share code, adding a friend by code, the
// requests received and sent, and the friends with the names each side uses. Every change goes
// to the service and then refreshes the cells it touched; the page shows what they hold.

#include "features/friends/FriendsKit.h"
#include "state/cells/Cell.h"
#include "widgets/textfield/TextController.h"

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

#include <QCoroTask>

namespace tarvo::features::friends {

class FriendsScreenState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the friends presenter")
    // "loading", "error", "offline" or "ready".
    Q_PROPERTY(QString profileState READ profileState NOTIFY changed)
    Q_PROPERTY(QString profileName READ profileName NOTIFY changed)
    Q_PROPERTY(QString shareCode READ shareCode NOTIFY changed)
    // "loading", "error" or "ready".
    Q_PROPERTY(QString listState READ listState NOTIFY changed)
    // Section headings, request rows, pending rows, friend rows and the no-friends hint (FriendRow).
    Q_PROPERTY(QAbstractListModel* rows READ rows CONSTANT)
    Q_PROPERTY(int unseenShares READ unseenShares NOTIFY changed)
    Q_PROPERTY(bool adding READ adding NOTIFY changed)
    Q_PROPERTY(tarvo::features::friends::FriendsToast* toast READ toast CONSTANT)
    // The friend code field's text, and how many characters it may hold now.
    Q_PROPERTY(tarvo::ui::TextController* codeInput READ codeInput CONSTANT)
    Q_PROPERTY(int codeLimit READ codeLimit NOTIFY codeLimitChanged)

public:
    FriendsScreenState(state::Container* container, FriendsPages pages, QObject* parent = nullptr);

    [[nodiscard]] QString profileState() const;
    [[nodiscard]] QString profileName() const;
    [[nodiscard]] QString shareCode() const;
    [[nodiscard]] QString listState() const;
    [[nodiscard]] QAbstractListModel* rows() { return &m_rows; }
    [[nodiscard]] const state::RowListModel<FriendRow>& rowList() const { return m_rows; }
    [[nodiscard]] int unseenShares() const;
    [[nodiscard]] bool adding() const { return m_adding; }
    [[nodiscard]] FriendsToast* toast() { return &m_toast; }
    [[nodiscard]] ui::TextController* codeInput() { return &m_codeInput; }
    [[nodiscard]] int codeLimit() const;
    [[nodiscard]] QString codeText() const { return m_codeInput.text(); }
    // The field keeps at most 12 characters after the prefix.
    void setCodeText(const QString& text) { m_codeInput.setText(text); }

    Q_INVOKABLE void addByCode() { run(addByCodeTask()); }
    Q_INVOKABLE void copyCode();
    Q_INVOKABLE void editName() { run(editNameTask()); }
    // Row actions by the row's index in `rows`.
    Q_INVOKABLE void editNames(int row) { run(editNamesTask(row)); }
    Q_INVOKABLE void remove(int row) { run(removeTask(row)); }
    Q_INVOKABLE void respond(int row, bool accept) { run(respondTask(row, accept)); }
    Q_INVOKABLE void refresh();
    Q_INVOKABLE void openSharedByMe();
    Q_INVOKABLE void openSharedWithMe();

    QCoro::Task<> addByCodeTask();
    QCoro::Task<> editNameTask();
    QCoro::Task<> editNamesTask(int row);
    QCoro::Task<> removeTask(int row);
    QCoro::Task<> respondTask(int row, bool accept);

Q_SIGNALS:
    void changed();
    void codeLimitChanged();

private:
    void run(QCoro::Task<> task);
    void rebuild();
    [[nodiscard]] std::optional<state::Friend> friendAt(int row) const;

    QPointer<state::Container> m_container;
    FriendsPages m_pages;
    state::RowListModel<FriendRow> m_rows;
    // The friend behind each row (none for headings and hints), by row.
    std::vector<std::optional<state::Friend>> m_friends;
    FriendsToast m_toast;
    ui::TextController m_codeInput;
    bool m_adding{false};
};

} // namespace tarvo::features::friends
