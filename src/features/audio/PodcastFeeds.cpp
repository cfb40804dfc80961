/*
 * Turns a search term into podcasts and a feed address into episodes, over the network. Each
 * provider at the end builds a loader for one key; the loader fetches, checks the overall shape
 * and throws FeedError when it is wrong, then hands the answer to a reader that skips single bad
 * entries. The readers give an empty list for a bad overall shape, so the check before them is
 * what keeps a broken answer apart from an empty one.
 */
#include "features/audio/PodcastFeeds.h"

#include "core/utils/TextUtils.h"
#include "data/feeds/FeedClient.h"
#include "data/feeds/FeedXml.h"
#include "data/feeds/RssHeadlines.h"
#include "player/AudioSession.h"

#include <QJsonArray>
#include <QNetworkAccessManager>
#include <QRegularExpression>
#include <QSet>
#include <QUrl>

#include <memory>

using namespace Qt::StringLiterals;

namespace tarvo::features::audio {

namespace {

// Tells three cases apart: a missing or null member reads as "", a string as itself, and another
// kind as none. So a podcast without "artistName" is kept with an empty author, while one whose
// "artistName" is 5 is refused by tryParse().
std::optional<QString> podcastText(const QJsonObject& o, const QString& key) {
    const QJsonValue v = o.value(key);
    if (v.isUndefined() || v.isNull()) return QString();
    if (!v.isString()) return std::nullopt;
    return v.toString();
}

// Form encoding: letters, digits and "-._~" stay, a space is "+", the rest percent-encoded UTF-8.
QString formEncoded(const QString& text) {
    QString out;
    for (const char c : text.toUtf8()) {
        // char may be signed, so the byte is read as unsigned; "é" is the bytes C3 A9 and becomes
        // "%C3%A9". Padding to two digits matters below 0x10, where a tab would otherwise come out
        // as "%9".
        const auto u = static_cast<unsigned char>(c);
        if ((u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') || u == '-' || u == '.' ||
            u == '_' || u == '~')
            out += QChar(u);
        else if (u == ' ') out += u'+';
        else out += u'%' + QString::number(u, 16).toUpper().rightJustified(2, u'0');
    }
    return out;
}

QCoro::Task<QList<Podcast>> searchPodcasts(QString term) {
    term = term.trimmed();
    if (term.isEmpty()) co_return QList<Podcast>{};
    auto network = std::make_shared<QNetworkAccessManager>();
    const QUrl url(podcastSearchBaseUrl() + podcastSearchPath(term), QUrl::StrictMode);
    QCoro::Task<QJsonObject> fetching = feeds::fetchFeedObject(*network, {.url = url, .timeLimitMs = 10'000});
    const QJsonObject answer = co_await std::move(fetching);
    if (!answer.value(u"results"_s).isArray())
        throw feeds::FeedError(feeds::FeedError::Kind::shape, u"podcast search answer without results"_s);
    co_return readPodcasts(answer);
}

QCoro::Task<QList<Episode>> fetchEpisodes(QString feedUrl) {
    if (feedUrl.isEmpty()) co_return QList<Episode>{};
    const QUrl url(feedUrl, QUrl::StrictMode);
    if (!player::isPlayableAudioAddress(feedUrl))
        throw feeds::FeedError(feeds::FeedError::Kind::shape, u"podcast feed address refused"_s);
    auto network = std::make_shared<QNetworkAccessManager>();
    QCoro::Task<feeds::FeedBytes> fetching = feeds::fetchFeedBytes(
        *network, {.url = url, .timeLimitMs = 10'000, .sizeLimit = feeds::kXmlFeedLimit});
    const feeds::FeedBytes bytes = co_await std::move(fetching);
    // The body is parsed here and again in readEpisodes(), which returns an empty list for XML it
    // cannot parse. Without this check a damaged feed would look like a podcast with no episodes.
    if (!feeds::parseFeedXml(feeds::decodeFeedText(bytes.body, bytes.contentType)))
        throw feeds::FeedError(feeds::FeedError::Kind::shape, u"podcast feed is not acceptable XML"_s);
    co_return readEpisodes(bytes.body, bytes.contentType);
}

} // namespace

// Reads the environment at each call. Trailing slashes go because podcastSearchPath() starts with
// one, and a value that is not an http or https address with a host falls back to the public
// service.
QString podcastSearchBaseUrl() {
    QString base = qEnvironmentVariable(kPodcastsUrlVariable).trimmed();
    while (base.endsWith(u'/')) base.chop(1);
    const QUrl url(base);
    if (!base.isEmpty() && url.isValid() && (url.scheme() == u"http"_s || url.scheme() == u"https"_s) &&
        !url.host().isEmpty())
        return base;
    return u"https://itunes.apple.com"_s;
}

std::optional<Podcast> Podcast::tryParse(const QJsonValue& value) {
    if (!value.isObject()) return std::nullopt;
    const QJsonObject o = value.toObject();
    // A missing or null id is accepted and becomes 0, which readPodcasts() treats as having no id;
    // a string here refuses the whole entry.
    const QJsonValue id = o.value(u"collectionId"_s);
    if (!id.isUndefined() && !id.isNull() && !id.isDouble()) return std::nullopt;
    const auto title = podcastText(o, u"collectionName"_s);
    const auto author = podcastText(o, u"artistName"_s);
    const auto art600 = podcastText(o, u"artworkUrl600"_s);
    const auto art100 = podcastText(o, u"artworkUrl100"_s);
    const auto feed = podcastText(o, u"feedUrl"_s);
    const auto primary = podcastText(o, u"primaryGenreName"_s);
    if (!title || !author || !art600 || !art100 || !feed || !primary) return std::nullopt;
    Podcast p;
    p.id = id.isDouble() ? qint64(id.toDouble()) : 0;
    p.title = title->trimmed();
    p.author = author->trimmed();
    p.artworkUrl = feeds::safeImageUrl(!art600->isEmpty() ? *art600 : *art100);
    p.feedUrl = feed->trimmed();
    // Unlike the members above, a "genres" of the wrong kind is tolerated: toArray() gives an
    // empty array and the primary genre is used.
    const QJsonArray genres = o.value(u"genres"_s).toArray();
    p.genre = (!genres.isEmpty() ? genres.first().toVariant().toString() : *primary).trimmed();
    if (p.title.isEmpty() || !player::isPlayableAudioAddress(p.feedUrl)) return std::nullopt;
    return p;
}

QList<Podcast> readPodcasts(const QJsonObject& answer) {
    QList<Podcast> out;
    QSet<qint64> ids;
    for (const QJsonValue& v : answer.value(u"results"_s).toArray()) {
        auto p = Podcast::tryParse(v);
        if (!p) continue;
        // The first podcast with a given id wins, and id 0 is exempt from the test. Skipped
        // entries do not count towards the 30, so 35 results with 2 repeats and 1 unreadable still
        // fill the list.
        if (p->id != 0 && ids.contains(p->id)) continue;
        if (p->id != 0) ids.insert(p->id);
        out.append(std::move(*p));
        if (out.size() == 30) break;
    }
    return out;
}

QList<Episode> readEpisodes(const QByteArray& body, const QByteArray& contentType) {
    // No charset in the answer: the feed's own declaration (UTF-8 by default), never Latin-1.
    const auto root = feeds::parseFeedXml(feeds::decodeFeedText(body, contentType));
    if (!root) return {};
    QList<Episode> out;
    const QList<const feeds::XmlElement*> items = root->descendants(u"item"_s);
    // The limit counts items looked at, not episodes kept: if 3 of the first 40 lack audio, at
    // most 37 episodes come back and item 41 is not tried.
    for (qsizetype i = 0; i < items.size() && i < 40; ++i) {
        const feeds::XmlElement& item = *items.at(i);
        const feeds::XmlElement* enclosure = item.child(u"enclosure"_s);
        const QString audio = enclosure ? enclosure->attribute(u"url"_s).trimmed() : QString();
        // Only a web address plays: an enclosure naming a file or another protocol is dropped.
        if (!player::isPlayableAudioAddress(audio)) continue;
        const feeds::XmlElement* titleEl = item.child(u"title"_s);
        const QString title = titleEl ? htmlToText(titleEl->text.trimmed()) : QString();
        if (title.isEmpty()) continue;
        Episode e;
        e.title = title;
        e.audioUrl = audio;
        if (const auto* image = item.child(u"itunes:image"_s))
            e.imageUrl = feeds::safeImageUrl(image->attribute(u"href"_s));
        if (const auto* d = item.child(u"itunes:duration"_s)) e.duration = prettyDuration(d->text);
        if (const auto* d = item.child(u"pubDate"_s)) e.published = parsePubDate(d->text.trimmed());
        out.append(std::move(e));
    }
    return out;
}

QString podcastSearchPath(const QString& term) {
    return u"/search?media=podcast&limit=30&term="_s + formEncoded(term.trimmed());
}

QString prettyDuration(const QString& text) {
    const QString t = text.trimmed();
    if (t.isEmpty()) return {};
    if (t.contains(u':')) return t;
    bool ok = false;
    const qint64 seconds = t.toLongLong(&ok);
    if (!ok || seconds <= 0) return {};
    // 3725 gives h 1, m 2, s 5 and so "1:02:05"; 125 gives "2:05" and 45 gives "0:45". Minutes are
    // padded only behind an hour.
    const qint64 h = seconds / 3600, m = (seconds % 3600) / 60, s = seconds % 60;
    const auto two = [](qint64 v) { return QString::number(v).rightJustified(2, u'0'); };
    if (h > 0) return QString::number(h) + u':' + two(m) + u':' + two(s);
    return QString::number(m) + u':' + two(s);
}

std::optional<QDate> parsePubDate(const QString& text) {
    if (text.isEmpty()) return std::nullopt;
    // Unanchored, so the weekday before and the time after are ignored and no time zone is
    // applied. Three letters must be followed by white space: "5 Mar 2024" matches, "5 March 2024"
    // does not.
    static const QRegularExpression pattern(u"(\\d{1,2})\\s+([A-Za-z]{3})\\s+(\\d{4})"_s);
    const auto match = pattern.match(text);
    if (!match.hasMatch()) return std::nullopt;
    static const QStringList months{u"Jan"_s, u"Feb"_s, u"Mar"_s, u"Apr"_s, u"May"_s, u"Jun"_s,
                                    u"Jul"_s, u"Aug"_s, u"Sep"_s, u"Oct"_s, u"Nov"_s, u"Dec"_s};
    const qsizetype month = months.indexOf(match.captured(2));
    if (month < 0) return std::nullopt;
    // "Mar" is at place 2, hence month 3. The lookup above is case-sensitive, and a date such as
    // 31 Feb matches the pattern but fails isValid().
    const QDate date(match.captured(3).toInt(), int(month) + 1, match.captured(1).toInt());
    if (!date.isValid()) return std::nullopt;
    return date;
}

QString Episode::meta() const {
    static const QStringList months{u"Jan"_s, u"Feb"_s, u"Mar"_s, u"Apr"_s, u"May"_s, u"Jun"_s,
                                    u"Jul"_s, u"Aug"_s, u"Sep"_s, u"Oct"_s, u"Nov"_s, u"Dec"_s};
    QStringList parts;
    // Needs a valid date, since an invalid one has month 0 and would index -1; parsePubDate()
    // returns none rather than an invalid date.
    if (published)
        parts << QString::number(published->day()) + u' ' + months.at(published->month() - 1) + u' ' +
                     QString::number(published->year());
    if (!duration.isEmpty()) parts << duration;
    return parts.join(u"  ·  "_s);
}

// The term is captured by copy because the loader may run after the outer lambda has returned.
const state::Family<QString, state::FutureProvider<QList<Podcast>>> podcastSearchProvider{
    "podcastSearchProvider",
    [](const QString& term) { return [term](std::shared_ptr<state::Ref>) { return searchPodcasts(term); }; }};

const state::Family<QString, state::FutureProvider<QList<Episode>>> podcastEpisodesProvider{
    "podcastEpisodesProvider",
    [](const QString& feedUrl) { return [feedUrl](std::shared_ptr<state::Ref>) { return fetchEpisodes(feedUrl); }; }};

} // namespace tarvo::features::audio
