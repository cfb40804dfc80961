/*
 * Uploads this device's watch history in batches and pulls the merged history for display. An
 * upload reads the rows newer than each profile's watermark, sends them, and moves the watermarks
 * only after the server reports rows saved. push() guards that path: one upload runs at a time,
 * callers who arrive meanwhile share its result, and uploads too close together are put off to a
 * single timer. The rows object starts a push and a pull on each refresh, keeps the latest answer
 * and signals when it differs.
 */
#include "state/sync/CrossDeviceHistory.h"

#include "core/utils/Detached.h"
#include "core/utils/Log.h"
#include "core/utils/NextSignal.h"

#include <QUrl>

#include <map>

using namespace Qt::StringLiterals;

namespace tarvo::state {

namespace {

struct ProfileBatch {
    QString profileId;
    qint64 watermark{0};
    std::vector<db::WatchHistoryData> rows; // oldest first
};

// What one upload will send: a batch for each profile that has new rows, whether rows were left
// for later, and the table's total row count, which is used only in the log.
struct PendingRows {
    std::vector<ProfileBatch> batches;
    bool more{false};
    qint64 held{0};
};

// Each profile's rows watched after its watermark, oldest first, at most a batch of them. Rows
// sharing one watched-at time never straddle the cut: the watermark passes a time only once
// every row of that time went.
PendingRows pendingRows(db::Connection& c, const QHash<QString, qint64>& watermarks, qint64 fallback) {
    PendingRows out;
    out.held = c.scalarInt(u"SELECT COUNT(*) FROM watch_history"_s);
    QStringList profiles;
    c.query(u"SELECT DISTINCT profile_id FROM watch_history ORDER BY profile_id"_s, {},
            [&](SQLite::Statement& st) { profiles.append(QString::fromUtf8(st.getColumn(0).getText())); });
    // The limit applies to each profile on its own, so one with a long backlog does not hold back
    // the others.
    for (const QString& profile : profiles) {
        ProfileBatch batch{profile, watermarks.value(profile, fallback), {}};
        // One row more than a batch is asked for; its presence shows that something is left over,
        // and its time shows whether the cut would split a group.
        auto rows = c.select<db::WatchHistoryTable>(
            u"SELECT * FROM watch_history WHERE profile_id = ? AND watched_at > ? ORDER BY watched_at ASC LIMIT ?"_s,
            {profile, batch.watermark, static_cast<qint64>(CrossDeviceHistory::kBatch + 1)});
        if (rows.size() > static_cast<size_t>(CrossDeviceHistory::kBatch)) {
            out.more = true;
            const qint64 edge = rows[CrossDeviceHistory::kBatch - 1].watchedAt;
            const bool split = rows[CrossDeviceHistory::kBatch].watchedAt == edge;
            rows.resize(CrossDeviceHistory::kBatch);
            if (split) {
                // Drops the whole group at the cut so that it goes together next time. With a
                // batch of 3 and times 10, 20, 20, 20, only 10 is sent and the watermark becomes
                // 10. Sending 10, 20, 20 would set it to 20, and the strict comparison in the
                // query would then skip the last row for good.
                std::erase_if(rows, [edge](const db::WatchHistoryData& r) { return r.watchedAt == edge; });
                // The whole batch shared one time, so dropping the group left nothing. All rows of
                // that time are loaded instead, even beyond the batch size; otherwise each upload
                // would stop at the same place.
                if (rows.empty())
                    rows = c.select<db::WatchHistoryTable>(
                        u"SELECT * FROM watch_history WHERE profile_id = ? AND watched_at = ?"_s, {profile, edge});
            }
        }
        if (!rows.empty()) {
            batch.rows = std::move(rows);
            out.batches.push_back(std::move(batch));
        }
    }
    return out;
}

// Copies field by field between differently named members. The local watched-at time is in
// milliseconds here, while historyRecordOf() fills a field in seconds.
tarvonet::HistoryPushRow pushRowOf(const db::WatchHistoryData& r) {
    tarvonet::HistoryPushRow row;
    row.profileId = r.profileId;
    row.contentType = r.contentType;
    row.contentId = r.contentId;
    row.seriesId = r.seriesId;
    row.playlistId = r.playlistId;
    row.categoryId = r.categoryId;
    row.positionSecs = r.positionSeconds;
    row.durationSecs = r.durationSeconds;
    row.watchedAtMs = r.watchedAt;
    row.completed = r.completed;
    row.isAdult = r.isAdult;
    row.title = r.title;
    row.imageUrl = r.imageUrl;
    row.containerExt = r.containerExt;
    row.year = r.year;
    row.episodeLabel = r.episodeLabel;
    return row;
}

// Rethrows the stored exception to reach its message; one not derived from std::exception has none
// to give and gets a fixed text.
QString historyFailureText(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return u"unknown error"_s;
    }
}

} // namespace

CrossDeviceHistory::CrossDeviceHistory(std::shared_ptr<db::AppDatabase> database,
                                       std::shared_ptr<tarvonet::TarvonetRepository> repository, Preferences* prefs,
                                       QObject* parent)
    : QObject(parent), m_database(std::move(database)), m_repository(std::move(repository)), m_prefs(prefs) {}

// Zero means no timer is set. The timer's callback also checks a guarded pointer before it touches
// this object.
CrossDeviceHistory::~CrossDeviceHistory() {
    if (m_deferred != 0) Clock::instance().cancel(m_deferred);
}

// upload() turns these keys back into profile ids with the matching decoder, so the prefix and the
// escaping must change in both places together. An id "a b" ends as "a%20b".
QString CrossDeviceHistory::watermarkKeyFor(const QString& profileId) {
    // The profile id is escaped, so no id can name another preference.
    return kHistoryWatermarkKey + u"::"_s + QString::fromLatin1(QUrl::toPercentEncoding(profileId));
}

// The profile's own mark comes first, then the shared one, then 0, which means that everything is
// still to be sent. The number is stored as a double, which holds epoch milliseconds exactly.
qint64 CrossDeviceHistory::watermarkOf(const QString& profileId) const {
    if (!m_prefs) return 0;
    if (const auto own = m_prefs->value(watermarkKeyFor(profileId)); own && own->isDouble())
        return static_cast<qint64>(own->toDouble());
    const auto shared = m_prefs->value(kHistoryWatermarkKey);
    return shared && shared->isDouble() ? static_cast<qint64>(shared->toDouble()) : 0;
}

// At most one timer waits. A call while one is set changes nothing, even if it asks for a shorter
// delay.
void CrossDeviceHistory::arm(qint64 delayMs) {
    if (m_deferred != 0) return;
    QPointer<CrossDeviceHistory> self(this);
    m_deferred = Clock::instance().callLater(delayMs, this, [self] {
        if (!self) return;
        // Cleared before the push, so push() does not try to cancel a timer that has already fired
        // and a new one can be set.
        self->m_deferred = 0;
        // The pointer is passed as a parameter because a coroutine keeps its parameters in its own
        // frame, while a lambda's captures go away with the lambda object.
        auto later = [](QPointer<CrossDeviceHistory> history) -> QCoro::Task<> {
            if (!history) co_return;
            QCoro::Task<qint64> pushing = history->push(false);
            co_await std::move(pushing);
        };
        runDetached(later(self), u"XDEV deferred push"_s);
    });
}

// Gives the number of rows saved; 0 also stands for an upload that was put off, refused or failed,
// or that had nothing to send.
QCoro::Task<qint64> CrossDeviceHistory::push(bool force) {
    // A caller who finds an upload running waits for it and returns its count, even with force
    // set. The local pointer keeps that run readable if another has replaced it by then.
    if (m_inFlight && !m_inFlight->done) {
        const std::shared_ptr<HistoryUploadRun> running = m_inFlight;
        auto finishing = nextSignal(running.get(), &HistoryUploadRun::finished);
        co_await finishing;
        co_return running->saved;
    }
    const qint64 now = Clock::instance().monotonicMs();
    if (!force && m_lastUploadMs && now - *m_lastUploadMs < kSpacingMs) {
        // Waits out the rest of the spacing plus one second, so the timer fires clearly past the
        // limit and its push is not put off again. With a spacing of 60 s and 20 s gone, the delay
        // would be 41 s.
        arm(kSpacingMs - (now - *m_lastUploadMs) + 1'000);
        co_return 0;
    }
    // This upload takes in what the waiting timer was set for, so the timer is dropped.
    if (m_deferred != 0) {
        Clock::instance().cancel(m_deferred);
        m_deferred = 0;
    }
    const auto running = std::make_shared<HistoryUploadRun>();
    m_inFlight = running;
    QCoro::Task<qint64> uploading = upload();
    // upload() catches everything it throws, so the lines after this one are reached and waiting
    // callers are released.
    running->saved = co_await std::move(uploading);
    // The count and the flag are set before the signal. A listener that calls push() from it then
    // starts a new run and does not wait for a signal already sent.
    running->done = true;
    Q_EMIT running->finished();
    co_return running->saved;
}

QCoro::Task<qint64> CrossDeviceHistory::upload() {
    const auto keepDatabase = m_database;
    const auto keepRepository = m_repository;
    try {
        QHash<QString, qint64> watermarks;
        qint64 fallback = 0;
        if (m_prefs) {
            const QString prefix = kHistoryWatermarkKey + u"::"_s;
            // Collects the profiles that have a mark of their own; a profile found only in the
            // database uses the shared mark as its fallback.
            for (const QString& key : m_prefs->keys()) {
                if (!key.startsWith(prefix)) continue;
                const QString profile = QUrl::fromPercentEncoding(key.mid(prefix.size()).toLatin1());
                watermarks.insert(profile, watermarkOf(profile));
            }
            if (const auto shared = m_prefs->value(kHistoryWatermarkKey); shared && shared->isDouble())
                fallback = static_cast<qint64>(shared->toDouble());
            else fallback = 0;
        }
        // The marks are captured by value, so the database work does not depend on this object's
        // members.
        QCoro::Task<PendingRows> reading = m_database->run(
            [watermarks, fallback](db::Connection& c) { return pendingRows(c, watermarks, fallback); });
        const PendingRows pending = co_await std::move(reading);
        if (pending.batches.empty()) {
            qint64 lowest = fallback;
            for (const qint64 w : watermarks) lowest = std::min(lowest, w);
            log::line(u"XDEV", u"push — nothing new (%1 row(s) held, watermark %2)"_s.arg(pending.held).arg(lowest));
            // Finding nothing new counts as an upload for the spacing, which keeps repeated calls
            // from reading the table each time.
            m_lastUploadMs = Clock::instance().monotonicMs();
            co_return 0;
        }
        QList<tarvonet::HistoryPushRow> rows;
        std::map<QString, int> perType;
        for (const ProfileBatch& batch : pending.batches) {
            for (const db::WatchHistoryData& r : batch.rows) {
                rows.append(pushRowOf(r));
                ++perType[r.contentType];
            }
        }
        // Taken now because the list is moved into the request on the next line.
        const qsizetype offered = rows.size();
        QCoro::Task<qint64> sending = m_repository->pushHistory(std::move(rows));
        const qint64 saved = co_await std::move(sending);
        // Neither the marks nor the upload time move here, so the same rows are offered again and
        // the next push() is not held back by the spacing.
        if (saved < 1) {
            QStringList counts;
            for (const auto& [type, n] : perType) counts.append(type + u": "_s + QString::number(n));
            QStringList marks;
            for (const ProfileBatch& batch : pending.batches)
                marks.append(batch.profileId + u'=' + QString::number(batch.watermark));
            log::line(u"XDEV", u"push REFUSED — %1 row(s) offered ({%2}), 0 saved; watermark stays at %3"_s.arg(offered)
                                   .arg(counts.join(u", "_s))
                                   .arg(marks.join(u' ')));
            co_return 0;
        }
        for (const ProfileBatch& batch : pending.batches) {
            // Starts from the old mark, so a watermark cannot move backwards. Each profile gets
            // its own key here, even if it was read through the shared one.
            qint64 newest = batch.watermark;
            for (const db::WatchHistoryData& r : batch.rows) newest = std::max(newest, r.watchedAt);
            if (m_prefs) m_prefs->setValue(watermarkKeyFor(batch.profileId), newest);
        }
        m_lastUploadMs = Clock::instance().monotonicMs();
        log::line(u"XDEV", u"push — %1 row(s)"_s.arg(saved));
        // What did not fit goes with the next upload, as soon as the spacing allows.
        if (pending.more) arm(kSpacingMs + 1'000);
        co_return saved;
    } catch (...) {
        log::line(u"XDEV", u"push skipped: "_s + historyFailureText(std::current_exception()));
        // An upload that failed leaves the marks of unsent rows where they were; those rows go
        // with a later push.
        co_return 0;
    }
}

// A missing series id or title becomes empty text; the other members are copied over unchanged.
HistoryRecord historyRecordOf(const tarvonet::RemoteHistoryRow& row) {
    HistoryRecord r;
    r.contentId = row.contentId;
    r.contentType = row.contentType;
    r.playlistId = row.playlistId;
    r.seriesId = row.seriesId.value_or(QString());
    r.title = row.title.value_or(QString());
    r.imageUrl = row.imageUrl;
    r.year = row.year;
    r.categoryId = row.categoryId;
    r.containerExt = row.containerExt;
    r.episodeLabel = row.episodeLabel;
    r.positionSecs = row.positionSecs;
    r.durationSecs = row.durationSecs;
    r.watchedAtSecs = row.watchedAt;
    r.deviceName = row.deviceName;
    r.isAdult = row.isAdult;
    return r;
}

CrossDeviceHistoryRows::CrossDeviceHistoryRows(std::shared_ptr<CrossDeviceHistory> uploads,
                                               std::shared_ptr<tarvonet::TarvonetRepository> repository)
    : m_uploads(std::move(uploads)), m_repository(std::move(repository)) {
    refresh();
}

// True until a pull has got through, then again once 60 s have passed. A pull that fails does not
// set the time, so the next refreshIfStale() tries again.
bool CrossDeviceHistoryRows::stale() const {
    return !m_pulledAtMs || Clock::instance().monotonicMs() - *m_pulledAtMs >= 60'000;
}

void CrossDeviceHistoryRows::refresh() { runDetached(pull(), u"XHIST pull"_s); }

void CrossDeviceHistoryRows::refreshIfStale() {
    if (stale()) refresh();
}

QCoro::Task<> CrossDeviceHistoryRows::pull() {
    QPointer<CrossDeviceHistoryRows> self(this);
    // Numbers the pulls so that only the latest may store its answer. If pull 1 is slow and pull 2
    // starts meanwhile, pull 1 finds 2 in the member and leaves without a change.
    const int generation = ++m_generation;
    auto uploads = m_uploads;
    auto repository = m_repository;
    if (uploads) {
        auto uploading = [](std::shared_ptr<CrossDeviceHistory> history) -> QCoro::Task<> {
            QCoro::Task<qint64> pushing = history->push(false);
            co_await std::move(pushing);
        };
        // Runs beside the pull and is not waited for, so a slow upload does not delay the list;
        // the rows it sends may show up only in a later pull.
        runDetached(uploading(uploads), u"XDEV push"_s);
    }
    if (!repository) co_return;
    QCoro::Task<QList<tarvonet::RemoteHistoryRow>> pulling = repository->pullHistory();
    const QList<tarvonet::RemoteHistoryRow> rows = co_await std::move(pulling);
    // The object may have been destroyed during the wait, so the guarded pointer is tested before
    // any member is read.
    if (!self || generation != self->m_generation) co_return;
    QList<HistoryRecord> records;
    records.reserve(rows.size());
    for (const auto& row : rows) records.append(historyRecordOf(row));
    // Set before the signals, so a listener that calls refreshIfStale() does not start another
    // pull.
    self->m_pulledAtMs = Clock::instance().monotonicMs();
    if (records != self->m_rows) {
        self->m_rows = std::move(records);
        Q_EMIT self->stateChanged();
        // A listener may have destroyed this object, so it is checked again before the last
        // signal. That signal goes out even when the rows are unchanged, which tells listeners the
        // pull is over.
        if (!self) co_return;
    }
    Q_EMIT self->pulled();
}

} // namespace tarvo::state
