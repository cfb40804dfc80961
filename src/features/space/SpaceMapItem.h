#pragma once

// The equirectangular world map of the satellites and world watch panels, painted in C++: the
// service's map picture (decoded once per run and kept, so later visits show it at once), then
// the chosen satellite's track and every satellite, or the natural events' markers.

#include "features/space/SpacePanels.h"

#include <QHash>
#include <QImage>
#include <QPointer>
#include <QQuickPaintedItem>
#include <QSet>
#include <QtQml/qqmlregistration.h>

class QNetworkAccessManager;

namespace tarvo::features::space {

// Decoded map pictures by address, for the life of the process.
class MapImageCache : public QObject {
    Q_OBJECT
public:
    static MapImageCache& instance();
    // The picture, or a null image while it loads (then `loaded` follows) or when it failed.
    QImage image(const QString& url);

Q_SIGNALS:
    void loaded(const QString& url);

private:
    MapImageCache();
    QNetworkAccessManager* m_network{nullptr};
    QHash<QString, QImage> m_images;
    QSet<QString> m_asked;
};

class SpaceMapItem : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(
        tarvo::features::space::SatellitesState* satellites READ satellites WRITE setSatellites NOTIFY sourceChanged)
    Q_PROPERTY(tarvo::features::space::WorldWatchState* watch READ watch WRITE setWatch NOTIFY sourceChanged)
    Q_PROPERTY(QString mapUrl READ mapUrl WRITE setMapUrl NOTIFY sourceChanged)
public:
    explicit SpaceMapItem(QQuickItem* parent = nullptr);

    [[nodiscard]] SatellitesState* satellites() const { return m_sats; }
    void setSatellites(SatellitesState* state);
    [[nodiscard]] WorldWatchState* watch() const { return m_watch; }
    void setWatch(WorldWatchState* state);
    [[nodiscard]] QString mapUrl() const { return m_mapUrl; }
    void setMapUrl(const QString& url);
    // What the last paint drew (for tests): satellites or markers, and the track's strokes.
    [[nodiscard]] Q_INVOKABLE int drawnDots() const { return m_drawnDots; }
    [[nodiscard]] Q_INVOKABLE int trackStrokes() const { return m_trackStrokes; }

    void paint(QPainter* painter) override;

Q_SIGNALS:
    void sourceChanged();

private:
    void paintMap(QPainter* p, const MapWindow& window);
    void paintSatellites(QPainter* p);
    void paintWatch(QPainter* p);

    QPointer<SatellitesState> m_sats;
    QPointer<WorldWatchState> m_watch;
    QString m_mapUrl;
    int m_drawnDots{0};
    int m_trackStrokes{0};
};

} // namespace tarvo::features::space
