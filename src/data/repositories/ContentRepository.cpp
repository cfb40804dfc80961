#include "data/repositories/ContentRepository.h"

#include <QtConcurrent/QtConcurrentRun>

#include <QCoroFuture>

namespace tarvo {

namespace {

std::optional<JsonDocument> decodeJsonList(const QString& text) {
    try {
        JsonDocument doc = JsonDocument::parse(text.toUtf8());
        if (doc.root().type() != simdjson::dom::element_type::ARRAY) return std::nullopt;
        return doc;
    } catch (...) {
        return std::nullopt;
    }
}

} // namespace

ContentRepository::ContentRepository(XtreamApi* api, db::AppDatabase* database, QString scope, qint64 listTtlMs,
                                     QObject* parent)
    : QObject(parent),
      m_api(api),
      m_database(database),
      m_scope(std::move(scope)),
      m_listTtlMs(listTtlMs),
      m_queues(std::make_unique<PacedRequestQueues>(api)) {}

ContentRepository::~ContentRepository() = default;

ChangeCounter& ContentRepository::revalidated() {
    static ChangeCounter counter;
    return counter;
}

QString ContentRepository::scopedKey(const QString& key) const {
    if (m_scope.isEmpty()) return key;
    return m_scope + QStringLiteral("::v4::") + key;
}

std::optional<QString> ContentRepository::guideIdFor(const QString& streamId) const {
    const auto it = m_guideIds.constFind(streamId);
    if (it == m_guideIds.constEnd()) return std::nullopt;
    return it.value();
}

ContentRepository::Memory& ContentRepository::memoryFor(const QString& scopedKey) {
    return scopedKey.contains(QLatin1String("full_epg:")) ? m_guideMemory : m_listMemory;
}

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

bool ContentRepository::mayRevalidate() const {
    if (!m_api) return false;
    if (m_api->backgroundPause()) return false;
    const HostGuardPtr guard = m_api->hostGuard();
    return guard && guard->budget().queued() <= kMaxBackgroundQueued;
}

void ContentRepository::noteGuideIds(const QList<LiveChannel>& channels) {
    for (const LiveChannel& c : channels) {
        if (!c.epgChannelId()) continue;
        const QString id = c.epgChannelId()->trimmed().toLower();
        if (!id.isEmpty()) m_guideIds.insert(c.streamId(), id);
    }
}

void ContentRepository::reportFailure(const QString& tag, const std::exception& error) {
    log::line(u"CAPTURE", {{u"tag", tag}, {u"error", QString::fromUtf8(error.what())}});
}

// ---- catalogue operations ----

QCoro::Task<QList<Category>> ContentRepository::liveCategories() {
    QPointer<XtreamApi> api = m_api;
    ListRead<Category> read{
        [api](RequestContext ctx) { return api->getLiveCategories(std::move(ctx)); },
        [](json::JsonValue v) { return Category::fromJson(v); },
        [](const Category& c) { return c.toJson(); },
        QStringLiteral("live_categories"), m_listTtlMs};
    auto task = cachedList<Category>(std::move(read));
    co_return co_await std::move(task);
}

QCoro::Task<QList<Category>> ContentRepository::vodCategories() {
    QPointer<XtreamApi> api = m_api;
    ListRead<Category> read{
        [api](RequestContext ctx) { return api->getVodCategories(std::move(ctx)); },
        [](json::JsonValue v) { return Category::fromJson(v); },
        [](const Category& c) { return c.toJson(); },
        QStringLiteral("vod_categories"), m_listTtlMs};
    auto task = cachedList<Category>(std::move(read));
    co_return co_await std::move(task);
}

QCoro::Task<QList<Category>> ContentRepository::seriesCategories() {
    QPointer<XtreamApi> api = m_api;
    ListRead<Category> read{
        [api](RequestContext ctx) { return api->getSeriesCategories(std::move(ctx)); },
        [](json::JsonValue v) { return Category::fromJson(v); },
        [](const Category& c) { return c.toJson(); },
        QStringLiteral("series_categories"), m_listTtlMs};
    auto task = cachedList<Category>(std::move(read));
    co_return co_await std::move(task);
}

QCoro::Task<QList<LiveChannel>> ContentRepository::liveStreams(ListOptions options) {
    QPointer<XtreamApi> api = m_api;
    const auto category = options.categoryId;
    ListRead<LiveChannel> read{
        [api, category](RequestContext ctx) { return api->getLiveStreams(category, std::move(ctx)); },
        [](json::JsonValue v) { return LiveChannel::fromJson(v); },
        [](const LiveChannel& c) { return forms::channelJson(c); },
        QStringLiteral("live_streams:") + category.value_or(QStringLiteral("all")),
        m_listTtlMs,
        kMaxChannelsPersisted,
        options.priority,
        options.revalidate,
        options.savedOnly};
    auto task = cachedList<LiveChannel>(std::move(read));
    QList<LiveChannel> list = co_await std::move(task);
    noteGuideIds(list);
    co_return list;
}

QCoro::Task<QList<Movie>> ContentRepository::vodStreams(ListOptions options) {
    QPointer<XtreamApi> api = m_api;
    const auto category = options.categoryId;
    ListRead<Movie> read{
        [api, category](RequestContext ctx) { return api->getVodStreams(category, std::move(ctx)); },
        [](json::JsonValue v) { return Movie::fromStream(v); },
        [](const Movie& m) { return forms::filmEntryJson(m); },
        QStringLiteral("vod_streams:") + category.value_or(QStringLiteral("all")) + QStringLiteral(":0"),
        options.ttlMs.value_or(m_listTtlMs),
        kMaxFilmsPersisted,
        options.priority,
        options.revalidate,
        options.savedOnly};
    auto task = cachedList<Movie>(std::move(read));
    co_return co_await std::move(task);
}

QCoro::Task<QList<Series>> ContentRepository::series(ListOptions options) {
    QPointer<XtreamApi> api = m_api;
    const auto category = options.categoryId;
    ListRead<Series> read{
        [api, category](RequestContext ctx) { return api->getSeries(category, std::move(ctx)); },
        [](json::JsonValue v) { return Series::fromJson(v); },
        [](const Series& s) { return forms::seriesEntryJson(s); },
        QStringLiteral("series:") + category.value_or(QStringLiteral("all")),
        options.ttlMs.value_or(m_listTtlMs),
        kMaxSeriesPersisted,
        options.priority,
        options.revalidate,
        options.savedOnly};
    auto task = cachedList<Series>(std::move(read));
    co_return co_await std::move(task);
}

} // namespace tarvo
