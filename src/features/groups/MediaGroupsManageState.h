#pragma once

// The page of the groups of one kind ("channel", "movie", "series"): its texts, the groups in
// their saved order, and the new-group, rename and delete actions, each through the group dialogs.

#include "core/utils/QueuedOnce.h"
#include "data/database/Tables.h"
#include "state/cells/Cell.h"
#include "state/lists/RowListModel.h"

#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <QCoroTask>

#include <optional>
#include <vector>

namespace tarvo::features::groups {

class GroupDialogs;

struct ManagedGroupRow {
    QString id;
    QString name;
    QString countText; // the tile's member count, "0 …" while it is not known
    bool operator==(const ManagedGroupRow&) const = default;
    [[nodiscard]] const QString& key() const { return id; }
    // Roles: "groupId", "name", "countText" (strings).
    static std::vector<state::RowRole<ManagedGroupRow>> roles();
};

class MediaGroupsManageState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the group dialogs")
    // Text keys by kind, looked up by the view.
    Q_PROPERTY(QString titleKey READ titleKey CONSTANT)
    Q_PROPERTY(QString howKey READ howKey CONSTANT)
    Q_PROPERTY(QString newKey READ newKey CONSTANT)
    Q_PROPERTY(QAbstractListModel* groups READ groupsModel CONSTANT)
    Q_PROPERTY(bool loaded READ loaded NOTIFY loadedChanged)
    // The row whose button should hold the focus after a change (-1: the new-group button).
    Q_PROPERTY(int focusRow READ focusRow NOTIFY focusRowChanged)
    // Which of that row's controls takes it: "delete" after a deletion was asked, "open" after its
    // members page, else "rename".
    Q_PROPERTY(QString focusButton READ focusButton NOTIFY focusRowChanged)

public:
    MediaGroupsManageState(state::Container* container, GroupDialogs* dialogs, QString kind, QObject* parent = nullptr);

    [[nodiscard]] QString kind() const { return m_kind; }
    [[nodiscard]] QString titleKey() const;
    [[nodiscard]] QString howKey() const;
    [[nodiscard]] QString newKey() const;
    [[nodiscard]] QAbstractListModel* groupsModel() { return &m_groups; }
    [[nodiscard]] const std::vector<ManagedGroupRow>& groups() const { return m_groups.rows(); }
    [[nodiscard]] bool loaded() const { return m_loaded; }
    [[nodiscard]] int focusRow() const;
    [[nodiscard]] QString focusButton() const { return m_focusButton; }

    Q_INVOKABLE void newGroup();
    // The members page of the group.
    Q_INVOKABLE void open(int index);
    Q_INVOKABLE void rename(int index);
    Q_INVOKABLE void remove(int index);

Q_SIGNALS:
    void loadedChanged();
    void focusRowChanged();
    // An action ended, whatever the user chose (tests wait on it).
    void actionDone();

private:
    QCoro::Task<> runNew();
    QCoro::Task<> runOpen(int index);
    void scheduleRefresh();
    QCoro::Task<> runRename(int index);
    QCoro::Task<> runRemove(int index);
    void refresh();
    void setFocusId(QString id, QString button);
    [[nodiscard]] std::optional<db::MediaGroup> groupAt(int index) const;

    QPointer<state::Container> m_container;
    QPointer<GroupDialogs> m_dialogs;
    QString m_kind;
    state::RowListModel<ManagedGroupRow> m_groups;
    std::vector<db::MediaGroup> m_stored;
    bool m_loaded{false};
    QString m_focusId;
    QString m_focusButton;
    QSet<QString> m_followedCounts;
    QueuedOnce m_refreshLater{this, [this] { refresh(); }};
};

} // namespace tarvo::features::groups
