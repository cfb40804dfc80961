#pragma once

// The two share lists: the shares friends sent this user (open, accept, dismiss) and the shares
// this user sent (with their read receipts, and recall). Both show what their cell holds and
// fetch it again after each change.

#include "features/friends/FriendsKit.h"
#include "state/cells/Cell.h"
#include "state/shares/SharedItems.h"
#include "state/vod/VodTabSeams.h"

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

#include <QCoroTask>

namespace tarvo::features::friends {

// One share as the lists show it. Roles: "kind", "refId", "logo", "chip" (translated kind chip),
// "title" (as shown), "line" ("From NAME" / "To NAME"), "note" (with its quotes, "" for none),
// "unseen", "receipt" (the receipt line, sent shares), "age" (received shares), "busy".
struct ShareRow {
    QString rowKey;
    QString kind;
    QString refId;
    QString logo;
    QString chip;
    QString title;
    QString line;
    QString note;
    bool unseen{false};
    QString receipt;
    QString age;
    bool busy{false}; // an action of the row runs (the new-shares popup)
    bool operator==(const ShareRow&) const = default;
    [[nodiscard]] const QString& key() const { return rowKey; }
    static std::vector<state::RowRole<ShareRow>> roles();
};

[[nodiscard]] ShareRow receivedShareRow(const state::SharedItem& share, const QDateTime& now);
[[nodiscard]] ShareRow sentShareRow(const state::SentShare& share, const QDateTime& now);

// The ids accepting `share` marks seen: every unseen share of the inbox with the same sender's
// name, title and kind; the share's own id when there is none (or no inbox).
[[nodiscard]] QList<qint64> sharesToAccept(const state::SharedItem& share, const state::ShareInbox* inbox);

// The recall question, "%s" the shown title and "%t" the recipient, filled in one pass.
[[nodiscard]] QString recallQuestion(const state::SentShare& share);

class SharedWithMeState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the friends presenter")
    // "loading", "empty" or "list".
    Q_PROPERTY(QString view READ view NOTIFY changed)
    Q_PROPERTY(QAbstractListModel* shares READ shares CONSTANT)

public:
    SharedWithMeState(state::Container* container, FriendsPages pages, QObject* parent = nullptr);
    [[nodiscard]] QString view() const;
    [[nodiscard]] QAbstractListModel* shares() { return &m_rows; }
    [[nodiscard]] const state::RowListModel<ShareRow>& shareRows() const { return m_rows; }

    Q_INVOKABLE void open(int row);
    Q_INVOKABLE void accept(int row) { run(acceptTask(row)); }
    Q_INVOKABLE void dismiss(int row) { run(dismissTask(row)); }
    Q_INVOKABLE void refresh();

    QCoro::Task<> acceptTask(int row);
    QCoro::Task<> dismissTask(int row);

Q_SIGNALS:
    void changed();

private:
    void run(QCoro::Task<> task);
    void rebuild();
    [[nodiscard]] const state::ShareInbox* shownInbox() const;

    QPointer<state::Container> m_container;
    FriendsPages m_pages;
    std::vector<state::SharedItem> m_items;
    state::RowListModel<ShareRow> m_rows;
    SharePosters m_posters{this, [this] { rebuild(); }};
};

class SharedByMeState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the friends presenter")
    // "loading", "empty" or "list".
    Q_PROPERTY(QString view READ view NOTIFY changed)
    Q_PROPERTY(QAbstractListModel* shares READ shares CONSTANT)
    Q_PROPERTY(tarvo::features::friends::FriendsToast* toast READ toast CONSTANT)

public:
    SharedByMeState(state::Container* container, FriendsPages pages, QObject* parent = nullptr);
    [[nodiscard]] QString view() const;
    [[nodiscard]] QAbstractListModel* shares() { return &m_rows; }
    [[nodiscard]] const state::RowListModel<ShareRow>& shareRows() const { return m_rows; }
    [[nodiscard]] FriendsToast* toast() { return &m_toast; }

    Q_INVOKABLE void recall(int row) { run(recallTask(row)); }
    Q_INVOKABLE void refresh();

    QCoro::Task<> recallTask(int row);

Q_SIGNALS:
    void changed();

private:
    void run(QCoro::Task<> task);
    void rebuild();

    QPointer<state::Container> m_container;
    FriendsPages m_pages;
    std::vector<state::SentShare> m_items;
    state::RowListModel<ShareRow> m_rows;
    FriendsToast m_toast;
    SharePosters m_posters{this, [this] { rebuild(); }};
};

} // namespace tarvo::features::friends
