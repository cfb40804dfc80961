#pragma once

#include "core/utils/Clock.h"
#include "core/utils/Log.h"
#include "data/database/AppDatabase.h"
#include "data/models/JsonReaders.h"
#include "data/repositories/ContentForms.h"
#include "data/repositories/ProviderHealth.h"
#include "data/sources/Completion.h"
#include "data/sources/PacedRequestQueues.h"
#include "data/sources/XtreamApi.h"
#include "data/sources/XtreamTypes.h"

#include <QFuture>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <QCoroFuture>
#include <QCoroTask>

#include <any>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace tarvo {

// How one catalogue list is read through the cache road.
template <typename T>
struct ListRead {
    PacedRequestQueues::Fetch<QList<T>> fetch;
    std::function<T(json::JsonValue)> fromJson;
    // Without it nothing is written to the database (and no stale copy exists to serve).
    std::function<QJsonObject(const T&)> toJson;
    QString key;
    qint64 ttlMs{0};
    qint64 maxPersist{1'073'741'824};
    FetchPriority priority{FetchPriority::user};
    bool revalidate{true};
    bool savedOnly{false};
    // Answers true once the caller no longer wants the list (a search that was left); a request
    // not yet sent is then dropped. Readers sharing it still get their answer.
    CancelCheck cancelled{};
};

// Named arguments of the list operations.
struct ListOptions {
    std::optional<QString> categoryId;
    FetchPriority priority{FetchPriority::user};
    bool revalidate{true};
    bool savedOnly{false};
    std::optional<qint64> ttlMs;
    CancelCheck cancelled{};
};

// Named arguments of the guide reads: a guide row the user is not on asks in the background and
// gives up once its row has left the view.
struct GuideReadOptions {
    FetchPriority priority{FetchPriority::user};
    CancelCheck cancelled{};
};

// One channel offered to the pooled guide of the maker's service.
struct GuideChannel {
    std::optional<QString> epgChannelId;
    QString name;
    QString streamId;
};

// The maker's service as far as the pooled programme guide goes (the account service client
// implements it). Answers the service's "sid" keys with their programme objects ("t", "d",
// "s", "e"); failures are thrown.
class PooledGuideService {
public:
    virtual ~PooledGuideService() = default;
    virtual QCoro::Task<QHash<QString, QJsonArray>> pooledEpg(QString deviceId, QString deviceKey, QJsonArray channels,
                                                              int hours) = 0;
};

// The catalogue of one playlist. Every read goes memory → shared in-flight request → fresh
// database copy → stale copy (with one background refresh) → paced provider fetch, so screens
// get an answer fast and the provider sees as few requests as possible.
class ContentRepository : public QObject {
    Q_OBJECT

public:
    static constexpr qint64 kDefaultListTtlMs = 21'600'000;
    static constexpr int kListMemory = 24;
    static constexpr int kGuideMemory = 256;
    static constexpr qsizetype kWorkerDecodeChars = 131'072;
    static constexpr int kMapSlice = 2'000;
    static constexpr int kPersistYieldEvery = 500;
    static constexpr int kMaxBackgroundQueued = 50;
    static constexpr qint64 kAnyAgeMs = 315'360'000'000;
    static constexpr qint64 kSlowFetchMs = 1'500;
    static constexpr qint64 kMaxChannelsPersisted = 60'000;
    static constexpr qint64 kMaxFilmsPersisted = 90'000;
    static constexpr qint64 kMaxSeriesPersisted = 60'000;

    ContentRepository(XtreamApi* api, db::AppDatabase* database, QString scope, qint64 listTtlMs = kDefaultListTtlMs,
                      QObject* parent = nullptr);
    ~ContentRepository() override;

protected:
    // For repositories that answer locally: they own a placeholder client nothing is sent to.
    ContentRepository(std::unique_ptr<XtreamApi> placeholder, db::AppDatabase* database, QString scope,
                      QObject* parent = nullptr);

public:
    // Raised each time a stale list was refreshed in the background with a non-empty answer.
    [[nodiscard]] static ChangeCounter& revalidated();

    [[nodiscard]] const QString& scope() const { return m_scope; }
    [[nodiscard]] qint64 listTtlMs() const { return m_listTtlMs; }
    // scope + "::v4::" + key; the bare key with an empty scope.
    [[nodiscard]] QString scopedKey(const QString& key) const;
    // The guide channel id learnt for a stream from live lists (trimmed, lower case).
    [[nodiscard]] std::optional<QString> guideIdFor(const QString& streamId) const;

    // ---- catalogue operations ----
    [[nodiscard]] virtual QCoro::Task<QList<Category>> liveCategories();
    [[nodiscard]] virtual QCoro::Task<QList<Category>> vodCategories();
    [[nodiscard]] virtual QCoro::Task<QList<Category>> seriesCategories();
    [[nodiscard]] virtual QCoro::Task<QList<LiveChannel>> liveStreams(ListOptions options = {});
    [[nodiscard]] virtual QCoro::Task<QList<Movie>> vodStreams(ListOptions options = {});
    [[nodiscard]] virtual QCoro::Task<QList<Series>> series(ListOptions options = {});

    [[nodiscard]] virtual QCoro::Task<Series> seriesInfo(QString seriesId,
                                                         FetchPriority priority = FetchPriority::user);
    [[nodiscard]] virtual QCoro::Task<Movie> vodInfo(QString vodId, FetchPriority priority = FetchPriority::user);
    [[nodiscard]] virtual QCoro::Task<QList<EpgProgramme>> shortEpg(QString streamId);
    [[nodiscard]] virtual QCoro::Task<QList<EpgProgramme>> fullEpg(QString streamId,
                                                                   std::optional<qint64> ttlMs = std::nullopt,
                                                                   GuideReadOptions options = {});
    [[nodiscard]] virtual QCoro::Task<QList<EpgProgramme>> catchupEpg(QString streamId);
    // The stored pooled guide only (never a request); empty on any failure.
    [[nodiscard]] QCoro::Task<QList<EpgProgramme>> pooledEpgFor(QString streamId);
    // Asks the maker's service for the guides of up to 120 channels not yet covered 30 hours
    // ahead and stores them under each channel's full-guide key; the number stored.
    [[nodiscard]] QCoro::Task<int> primePooledEpg(PooledGuideService* api, QString deviceId, QString deviceKey,
                                                  QList<GuideChannel> channels, int hours = 48);

    static constexpr qint64 kShortEpgTtlMs = 300'000;
    static constexpr qint64 kFullEpgTtlMs = 43'200'000;
    static constexpr qint64 kCatchupTtlMs = 900'000;
    static constexpr int kPooledMaxChannels = 120;

    // ---- the road ----
    template <typename T>
    [[nodiscard]] QCoro::Task<QList<T>> cachedList(ListRead<T> read);

    [[nodiscard]] PacedRequestQueues& queues() { return *m_queues; }
    // The provider host's current block of background (walker) work, or none; how long until
    // background work may run again (ms); whether the host's breaker is open or it asked us to
    // slow down (screens then read saved copies only).
    [[nodiscard]] std::optional<ProviderPausedException> backgroundPause() const { return m_queues->backgroundPause(); }
    [[nodiscard]] qint64 backgroundResumeIn() const { return m_queues->backgroundResumeIn(); }
    [[nodiscard]] bool providerNotAnswering() const { return m_queues->providerNotAnswering(); }

protected:
    struct MemoryEntry {
        qint64 storedAtMs{0};
        std::any list;
    };
    using Memory = std::vector<std::pair<QString, MemoryEntry>>;

    using CategoryFetch = QCoro::Task<QList<Category>> (XtreamApi::*)(RequestContext);
    template <typename T>
    using StreamFetch = QCoro::Task<QList<T>> (XtreamApi::*)(std::optional<QString>, RequestContext);
    // A category list of the provider through the cache road, stored under `key`.
    [[nodiscard]] QCoro::Task<QList<Category>> categoryList(CategoryFetch fetch, QString key);
    // How a list of streams (channels, films, series) of the options' category is read.
    template <typename T>
    [[nodiscard]] ListRead<T> streamRead(StreamFetch<T> fetch, std::function<T(json::JsonValue)> fromJson,
                                         std::function<QJsonObject(const T&)> toJson, QString key, qint64 ttlMs,
                                         qint64 maxPersist, const ListOptions& options) const;

    [[nodiscard]] Memory& memoryFor(const QString& scopedKey);
    [[nodiscard]] const MemoryEntry* recall(const QString& scopedKey);
    template <typename T>
    void remember(const QString& scopedKey, const QList<T>& list, qint64 ageMs = 0);

    // Decodes a stored list payload into its objects (on a worker when large); none when it is
    // not a JSON array.
    [[nodiscard]] static QCoro::Task<std::optional<JsonDocument>> decodeList(QString text);
    template <typename T>
    [[nodiscard]] static QCoro::Task<QList<T>> mapInSlices(JsonDocument doc,
                                                           std::function<T(json::JsonValue)> fromJson);
    // A stored list payload read back into its items; none when it is not a JSON array.
    template <typename T>
    [[nodiscard]] static QCoro::Task<std::optional<QList<T>>> storedItems(QString payload,
                                                                          std::function<T(json::JsonValue)> fromJson);
    template <typename T>
    struct StoredList {
        QList<T> items;
        qint64 ageMs{0};
    };
    // The database copy of a list no older than `maxAgeMs`, read back with its age; none when
    // there is none or it does not read as a list.
    template <typename T>
    [[nodiscard]] QCoro::Task<std::optional<StoredList<T>>> storedList(QString scopedKey, qint64 maxAgeMs,
                                                                       std::function<T(json::JsonValue)> fromJson);
    // Static: it may outlive the repository, so it touches nothing of it.
    [[nodiscard]] static QFuture<QString> toTextOnWorker(QByteArray utf8);
    // Hands the memory a big list store freed back to the system, on a worker.
    static void releaseFreedMemorySoon(qint64 bytes);
    template <typename T>
    // Writes the list in the background. The database is held by a guarded pointer, checked after
    // every wait: a container torn down mid-write ends the write instead of using a dead database.
    [[nodiscard]] static QCoro::Task<> persistList(QPointer<db::AppDatabase> database, QString scopedKey, QList<T> list,
                                                   std::function<QJsonObject(const T&)> toJson);

    // `shared` names the read in the in-flight map: readers that joined it meanwhile set its
    // priority.
    template <typename T>
    [[nodiscard]] QCoro::Task<QList<T>> cachedListRead(ListRead<T> read, QString scopedKey, QString shared);
    template <typename T>
    [[nodiscard]] QCoro::Task<QList<T>> savedCopy(ListRead<T> read, QString scopedKey);
    template <typename T>
    QCoro::Task<> revalidateInBackground(ListRead<T> read, QString scopedKey);
    [[nodiscard]] bool mayRevalidate() const;
    // A single detail: a fresh stored object, else a fetch whose JSON text is stored before it
    // is read back, else (on a provider failure) a stored object of any age.
    [[nodiscard]] QCoro::Task<JsonDocument> cachedDetail(PacedRequestQueues::Fetch<QString> fetch, QString key,
                                                         FetchPriority priority, qint64 ttlMs);
    // The XMLTV-ingested programmes of a stream's learnt guide channel overlapping from .. to
    // (epoch seconds); empty on any failure.
    [[nodiscard]] QCoro::Task<QList<EpgProgramme>> ingestedEpg(QString streamId, qint64 from, qint64 to,
                                                               std::optional<int> limit = std::nullopt);
    [[nodiscard]] QCoro::Task<QList<EpgProgramme>> ingestedEpgFor(QString guideId, qint64 from, qint64 to,
                                                                  std::optional<int> limit = std::nullopt);
    void noteGuideIds(const QList<LiveChannel>& channels);
    static void reportFailure(const QString& tag, const std::exception& error);

    QPointer<XtreamApi> m_api;
    db::AppDatabase* m_database;
    QString m_scope;
    qint64 m_listTtlMs;
    Memory m_listMemory;
    Memory m_guideMemory;
    std::unique_ptr<XtreamApi> m_ownedApi;
    std::unique_ptr<PacedRequestQueues> m_queues;
    QHash<QString, QString> m_guideIds;

    struct InFlight {
        FetchPriority priority;
        std::any done; // Completion<QList<T>>
    };
    QHash<QString, InFlight> m_inFlight;
};

// ---------------------------------------------------------------------------------------------

template <typename T>
void ContentRepository::remember(const QString& scopedKey, const QList<T>& list, qint64 ageMs) {
    if (list.isEmpty()) return;
    Memory& memory = memoryFor(scopedKey);
    std::erase_if(memory, [&](const auto& e) { return e.first == scopedKey; });
    memory.emplace_back(scopedKey, MemoryEntry{Clock::instance().nowMs() - ageMs, std::any(list)});
    const std::size_t cap = &memory == &m_guideMemory ? kGuideMemory : kListMemory;
    // Eviction follows the order of writing: reading an entry never moves it.
    while (memory.size() > cap) memory.erase(memory.begin());
}

template <typename T>
QCoro::Task<QList<T>> ContentRepository::mapInSlices(JsonDocument doc, std::function<T(json::JsonValue)> fromJson) {
    QList<T> out;
    const auto array = json::JsonValue(doc.root()).array();
    if (!array) co_return out;
    out.reserve(qsizetype(array->size()));
    const bool sliced = array->size() > std::size_t(kMapSlice);
    int inSlice = 0;
    for (simdjson::dom::element item : *array) {
        if (item.type() != simdjson::dom::element_type::OBJECT) continue;
        out.append(fromJson(json::JsonValue(item)));
        if (sliced && ++inSlice == kMapSlice) {
            inSlice = 0;
            // Lets the screen paint between slices of a long list.
            auto pause = sleepFor(0);
            co_await pause;
        }
    }
    co_return out;
}

template <typename T>
QCoro::Task<std::optional<QList<T>>> ContentRepository::storedItems(QString payload,
                                                                    std::function<T(json::JsonValue)> fromJson) {
    auto decode = decodeList(std::move(payload));
    auto doc = co_await std::move(decode);
    if (!doc) co_return std::nullopt;
    auto map = mapInSlices<T>(std::move(*doc), std::move(fromJson));
    QList<T> items = co_await std::move(map);
    co_return std::optional<QList<T>>(std::move(items));
}

template <typename T>
QCoro::Task<std::optional<ContentRepository::StoredList<T>>> ContentRepository::storedList(
    QString scopedKey, qint64 maxAgeMs, std::function<T(json::JsonValue)> fromJson) {
    auto ask = m_database->getCacheWithAge(scopedKey, std::chrono::milliseconds(maxAgeMs));
    const auto stored = co_await std::move(ask);
    if (!stored) co_return std::nullopt;
    auto read = storedItems<T>(stored->payload, std::move(fromJson));
    std::optional<QList<T>> items = co_await std::move(read);
    if (!items) co_return std::nullopt;
    co_return std::optional<StoredList<T>>(StoredList<T>{std::move(*items), stored->ageMs});
}

template <typename T>
QCoro::Task<> ContentRepository::persistList(QPointer<db::AppDatabase> database, QString scopedKey, QList<T> list,
                                             std::function<QJsonObject(const T&)> toJson) {
    try {
        if (!database) co_return;
        // The list is our own copy, so it cannot change length while this yields.
        QByteArray text("[");
        int sinceYield = 0;
        for (qsizetype i = 0; i < list.size(); ++i) {
            if (i > 0) text.append(',');
            text.append(QJsonDocument(toJson(list.at(i))).toJson(QJsonDocument::Compact));
            // Growing a text of tens of megabytes step by step copies it over and over on
            // this thread: make room once, from the size of the first item.
            if (i == 0) text.reserve(qsizetype(double(text.size() + 1) * double(list.size()) * 1.25) + 2);
            if (++sinceYield == kPersistYieldEvery) {
                sinceYield = 0;
                auto pause = sleepFor(0);
                co_await pause;
                if (!database) co_return;
            }
        }
        text.append(']');
        const qint64 size = text.size();
        // Turning tens of megabytes into text takes longer than a frame: done on a worker.
        QString payload;
        if (text.size() > kWorkerDecodeChars) {
            QFuture<QString> convert = toTextOnWorker(std::move(text));
            payload = co_await convert;
        } else {
            payload = QString::fromUtf8(text);
        }
        if (!database) co_return;
        auto write = database->putCache(scopedKey, std::move(payload));
        co_await std::move(write);
        releaseFreedMemorySoon(size);
    } catch (...) {
        log::caught(u"ContentRepository.persistList");
        // A failed cache write only costs a later refetch.
    }
}

template <typename T>
QCoro::Task<QList<T>> ContentRepository::savedCopy(ListRead<T> read, QString scopedKey) {
    try {
        if (const MemoryEntry* hit = recall(scopedKey)) {
            if (const auto* list = std::any_cast<QList<T>>(&hit->list)) co_return *list;
        }
        auto ask = storedList<T>(scopedKey, kAnyAgeMs, read.fromJson);
        std::optional<StoredList<T>> stored = co_await std::move(ask);
        if (!stored) co_return QList<T>{};
        remember(scopedKey, stored->items, stored->ageMs);
        co_return std::move(stored->items);
    } catch (...) {
        log::caught(u"ContentRepository.savedCopy");
        co_return QList<T>{};
    }
}

template <typename T>
QCoro::Task<QList<T>> ContentRepository::cachedList(ListRead<T> read) {
    const QString scoped = scopedKey(read.key);
    if (read.savedOnly) {
        auto saved = savedCopy<T>(read, scoped);
        co_return co_await std::move(saved);
    }
    if (const MemoryEntry* hit = recall(scoped)) {
        if (Clock::instance().nowMs() - hit->storedAtMs < read.ttlMs) {
            if (const auto* list = std::any_cast<QList<T>>(&hit->list)) co_return *list;
        }
    }
    const QString coalesce = scoped + QLatin1Char('|') + QString::number(read.ttlMs / 1000) +
                             (read.revalidate ? QString() : QStringLiteral("|walk"));
    for (;;) {
        const auto it = m_inFlight.constFind(coalesce);
        if (it == m_inFlight.constEnd()) break;
        const auto* shared = std::any_cast<Completion<QList<T>>>(&it->done);
        if (!shared) break;
        const Completion<QList<T>> done = *shared;
        const FetchPriority sharedPriority = it->priority;
        if (int(read.priority) < int(sharedPriority)) {
            // A more urgent reader does not wait behind the queue of a less urgent one: the
            // request, while it still waits, moves up to this reader's queue.
            m_inFlight[coalesce].priority = read.priority;
            m_queues->hurry(coalesce, read.priority);
        }
        bool again = false;
        try {
            auto wait = done.wait();
            co_return co_await wait;
        } catch (const RequestCancelledException&) {
            again = true;
        } catch (const ProviderPausedException&) {
            if (int(read.priority) < int(sharedPriority)) again = true;
            else throw;
        }
        if (!again) break;
    }
    Completion<QList<T>> done;
    m_inFlight.insert(coalesce, InFlight{read.priority, std::any(done)});
    std::exception_ptr error;
    QList<T> result;
    try {
        auto run = cachedListRead<T>(read, scoped, coalesce);
        result = co_await std::move(run);
    } catch (...) {
        error = std::current_exception();
    }
    m_inFlight.remove(coalesce);
    if (error) {
        done.reject(error);
        std::rethrow_exception(error);
    }
    done.resolve(result);
    co_return result;
}

template <typename T>
QCoro::Task<QList<T>> ContentRepository::cachedListRead(ListRead<T> read, QString scopedKey, QString shared) {
    {
        auto ask = storedList<T>(scopedKey, read.ttlMs, read.fromJson);
        std::optional<StoredList<T>> fresh = co_await std::move(ask);
        if (fresh) {
            // Ages with the database copy, so both expire together.
            remember(scopedKey, fresh->items, fresh->ageMs);
            co_return std::move(fresh->items);
        }
    }
    if (read.toJson && read.revalidate) {
        auto ask = storedList<T>(scopedKey, kAnyAgeMs, read.fromJson);
        std::optional<StoredList<T>> stale = co_await std::move(ask);
        if (stale) {
            // Already expired, so the next ordinary read goes past it.
            remember(scopedKey, stale->items, read.ttlMs);
            const HostGuardPtr guard = m_api ? m_api->hostGuard() : HostGuardPtr{};
            if (guard && !guard->revalidating().contains(scopedKey) && mayRevalidate()) {
                guard->revalidating().insert(scopedKey);
                revalidateInBackground<T>(read, scopedKey);
            }
            co_return std::move(stale->items);
        }
    }
    // A more urgent reader that joined while the stored copies were looked at sets the queue,
    // and it does not give up when the first reader does.
    if (const auto it = m_inFlight.constFind(shared);
        it != m_inFlight.constEnd() && int(it->priority) < int(read.priority)) {
        read.priority = it->priority;
        read.cancelled = nullptr;
    }
    const qint64 queuedAt = Clock::instance().monotonicMs();
    auto startedAt = std::make_shared<qint64>(queuedAt);
    const bool walker = !read.revalidate && read.priority == FetchPriority::background;
    std::exception_ptr failure;
    try {
        auto inner = read.fetch;
        PacedRequestQueues::Fetch<QList<T>> timed = [inner, startedAt](RequestContext ctx) {
            *startedAt = Clock::instance().monotonicMs();
            return inner(std::move(ctx));
        };
        auto fetch = m_queues->pacedFetch<QList<T>>(std::move(timed), read.priority,
                                                    PacedOptions{walker, read.cancelled, shared});
        QList<T> list = co_await std::move(fetch);
        const qint64 end = Clock::instance().monotonicMs();
        const qint64 queued = *startedAt - queuedAt;
        const qint64 network = end - *startedAt;
        if (queued + network > kSlowFetchMs) {
            log::line(u"FETCH SLOW", {{u"key", scopedKey},
                                      {u"queued_ms", QString::number(queued)},
                                      {u"network_ms", QString::number(network)},
                                      {u"items", QString::number(list.size())},
                                      {u"priority", laneName(laneFor(read.priority))}});
        }
        if (!list.isEmpty()) {
            remember(scopedKey, list);
            if (read.toJson && list.size() <= read.maxPersist)
                static_cast<void>(persistList<T>(m_database, scopedKey, list, read.toJson));
        }
        ProviderHealth::markUp(m_scope);
        co_return list;
    } catch (const XtreamException& e) {
        if (e.kind() == XtreamErrorKind::providerDown) ProviderHealth::markDown(m_scope);
        if (!dynamic_cast<const ProviderPausedException*>(&e) && !dynamic_cast<const RequestCancelledException*>(&e))
            reportFailure(QStringLiteral("content_repository stale-cache fallback (") + scopedKey + QLatin1Char(')'),
                          e);
        failure = std::current_exception();
    }
    // Stale fallback: any stored copy beats an error screen.
    auto ask = storedList<T>(scopedKey, kAnyAgeMs, read.fromJson);
    std::optional<StoredList<T>> stored = co_await std::move(ask);
    if (stored) co_return std::move(stored->items);
    std::rethrow_exception(failure);
}

template <typename T>
QCoro::Task<> ContentRepository::revalidateInBackground(ListRead<T> read, QString scopedKey) {
    QPointer<ContentRepository> self(this);
    const HostGuardPtr guard = m_api ? m_api->hostGuard() : HostGuardPtr{};
    const QString scope = m_scope;
    try {
        auto fetch = m_queues->pacedFetch<QList<T>>(read.fetch, FetchPriority::background, PacedOptions{false, {}});
        QList<T> list = co_await std::move(fetch);
        if (self && !list.isEmpty()) {
            remember(scopedKey, list);
            if (read.toJson && list.size() <= read.maxPersist) {
                auto write = persistList<T>(m_database, scopedKey, list, read.toJson);
                co_await std::move(write);
            }
            revalidated().bump();
        }
        ProviderHealth::markUp(scope);
    } catch (const XtreamException& e) {
        if (e.kind() == XtreamErrorKind::providerDown) ProviderHealth::markDown(scope);
    } catch (...) {
        log::caught(u"ContentRepository.revalidateInBackground");
        // Nobody waits for a background refresh; the stale copy already answered.
    }
    if (guard) guard->revalidating().remove(scopedKey);
}

} // namespace tarvo
