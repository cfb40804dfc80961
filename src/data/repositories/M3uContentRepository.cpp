#include "data/repositories/M3uContentRepository.h"

#include "core/utils/Log.h"
#include "core/utils/MemoryRelease.h"
#include "data/domain/LiveLists.h"
#include "data/repositories/M3uCategoryRekey.h"
#include "data/sources/ReplyBody.h"

#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QTimeZone>
#include <QtConcurrent/QtConcurrentRun>

#include <QCoroFuture>
#include <QCoroNetworkReply>

namespace tarvo {

namespace {

// Nothing is ever sent to it: every operation of this class is answered locally.
const QString kM3uPlaceholderBase = QStringLiteral("http://m3u.invalid");

// A stream id's 16 hex digits as a number: a cheap, allocation-free key for big lists. None for
// anything that is not an M3U stream id.
std::optional<quint64> streamKey(QByteArrayView id) {
    if (id.size() != 20 || !id.startsWith("m3u:")) return std::nullopt;
    quint64 key = 0;
    for (qsizetype i = 4; i < 20; ++i) {
        const char c = id[i];
        int digit;
        if (c >= '0' && c <= '9') digit = c - '0';
        else if (c >= 'a' && c <= 'f') digit = c - 'a' + 10;
        else return std::nullopt;
        key = (key << 4) | quint64(digit);
    }
    return key;
}

// What a body that parsed to nothing must start with to count as an (empty) playlist.
bool looksLikePlaylist(QByteArrayView utf8) {
    if (utf8.startsWith("\xEF\xBB\xBF")) utf8 = utf8.sliced(3);
    return utf8.trimmed().startsWith("#EXTM3U");
}

} // namespace

M3uContentRepository::M3uContentRepository(db::AppDatabase* database, const QString& m3uUrl, QString scope,
                                           qint64 listTtlMs, QObject* parent)
    : ContentRepository(std::make_unique<XtreamApi>(kM3uPlaceholderBase, QStringLiteral("m3u"), QStringLiteral("m3u")),
                        database, std::move(scope), parent),
      m_m3uUrl(m3uUrl.trimmed()), m_http(std::make_unique<QNetworkAccessManager>()) {
    m_listTtlMs = listTtlMs;
}

M3uContentRepository::~M3uContentRepository() = default;

QString M3uContentRepository::streamIdFor(const QString& url) { return m3uStreamId(url.toUtf8()); }

QString M3uContentRepository::fileKeyFor(const QString& url) {
    return kFilePrefix + m3uStreamId(url.trimmed().toUtf8()).mid(4);
}

QString M3uContentRepository::categoryIdFor(const std::optional<QString>& groupTitle) {
    return m3uCategoryId(groupTitle);
}

QByteArray M3uContentRepository::utf8Body(const QByteArray& body, const QByteArray& contentType) {
    return m3uBodyAsUtf8(body, contentType);
}

QString M3uContentRepository::decodeBody(const QByteArray& body, const QByteArray& contentType) {
    return QString::fromUtf8(utf8Body(body, contentType));
}

std::optional<M3uContentRepository::Index> M3uContentRepository::indexBody(const QByteArray& body,
                                                                           const QByteArray& contentType,
                                                                           const QString& playlistId) {
    const QByteArray utf8 = utf8Body(body, contentType);
    M3uParser::Catalogue catalogue = M3uParser::parseCatalogueUtf8(utf8);
    if (catalogue.channels.isEmpty() && !looksLikePlaylist(utf8)) return std::nullopt;
    catalogue.channels = stampPlaylistId(std::move(catalogue.channels), playlistId);
    Index index;
    index.categories = std::move(catalogue.categories);
    index.byCategory.reserve(index.categories.size() + 1);
    index.firstByStream.reserve(catalogue.channels.size());
    QByteArray lastId;
    QList<qsizetype>* last = nullptr;
    for (qsizetype i = 0; i < catalogue.channels.size(); ++i) {
        const LiveChannel& channel = catalogue.channels.at(i);
        const QByteArrayView categoryId = channel.categoryIdUtf8().value_or(QByteArrayView());
        if (!last || categoryId != lastId) {
            lastId = categoryId.toByteArray();
            last = &index.byCategory[QString::fromUtf8(lastId)];
        }
        last->append(i);
        if (const auto key = streamKey(channel.streamIdUtf8()); key && !index.firstByStream.contains(*key))
            index.firstByStream.insert(*key, i);
    }
    for (const auto& [position, catchup] : catalogue.catchups) {
        const auto key = streamKey(catalogue.channels.at(position).streamIdUtf8());
        // The first entry of an address is the one its stream id stands for.
        if (key && index.firstByStream.value(*key, -1) == position) index.catchups.insert(*key, catchup);
    }
    index.channels = std::move(catalogue.channels);
    index.groupTitles = std::move(catalogue.groupTitles);
    return index;
}

QCoro::Task<std::optional<M3uContentRepository::Indexed>> M3uContentRepository::indexOnWorker(QByteArray body,
                                                                                              QByteArray contentType,
                                                                                              QString playlistId) {
    // Charset conversion, parsing and the per-category lists all happen on the worker: a big
    // list is hundreds of thousands of entries, far too much for the event loop.
    QFuture<std::optional<Indexed>> indexing = QtConcurrent::run(
        [body = std::move(body), contentType, playlistId = std::move(playlistId)]() mutable -> std::optional<Indexed> {
            const qint64 size = body.size();
            // Memory that earlier big reads freed (on other threads too) goes back before this one
            // builds its lists, so repeated reads do not stack up.
            releaseFreedMemoryAfter(size);
            // Valid UTF-8 comes back as the body itself: the text kept for the cache is no copy.
            QByteArray utf8 = utf8Body(body, contentType);
            body = QByteArray();
            std::optional<Index> index = indexBody(utf8, QByteArrayLiteral("text/plain; charset=utf-8"), playlistId);
            releaseFreedMemoryAfter(size);
            if (!index) return std::nullopt;
            return Indexed{std::make_shared<const Index>(std::move(*index)), std::move(utf8)};
        });
    co_return co_await indexing;
}

namespace {

struct HandedOver {
    QString url;
    M3uContentRepository::Indexed list;
    int serial{0};
};

// At most one list waits: only the add-playlist check hands one over, just before the playlist
// it checked is stored.
std::optional<HandedOver>& handedOver() {
    static std::optional<HandedOver> waiting;
    return waiting;
}

// The parsed list of each address while any repository holds it, and the download of each
// address in flight: repositories of one address (the active playlist's and the per-playlist
// ones live screens make) share one list and one download.
struct SharedList {
    std::weak_ptr<const M3uContentRepository::Index> index;
    std::optional<Completion<M3uContentRepository::SharedIndex>> running;
};
QHash<QString, SharedList>& sharedLists() {
    static QHash<QString, SharedList> lists;
    return lists;
}

} // namespace

void M3uContentRepository::handOver(const QString& url, Indexed list) {
    static int serial = 0;
    const int mine = ++serial;
    handedOver() = HandedOver{url.trimmed(), std::move(list), mine};
    // A check whose playlist was never stored (the user went back) frees its list.
    Clock::instance().callLater(kHandOverKeepMs, nullptr, [mine] {
        if (handedOver() && handedOver()->serial == mine) handedOver().reset();
    });
}

QCoro::Task<M3uContentRepository::Indexed> M3uContentRepository::download() {
    QNetworkRequest request{QUrl(m_m3uUrl)};
    QNetworkReply* reply = m_http->get(request);
    bool timedOut = false;
    const auto timer = Clock::instance().callLater(kDownloadLimitMs, reply, [reply, &timedOut]() {
        timedOut = true;
        reply->abort();
    });
    auto finished = qCoro(reply).waitForFinished(std::chrono::milliseconds(-1));
    co_await finished;
    // The time-out's abort resumed us inside abort(): step out of it before anything may free
    // the reply's network manager.
    if (timedOut) {
        auto leaveAbort = sleepFor(0, reply);
        co_await leaveAbort;
    }
    Clock::instance().cancel(timer);
    // Freed once the body is read (which may take some turns of the event loop), or on a failure.
    struct DeleteLater {
        QPointer<QNetworkReply> reply;
        ~DeleteLater() {
            if (reply) reply->deleteLater();
        }
    } release{reply};
    if (timedOut)
        throw XtreamException(XtreamErrorKind::network, QStringLiteral("playlist download timed out after 30 s"));
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (reply->error() != QNetworkReply::NoError && status == 0)
        throw XtreamException(XtreamErrorKind::network,
                              QStringLiteral("playlist download failed: ") + reply->errorString());
    if (status != 200)
        throw XtreamException(XtreamErrorKind::refused,
                              QStringLiteral("playlist download answered HTTP ") + QString::number(status));
    const QByteArray contentType = reply->header(QNetworkRequest::ContentTypeHeader).toByteArray();
    auto read = readReplyBody(reply);
    QByteArray body = co_await std::move(read);
    if (!release.reply) throw XtreamException(XtreamErrorKind::network, QStringLiteral("playlist download was closed"));
    auto indexing = indexOnWorker(std::move(body), contentType, playlistId());
    std::optional<Indexed> indexed = co_await std::move(indexing);
    if (!indexed)
        throw XtreamException(XtreamErrorKind::parse, QStringLiteral("the address did not answer an M3U playlist"));
    co_return std::move(*indexed);
}

void M3uContentRepository::adopt(const SharedIndex& index) {
    m_index = index;
    sharedLists()[sharedKey()].index = index;
}

QString M3uContentRepository::playlistId() const {
    static const QString kM3uScope = QStringLiteral("m3u:");
    return m_scope.startsWith(kM3uScope) ? m_scope.mid(kM3uScope.size()).trimmed() : QString();
}

QString M3uContentRepository::sharedKey() const { return playlistId() + u'\n' + m_m3uUrl; }

void M3uContentRepository::persist(QByteArray utf8) {
    if (!m_database || utf8.isEmpty()) return;
    // Written in the background; a list that cannot be stored is downloaded again next time.
    auto write = [](QPointer<db::AppDatabase> database, QString key, QByteArray text) -> QCoro::Task<> {
        try {
            if (!database) co_return;
            auto put = database->putCacheUtf8(std::move(key), std::move(text));
            co_await std::move(put);
        } catch (...) {
            log::caught(u"M3uContentRepository.persist");
        }
    };
    write(QPointer<db::AppDatabase>(m_database), scopedKey(fileKeyFor(m_m3uUrl)), std::move(utf8));
}

QCoro::Task<M3uContentRepository::SharedIndex> M3uContentRepository::obtain() {
    if (auto& waiting = handedOver(); waiting && waiting->url == m_m3uUrl) {
        Indexed list = std::move(waiting->list);
        waiting.reset();
        persist(std::move(list.utf8));
        // The check read the list before the playlist had an id: its channels take it now, on a
        // worker (one pass over the list, which is then the only copy).
        QFuture<SharedIndex> stamping = QtConcurrent::run([index = std::move(list.index), id = playlistId()] {
            if (id.isEmpty()) return index;
            Index stamped = *index;
            stamped.channels = stampPlaylistId(std::move(stamped.channels), id);
            return SharedIndex(std::make_shared<const Index>(std::move(stamped)));
        });
        SharedIndex stamped = co_await stamping;
        co_return stamped;
    }
    std::optional<db::CacheBytesAge> stored;
    if (m_database) {
        try {
            auto read = m_database->getCacheUtf8WithAge(scopedKey(fileKeyFor(m_m3uUrl)),
                                                        std::chrono::milliseconds(kAnyAgeMs));
            stored = co_await std::move(read);
        } catch (...) {
            log::caught(u"M3uContentRepository.stored");
        }
    }
    if (stored) {
        const qint64 ageMs = stored->ageMs;
        auto indexing = indexOnWorker(std::move(stored->utf8), QByteArrayLiteral("text/plain; charset=utf-8"),
                                      playlistId());
        stored.reset();
        std::optional<Indexed> indexed = co_await std::move(indexing);
        if (indexed) {
            // A copy as old as the lifetime is shown, and replaced once a new download arrives.
            if (ageMs >= m_listTtlMs) revalidate();
            co_return indexed->index;
        }
    }
    auto downloading = download();
    Indexed fresh = co_await std::move(downloading);
    persist(std::move(fresh.utf8));
    co_return fresh.index;
}

QCoro::Task<> M3uContentRepository::revalidate() {
    if (m_revalidating) co_return;
    m_revalidating = true;
    QPointer<M3uContentRepository> self(this);
    try {
        auto downloading = download();
        Indexed fresh = co_await std::move(downloading);
        if (!self) co_return;
        adopt(fresh.index);
        persist(std::move(fresh.utf8));
        m_revalidating = false;
        revalidated().bump();
        co_return;
    } catch (...) {
        // The stored copy stays what is shown; the next repository tries again.
        log::caught(u"M3uContentRepository.revalidate");
    }
    if (self) m_revalidating = false;
}

namespace {

// The new category ids of the entries of the given stream ids, in list order, from the whole list
// (one pass, on the database worker; the index is never written once built).
db::CategoryRekey::ItemCategories categoriesOfItemsIn(M3uContentRepository::SharedIndex index) {
    return [index = std::move(index)](const QSet<QString>& itemIds) {
        QHash<QString, QStringList> out;
        QSet<quint64> wanted;
        for (const QString& id : itemIds)
            if (const auto key = streamKey(id.toLatin1())) wanted.insert(*key);
        if (wanted.isEmpty()) return out;
        for (const LiveChannel& channel : index->channels) {
            const auto key = streamKey(channel.streamIdUtf8());
            if (!key || !wanted.contains(*key)) continue;
            const QString categoryId = channel.categoryId().value_or(QString());
            QStringList& ids = out[channel.streamId()];
            if (!categoryId.isEmpty() && !ids.contains(categoryId)) ids << categoryId;
        }
        return out;
    };
}

} // namespace

QCoro::Task<M3uContentRepository::SharedIndex> M3uContentRepository::load() {
    auto listing = loadList();
    SharedIndex index = co_await std::move(listing);
    if (!m_rekey || !m_rekey->isDone()) {
        auto rekeying = rekeyOnce(index);
        co_await std::move(rekeying);
    }
    co_return index;
}

QCoro::Task<> M3uContentRepository::rekeyOnce(SharedIndex index) {
    // An empty list (a provider's bad moment) says nothing of the ids: a later list re-keys.
    if (index->channels.isEmpty()) co_return;
    if (m_rekey) {
        const Signal running = *m_rekey;
        auto waiting = running.wait();
        co_await waiting;
        co_return;
    }
    Signal done;
    m_rekey = done;
    static const QString kM3uScope = QStringLiteral("m3u:");
    const QString playlist = m_scope.startsWith(kM3uScope) ? m_scope.mid(kM3uScope.size()) : QString();
    if (m_database && !playlist.isEmpty()) {
        auto rekeying = rekeyM3uCategoryIds(QPointer<db::AppDatabase>(m_database), playlist, index->groupTitles,
                                            categoriesOfItemsIn(index));
        co_await std::move(rekeying);
    }
    done.resolve(Done{});
}

QCoro::Task<M3uContentRepository::SharedIndex> M3uContentRepository::loadList() {
    if (m_index) {
        const SharedIndex index = m_index;
        co_return index;
    }
    SharedList& shared = sharedLists()[sharedKey()];
    if (SharedIndex index = shared.index.lock()) {
        m_index = index;
        co_return index;
    }
    if (shared.running) {
        const Completion<SharedIndex> running = *shared.running;
        auto wait = running.wait();
        SharedIndex index = co_await wait;
        if (!m_index) m_index = index;
        // A copy: returning the member itself would move the kept list out of it.
        const SharedIndex kept = m_index;
        co_return kept;
    }
    Completion<SharedIndex> done;
    shared.running = done;
    std::exception_ptr failure;
    SharedIndex index;
    try {
        auto task = obtain();
        index = co_await std::move(task);
    } catch (...) {
        failure = std::current_exception();
    }
    // The map may have grown meanwhile: look the entry up again.
    sharedLists()[sharedKey()].running.reset();
    if (failure) {
        // Not remembered: a failure is reported, and the next read tries the download again.
        done.reject(failure);
        std::rethrow_exception(failure);
    }
    // A revalidation that finished first already holds the newer list.
    if (!m_index) adopt(index);
    const SharedIndex kept = m_index;
    done.resolve(kept);
    co_return kept;
}

QCoro::Task<QList<Category>> M3uContentRepository::liveCategories() {
    auto task = load();
    const SharedIndex index = co_await std::move(task);
    co_return index->categories;
}

QCoro::Task<QList<Category>> M3uContentRepository::vodCategories() { co_return QList<Category>{}; }
QCoro::Task<QList<Category>> M3uContentRepository::seriesCategories() { co_return QList<Category>{}; }

QCoro::Task<QList<LiveChannel>> M3uContentRepository::liveStreams(ListOptions options) {
    auto task = load();
    const SharedIndex index = co_await std::move(task);
    const QString categoryId = options.categoryId.value_or(QString());
    if (categoryId.isEmpty()) co_return index->channels;
    QList<LiveChannel> channels;
    const auto positions = index->byCategory.constFind(categoryId);
    if (positions == index->byCategory.constEnd()) co_return channels;
    channels.reserve(positions->size());
    for (const qsizetype at : *positions) channels.append(index->channels.at(at));
    co_return channels;
}

QCoro::Task<QList<Movie>> M3uContentRepository::vodStreams(ListOptions) { co_return QList<Movie>{}; }
QCoro::Task<QList<Series>> M3uContentRepository::series(ListOptions) { co_return QList<Series>{}; }

QCoro::Task<Series> M3uContentRepository::seriesInfo(QString, FetchPriority) {
    throw XtreamException(XtreamErrorKind::refused,
                          QStringLiteral("this playlist is a plain m3u file \u2014 it has no series endpoint"));
    co_return Series(QString(), QString());
}

QCoro::Task<Movie> M3uContentRepository::vodInfo(QString, FetchPriority) {
    throw XtreamException(XtreamErrorKind::refused,
                          QStringLiteral("this playlist is a plain m3u file \u2014 it has no VOD endpoint"));
    co_return Movie(QString(), QString());
}

QCoro::Task<std::optional<M3uContentRepository::Entry>> M3uContentRepository::entryOf(QString streamId, QString where) {
    SharedIndex index;
    try {
        auto task = load();
        index = co_await std::move(task);
    } catch (...) {
        log::caught(where);
        co_return std::nullopt;
    }
    const auto key = streamKey(streamId.toLatin1());
    if (!key) co_return std::nullopt;
    const auto found = index->firstByStream.constFind(*key);
    if (found == index->firstByStream.constEnd()) co_return std::nullopt;
    LiveChannel channel = index->channels.at(found.value());
    co_return Entry{std::move(index), std::move(channel), *key};
}

QCoro::Task<std::optional<QString>> M3uContentRepository::epgKey(QString streamId) {
    auto finding = entryOf(std::move(streamId), QStringLiteral("M3uContentRepository.epgKey"));
    const std::optional<Entry> entry = co_await std::move(finding);
    if (!entry) co_return std::nullopt;
    const QString id = entry->channel.epgChannelId().value_or(QString()).trimmed().toLower();
    if (id.isEmpty()) co_return std::nullopt;
    co_return id;
}

QList<EpgProgramme> M3uContentRepository::withArchive(const QString& streamId, QList<EpgProgramme> programmes) const {
    if (programmes.isEmpty() || !m_index) return programmes;
    const auto key = streamKey(streamId.toLatin1());
    const auto found = key ? m_index->catchups.constFind(*key) : m_index->catchups.constEnd();
    if (found == m_index->catchups.constEnd()) return programmes;
    const M3uCatchup& catchup = found.value();
    const qint64 now = Clock::instance().nowSeconds();
    for (EpgProgramme& p : programmes) {
        const qint64 start = p.start().toSecsSinceEpoch();
        const qint64 end = p.end().toSecsSinceEpoch();
        if (!catchup.covers(start, end, now)) continue;
        // The start as the archive screens read it (their day and slot come from the times).
        const QString startText = p.start().toUTC().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        p = EpgProgramme(p.title(), p.description(), p.start(), p.end(), p.channelId(), true, startText);
    }
    return programmes;
}

QCoro::Task<std::optional<QString>> M3uContentRepository::catchupAddress(QString streamId, qint64 startS, qint64 endS) {
    auto finding = entryOf(std::move(streamId), QStringLiteral("M3uContentRepository.catchupAddress"));
    const std::optional<Entry> entry = co_await std::move(finding);
    if (!entry) co_return std::nullopt;
    const auto catchup = entry->index->catchups.constFind(entry->key);
    if (catchup == entry->index->catchups.constEnd()) co_return std::nullopt;
    const qint64 now = Clock::instance().nowSeconds();
    if (!catchup->covers(startS, endS, now)) co_return std::nullopt;
    co_return catchup->address(entry->channel.streamUrl().value_or(QString()), startS, endS, now);
}

QCoro::Task<QList<EpgProgramme>> M3uContentRepository::shortEpg(QString streamId) {
    auto key = epgKey(streamId);
    const auto guideId = co_await std::move(key);
    if (!guideId) co_return QList<EpgProgramme>{};
    const qint64 now = Clock::instance().nowSeconds();
    auto task = ingestedEpgFor(*guideId, now, now + 43'200, 6);
    co_return co_await std::move(task);
}

QCoro::Task<QList<EpgProgramme>> M3uContentRepository::fullEpg(QString streamId, std::optional<qint64>,
                                                               GuideReadOptions) {
    auto key = epgKey(streamId);
    const auto guideId = co_await std::move(key);
    if (guideId) {
        const qint64 now = Clock::instance().nowSeconds();
        auto task = ingestedEpgFor(*guideId, now - 21'600, now + 691'200);
        QList<EpgProgramme> list = co_await std::move(task);
        if (!list.isEmpty()) co_return withArchive(streamId, std::move(list));
    }
    auto pooled = pooledEpgFor(streamId);
    QList<EpgProgramme> list = co_await std::move(pooled);
    co_return withArchive(streamId, std::move(list));
}

QCoro::Task<QList<EpgProgramme>> M3uContentRepository::catchupEpg(QString streamId) {
    auto task = fullEpg(streamId);
    co_return co_await std::move(task);
}

} // namespace tarvo
