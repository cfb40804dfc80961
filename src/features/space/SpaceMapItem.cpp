/*
 * Paints the world map with satellites or natural events on top, and fetches the map picture
 * through a cache shared by the items. paint() prefers the satellites state, then the watch state,
 * and otherwise shows the bare map at zoom 1. Each path uses a single MapWindow for both the
 * picture and the marks, which keeps them aligned. State changes and finished downloads only
 * request a repaint; the first paint that needs a map starts its download.
 */
#include "features/space/SpaceMapItem.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

using namespace Qt::StringLiterals;

namespace tarvo::features::space {

namespace {

// 16 × 1,048,576 = 16,777,216 bytes, compared with the bytes received and not with the decoded
// size.
constexpr qint64 kMapImageLimit = qint64(16) << 20;

void drawShadowedName(QPainter* p, const QString& text, QPointF topLeft, int pixelSize, int weight, QColor colour) {
    QFont font = p->font();
    font.setPixelSize(pixelSize);
    font.setWeight(QFont::Weight(weight));
    p->setFont(font);
    // Callers give the text's top left, but drawText() at a point expects the baseline, so the
    // font's ascent is added.
    const QPointF baseline(topLeft.x(), topLeft.y() + QFontMetricsF(font).ascent());
    // Two soft shadows keep the name readable over any part of the map.
    for (const auto& [offset, alpha] : {std::pair{2.0, 90}, std::pair{1.0, 160}}) {
        p->setPen(QColor(0, 0, 0, alpha));
        for (const QPointF d : {QPointF(offset, 0), QPointF(-offset, 0), QPointF(0, offset), QPointF(0, -offset)})
            p->drawText(baseline + d, text);
    }
    p->setPen(colour);
    p->drawText(baseline, text);
}

} // namespace

MapImageCache& MapImageCache::instance() {
    // Created on first use and never destroyed, so its network manager is not torn down during
    // static destruction, after the application object has gone.
    static auto* cache = new MapImageCache();
    return *cache;
}

MapImageCache::MapImageCache() : m_network(new QNetworkAccessManager(this)) {}

// Answers at once: the kept picture, or a null image while a download is started or under way. The
// loaded signal tells when asking again will succeed.
QImage MapImageCache::image(const QString& url) {
    if (auto it = m_images.constFind(url); it != m_images.constEnd()) return *it;
    // The url stays in m_asked while its download runs; without this check every repaint in the
    // meantime would start another one.
    if (url.isEmpty() || m_asked.contains(url)) return {};
    m_asked.insert(url);
    QNetworkRequest request{QUrl(url)};
    request.setTransferTimeout(20'000);
    QNetworkReply* reply = m_network->get(request);
    connect(reply, &QNetworkReply::downloadProgress, reply, [reply](qint64 received, qint64) {
        // Aborting makes the reply finish with an error, so an oversized picture takes the same
        // path as a failed download.
        if (received > kMapImageLimit) reply->abort();
    });
    connect(reply, &QNetworkReply::finished, this, [this, reply, url] {
        reply->deleteLater();
        QImage decoded;
        // A network error and bytes that do not decode both leave the image null, so one check
        // covers them.
        if (reply->error() == QNetworkReply::NoError) decoded.loadFromData(reply->readAll());
        if (decoded.isNull()) {
            // A failed map is asked for again on a later visit.
            m_asked.remove(url);
            return;
        }
        // Stored before the signal, so that a repaint it causes finds the picture.
        m_images.insert(url, decoded);
        Q_EMIT loaded(url);
    });
    return {};
}

SpaceMapItem::SpaceMapItem(QQuickItem* parent) : QQuickPaintedItem(parent) {
    setAntialiasing(true);
    // The cache announces every url it loads; an item repaints only for the one it shows. The
    // connection ends with the item.
    connect(&MapImageCache::instance(), &MapImageCache::loaded, this, [this](const QString& url) {
        if (url == m_mapUrl) update();
    });
}

void SpaceMapItem::setSatellites(SatellitesState* state) {
    if (m_sats == state) return;
    // Without this the previous state would go on triggering repaints of this item.
    if (m_sats) disconnect(m_sats, nullptr, this, nullptr);
    m_sats = state;
    if (m_sats) connect(m_sats, &SatellitesState::changed, this, [this] { update(); });
    Q_EMIT sourceChanged();
    update();
}

void SpaceMapItem::setWatch(WorldWatchState* state) {
    if (m_watch == state) return;
    if (m_watch) disconnect(m_watch, nullptr, this, nullptr);
    m_watch = state;
    if (m_watch) connect(m_watch, &WorldWatchState::changed, this, [this] { update(); });
    Q_EMIT sourceChanged();
    update();
}

void SpaceMapItem::setMapUrl(const QString& url) {
    if (m_mapUrl == url) return;
    m_mapUrl = url;
    Q_EMIT sourceChanged();
    update();
}

void SpaceMapItem::paintMap(QPainter* p, const MapWindow& window) {
    // This fill is all that shows until the map has arrived.
    p->fillRect(QRectF(0, 0, width(), height()), QColor(0x05, 0x12, 0x1F));
    const QImage map = MapImageCache::instance().image(m_mapUrl);
    if (map.isNull()) return;
    // The window's fractions become picture pixels: for a 2000 × 1000 map, x0 0.25, y0 0.25 and
    // span 0.5 select 1000 × 500 pixels from (500, 250).
    const QRectF source(window.x0 * map.width(), window.y0 * map.height(), window.span * map.width(),
                        window.span * map.height());
    p->setRenderHint(QPainter::SmoothPixmapTransform, true);
    p->drawImage(QRectF(0, 0, width(), height()), map, source);
}

void SpaceMapItem::paintSatellites(QPainter* p) {
    const SatellitesState& s = *m_sats;
    const MapWindow window = mapWindow(s.zoom(), s.centreX(), s.centreY());
    paintMap(p, window);
    const double w = width(), h = height();
    const SatSet& set = s.set();
    if (set.sats.isEmpty()) return;
    // Must come after the empty check, since at() needs a valid index.
    const TrackedSat& chosen = set.sats.at(s.chosen());
    QColor trackColour = SatellitesState::kindColour(chosen.kind);
    trackColour.setAlphaF(0.75);
    if (s.track().size() > 1) {
        p->setPen(QPen(trackColour, 2));
        p->setBrush(Qt::NoBrush);
        // A step from longitude 179 to -179 would otherwise be drawn as a line across the whole
        // map. A run of one point has nothing to join and is skipped.
        for (const QList<orbit::SubPoint>& run : splitTrack(s.track())) {
            if (run.size() < 2) continue;
            QPainterPath path(QPointF(window.toX(run[0].longitude, w), window.toY(run[0].latitude, h)));
            for (int i = 1; i < run.size(); ++i)
                path.lineTo(window.toX(run[i].longitude, w), window.toY(run[i].latitude, h));
            p->drawPath(path);
            ++m_trackStrokes;
        }
    }
    // Points and satellites are paired by index, so the loop stops at the shorter list; a
    // satellite without a point is left out.
    for (int i = 0; i < set.sats.size() && i < s.points().size(); ++i) {
        const auto& point = s.points().at(i);
        if (!point) continue;
        const double x = window.toX(point->longitude, w);
        const double y = window.toY(point->latitude, h);
        // The 40 px margin exceeds the 22 px halo, so a mark does not vanish while part of its
        // halo is still inside the edge.
        if (x < -40 || x > w + 40) continue;
        const bool isChosen = i == s.chosen();
        const QColor colour = SatellitesState::kindColour(set.sats.at(i).kind);
        p->setPen(Qt::NoPen);
        if (isChosen) {
            QColor halo = colour;
            halo.setAlphaF(0.18);
            p->setBrush(halo);
            p->drawEllipse(QPointF(x, y), 22, 22);
            p->setBrush(Qt::NoBrush);
            p->setPen(QPen(colour, 2));
            p->drawEllipse(QPointF(x, y), 14, 14);
            p->setPen(Qt::NoPen);
        }
        p->setBrush(Qt::white);
        p->drawEllipse(QPointF(x, y), isChosen ? 7 : 5, isChosen ? 7 : 5);
        p->setBrush(colour);
        p->drawEllipse(QPointF(x, y), isChosen ? 5 : 3.5, isChosen ? 5 : 3.5);
        if (isChosen) drawShadowedName(p, set.sats.at(i).name, QPointF(x + 12, y - 26), 18, 700, Qt::white);
        else drawShadowedName(p, set.sats.at(i).name, QPointF(x + 12, y - 20), 13, 500, QColor(255, 255, 255, 178));
        ++m_drawnDots;
    }
}

void SpaceMapItem::paintWatch(QPainter* p) {
    const WorldWatchState& s = *m_watch;
    const MapWindow window = s.window();
    paintMap(p, window);
    const double w = width(), h = height();
    const auto& events = s.set().events;
    for (int i = 0; i < events.size(); ++i) {
        const WatchEvent& e = events.at(i);
        const double x = window.toX(e.lon, w);
        const double y = window.toY(e.lat, h);
        // The margin of 30 px covers the largest ring, of radius 26.
        if (x < -30 || x > w + 30) continue;
        const bool lit = i == s.highlighted();
        const QColor colour = WorldWatchState::kindColour(e.kind);
        QColor halo = colour;
        halo.setAlphaF(lit ? 0.30 : 0.18);
        p->setPen(Qt::NoPen);
        p->setBrush(halo);
        // For the highlighted event the radii nest as dot 6, white ring 13, halo 20 and tsunami
        // ring 26, so none hides another.
        p->drawEllipse(QPointF(x, y), lit ? 20 : 9, lit ? 20 : 9);
        p->setBrush(colour);
        p->drawEllipse(QPointF(x, y), lit ? 6 : 3.5, lit ? 6 : 3.5);
        if (lit) {
            p->setBrush(Qt::NoBrush);
            p->setPen(QPen(Qt::white, 2));
            p->drawEllipse(QPointF(x, y), 13, 13);
            if (e.tsunami) {
                p->setPen(QPen(SpaceLook::tsunami(), 2));
                p->drawEllipse(QPointF(x, y), 26, 26);
            }
        }
        ++m_drawnDots;
    }
}

void SpaceMapItem::paint(QPainter* painter) {
    // Both counts start again here, so they describe the latest paint alone: marks drawn and track
    // runs stroked.
    m_drawnDots = 0;
    m_trackStrokes = 0;
    painter->setRenderHint(QPainter::Antialiasing, true);
    if (m_sats) paintSatellites(painter);
    else if (m_watch) paintWatch(painter);
    else paintMap(painter, mapWindow(1.0, 0.5, 0.5));
}

} // namespace tarvo::features::space
