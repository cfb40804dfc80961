/*
 * Turns an artwork id into an asynchronous image response. The id is parsed into a route, a width
 * and an address; an id that does not parse gets a response that just reports an error. Otherwise
 * the response moves itself to the main thread, asks the loader for the picture there and emits
 * finished() with an image or an error text. The id builders and parse() share one format and have
 * to change together.
 */
#include "widgets/artwork/ArtworkImageProvider.h"

#include "widgets/artwork/ArtworkLoader.h"

#include <QCoreApplication>
#include <QPointer>
#include <QQuickTextureFactory>
#include <QUrl>

namespace tarvo::ui {

namespace {

class ArtworkResponse final : public QQuickImageResponse {
public:
    ArtworkResponse(bool software, QString url, int width)
        : m_software(software), m_url(std::move(url)), m_width(width) {
        // Image requests arrive on the pixmap reader's thread; the network lives on the main one.
        moveToThread(QCoreApplication::instance()->thread());
        // Queued, because the constructor still runs on the requesting thread while start() has to
        // run on the thread the object was just moved to.
        QMetaObject::invokeMethod(
            this, [this] { start(); }, Qt::QueuedConnection);
    }

    QQuickTextureFactory* textureFactory() const override {
        return QQuickTextureFactory::textureFactoryForImage(m_image);
    }
    QString errorString() const override { return m_error; }
    // Read once, in start(): a download already under way runs to its end and still reports
    // finished().
    void cancel() override { m_cancelled = true; }

private:
    void start() {
        // A cancelled request must emit finished() too, since the engine waits for it before it
        // lets go of the response.
        if (m_cancelled) {
            finish({});
            return;
        }
        auto& loader = ArtworkLoader::instance();
        auto done = [this](QImage img) { finish(std::move(img)); };
        if (m_software) loader.loadSoftware(m_url, m_width, this, done);
        else loader.loadCached(m_url, m_width, this, done);
    }

    void finish(QImage img) {
        m_image = std::move(img);
        if (m_image.isNull()) m_error = QStringLiteral("artwork unavailable");
        Q_EMIT finished();
    }

    bool m_software;
    QString m_url;
    int m_width;
    QImage m_image;
    QString m_error;
    bool m_cancelled{false};
};

struct ParsedId {
    bool ok{false};
    bool software{false};
    int width{0};
    QString url;
};

// An unknown prefix leaves ok false, and toInt clears it for a width that is no number.
// "net/360/2/abc" gives width 360 and address "abc", the attempt 2 being skipped; "sw/360/abc"
// gives the same with software set. Joining the remaining parts restores an address that arrives
// with its slashes already decoded.
ParsedId parse(const QString& id) {
    ParsedId p;
    const QStringList parts = id.split(QLatin1Char('/'));
    if (parts.size() >= 4 && parts.at(0) == QLatin1String("net")) {
        p.width = parts.at(1).toInt(&p.ok);
        p.url = QUrl::fromPercentEncoding(parts.mid(3).join(QLatin1Char('/')).toUtf8());
    } else if (parts.size() >= 3 && parts.at(0) == QLatin1String("sw")) {
        p.software = true;
        p.width = parts.at(1).toInt(&p.ok);
        p.url = QUrl::fromPercentEncoding(parts.mid(2).join(QLatin1Char('/')).toUtf8());
    }
    p.ok = p.ok && !p.url.isEmpty();
    return p;
}

class FailedResponse final : public QQuickImageResponse {
public:
    // Queued, since nobody can be connected yet to an object under construction and a direct
    // signal would be lost.
    FailedResponse() { QMetaObject::invokeMethod(this, &QQuickImageResponse::finished, Qt::QueuedConnection); }
    QQuickTextureFactory* textureFactory() const override { return nullptr; }
    QString errorString() const override { return QStringLiteral("bad artwork id"); }
};

} // namespace

QString ArtworkImageProvider::cachedId(const QString& url, int width, int attempt) {
    return QStringLiteral("net/%1/%2/").arg(width).arg(attempt) + QString::fromUtf8(QUrl::toPercentEncoding(url));
}

QString ArtworkImageProvider::softwareId(const QString& url, int width) {
    return QStringLiteral("sw/%1/").arg(width) + QString::fromUtf8(QUrl::toPercentEncoding(url));
}

QQuickImageResponse* ArtworkImageProvider::requestImageResponse(const QString& id, const QSize& requestedSize) {
    Q_UNUSED(requestedSize); // the decode width travels in the id
    const ParsedId p = parse(id);
    if (!p.ok) return new FailedResponse;
    return new ArtworkResponse(p.software, p.url, p.width);
}

} // namespace tarvo::ui
