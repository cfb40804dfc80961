#include "data/repositories/M3uContentRepository.h"

#include <QCryptographicHash>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QTimeZone>
#include <QtConcurrent/QtConcurrentRun>

#include <QCoroFuture>
#include <QCoroNetworkReply>

namespace tarvo {

namespace {

// Nothing is ever sent to it: every operation of this class is answered locally.
const QString kPlaceholderBase = QStringLiteral("http://m3u.invalid");

QHash<QString, QString>& idCache() {
    static QHash<QString, QString> cache;
    return cache;
}

} // namespace

M3uContentRepository::M3uContentRepository(db::AppDatabase* database, const QString& m3uUrl, QString scope,
                                           QObject* parent)
    : ContentRepository(std::make_unique<XtreamApi>(kPlaceholderBase, QStringLiteral("m3u"), QStringLiteral("m3u")),
                        database, std::move(scope), parent),
      m_m3uUrl(m3uUrl.trimmed()),
      m_http(std::make_unique<QNetworkAccessManager>()) {}

M3uContentRepository::~M3uContentRepository() = default;

QString M3uContentRepository::streamIdFor(const QString& url) {
    auto& cache = idCache();
    auto it = cache.constFind(url);
    if (it == cache.constEnd()) {
        const QByteArray hex = QCryptographicHash::hash(url.toUtf8(), QCryptographicHash::Sha1).toHex();
        it = cache.insert(url, QString::fromLatin1(hex.left(16)));
    }
    return QStringLiteral("m3u:") + it.value();
}

QString M3uContentRepository::categoryIdFor(const std::optional<QString>& groupTitle) {
    static const QRegularExpression nonAlnum(QStringLiteral("[^a-z0-9]+"));
    const QString title = groupTitle.value_or(QString()).trimmed();
    if (title.isEmpty()) return QStringLiteral("ungrouped");
    return title.toLower().replace(nonAlnum, QStringLiteral("_"));
}

QString M3uContentRepository::decodeBody(const QByteArray& body, const QByteArray& contentType) {
    static const QRegularExpression charsetRe(QStringLiteral("charset\\s*=\\s*\"?([^\";\\s]+)"),
                                              QRegularExpression::CaseInsensitiveOption);
    const auto match = charsetRe.match(QString::fromLatin1(contentType));
    if (match.hasMatch()) {
        QStringDecoder named(match.captured(1).toLatin1().constData());
        if (named.isValid()) return named.decode(body);
    }
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(body);
    if (!utf8.hasError()) return text;
    return QString::fromLatin1(body);
}

QCoro::Task<QList<ParsedChannel>> M3uContentRepository::download() {
    QNetworkRequest request{QUrl(m_m3uUrl)};
    QNetworkReply* reply = m_http->get(request);
    bool timedOut = false;
    const auto timer = Clock::instance().callLater(kDownloadLimitMs, reply, [reply, &timedOut]() {
        timedOut = true;
        reply->abort();
    });
    auto finished = qCoro(reply).waitForFinished(std::chrono::milliseconds(-1));
    co_await finished;
    Clock::instance().cancel(timer);
    std::unique_ptr<QNetworkReply, void (*)(QNetworkReply*)> owned(reply, [](QNetworkReply* r) { r->deleteLater(); });
    if (timedOut)
        throw XtreamException(XtreamErrorKind::network, QStringLiteral("playlist download timed out after 30 s"));
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (reply->error() != QNetworkReply::NoError && status == 0)
        throw XtreamException(XtreamErrorKind::network,
                              QStringLiteral("playlist download failed: ") + reply->errorString());
    if (status != 200)
        throw XtreamException(XtreamErrorKind::refused,
                              QStringLiteral("playlist download answered HTTP ") + QString::number(status));
    const QByteArray body = reply->readAll();
    const QByteArray contentType = reply->header(QNetworkRequest::ContentTypeHeader).toByteArray();
    QFuture<QList<ParsedChannel>> parsing = QtConcurrent::run([body, contentType]() {
        const QString text = decodeBody(body, contentType);
        return M3uParser::parse(text);
    });
    QList<ParsedChannel> entries = co_await parsing;
    if (entries.isEmpty() && !body.trimmed().startsWith("#EXTM3U"))
        throw XtreamException(XtreamErrorKind::parse, QStringLiteral("the address did not answer an M3U playlist"));
    co_return entries;
}

QCoro::Task<QList<ParsedChannel>> M3uContentRepository::load() {
    if (m_entries) co_return *m_entries;
    if (m_running) {
        const Completion<QList<ParsedChannel>> shared = *m_running;
        auto wait = shared.wait();
        co_return co_await wait;
    }
    Completion<QList<ParsedChannel>> done;
    m_running = done;
    std::exception_ptr failure;
    QList<ParsedChannel> entries;
    try {
        auto task = download();
        entries = co_await std::move(task);
    } catch (...) {
        failure = std::current_exception();
    }
    m_running.reset();
    if (failure) {
        // Not remembered: a failure is reported, and the next read tries the download again.
        done.reject(failure);
        std::rethrow_exception(failure);
    }
    m_entries = entries;
    done.resolve(entries);
    co_return entries;
}

QCoro::Task<> M3uContentRepository::buildIndex() {
    if (m_indexed) co_return;
    auto task = load();
    const QList<ParsedChannel> entries = co_await std::move(task);
    if (m_indexed) co_return;
    QList<LiveChannel> all;
    QList<QString> order;
    QHash<QString, QString> names;
    QHash<QString, QList<LiveChannel>> byCategory;
    qint64 number = 0;
    for (const ParsedChannel& e : entries) {
        const QString catId = categoryIdFor(e.groupTitle());
        if (!names.contains(catId)) {
            order.append(catId);
            names.insert(catId, catId == QLatin1String("ungrouped") ? QStringLiteral("Ungrouped")
                                                                  : e.groupTitle().value_or(QString()).trimmed());
        }
        LiveChannel::Data d;
        d.streamId = streamIdFor(e.url());
        d.name = e.name();
        d.icon = e.tvgLogo();
        d.epgChannelId = e.tvgId();
        d.categoryId = catId;
        d.num = ++number;
        d.streamUrl = e.url();
        d.headers = e.headers();
        LiveChannel channel(std::move(d));
        all.append(channel);
        byCategory[catId].append(channel);
    }
    m_byCategory = std::move(byCategory);
    m_byCategory.insert(QString(), all);
    QList<Category> categories;
    for (const QString& id : order) categories.append(Category(id, names.value(id)));
    m_categories = categories;
    m_indexed = true;
}

QCoro::Task<QList<Category>> M3uContentRepository::liveCategories() {
    auto task = buildIndex();
    co_await std::move(task);
    co_return m_categories.value_or(QList<Category>{});
}

QCoro::Task<QList<Category>> M3uContentRepository::vodCategories() { co_return QList<Category>{}; }
QCoro::Task<QList<Category>> M3uContentRepository::seriesCategories() { co_return QList<Category>{}; }

QCoro::Task<QList<LiveChannel>> M3uContentRepository::liveStreams(ListOptions options) {
    auto task = buildIndex();
    co_await std::move(task);
    co_return m_byCategory.value(options.categoryId.value_or(QString()));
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
    QList<ParsedChannel> entries;
    try {
        auto task = load();
        entries = co_await std::move(task);
    } catch (...) {
        // Guides never fail; the channel list reports the download failure.
        co_return std::nullopt;
    }
    for (const ParsedChannel& e : entries) {
        if (streamIdFor(e.url()) != streamId) continue;
        const QString id = e.tvgId().value_or(QString()).trimmed().toLower();
        if (id.isEmpty()) co_return std::nullopt;
        co_return id;
    }
    co_return std::nullopt;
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
