/*
 * Fetches audiobook lists and the chapters of one book, and turns the answers into plain records.
 * Each provider at the end starts a fetch coroutine, which downloads, checks the answer's overall
 * shape and then hands it to a reader. A malformed answer as a whole throws FeedError, while a
 * malformed single book or chapter is left out and the rest is kept. A book's rssUrl is the key
 * that leads from the first provider to the second.
 */
#include "features/audio/AudiobookFeeds.h"

#include "core/utils/TextUtils.h"
#include "data/feeds/FeedClient.h"
#include "data/feeds/FeedXml.h"
#include "data/feeds/RssHeadlines.h"
#include "player/AudioSession.h"

#include <QJsonArray>
#include <QNetworkAccessManager>
#include <QUrl>

#include <memory>

using namespace Qt::StringLiterals;

namespace tarvo::features::audio {

namespace {

// Absent and null both read as an empty text; any other non-string gives nullopt, on which
// tryParse drops the whole book.
std::optional<QString> bookText(const QJsonObject& o, const QString& key) {
    const QJsonValue v = o.value(key);
    if (v.isUndefined() || v.isNull()) return QString();
    if (!v.isString()) return std::nullopt;
    return v.toString();
}

QCoro::Task<QList<Audiobook>> fetchBooks(QString query) {
    // Held by the coroutine's frame, so the manager outlives the suspended request that uses it.
    auto network = std::make_shared<QNetworkAccessManager>();
    const QUrl url = feeds::feedUrl(feeds::feedBaseUrl(), u"/api/audiobooks.php"_s, audiobookQuery(query));
    QCoro::Task<QJsonObject> fetching = feeds::fetchFeedObject(*network, {.url = url, .timeLimitMs = 25'000});
    const QJsonObject answer = co_await std::move(fetching);
    // readAudiobooks would read a missing list as an empty one; throwing here keeps a malformed
    // answer apart from a search that found nothing.
    if (!answer.value(u"books"_s).isArray())
        throw feeds::FeedError(feeds::FeedError::Kind::shape, u"audiobooks answer without books"_s);
    co_return readAudiobooks(answer);
}

QCoro::Task<QList<Chapter>> fetchChapters(QString rssUrl) {
    // A book without a feed address has no chapters and sends no request; an address that fails
    // the next test throws before anything is sent.
    if (rssUrl.isEmpty()) co_return QList<Chapter>{};
    if (!player::isPlayableAudioAddress(rssUrl))
        throw feeds::FeedError(feeds::FeedError::Kind::shape, u"chapter feed address refused"_s);
    auto network = std::make_shared<QNetworkAccessManager>();
    QCoro::Task<feeds::FeedBytes> fetching = feeds::fetchFeedBytes(
        *network, {.url = QUrl(rssUrl, QUrl::StrictMode), .timeLimitMs = 10'000, .sizeLimit = feeds::kXmlFeedLimit});
    const feeds::FeedBytes bytes = co_await std::move(fetching);
    // readChapters returns an empty list for XML it can't parse, so the text is parsed once here
    // just to turn that case into an error, and again there for the items.
    if (!feeds::parseFeedXml(feeds::decodeFeedText(bytes.body, bytes.contentType)))
        throw feeds::FeedError(feeds::FeedError::Kind::shape, u"chapter feed is not acceptable XML"_s);
    co_return readChapters(bytes.body, bytes.contentType);
}

} // namespace

QString Audiobook::meta() const {
    QStringList parts;
    if (!language.isEmpty()) parts << language;
    if (!totalTime.isEmpty()) parts << totalTime;
    return parts.join(u" · "_s);
}

// Gives nullopt when a text field has the wrong type, when authors is present but not a list, or
// when no title or playable feed address remains.
std::optional<Audiobook> Audiobook::tryParse(const QJsonValue& value) {
    if (!value.isObject()) return std::nullopt;
    const QJsonObject o = value.toObject();
    const auto title = bookText(o, u"title"_s);
    const auto description = bookText(o, u"description"_s);
    const auto language = bookText(o, u"language"_s);
    const auto rss = bookText(o, u"url_rss"_s);
    const auto cover = bookText(o, u"coverart_thumbnail"_s);
    const auto total = bookText(o, u"totaltime"_s);
    if (!title || !description || !language || !rss || !cover || !total) return std::nullopt;
    const QJsonValue authors = o.value(u"authors"_s);
    if (!authors.isUndefined() && !authors.isNull() && !authors.isArray()) return std::nullopt;
    Audiobook b;
    const QJsonValue id = o.value(u"id"_s);
    // A numeric id is cut to a whole number, so 59 becomes "59"; any other type leaves the id
    // empty without dropping the book.
    b.id = id.isString() ? id.toString() : id.isDouble() ? QString::number(qint64(id.toDouble())) : QString();
    b.title = htmlToText(*title);
    b.description = htmlToText(*description);
    QStringList names;
    // Absent or null authors give an empty array and so no names. Entries that aren't objects are
    // skipped, and a lone first or last name stands without a stray space.
    for (const QJsonValue& a : authors.toArray()) {
        if (!a.isObject()) continue;
        const QJsonObject ao = a.toObject();
        QStringList name;
        for (const QString& key : {u"first_name"_s, u"last_name"_s}) {
            const QString part = ao.value(key).isString() ? ao.value(key).toString().trimmed() : QString();
            if (!part.isEmpty()) name << part;
        }
        if (!name.isEmpty()) names << name.join(u' ');
    }
    b.authors = names.join(u", "_s);
    b.language = language->trimmed();
    b.rssUrl = rss->trimmed();
    b.coverUrl = feeds::safeImageUrl(*cover);
    b.totalTime = total->trimmed();
    // The title is tested after conversion, so one that leaves no text drops the book. The address
    // has to pass the same test fetchChapters makes, so a listed book isn't refused there.
    if (b.title.isEmpty() || !player::isPlayableAudioAddress(b.rssUrl)) return std::nullopt;
    return b;
}

QList<Audiobook> readAudiobooks(const QJsonObject& answer) {
    QList<Audiobook> out;
    for (const QJsonValue& v : answer.value(u"books"_s).toArray())
        if (auto b = Audiobook::tryParse(v)) out.append(std::move(*b));
    return out;
}

QList<Chapter> readChapters(const QByteArray& body, const QByteArray& contentType) {
    const auto root = feeds::parseFeedXml(feeds::decodeFeedText(body, contentType));
    if (!root) return {};
    QList<Chapter> out;
    for (const feeds::XmlElement* item : root->descendants(u"item"_s)) {
        // An item without a playable enclosure is skipped, so a chapter's place in the result
        // counts only the kept ones.
        const feeds::XmlElement* enclosure = item->child(u"enclosure"_s);
        const QString audio = enclosure ? enclosure->attribute(u"url"_s).trimmed() : QString();
        if (!player::isPlayableAudioAddress(audio)) continue;
        const feeds::XmlElement* titleEl = item->child(u"title"_s);
        const QString raw = titleEl ? titleEl->text.trimmed() : QString();
        const QString title = raw.isEmpty() ? QString() : htmlToText(raw);
        // The audio address stands in for a missing title or one that converts to nothing, so a
        // chapter's title is never empty.
        out.append({title.isEmpty() ? audio : title, audio});
    }
    return out;
}

QList<std::pair<QString, QString>> audiobookQuery(const QString& query) {
    const QString q = query.trimmed();
    // The untrimmed text is tested first: "" asks for 240 books, "  " for 30 without a search, and
    // " sea " for 30 with q set to "sea".
    if (query.isEmpty()) return {{u"limit"_s, u"240"_s}, {u"offset"_s, u"0"_s}};
    if (q.isEmpty()) return {{u"limit"_s, u"30"_s}, {u"offset"_s, u"0"_s}};
    return {{u"limit"_s, u"30"_s}, {u"q"_s, q}};
}

// The key is the query as typed: "sea" and " sea" are separate keys, though both send the same
// request. The inner lambda holds its own copy of the query.
const state::Family<QString, state::FutureProvider<QList<Audiobook>>> audiobooksListProvider{
    "audiobooksListProvider",
    [](const QString& query) { return [query](std::shared_ptr<state::Ref>) { return fetchBooks(query); }; }};

const state::Family<QString, state::FutureProvider<QList<Chapter>>> audiobookChaptersProvider{
    "audiobookChaptersProvider",
    [](const QString& rssUrl) { return [rssUrl](std::shared_ptr<state::Ref>) { return fetchChapters(rssUrl); }; }};

} // namespace tarvo::features::audio
