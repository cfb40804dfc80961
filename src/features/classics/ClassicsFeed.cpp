/*
 * Loads groups of classic films from a web service and turns a film into an item the player
 * accepts. The provider runs buildClassics(), which gives an empty set while the "archive" source
 * is off and otherwise passes the fetched JSON object to ClassicsSet::fromJson(). Parsing goes
 * down from set to group to film, and groups or films that lack what they need are left out. A
 * failed fetch is logged and also ends as an empty set, so callers cannot tell it from a source
 * that is off.
 */
#include "features/classics/ClassicsFeed.h"

#include "core/utils/Log.h"
#include "data/feeds/FeedClient.h"
#include "state/vod/RemoteSources.h"

#include <QJsonArray>
#include <QNetworkAccessManager>

#include <algorithm>
#include <cmath>
#include <memory>

using namespace Qt::StringLiterals;

namespace tarvo::features::classics {

namespace {

// A member of the wrong kind counts as missing: a year sent as the number 1931 reads as empty
// text.
QString textMember(const QJsonObject& o, const QString& key) {
    const QJsonValue v = o.value(key);
    return v.isString() ? v.toString() : QString();
}

QCoro::Task<ClassicsSet> buildClassics(std::shared_ptr<state::Ref> ref) {
    const state::RemoteSources sources = ref->watch(state::remoteSourcesProvider);
    // Off until the service's switches document turns it on (its built-in default).
    if (!sources.on(u"archive"_s)) co_return ClassicsSet{};
    // Kept in the coroutine's frame so that it lives until the request is done.
    auto network = std::make_shared<QNetworkAccessManager>();
    try {
        QCoro::Task<QJsonObject> fetching = feeds::fetchFeedObject(
            *network, {.url = feeds::feedUrl(feeds::feedBaseUrl(), u"/api/classics.php"_s, {}), .timeLimitMs = 20'000});
        const QJsonObject answer = co_await std::move(fetching);
        co_return ClassicsSet::fromJson(answer);
    } catch (...) {
        log::caught(u"classics"_s);
    }
    co_return ClassicsSet{};
}

} // namespace

std::optional<ClassicFilm> ClassicFilm::tryParse(const QJsonValue& value) {
    if (!value.isObject()) return std::nullopt;
    const QJsonObject o = value.toObject();
    ClassicFilm film;
    film.url = textMember(o, u"url"_s);
    film.title = textMember(o, u"title"_s);
    // Address and title are the two members a film cannot do without.
    if (film.url.isEmpty() || film.title.isEmpty()) return std::nullopt;
    // Without a text id the address serves as the id.
    film.id = o.value(u"id"_s).isString() ? o.value(u"id"_s).toString() : film.url;
    film.year = textMember(o, u"year"_s);
    film.thumb = feeds::safeImageUrl(textMember(o, u"thumb"_s));
    return film;
}

std::optional<ClassicGroup> ClassicGroup::tryParse(const QJsonValue& value) {
    if (!value.isObject()) return std::nullopt;
    const QJsonObject o = value.toObject();
    ClassicGroup group;
    group.id = textMember(o, u"id"_s);
    if (group.id.isEmpty()) return std::nullopt;
    group.name = o.value(u"name"_s).isString() ? o.value(u"name"_s).toString() : group.id;
    for (const QJsonValue& f : o.value(u"films"_s).toArray())
        if (auto film = ClassicFilm::tryParse(f)) group.films.append(std::move(*film));
    // Also drops a group whose films were all refused, so each group in the set has at least one
    // film.
    if (group.films.isEmpty()) return std::nullopt;
    return group;
}

ClassicsSet ClassicsSet::fromJson(const QJsonObject& answer) {
    ClassicsSet set;
    for (const QJsonValue& g : answer.value(u"groups"_s).toArray())
        if (auto group = ClassicGroup::tryParse(g)) set.groups.append(std::move(*group));
    set.credit = textMember(answer, u"credit"_s);
    return set;
}

playback::Playable classicPlayable(const ClassicFilm& film) {
    // Empty year and thumb become nullopt, so the player gets no value rather than blank text.
    return playback::Playable({.url = film.url,
                               .title = film.title,
                               .kind = playback::PlayKind::Vod,
                               .subtitle = film.year.isEmpty() ? std::nullopt : std::optional<QString>(film.year),
                               .imageUrl = film.thumb.isEmpty() ? std::nullopt : std::optional<QString>(film.thumb)});
}

// Fits columns 260 wide with gaps of 12: n columns take n * 272 - 12. A width of 1920 gives 1932 /
// 272 = 7.1, so 7. A width of 200 would give 0 and is raised to 1, and 3000 would give 11 and is
// held at 8.
int classicsColumns(double width) { return std::clamp(int(std::floor((width + 12) / 272)), 1, 8); }

const state::FutureProvider<ClassicsSet> classicsProvider{"classicsProvider", buildClassics};

} // namespace tarvo::features::classics
