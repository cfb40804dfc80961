#pragma once

// Removing channels from the live tab's recents: the removal itself, the clear-all flow after its
// confirmation, and the state of the tick-and-remove screen.

#include "data/models/LiveChannel.h"
#include "state/lists/RowListModel.h"

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

#include <QCoroTask>

#include <functional>
#include <optional>

namespace tarvo::state {
class Container;
}

namespace tarvo::ui {

// One history removal of content type "channel" per channel, in order; the number removed. A
// failing local delete ends it with that error (earlier rows stay removed).
QCoro::Task<int> removeLiveRecents(state::Container& container, QList<LiveChannel> channels);

// After the user confirmed: deletes every live channel of the current profile's local history,
// reports the recents and every other channel of the local and the other devices' history as
// removed, and gives the number of recents that were shown. None when `stillShown` turns false
// before the removals start.
QCoro::Task<std::optional<int>> clearLiveRecents(state::Container& container, std::function<bool()> stillShown);

struct RecentTickRow {
    QString identity;
    QString name;
    bool ticked{false};
    bool operator==(const RecentTickRow&) const = default;
    [[nodiscard]] const QString& key() const { return identity; }
    // Roles: "identity", "name" (strings), "ticked" (bool).
    static std::vector<state::RowRole<RecentTickRow>> roles();
};

class LiveRecentsManageState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // "loading", "empty" (also on failure) or "list".
    Q_PROPERTY(QString phase READ phase NOTIFY changed)
    Q_PROPERTY(bool busy READ busy NOTIFY changed)
    Q_PROPERTY(int tickedCount READ tickedCount NOTIFY changed)
    Q_PROPERTY(QString buttonText READ buttonText NOTIFY changed)
    Q_PROPERTY(QAbstractListModel* rows READ rowModel CONSTANT)
public:
    explicit LiveRecentsManageState(QObject* parent = nullptr);
    LiveRecentsManageState(state::Container* container, QObject* parent = nullptr);

    using Remover = std::function<QCoro::Task<int>(QList<LiveChannel>)>;
    // Replaces removeLiveRecents (tests make it fail).
    void setRemover(Remover remover) { m_remover = std::move(remover); }

    [[nodiscard]] QString phase() const;
    [[nodiscard]] bool busy() const { return m_busy; }
    [[nodiscard]] int tickedCount() const { return int(m_ticked.size()); }
    [[nodiscard]] QString buttonText() const;
    [[nodiscard]] QAbstractListModel* rowModel() { return &m_rows; }

    // Ticks or unticks the row's channel; nothing while busy.
    Q_INVOKABLE void toggle(int row);
    // Removes the ticked channels of the list as shown; nothing while busy or with none ticked.
    Q_INVOKABLE void removeTicked();

Q_SIGNALS:
    void changed();
    // A floating message for the view to show (any shown one is hidden first).
    void message(const QString& text);

private:
    void refresh();
    QCoro::Task<> runRemoval(QList<LiveChannel> chosen);

    QPointer<state::Container> m_container;
    QList<LiveChannel> m_shown;
    QSet<QString> m_ticked;
    bool m_busy{false};
    Remover m_remover;
    state::RowListModel<RecentTickRow> m_rows;
};

} // namespace tarvo::ui
