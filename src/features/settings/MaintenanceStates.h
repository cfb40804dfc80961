#pragma once

// The home layout page (the order of Home's belts and which are switched off), the network page
// (the last measured speed, a new measurement, the cast relay switch) and the advanced page (how
// long cached lists stay fresh, clearing caches, a forced refetch, restart and reset).

#include "SettingsQuestion.h"
#include "state/cells/Cell.h"
#include "state/lists/RowListModel.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <QCoroTask>

#include <functional>
#include <optional>

namespace tarvo {
struct SpeedResult;
}

namespace tarvo::features::settings {

struct HomeBeltRow {
    QString id;
    QString labelKey;
    bool visible{true};
    bool operator==(const HomeBeltRow&) const = default;
    [[nodiscard]] const QString& key() const { return id; }
    // Roles: "beltId", "labelKey" (strings), "shown" (bool).
    static std::vector<state::RowRole<HomeBeltRow>> roles();
};

class HomeLayoutState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QAbstractListModel* belts READ belts CONSTANT)
public:
    explicit HomeLayoutState(QObject* parent = nullptr);
    explicit HomeLayoutState(state::Container* container, QObject* parent = nullptr);

    [[nodiscard]] QAbstractListModel* belts() { return &m_rows; }
    [[nodiscard]] const std::vector<HomeBeltRow>& rows() const { return m_rows.rows(); }

    // One place up / down; `moved` then names the belt so the view keeps the focus on it.
    Q_INVOKABLE void moveUp(const QString& beltId);
    Q_INVOKABLE void moveDown(const QString& beltId);
    Q_INVOKABLE void toggle(const QString& beltId);
    // The default order and every belt switched on, the two hidden by default included.
    Q_INVOKABLE void reset();

Q_SIGNALS:
    void moved(const QString& beltId, bool up);

private:
    void refresh();
    QPointer<state::Container> m_container;
    state::RowListModel<HomeBeltRow> m_rows;
};

// The verdict key of a speed in megabits per second ("speed_excellent" … "speed_poor").
[[nodiscard]] QString speedVerdictKey(double mbps);
// How full the speed bar is: the speed over 50 Mbps, within 0..1.
[[nodiscard]] double speedBarFill(double mbps);

class NetworkState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool busy READ busy NOTIFY changed)
    Q_PROPERTY(bool hasResult READ hasResult NOTIFY changed)
    // "—" without a result.
    Q_PROPERTY(QString speedText READ speedText NOTIFY changed)
    // "" without a result.
    Q_PROPERTY(QString verdictKey READ verdictKey NOTIFY changed)
    Q_PROPERTY(double fill READ fill NOTIFY changed)
    // " 23 ms" (the unit translated), or " —".
    Q_PROPERTY(QString latencyText READ latencyText NOTIFY changed)
    Q_PROPERTY(bool castRelay READ castRelay NOTIFY changed)
public:
    explicit NetworkState(QObject* parent = nullptr);
    explicit NetworkState(state::Container* container, QObject* parent = nullptr);

    [[nodiscard]] bool busy() const { return m_busy; }
    [[nodiscard]] bool hasResult() const;
    [[nodiscard]] QString speedText() const;
    [[nodiscard]] QString verdictKey() const;
    [[nodiscard]] double fill() const;
    [[nodiscard]] QString latencyText() const;
    [[nodiscard]] bool castRelay() const;

    // Nothing while a measurement runs.
    Q_INVOKABLE void runTest();
    Q_INVOKABLE void setCastRelay(bool on);

    QCoro::Task<> runTestTask();

Q_SIGNALS:
    void changed();
    void message(const QString& text);

private:
    [[nodiscard]] std::optional<SpeedResult> result() const;
    QPointer<state::Container> m_container;
    bool m_busy{false};
};

// The refresh choices in their order, as {value (the index), label, look}.
[[nodiscard]] Question catalogRefreshQuestion(int current);

class AdvancedState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // The label of the refresh choice now.
    Q_PROPERTY(QString refreshLabel READ refreshLabel NOTIFY changed)
    // While a clearing action runs, what it does ("" otherwise); the page shows it over itself.
    Q_PROPERTY(QString progressText READ progressText NOTIFY changed)
public:
    explicit AdvancedState(QObject* parent = nullptr);
    explicit AdvancedState(state::Container* container, QObject* parent = nullptr);

    [[nodiscard]] QString refreshLabel() const;
    [[nodiscard]] QString progressText() const { return m_progress; }
    [[nodiscard]] bool running() const { return !m_progress.isEmpty(); }

    void setAsk(AskFn ask) { m_ask = std::move(ask); }

    Q_INVOKABLE void pickCatalogRefresh();
    Q_INVOKABLE void clearCache();
    Q_INVOKABLE void forceResync();
    Q_INVOKABLE void resetApp();
    Q_INVOKABLE void restartApp();

    QCoro::Task<> pickCatalogRefreshTask();
    QCoro::Task<> clearCacheTask();
    QCoro::Task<> forceResyncTask();
    QCoro::Task<> resetAppTask();

Q_SIGNALS:
    void changed();
    void message(const QString& text);

private:
    void setProgress(const QString& text);
    // Empties content, guide and search rows in one transaction; false when the database failed.
    QCoro::Task<bool> resetContent();

    QPointer<state::Container> m_container;
    AskFn m_ask{askOnScreen};
    QString m_progress;
};

} // namespace tarvo::features::settings
