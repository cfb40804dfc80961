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

// What both kinds of page share: the list's phase, its rows and the multi-select mode.
class VisibilityPageState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("the base of the visibility pages")
    // "loading", "error" or "ready".
    Q_PROPERTY(QString phase READ phase NOTIFY changed)
    Q_PROPERTY(QString errorText READ errorText NOTIFY changed)
    Q_PROPERTY(QAbstractListModel* rows READ rows CONSTANT)
    Q_PROPERTY(int total READ total NOTIFY changed)
    Q_PROPERTY(bool selecting READ selecting NOTIFY changed)
    Q_PROPERTY(int selectedCount READ selectedCount NOTIFY changed)
    // Multi-select is a beta feature.
    Q_PROPERTY(bool canSelect READ canSelect NOTIFY changed)
public:
    using RowsInUse = std::function<QCoro::Task<int>()>;

    explicit VisibilityPageState(state::Container* container, QObject* parent = nullptr);

    [[nodiscard]] QString phase() const { return m_phase; }
    [[nodiscard]] QString errorText() const { return m_error; }
    [[nodiscard]] QAbstractListModel* rows() { return &m_rows; }
    [[nodiscard]] const std::vector<VisibilityRow>& rowList() const { return m_rows.rows(); }
    [[nodiscard]] int total() const { return int(m_rows.rows().size()); }
    [[nodiscard]] bool selecting() const { return m_selection.active(); }
    [[nodiscard]] int selectedCount() const { return m_selection.count(); }
    [[nodiscard]] virtual bool canSelect() const;
    [[nodiscard]] BulkSelection& selection() { return m_selection; }
    // Every id of the list, in the order shown.
    [[nodiscard]] QStringList ids() const;

    void setAsk(AskFn ask) { m_ask = std::move(ask); }

    // Flips one entry between shown and hidden.
    Q_INVOKABLE void toggle(const QString& id);
    // Multi-select: starts with everything chosen.
    Q_INVOKABLE void beginSelect();
    Q_INVOKABLE void selectToggle(const QString& id);
    Q_INVOKABLE void selectAll();
    Q_INVOKABLE void selectNone();
    Q_INVOKABLE void cancelSelect();
    Q_INVOKABLE void hideSelected();
    Q_INVOKABLE void showSelected();

    QCoro::Task<> hideSelectedTask();
    QCoro::Task<> showSelectedTask();

Q_SIGNALS:
    void changed();

protected:
    // The set this page hides into; null without a container.
    [[nodiscard]] virtual state::HiddenSetNotifier* hiddenSet() const = 0;
    // Asked before a bulk hide of n entries; false stops it.
    virtual QCoro::Task<bool> allowsBulkHide(int n);
    // Shows the list as it is now (rows, hidden marks, selection).
    void showList(const QList<QPair<QString, QString>>& entries);
    void showLoading();
    // Forgets the list shown (the page now lists something else).
    void resetList();
    void showError(const QString& text);
    void refreshMarks();

    QPointer<state::Container> m_container;
    AskFn m_ask{askOnScreen};

private:
    state::RowListModel<VisibilityRow> m_rows;
    QList<QPair<QString, QString>> m_entries;
    BulkSelection m_selection;
    QString m_phase{QStringLiteral("loading")};
    QString m_error;
};

// The live, film or series categories of the playlist in view (`kind`: "live", "movie" or
// "series", set once by the page).
class CategoryVisibilityState : public VisibilityPageState {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString kind READ kind WRITE setKind NOTIFY changed)
    // The live page's hidden channels tile.
    Q_PROPERTY(int hiddenChannelCount READ hiddenChannelCount NOTIFY changed)
public:
    explicit CategoryVisibilityState(QObject* parent = nullptr);
    explicit CategoryVisibilityState(state::Container* container, QObject* parent = nullptr);

    [[nodiscard]] QString kind() const { return m_kind; }
    void setKind(const QString& kind);
    [[nodiscard]] int hiddenChannelCount() const;
    [[nodiscard]] bool canSelect() const override;

    // One place towards the top / the bottom, in the order shown (hidden entries included).
    Q_INVOKABLE void moveUp(const QString& id);
    Q_INVOKABLE void moveDown(const QString& id);
    // The bulk bar: each asks first.
    Q_INVOKABLE void hideAll();
    Q_INVOKABLE void showAll();
    // Empties the hidden channels of the active playlist at once.
    Q_INVOKABLE void unhideAllChannels();

    QCoro::Task<> hideAllTask();
    QCoro::Task<> showAllTask();

protected:
    [[nodiscard]] state::HiddenSetNotifier* hiddenSet() const override;

private:
    void follow();
    void reload();

    QString m_kind;
    // The context of the cells followed for the kind; replaced when the kind changes.
    std::unique_ptr<QObject> m_follower;
};

// The channels of one live category (`categoryId` set once by the page).
class CategoryChannelsState : public VisibilityPageState {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString categoryId READ categoryId WRITE setCategoryId NOTIFY changed)
public:
    explicit CategoryChannelsState(QObject* parent = nullptr);
    explicit CategoryChannelsState(state::Container* container, QObject* parent = nullptr);

    [[nodiscard]] QString categoryId() const { return m_categoryId; }
    void setCategoryId(const QString& id);
    // Tests count the synced rows themselves; the default asks the cross-device sync.
    void setRowsInUse(RowsInUse count) { m_rowsInUse = std::move(count); }

protected:
    [[nodiscard]] state::HiddenSetNotifier* hiddenSet() const override;
    QCoro::Task<bool> allowsBulkHide(int n) override;

private:
    void reload();

    QString m_categoryId;
    std::unique_ptr<QObject> m_follower;
    RowsInUse m_rowsInUse;
};

} // namespace tarvo::features::settings
