#pragma once

// The pages that hide, show and order what the tabs list: the live categories of the active
// playlist (with a way into each category's channels), the film and series categories, and the
// channels of one live category. Every change goes at once to the hidden sets and the category
// order of the state layer, so the tabs, search and Home follow without a refresh of their own.
// The live pages also have a multi-select mode (beta features only) that hides or shows many
// entries at once; hiding many channels is held to the sync row budget the linked devices share.

#include "BulkSelection.h"
#include "SettingsQuestion.h"
#include "state/cells/Cell.h"
#include "state/lists/RowListModel.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <QCoroTask>

#include <functional>
#include <memory>

namespace tarvo::state {
class HiddenSetNotifier;
}

namespace tarvo::features::settings {

// The rows the sync carries for all linked devices together.
inline constexpr int kSyncRowCeiling = 4'000;

// Whether hiding `n` more channels fits the budget with `rowsInUse` rows already synced.
[[nodiscard]] bool budgetAllows(int n, int rowsInUse);
// "N selected. <the hide warning>" for the bulk hide confirmation.
[[nodiscard]] QString bulkHideBody(int n);
// The refusal's body: the explanation, then "N selected · R sync rows left".
[[nodiscard]] QString budgetRefusalBody(int n, int remaining);

struct VisibilityRow {
    QString id;
    QString name;
    bool visible{true};
    bool selected{false};
    bool operator==(const VisibilityRow&) const = default;
    [[nodiscard]] const QString& key() const { return id; }
    // Roles: "rowId", "name" (strings), "shown", "selected" (bools).
    static std::vector<state::RowRole<VisibilityRow>> roles();
};

// One page's list: the live, film or series categories of the playlist in view, or the channels
// of one live category (`kind` "live", "movie", "series" or "channels" with `categoryId`), each
// set once by the page.
class VisibilityPageState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString kind READ kind WRITE setKind NOTIFY changed)
    Q_PROPERTY(QString categoryId READ categoryId WRITE setCategoryId NOTIFY changed)
    // "loading", "error" or "ready".
    Q_PROPERTY(QString phase READ phase NOTIFY changed)
    Q_PROPERTY(QString errorText READ errorText NOTIFY changed)
    Q_PROPERTY(QAbstractListModel* rows READ rows CONSTANT)
    Q_PROPERTY(int total READ total NOTIFY changed)
    Q_PROPERTY(bool selecting READ selecting NOTIFY changed)
    Q_PROPERTY(int selectedCount READ selectedCount NOTIFY changed)
    // Multi-select: a beta feature of the two live pages.
    Q_PROPERTY(bool canSelect READ canSelect NOTIFY changed)
    // The live categories page's hidden channels tile.
    Q_PROPERTY(int hiddenChannelCount READ hiddenChannelCount NOTIFY changed)
public:
    using RowsInUse = std::function<QCoro::Task<int>()>;

    explicit VisibilityPageState(QObject* parent = nullptr);
    explicit VisibilityPageState(state::Container* container, QObject* parent = nullptr);
    ~VisibilityPageState() override;

    [[nodiscard]] QString kind() const { return m_kind; }
    void setKind(const QString& kind);
    [[nodiscard]] QString categoryId() const { return m_categoryId; }
    void setCategoryId(const QString& id);
    [[nodiscard]] QString phase() const { return m_phase; }
    [[nodiscard]] QString errorText() const { return m_error; }
    [[nodiscard]] QAbstractListModel* rows() { return &m_rows; }
    [[nodiscard]] const std::vector<VisibilityRow>& rowList() const { return m_rows.rows(); }
    [[nodiscard]] int total() const { return int(m_rows.rows().size()); }
    [[nodiscard]] bool selecting() const { return m_selection.active(); }
    [[nodiscard]] int selectedCount() const { return m_selection.count(); }
    [[nodiscard]] bool canSelect() const;
    [[nodiscard]] int hiddenChannelCount() const;
    [[nodiscard]] BulkSelection& selection() { return m_selection; }
    // Every id of the list, in the order shown.
    [[nodiscard]] QStringList ids() const;

    void setAsk(AskFn ask) { m_ask = std::move(ask); }
    // Tests count the synced rows themselves; the default asks the cross-device sync.
    void setRowsInUse(RowsInUse count) { m_rowsInUse = std::move(count); }

    // Flips one entry between shown and hidden.
    Q_INVOKABLE void toggle(const QString& id);
    // One place towards the top / the bottom, in the order shown (hidden entries included);
    // categories only.
    Q_INVOKABLE void moveUp(const QString& id);
    Q_INVOKABLE void moveDown(const QString& id);
    // The bulk bar of the category pages: each asks first.
    Q_INVOKABLE void hideAll();
    Q_INVOKABLE void showAll();
    // Empties the hidden channels of the active playlist at once.
    Q_INVOKABLE void unhideAllChannels();
    // Multi-select: starts with everything chosen.
    Q_INVOKABLE void beginSelect();
    Q_INVOKABLE void selectToggle(const QString& id);
    Q_INVOKABLE void selectAll();
    Q_INVOKABLE void selectNone();
    Q_INVOKABLE void cancelSelect();
    Q_INVOKABLE void hideSelected();
    Q_INVOKABLE void showSelected();

    QCoro::Task<> hideAllTask();
    QCoro::Task<> showAllTask();
    QCoro::Task<> hideSelectedTask();
    QCoro::Task<> showSelectedTask();

Q_SIGNALS:
    void changed();

private:
    [[nodiscard]] bool channels() const;
    // The set this page hides into; null without a container or a kind.
    [[nodiscard]] state::HiddenSetNotifier* hiddenSet() const;
    // Channels only: whether hiding n more fits the sync budget (the refusal is shown here).
    QCoro::Task<bool> budgetAllowsHiding(int n);
    void follow();
    void reload();
    void resetList();
    void showError(const QString& text);
    void refreshMarks();

    QPointer<state::Container> m_container;
    AskFn m_ask{askOnScreen};
    RowsInUse m_rowsInUse;
    QString m_kind;
    QString m_categoryId;
    // The context of the cells followed for the kind; replaced when what is listed changes.
    std::unique_ptr<QObject> m_follower;
    state::RowListModel<VisibilityRow> m_rows;
    QList<QPair<QString, QString>> m_entries;
    BulkSelection m_selection;
    QString m_phase{QStringLiteral("loading")};
    QString m_error;
};

} // namespace tarvo::features::settings
