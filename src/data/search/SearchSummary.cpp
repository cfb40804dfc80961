/*
 * Turns a live channel, film or series into a row of the search index and handles the login inside
 * stream addresses. indexRowOf picks the id, name and kind, and rowOf adds the summary JSON that
 * OrderedJson writes. On the way in, withoutLogin swaps the user name and password it finds in an
 * address for markers, and headers that carry credentials are dropped. For the way back,
 * playlistLogin finds a playlist's login and streamUrlWithLogin puts it where the markers stand.
 */
#include "data/search/SearchSummary.h"

#include <QLocale>
#include <QUrl>
#include <QUrlQuery>

namespace tarvo::search {

namespace {

// Writes one JSON object with its keys in the order they are added (QJsonObject sorts them).
class OrderedJson {
public:
    // The opening brace is written at once; open() relies on it to tell whether a key is the
    // first.
    OrderedJson() {
        m_out.reserve(384);
        m_out.append('{');
    }

    void text(const char* key, const QString& value) {
        open(key);
        quote(value);
    }
    // An absent value still writes its key, with null. Callers that want the key gone must test
    // before the call.
    void text(const char* key, const std::optional<QString>& value) {
        if (value) text(key, *value);
        else null(key);
    }
    void number(const char* key, const std::optional<qint64>& value) {
        if (!value) return null(key);
        open(key);
        m_out.append(QByteArray::number(*value));
    }
    void real(const char* key, const std::optional<double>& value) {
        // JSON has no form for NaN or infinity, so these become null as well.
        if (!value || !std::isfinite(*value)) return null(key);
        open(key);
        // Shortest form that reads back as the same double: 7.3 stays 7.3 and gains no trailing
        // digits.
        m_out.append(QByteArray::number(*value, 'g', QLocale::FloatingPointShortest));
    }
    void boolean(const char* key, bool value) {
        open(key);
        m_out.append(value ? "true" : "false");
    }
    void textList(const char* key, const QStringList& values) {
        open(key);
        m_out.append('[');
        for (qsizetype i = 0; i < values.size(); ++i) {
            if (i > 0) m_out.append(',');
            quote(values.at(i));
        }
        m_out.append(']');
    }
    // Entries come out in key order, since QMap iterates sorted. The commas are counted here
    // because open() only serves the outer object.
    void object(const char* key, const QMap<QString, QString>& values) {
        open(key);
        m_out.append('{');
        bool first = true;
        for (auto it = values.cbegin(); it != values.cend(); ++it) {
            if (!first) m_out.append(',');
            first = false;
            quote(it.key());
            m_out.append(':');
            quote(it.value());
        }
        m_out.append('}');
    }
    // Moves the buffer out, so the writer must not be used afterwards.
    QByteArray finish() {
        m_out.append('}');
        return std::move(m_out);
    }

private:
    void null(const char* key) {
        open(key);
        m_out.append("null");
    }
    void open(const char* key) {
        // A size of 1 means only the opening brace is there, so the first key gets no comma. Keys
        // are written unescaped and must be plain literals.
        if (m_out.size() > 1) m_out.append(',');
        m_out.append('"').append(key).append("\":");
    }
    // Works on UTF-8 bytes: quotes, backslashes and control characters are escaped, while bytes of
    // multi-byte characters pass through unchanged.
    void quote(const QString& value) {
        const QByteArray utf8 = value.toUtf8();
        m_out.append('"');
        for (const char ch : utf8) {
            // Where char is signed, bytes from 0x80 up would be negative and fall under the 0x20
            // test below; the cast prevents that.
            const auto c = static_cast<unsigned char>(ch);
            switch (c) {
            case '"': m_out.append("\\\""); break;
            case '\\': m_out.append("\\\\"); break;
            case '\n': m_out.append("\\n"); break;
            case '\r': m_out.append("\\r"); break;
            case '\t': m_out.append("\\t"); break;
            case '\b': m_out.append("\\b"); break;
            case '\f': m_out.append("\\f"); break;
            default:
                if (c < 0x20) {
                    static const char hex[] = "0123456789abcdef";
                    m_out.append("\\u00").append(hex[c >> 4]).append(hex[c & 15]);
                } else {
                    m_out.append(ch);
                }
            }
        }
        m_out.append('"');
    }
    QByteArray m_out;
};

bool isXtreamStreamPath(const QString& segment) {
    static const QStringList kinds{QStringLiteral("live"), QStringLiteral("movie"), QStringLiteral("series"),
                                   QStringLiteral("timeshift")};
    return kinds.contains(segment, Qt::CaseInsensitive);
}

// The list must end with nullptr, as the loop has no other bound. Case is ignored.
bool isLoginQueryKey(const QString& key, const char* const* names) {
    for (const char* const* n = names; *n; ++n)
        if (key.compare(QLatin1String(*n), Qt::CaseInsensitive) == 0) return true;
    return false;
}

constexpr const char* kUserKeys[] = {"username", "user", "login", nullptr};
constexpr const char* kPassKeys[] = {"password", "pass", "pwd", "token", nullptr};

// Keeps all headers except those isCredentialHeader names, so the summary does not store them.
QMap<QString, QString> storableHeaders(const QMap<QString, QString>& headers) {
    QMap<QString, QString> out;
    for (auto it = headers.cbegin(); it != headers.cend(); ++it)
        if (!isCredentialHeader(it.key())) out.insert(it.key(), it.value());
    return out;
}

} // namespace

// Header names are case-insensitive in HTTP, so " Cookie" matches too once trimmed.
bool isCredentialHeader(const QString& name) {
    static const QStringList secret{QStringLiteral("authorization"), QStringLiteral("proxy-authorization"),
                                    QStringLiteral("cookie")};
    return secret.contains(name.trimmed(), Qt::CaseInsensitive);
}

// Looks in three places: the user info before the host, the path segments after a stream kind, and
// the query. For example, the path /live/u/p/5.ts becomes /live/{username}/{password}/5.ts.
// streamUrlWithLogin is the reverse step.
QString withoutLogin(const QString& address) {
    QUrl url(address, QUrl::TolerantMode);
    if (!url.isValid() || url.scheme().isEmpty() || url.host().isEmpty()) return address;
    bool changed = false;
    if (!url.userInfo().isEmpty()) {
        // Each part is marked only if present, so filling in later does not add a password the
        // address never had.
        if (!url.userName().isEmpty()) url.setUserName(kUsernameMarker);
        if (!url.password().isEmpty()) url.setPassword(kPasswordMarker);
        changed = true;
    }
    // Split in encoded form, so a %2F inside a user name is not taken for a separator. The leading
    // slash makes segment 0 empty, hence the loop starts at 1; its bound demands a further segment
    // after the two login ones.
    QStringList segments = url.path(QUrl::FullyEncoded).split(QLatin1Char('/'));
    // "/live/USER/PASS/ID.ext" and the like: the two segments after the kind are the login.
    for (qsizetype i = 1; i + 3 < segments.size(); ++i) {
        if (!isXtreamStreamPath(segments.at(i))) continue;
        segments[i + 1] = kUsernameMarker;
        segments[i + 2] = kPasswordMarker;
        changed = true;
        // Only the first kind segment introduces a login; a later segment with the same word is
        // left alone.
        break;
    }
    if (changed) url.setPath(segments.join(QLatin1Char('/')), QUrl::TolerantMode);
    if (url.hasQuery()) {
        QUrlQuery query(url);
        QList<std::pair<QString, QString>> items = query.queryItems(QUrl::FullyEncoded);
        bool queryChanged = false;
        for (auto& [key, value] : items) {
            // An empty value has nothing to hide, and a marker here would later be filled with a
            // login.
            if (value.isEmpty()) continue;
            if (isLoginQueryKey(key, kUserKeys)) value = kUsernameMarker;
            else if (isLoginQueryKey(key, kPassKeys)) value = kPasswordMarker;
            else continue;
            queryChanged = true;
        }
        if (queryChanged) {
            // The items are a copy, so they must go back into the query and the query back into
            // the address.
            query.setQueryItems(items);
            url.setQuery(query);
            changed = true;
        }
    }
    // Returns the text as it came, so QUrl's normalising does not alter an address without a
    // login.
    if (!changed) return address;
    // QUrl percent-encodes the braces of the markers; keep them readable so they can be found.
    QString out = url.toString(QUrl::FullyEncoded);
    out.replace(QStringLiteral("%7Busername%7D"), kUsernameMarker, Qt::CaseInsensitive);
    out.replace(QStringLiteral("%7Bpassword%7D"), kPasswordMarker, Qt::CaseInsensitive);
    return out;
}

// Percent-encoding keeps a login from changing the address structure: a/b goes in as a%2Fb. It
// also encodes braces, so a user name that looks like the password marker is not replaced by the
// second step. Text without markers comes back unchanged.
QString streamUrlWithLogin(const QString& stored, const QString& username, const QString& password) {
    QString out = stored;
    out.replace(kUsernameMarker, QString::fromLatin1(QUrl::toPercentEncoding(username)));
    out.replace(kPasswordMarker, QString::fromLatin1(QUrl::toPercentEncoding(password)));
    return out;
}

// Tries the playlist's own fields, then the user info of its m3u address, then that address's
// query; the first source with a user name wins. The password may be empty.
std::optional<PlaylistLogin> playlistLogin(const db::Playlist& playlist) {
    if (playlist.username && !playlist.username->isEmpty())
        return PlaylistLogin{*playlist.username, playlist.password.value_or(QString())};
    if (!playlist.m3uUrl) return std::nullopt;
    const QUrl url(*playlist.m3uUrl, QUrl::TolerantMode);
    if (!url.userName().isEmpty()) return PlaylistLogin{url.userName(), url.password()};
    const QUrlQuery query(url);
    PlaylistLogin login;
    // The first non-empty value of each sort counts: with username=u&login=v the user name is u.
    for (const auto& [key, value] : query.queryItems(QUrl::FullyDecoded)) {
        if (login.username.isEmpty() && isLoginQueryKey(key, kUserKeys)) login.username = value;
        else if (login.password.isEmpty() && isLoginQueryKey(key, kPassKeys)) login.password = value;
    }
    // A password or token without a user name is no login.
    if (login.username.isEmpty()) return std::nullopt;
    return login;
}

// Optional fields are written as null when absent, but the playlist id, stream address and headers
// at the end are left out altogether.
QByteArray liveSummaryJson(const LiveChannel& c) {
    OrderedJson o;
    o.text("stream_id", c.streamId());
    o.text("name", c.name());
    o.text("stream_icon", c.icon());
    o.text("epg_channel_id", c.epgChannelId());
    o.text("category_id", c.categoryId());
    o.number("num", c.num());
    o.boolean("is_adult", c.isAdult());
    o.boolean("tv_archive", c.tvArchive());
    o.number("added", c.added());
    if (c.playlistId()) o.text("playlist_id", *c.playlistId());
    if (const auto url = c.streamUrl()) o.text("stream_url", withoutLogin(*url));
    const QMap<QString, QString> headers = storableHeaders(c.headers());
    if (!headers.isEmpty()) o.object("stream_headers", headers);
    return o.finish();
}

QByteArray filmSummaryJson(const Movie& m) {
    OrderedJson o;
    o.text("stream_id", m.streamId());
    o.text("name", m.name());
    o.text("stream_icon", m.poster());
    o.real("rating", m.rating());
    o.text("year", m.year());
    o.number("duration_secs", m.durationSecs());
    o.text("category_id", m.categoryId());
    o.text("container_extension", m.containerExtension());
    o.number("added", m.added());
    o.number("tmdb", m.tmdbId());
    o.text("youtube_trailer", m.trailer());
    // Address and playlist id are again left out when absent, here in the reverse order of the
    // live summary.
    if (m.streamUrl()) o.text("stream_url", withoutLogin(*m.streamUrl()));
    if (m.playlistId()) o.text("playlist_id", *m.playlistId());
    return o.finish();
}

QByteArray seriesSummaryJson(const Series& s) {
    OrderedJson o;
    o.text("series_id", s.seriesId());
    o.text("name", s.name());
    o.text("cover", s.cover());
    o.text("plot", s.plot());
    o.real("rating", s.rating());
    o.text("genre", s.genre());
    o.text("year", s.year());
    o.text("category_id", s.categoryId());
    o.number("tmdb", s.tmdbId());
    // Always a list, with one entry or none, even though the series holds a single optional
    // backdrop.
    o.textList("backdrop_path", s.backdrop() && !s.backdrop()->isEmpty() ? QStringList{*s.backdrop()} : QStringList{});
    o.text("youtube_trailer", s.trailer());
    o.text("director", s.director());
    o.text("cast", s.cast());
    return o.finish();
}

namespace {
// The summary comes in as a function so that the JSON is built only for items that pass the check
// below.
std::optional<db::SearchIndexRow> rowOf(const QString& playlistId, int kind, const QString& id, const QString& name,
                                        const std::function<QByteArray()>& summary) {
    if (id.isEmpty() || name.isEmpty()) return std::nullopt;
    // Only the name column is lower-cased; the summary keeps the original spelling.
    return db::SearchIndexRow{playlistId, kind, id, name.toLower(), QString::fromUtf8(summary())};
}
} // namespace

// No row comes back for a channel without an id or a name, so callers must skip the empty result.
std::optional<db::SearchIndexRow> indexRowOf(const QString& playlistId, const LiveChannel& channel) {
    return rowOf(playlistId, kLiveKind, channel.streamId(), channel.name(), [&] { return liveSummaryJson(channel); });
}
std::optional<db::SearchIndexRow> indexRowOf(const QString& playlistId, const Movie& film) {
    return rowOf(playlistId, kFilmKind, film.streamId(), film.name(), [&] { return filmSummaryJson(film); });
}
std::optional<db::SearchIndexRow> indexRowOf(const QString& playlistId, const Series& series) {
    return rowOf(playlistId, kSeriesKind, series.seriesId(), series.name(), [&] { return seriesSummaryJson(series); });
}

} // namespace tarvo::search
