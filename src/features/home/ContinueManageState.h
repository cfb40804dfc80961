#pragma once

// The page behind the continue belt's edit tile: every continue-watching entry with a tick box,
// and one button that removes the ticked titles from this profile's history and, through the
// household service, from the other devices' lists. Nothing is removed before the button.

#include "data/repositories/HistoryRemoval.h"
#include "state/cells/Cell.h"
#include "state/home/ContinueWatching.h"
#include "state/lists/RowListModel.h"

#include <QObject>
#include <QPointer>
#include <QSet>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <vector>

namespace tarvo::features::home {

// The removal of one continue entry's history rows.
[[nodiscard]] HistoryRemoval historyRemovalOf(const state::ContinueItem& entry);
// "m|" + playlist id + "|" + stream id, or "s|" + playlist id + "|" + series id.
[[nodiscard]] QString manageKey(const state::ContinueItem& entry);

// Removes history rows of the current profile and reports them to the household; the count
// removed. The app's default works on the database; a failure throws.
using RemoveHistory = std::function<QCoro::Task<int>(std::vector<HistoryRemoval> rows)>;
RemoveHistory databaseHistoryRemover(state::Ref& ref);
extern const state::Provider<RemoveHistory> homeHistoryRemoverProvider;

// One row. Roles: "title", "subtitle" (strings), "ticked" (bool).
struct ManageRow {
    QString rowKey;
    QString title;
    QString subtitle;
    bool ticked{false};
    bool operator==(const ManageRow&) const = default;
    [[nodiscard]] const QString& key() const { return rowKey; }
    static std::vector<state::RowRole<ManageRow>> roles();
};

class ContinueManageState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the home screen")
    Q_PROPERTY(QAbstractListModel* rows READ rows CONSTANT)
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    Q_PROPERTY(bool empty READ empty NOTIFY changed)
    Q_PROPERTY(bool busy READ busy NOTIFY changed)
    Q_PROPERTY(int tickedCount READ tickedCount NOTIFY changed)
    Q_PROPERTY(QString buttonLabel READ buttonLabel NOTIFY changed)
public:
    ContinueManageState(state::Container* container, QObject* parent = nullptr);

    [[nodiscard]] QAbstractListModel* rows() { return &m_rows; }
    [[nodiscard]] bool loading() const { return m_loading; }
    [[nodiscard]] bool empty() const { return !m_loading && m_items.isEmpty(); }
    [[nodiscard]] bool busy() const { return m_busy; }
    [[nodiscard]] int tickedCount() const;
    [[nodiscard]] QString buttonLabel() const;
    [[nodiscard]] const QList<state::ContinueItem>& items() const { return m_items; }

    // Ticks or unticks a row (not while a removal runs).
    Q_INVOKABLE void toggle(int index);
    // Removes the ticked entries (nothing while busy or with nothing ticked).
    Q_INVOKABLE void removeSelected();

Q_SIGNALS:
    void changed();
    void snack(const QString& text);

private:
    void refresh();
    QCoro::Task<> runRemoval(QList<state::ContinueItem> chosen);

    QPointer<state::Container> m_container;
    state::RowListModel<ManageRow> m_rows;
    QList<state::ContinueItem> m_items;
    QSet<QString> m_selected;
    bool m_loading{true};
    bool m_busy{false};
};

// Pushes the page onto the root navigator; completes when it closes.
QCoro::Task<> showContinueManage(QPointer<state::Container> container);

} // namespace tarvo::features::home
