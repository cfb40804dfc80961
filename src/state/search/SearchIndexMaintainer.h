#pragma once

// Keeps every playlist's search index built while the application runs: a sweep of all
// playlists (the active one first) whenever the playlist ids or the active playlist change,
// a resume after the provider guard paused a build, a reopen when a category the index left
// out as hidden is shown again, a compaction after each sweep, and the on-demand build that
// search asks for. It reaches the rest of the app only through `MaintainerHooks`.
//
// A line the provider refused is passed over until its login changes or its back-off ends
// (30 minutes, doubling with each refusal up to 12 hours), not for the rest of the run.

#include "core/Preferences.h"
#include "core/utils/Clock.h"
#include "data/database/AppDatabase.h"
#include "data/repositories/ContentRepository.h"
#include "data/search/SearchIndexBuilder.h"

#include <QHash>
#include <QObject>
#include <QSet>
#include <QStringList>

#include <QCoroTask>

#include <functional>
#include <memory>
#include <optional>

namespace tarvo::state {

struct MaintainerHooks {
    std::function<std::shared_ptr<db::AppDatabase>()> database;
    // The playlist's catalogue, waited for at most `limitMs` when given (then it throws); none
    // for a playlist without one (M3U).
    std::function<QCoro::Task<std::shared_ptr<ContentRepository>>(QString playlistId, std::optional<qint64> limitMs)>
        repository;
    std::function<search::HiddenFolders(const QString& playlistId)> hidden;
    // Free internal storage in bytes; negative when it cannot be measured. Unset: unmeasurable.
    std::function<QCoro::Task<qint64>()> freeBytes;
    // A text that changes whenever the playlist's login changes (never the login itself).
    std::function<QString(const QString& playlistId)> loginFingerprint;
    // After each build of a sweep (catalogue screens reload).
    std::function<void()> onBuilt;
    // The two follow-ups each start schedules: after 40 s and after 180 s.
    std::function<void()> syncFollowUp;
    std::function<void()> favouritesRepair;
    Preferences* preferences{nullptr};
    search::BuildEnv env;
};

class SearchIndexMaintainer : public QObject {
    Q_OBJECT
public:
    static constexpr qint64 kSettleMs = 8'000;
    static constexpr qint64 kRepoLimitMs = 30'000;
    static constexpr qint64 kCompactAfterMs = 120'000;
    static constexpr qint64 kSyncAfterMs = 40'000;
    static constexpr qint64 kRepairAfterMs = 180'000;
    static constexpr qint64 kResumeExtraMs = 30'000;
    static constexpr qint64 kResumeAtLeastMs = 60'000;
    static constexpr qint64 kRefusedBackoffMs = 1'800'000;
    static constexpr qint64 kRefusedBackoffMaxMs = 43'200'000;
    static constexpr qint64 kEnsureEveryMs = 43'200'000;
    static inline const QString kRepairPref = QStringLiteral("search_index_repair_20260907b");

    explicit SearchIndexMaintainer(MaintainerHooks hooks, QObject* parent = nullptr);
    ~SearchIndexMaintainer() override;

    // The playlist ids in list order and the active id; restarts only when either changed.
    void setPlaylists(const QStringList& ids, const std::optional<QString>& activeId);
    // The hidden lists changed: reopen the indexes whose left-out categories are shown again.
    void hiddenChanged();
    // Starts an on-demand build attempt in the background (at most one every 12 hours).
    void ensureSearchIndexFor(const QString& playlistId);
    // Schedules the resume after a pause: the guard's wait plus 30 s, at least 60 s; the
    // earliest pending resume wins.
    void resumeIndexAfter(qint64 waitMs);

    [[nodiscard]] const QStringList& sweepOrder() const { return m_order; }
    [[nodiscard]] std::optional<qint64> resumeDueMs() const { return m_resumeDue; }
    [[nodiscard]] int generation() const { return m_generation; }
    [[nodiscard]] bool building(const QString& id) const { return m_building.contains(id); }

Q_SIGNALS:
    void sweepFinished(int generation);
    void ensureFinished(const QString& playlistId);

private:
    struct Refusal {
        QString login;
        qint64 untilMs{0};
        qint64 backoffMs{0};
    };

    void restart();
    void stop();
    void startSweep();
    QCoro::Task<> sweepAll(QStringList order, int generation);
    QCoro::Task<bool> buildOne(QString id);
    QCoro::Task<bool> maybeBuild(std::shared_ptr<db::AppDatabase> database, std::shared_ptr<ContentRepository> repo,
                                 QString id, search::HiddenFolders hidden, std::function<void(qint64)> onPause,
                                 std::function<void()> onBuilt);
    QCoro::Task<bool> hasRoomToIndex();
    QCoro::Task<> ensure(QString id);
    QCoro::Task<> reopenShownFolders(QStringList ids);
    QCoro::Task<> repairIndexesOnce(std::shared_ptr<db::AppDatabase> database, QStringList ids);
    QCoro::Task<> compact(std::shared_ptr<db::AppDatabase> database);
    void scheduleFollowUps();
    [[nodiscard]] bool passOverRefused(const QString& id);
    void noteRefused(const QString& id);
    [[nodiscard]] QString loginOf(const QString& id) const;
    [[nodiscard]] search::HiddenFolders hiddenOf(const QString& id) const;

    MaintainerHooks m_hooks;
    QString m_watched;
    QStringList m_order;
    int m_generation{0};
    bool m_resumeSet{false};
    std::optional<Clock::TimerId> m_resumeTimer;
    std::optional<qint64> m_resumeDue;
    std::vector<Clock::TimerId> m_followUps;
    QSet<QString> m_building;
    QSet<QString> m_ensuring;
    QHash<QString, Refusal> m_refused;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace tarvo::state
