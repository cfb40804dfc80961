#pragma once

// The add-to-group sheet of one channel, film or series: one tick row per group of the item's
// kind, ticked while the group holds the item, and a last row that creates a group and puts the
// item in it. Selecting a row changes the membership at once; the sheet stays open.

#include "state/cells/Cell.h"
#include "state/lists/RowListModel.h"
#include "state/vod/DetailSeams.h"

#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <QCoroTask>

#include <vector>

namespace tarvo::features::groups {

class GroupDialogs;

struct GroupTickRow {
    QString id;
    QString name;
    bool ticked{false};
    bool operator==(const GroupTickRow&) const = default;
    [[nodiscard]] const QString& key() const { return id; }
    // Roles: "groupId", "name" (strings), "ticked" (bool).
    static std::vector<state::RowRole<GroupTickRow>> roles();
};

class AddToGroupSheetState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the group dialogs")
    Q_PROPERTY(QString title READ title NOTIFY titleChanged)
    Q_PROPERTY(QAbstractListModel* rows READ rowsModel CONSTANT)
    // True once the groups are known; the new-group row takes the focus while there is no group.
    Q_PROPERTY(bool loaded READ loaded NOTIFY loadedChanged)

public:
    AddToGroupSheetState(state::Container* container, GroupDialogs* dialogs, state::GroupItemRef item,
                         QObject* parent = nullptr);

    [[nodiscard]] QString title() const { return m_title; }
    [[nodiscard]] QAbstractListModel* rowsModel() { return &m_rows; }
    [[nodiscard]] bool loaded() const { return m_loaded; }
    [[nodiscard]] const std::vector<GroupTickRow>& rows() const { return m_rows.rows(); }

    // Adds the item to the row's group or takes it out.
    Q_INVOKABLE void toggle(int index);
    // Asks for a name, creates a group of the item's kind and adds the item to it.
    Q_INVOKABLE void newGroup();

Q_SIGNALS:
    void titleChanged();
    void loadedChanged();
    // A change was stored (tests wait on it).
    void changed();

private:
    QCoro::Task<> readMembership();
    QCoro::Task<> runToggle(QString groupId, bool member);
    QCoro::Task<> runNewGroup();
    void refreshTitle();
    void refreshRows();

    QPointer<state::Container> m_container;
    QPointer<GroupDialogs> m_dialogs;
    state::GroupItemRef m_item;
    state::RowListModel<GroupTickRow> m_rows;
    QSet<QString> m_memberOf;
    QString m_title;
    bool m_loaded{false};
    bool m_membershipRead{false};
};

} // namespace tarvo::features::groups
