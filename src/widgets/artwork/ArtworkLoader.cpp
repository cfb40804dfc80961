/*
 * Downloads pictures on the main thread, decodes them on a small worker pool and hands the images
 * back on the main thread. Both load paths go through fetch(), which joins askers of the same
 * request, enforces time and size limits and answers with raw bytes, and then through
 * decodeAsync(). The caching path may be served from bodies kept in memory or from the disk cache;
 * the fallback path goes to the network and records its outcome in the shared artwork caches. A
 * callback is dropped when its context object dies before the answer.
 */
#include "widgets/artwork/ArtworkLoader.h"

#include "core/utils/Clock.h"
#include "core/utils/Log.h"
#include "widgets/artwork/ArtworkCache.h"

#include <QBuffer>
#include <QDir>
#include <QDirIterator>
#include <QImageReader>
#include <QNetworkAccessManager>
#include <QNetworkDiskCache>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QStandardPaths>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <QCoroFuture>

namespace tarvo::ui {

namespace {

constexpr qint64 kCachedTimeoutMs = 20000;
constexpr qint64 kDiskCacheBytes = 200LL * 1024 * 1024;
constexpr const char* kSourceSizeKey = "tarvo-source-size";

} // namespace

ArtworkLoader& ArtworkLoader::instance(const QString& cacheDir) {
    static ArtworkLoader* loader = [&] {
        QString dir = cacheDir;
        if (dir.isEmpty())
            dir = QStandardPaths::writableLocation(QStandardPaths::CacheLocation) + QStringLiteral("/artwork");
        // Owned for the process: image responses may still call back during shutdown.
        return new ArtworkLoader(dir);
    }();
    return *loader;
}

ArtworkLoader::ArtworkLoader(const QString& cacheDir, QObject* parent)
    : QObject(parent), m_nam(std::make_unique<QNetworkAccessManager>()), m_decoders(std::make_unique<QThreadPool>()) {
    // Decoding has its own workers so that long jobs elsewhere never hold posters back.
    m_decoders->setMaxThreadCount(2);
    // An idle worker thread ends after 5 s; a later decode starts a new one.
    m_decoders->setExpiryTimeout(5000);
    // With an empty directory the manager has no cache, and clearDiskCache() stops after dropping
    // the kept bodies.
    if (!cacheDir.isEmpty()) {
        auto* cache = new QNetworkDiskCache(m_nam.get());
        QDir().mkpath(cacheDir);
        cache->setCacheDirectory(cacheDir);
        cache->setMaximumCacheSize(kDiskCacheBytes);
        m_nam->setCache(cache);
    }
}

ArtworkLoader::~ArtworkLoader() = default;

QImage ArtworkLoader::decodeScaled(const QByteArray& bytes, int width) {
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setDecideFormatFromContent(true);
    reader.setAutoTransform(true);
    reader.setAllocationLimit(kMaxDecodeMiB);
    // Usually read from the header without decoding the pixels; it is invalid when the format
    // cannot tell, and the scaling then happens after the read.
    const QSize full = reader.size();
    if (width > 0 && full.isValid() && full.width() > width) {
        // A 2000x3000 picture at width 360 gives 3000 * 360 / 2000 = 540. The 64-bit product
        // cannot overflow, and the lower bound of 1 keeps a very flat picture, say 4000x5, from
        // getting height 0.
        const int h = std::max(1, static_cast<int>(static_cast<qint64>(full.height()) * width / full.width()));
        reader.setScaledSize(QSize(width, h));
    }
    QImage img = reader.read();
    if (img.isNull()) return {};
    // Catches what the reader could not scale: an unknown size, or a picture that the automatic
    // rotation made wider. One stored as 300x1000 passes the check above at width 360 but can come
    // out 1000 wide.
    if (width > 0 && img.width() > width) img = img.scaledToWidth(width, Qt::SmoothTransformation);
    if (full.isValid() && full != img.size())
        img.setText(QString::fromLatin1(kSourceSizeKey), QStringLiteral("%1x%2").arg(full.width()).arg(full.height()));
    return img;
}

// Reads back the text decodeScaled() attached, "2000x3000" for example. An image without it splits
// into a single part and falls through to its own size.
QSize ArtworkLoader::sourceSize(const QImage& decoded) {
    const QStringList parts = decoded.text(QString::fromLatin1(kSourceSizeKey)).split(QLatin1Char('x'));
    bool okW = false, okH = false;
    const QSize s = parts.size() == 2 ? QSize(parts[0].toInt(&okW), parts[1].toInt(&okH)) : QSize();
    return okW && okH && s.isValid() ? s : decoded.size();
}

// A hit does not move the entry in m_bodyOrder, so eviction goes by age of insertion, not by last
// use.
bool ArtworkLoader::recalled(const QString& url, QByteArray& body) const {
    const auto it = m_bodies.constFind(url);
    if (it == m_bodies.constEnd()) return false;
    body = *it;
    return true;
}

// Skips a body larger than the whole budget and an address already kept; the latter keeps
// m_bodyOrder free of duplicates, so that it matches m_bodies entry for entry. With 30 MiB kept
// and 5 MiB arriving, the oldest go until at most 27 MiB remain.
void ArtworkLoader::remember(const QString& url, const QByteArray& body) {
    if (body.size() > kKeptBodyBytes || m_bodies.contains(url)) return;
    while (m_bodyBytes + body.size() > kKeptBodyBytes && !m_bodyOrder.isEmpty())
        m_bodyBytes -= m_bodies.take(m_bodyOrder.takeFirst()).size();
    m_bodies.insert(url, body);
    m_bodyOrder.append(url);
    m_bodyBytes += body.size();
}

void ArtworkLoader::forgetKeptBodies() {
    m_bodies.clear();
    m_bodyOrder.clear();
    m_bodyBytes = 0;
}

QCoro::Task<> ArtworkLoader::clearDiskCache() {
    forgetKeptBodies();
    auto* cache = qobject_cast<QNetworkDiskCache*>(m_nam->cache());
    if (!cache) co_return;
    const QString dir = cache->cacheDirectory();
    // The cache belongs to the network manager and may be destroyed during the wait below. After
    // the wait just this guard is used, not the loader.
    QPointer<QNetworkDiskCache> guard(cache);
    QFuture<void> removing = QtConcurrent::run([dir] {
        QDirIterator it(dir, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) QFile::remove(it.next());
    });
    co_await removing;
    // What the cache still counts is gone now, so its own sweep is short.
    if (guard) guard->clear();
}

void ArtworkLoader::fetch(const QString& url, bool preferCache, qint64 timeoutMs, QObject* context,
                          std::function<void(bool ok, QByteArray body)> done) {
    if (preferCache) {
        QByteArray kept;
        if (recalled(url, kept)) {
            // Runs before fetch() returns. loadCached() still answers later, because the body goes
            // through decodeAsync() first.
            if (context) done(true, std::move(kept));
            return;
        }
    }
    // The prefix keeps the two routes apart, as they differ in cache policy and timeout. An asker
    // who joins a waiting request shares the time left of the first one.
    const QString key = (preferCache ? QStringLiteral("cache ") : QStringLiteral("plain ")) + url;
    if (const auto it = m_waiting.find(key); it != m_waiting.end()) {
        it->append(Waiter{QPointer<QObject>(context), std::move(done)});
        return;
    }
    m_waiting.insert(key, {Waiter{QPointer<QObject>(context), std::move(done)}});
    QNetworkRequest req{QUrl(url)};
    req.setAttribute(QNetworkRequest::CacheLoadControlAttribute,
                     preferCache ? QNetworkRequest::PreferCache : QNetworkRequest::AlwaysNetwork);
    req.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    QNetworkReply* reply = m_nam->get(req);
    QPointer<QNetworkReply> guard(reply);
    // Aborting makes the reply finish with an error, so the finished handler stays the one place
    // that answers the waiters of a request.
    const Clock::TimerId timer = Clock::instance().callLater(timeoutMs, reply, [guard] {
        if (guard) guard->abort();
    });
    // Set before the abort, because abort() emits finished() at once and the handler there must
    // already see that the answer was cut off.
    auto tooBig = std::make_shared<bool>(false);
    const auto cutOff = [guard, tooBig] {
        if (*tooBig || !guard) return;
        *tooBig = true;
        log::line(u"ARTWORK", {{u"too_big", guard->url().host()}});
        guard->abort();
    };
    // Without an announced length the header reads as 0 and passes; the progress check below then
    // counts the bytes as they arrive.
    connect(reply, &QNetworkReply::metaDataChanged, this, [guard, cutOff] {
        if (guard && guard->header(QNetworkRequest::ContentLengthHeader).toLongLong() > kMaxDownloadBytes) cutOff();
    });
    connect(reply, &QNetworkReply::downloadProgress, this, [cutOff](qint64 received, qint64 total) {
        if (received > kMaxDownloadBytes || total > kMaxDownloadBytes) cutOff();
    });
    connect(reply, &QNetworkReply::finished, this, [this, reply, timer, tooBig, key, url, preferCache] {
        Clock::instance().cancel(timer);
        reply->deleteLater();
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        // Redirects are followed by the manager, so what is judged here is the final answer. Any
        // status but 200 is a failure, and so is an empty body.
        const bool ok = !*tooBig && reply->error() == QNetworkReply::NoError && status == 200;
        const QByteArray body = ok ? reply->readAll() : QByteArray();
        const bool usable = ok && !body.isEmpty();
        if (usable && preferCache) remember(url, body);
        // Taken out before any callback runs: a callback that asks for the same address again
        // starts a new request instead of growing the list being walked. Each context is checked
        // just before its own call, since an earlier callback may have destroyed it.
        const QList<Waiter> waiters = m_waiting.take(key);
        for (const Waiter& waiter : waiters)
            if (waiter.context) waiter.done(usable, body);
    });
}

void ArtworkLoader::decodeAsync(QByteArray bytes, int width, QObject* context, Done done) {
    // The worker sees only the bytes and the width; the answer comes back through the loader's
    // own event queue, and is dropped when the asker is gone.
    QPointer<ArtworkLoader> self(this);
    QPointer<QObject> ctx(context);
    m_decoders->start([self, ctx, bytes = std::move(bytes), width, done = std::move(done)]() mutable {
        QImage img = decodeScaled(bytes, width);
        if (!self) return;
        QMetaObject::invokeMethod(
            self.data(),
            [ctx, img = std::move(img), done = std::move(done)]() mutable {
                if (ctx) done(std::move(img));
            },
            Qt::QueuedConnection);
    });
}

// The width is not part of the request key, so askers of different widths share one download and
// each gets its own decode.
void ArtworkLoader::loadCached(const QString& url, int decodeWidth, QObject* context, Done done) {
    QPointer<QObject> ctx(context);
    fetch(url, true, kCachedTimeoutMs, context,
          [this, ctx, decodeWidth, done = std::move(done)](bool ok, QByteArray body) mutable {
              if (!ok) {
                  done({});
                  return;
              }
              decodeAsync(std::move(body), decodeWidth, ctx.data(), std::move(done));
          });
}

void ArtworkLoader::loadSoftware(const QString& url, int decodeWidth, QObject* context, Done done) {
    const QString key = SoftwareImageCache::keyFor(url, decodeWidth);
    // A hit calls done before this method returns, so callers must be ready for the answer at the
    // time they ask.
    if (SoftwareImageCache::instance().contains(key)) {
        done(SoftwareImageCache::instance().value(key));
        return;
    }
    QPointer<QObject> ctx(context);
    // Passing false skips the kept bodies and the disk cache, so the verdict on the address rests
    // on bytes fresh from the network.
    fetch(url, false, kSoftwareTimeoutMs, context,
          [this, url, key, ctx, decodeWidth, done = std::move(done)](bool ok, QByteArray body) mutable {
              if (!ok) {
                  markArtworkDead(url);
                  log::line(u"ARTWORK", {{u"dead", QUrl(url).host()}, {u"why", QStringLiteral("fetch")}});
                  done({});
                  return;
              }
              // Runs only while the asker is alive: if it goes away during the decode, neither an
              // image nor a dead mark is recorded. The mark holds for the address at every width,
              // the image for one key.
              decodeAsync(std::move(body), decodeWidth, ctx.data(), [url, key, done = std::move(done)](QImage img) {
                  if (img.isNull()) {
                      markArtworkDead(url);
                      log::line(u"ARTWORK", {{u"dead", QUrl(url).host()}, {u"why", QStringLiteral("decode")}});
                  } else {
                      SoftwareImageCache::instance().insert(key, img);
                  }
                  done(std::move(img));
              });
          });
}

} // namespace tarvo::ui
