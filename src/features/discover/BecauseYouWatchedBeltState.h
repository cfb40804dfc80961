#pragma once

#include "core/utils/QueuedOnce.h"
// One "Because you watched" belt of a discover view. It shows the row of its slot for the slot's
// current seed and keeps the last row that had items on screen while the next seed is computed,
// so asking for something else never blanks the belt. A nudged seed that gives no row moves on by
// itself to at most three further seeds; a settled empty result of the same row (its slot was
// computed again, say after a category was hidden) removes the belt.

#include "features/discover/DiscoverRules.h"
#include "state/search/BecauseYouWatched.h"

#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <memory>
#include <optional>

namespace tarvo::features::discover {

class BecauseYouWatchedBeltState : public QObject, public QQmlParserStatus {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    // Fixed before the belt starts.
    Q_PROPERTY(bool moviesOnly READ moviesOnly WRITE setMoviesOnly NOTIFY changed)
    Q_PROPERTY(bool seriesOnly READ seriesOnly WRITE setSeriesOnly NOTIFY changed)
    Q_PROPERTY(int skip READ skip WRITE setSkip NOTIFY changed)
    // Seed titles (as stored in the history) whose rows are never shown.
    Q_PROPERTY(QStringList suppressedSeeds READ suppressedSeeds WRITE setSuppressedSeeds NOTIFY changed)
    Q_PROPERTY(bool shown READ shown NOTIFY changed)
    Q_PROPERTY(QString heading READ heading NOTIFY changed)
    // The row is being computed: the header action spins and does nothing.
    Q_PROPERTY(bool busy READ busy NOTIFY changed)
    // Roles of MixedCardRow.
    Q_PROPERTY(QAbstractListModel* cards READ cards CONSTANT)
    Q_PROPERTY(int count READ count NOTIFY changed)

public:
    using RowCell = state::FutureCell<std::optional<state::BecauseRow>>;
    // Where the row of a key is read (the recommendations, or a test's own cells).
    using RowCellFor = std::function<RowCell&(state::Container&, const state::BecauseKey&)>;

    explicit BecauseYouWatchedBeltState(QObject* parent = nullptr);
    BecauseYouWatchedBeltState(state::Container* container, RowCellFor rows, QObject* parent = nullptr);
    ~BecauseYouWatchedBeltState() override;

    void classBegin() override {}
    void componentComplete() override { start(); }
    void start();

    [[nodiscard]] bool moviesOnly() const { return m_moviesOnly; }
    void setMoviesOnly(bool on);
    [[nodiscard]] bool seriesOnly() const { return m_seriesOnly; }
    void setSeriesOnly(bool on);
    [[nodiscard]] int skip() const { return m_skip; }
    void setSkip(int skip);
    [[nodiscard]] QStringList suppressedSeeds() const { return m_suppressed; }
    void setSuppressedSeeds(const QStringList& seeds);

    [[nodiscard]] bool shown() const { return m_shown.has_value(); }
    [[nodiscard]] QString heading() const;
    [[nodiscard]] bool busy() const { return m_busy; }
    [[nodiscard]] QAbstractListModel* cards() { return &m_cards; }
    [[nodiscard]] int count() const { return m_shown ? int(m_shown->items.size()) : 0; }
    [[nodiscard]] const std::optional<state::BecauseRow>& shownRow() const { return m_shown; }
    [[nodiscard]] int retries() const { return m_retries; }

    // The header action: the next seed, unless the row is being computed.
    Q_INVOKABLE void suggestSomethingElse();
    Q_INVOKABLE void open(int index);
    // The view-all tile: the whole row on the results grid, under the heading.
    Q_INVOKABLE void viewAll();

Q_SIGNALS:
    void changed();

private:
    [[nodiscard]] QString slotKey() const;
    void scheduleRefresh();
    void refresh();
    void setNudge(int value);

    QPointer<state::Container> m_container;
    RowCellFor m_rows;
    bool m_moviesOnly{false};
    bool m_seriesOnly{false};
    int m_skip{0};
    QStringList m_suppressed;
    bool m_started{false};
    QueuedOnce m_refreshLater{this, [this] { refresh(); }};
    bool m_retryQueued{false};

    // The last row shown with items, kept while the next one is computed.
    std::optional<state::BecauseRow> m_kept;
    int m_retries{0};
    int m_nudge{0};
    // The row cell followed, whether it changed since it was last read, and whether that read
    // state held a value (a settled empty result after one drops the kept row).
    RowCell* m_rowCell{nullptr};
    bool m_rowChanged{false};
    bool m_rowHadValue{false};

    bool m_busy{false};
    std::optional<state::BecauseRow> m_shown;
    state::RowListModel<MixedCardRow> m_cards;
    std::vector<QMetaObject::Connection> m_follows;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace tarvo::features::discover
