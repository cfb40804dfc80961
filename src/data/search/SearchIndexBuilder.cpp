/*
 * Fills one playlist's part of the search index, taking live channels, films and series in turn.
 * Each kind is first asked for as one whole list; where that is skipped or fails, its categories
 * are walked one by one, and the finished ones are recorded so a later build can go on from there.
 * Either way items become rows on a worker, are inserted, and only then are rows the provider no
 * longer lists deleted. Records for time, completeness and version close the build. Low storage
 * ends the passes early but still writes them, while a provider pause leaves by exception before
 * them.
 */
#include "data/search/SearchIndexBuilder.h"

#include "core/DeviceFacts.h"
#include "core/utils/Clock.h"
#include "core/utils/Log.h"
#include "data/search/SearchSummary.h"
#include "data/sources/Completion.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QtConcurrent/QtConcurrentRun>

#include <QCoroFuture>

#include <chrono>
#include <cmath>
#include <limits>
#include <stdexcept>

namespace tarvo::search {

namespace {

void indexLog(const QString& text) { log::line(u"SEARCHINDEX", text); }

QString kindText(int kind) { return QString::number(kind); }

// Thrown by the room check; never leaves buildSearchIndex.
struct OutOfRoom {};

// The ids match the rows one to one and later serve as the keep list of the pruning. The next
// field is the position of the first item not yet looked at, which can run ahead of the row count
// because items without a row are passed over.
struct Converted {
    std::vector<db::SearchIndexRow> rows;
    QStringList ids;
    qsizetype next{0};
};

// Turns items from `from` on into rows until `maxRows` rows are collected or the list ends.
// Runs on a worker: a whole list of 150,000 films would hold the screen for a second.
template <typename T>
QFuture<Converted> convertOnWorker(QList<T> items, qsizetype from, qsizetype maxRows, QString playlistId) {
    return QtConcurrent::run([items = std::move(items), from, maxRows, playlistId = std::move(playlistId)] {
        Converted out;
        // Needs a start no greater than the list's size, since a negative difference would turn
        // into a huge reservation. With 2,500 items, a start of 2,000 and a limit of 1,000 it
        // reserves 500.
        out.rows.reserve(std::size_t(std::min<qsizetype>(maxRows, items.size() - from)));
        qsizetype i = from;
        // The limit counts rows, not items: with a limit of 2 and a second item that gives no row,
        // the loop takes items 0 and 2 and the next batch starts at 3.
        for (; i < items.size() && qsizetype(out.rows.size()) < maxRows; ++i) {
            if (auto row = indexRowOf(playlistId, items.at(i))) {
                // The id is copied before the row is moved away on the next line.
                out.ids.append(row->itemId);
                out.rows.push_back(std::move(*row));
            }
        }
        out.next = i;
        return out;
    });
}

// Shared by the waiting caller and the running request, so a request that ends after the time
// limit still has somewhere to put its result. Settling fills exactly one of the two fields.
template <typename T>
struct Answer {
    std::optional<T> value;
    std::exception_ptr error;
};

// Runs detached, so it catches everything: a failure is stored for the waiter to rethrow, and the
// signal is resolved with true in both cases. The answer is filled before the signal, because the
// waiter reads it as soon as it wakes.
template <typename T>
QCoro::Task<> settleInto(QCoro::Task<T> task, std::shared_ptr<Answer<T>> answer, Completion<bool> done) {
    try {
        T value = co_await std::move(task);
        answer->value.emplace(std::move(value));
    } catch (...) {
        answer->error = std::current_exception();
    }
    done.resolve(true);
}

// Holds only the signal, never the answer, so a list that came in time is not kept alive by
// the timer until it runs out.
inline QCoro::Task<> expireAfter(qint64 ms, Completion<bool> done) {
    auto wait = sleepFor(ms);
    co_await wait;
    // The seconds are a whole-number division, so 90,500 ms reads as 90 s. indexWholeOf writes
    // this text to the log.
    done.reject(std::make_exception_ptr(std::runtime_error("no answer within " + std::to_string(ms / 1000) + " s")));
}

// Gives the task's answer, or throws once `limitMs` passed first (the request itself runs on).
template <typename T>
QCoro::Task<T> withinLimit(QCoro::Task<T> task, qint64 limitMs) {
    auto answer = std::make_shared<Answer<T>>();
    Completion<bool> done;
    // A QCoro task starts at once and keeps running when its Task object is dropped, so discarding
    // it here detaches the request instead of cancelling it.
    static_cast<void>(settleInto<T>(std::move(task), answer, done));
    // A request that finished without suspending has settled the signal already, and no timer is
    // started for it.
    if (!done.isDone()) static_cast<void>(expireAfter(limitMs, done));
    auto wait = done.wait();
    co_await wait;
    // Reached only when the request settled the signal; a time-out has already thrown from the
    // await above, so the value is present whenever no error is.
    if (answer->error) std::rethrow_exception(answer->error);
    T value = std::move(*answer->value);
    answer->value.reset();
    co_return value;
}

// A temporary table belongs to one SQLite connection, so filling it and using it must happen in
// the same database job. It also lets a keep list grow past SQLite's limit on bound parameters.
const QString kKeepTable = QStringLiteral("CREATE TEMP TABLE IF NOT EXISTS search_index_keep (id TEXT PRIMARY KEY)");
// The category is read out of the stored summary and is NULL for a row whose summary names none.
const QString kCategoryOfRow = QStringLiteral("json_extract(summary_json, '$.category_id')");

// Runs `remove` with the texts of `keep` in the temporary table search_index_keep.
QCoro::Task<int> removeOutside(db::AppDatabase& database, QStringList keep, QString remove,
                               std::vector<db::SqlValue> binds) {
    auto job = database.run(
        [keep = std::move(keep), remove = std::move(remove), binds = std::move(binds)](db::Connection& c) {
            int removed = 0;
            c.transaction([&] {
                c.exec(kKeepTable);
                // The table outlives a job on its connection, so it is emptied before use as well
                // as after; a leftover id would protect a row that should go.
                c.exec(QStringLiteral("DELETE FROM temp.search_index_keep"));
                std::vector<std::vector<db::SqlValue>> rows;
                rows.reserve(std::size_t(keep.size()));
                for (const QString& id : keep) rows.push_back({id});
                c.executeMany(QStringLiteral("INSERT OR IGNORE INTO temp.search_index_keep (id) VALUES (?)"), rows);
                removed = c.execute(remove, binds);
                c.exec(QStringLiteral("DELETE FROM temp.search_index_keep"));
            });
            return removed;
        });
    const int removed = co_await std::move(job);
    co_return removed;
}

// One build: the counters the three passes share.
class Build {
public:
    Build(db::AppDatabase& database, ContentRepository& repository, QString playlistId, HiddenFolders hidden,
          BuildEnv env)
        : m_db(database), m_repo(repository), m_id(std::move(playlistId)), m_hidden(std::move(hidden)),
          m_env(std::move(env)), m_lastRoomCheck(Clock::instance().monotonicMs()) {}

    QCoro::Task<> run() {
        try {
            // A kind ends with its whole list or with its walk, never both, and a pause is looked
            // for before each request. Running out of room in one kind also drops the kinds after
            // it, since the catch lies outside the loop.
            for (int kind : {kLiveKind, kFilmKind, kSeriesKind}) {
                throwIfPaused();
                auto whole = indexWhole(kind);
                const bool indexed = co_await std::move(whole);
                if (indexed) continue;
                throwIfPaused();
                auto walk = walkKind(kind);
                co_await std::move(walk);
            }
        } catch (const OutOfRoom&) {
            // The rows written so far stay; the end records say the index has holes.
        }
        const QString now = QString::number(Clock::instance().nowMs());
        auto built = m_db.putCache(builtKey(m_id), now);
        co_await std::move(built);
        // Completeness is "1" only when no category failed in any walk and storage never ran
        // short; a single failed category gives "0".
        auto full = m_db.putCache(fullKey(m_id),
                                  m_failedCategories > 0 || m_holed ? QStringLiteral("0") : QStringLiteral("1"));
        co_await std::move(full);
        auto ver = m_db.putCache(verKey(m_id), kIndexVersion);
        co_await std::move(ver);
    }

private:
    void throwIfPaused() const {
        if (auto pause = m_repo.backgroundPause()) throw *pause;
    }

    [[nodiscard]] bool lowRam() const { return m_env.lowRam.value_or(DeviceTier::isLowRam()); }

    // Throws OutOfRoom when free storage is under the floor. Unknown storage counts as enough: no
    // way to ask, a failing question and a negative answer all let the build go on, and so does a
    // value exactly on the floor.
    QCoro::Task<> checkRoom() {
        // Once the build is holed, each later check throws at once, without waiting for the
        // interval or asking again.
        if (m_holed) throw OutOfRoom{};
        const qint64 now = Clock::instance().monotonicMs();
        if (now - m_lastRoomCheck < m_env.roomCheckEveryMs) co_return;
        // Stamped before the question is asked, so one that fails also waits a full interval
        // before it is repeated.
        m_lastRoomCheck = now;
        if (!m_env.freeBytes) co_return;
        qint64 free = -1;
        try {
            auto ask = m_env.freeBytes();
            free = co_await std::move(ask);
        } catch (...) {
            co_return;
        }
        if (free < 0 || free >= kRoomFloorBytes) co_return;
        m_holed = true;
        indexLog(QStringLiteral("%1 ABANDONING build — free fell to %2 MB, under the %3 MB floor. Keeping the rows "
                                "already written and marking the index HOLED so search still falls through.")
                     .arg(m_id)
                     .arg(std::llround(double(free) / 1'048'576.0))
                     .arg(kRoomFloorMb));
        throw OutOfRoom{};
    }

    // The kind's list request: background priority, never a revalidating read.
    template <typename T>
    QCoro::Task<QList<T>> streamsOf(std::optional<QString> categoryId, bool savedOnly = false) {
        ListOptions options;
        options.categoryId = std::move(categoryId);
        options.priority = FetchPriority::background;
        options.revalidate = false;
        options.savedOnly = savedOnly;
        if constexpr (std::is_same_v<T, LiveChannel>) return m_repo.liveStreams(options);
        else if constexpr (std::is_same_v<T, Movie>) return m_repo.vodStreams(options);
        else return m_repo.series(options);
    }

    // Inserts the whole list in batches; answers the ids written.
    template <typename T>
    QCoro::Task<QStringList> insertInBatches(QList<T> items) {
        QStringList ids;
        qsizetype next = 0;
        while (next < items.size()) {
            QFuture<Converted> work = convertOnWorker<T>(items, next, m_env.batchRows, m_id);
            Converted batch = co_await work;
            next = batch.next;
            // An empty batch means the remaining items gave no rows. The break also ends the loop
            // if the batch size is zero, where the position would never advance.
            if (batch.rows.empty()) break;
            // Storage is checked only between a full batch and more items. With 2,500 items that
            // all give rows and batches of 1,000, that is before the first and second inserts but
            // not the third. A throw here drops the batch just converted and keeps those already
            // inserted.
            if (qsizetype(batch.rows.size()) == m_env.batchRows && next < items.size()) {
                auto room = checkRoom();
                co_await std::move(room);
            }
            ids.append(batch.ids);
            auto insert = m_db.searchIndexInsert(std::move(batch.rows));
            co_await std::move(insert);
        }
        co_return ids;
    }

    // True means the kind is finished; false sends run to the category walk. Batches inserted
    // before a failure stay in the index.
    template <typename T>
    QCoro::Task<bool> indexWholeOf(int kind) {
        QList<T> items;
        try {
            auto ask = withinLimit(streamsOf<T>(std::nullopt), m_env.wholeListLimitMs);
            items = co_await std::move(ask);
        } catch (const ProviderPausedException&) {
            throw;
        } catch (const std::exception& e) {
            indexLog(QStringLiteral("%1 kind=%2 whole-list failed: %3")
                         .arg(m_id, kindText(kind), QString::fromUtf8(e.what())));
            co_return false;
        }
        // An empty whole list is not taken as proof that the provider has nothing: no row is
        // pruned, and the walk gets to decide.
        if (items.isEmpty()) co_return false;
        const qsizetype received = items.size();
        try {
            auto insert = insertInBatches<T>(std::move(items));
            const QStringList ids = co_await std::move(insert);
            // Everything of this kind the provider no longer lists goes.
            auto prune = removeOutside(m_db, ids,
                                       QStringLiteral("DELETE FROM search_index WHERE playlist_id = ? AND kind = ? AND "
                                                      "item_id NOT IN (SELECT id FROM temp.search_index_keep)"),
                                       {m_id, qint64(kind)});
            co_await std::move(prune);
            // The whole list is indexed without regard to hidden folders, so an earlier walk's
            // record of left-out categories no longer holds and is emptied.
            auto leftOut = m_db.putCache(leftOutKey(kind, m_id), QStringLiteral("[]"));
            co_await std::move(leftOut);
        } catch (const OutOfRoom&) {
            throw;
        } catch (const std::exception& e) {
            indexLog(QStringLiteral("%1 kind=%2 whole-list failed: %3")
                         .arg(m_id, kindText(kind), QString::fromUtf8(e.what())));
            co_return false;
        }
        indexLog(QStringLiteral("%1 kind=%2 whole-list pass: %3 items in one request")
                     .arg(m_id, kindText(kind))
                     .arg(received));
        co_return true;
    }

    QCoro::Task<bool> indexWhole(int kind) {
        // On a low-memory device the whole list is never requested; the walk holds one category's
        // items at a time instead.
        if (lowRam()) co_return false;
        indexLog(QStringLiteral("%1 kind=%2 asking for the whole list").arg(m_id, kindText(kind)));
        if (kind == kLiveKind) {
            auto pass = indexWholeOf<LiveChannel>(kind);
            co_return co_await std::move(pass);
        }
        if (kind == kFilmKind) {
            auto pass = indexWholeOf<Movie>(kind);
            co_return co_await std::move(pass);
        }
        auto pass = indexWholeOf<Series>(kind);
        co_return co_await std::move(pass);
    }

    QCoro::Task<QList<Category>> categoriesOf(int kind) {
        if (kind == kLiveKind) {
            auto ask = m_repo.liveCategories();
            co_return co_await std::move(ask);
        }
        if (kind == kFilmKind) {
            auto ask = m_repo.vodCategories();
            co_return co_await std::move(ask);
        }
        auto ask = m_repo.seriesCategories();
        co_return co_await std::move(ask);
    }

    // Fetches and indexes one category as one batch; throws what the fetch throws.
    template <typename T>
    QCoro::Task<> indexCategory(int kind, QString categoryId, bool hiddenLive) {
        QList<T> items;
        if (hiddenLive) {
            // A hidden live category is read from the copy already saved where there is one.
            auto saved = streamsOf<T>(categoryId, true);
            items = co_await std::move(saved);
        }
        // Also reached for a hidden live category whose saved copy is absent or empty, which is
        // then fetched like the others.
        if (items.isEmpty()) {
            auto fetch = streamsOf<T>(categoryId);
            items = co_await std::move(fetch);
        }
        // No row limit, so the category is one batch and storage is not checked inside it;
        // walkKind checks before each category.
        QFuture<Converted> work = convertOnWorker<T>(std::move(items), 0, std::numeric_limits<qsizetype>::max(), m_id);
        Converted batch = co_await work;
        const QStringList ids = batch.ids;
        auto insert = m_db.searchIndexInsert(std::move(batch.rows));
        co_await std::move(insert);
        // Deletes only within this category. If the fetch succeeded but listed nothing, the keep
        // list is empty and all the category's rows go.
        auto prune = removeOutside(
            m_db, ids,
            QStringLiteral("DELETE FROM search_index WHERE playlist_id = ? AND kind = ? AND ") + kCategoryOfRow +
                QStringLiteral(" = ? AND item_id NOT IN (SELECT id FROM temp.search_index_keep)"),
            {m_id, qint64(kind), categoryId});
        co_await std::move(prune);
    }

    QCoro::Task<> fetchCategory(int kind, QString categoryId, bool hiddenLive) {
        if (kind == kLiveKind) {
            auto one = indexCategory<LiveChannel>(kind, categoryId, hiddenLive);
            co_await std::move(one);
        } else if (kind == kFilmKind) {
            auto one = indexCategory<Movie>(kind, categoryId, false);
            co_await std::move(one);
        } else {
            auto one = indexCategory<Series>(kind, categoryId, false);
            co_await std::move(one);
        }
    }

    // Goes through the kind's categories in the provider's order, skipping those an earlier build
    // recorded as done. Pauses and lack of room end the walk; any other failure costs only the
    // category it struck.
    QCoro::Task<> walkKind(int kind) {
        auto listing = categoriesOf(kind);
        const QList<Category> categories = co_await std::move(listing);
        QStringList ids;
        for (const Category& c : categories) ids.append(c.categoryId());

        auto reading = doneCategories(m_db, m_id, kind);
        QSet<QString> done = co_await std::move(reading);
        const QSet<QString>& hidden = hiddenOfKind(m_hidden, kind);
        // Hidden film and series categories are left out unless they were already done; hidden
        // live ones are still indexed. With 5 and 7 hidden and 5 done, only 7 is left out, and the
        // rows of 5 stay.
        QSet<QString> leftOut;
        if (kind != kLiveKind) {
            for (const QString& id : ids)
                if (hidden.contains(id) && !done.contains(id)) leftOut.insert(id);
        }
        int sinceSave = 0;
        for (const QString& id : ids) {
            if (done.contains(id) || leftOut.contains(id)) continue;
            auto room = checkRoom();
            co_await std::move(room);
            if (auto pause = m_repo.backgroundPause()) {
                auto save = saveDoneCategories(m_db, m_id, kind, done);
                co_await std::move(save);
                throw *pause;
            }
            // C++ allows no co_await inside a catch handler, so the handlers only note what
            // happened and the saving and waiting follow after them.
            std::exception_ptr pause;
            bool failed = false;
            try {
                auto fetch = fetchCategory(kind, id, kind == kLiveKind && hidden.contains(id));
                co_await std::move(fetch);
            } catch (const OutOfRoom&) {
                throw;
            } catch (const ProviderPausedException&) {
                pause = std::current_exception();
            } catch (...) {
                failed = true;
            }
            if (pause) {
                auto save = saveDoneCategories(m_db, m_id, kind, done);
                co_await std::move(save);
                std::rethrow_exception(pause);
            }
            if (failed) {
                // Not marked done: the next build asks for it again.
                ++m_failedCategories;
                // The gap is kept after a failure too, so a failing provider is not asked for
                // category after category without a break.
                auto gap = sleepFor(m_env.categoryGapMs);
                co_await gap;
                continue;
            }
            // Marked only after the rows are inserted and pruned, so a category interrupted midway
            // is fetched again by a later build.
            done.insert(id);
            // Progress is written after every fifth finished category: with 12 to do, after 5 and
            // 10, then at the end of the walk.
            if (++sinceSave == 5) {
                sinceSave = 0;
                auto save = saveDoneCategories(m_db, m_id, kind, done);
                co_await std::move(save);
            }
            auto gap = sleepFor(m_env.categoryGapMs);
            co_await gap;
        }
        // Rows of categories the provider no longer lists go (rows without a category stay).
        if (!ids.isEmpty()) {
            auto prune = removeOutside(
                m_db, ids,
                QStringLiteral("DELETE FROM search_index WHERE playlist_id = ? AND kind = ? AND ") + kCategoryOfRow +
                    QStringLiteral(" IS NOT NULL AND ") + kCategoryOfRow +
                    QStringLiteral(" NOT IN (SELECT id FROM temp.search_index_keep)"),
                {m_id, qint64(kind)});
            co_await std::move(prune);
        }
        auto counting = m_db.searchIndexCount(m_id);
        const qint64 rows = co_await std::move(counting);
        // The category count takes in those done by earlier builds, and the row count covers the
        // whole playlist, not just this kind.
        indexLog(QStringLiteral("%1 kind=%2 category walk: %3 categories, %4 hidden left out, %5 rows so far")
                     .arg(m_id, kindText(kind))
                     .arg(done.size())
                     .arg(leftOut.size())
                     .arg(rows));
        auto save = saveDoneCategories(m_db, m_id, kind, done);
        co_await std::move(save);
        auto writeLeftOut = m_db.putCache(leftOutKey(kind, m_id), jsonListOf(leftOut));
        co_await std::move(writeLeftOut);
    }

    db::AppDatabase& m_db;
    ContentRepository& m_repo;
    QString m_id;
    HiddenFolders m_hidden;
    BuildEnv m_env;
    // Adds up over all walks of the build and is read once, for the completeness record.
    int m_failedCategories{0};
    // Set when storage falls under the floor and never cleared during the build.
    bool m_holed{false};
    // Monotonic time, so changing the wall clock cannot disturb the interval. It starts at
    // construction, which puts the first storage question one full interval into the build.
    qint64 m_lastRoomCheck;
};

} // namespace

// Any kind other than live or film is treated as series.
const QSet<QString>& hiddenOfKind(const HiddenFolders& hidden, int kind) {
    if (kind == kLiveKind) return hidden.live;
    if (kind == kFilmKind) return hidden.movie;
    return hidden.series;
}

QString verKey(const QString& id) { return QStringLiteral("search_index_ver::") + id; }
QString fullKey(const QString& id) { return QStringLiteral("search_index_full::") + id; }
QString builtKey(const QString& id) { return QStringLiteral("search_index_built::") + id; }
// The order and separators differ between the keys, so they should be built only here: playlist p1
// and kind 2 give "search_index_done::p1::2", but "search_index_left_out:2:p1" below.
QString doneKey(const QString& id, int kind) {
    return QStringLiteral("search_index_done::") + id + QStringLiteral("::") + QString::number(kind);
}
QString leftOutKey(int kind, const QString& id) {
    return QStringLiteral("search_index_left_out:") + QString::number(kind) + QLatin1Char(':') + id;
}
QString ensuredKey(const QString& id) { return QStringLiteral("search_index_ensured:") + id; }

// A failed read answers none, just as an absent record does, so callers fall back to doing the
// work again.
QCoro::Task<std::optional<QString>> readRecord(db::AppDatabase& database, QString key, qint64 maxAgeSecs) {
    try {
        auto ask = database.getCache(std::move(key), std::chrono::seconds(maxAgeSecs));
        std::optional<QString> value = co_await std::move(ask);
        co_return value;
    } catch (...) {
        co_return std::nullopt;
    }
}

// Accepts ids stored as text or as numbers: [5, "7", null] gives "5" and "7". Text that is not a
// JSON array gives an empty set.
QSet<QString> textSetOf(const QString& json) {
    QSet<QString> out;
    const QJsonDocument doc = QJsonDocument::fromJson(json.toUtf8());
    if (!doc.isArray()) return out;
    for (const QJsonValue& v : doc.array()) {
        if (v.isString()) out.insert(v.toString());
        else if (v.isDouble()) out.insert(QString::number(v.toDouble(), 'g', QLocale::FloatingPointShortest));
    }
    return out;
}

QString jsonListOf(const QSet<QString>& ids) {
    QStringList sorted(ids.begin(), ids.end());
    // A QSet has no fixed order, so sorting makes equal sets give equal text. The order is that of
    // text, with "10" before "9".
    sorted.sort();
    return QString::fromUtf8(QJsonDocument(QJsonArray::fromStringList(sorted)).toJson(QJsonDocument::Compact));
}

QCoro::Task<QSet<QString>> doneCategories(db::AppDatabase& database, QString playlistId, int kind) {
    auto read = readRecord(database, doneKey(playlistId, kind), kDoneSecs);
    const std::optional<QString> record = co_await std::move(read);
    // Without a usable record the set is empty and the walk starts over from the first category.
    co_return record ? textSetOf(*record) : QSet<QString>{};
}

QCoro::Task<> saveDoneCategories(db::AppDatabase& database, QString playlistId, int kind, QSet<QString> done) {
    try {
        auto write = database.putCache(doneKey(playlistId, kind), jsonListOf(done));
        co_await std::move(write);
    } catch (...) {
        log::caught(u"search.saveDoneCategories");
    }
}

QCoro::Task<> buildSearchIndex(db::AppDatabase& database, ContentRepository& repository, QString playlistId,
                               HiddenFolders hidden, BuildEnv env) {
    // The build lives in this coroutine's frame and holds references to the database and the
    // repository, so both must outlive the returned task. A provider pause passes through to the
    // caller.
    Build build(database, repository, std::move(playlistId), std::move(hidden), std::move(env));
    auto run = build.run();
    co_await std::move(run);
}

} // namespace tarvo::search
