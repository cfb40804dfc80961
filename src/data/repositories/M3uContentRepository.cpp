#include "data/repositories/M3uContentRepository.h"

#include "core/utils/Log.h"
#include "core/utils/MemoryRelease.h"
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
                                           QObject* parent)
    : ContentRepository(std::make_unique<XtreamApi>(kM3uPlaceholderBase, QStringLiteral("m3u"), QStringLiteral("m3u")),
                        database, std::move(scope), parent),
      m_m3uUrl(m3uUrl.trimmed()), m_http(std::make_unique<QNetworkAccessManager>()) {}

M3uContentRepository::~M3uContentRepository() = default;

QString M3uContentRepository::streamIdFor(const QString& url) { return m3uStreamId(url.toUtf8()); }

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
                                                                           const QByteArray& contentType) {
    const QByteArray utf8 = utf8Body(body, contentType);
    M3uParser::Catalogue catalogue = M3uParser::parseCatalogueUtf8(utf8);
    if (catalogue.channels.isEmpty() && !looksLikePlaylist(utf8)) return std::nullopt;
    Index index;
    index.categories = std::move(catalogue.categories);
    index.byCategory.reserve(index.categories.size() + 1);
    index.firstByStream.reserve(catalogue.channels.size());
    QString lastId;
    QList<LiveChannel>* last = nullptr;
    for (qsizetype i = 0; i < catalogue.channels.size(); ++i) {
        const LiveChannel& channel = catalogue.channels.at(i);
        const QString categoryId = channel.categoryId().value_or(QString());
        if (!last || categoryId != lastId) {
            last = &index.byCategory[categoryId];
            lastId = categoryId;
        }
        last->append(channel);
        if (const auto key = streamKey(channel.streamIdUtf8()); key && !index.firstByStream.contains(*key))
            index.firstByStream.insert(*key, i);
    }
    index.byCategory.insert(QString(), std::move(catalogue.channels));
    return index;
}

QCoro::Task<M3uContentRepository::SharedIndex> M3uContentRepository::download() {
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
    // Charset conversion, parsing and the per-category lists all happen on the worker: a big
    // list is hundreds of thousands of entries, far too much for the event loop. The worker owns
    // the body, so the memory it frees can go back to the system when it is done.
    QFuture<std::optional<Index>> indexing = QtConcurrent::run([body = std::move(body), contentType]() mutable {
        const qint64 size = body.size();
        // Memory that earlier big reads freed (on other threads too) goes back before this one
        // builds its lists, so repeated reads do not stack up.
        releaseFreedMemoryAfter(size);
        std::optional<Index> index = indexBody(body, contentType);
        body = QByteArray();
        releaseFreedMemoryAfter(size);
        return index;
    });
    std::optional<Index> index = co_await indexing;
    if (!index)
        throw XtreamException(XtreamErrorKind::parse, QStringLiteral("the address did not answer an M3U playlist"));
    co_return std::make_shared<const Index>(std::move(*index));
}

QCoro::Task<M3uContentRepository::SharedIndex> M3uContentRepository::load() {
    if (m_index) {
        const SharedIndex index = m_index;
        co_return index;
    }
    if (m_running) {
        const Completion<SharedIndex> shared = *m_running;
        auto wait = shared.wait();
        co_return co_await wait;
    }
    Completion<SharedIndex> done;
    m_running = done;
    std::exception_ptr failure;
    SharedIndex index;
    try {
        auto task = download();
        index = co_await std::move(task);
    } catch (...) {
        failure = std::current_exception();
    }
    m_running.reset();
    if (failure) {
        // Not remembered: a failure is reported, and the next read tries the download again.
        done.reject(failure);
        std::rethrow_exception(failure);
    }
    m_index = index;
    done.resolve(index);
    co_return index;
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
    co_return index->byCategory.value(options.categoryId.value_or(QString()));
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

QCoro::Task<std::optional<QString>> M3uContentRepository::epgKey(QString streamId) {
    SharedIndex index;
    try {
        auto task = load();
        index = co_await std::move(task);
    } catch (...) {
        log::caught(u"M3uContentRepository.epgKey");
        // Guides never fail; the channel list reports the download failure.
        co_return std::nullopt;
    }
    const auto key = streamKey(streamId.toLatin1());
    if (!key) co_return std::nullopt;
    const auto found = index->firstByStream.constFind(*key);
    if (found == index->firstByStream.constEnd()) co_return std::nullopt;
    const QList<LiveChannel> all = index->byCategory.value(QString());
    const QString id = all.at(found.value()).epgChannelId().value_or(QString()).trimmed().toLower();
    if (id.isEmpty()) co_return std::nullopt;
    co_return id;
}

QCoro::Task<QList<EpgProgramme>> M3uContentRepository::shortEpg(QString streamId) {
    auto key = epgKey(streamId);
    const auto guideId = co_await std::move(key);
    if (!guideId) co_return QList<EpgProgramme>{};
    const qint64 now = Clock::instance().nowSeconds();
    auto task = ingestedEpgFor(*guideId, now, now + 43'200, 6);
    co_return co_await std::move(task);
}

QCoro::Task<QList<EpgProgramme>> M3uContentRepository::fullEpg(QString streamId, std::optional<qint64>) {
    auto key = epgKey(streamId);
    const auto guideId = co_await std::move(key);
    if (guideId) {
        const qint64 now = Clock::instance().nowSeconds();
        auto task = ingestedEpgFor(*guideId, now - 21'600, now + 691'200);
        QList<EpgProgramme> list = co_await std::move(task);
        if (!list.isEmpty()) co_return list;
    }
    auto pooled = pooledEpgFor(streamId);
    co_return co_await std::move(pooled);
}

QCoro::Task<QList<EpgProgramme>> M3uContentRepository::catchupEpg(QString streamId) {
    auto task = fullEpg(streamId);
    co_return co_await std::move(task);
}

} // namespace tarvo
