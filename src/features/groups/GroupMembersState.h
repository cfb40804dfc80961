#pragma once

// The members page of one group: the members the viewer may see, numbered in the group's order,
// and the removal of one after a question whose Remove button holds the focus first.

#include "core/utils/QueuedOnce.h"
#include "state/cells/Cell.h"
#include "state/lists/RowListModel.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <QCoroTask>

#include <vector>

namespace tarvo::features::groups {

struct GroupMemberLine {
    QString id; // the content id
    QString playlistId;
    QString title;
    int number{0};
    bool operator==(const GroupMemberLine&) const = default;
    [[nodiscard]] QString key() const { return playlistId + u'|' + id; }
    // Roles: "memberId", "playlistId", "title" (strings), "number" (int).
    static std::vector<state::RowRole<GroupMemberLine>> roles();
};

class GroupMembersState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the group dialogs")
    Q_PROPERTY(QString groupName READ groupName CONSTANT)
    Q_PROPERTY(QAbstractListModel* members READ membersModel CONSTANT)
    Q_PROPERTY(bool loaded READ loaded NOTIFY loadedChanged)
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    GroupMembersState(state::Container* container, QString groupId, QString groupName, QString kind,
                      QObject* parent = nullptr);

    [[nodiscard]] QString groupName() const { return m_name; }
    [[nodiscard]] QAbstractListModel* membersModel() { return &m_members; }
    [[nodiscard]] const std::vector<GroupMemberLine>& members() const { return m_members.rows(); }
    [[nodiscard]] bool loaded() const { return m_loaded; }
    [[nodiscard]] int count() const { return int(m_members.rows().size()); }

    // Asks, then removes the member; a member without a playlist cannot be removed here.
    Q_INVOKABLE void remove(int index);

Q_SIGNALS:
    void loadedChanged();
    void countChanged();
    void actionDone();

private:
    void scheduleRefresh();
    void refresh();
    QCoro::Task<> runRemove(int index);

    QPointer<state::Container> m_container;
    QString m_groupId;
    QString m_name;
    QString m_kind;
    state::RowListModel<GroupMemberLine> m_members;
    bool m_loaded{false};
    QueuedOnce m_refreshLater{this, [this] { refresh(); }};
};

} // namespace tarvo::features::groups
