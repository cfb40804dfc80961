/*
 * Fetches and shapes the data of the sports hub. The clip archive is fetched, parsed, filtered and
 * then grouped by category, with built-in clips standing in whenever that path yields nothing.
 * League results go through a service that queues its requests, and plain functions then merge,
 * sort, page and format them for the rail. Films come from the playlist's own categories, picked
 * by name. Failures of the archive or of one league are logged and turned into fallback clips or
 * an empty list, so only the film cell can end in an error.
 */
#include "state/sports/SportsData.h"

#include "core/YoutubeLinks.h"
#include "core/utils/Log.h"
#include "data/feeds/FeedClient.h"
#include "state/vod/CatalogueLists.h"

#include <QDate>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace tarvo::state {

namespace {

constexpr qint64 kArchiveTimeLimitMs = 12'000;

struct SportsDbOverride {
    QString base;
    QString key;
};
// One value for the whole process, written by setSportsDbOverride() and read again on each call of
// sportsDbBaseUrl() and sportsDbKey(), so a change reaches requests built after it.
SportsDbOverride& sportsDbOverride() {
    static SportsDbOverride value;
    return value;
}

// Paths are appended with their own leading slash, so trailing ones are cut here: "host/api//"
// becomes "host/api". Text made only of slashes ends up empty.
QString trimmedBase(QString text) {
    text = text.trimmed();
    while (text.endsWith(u'/')) text.chop(1);
    return text;
}

// A member as text: text trimmed, a number or flag as its text, anything else empty.
QString eventText(const QJsonObject& o, const QString& key) {
    const QJsonValue v = o.value(key);
    if (v.isString()) return v.toString().trimmed();
    if (v.isDouble()) {
        const double d = v.toDouble();
        // A whole number prints without a fraction or exponent, so a score of 3.0 becomes "3",
        // which resultOutcome() can read back as an integer. The 1e15 bound keeps the cast well
        // inside qint64's range; other values, such as 2.5, take the general form below.
        if (std::isfinite(d) && d == std::trunc(d) && std::abs(d) < 1e15) return QString::number(qint64(d));
        return QString::number(d);
    }
    if (v.isBool()) return v.toBool() ? u"true"_s : u"false"_s;
    return {};
}

// The network manager lives in the coroutine's frame, so it outlasts the request. Each way out
// gives a list: the clips read, or the fallback ones when the build was cancelled or anything
// threw.
QCoro::Task<QList<ArchiveClip>> buildSportsArchive(std::shared_ptr<Ref> ref) {
    auto network = std::make_shared<QNetworkAccessManager>();
    try {
        feeds::FeedRequest request{.url = feeds::feedUrl(feeds::feedBaseUrl(), u"/api/sportsvod.php"_s, {}),
                                   .timeLimitMs = kArchiveTimeLimitMs};
        auto fetching = feeds::fetchFeedObject(*network, std::move(request));
        const QJsonObject answer = co_await std::move(fetching);
        if (ref->cancelled()) co_return fallbackArchiveClips();
        co_return readSportsArchive(answer);
    } catch (...) {
        log::caught(u"sports archive"_s);
    }
    co_return fallbackArchiveClips();
}

QCoro::Task<QList<Movie>> buildSportVod(std::shared_ptr<Ref> ref) {
    // Awaited outside any try block on purpose of the result: a failure to load the categories
    // fails the whole cell, whereas a failure in one category below costs only that category's
    // films.
    auto waiting = awaitData(ref, movieCategoriesProvider);
    const QList<Category> categories = co_await std::move(waiting);
    QList<QString> ids;
    for (const Category& category : categories) {
        // Stops at the first three matches in playlist order, which bounds the loads below. They
        // run one after another, so the films keep the order of their categories.
        if (ids.size() == 3) break;
        if (isSportCategoryName(category.categoryName())) ids.append(category.categoryId());
    }
    QList<Movie> films;
    for (const QString& id : ids) {
        try {
            auto loading = awaitData(ref, moviesForCategoryProvider, std::optional<QString>(id));
            const QList<Movie> some = co_await std::move(loading);
            films.append(some);
        } catch (const BuildCancelled&) {
            // Cancellation must leave the coroutine. Were it caught by the general handler below,
            // a dropped build would go on to the next category and could end with a partial list.
            throw;
        } catch (...) {
            // A category whose films fail is left out.
            log::caught(u"sport on demand"_s);
        }
    }
    co_return films;
}

} // namespace

// ---- clips ----

QString ArchiveClip::thumb() const { return youtubeStill(id); }

// Gives whole seconds above zero, or none. Accepts a JSON number, a string of digits, or an ISO
// 8601 style duration.
std::optional<qint64> parseClipDuration(const QJsonValue& value) {
    if (value.isDouble()) {
        const double d = value.toDouble();
        if (!std::isfinite(d) || d <= 0) return std::nullopt;
        // Rounding can bring a small positive number down to zero, hence the second test: 90.4
        // gives 90, but 0.4 gives none.
        const qint64 whole = qint64(std::llround(d));
        return whole > 0 ? std::optional<qint64>(whole) : std::nullopt;
    }
    if (!value.isString()) return std::nullopt;
    const QString text = value.toString();
    if (text.isEmpty()) return std::nullopt;
    bool isNumber = false;
    const qint64 number = text.toLongLong(&isNumber);
    if (isNumber) return number > 0 ? std::optional<qint64>(number) : std::nullopt;
    // Every part is optional, and so is the "T". The anchors refuse trailing text and fractions,
    // so "PT1.5S" gives none.
    static const QRegularExpression iso(u"^P(?:(\\d+)D)?T?(?:(\\d+)H)?(?:(\\d+)M)?(?:(\\d+)S)?$"_s);
    const auto match = iso.match(text);
    if (!match.hasMatch()) return std::nullopt;
    // A part that is absent is captured as empty text, which converts to 0. "PT1H2M3S" is 3600 +
    // 120 + 3 = 3723 seconds, and a bare "P" matches but sums to 0, which the last line turns into
    // none.
    const auto part = [&match](int n) { return match.captured(n).toLongLong(); };
    const qint64 seconds = part(1) * 86'400 + part(2) * 3'600 + part(3) * 60 + part(4);
    return seconds > 0 ? std::optional<qint64>(seconds) : std::nullopt;
}

// Only a missing or empty id rejects a clip, since the id is what thumb() builds its picture from.
// The other members fall back one by one; the title and category defaults apply when the member is
// not a string, so an empty string is kept as it is.
std::optional<ArchiveClip> ArchiveClip::tryParse(const QJsonValue& value) {
    if (!value.isObject()) return std::nullopt;
    const QJsonObject o = value.toObject();
    const QJsonValue id = o.value(u"id"_s);
    if (!id.isString() || id.toString().isEmpty()) return std::nullopt;
    ArchiveClip clip;
    clip.id = id.toString();
    const QJsonValue title = o.value(u"title"_s);
    clip.title = title.isString() ? title.toString() : u"Classic"_s;
    const QJsonValue category = o.value(u"category"_s);
    clip.category = category.isString() ? category.toString() : u"Classics"_s;
    const QJsonValue subtitle = o.value(u"subtitle"_s);
    clip.subtitle = subtitle.isString() ? subtitle.toString().trimmed() : QString();
    const QJsonValue group = o.value(u"group"_s);
    if (group.isString() && !group.toString().trimmed().isEmpty()) clip.group = group.toString().trimmed();
    QJsonValue duration = o.value(u"duration"_s);
    // The second member is tried only when the first is missing or null. A duration that is
    // present but unreadable leaves the clip without one.
    if (duration.isUndefined() || duration.isNull()) duration = o.value(u"durationSeconds"_s);
    clip.durationSeconds = parseClipDuration(duration);
    return clip;
}

QList<ArchiveClip> fallbackArchiveClips() {
    const QString cat = u"Great fights"_s;
    return {
        {.id = u"i7t-Gegx2iQ"_s,
         .title = u"The Thrilla in Manila"_s,
         .category = cat,
         .subtitle = u"Ali vs Frazier III \u00b7 1975"_s},
        {.id = u"_Vffvbn6MhU"_s,
         .title = u"Ali vs Frazier III \u2014 full highlights"_s,
         .category = cat,
         .subtitle = u"1975"_s},
        {.id = u"eSHS9mpWsGI"_s,
         .title = u"The greatest fight of all time"_s,
         .category = cat,
         .subtitle = u"Ali vs Frazier III"_s},
        {.id = u"ahEjU-BFS8c"_s,
         .title = u"Ali vs Frazier III \u2014 full fight"_s,
         .category = cat,
         .subtitle = u"The Thrilla in Manila"_s},
    };
}

// The set is compared with trimmed, lower-case text, so a new entry must be written that way or it
// can never match. Only a whole subtitle counts: one that merely contains an entry is still
// allowed.
bool archiveClipAllowed(const ArchiveClip& clip) {
    static const QSet<QString> excluded{u"lol esports"_s, u"bellatormma"_s,    u"espn mma"_s, u"themaclife"_s,
                                        u"mira"_s,        u"sport prestige"_s, u"toesup"_s,   u"fifa"_s};
    return !excluded.contains(clip.subtitle.trimmed().toLower());
}

// The fallback also covers an answer whose clips were all malformed or excluded, so the result is
// never empty.
QList<ArchiveClip> readSportsArchive(const QJsonObject& answer) {
    const QJsonValue clips = answer.value(u"clips"_s);
    if (!clips.isArray()) return fallbackArchiveClips();
    QList<ArchiveClip> kept;
    for (const QJsonValue& v : clips.toArray()) {
        std::optional<ArchiveClip> clip = ArchiveClip::tryParse(v);
        if (clip && archiveClipAllowed(*clip)) kept.append(std::move(*clip));
    }
    return kept.isEmpty() ? fallbackArchiveClips() : kept;
}

// The words match anywhere in the name and in any letter case, so "UK SPORTS HD" and "Motorsport"
// both pass.
bool isSportCategoryName(const QString& name) {
    static const QRegularExpression pattern(
        u"sport|boxing|ufc|wwe|wrestl|football|soccer|rugby|cricket|nfl|nba|olympic|formula"_s,
        QRegularExpression::CaseInsensitiveOption);
    return pattern.match(name).hasMatch();
}

// Takes the first entry of that name; a category the archive does not have gives an empty list.
QList<ArchiveClip> ArchiveByCategory::of(const QString& category) const {
    for (const auto& [name, clips] : categories)
        if (name == category) return clips;
    return {};
}

// ---- events ----

SportsEvent SportsEvent::fromJson(const QJsonObject& o) {
    return {.id = eventText(o, u"idEvent"_s),
            .name = eventText(o, u"strEvent"_s),
            .date = eventText(o, u"dateEvent"_s),
            .time = eventText(o, u"strTime"_s),
            .homeTeam = eventText(o, u"strHomeTeam"_s),
            .awayTeam = eventText(o, u"strAwayTeam"_s),
            .homeScore = eventText(o, u"intHomeScore"_s),
            .awayScore = eventText(o, u"intAwayScore"_s),
            .league = eventText(o, u"strLeague"_s),
            .homeBadge = eventText(o, u"strHomeTeamBadge"_s),
            .awayBadge = eventText(o, u"strAwayTeamBadge"_s)};
}

// The order carries meaning: assembleResults() pairs the list at position i with the league at
// position i. Callers must therefore build their per-league lists in this same order, and a league
// added here shifts those after it.
const QList<ResultLeague>& resultLeagues() {
    static const QList<ResultLeague> leagues{
        {4328, u"EPL"_s},         {4335, u"La Liga"_s},       {4332, u"Serie A"_s},     {4331, u"Bundesliga"_s},
        {4334, u"Ligue 1"_s},     {4480, u"UCL"_s},           {4391, u"NFL"_s},         {4424, u"MLB"_s},
        {4387, u"NBA"_s},         {4380, u"NHL"_s},           {4346, u"MLS"_s},         {4416, u"NRL"_s},
        {4356, u"A-League"_s},    {4329, u"Championship"_s},  {4337, u"Eredivisie"_s},  {4344, u"Primeira Liga"_s},
        {4339, u"Super Lig"_s},   {4330, u"Scottish Prem"_s}, {4338, u"Belgian Pro"_s}, {4336, u"Super League 1"_s},
        {4351, u"Brasileirao"_s}, {4406, u"Primera"_s},       {4350, u"Liga MX"_s},     {4415, u"Super League"_s},
        {4414, u"Prem Rugby"_s}};
    return leagues;
}

// An override wins and is used without the checks below. The environment value counts only as an
// http or https address with a host; anything else falls through to the public service.
QString sportsDbBaseUrl() {
    if (!sportsDbOverride().base.isEmpty()) return sportsDbOverride().base;
    const QString fromEnvironment = trimmedBase(qEnvironmentVariable("TARVO_SPORTSDB_URL"));
    const QUrl url(fromEnvironment);
    if (url.isValid() && (url.scheme() == u"http"_s || url.scheme() == u"https"_s) && !url.host().isEmpty())
        return fromEnvironment;
    return u"https://www.thesportsdb.com"_s;
}

QString sportsDbKey() {
    // A path segment of the address: only digits and letters may reach it.
    static const QRegularExpression keyShape(u"^[A-Za-z0-9]{1,40}$"_s);
    // Both candidates go through the same shape test, override first. An empty or ill-formed one
    // is passed over, so an unusable override gives way to the environment, and that to the
    // built-in key.
    for (const QString& candidate : {sportsDbOverride().key, qEnvironmentVariable("TARVO_SPORTSDB_KEY").trimmed()})
        if (keyShape.match(candidate).hasMatch()) return candidate;
    return u"3"_s;
}

// Empty arguments clear the override, which brings the environment and the defaults back.
void setSportsDbOverride(const QString& baseUrl, const QString& key) {
    sportsDbOverride() = {trimmedBase(baseUrl), key.trimmed()};
}

// At least one slot is forced. With none, every call would queue and no running call would be
// there to wake it.
SportsService::SportsService(int inFlight, qint64 timeLimitMs)
    : m_network(std::make_shared<QNetworkAccessManager>()), m_queue(std::make_shared<Queue>()),
      m_inFlight(std::max(1, inFlight)), m_timeLimitMs(timeLimitMs) {}

// Takes a slot or waits in line for one, sends the request, and gives the slot up when the
// coroutine's locals are destroyed, whatever the outcome.
QCoro::Task<QList<SportsEvent>> SportsService::events(int leagueId) {
    // Held for the whole call: the service may be dropped while a request runs.
    std::shared_ptr<QNetworkAccessManager> network = m_network;
    std::shared_ptr<Queue> queue = m_queue;
    const qint64 limitMs = m_timeLimitMs;
    // The count is raised only on the path that did not wait. A woken caller inherits the slot of
    // the call that just ended, already counted, so raising it again would shrink the queue's
    // capacity for good. With 4 slots and 25 calls, 4 start and 21 wait; each finish wakes one and
    // the count stays at 4 until the line is empty.
    if (queue->running >= m_inFlight) {
        OneShot turn;
        queue->waiters.push_back(turn);
        co_await turn;
    } else {
        ++queue->running;
    }
    // The slot passes straight to the next waiter, or is given back.
    struct Release {
        std::shared_ptr<Queue> queue;
        ~Release() {
            if (!queue->waiters.empty()) {
                OneShot next = queue->waiters.front();
                // Removed before it is set, so code that runs as a result of set() finds the queue
                // already up to date and the same waiter cannot be woken twice.
                queue->waiters.pop_front();
                next.set();
            } else {
                --queue->running;
            }
        }
    } release{queue};
    QList<SportsEvent> events;
    try {
        // Address and key are read after the wait, so a queued request uses the settings in force
        // when it goes out. The time limit likewise starts with the fetch and not with the call.
        const QString path = u"/api/v1/json/"_s + sportsDbKey() + u"/eventspastleague.php"_s;
        feeds::FeedRequest request{
            .url = feeds::feedUrl(sportsDbBaseUrl(), path, {{u"id"_s, QString::number(leagueId)}}),
            .timeLimitMs = limitMs};
        auto fetching = feeds::fetchFeedObject(*network, std::move(request));
        const QJsonObject answer = co_await std::move(fetching);
        const QJsonValue list = answer.value(u"events"_s);
        if (!list.isArray()) co_return events;
        for (const QJsonValue& v : list.toArray()) {
            if (!v.isObject()) continue;
            SportsEvent event = SportsEvent::fromJson(v.toObject());
            // An event without a name is dropped, as is any element that is not an object.
            if (!event.name.isEmpty()) events.append(std::move(event));
        }
    } catch (...) {
        log::caught(u"sports events"_s);
        // Forgets events read before the failure, so a caller gets a full answer or nothing.
        events.clear();
    }
    co_return events;
}

// ---- the results rail ----

QList<ResultEntry> assembleResults(const QList<std::optional<QList<SportsEvent>>>& perLeague) {
    QList<ResultEntry> entries;
    const auto& leagues = resultLeagues();
    // Bounded by both lists, so a caller may pass fewer leagues than the table has; extra ones are
    // ignored for want of a label.
    for (qsizetype i = 0; i < perLeague.size() && i < leagues.size(); ++i) {
        if (!perLeague[i]) continue;
        const QList<SportsEvent>& events = *perLeague[i];
        // The limit counts events looked at, not entries kept: if the second of a league's first
        // four has no score, that league gives three entries.
        for (qsizetype e = 0; e < events.size() && e < 4; ++e)
            if (!events[e].homeScore.isEmpty() && !events[e].awayScore.isEmpty())
                entries.append({events[e], leagues[i].label});
    }
    // Compares text, which puts ISO dates and times in time order: "2025-04-05 15:00:00" comes
    // before "2025-04-04 20:00:00". An event without a date begins with a space and sinks to the
    // end. The stable sort keeps equal times in league order.
    std::stable_sort(entries.begin(), entries.end(), [](const ResultEntry& a, const ResultEntry& b) {
        return a.event.date + u' ' + a.event.time > b.event.date + u' ' + b.event.time;
    });
    if (entries.size() > 24) entries.resize(24);
    return entries;
}

// Rounds up: 7 entries make 3 pages, and none make 0.
int resultPages(qsizetype entries) { return int((entries + 2) / 3); }

int resultPageFor(int tick, qsizetype entries) {
    const int pages = resultPages(entries);
    if (pages <= 0) return 0;
    // The remainder of a negative tick is negative in C++, so the page count is added and the
    // remainder taken again. With 3 pages, tick 7 gives page 1 and tick -1 gives (-1 + 3) % 3 = 2.
    return ((tick % pages) + pages) % pages;
}

QString resultCompetition(const ResultEntry& entry) {
    const QString league = entry.event.league.trimmed();
    return league.isEmpty() ? entry.label : league;
}

// Scores are compared as numbers because as text "10" would sort below "9". An empty score does
// not convert and so gives none.
std::optional<int> resultOutcome(const SportsEvent& event) {
    bool homeOk = false;
    bool awayOk = false;
    const qint64 home = event.homeScore.toLongLong(&homeOk);
    const qint64 away = event.awayScore.toLongLong(&awayOk);
    if (!homeOk || !awayOk) return std::nullopt;
    return home == away ? 0 : (home > away ? 1 : -1);
}

QString resultWhen(const SportsEvent& event) {
    static const QStringList days{u"Mon"_s, u"Tue"_s, u"Wed"_s, u"Thu"_s, u"Fri"_s, u"Sat"_s, u"Sun"_s};
    static const QStringList months{u"Jan"_s, u"Feb"_s, u"Mar"_s, u"Apr"_s, u"May"_s, u"Jun"_s,
                                    u"Jul"_s, u"Aug"_s, u"Sep"_s, u"Oct"_s, u"Nov"_s, u"Dec"_s};
    QString datePart = event.date;
    // A date that does not parse is shown as it came. The names are fixed English, whatever the
    // locale, and both lists are indexed from 0 while QDate counts days (Monday first) and months
    // from 1.
    const QDate date = QDate::fromString(event.date, Qt::ISODate);
    if (date.isValid())
        datePart = days[date.dayOfWeek() - 1] + u' ' + QString::number(date.day()) + u' ' + months[date.month() - 1] +
                   u' ' + QString::number(date.year());
    // Cuts the seconds: "15:00:00" becomes "15:00".
    const QString timePart = event.time.size() > 4 ? event.time.left(5) : event.time;
    if (datePart.isEmpty()) return timePart;
    if (timePart.isEmpty()) return datePart;
    return datePart + u"  \u00b7  "_s + timePart;
}

// Both team names are required, plus at least one of the home score, date or league to have
// something to show.
bool resultHasDetail(const SportsEvent& event) {
    return !event.homeTeam.isEmpty() && !event.awayTeam.isEmpty() &&
           (!event.homeScore.isEmpty() || !event.date.isEmpty() || !event.league.isEmpty());
}

// ---- cells ----

const FutureProvider<QList<ArchiveClip>> sportsArchiveProvider{"sportsArchiveProvider", buildSportsArchive};

// Watches the archive, so it is grouped again when the archive changes. Until there is a value the
// pointer is null and the grouping stays empty.
const Provider<ArchiveByCategory> sportsArchiveByCategoryProvider{
    "sportsArchiveByCategoryProvider", [](Ref& ref) {
        ArchiveByCategory grouped;
        const auto& archive = ref.watch(sportsArchiveProvider);
        const QList<ArchiveClip>* clips = archive.value();
        if (!clips) return grouped;
        for (const ArchiveClip& clip : *clips) {
            // A linear search over a vector keeps the categories in order of first appearance,
            // which a sorted map would lose.
            auto it = std::find_if(grouped.categories.begin(), grouped.categories.end(),
                                   [&clip](const auto& entry) { return entry.first == clip.category; });
            if (it == grouped.categories.end()) {
                grouped.categories.emplace_back(clip.category, QList<ArchiveClip>{clip});
            } else {
                it->second.append(clip);
            }
        }
        return grouped;
    }};

const Provider<std::shared_ptr<SportsService>> sportsServiceProvider{
    "sportsServiceProvider", [](Ref&) { return std::make_shared<SportsService>(); }};

const Family<LeagueKey, FutureProvider<QList<SportsEvent>>> sportsEventsProvider{
    "sportsEventsProvider", [](const LeagueKey& key) {
        return [key](std::shared_ptr<Ref> ref) -> QCoro::Task<QList<SportsEvent>> {
            // Read rather than watched, so a new service does not by itself fetch the league
            // again. The shared pointer keeps the service alive across the wait.
            std::shared_ptr<SportsService> service = ref->read(sportsServiceProvider);
            auto asking = service->events(key.leagueId);
            QList<SportsEvent> events = co_await std::move(asking);
            co_return events;
        };
    }};

const FutureProvider<QList<Movie>> sportVodProvider{"sportVodProvider", buildSportVod};

} // namespace tarvo::state
