#pragma once

// Watch history shared between linked devices: the upload of this device's new rows, at most
// one per 120 s unless forced, each profile from its own watermark (the newest watched-at time
// the service accepted), oldest rows first and at most 200 of a profile per upload, so a long
// history goes over several uploads instead of losing its older rows; and the other devices'
// rows as the state cell `crossDeviceHistoryProvider` shows them.

#include "core/Preferences.h"
#include "core/utils/Clock.h"
#include "data/database/AppDatabase.h"
#include "data/repositories/TarvonetRepository.h"
#include "state/cells/Cell.h"
#include "state/live/LiveListSeams.h"

#include <QCoroTask>
#include <QHash>
#include <QObject>
#include <QPointer>

#include <memory>
#include <optional>

namespace tarvo::state {

inline const QString kHistoryWatermarkKey = QStringLiteral("xdev_history_pushed_through_ms");

// One upload in flight; callers that arrive meanwhile wait for its answer.
class HistoryUploadRun : public QObject {
    Q_OBJECT
public:
    bool done{false};
    qint64 saved{0};
Q_SIGNALS:
    void finished();
};

class CrossDeviceHistory : public QObject {
    Q_OBJECT
public:
    static constexpr qint64 kSpacingMs = 120'000;
    static constexpr int kBatch = 200;

    CrossDeviceHistory(std::shared_ptr<db::AppDatabase> database,
                       std::shared_ptr<tarvonet::TarvonetRepository> repository, Preferences* prefs,
                       QObject* parent = nullptr);
    ~CrossDeviceHistory() override;

    // The number of rows the service saved; 0 when nothing was sent, deferred, refused or failed.
    // A call while an upload runs shares its answer.
    QCoro::Task<qint64> push(bool force = false);

    // The watermark of one profile: its own preference, else the one every profile shared before.
    [[nodiscard]] qint64 watermarkOf(const QString& profileId) const;
    [[nodiscard]] static QString watermarkKeyFor(const QString& profileId);
    [[nodiscard]] bool deferredPending() const { return m_deferred != 0; }

private:
    QCoro::Task<qint64> upload();
    void arm(qint64 delayMs);

    std::shared_ptr<db::AppDatabase> m_database;
    std::shared_ptr<tarvonet::TarvonetRepository> m_repository;
    QPointer<Preferences> m_prefs;
    std::shared_ptr<HistoryUploadRun> m_inFlight;
    std::optional<qint64> m_lastUploadMs;
    Clock::TimerId m_deferred{0};
};

// The other devices' rows: pulled on first read and again after refresh(); an upload starts
// (without waiting) before each pull.
class CrossDeviceHistoryRows : public Notifier {
    Q_OBJECT
public:
    CrossDeviceHistoryRows(std::shared_ptr<CrossDeviceHistory> uploads,
                           std::shared_ptr<tarvonet::TarvonetRepository> repository);
    [[nodiscard]] const QList<HistoryRecord>& state() const { return m_rows; }
    void refresh();
    // Pulls again when never pulled or pulled 60 s ago or more.
    void refreshIfStale();
    [[nodiscard]] bool stale() const;

Q_SIGNALS:
    // A pull answered (whether or not the rows changed).
    void pulled();

private:
    QCoro::Task<> pull();
    std::shared_ptr<CrossDeviceHistory> m_uploads;
    std::shared_ptr<tarvonet::TarvonetRepository> m_repository;
    QList<HistoryRecord> m_rows;
    std::optional<qint64> m_pulledAtMs;
    int m_generation{0};
};

[[nodiscard]] HistoryRecord historyRecordOf(const tarvonet::RemoteHistoryRow& row);

extern const Provider<std::shared_ptr<CrossDeviceHistory>> crossDeviceHistoryUploadsProvider;
extern const NotifierProvider<CrossDeviceHistoryRows> crossDeviceHistoryRowsProvider;

} // namespace tarvo::state
