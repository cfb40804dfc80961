#pragma once

// What the space hub's panels show: NASA's picture of the day (the APOD interface), the Earth
// pictures the maker's service gathers (GOES loops and NASA EPIC frames), the satellites' element
// sets, the natural events of world watch and the live views from orbit. Every reader is
// tolerant member by member and gives an empty result on any failure; nothing here throws.

#include "data/orbit/Sgp4.h"
#include "state/cells/Cell.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QVariantMap>

#include <memory>
#include <optional>

namespace tarvo::features::space {

// ---- picture of the day ----

struct ApodItem {
    QString title;
    QString date;
    QString explanation;
    QString url;
    QString hdUrl;
    QString mediaType{QStringLiteral("image")};
    QString credit;

    [[nodiscard]] bool isVideo() const { return mediaType == u"video"; }
    [[nodiscard]] QString thumbUrl() const { return isVideo() ? QString() : (url.isEmpty() ? hdUrl : url); }
    [[nodiscard]] QString imageUrl() const { return isVideo() ? QString() : (hdUrl.isEmpty() ? url : hdUrl); }
    bool operator==(const ApodItem&) const = default;
};
// The entries of an APOD answer (a JSON array), newest first; none when the answer as a whole is
// unusable (not an array, a member present with a value that is not text).
[[nodiscard]] std::optional<QList<ApodItem>> readApodAnswer(const QByteArray& body);

// The APOD interface's address and key: TARVO_NASA_APOD_URL and TARVO_NASA_API_KEY (a setting, never
// logged), else api.nasa.gov with the built-in default key "FREE_USE".
[[nodiscard]] QString apodBaseUrl();
[[nodiscard]] QString nasaApiKey();

// ---- Earth live ----

struct EpicFrame {
    QString imageUrl;
    QString date;
    [[nodiscard]] QString prettyTime() const;
    bool operator==(const EpicFrame&) const = default;
};
struct EpicSet {
    QList<EpicFrame> frames;
    QString credit{QStringLiteral("NASA EPIC Team")};
    bool operator==(const EpicSet&) const = default;
};
[[nodiscard]] EpicSet readEpicAnswer(const QJsonObject& answer);

struct GoesFrame {
    QString url;
    QString ts;
    [[nodiscard]] QString prettyTime() const;
    bool operator==(const GoesFrame&) const = default;
};
struct GoesSet {
    QList<GoesFrame> frames;
    QString credit{QStringLiteral("NOAA / NESDIS")};
    int minutes{0};
    bool operator==(const GoesSet&) const = default;
};
[[nodiscard]] GoesSet readGoesAnswer(const QJsonObject& answer);
// The loop's hours as "earth_live_window" shows them (minutes ÷ 60, halves away from zero).
[[nodiscard]] int goesLoopHours(int minutes);

enum class GoesSat { pacific, americas };
[[nodiscard]] QString goesSatCode(GoesSat sat);

// ---- satellites ----

struct TrackedSat {
    int id{0};
    QString name;
    QString blurb;
    QString kind{QStringLiteral("earth")};
    std::shared_ptr<const orbit::Sgp4> model;

    // None without text "name", "line1" and "line2", or for lines that are not a usable TLE
    // (lines shorter than 69 characters are padded with spaces first).
    [[nodiscard]] static std::optional<TrackedSat> tryParse(const QJsonValue& value);
    [[nodiscard]] std::optional<orbit::SubPoint> at(qint64 unixMs) const;
    // The points at start + 0, 1, … 94 minutes; the minutes where the model fails are left out.
    [[nodiscard]] QList<orbit::SubPoint> track(qint64 startUnixMs) const;
    bool operator==(const TrackedSat& o) const { return id == o.id && name == o.name && model == o.model; }
};
struct SatSet {
    QList<TrackedSat> sats;
    QString credit;
    bool operator==(const SatSet&) const = default;
};
[[nodiscard]] SatSet readSatsAnswer(const QJsonObject& answer);
// The ground speed text between the points at t and t + 10 s ("—" when either is missing).
[[nodiscard]] QString satSpeedKmh(const TrackedSat& sat, qint64 unixMs);

// The equirectangular window of a map at a zoom factor around a centre (map fractions): its top
// left and its width (= height) as fractions; at zoom 1 the whole map whatever the centre.
struct MapWindow {
    double x0{0};
    double y0{0};
    double span{1};
    [[nodiscard]] double toX(double longitude, double width) const {
        return ((longitude + 180.0) / 360.0 - x0) / span * width;
    }
    [[nodiscard]] double toY(double latitude, double height) const {
        return ((90.0 - latitude) / 180.0 - y0) / span * height;
    }
};
[[nodiscard]] MapWindow mapWindow(double zoom, double centreX, double centreY);
// A track cut where it crosses the map's ±180° edge (more than 180° between two points).
[[nodiscard]] QList<QList<orbit::SubPoint>> splitTrack(const QList<orbit::SubPoint>& track);

// ---- world watch ----

struct WatchEvent {
    QString kind{QStringLiteral("event")};
    double lat{0};
    double lon{0};
    QString title;
    QString label;
    QString detail;
    bool tsunami{false};
    [[nodiscard]] static std::optional<WatchEvent> tryParse(const QJsonValue& value);
    bool operator==(const WatchEvent&) const = default;
};
struct WatchSet {
    QList<WatchEvent> events;
    std::optional<QVariantMap> space; // "kp", "storm"
    QString notice;
    QString credit;
    bool operator==(const WatchSet&) const = default;
};
// None when "events" or "space" is present but not an array.
[[nodiscard]] std::optional<WatchSet> readWatchAnswer(const QJsonObject& answer);

// ---- space live ----

struct LiveView {
    QString id;
    QString label;
    bool operator==(const LiveView&) const = default;
};
[[nodiscard]] QList<LiveView> builtInLiveViews();
// None when no element carries a usable video id.
[[nodiscard]] std::optional<QList<LiveView>> readLiveViews(const QJsonObject& answer);

// ---- cells ----

// A feed's answer with when it arrived, so a non-empty one is kept for the source's lifetime
// and an empty one is asked for again next time.
template <typename T>
struct Fetched {
    T value;
    qint64 atMs{0};
    bool operator==(const Fetched&) const = default;
};

extern const state::FutureProvider<QList<ApodItem>> apodProvider;
extern const state::FutureProvider<Fetched<EpicSet>> epicFramesProvider;
extern const state::Family<int, state::FutureProvider<Fetched<GoesSet>>> goesLoopProvider;
extern const state::FutureProvider<Fetched<SatSet>> satellitesProvider;

// Lifetimes of the service's sources in seconds (the service's document may not name them).
inline constexpr qint64 kEpicTtlS = 3'600;
inline constexpr qint64 kGoesTtlS = 480;
inline constexpr qint64 kSatsTtlS = 21'600;

// Whether a kept answer is to be asked for again: it was empty, or it is older than its lifetime.
[[nodiscard]] bool fetchedIsStale(qint64 atMs, bool empty, qint64 ttlS, qint64 nowMs);

// The world watch document and the live views: asked for by their panels each time they open.
[[nodiscard]] QCoro::Task<std::optional<WatchSet>> fetchWorldWatch();
[[nodiscard]] QCoro::Task<std::optional<QList<LiveView>>> fetchLiveViews();

// The service's world map (longitude -180 at the left, latitude 90 at the top).
[[nodiscard]] QString worldMapUrl();

} // namespace tarvo::features::space
