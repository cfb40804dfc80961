/*
 * Serves a playlist's categories, channel, film and series lists, details and programme guides
 * from stored copies and the provider. List calls describe their request, reader, writer, key and
 * lifetime in a ListRead and hand it to cachedList; details go through cachedDetail, which can
 * fall back to an old record. Loading live channels also records their guide ids, which the guide
 * calls need to fill gaps from the programme rows in the database. Pooled guides are stored under
 * the same keys as full guides, so the two feed each other.
 */
#include "data/repositories/ContentRepository.h"

#include "core/utils/Log.h"
#include "core/utils/MemoryRelease.h"

#include <QThreadPool>

#include <QtConcurrent/QtConcurrentRun>

#include <QCoroFuture>

#include <QTimeZone>

#include <algorithm>
#include <limits>

namespace tarvo {

namespace {

// Yields a document only for a JSON array. Text that does not parse is logged and gives nullopt;
// valid JSON of another type gives nullopt without a log line, so callers see both as "no list".
std::optional<JsonDocument> decodeJsonList(const QString& text) {
    try {
        JsonDocument doc = JsonDocument::parse(text.toUtf8());
        if (doc.root().type() != simdjson::dom::element_type::ARRAY) return std::nullopt;
        return doc;
    } catch (...) {
        log::caught(u"decodeJsonList");
        return std::nullopt;
    }
}

} // namespace

ContentRepository::ContentRepository(XtreamApi* api, db::AppDatabase* database, QString scope, qint64 listTtlMs,
                                     QObject* parent)
    : QObject(parent), m_api(api), m_database(database), m_scope(std::move(scope)), m_listTtlMs(listTtlMs),
      m_queues(std::make_unique<PacedRequestQueues>(api)) {}

// Takes ownership of the api, which the other constructor only borrows. Members are initialised in
// the order of their declaration in the class, not of this list: m_api has to come before
// m_ownedApi, because it reads the pointer before the move empties the argument, and m_ownedApi
// before m_queues, which takes the pointer from it.
ContentRepository::ContentRepository(std::unique_ptr<XtreamApi> placeholder, db::AppDatabase* database, QString scope,
                                     QObject* parent)
    : QObject(parent), m_api(placeholder.get()), m_database(database), m_scope(std::move(scope)),
      m_listTtlMs(kDefaultListTtlMs), m_ownedApi(std::move(placeholder)),
      m_queues(std::make_unique<PacedRequestQueues>(m_ownedApi.get())) {}

ContentRepository::~ContentRepository() = default;

// One counter for the whole process, shared by every repository and created on first use. A change
// seen here does not tell which repository caused it.
ChangeCounter& ContentRepository::revalidated() {
    static ChangeCounter counter;
    return counter;
}

// Keeps the records of different scopes apart in one database: scope "a" and key "live_categories"
// give "a::v4::live_categories". With an empty scope the key is used as it is. Changing the middle
// part makes all records stored under a scope unreachable.
QString ContentRepository::scopedKey(const QString& key) const {
    if (m_scope.isEmpty()) return key;
    return m_scope + QStringLiteral("::v4::") + key;
}

std::optional<QString> ContentRepository::guideIdFor(const QString& streamId) const {
    const auto it = m_guideIds.constFind(streamId);
    if (it == m_guideIds.constEnd()) return std::nullopt;
    return it.value();
}

// Guides are remembered apart from the other lists. The test looks for the text anywhere in the
// key, as a scope may precede it, and therefore also matches "catchup_full_epg:".
ContentRepository::Memory& ContentRepository::memoryFor(const QString& scopedKey) {
    return scopedKey.contains(QLatin1String("full_epg:")) ? m_guideMemory : m_listMemory;
}

// Searches the entries one by one and returns null when there is none. It does not check the age,
// so the caller must compare storedAtMs itself. The pointer leads into the memory, so copy what is
// needed before calling anything that changes that memory.
const ContentRepository::MemoryEntry* ContentRepository::recall(const QString& scopedKey) {
    for (const auto& [key, entry] : memoryFor(scopedKey)) {
        if (key == scopedKey) return &entry;
    }
    return nullptr;
}

QCoro::Task<std::optional<JsonDocument>> ContentRepository::decodeList(QString text) {
    if (text.size() <= kWorkerDecodeChars) co_return decodeJsonList(text);
    // Large payloads are parsed off the main thread so the screen keeps painting.
    QFuture<std::optional<JsonDocument>> future = QtConcurrent::run([text]() { return decodeJsonList(text); });
    co_return co_await future;
}

QFuture<QString> ContentRepository::toTextOnWorker(QByteArray utf8) {
    return QtConcurrent::run([utf8 = std::move(utf8)]() { return QString::fromUtf8(utf8); });
}

void ContentRepository::releaseFreedMemorySoon(qint64 bytes) {
    // Small payloads are not worth a pass; from the threshold on, the work runs on a pool thread
    // and the caller does not wait.
    if (bytes < kReleaseAfterBytes) return;
    QThreadPool::globalInstance()->start([bytes] { releaseFreedMemoryAfter(bytes); });
}

// A background refresh gives way to everything else: it needs an api that is not paused and a host
// guard whose queue holds at most kMaxBackgroundQueued requests. A missing guard counts as no.
bool ContentRepository::mayRevalidate() const {
    if (!m_api) return false;
    if (m_api->backgroundPause()) return false;
    const HostGuardPtr guard = m_api->hostGuard();
    return guard && guard->budget().queued() <= kMaxBackgroundQueued;
}

void ContentRepository::noteGuideIds(const QList<LiveChannel>& channels) {
    for (const LiveChannel& c : channels) {
        if (!c.epgChannelId()) continue;
        // Ids are trimmed and lower-cased before they are kept, so " News.UK " is looked up as
        // "news.uk". Blank ids are skipped and leave an earlier entry for the stream in place.
        const QString id = c.epgChannelId()->trimmed().toLower();
        if (!id.isEmpty()) m_guideIds.insert(c.streamId(), id);
    }
}

void ContentRepository::reportFailure(const QString& tag, const std::exception& error) {
    log::line(u"CAPTURE", {{u"tag", tag}, {u"error", QString::fromUtf8(error.what())}});
}

// ---- catalogue operations ----

QCoro::Task<QList<Category>> ContentRepository::categoryList(CategoryFetch fetch, QString key) {
    QPointer<XtreamApi> api = m_api;
    // The member function pointer selects which category request is sent, so the three category
    // lists share this one read and differ only in request and key.
    ListRead<Category> read{[api, fetch](RequestContext ctx) { return ((*api).*fetch)(std::move(ctx)); },
                            [](json::JsonValue v) { return Category::fromJson(v); },
                            [](const Category& c) { return c.toJson(); }, std::move(key), m_listTtlMs};
    auto task = cachedList<Category>(std::move(read));
    co_return co_await std::move(task);
}

QCoro::Task<QList<Category>> ContentRepository::liveCategories() {
    auto task = categoryList(&XtreamApi::getLiveCategories, QStringLiteral("live_categories"));
    co_return co_await std::move(task);
}

QCoro::Task<QList<Category>> ContentRepository::vodCategories() {
    auto task = categoryList(&XtreamApi::getVodCategories, QStringLiteral("vod_categories"));
    co_return co_await std::move(task);
}

QCoro::Task<QList<Category>> ContentRepository::seriesCategories() {
    auto task = categoryList(&XtreamApi::getSeriesCategories, QStringLiteral("series_categories"));
    co_return co_await std::move(task);
}

// Collects what the channel, film and series lists have in common. The category is copied into the
// request function, so that function does not depend on the options object still being there when
// it runs. The values are passed by position and must follow the order of ListRead's fields.
template <typename T>
ListRead<T> ContentRepository::streamRead(StreamFetch<T> fetch, std::function<T(json::JsonValue)> fromJson,
                                          std::function<QJsonObject(const T&)> toJson, QString key, qint64 ttlMs,
                                          qint64 maxPersist, const ListOptions& options) const {
    QPointer<XtreamApi> api = m_api;
    const auto category = options.categoryId;
    return ListRead<T>{[api, fetch, category](RequestContext ctx) { return ((*api).*fetch)(category, std::move(ctx)); },
                       std::move(fromJson),
                       std::move(toJson),
                       std::move(key),
                       ttlMs,
                       maxPersist,
                       options.priority,
                       options.revalidate,
                       options.savedOnly,
                       options.cancelled};
}

QCoro::Task<QList<LiveChannel>> ContentRepository::liveStreams(ListOptions options) {
    ListRead<LiveChannel> read = streamRead<LiveChannel>(
        &XtreamApi::getLiveStreams, [](json::JsonValue v) { return LiveChannel::fromJson(v); },
        [](const LiveChannel& c) { return forms::channelJson(c); },
        QStringLiteral("live_streams:") + options.categoryId.value_or(QStringLiteral("all")), m_listTtlMs,
        kMaxChannelsPersisted, options);
    auto task = cachedList<LiveChannel>(std::move(read));
    QList<LiveChannel> list = co_await std::move(task);
    // Tens of thousands of channels: learnt in slices so the screen keeps painting.
    QPointer<ContentRepository> self(this);
    // The first slice is handled at once and each later one after a pause that lets the event loop
    // run. With slices of n channels, a list of 2n + 1 takes three rounds, the last with a single
    // channel.
    for (qsizetype from = 0; from < list.size(); from += kMapSlice) {
        if (from > 0) {
            auto pause = sleepFor(0);
            co_await pause;
            // The repository may be destroyed during the pause, and noteGuideIds writes to its
            // members. The list is a local of this coroutine, so it can still be returned in full.
            if (!self) break;
        }
        noteGuideIds(list.mid(from, kMapSlice));
    }
    co_return list;
}

QCoro::Task<QList<Movie>> ContentRepository::vodStreams(ListOptions options) {
    ListRead<Movie> read = streamRead<Movie>(
        &XtreamApi::getVodStreams, [](json::JsonValue v) { return Movie::fromStream(v); },
        [](const Movie& m) { return forms::filmEntryJson(m); },
        QStringLiteral("vod_streams:") + options.categoryId.value_or(QStringLiteral("all")) + QStringLiteral(":0"),
        options.ttlMs.value_or(m_listTtlMs), kMaxFilmsPersisted, options);
    auto task = cachedList<Movie>(std::move(read));
    co_return co_await std::move(task);
}

QCoro::Task<QList<Series>> ContentRepository::series(ListOptions options) {
    ListRead<Series> read = streamRead<Series>(
        &XtreamApi::getSeries, [](json::JsonValue v) { return Series::fromJson(v); },
        [](const Series& s) { return forms::seriesEntryJson(s); },
        QStringLiteral("series:") + options.categoryId.value_or(QStringLiteral("all")),
        options.ttlMs.value_or(m_listTtlMs), kMaxSeriesPersisted, options);
    auto task = cachedList<Series>(std::move(read));
    co_return co_await std::move(task);
}

} // namespace tarvo

// ---- details and guides ----

namespace tarvo {

namespace {

// The object counterpart of decodeJsonList: parse errors are logged, another type is not, and both
// give nullopt so that cachedDetail can move on to its next source.
std::optional<JsonDocument> decodeObject(const QString& text) {
    try {
        JsonDocument doc = JsonDocument::parse(text.toUtf8());
        if (!doc.isObject()) return std::nullopt;
        return doc;
    } catch (...) {
        log::caught(u"decodeObject");
        return std::nullopt;
    }
}

QString compact(const QJsonObject& o) { return QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact)); }

QDateTime utcSeconds(qint64 secs) { return QDateTime::fromSecsSinceEpoch(secs, QTimeZone::utc()); }

qint64 nowSeconds() {
    const qint64 ms = Clock::instance().nowMs();
    // Rounds down before 1970 as well: -1 ms gives second -1, not 0.
    return ms >= 0 ? ms / 1000 : -((-ms + 999) / 1000);
}

} // namespace

// Tries three sources in order: a record younger than ttlMs, the provider, then a record of any
// age. A fresh record that does not decode counts as missing, so a damaged one leads to a new
// request instead of an error.
QCoro::Task<JsonDocument> ContentRepository::cachedDetail(PacedRequestQueues::Fetch<QString> fetch, QString key,
                                                          FetchPriority priority, qint64 ttlMs) {
    const QString scoped = scopedKey(key);
    {
        auto ask = m_database->getCache(scoped, std::chrono::milliseconds(ttlMs));
        const auto fresh = co_await std::move(ask);
        if (fresh) {
            if (auto doc = decodeObject(*fresh)) co_return std::move(*doc);
        }
    }
    std::exception_ptr failure;
    try {
        auto paced = m_queues->pacedFetch<QString>(std::move(fetch), priority, PacedOptions{});
        const QString text = co_await std::move(paced);
        auto write = m_database->putCache(scoped, text);
        co_await std::move(write);
        if (auto doc = decodeObject(text)) co_return std::move(*doc);
        // Thrown inside the try on purpose: the handler below catches it too, so an unusable
        // answer takes the same path to the old record as a failed request.
        throw XtreamException(XtreamErrorKind::parse, QStringLiteral("detail answer is not an object"));
    } catch (const XtreamException&) {
        // The exception is only kept here, because co_await is not allowed inside a catch handler.
        // Exceptions of other types are not caught and reach the caller without a look at the old
        // record.
        failure = std::current_exception();
    }
    auto ask = m_database->getCache(scoped, std::chrono::milliseconds(kAnyAgeMs));
    const auto old = co_await std::move(ask);
    if (old) {
        if (auto doc = decodeObject(*old)) co_return std::move(*doc);
    }
    // Reached only when neither the provider nor the old record gave an object; the caller then
    // gets the provider's error.
    std::rethrow_exception(failure);
}

QCoro::Task<Series> ContentRepository::seriesInfo(QString seriesId, FetchPriority priority) {
    QPointer<XtreamApi> api = m_api;
    PacedRequestQueues::Fetch<QString> fetch = [api, seriesId](RequestContext ctx) -> QCoro::Task<QString> {
        auto ask = api->getSeriesInfo(seriesId, std::move(ctx));
        const Series s = co_await std::move(ask);
        // The provider's answer is turned into the app's stored form before it is cached. New and
        // cached details therefore pass through the same reader below, and a field missing from
        // seriesDetailJson is missing from the result even right after a download.
        co_return compact(forms::seriesDetailJson(s));
    };
    auto task = cachedDetail(std::move(fetch), QStringLiteral("series_info:") + seriesId, priority, m_listTtlMs);
    // The document has to stay in a named variable while fromInfo reads it, since the root element
    // refers to memory the document owns.
    const JsonDocument doc = co_await std::move(task);
    co_return Series::fromInfo(json::JsonValue(doc.root()), seriesId);
}

QCoro::Task<Movie> ContentRepository::vodInfo(QString vodId, FetchPriority priority) {
    QPointer<XtreamApi> api = m_api;
    PacedRequestQueues::Fetch<QString> fetch = [api, vodId](RequestContext ctx) -> QCoro::Task<QString> {
        auto ask = api->getVodInfo(vodId, std::move(ctx));
        const Movie film = co_await std::move(ask);
        // As with series, the film passes through filmDetailJson even on its first load, so that
        // form decides which fields the caller can see.
        co_return compact(forms::filmDetailJson(film));
    };
    auto task = cachedDetail(std::move(fetch), QStringLiteral("vod_info:") + vodId, priority, m_listTtlMs);
    const JsonDocument doc = co_await std::move(task);
    co_return Movie::fromInfo(json::JsonValue(doc.root()));
}

// Reads the programme rows of one guide id between two times in epoch seconds. Any failure is
// logged and gives an empty list, also when some rows had already been converted, so callers never
// get half a result or an exception from the database.
QCoro::Task<QList<EpgProgramme>> ContentRepository::ingestedEpgFor(QString guideId, qint64 from, qint64 to,
                                                                   std::optional<int> limit) {
    QList<EpgProgramme> out;
    try {
        auto ask = m_database->epgRange(guideId, from, to);
        const auto rows = co_await std::move(ask);
        for (const auto& row : rows) {
            // Checked before a row is added, so a limit of 6 gives at most 6 programmes and a
            // limit of 0 gives none.
            if (limit && out.size() >= *limit) break;
            out.append(EpgProgramme(row.title, row.description, utcSeconds(row.startTime), utcSeconds(row.endTime),
                                    row.channelId, false));
        }
    } catch (...) {
        log::caught(u"ContentRepository.ingestedEpgFor");
        out.clear();
    }
    co_return out;
}

QCoro::Task<QList<EpgProgramme>> ContentRepository::ingestedEpg(QString streamId, qint64 from, qint64 to,
                                                                std::optional<int> limit) {
    const auto guideId = guideIdFor(streamId);
    // The guide id is known only after noteGuideIds has seen the channel, which happens when
    // liveStreams loads it. Before that, or for a channel without a guide id, the result is empty.
    if (!guideId) co_return QList<EpgProgramme>{};
    auto task = ingestedEpgFor(*guideId, from, to, limit);
    co_return co_await std::move(task);
}

QCoro::Task<QList<EpgProgramme>> ContentRepository::shortEpg(QString streamId) {
    QPointer<XtreamApi> api = m_api;
    ListRead<EpgProgramme> read{
        [api, streamId](RequestContext ctx) { return api->getShortEpg(streamId, std::move(ctx)); },
        [](json::JsonValue v) { return forms::programmeFromJson(v); },
        [](const EpgProgramme& p) { return forms::programmeJson(p); },
        QStringLiteral("short_epg:") + streamId + QStringLiteral(":6"), kShortEpgTtlMs};
    auto task = cachedList<EpgProgramme>(std::move(read));
    QList<EpgProgramme> list = co_await std::move(task);
    if (!list.isEmpty()) co_return list;
    const qint64 now = nowSeconds();
    // When the provider has nothing, the next 12 hours (43,200 s) from the database stand in, cut
    // to six programmes.
    auto fill = ingestedEpg(streamId, now, now + 43'200, 6);
    co_return co_await std::move(fill);
}

// Takes the provider's guide and extends it with database rows up to eight days ahead (691,200 s).
// The extension is added to the returned list only, after cachedList is done, so it is worked out
// anew on each call.
QCoro::Task<QList<EpgProgramme>> ContentRepository::fullEpg(QString streamId, std::optional<qint64> ttlMs,
                                                            GuideReadOptions options) {
    QPointer<XtreamApi> api = m_api;
    ListRead<EpgProgramme> read{
        [api, streamId](RequestContext ctx) { return api->getSimpleDataTable(streamId, std::move(ctx)); },
        [](json::JsonValue v) { return forms::programmeFromJson(v); },
        [](const EpgProgramme& p) { return forms::programmeJson(p); }, QStringLiteral("full_epg:") + streamId,
        ttlMs.value_or(kFullEpgTtlMs)};
    read.priority = options.priority;
    read.cancelled = std::move(options.cancelled);
    auto task = cachedList<EpgProgramme>(std::move(read));
    QList<EpgProgramme> list = co_await std::move(task);
    const qint64 now = nowSeconds();
    const qint64 horizon = now + 691'200;
    if (list.isEmpty()) {
        // With no guide at all, the window also reaches back six hours (21,600 s), which brings in
        // programmes that are already running.
        auto fill = ingestedEpg(streamId, now - 21'600, horizon);
        co_return co_await std::move(fill);
    }
    qint64 latestEnd = std::numeric_limits<qint64>::min();
    // The latest end is searched for instead of taken from the last element, because nothing here
    // guarantees that the list is sorted.
    for (const auto& p : list) latestEnd = std::max(latestEnd, p.end().toSecsSinceEpoch());
    if (latestEnd < horizon) {
        auto fill = ingestedEpg(streamId, latestEnd, horizon);
        const auto more = co_await std::move(fill);
        for (const auto& p : more) {
            // Avoids overlaps at the seam. If the provider's guide ends at 18:00, a row from 17:30
            // to 18:30 is dropped and one starting at 18:00 is added.
            if (p.start().toSecsSinceEpoch() >= latestEnd) list.append(p);
        }
    }
    co_return list;
}

QCoro::Task<QList<EpgProgramme>> ContentRepository::catchupEpg(QString streamId) {
    // This class's own full guide: a subclass's guide has no archive to offer.
    auto full = ContentRepository::fullEpg(streamId, kCatchupTtlMs);
    QList<EpgProgramme> list = co_await std::move(full);
    for (const auto& p : list) {
        // One programme with an archive is enough to return the whole guide. Programmes from
        // database rows or the pooled service are built with the flag off, so they cannot satisfy
        // this test.
        if (p.hasArchive()) co_return list;
    }
    QPointer<XtreamApi> api = m_api;
    ListRead<EpgProgramme> read{
        [api, streamId](RequestContext ctx) { return api->getSimpleDataTable(streamId, std::move(ctx)); },
        [](json::JsonValue v) { return forms::programmeFromJson(v); },
        {},
        QStringLiteral("catchup_full_epg:") + streamId,
        kCatchupTtlMs};
    auto task = cachedList<EpgProgramme>(std::move(read));
    co_return co_await std::move(task);
}

// Reads only the stored full guide and sends no request. A missing, expired, empty or unreadable
// record gives an empty list, and exceptions are logged rather than passed on.
QCoro::Task<QList<EpgProgramme>> ContentRepository::pooledEpgFor(QString streamId) {
    try {
        auto ask = m_database->getCache(scopedKey(QStringLiteral("full_epg:") + streamId),
                                        std::chrono::milliseconds(kFullEpgTtlMs));
        const auto text = co_await std::move(ask);
        if (!text || text->isEmpty()) co_return QList<EpgProgramme>{};
        auto items = storedItems<EpgProgramme>(*text, [](json::JsonValue v) { return forms::programmeFromJson(v); });
        std::optional<QList<EpgProgramme>> list = co_await std::move(items);
        co_return list.value_or(QList<EpgProgramme>{});
    } catch (...) {
        log::caught(u"ContentRepository.pooledEpgFor");
        co_return QList<EpgProgramme>{};
    }
}

// Asks the pooled service for guides the memory does not cover well, then merges the answers into
// the full guides. Returns how many channels gained programmes; missing credentials, no channels
// or a failed request give 0.
QCoro::Task<int> ContentRepository::primePooledEpg(PooledGuideService* api, QString deviceId, QString deviceKey,
                                                   QList<GuideChannel> channels, int hours) {
    if (!api || channels.isEmpty() || deviceId.isEmpty() || deviceKey.isEmpty()) co_return 0;
    const qint64 nowMs = Clock::instance().nowMs();
    const qint64 horizon = nowSeconds() + 108'000;
    QJsonArray entries;
    for (const GuideChannel& c : channels) {
        const QString key = scopedKey(QStringLiteral("full_epg:") + c.streamId);
        if (const MemoryEntry* hit = recall(key)) {
            // This form of any_cast gives null when the entry holds another type, instead of
            // throwing.
            const auto* list = std::any_cast<QList<EpgProgramme>>(&hit->list);
            if (list && !list->isEmpty() && nowMs - hit->storedAtMs < kFullEpgTtlMs) {
                qint64 latestEnd = std::numeric_limits<qint64>::min();
                for (const auto& p : *list) latestEnd = std::max(latestEnd, p.end().toSecsSinceEpoch());
                // A channel is skipped only if its remembered guide is recent, not empty and
                // reaches more than 30 hours ahead (108,000 s). A recent guide that ends in 20
                // hours is asked for again.
                if (latestEnd > horizon) continue;
            }
        }
        QJsonObject entry;
        entry.insert(QStringLiteral("sid"), c.streamId);
        entry.insert(QStringLiteral("id"), c.epgChannelId.value_or(QString()));
        entry.insert(QStringLiteral("name"), c.name);
        entries.append(entry);
        // The cap applies to channels actually asked for: skipped ones do not count, and those
        // after the cap are left out of this call.
        if (entries.size() == kPooledMaxChannels) break;
    }
    if (entries.isEmpty()) co_return 0;
    QHash<QString, QJsonArray> answer;
    try {
        auto ask = api->pooledEpg(deviceId, deviceKey, entries, hours);
        answer = co_await std::move(ask);
    } catch (const std::exception& e) {
        reportFailure(QStringLiteral("primePooledEpg"), e);
        co_return 0;
    } catch (...) {
        log::caught(u"ContentRepository.primePooledEpg");
        co_return 0;
    }
    int count = 0;
    for (auto it = answer.cbegin(); it != answer.cend(); ++it) {
        QList<EpgProgramme> fresh;
        for (const QJsonValue& v : it.value()) {
            const QJsonObject o = v.toObject();
            const QJsonValue title = o.value(QStringLiteral("t"));
            // A title sent as a number is kept as text, so 24 becomes "24". Other types give an
            // empty title, and the programme is dropped.
            const QString titleText = title.isString()
                                          ? title.toString()
                                          : (title.isDouble() ? QString::number(title.toDouble()) : QString());
            if (titleText.isEmpty()) continue;
            const QJsonValue desc = o.value(QStringLiteral("d"));
            std::optional<QString> description;
            if (desc.isString()) description = desc.toString();
            fresh.append(
                EpgProgramme(titleText, description, utcSeconds(qint64(o.value(QStringLiteral("s")).toDouble())),
                             utcSeconds(qint64(o.value(QStringLiteral("e")).toDouble())), std::nullopt, false));
        }
        if (fresh.isEmpty()) continue;
        const QString key = scopedKey(QStringLiteral("full_epg:") + it.key());
        QList<EpgProgramme> toStore = fresh;
        if (const MemoryEntry* hit = recall(key)) {
            if (const auto* known = std::any_cast<QList<EpgProgramme>>(&hit->list); known && !known->isEmpty()) {
                QList<EpgProgramme> sorted = *known;
                std::stable_sort(sorted.begin(), sorted.end(),
                                 [](const EpgProgramme& a, const EpgProgramme& b) { return a.start() < b.start(); });
                // This is the end of the programme that starts last. What is already known wins:
                // with a last end of 20:00, a new programme starting at 19:30 is left out and one
                // starting at 20:00 is appended.
                const QDateTime lastEnd = sorted.last().end();
                QList<EpgProgramme> later;
                for (const auto& p : fresh) {
                    if (p.start() >= lastEnd) later.append(p);
                }
                // Nothing new for this channel: memory and database stay as they are and the
                // channel is not counted.
                if (later.isEmpty()) continue;
                toStore = sorted + later;
            }
        }
        remember(key, toStore);
        // The result is dropped, so the returned count says what was merged into memory, not that
        // the rows have been written.
        static_cast<void>(persistList<EpgProgramme>(m_database, key, toStore,
                                                    [](const EpgProgramme& p) { return forms::programmeJson(p); }));
        ++count;
    }
    co_return count;
}

} // namespace tarvo
