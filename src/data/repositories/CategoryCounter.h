#pragma once

// Counts the films or series of a playlist one category at a time and keeps its progress in the
// database's content cache, so a count that is interrupted (screen closed, app closed, provider
// paused) resumes where it stopped. Two records per playlist, kind and adult mode: the finished
// result and the progress of an unfinished count. The counter knows nothing of what it counts:
// the caller gives it the categories in counting order and a count function.

#include "data/domain/AdultContent.h"
#include "data/models/Category.h"
#include "data/repositories/CatalogueStats.h"

#include <QHash>
#include <QJsonValue>
#include <QList>
#include <QSet>
#include <QString>

#include <QCoroTask>

#include <functional>
#include <memory>
#include <optional>

namespace tarvo {

namespace db {
class AppDatabase;
}

// Both records live this long after they were written, and a count is redone from nothing at
// the latest this long after it began (its oldest "since").
inline constexpr qint64 kCountRecordTtlMs = 259'200'000;
// A category that failed twice rests this long before it is tried again.
inline constexpr qint64 kCountRestMs = 86'400'000;
inline constexpr qint64 kCountRetryPauseMs = 1'000;
inline constexpr int kCountSaveEvery = 20;

[[nodiscard]] QString adultModeName(AdultVisibility visibility);

// The records' keys. The adult mode is part of them: a count made while adult content is shown
// must not replace the result of a count made while it is hidden.
[[nodiscard]] QString countStatsKey(const QString& kind, const QString& mode, const QString& playlistId);
[[nodiscard]] QString countProgressKey(const QString& kind, const QString& mode, const QString& playlistId);

// An object's entries as id -> count (integers, or texts of whole numbers); anything else empty.
[[nodiscard]] QHash<QString, qint64> decodeCountBy(const QJsonValue& value);
[[nodiscard]] bool countOlderThanTtl(qint64 sinceMs, qint64 nowMs);

struct FinishedCount {
    QHash<QString, qint64> by;
    QSet<QString> hidden;
    std::optional<QString> mode;
    std::optional<qint64> since;
    qint64 total{0};
};
struct PartialCount {
    QHash<QString, qint64> by;
    QHash<QString, qint64> skip;
    QSet<QString> failed;
    qint64 of{0};
    qint64 since{0};
};
[[nodiscard]] std::optional<FinishedCount> decodeFinishedCount(const QString& text, qint64 nowMs);
[[nodiscard]] std::optional<PartialCount> decodePartialCount(const QString& text, const QString& mode, qint64 nowMs);

class CategoryCounter {
public:
    // Yields the titles of one category; ProviderPausedException pauses the counter.
    using CountFn = std::function<QCoro::Task<qint64>(Category)>;
    using StopFn = std::function<bool()>;

    // Loads the finished record, then the progress record, and builds the work list (categories
    // without a count and not resting; those that failed in an earlier run last). Never fails:
    // a record that cannot be read counts as none.
    static QCoro::Task<std::unique_ptr<CategoryCounter>> open(QList<Category> categories, CountFn count,
                                                              db::AppDatabase& database, StopFn stop, QString kind,
                                                              QSet<QString> hidden, AdultVisibility visibility,
                                                              QString playlistId);

    // Attempts at most one category. True when one was attempted (counted, failed or set to
    // rest) and the caller may call again; false when nothing more can be done now.
    QCoro::Task<bool> next();
    // Saves once 20 categories were counted since the last save.
    QCoro::Task<bool> saveIfDue();
    // Saves what is unsaved, or a complete result whose finished record does not match it.
    QCoro::Task<> flush();

    [[nodiscard]] qint64 total() const;
    [[nodiscard]] bool complete() const { return m_by.size() >= m_ids.size(); }
    [[nodiscard]] bool hasWork() const { return !m_work.isEmpty(); }
    [[nodiscard]] qsizetype attempted() const { return m_ids.size() - m_work.size() + m_workPos; }
    [[nodiscard]] const QHash<QString, qint64>& by() const { return m_by; }
    [[nodiscard]] bool paused() const { return m_paused; }
    [[nodiscard]] bool resumed() const { return m_resumed; }
    [[nodiscard]] qint64 since() const { return m_since; }
    // The counter's figures over `categories`, all of them dealt with.
    [[nodiscard]] CatalogueStats stats(const QList<Category>& categories) const;

private:
    enum class Tried { counted, failed, paused };

    CategoryCounter() = default;
    QCoro::Task<> absorbFinished();
    QCoro::Task<> absorbSaved();
    void buildWork(const QList<Category>& categories);
    QCoro::Task<Tried> countNow(const Category& category);
    void rest(const QString& id);
    QCoro::Task<bool> save();
    [[nodiscard]] QString finishedText() const;
    [[nodiscard]] QString progressText(qint64 nowMs) const;

    db::AppDatabase* m_database{nullptr};
    QString m_kind;
    QString m_playlistId;
    QString m_mode;
    CountFn m_count;
    StopFn m_stop;
    QSet<QString> m_ids;
    QSet<QString> m_hidden;
    QHash<QString, qint64> m_by;
    QSet<QString> m_failed;
    QSet<QString> m_failedBefore;
    QHash<QString, qint64> m_skip;
    QList<Category> m_work;
    qsizetype m_workPos{0};
    QList<Category> m_retry;
    std::optional<QList<Category>> m_retryFrozen;
    qsizetype m_retryPos{0};
    qint64 m_since{0};
    int m_stepsSinceSave{0};
    bool m_dirty{false};
    bool m_finalSaved{false};
    bool m_resumed{false};
    bool m_paused{false};
};

} // namespace tarvo
