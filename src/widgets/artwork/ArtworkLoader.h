#pragma once

#include <QImage>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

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

private:
    void fetch(const QString& url, bool preferCache, qint64 timeoutMs, QObject* context,
               std::function<void(bool ok, QByteArray body)> done);
    void decodeAsync(QByteArray bytes, int width, QObject* context, Done done);

    std::unique_ptr<QNetworkAccessManager> m_nam;
    std::unique_ptr<QThreadPool> m_decoders;
};

} // namespace tarvo::ui
