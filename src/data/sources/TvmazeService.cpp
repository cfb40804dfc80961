/*
 * Looks up a series by name and optional year and converts the answer into a show record with cast
 * and episodes. The parsers are tolerant: a field of the wrong type becomes empty or zero instead
 * of failing the whole record, and unusable list entries are left out. Episodes are later found
 * through a text key built from season and episode numbers, so the keys sent by the service must
 * match that form exactly.
 */
#include "data/sources/TvmazeService.h"

#include "data/sources/ServiceGet.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrl>

#include <cmath>

namespace tarvo {

namespace {

QString textOf(const QJsonValue& v) { return v.isString() ? v.toString() : QString(); }

// Gives 42 for 42.0, but 0 for 42.5, for the text "42" and for a missing value, so 0 also stands
// for unknown.
qint64 wholeNumberOf(const QJsonValue& v) {
    if (!v.isDouble()) return 0;
    const double d = v.toDouble();
    if (!std::isfinite(d) || std::floor(d) != d) return 0;
    return static_cast<qint64>(d);
}

// "2011-04-17" gives "2011" and "201" gives an empty text; the characters are not checked to be
// digits.
QString firstFour(const QString& text) { return text.size() < 4 ? QString() : text.left(4); }

} // namespace

std::optional<TvmazeEpisode> TvmazeEpisode::tryParse(const QJsonValue& value) {
    if (!value.isObject()) return std::nullopt;
    const QJsonObject o = value.toObject();
    return TvmazeEpisode{textOf(o.value(u"title")), textOf(o.value(u"plot")), textOf(o.value(u"image")),
                         textOf(o.value(u"aired")), wholeNumberOf(o.value(u"runtime"))};
}

QString TvmazeEpisode::airedYear() const { return firstFour(aired); }

std::optional<TvmazeCastMember> TvmazeCastMember::tryParse(const QJsonValue& value) {
    if (!value.isObject()) return std::nullopt;
    const QString name = textOf(value.toObject().value(u"name"));
    if (name.isEmpty()) return std::nullopt;
    return TvmazeCastMember{name};
}

TvmazeShow TvmazeShow::parse(const QJsonValue& answer) {
    // Qt returns an empty object or array for a value of another type, so a malformed answer,
    // "genres", "cast" or "episodes" simply adds nothing.
    const QJsonObject o = answer.toObject();
    TvmazeShow show;
    show.name = textOf(o.value(u"name"));
    show.plot = textOf(o.value(u"plot"));
    for (const QJsonValue& g : o.value(u"genres").toArray()) {
        if (g.isString() && !g.toString().isEmpty()) show.genres << g.toString();
    }
    const QJsonValue rating = o.value(u"rating");
    show.rating = rating.isDouble() ? rating.toDouble() : 0.0;
    show.premiered = textOf(o.value(u"premiered"));
    show.network = textOf(o.value(u"network"));
    show.credit = textOf(o.value(u"credit"));
    for (const QJsonValue& c : o.value(u"cast").toArray()) {
        if (auto member = TvmazeCastMember::tryParse(c)) show.cast << *member;
    }
    const QJsonObject episodes = o.value(u"episodes").toObject();
    for (auto it = episodes.begin(); it != episodes.end(); ++it) {
        if (auto episode = TvmazeEpisode::tryParse(it.value())) show.episodes.insert(it.key(), *episode);
    }
    return show;
}

QString TvmazeShow::premieredYear() const { return firstFour(premiered); }

std::optional<TvmazeEpisode> TvmazeShow::episodeFor(qint64 season, std::optional<qint64> episode) const {
    if (!episode || season < 1 || *episode < 1) return std::nullopt;
    // Season 1, episode 5 looks for "S1E5"; an entry stored as "S01E05" would not be found.
    const auto it = episodes.constFind(QStringLiteral("S%1E%2").arg(season).arg(*episode));
    if (it == episodes.constEnd()) return std::nullopt;
    return *it;
}

size_t qHash(const TvmazeArgs& key, size_t seed) {
    // Hashing whether a year is present keeps a missing year apart from an empty one, in line with
    // the equality operator.
    return qHashMulti(seed, key.name, key.year.has_value(), key.year.value_or(QString()));
}

TvmazeService::TvmazeService(QNetworkAccessManager& network, QString baseUrl, qint64 timeLimitMs)
    : m_network(&network), m_baseUrl(std::move(baseUrl)), m_timeLimitMs(timeLimitMs) {}

QCoro::Task<TvmazeShow> TvmazeService::lookup(QString name, std::optional<QString> year) const {
    if (name.trimmed().isEmpty()) co_return TvmazeShow{};
    QList<std::pair<QString, QString>> query{{QStringLiteral("q"), name}};
    // An empty year is left out, so it sends the same request as no year, though the two remain
    // different keys.
    if (year && !year->isEmpty()) query.append({QStringLiteral("year"), *year});
    QCoro::Task<std::optional<QJsonObject>> asking = getServiceObject(*m_network, m_baseUrl, kPath, std::move(query),
                                                                      m_timeLimitMs);
    const std::optional<QJsonObject> answer = co_await std::move(asking);
    if (!answer) co_return TvmazeShow{};
    const QJsonValue found = answer->value(u"found");
    // Only a JSON true counts; 1 or the text "true" gives the empty show.
    if (!found.isBool() || !found.toBool()) co_return TvmazeShow{};
    co_return TvmazeShow::parse(*answer);
}

} // namespace tarvo
