#pragma once

// The popup of the unseen shares of one kind that friends sent: each row can be accepted
// (marked seen), made a favourite (found in the user's playlists first) or dismissed (deleted).
// A row stays busy while its action runs; a successful action fetches the inbox again, and the
// popup asks to close once nothing is left.

#include "features/friends/FriendsKit.h"
#include "features/friends/ShareListsState.h"
#include "state/cells/Cell.h"
#include "state/shares/SharedItems.h"

#include <QObject>
#include <QPointer>
#include <QSet>
#include <QtQml/qqmlregistration.h>

#include <QCoroTask>

#include <functional>

namespace tarvo::features::friends {

class NewSharesPopupState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the friends presenter")
    Q_PROPERTY(QString heading READ heading NOTIFY changed)
    // ShareRow, "busy" while one of the row's actions runs.
    Q_PROPERTY(QAbstractListModel* shares READ shares CONSTANT)
    Q_PROPERTY(tarvo::features::friends::FriendsToast* toast READ toast CONSTANT)

public:
    NewSharesPopupState(state::Container* container, QString kind, QObject* parent = nullptr);

    [[nodiscard]] QString kind() const { return m_kind; }
    [[nodiscard]] QString heading() const;
    [[nodiscard]] QAbstractListModel* shares() { return &m_rows; }
    [[nodiscard]] const state::RowListModel<ShareRow>& shareRows() const { return m_rows; }
    [[nodiscard]] bool busy(qint64 id) const { return m_busy.contains(id); }
    [[nodiscard]] FriendsToast* toast() { return &m_toast; }

    Q_INVOKABLE void accept(int row);
    Q_INVOKABLE void favourite(int row);
    Q_INVOKABLE void dismiss(int row);

    QCoro::Task<> acceptTask(int row);
    QCoro::Task<> favouriteTask(int row);
    QCoro::Task<> dismissTask(int row);

Q_SIGNALS:
    void changed();
    // Nothing is left to show: the view closes the popup (from under a route above it too).
    void emptied();

private:
    QCoro::Task<> runBusy(qint64 id, std::function<QCoro::Task<>()> action);
    QCoro::Task<> favouriteOf(state::SharedItem share);
    [[nodiscard]] std::optional<state::SharedItem> itemAt(int row) const;
    void rebuild();

    QPointer<state::Container> m_container;
    QString m_kind;
    QList<state::SharedItem> m_items;
    state::RowListModel<ShareRow> m_rows;
    QSet<qint64> m_busy;
    FriendsToast m_toast;
    SharePosters m_posters{this, [this] { rebuild(); }};
    bool m_closeNoted{false};
};

} // namespace tarvo::features::friends
