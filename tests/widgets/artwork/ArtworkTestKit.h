#pragma once

// Shared by the artwork, card, belt and hero view tests and the grid benchmark: pictures to serve
// from the loopback fake, and the artwork loader pointed at a private disk cache.

#include "ArtworkCacheDir.h"
#include "support/FakeHttpServer.h"
#include "widgets/artwork/ArtworkCache.h"
#include "widgets/artwork/ArtworkImageProvider.h"
#include "widgets/artwork/ArtworkLoader.h"
#include "widgets/artwork/ArtworkState.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QLinearGradient>
#include <QNetworkAccessManager>
#include <QPainter>
#include <QQmlEngine>

#include <string>

namespace tarvo::test::artwork {

// A PNG of a poster-like picture: a two-colour diagonal with a bright band, so screenshots show
// where each picture landed.
inline std::string picturePng(int w, int h, QColor a, QColor b) {
    QImage img(w, h, QImage::Format_RGB32);
    QPainter p(&img);
    QLinearGradient g(0, 0, w, h);
    g.setColorAt(0, a);
    g.setColorAt(1, b);
    p.fillRect(img.rect(), g);
    p.fillRect(QRect(0, h * 2 / 3, w, h / 12), QColor(255, 255, 255, 90));
    p.end();
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, "PNG");
    return bytes.toStdString();
}

inline FakeResponse pictureResponse(int w, int h, QColor a, QColor b) {
    FakeResponse r;
    r.body = picturePng(w, h, a, b);
    r.contentType = "image/png";
    return r;
}

// A colour per index, spread round the hue circle.
inline QColor hueFor(int i, int saturation = 160, int value = 200) {
    return QColor::fromHsv((i * 47) % 360, saturation, value);
}

// Points the process's loader at a private cache and forgets what earlier tests learnt.
class Env {
public:
    Env() {
        ui::ArtworkLoader::instance(test::artworkCacheDir());
        ui::ArtworkState::setDeviceFacts(8000, false, 3);
        ui::clearDeadArtworkCache();
        ui::SoftwareImageCache::instance().clear();
    }
    ~Env() {
        ui::ArtworkState::resetDeviceFacts();
        // The shared loader keeps its connections open; the fake server would wait them out.
        ui::ArtworkLoader::instance().network()->clearConnectionCache();
        QCoreApplication::processEvents();
    }
    Env(const Env&) = delete;
    Env& operator=(const Env&) = delete;

    static void installProvider(QQmlEngine& engine) {
        engine.addImageProvider(QString::fromLatin1(ui::ArtworkImageProvider::kName), new ui::ArtworkImageProvider);
    }
};

} // namespace tarvo::test::artwork
