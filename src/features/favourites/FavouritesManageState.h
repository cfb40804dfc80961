#pragma once

// The favourites manage page: the named groups of each kind ("channel", "movie", "series", in
// that order) with their up, down, edit, rename and delete buttons, one entry per kind that opens
// its favourites in the list editor, and the recordings entry. A move shows at once: the kind's
// order is held as the user made it until the store reports the same order, and every move's
// order is saved on one chain, in the order of the moves.

#include "core/utils/QueuedOnce.h"
#include "data/database/Tables.h"
#include "features/favourites/WorkChain.h"
#include "state/cells/Cell.h"
#include "state/lists/RowListModel.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

#include <QCoroTask>

#include <memory>
#include <optional>
#include <vector>

namespace tarvo::features::favourites {

inline const QStringList kManageKinds{QStringLiteral("channel"), QStringLiteral("movie"), QStringLiteral("series")};

// The groups of a kind as shown: without a pending order the delivered ones; else those the
// pending order names, in its order (ids no longer delivered passed over), then the others in
// delivered order.
[[nodiscard]] QStringList shownGroupOrder(const QStringList& delivered, const std::optional<QStringList>& pending);

struct ManagedGroupLine {
    QString groupId;
    QString kind;
    QString name;
    QString countText; // "…" while the members load
    QString heading;   // the kind's heading on its first group, else empty
    bool canUp{false};
    bool canDown{false};
    bool operator==(const ManagedGroupLine&) const = default;
    [[nodiscard]] const QString& key() const { return groupId; }
    // Roles: "groupId", "kind", "name", "countText", "heading" (strings), "canUp", "canDown".
    static std::vector<state::RowRole<ManagedGroupLine>> roles();
};

struct FavouritesEntryLine {
    QString kind;
    QString label;
    QString countText; // empty until the favourites are there
    bool operator==(const FavouritesEntryLine&) const = default;
    [[nodiscard]] const QString& key() const { return kind; }
    // Roles: "kind", "label", "countText".
    static std::vector<state::RowRole<FavouritesEntryLine>> roles();
};

class FavouritesManageState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the favourites pages")
    Q_PROPERTY(QAbstractListModel* groups READ groupsModel CONSTANT)
    Q_PROPERTY(QAbstractListModel* favourites READ favouritesModel CONSTANT)
    Q_PROPERTY(bool hasGroups READ hasGroups NOTIFY hasGroupsChanged)
    Q_PROPERTY(bool canRecord READ canRecord CONSTANT)
    Q_PROPERTY(QString focusedGroup READ focusedGroup NOTIFY focusedGroupChanged)
    Q_PROPERTY(QString notice READ notice NOTIFY noticeChanged)

public:
    FavouritesManageState(state::Container* container, QObject* parent = nullptr);

    [[nodiscard]] QAbstractListModel* groupsModel() { return &m_groups; }
    [[nodiscard]] QAbstractListModel* favouritesModel() { return &m_entries; }
    [[nodiscard]] const std::vector<ManagedGroupLine>& groupLines() const { return m_groups.rows(); }
    [[nodiscard]] const std::vector<FavouritesEntryLine>& entryLines() const { return m_entries.rows(); }
    [[nodiscard]] bool hasGroups() const { return !m_groups.rows().empty(); }
    [[nodiscard]] bool canRecord() const { return m_canRecord; }
    [[nodiscard]] QString focusedGroup() const { return m_focusedGroup; }
    [[nodiscard]] QString notice() const { return m_notice; }
    [[nodiscard]] std::optional<QStringList> pendingOrder(const QString& kind) const;
    // Group-order saves that have ended.
    [[nodiscard]] int savesEnded() const { return m_chain->finished(); }

    Q_INVOKABLE void moveGroup(const QString& groupId, int delta);
    Q_INVOKABLE void editItems(const QString& groupId);
    Q_INVOKABLE void rename(const QString& groupId);
    Q_INVOKABLE void remove(const QString& groupId);
    Q_INVOKABLE void newGroup();
    Q_INVOKABLE void openList(const QString& kind);
    Q_INVOKABLE void openRecordings();
    Q_INVOKABLE void groupFocused(const QString& groupId);
    Q_INVOKABLE void groupLeft(const QString& groupId);
    Q_INVOKABLE void clearNotice();

Q_SIGNALS:
    void hasGroupsChanged();
    void focusedGroupChanged();
    void noticeChanged();
    // After the current frame: the focus goes to `button` ("up", "down", "delete") of the group,
    // or to the new-group button when `groupId` is empty (else the back button).
    void focusRequested(const QString& groupId, const QString& button);
    // A dialog or a page it opened has ended (tests wait on it).
    void actionDone();

private:
    void follow();
    void scheduleRefresh();
    void refresh();
    [[nodiscard]] std::optional<db::MediaGroup> groupOf(const QString& groupId) const;
    [[nodiscard]] QStringList shownIds(const QString& kind) const;
    QCoro::Task<> runRename(QString groupId);
    QCoro::Task<> runRemove(QString groupId);
    QCoro::Task<> runNewGroup();
    QCoro::Task<> runOpenList(QString kind, std::optional<QString> groupId, std::optional<QString> name);

    QPointer<state::Container> m_container;
    std::shared_ptr<WorkChain> m_chain{WorkChain::make()};
    QHash<QString, QStringList> m_pending;
    QHash<QString, std::vector<db::MediaGroup>> m_delivered;
    QSet<QString> m_followedCounts;
    state::RowListModel<ManagedGroupLine> m_groups;
    state::RowListModel<FavouritesEntryLine> m_entries;
    bool m_canRecord{false};
    QString m_focusedGroup;
    QString m_notice;
    QueuedOnce m_refreshLater{this, [this] { refresh(); }};
};

} // namespace tarvo::features::favourites
