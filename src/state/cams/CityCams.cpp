/*
 * Asks the service for the camera groups and for the cameras of one group, and turns the JSON
 * answers into plain values. Both coroutines first watch the "cams" switch of the remote sources
 * and send nothing while it is off. The read functions drop entries that do not parse and keep the
 * rest. A failed request is logged and ends in an empty value, so a page has to expect empty as a
 * normal answer. The arrival time stamped on a set is what freshCamSetCell later measures its age
 * by.
 */
#include "state/cams/CityCams.h"

#include "core/utils/Clock.h"
#include "core/utils/Log.h"
#include "data/feeds/FeedClient.h"
#include "state/vod/RemoteSources.h"

#include <QHash>
#include <QJsonArray>
#include <QNetworkAccessManager>

using namespace Qt::StringLiterals;

namespace tarvo::state {

namespace {

QString camText(const QJsonObject& o, const QString& key) {
    const QJsonValue v = o.value(key);
    return v.isString() ? v.toString() : QString();
}

QCoro::Task<QList<CityCamCity>> buildCamCities(std::shared_ptr<Ref> ref) {
    if (!ref->watch(remoteSourcesProvider).on(u"cams"_s)) co_return QList<CityCamCity>{};
    // Held in the coroutine's frame, so the manager lives on while the request is suspended.
    auto network = std::make_shared<QNetworkAccessManager>();
    try {
        QCoro::Task<QJsonObject> fetching = feeds::fetchFeedObject(
            *network, {.url = feeds::feedUrl(feeds::feedBaseUrl(), u"/api/cams.php"_s, {}), .timeLimitMs = 15'000});
        const QJsonObject answer = co_await std::move(fetching);
        co_return readCamCities(answer);
    } catch (...) {
        log::caught(u"camera groups"_s);
    }
    co_return QList<CityCamCity>{};
}

QCoro::Task<CityCamSet> buildCamSet(std::shared_ptr<Ref> ref, QString city) {
    if (!ref->watch(remoteSourcesProvider).on(u"cams"_s)) co_return CityCamSet{};
    auto network = std::make_shared<QNetworkAccessManager>();
    try {
        // The group id comes from the feed: it is percent-encoded whole, so it can add no key or path.
        QCoro::Task<QJsonObject> fetching = feeds::fetchFeedObject(
            *network, {.url = feeds::feedUrl(feeds::feedBaseUrl(), u"/api/cams.php"_s, {{u"city"_s, city}}),
                       .timeLimitMs = 20'000});
        const QJsonObject answer = co_await std::move(fetching);
        CityCamSet set = readCamSet(answer);
        // readCamSet leaves atMs at 0. Stamping after the wait makes the age count from the
        // arrival, not from the request.
        set.atMs = Clock::instance().nowMs();
        co_return set;
    } catch (...) {
        log::caught(u"city cameras"_s);
    }
    co_return CityCamSet{};
}

} // namespace

std::optional<CityCamCity> CityCamCity::tryParse(const QJsonValue& value) {
    if (!value.isObject()) return std::nullopt;
    const QJsonObject o = value.toObject();
    CityCamCity city;
    city.id = camText(o, u"id"_s);
    if (city.id.isEmpty()) return std::nullopt;
    city.name = o.value(u"name"_s).isString() ? o.value(u"name"_s).toString() : city.id;
    city.country = camText(o, u"country"_s);
    return city;
}

std::optional<CityCam> CityCam::tryParse(const QJsonValue& value) {
    if (!value.isObject()) return std::nullopt;
    const QJsonObject o = value.toObject();
    CityCam cam;
    // The address has to come out of safeImageUrl non-empty, and a missing id falls back to that
    // result, not to the feed's raw text.
    cam.image = feeds::safeImageUrl(camText(o, u"image"_s));
    if (cam.image.isEmpty()) return std::nullopt;
    cam.id = o.value(u"id"_s).isString() ? o.value(u"id"_s).toString() : cam.image;
    if (o.value(u"name"_s).isString()) cam.name = o.value(u"name"_s).toString();
    cam.view = camText(o, u"view"_s);
    if (o.value(u"kind"_s).isString()) cam.kind = o.value(u"kind"_s).toString();
    return cam;
}

QList<CityCamCity> readCamCities(const QJsonObject& answer) {
    QList<CityCamCity> out;
    const QJsonValue cities = answer.value(u"cities"_s);
    if (!cities.isArray()) return out;
    for (const QJsonValue& v : cities.toArray())
        if (auto c = CityCamCity::tryParse(v)) out.append(std::move(*c));
    return out;
}

CityCamSet readCamSet(const QJsonObject& answer) {
    CityCamSet set;
    const QJsonValue cams = answer.value(u"cams"_s);
    if (!cams.isArray()) return set;
    for (const QJsonValue& v : cams.toArray())
        if (auto c = CityCam::tryParse(v)) set.cams.append(std::move(*c));
    set.credit = camText(answer, u"credit"_s);
    // Needs a JSON true: the number 1 or the text "true" leaves motion off.
    set.motion = answer.value(u"motion"_s).isBool() && answer.value(u"motion"_s).toBool();
    return set;
}

// With counter 3, "a.jpg" becomes "a.jpg?_=3", while "a.jpg?w=1" already has a query and becomes
// "a.jpg?w=1&_=3".
QString bustedStill(const QString& image, int counter) {
    return image + (image.contains(u'?') ? u"&_="_s : u"?_="_s) + QString::number(counter);
}

QString camGroupArtwork(const QString& groupId) {
    static const QHash<QString, QString> art{
        {u"cities"_s, u"qrc:/assets/cams/cities.jpg"_s},     {u"zoos"_s, u"qrc:/assets/cams/zoos.jpg"_s},
        {u"ocean"_s, u"qrc:/assets/cams/ocean.jpg"_s},       {u"ski"_s, u"qrc:/assets/cams/ski.jpg"_s},
        {u"harbours"_s, u"qrc:/assets/cams/harbours.jpg"_s}, {u"transport"_s, u"qrc:/assets/cams/transport.jpg"_s},
        {u"sky"_s, u"qrc:/assets/cams/sky.jpg"_s},           {u"london"_s, u"qrc:/assets/cams/london.jpg"_s},
        {u"hongkong"_s, u"qrc:/assets/cams/hongkong.jpg"_s}};
    return art.value(groupId);
}

FutureProvider<CityCamSet>::Cell& freshCamSetCell(Container& container, const QString& groupId) {
    auto& cell = container.cell(camsForCityProvider, groupId);
    // A cell without a value is left alone. The lifetime of 1,800 s is 1,800,000 ms: a set stamped
    // 5,000,000 is kept at 6,799,999 and asked for again from 6,800,000 on. A set from a failed
    // request is empty, so it is retried whatever its stamp.
    if (const auto* kept = cell.get().value())
        if (kept->isEmpty() || Clock::instance().nowMs() - kept->atMs >= kCamsTtlS * 1000) cell.invalidate();
    return cell;
}

const FutureProvider<QList<CityCamCity>> camCitiesProvider{"camCitiesProvider", buildCamCities};
// The inner lambda keeps its own copy of the id for later rebuilds and passes it by value into the
// coroutine, which therefore does not depend on the lambda staying alive.
const Family<QString, FutureProvider<CityCamSet>> camsForCityProvider{
    "camsForCityProvider",
    [](const QString& city) { return [city](std::shared_ptr<Ref> ref) { return buildCamSet(std::move(ref), city); }; }};

} // namespace tarvo::state
