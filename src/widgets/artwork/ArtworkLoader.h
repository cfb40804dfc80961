#pragma once

#include <QByteArray>
#include <QHash>
#include <QImage>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <QCoroTask>

#include <functional>
#include <memory>

class QNetworkAccessManager;
class QThreadPool;

namespace tarvo::ui {

// The app's one image fetcher: a single network manager with a disk cache, decoding scaled
// off the main thread. Lives on the main thread; callbacks come back there.
class ArtworkLoader : public QObject {
    Q_OBJECT
public:
    using Done = std::function<void(QImage)>; // a null image means failure

    static constexpr qint64 kSoftwareTimeoutMs = 8000;
    // No picture the app draws needs more: a larger answer is cut off as it arrives (by its
    // announced length, else by the bytes read), so one image cannot fill the memory.
    static constexpr qint64 kMaxDownloadBytes = 16LL * 1024 * 1024;
    // The most one decode may allocate, in MiB. A scaled decode builds only the scaled picture;
    // a full-size one of a bigger picture is refused rather than taking hundreds of MB.
    static constexpr int kMaxDecodeMiB = 64;
    // What the caching path keeps of downloaded bodies in memory.
    static constexpr qint64 kKeptBodyBytes = 32LL * 1024 * 1024;

    // Created on first use; `cacheDir` only matters for the first call.
    static ArtworkLoader& instance(const QString& cacheDir = {});

    explicit ArtworkLoader(const QString& cacheDir, QObject* parent = nullptr);
    ~ArtworkLoader() override;

    // The caching path: disk cache first, failures are reported and never remembered.
    void loadCached(const QString& url, int decodeWidth, QObject* context, Done done);
    // The fallback path: a plain request with an 8 s limit and the decoder of our own; every
    // failure marks the address dead, successes go into the software image cache.
    void loadSoftware(const QString& url, int decodeWidth, QObject* context, Done done);

    // Decodes by content, scaled down (never up) to `width` keeping the aspect ratio (0: full size).
    // The picture's size before scaling is kept with it (see sourceSize).
    [[nodiscard]] static QImage decodeScaled(const QByteArray& bytes, int width);
    // The size a decoded picture had at its source (its own size when it was not scaled).
    [[nodiscard]] static QSize sourceSize(const QImage& decoded);

    [[nodiscard]] QNetworkAccessManager* network() const { return m_nam.get(); }
    // Lets go of the bodies kept in memory (what the disk cache holds stays).
    void forgetKeptBodies();
    // Empties the disk cache and the kept bodies. The files are deleted on a worker, so a cache of
    // hundreds of MB never holds the main thread; a file that cannot be deleted is left.
    QCoro::Task<> clearDiskCache();

private:
    void fetch(const QString& url, bool preferCache, qint64 timeoutMs, QObject* context,
               std::function<void(bool ok, QByteArray body)> done);
    void decodeAsync(QByteArray bytes, int width, QObject* context, Done done);

    // Bodies kept for the caching path, oldest first out past the budget: a poster that many
    // tiles show is downloaded once while it is kept, whatever cache headers its host sends.
    [[nodiscard]] bool recalled(const QString& url, QByteArray& body) const;
    void remember(const QString& url, const QByteArray& body);

    struct Waiter {
        QPointer<QObject> context;
        std::function<void(bool ok, QByteArray body)> done;
    };

    std::unique_ptr<QNetworkAccessManager> m_nam;
    std::unique_ptr<QThreadPool> m_decoders;
    // Askers of a request still on its way, by the way it is asked: a second asker of the same
    // address waits for the same answer rather than sending the request again.
    QHash<QString, QList<Waiter>> m_waiting;
    QHash<QString, QByteArray> m_bodies;
    QList<QString> m_bodyOrder;
    qint64 m_bodyBytes{0};
};

} // namespace tarvo::ui
