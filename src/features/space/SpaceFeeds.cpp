/*
 * Fetches the space feeds and turns their JSON into typed values. Most sources come in two halves:
 * a reader that works on an answer without any network, and a coroutine that sends the request,
 * hands the answer to the reader and catches what is thrown. The providers at the end run the
 * coroutines for pictures, EPIC frames, GOES loops and satellites, and hold an empty value after a
 * failure; world watch and live views return no value instead. Further functions prepare satellite
 * positions, speeds and tracks for a map.
 */
#include "features/space/SpaceFeeds.h"

#include "core/utils/Clock.h"
#include "core/utils/Log.h"
#include "data/feeds/FeedClient.h"
#include "state/vod/RemoteSources.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QUrl>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace tarvo::features::space {

namespace {

// Numbers, booleans and null all give an empty string; nothing is converted, so callers need only
// test for empty.
QString spaceText(const QJsonObject& o, const QString& key) {
    const QJsonValue v = o.value(key);
    return v.isString() ? v.toString() : QString();
}

// Checks a base address and gives an empty string for one without a host or with a scheme other
// than http or https. Trailing slashes are cut because the request paths begin with one, so a base
// ending in "/v1//" becomes one ending in "/v1".
QString trimmedSpaceBase(QString base) {
    base = base.trimmed();
    while (base.endsWith(u'/')) base.chop(1);
    const QUrl url(base);
    if (!url.isValid() || url.host().isEmpty() || (url.scheme() != u"http"_s && url.scheme() != u"https"_s)) return {};
    return base;
}

// An APOD member: the default when absent or null, the trimmed text when text, none otherwise.
bool apodMember(const QJsonObject& o, const QString& key, QString& out) {
    const QJsonValue v = o.value(key);
    // The target is left untouched, so the default the caller put there survives.
    if (v.isUndefined() || v.isNull()) return true;
    if (!v.isString()) return false;
    out = v.toString().trimmed();
    return true;
}

// The service's switch of a source (on unless the document turns it off).
bool sourceOn(const std::shared_ptr<state::Ref>& ref, const QString& key) {
    return ref->watch(state::remoteSourcesProvider).on(key);
}

// Does not pass a failure on: a network error, a wrong answer and an empty one all end as an empty
// list. The network manager is held by the coroutine, so it outlives the request that is being
// awaited.
QCoro::Task<QList<ApodItem>> buildApod(std::shared_ptr<state::Ref>) {
    auto network = std::make_shared<QNetworkAccessManager>();
    try {
        feeds::FeedRequest request{.url = feeds::feedUrl(apodBaseUrl(), u"/planetary/apod"_s,
                                                         {{u"api_key"_s, nasaApiKey()}, {u"count"_s, u"12"_s}}),
                                   .timeLimitMs = 10'000};
        QCoro::Task<QByteArray> fetching = feeds::fetchFeedBody(*network, std::move(request));
        const QByteArray body = co_await std::move(fetching);
        if (auto items = readApodAnswer(body)) co_return *items;
    } catch (...) {
        // The key travels in the address: the error text is not logged, only that it failed.
        log::caught(u"picture of the day"_s);
    }
    co_return QList<ApodItem>{};
}

// Path and query are taken by value because the coroutine can be suspended after the caller's
// temporaries are gone. Errors are not caught here; each caller awaits it inside its own try
// block.
QCoro::Task<QJsonObject> fetchServiceObject(QString path, QList<std::pair<QString, QString>> query, qint64 limitMs) {
    auto network = std::make_shared<QNetworkAccessManager>();
    feeds::FeedRequest request{.url = feeds::feedUrl(feeds::feedBaseUrl(), path, query), .timeLimitMs = limitMs};
    QCoro::Task<QJsonObject> fetching = feeds::fetchFeedObject(*network, std::move(request));
    QJsonObject answer = co_await std::move(fetching);
    co_return answer;
}

QCoro::Task<Fetched<EpicSet>> buildEpic(std::shared_ptr<state::Ref> ref) {
    // A source that is switched off gives an empty set without sending a request.
    if (!sourceOn(ref, u"epic"_s)) co_return Fetched<EpicSet>{EpicSet{}, Clock::instance().nowMs()};
    EpicSet set;
    try {
        QCoro::Task<QJsonObject> fetching = fetchServiceObject(u"/api/nasa.php"_s, {{u"feed"_s, u"epic"_s}}, 12'000);
        const QJsonObject answer = co_await std::move(fetching);
        set = readEpicAnswer(answer);
    } catch (...) {
        log::caught(u"epic frames"_s);
    }
    // The time is taken after the fetch, and a failed fetch is stamped as well. Its set is empty,
    // which fetchedIsStale treats as stale at any age.
    co_return Fetched<EpicSet>{set, Clock::instance().nowMs()};
}

QCoro::Task<Fetched<GoesSet>> buildGoes(std::shared_ptr<state::Ref> ref, GoesSat sat) {
    if (!sourceOn(ref, u"goes"_s)) co_return Fetched<GoesSet>{GoesSet{}, Clock::instance().nowMs()};
    GoesSet set;
    try {
        QCoro::Task<QJsonObject> fetching = fetchServiceObject(
            u"/api/goes.php"_s, {{u"sat"_s, goesSatCode(sat)}, {u"n"_s, u"12"_s}}, 20'000);
        const QJsonObject answer = co_await std::move(fetching);
        set = readGoesAnswer(answer);
    } catch (...) {
        log::caught(u"goes loop"_s);
    }
    co_return Fetched<GoesSet>{set, Clock::instance().nowMs()};
}

QCoro::Task<Fetched<SatSet>> buildSats(std::shared_ptr<state::Ref> ref) {
    if (!sourceOn(ref, u"sats"_s)) co_return Fetched<SatSet>{SatSet{}, Clock::instance().nowMs()};
    SatSet set;
    try {
        QCoro::Task<QJsonObject> fetching = fetchServiceObject(u"/api/sats.php"_s, {}, 20'000);
        const QJsonObject answer = co_await std::move(fetching);
        set = readSatsAnswer(answer);
    } catch (...) {
        log::caught(u"satellites"_s);
    }
    co_return Fetched<SatSet>{set, Clock::instance().nowMs()};
}

} // namespace

QString apodBaseUrl() {
    const QString fromEnvironment = trimmedSpaceBase(qEnvironmentVariable("TARVO_NASA_APOD_URL"));
    return fromEnvironment.isEmpty() ? u"https://api.nasa.gov"_s : fromEnvironment;
}

QString nasaApiKey() {
    const QString key = qEnvironmentVariable("TARVO_NASA_API_KEY").trimmed();
    return key.isEmpty() ? u"FREE_USE"_s : key;
}

// Separates a broken answer from an entry that is merely unusable. Text that is not a JSON array,
// or one member of a wrong type such as a numeric title, rejects the whole answer, while an
// element that is not an object or has no title is skipped alone.
std::optional<QList<ApodItem>> readApodAnswer(const QByteArray& body) {
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError || !doc.isArray()) return std::nullopt;
    QList<ApodItem> items;
    for (const QJsonValue& v : doc.array()) {
        if (!v.isObject()) continue;
        const QJsonObject o = v.toObject();
        ApodItem item;
        QString mediaType = item.mediaType;
        if (!apodMember(o, u"title"_s, item.title) || !apodMember(o, u"date"_s, item.date) ||
            !apodMember(o, u"explanation"_s, item.explanation) || !apodMember(o, u"url"_s, item.url) ||
            !apodMember(o, u"hdurl"_s, item.hdUrl) || !apodMember(o, u"media_type"_s, mediaType) ||
            !apodMember(o, u"copyright"_s, item.credit))
            return std::nullopt;
        item.mediaType = mediaType;
        // Pictures reach the views only as web addresses.
        item.url = feeds::safeImageUrl(item.url);
        item.hdUrl = feeds::safeImageUrl(item.hdUrl);
        if (item.title.isEmpty()) continue;
        items.append(std::move(item));
    }
    // Newest first. The dates are compared as text, which matches time order because the service
    // writes year, month and day in that order. Entries of the same date keep the order they
    // arrived in.
    std::stable_sort(items.begin(), items.end(), [](const ApodItem& a, const ApodItem& b) { return a.date > b.date; });
    return items;
}

// Reads fixed positions, so "2024-03-07 00:50:27" becomes "Mar 7, 00:50 UTC". The minutes end at
// the sixteenth character, hence the length check; anything shorter or without a readable month
// and day is returned as it came.
QString EpicFrame::prettyTime() const {
    if (date.size() <= 15) return date;
    bool monthOk = false, dayOk = false;
    const int month = date.mid(5, 2).toInt(&monthOk);
    const int day = date.mid(8, 2).toInt(&dayOk);
    // The month indexes the table below, so a value outside 1 to 12 must not get past this line.
    if (!monthOk || !dayOk || month < 1 || month > 12) return date;
    static const char* const months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    return QString::number(day) + u' ' + QString::fromLatin1(months[month - 1]) + u", "_s + date.mid(11, 5) + u" UTC"_s;
}

EpicSet readEpicAnswer(const QJsonObject& answer) {
    EpicSet set;
    const QJsonValue frames = answer.value(u"frames"_s);
    if (!frames.isArray()) return set;
    for (const QJsonValue& v : frames.toArray()) {
        if (!v.isObject()) continue;
        const QJsonObject o = v.toObject();
        EpicFrame frame{feeds::safeImageUrl(spaceText(o, u"image_url"_s)), spaceText(o, u"date"_s)};
        // A frame needs both its picture and its date. An address that safeImageUrl turns into an
        // empty string drops the frame as well.
        if (frame.imageUrl.isEmpty() || frame.date.isEmpty()) continue;
        set.frames.append(std::move(frame));
    }
    const QString credit = spaceText(answer, u"credit"_s);
    // An empty or missing credit leaves the default of the set in place.
    if (!credit.isEmpty()) set.credit = credit;
    return set;
}

// Skips the first seven characters and takes hours and minutes from the next four: "20240671230"
// gives "12:30 UTC". Shorter text gives an empty string, which also covers a frame without a time.
QString GoesFrame::prettyTime() const {
    if (ts.size() < 11) return {};
    return ts.mid(7, 2) + u':' + ts.mid(9, 2) + u" UTC"_s;
}

GoesSet readGoesAnswer(const QJsonObject& answer) {
    GoesSet set;
    const QJsonValue frames = answer.value(u"frames"_s);
    if (!frames.isArray()) return set;
    for (const QJsonValue& v : frames.toArray()) {
        if (!v.isObject()) continue;
        const QJsonObject o = v.toObject();
        GoesFrame frame;
        frame.url = feeds::safeImageUrl(spaceText(o, u"url"_s));
        if (frame.url.isEmpty()) continue;
        // The time may arrive as text or as a number. A number goes through a 64-bit integer
        // because formatting the double directly would turn 20240671230 into exponent form, and
        // prettyTime could no longer cut it by position.
        const QJsonValue ts = o.value(u"ts"_s);
        if (ts.isString()) frame.ts = ts.toString();
        else if (ts.isDouble()) frame.ts = QString::number(qint64(ts.toDouble()));
        else if (ts.isBool()) frame.ts = ts.toBool() ? u"true"_s : u"false"_s;
        set.frames.append(std::move(frame));
    }
    const QJsonValue credit = answer.value(u"credit"_s);
    if (credit.isString()) set.credit = credit.toString();
    const QJsonValue minutes = answer.value(u"minutes"_s);
    // Only a whole number is taken as the loop's length. Otherwise it is worked out as ten minutes
    // for each frame that was kept, so 12 frames give 120.
    const double m = minutes.toDouble();
    if (minutes.isDouble() && std::floor(m) == m) set.minutes = int(m);
    else set.minutes = 10 * int(set.frames.size());
    return set;
}

// Rounds to the nearest hour, halves upwards: 89 minutes give 1, 90 give 2, and 20 give 0.
int goesLoopHours(int minutes) { return int(std::lround(double(minutes) / 60.0)); }

// Whatever is not pacific gets the second code, including a number outside the enum that was cast
// in goesLoopProvider.
QString goesSatCode(GoesSat sat) { return sat == GoesSat::pacific ? u"18"_s : u"19"_s; }

std::optional<TrackedSat> TrackedSat::tryParse(const QJsonValue& value) {
    if (!value.isObject()) return std::nullopt;
    const QJsonObject o = value.toObject();
    const QJsonValue l1 = o.value(u"line1"_s), l2 = o.value(u"line2"_s), name = o.value(u"name"_s);
    if (!l1.isString() || !l2.isString() || !name.isString()) return std::nullopt;
    // Element lines are 69 columns wide and are read by column. Padding restores trailing blanks
    // that were lost on the way; longer lines are not cut.
    const auto elements = orbit::ElementSet::parse(l1.toString().leftJustified(69, u' '),
                                                   l2.toString().leftJustified(69, u' '), name.toString());
    if (!elements) return std::nullopt;
    // Built once and shared as const, so copies of a satellite use the same model. One that
    // reports itself invalid is rejected here, before it can be asked for a position.
    auto model = std::make_shared<const orbit::Sgp4>(*elements);
    if (!model->valid()) return std::nullopt;
    TrackedSat sat;
    const QJsonValue id = o.value(u"id"_s);
    // A fractional or non-numeric id does not reject the satellite; it keeps its default id.
    if (id.isDouble() && std::floor(id.toDouble()) == id.toDouble()) sat.id = int(id.toDouble());
    sat.name = name.toString();
    sat.blurb = spaceText(o, u"blurb"_s);
    if (o.value(u"kind"_s).isString()) sat.kind = o.value(u"kind"_s).toString();
    sat.model = std::move(model);
    return sat;
}

std::optional<orbit::SubPoint> TrackedSat::at(qint64 unixMs) const {
    if (!model) return std::nullopt;
    return model->subPointAt(unixMs);
}

// Samples one position a minute from the start to minute 94, at most 95 points. A minute without a
// position is left out, so an index in the result is not always the minute.
QList<orbit::SubPoint> TrackedSat::track(qint64 startUnixMs) const {
    QList<orbit::SubPoint> points;
    for (int minute = 0; minute <= 94; ++minute)
        if (auto p = at(startUnixMs + qint64(minute) * 60'000)) points.append(*p);
    return points;
}

SatSet readSatsAnswer(const QJsonObject& answer) {
    SatSet set;
    const QJsonValue sats = answer.value(u"sats"_s);
    if (!sats.isArray()) return set;
    // A satellite that cannot be parsed is dropped alone; the others stay in the order of the
    // answer.
    for (const QJsonValue& v : sats.toArray())
        if (auto sat = TrackedSat::tryParse(v)) set.sats.append(std::move(*sat));
    set.credit = spaceText(answer, u"credit"_s);
    return set;
}

// Measures the speed of the point below the satellite, not of the satellite in its orbit. Two
// positions ten seconds apart give an angle, which is multiplied by the Earth's radius in
// kilometres and by 360 to reach an hour. A step of 0.6 degrees due north gives about 24018.
// Without both positions the result is a dash.
QString satSpeedKmh(const TrackedSat& sat, qint64 unixMs) {
    const auto a = sat.at(unixMs);
    const auto b = sat.at(unixMs + 10'000);
    if (!a || !b) return u"—"_s;
    constexpr double rad = 3.14159265358979323846 / 180.0;
    const double dPhi = (b->latitude - a->latitude) * rad;
    // Crossing from 179.9 to -179.9 degrees gives a raw difference of -359.8; the loops below
    // bring it to 0.2, without which the speed would shoot up at the crossing.
    double dLambda = (b->longitude - a->longitude) * rad;
    // The short way round the ±180° meridian.
    while (dLambda > 3.14159265358979323846) dLambda -= 2 * 3.14159265358979323846;
    while (dLambda < -3.14159265358979323846) dLambda += 2 * 3.14159265358979323846;
    // Degrees of longitude narrow towards the poles, so the eastward part shrinks with the cosine
    // of the latitude; at 60 degrees it counts half.
    dLambda *= std::cos(a->latitude * rad);
    const double kmh = std::sqrt(dPhi * dPhi + dLambda * dLambda) * 6371.0 * 360.0;
    return QString::number(qint64(std::lround(kmh)));
}

// Works in fractions of the map and returns the left edge, the top edge and the size. The centre
// is pushed inwards so that the window stays on the map: zoom 2 around (0.9, 0.5) gives a half
// size of 0.25, moves the centre to 0.75 and returns (0.5, 0.25, 0.5).
MapWindow mapWindow(double zoom, double centreX, double centreY) {
    // The lower limit of 1 prevents a division by zero. Any zoom up to 1 then returns the whole
    // map before the centre is looked at.
    const double h = 0.5 / std::max(1.0, zoom);
    if (zoom <= 1.0) return {0.0, 0.0, 1.0};
    const double cx = std::clamp(centreX, h, 1.0 - h);
    const double cy = std::clamp(centreY, h, 1.0 - h);
    return {cx - h, cy - h, 2 * h};
}

// Cuts a track where it leaves one side of the map and returns on the other, so that no line is
// drawn across the whole width. Longitudes 178, 179.5, -179, -177.5 jump by 358.5 in the middle
// and give two runs of two points. An empty track gives no runs.
QList<QList<orbit::SubPoint>> splitTrack(const QList<orbit::SubPoint>& track) {
    QList<QList<orbit::SubPoint>> runs;
    for (int i = 0; i < track.size(); ++i) {
        // The first point always opens a run, which is what makes taking the last run below valid.
        if (i == 0 || std::fabs(track[i].longitude - track[i - 1].longitude) > 180.0)
            runs.append(QList<orbit::SubPoint>{});
        runs.last().append(track[i]);
    }
    return runs;
}

std::optional<WatchEvent> WatchEvent::tryParse(const QJsonValue& value) {
    if (!value.isObject()) return std::nullopt;
    const QJsonObject o = value.toObject();
    const QJsonValue lat = o.value(u"lat"_s), lon = o.value(u"lon"_s);
    // The position is the only requirement; a coordinate sent as text rejects the event, while
    // other members fall back to a default or to empty text.
    if (!lat.isDouble() || !lon.isDouble()) return std::nullopt;
    WatchEvent e;
    e.lat = lat.toDouble();
    e.lon = lon.toDouble();
    if (o.value(u"kind"_s).isString()) e.kind = o.value(u"kind"_s).toString();
    e.title = spaceText(o, u"title"_s);
    e.label = spaceText(o, u"label"_s);
    e.detail = spaceText(o, u"detail"_s);
    // Only a JSON true sets the flag; the number 1 or the text "true" does not.
    e.tsunami = o.value(u"tsunami"_s).isBool() && o.value(u"tsunami"_s).toBool();
    return e;
}

std::optional<WatchSet> readWatchAnswer(const QJsonObject& answer) {
    const QJsonValue events = answer.value(u"events"_s), space = answer.value(u"space"_s);
    // A missing list is fine and reads as empty, but one that is present must be an array. An
    // explicit null counts as present and rejects the answer.
    if ((!events.isUndefined() && !events.isArray()) || (!space.isUndefined() && !space.isArray())) return std::nullopt;
    WatchSet set;
    for (const QJsonValue& v : events.toArray())
        if (auto e = WatchEvent::tryParse(v)) set.events.append(std::move(*e));
    const QJsonArray spaceList = space.toArray();
    // Just the first element is used, and only if it is an object; otherwise the map keeps its
    // initial value.
    if (!spaceList.isEmpty() && spaceList.first().isObject()) set.space = spaceList.first().toObject().toVariantMap();
    set.notice = spaceText(answer, u"notice"_s);
    set.credit = spaceText(answer, u"credit"_s);
    return set;
}

QList<LiveView> builtInLiveViews() {
    return {{u"fO9e9jnhYK8"_s, u"Earth · Live 4K from orbit"_s}, {u"awQzjn72bI0"_s, u"ISS · Station cameras"_s}};
}

std::optional<QList<LiveView>> readLiveViews(const QJsonObject& answer) {
    const QJsonValue views = answer.value(u"views"_s);
    if (!views.isArray()) return std::nullopt;
    QList<LiveView> out;
    for (const QJsonValue& v : views.toArray()) {
        if (!v.isObject()) continue;
        const QJsonObject o = v.toObject();
        const QString id = spaceText(o, u"id"_s);
        // The id becomes part of a player address: only a video id's own characters pass.
        if (id.isEmpty() || !feeds::isYoutubeVideoId(id)) continue;
        const QJsonValue label = o.value(u"label"_s);
        out.append({id, label.isString() ? label.toString() : u"Live"_s});
    }
    // An answer without one usable view is reported like a malformed one, so a caller that gets a
    // list can rely on it having an entry.
    if (out.isEmpty()) return std::nullopt;
    return out;
}

// The lifetime is in seconds and the times in milliseconds. With a lifetime of 600 a value is
// fresh at 599999 ms and stale at exactly 600000; an empty one is stale at once, so a failed fetch
// need not wait out its lifetime.
bool fetchedIsStale(qint64 atMs, bool empty, qint64 ttlS, qint64 nowMs) { return empty || nowMs - atMs >= ttlS * 1000; }

// No value stands both for a failed request and for an answer readWatchAnswer rejects; an answer
// with no events still gives a set.
QCoro::Task<std::optional<WatchSet>> fetchWorldWatch() {
    try {
        QCoro::Task<QJsonObject> fetching = fetchServiceObject(u"/api/worldwatch.php"_s, {}, 25'000);
        const QJsonObject answer = co_await std::move(fetching);
        co_return readWatchAnswer(answer);
    } catch (...) {
        log::caught(u"world watch"_s);
    }
    co_return std::nullopt;
}

QCoro::Task<std::optional<QList<LiveView>>> fetchLiveViews() {
    try {
        QCoro::Task<QJsonObject> fetching = fetchServiceObject(u"/api/spacelive.php"_s, {}, 10'000);
        const QJsonObject answer = co_await std::move(fetching);
        co_return readLiveViews(answer);
    } catch (...) {
        log::caught(u"space live"_s);
    }
    co_return std::nullopt;
}

QString worldMapUrl() { return feeds::feedBaseUrl() + u"/api/sats.php?map=1"_s; }

const state::FutureProvider<QList<ApodItem>> apodProvider{"apodProvider", buildApod};
const state::FutureProvider<Fetched<EpicSet>> epicFramesProvider{"epicFramesProvider", buildEpic};
// Each satellite number has a provider of its own, so the loops are fetched and held separately.
const state::Family<int, state::FutureProvider<Fetched<GoesSet>>> goesLoopProvider{
    "goesLoopProvider", [](const int& sat) {
        // The number is captured by value because the inner function is kept and runs after the
        // reference parameter has gone.
        return [sat](std::shared_ptr<state::Ref> ref) { return buildGoes(std::move(ref), GoesSat(sat)); };
    }};
const state::FutureProvider<Fetched<SatSet>> satellitesProvider{"satellitesProvider", buildSats};

} // namespace tarvo::features::space
