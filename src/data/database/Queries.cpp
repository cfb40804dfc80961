/*
 * Holds the SQL behind playlists, the content cache, the search index, favourites, groups,
 * history, the guide, reminders, profiles and housekeeping. The functions keep no state of their
 * own and run directly on the Connection they are given; the transactions they open are
 * savepoints, so they also work inside a caller's transaction. Name search is the involved part: a
 * query is split into conditions, each answered from the trigram index, from name ranges or by an
 * ordered walk, and the partial answers are merged into what one ordered scan would return.
 */
#include "data/database/Queries.h"

#include "core/utils/Log.h"
#include "data/database/ListOrder.h"
#include "data/database/Schema.h"
#include "data/search/SearchText.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace tarvo::db::q {

namespace {

// Reads the literal as Latin-1, so SQL passed through here has to stay ASCII.
QString s(const char* text) { return QString::fromLatin1(text); }

SqlValue v(const QString& text) { return text; }
SqlValue v(qint64 n) { return n; }

// Deletes the content-cache keys that begin with `prefix` (counted in characters, never LIKE).
int deleteCachePrefix(Connection& c, const QString& prefix) {
    // LIKE would take the "_" of an id such as "tv_1" for any character and would ignore ASCII
    // case; comparing the leading substring takes the prefix exactly as written.
    return c.execute(s("DELETE FROM content_cache WHERE substr(cache_key, 1, ?) = ?"),
                     {v(static_cast<qint64>(prefix.size())), v(prefix)});
}

QString megabytes(qint64 bytes) {
    // Rounds to the nearest whole megabyte of 1048576 bytes: 1572864 bytes are 1.5 and give "2MB".
    return QString::number(std::llround(static_cast<double>(bytes) / 1048576.0)) + QStringLiteral("MB");
}

} // namespace

QString escapeLike(const QString& text) {
    QString out;
    out.reserve(text.size());
    for (const QChar ch : text) {
        // "50%_a" becomes "50\%\_a". The backslash is escaped as well, or one typed by the user
        // would swallow the character after it. The result needs a LIKE with ESCAPE '\', because
        // SQLite has no escape character by default.
        if (ch == u'\\' || ch == u'%' || ch == u'_') out += u'\\';
        out += ch;
    }
    return out;
}

// ---- playlists ----

std::vector<Playlist> allPlaylists(Connection& c) {
    return c.select<PlaylistsTable>(s("SELECT * FROM playlists ORDER BY position ASC, created_at ASC"));
}

std::optional<Playlist> playlistById(Connection& c, const QString& id) {
    return c.selectOne<PlaylistsTable>(s("SELECT * FROM playlists WHERE id = ?"), {id});
}

qint64 upsertPlaylist(Connection& c, const PlaylistsCompanion& row) { return c.upsert<PlaylistsTable>(row); }

int patchPlaylist(Connection& c, const QString& id, const PlaylistsCompanion& patch) {
    return c.update<PlaylistsTable>(patch, {{s("id"), id}});
}

void setActivePlaylist(Connection& c, const QString& id) {
    c.transaction([&] {
        // Clearing all rows first means no earlier playlist stays active beside the new one. An id
        // that matches no row leaves none active.
        c.execute(s("UPDATE playlists SET is_active = 0"));
        c.execute(s("UPDATE playlists SET is_active = 1 WHERE id = ?"), {id});
    });
}

void writePlaylistPositions(Connection& c, const QStringList& ids) {
    c.transaction([&] {
        // The list index becomes the position, so ids [b, a] give b 0 and a 1. Playlists not named
        // in the list keep their old number, so callers should pass the complete list.
        for (qsizetype i = 0; i < ids.size(); ++i)
            c.execute(s("UPDATE playlists SET position = ? WHERE id = ?"), {v(static_cast<qint64>(i)), v(ids[i])});
    });
}

namespace {
// What was fetched for a playlist: its search index, its cached lists and their markers.
void clearFetchedFor(Connection& c, const QString& id) {
    searchIndexClear(c, id);
    clearCacheForPlaylist(c, id);
    // An empty id would build prefixes such as "m3u:::", which belong to no particular playlist.
    // clearCacheForPlaylist has the same guard, while the search index clear above runs for an
    // empty id too.
    if (!id.isEmpty()) {
        // These keys hold the id after a leading marker, where the start test of
        // clearCacheForPlaylist does not find it. The closing "::" keeps playlist p1 from taking
        // the keys of p10.
        deleteCachePrefix(c, QStringLiteral("m3u:") + id + QStringLiteral("::"));
        deleteCachePrefix(c, QStringLiteral("search_index_done::") + id + QStringLiteral("::"));
    }
}
} // namespace

void deletePlaylist(Connection& c, const QString& id) {
    // One transaction, so a failure part-way never leaves cache rows, orders or reminders of a
    // playlist that is gone (they would be picked up by a later playlist given the same id).
    c.transaction([&] {
        clearFetchedFor(c, id);
        // Each table is emptied by its own statement, so a new table with a playlist_id needs a
        // line here, and one in removePlaylistKeepingUserData too if its rows can be fetched
        // again.
        c.execute(s("DELETE FROM favourites WHERE playlist_id = ?"), {id});
        c.execute(s("DELETE FROM watch_history WHERE playlist_id = ?"), {id});
        c.execute(s("DELETE FROM media_group_members WHERE playlist_id = ?"), {id});
        // A reminder's playlist is read from its id here. The closing colon makes "remp:p1:" miss
        // the reminders of p10.
        const QString reminderPrefix = QStringLiteral("remp:") + id + QStringLiteral(":");
        c.execute(s("DELETE FROM reminders WHERE substr(id, 1, ?) = ?"),
                  {v(static_cast<qint64>(reminderPrefix.size())), v(reminderPrefix)});
        c.execute(s("DELETE FROM channel_order WHERE playlist_id = ?"), {id});
        c.execute(s("DELETE FROM epg_sources WHERE playlist_id = ?"), {id});
        c.execute(s("DELETE FROM m3u_category_rekey WHERE playlist_id = ?"), {id});
        c.execute(s("DELETE FROM playlists WHERE id = ?"), {id});
    });
}

void removePlaylistKeepingUserData(Connection& c, const QString& id) {
    // The playlist and what was fetched for it go; what the user made of it (favourites, history,
    // group members, orders, reminders, guide sources) stays, and is found again by a playlist
    // that comes back under the same id.
    c.transaction([&] {
        clearFetchedFor(c, id);
        c.execute(s("DELETE FROM m3u_category_rekey WHERE playlist_id = ?"), {id});
        c.execute(s("DELETE FROM playlists WHERE id = ?"), {id});
    });
}

// ---- content cache ----

qint64 putCache(Connection& c, const QString& key, const QString& payload, qint64 nowMs) {
    // The upsert replaces the payload and the time of an existing key together, so a rewritten
    // entry starts again at age zero.
    return c.upsert<ContentCacheTable>(ContentCacheCompanion::insert(key, payload, nowMs));
}

std::optional<CacheAge> getCacheWithAge(Connection& c, const QString& key, qint64 maxAgeMs, qint64 nowMs) {
    const auto row = c.selectOne<ContentCacheTable>(s("SELECT * FROM content_cache WHERE cache_key = ?"), {key});
    if (!row) return std::nullopt;
    const qint64 age = nowMs - row->cachedAt;
    // The limit is inclusive: cached at 1000 and read at 1500 the age is 500, which a limit of 500
    // still accepts. A row that is too old is just not returned; it stays in the table. A cached
    // time later than nowMs gives a negative age and passes a limit of zero or more.
    if (maxAgeMs < age) return std::nullopt;
    return CacheAge{age, row->payload};
}

qint64 putCacheUtf8(Connection& c, const QString& key, const QByteArray& utf8, qint64 nowMs) {
    // Goes round the companion classes because the payload is already UTF-8; putCache would need
    // it as a QString, converted to UTF-16 first.
    SQLite::Statement st(c.raw(), "INSERT INTO content_cache (cache_key, payload, cached_at) VALUES (?, ?, ?) "
                                  "ON CONFLICT (cache_key) DO UPDATE SET payload = excluded.payload, "
                                  "cached_at = excluded.cached_at");
    st.bind(1, key.toStdString());
    // Bound in place: a playlist file is tens of megabytes.
    st.bindNoCopy(2, utf8.constData(), int(utf8.size()));
    st.bind(3, static_cast<int64_t>(nowMs));
    st.exec();
    return c.raw().getLastInsertRowid();
}

std::optional<CacheBytesAge> getCacheUtf8WithAge(Connection& c, const QString& key, qint64 maxAgeMs, qint64 nowMs) {
    SQLite::Statement st(c.raw(), "SELECT cached_at, payload FROM content_cache WHERE cache_key = ?");
    st.bind(1, key.toStdString());
    if (!st.executeStep()) return std::nullopt;
    const qint64 age = nowMs - qint64(st.getColumn(0).getInt64());
    if (maxAgeMs < age) return std::nullopt;
    const SQLite::Column payload = st.getColumn(1);
    // The text is fetched before its length, since fetching it may convert the stored value and
    // the byte count then describes the converted form. The QByteArray copies the bytes because
    // the pointer is only good while the statement stays on this row.
    const char* text = payload.getText();
    return CacheBytesAge{age, QByteArray(text, payload.getBytes())};
}

void clearCacheForPlaylist(Connection& c, const QString& playlistId) {
    // With an empty id the two tests would look for "::" at the start and ":" at the end, which
    // could hit keys of other playlists.
    if (playlistId.isEmpty()) return;
    const QString prefix = playlistId + QStringLiteral("::");
    const QString suffix = QStringLiteral(":") + playlistId;
    // Takes keys that begin with "<id>::" or end with ":<id>". A negative start makes substr count
    // from the end: for p1 the suffix ":p1" has three characters, so the start is -3.
    c.execute(s("DELETE FROM content_cache WHERE substr(cache_key, 1, ?) = ? OR substr(cache_key, ?) = ?"),
              {v(static_cast<qint64>(prefix.size())), v(prefix), v(-static_cast<qint64>(suffix.size())), v(suffix)});
}

int clearCache(Connection& c) { return c.execute(s("DELETE FROM content_cache")); }

void resetContent(Connection& c) {
    // One transaction: a program stopped part-way leaves either everything or nothing emptied,
    // never a search index or guide over a content cache that is gone.
    c.transaction([&] {
        c.execute(s("DELETE FROM content_cache"));
        c.execute(s("DELETE FROM epg_entries"));
        c.execute(s("DELETE FROM search_index"));
    });
}

// ---- search index ----

void searchIndexInsert(Connection& c, const std::vector<SearchIndexRow>& rows) {
    if (rows.empty()) return;
    std::vector<std::vector<SqlValue>> binds;
    binds.reserve(rows.size());
    for (const auto& r : rows) binds.push_back({r.playlistId, r.kind, r.itemId, r.name, r.summaryJson});
    c.transaction([&] {
        // OR REPLACE lets a row that collides on a unique key take the place of the stored one, so
        // indexing an item again does not fail the batch.
        c.executeMany(s("INSERT OR REPLACE INTO search_index (playlist_id, kind, item_id, name_lower, summary_json) "
                        "VALUES (?,?,?,?,?)"),
                      binds);
    });
}

void searchIndexClear(Connection& c, const QString& playlistId) {
    c.execute(s("DELETE FROM search_index WHERE playlist_id = ?"), {playlistId});
}

qint64 searchIndexCount(Connection& c, const QString& playlistId) {
    return c.scalarInt(s("SELECT COUNT(*) AS c FROM search_index WHERE playlist_id = ?"), {playlistId});
}

bool searchIndexHasRows(Connection& c, const QString& playlistId) {
    // EXISTS stops at the first matching row, where searchIndexCount has to go through all entries
    // of the playlist.
    return c.scalarInt(s("SELECT EXISTS(SELECT 1 FROM search_index WHERE playlist_id = ? LIMIT 1) AS e"),
                       {playlistId}) != 0;
}

std::optional<QString> searchIndexSummary(Connection& c, const QString& playlistId, qint64 kind,
                                          const QString& itemId) {
    const SqlValue r = c.scalar(
        s("SELECT summary_json FROM search_index WHERE playlist_id = ? AND kind = ? AND item_id = ? LIMIT 1"),
        {playlistId, kind, itemId});
    // A missing row and a NULL summary both arrive as a value that is not text, so both give
    // nullopt.
    if (const auto* text = std::get_if<QString>(&r)) return *text;
    return std::nullopt;
}

QStringList searchIndexScan(Connection& c, const QString& playlistId, qint64 kind, const QString& text,
                            const QStringList& alsoLike, int limit) {
    QString condition = s("name_lower LIKE ? ESCAPE '\\'");
    std::vector<SqlValue> binds{playlistId, kind, QStringLiteral("%") + escapeLike(text) + QStringLiteral("%")};
    // These are ready-made patterns: their "%" and "_" act as wildcards, and without an ESCAPE
    // clause a backslash in them is literal. They are ORed with the text, and the brackets around
    // the whole condition in the query keep the playlist and kind tests binding for every
    // alternative.
    for (const QString& pattern : alsoLike) {
        condition += s(" OR name_lower LIKE ?");
        binds.emplace_back(pattern);
    }
    // Placeholders are positional, so the limit is bound after the patterns, whose number varies.
    // SQLite reads a negative limit as no limit.
    binds.emplace_back(static_cast<qint64>(limit));
    QStringList out;
    // The order is that of the (playlist, kind, name) index the scan walks, so it still stops at
    // the limit; naming it keeps the trigram look-up's rows in step with it.
    c.query(s("SELECT summary_json FROM search_index WHERE playlist_id = ? AND kind = ? AND (") + condition +
                s(") ORDER BY name_lower LIMIT ?"),
            binds, [&](SQLite::Statement& st) { out << QString::fromUtf8(st.getColumn(0).getText()); });
    return out;
}

QStringList searchIndexQueryInOrder(Connection& c, const QString& playlistId, qint64 kind, const QStringList& parts,
                                    int limit) {
    QString pattern = QStringLiteral("%");
    // Parts "star" and "war" give "%star%war%": each part has to appear after the end of the one
    // before, so a name with "war" only ahead of "star" does not match. An empty list leaves "%",
    // which matches any name.
    for (const QString& part : parts) pattern += escapeLike(search::queryText(part)) + QStringLiteral("%");
    QStringList out;
    // There is no ORDER BY, so when more rows match than the limit allows, which of them come back
    // is up to SQLite. "In order" refers to the parts inside a name.
    c.query(s("SELECT summary_json FROM search_index WHERE playlist_id = ? AND kind = ? AND name_lower LIKE ? "
              "ESCAPE '\\' LIMIT ?"),
            {playlistId, kind, pattern, static_cast<qint64>(limit)},
            [&](SQLite::Statement& st) { out << QString::fromUtf8(st.getColumn(0).getText()); });
    return out;
}

namespace {

// The trigram index (Schema.cpp) numbers a search_index row by its kind times 2^48 plus its
// rowid: one kind is one range of its rowids.
constexpr qint64 kKindStride = qint64{1} << 48;
// Past this many names of a kind holding the text's trigrams (over every playlist), sorting them
// costs more than walking the kind's names in order until the limit is reached.
constexpr qint64 kTrigramSortCap = 4000;
// The trigrams of a long text that the index is asked for; the name test does the rest.
constexpr qsizetype kMaxTextTrigrams = 32;
// A two-letter text begins at most this many distinct trigrams worth asking for.
constexpr qint64 kMaxLeadingTrigrams = 64;
// An extra prefix pattern with more ASCII letters than this is scanned for (each letter doubles
// the name ranges its two cases span).
constexpr int kMaxPrefixLetters = 6;

// One matching row on its way to the merge in searchIndexQuery. The rowid breaks ties between
// equal names and shows that two conditions found the same row.
struct IndexHit {
    qint64 rowid = 0;
    QByteArray name; // the stored name's UTF-8, which the name index orders bytewise
    QString summary;
};

IndexHit hitOf(SQLite::Statement& st) {
    // Expects rowid, name_lower and summary_json in that column order, as the hit queries below
    // select them. The name is kept as raw bytes because comparing QStrings goes by UTF-16 units,
    // which sorts characters above U+FFFF differently from UTF-8.
    const SQLite::Column name = st.getColumn(1);
    return {st.getColumn(0).getInt64(), QByteArray(static_cast<const char*>(name.getBlob()), name.getBytes()),
            QString::fromUtf8(st.getColumn(2).getText())};
}

// textByTrigrams declines other kinds, and its callers then scan.
bool indexedKind(qint64 kind) { return kind >= 0 && kind <= 2; }

// LIKE tells ASCII letters apart from nothing but their case, and the index holds the names with
// their ASCII letters lower-cased: the text is folded the same way.
QString asciiLower(const QString& text) {
    // QString::toLower would also turn É into é, which SQLite's built-in LIKE keeps apart; the
    // index would then be asked for trigrams that the name test does not accept.
    QString out = text;
    for (QChar& ch : out)
        if (ch >= u'A' && ch <= u'Z') ch = QChar(ch.unicode() + (u'a' - u'A'));
    return out;
}

// An FTS5 string: in double quotes, its own quotes doubled. Nothing inside one is query syntax
// (no operator, column filter, prefix star or NEAR), whatever the user typed.
QString ftsString(QString text) { return u'"' + text.replace(u'"', QStringLiteral("\"\"")) + u'"'; }

// The first text after every text that begins with `prefix`, in the names' (code point) order;
// none when no such bound fits.
std::optional<QString> prefixEnd(const QString& prefix) {
    // For "nf" the bound is "ng", so the range from "nf" up to but not including "ng" holds
    // exactly the names that begin with "nf".
    QList<uint> points = prefix.toUcs4();
    // U+10FFFF is the last code point and has no successor; the callers give up the range when
    // there is no bound.
    if (points.isEmpty() || points.back() >= 0x10FFFF) return std::nullopt;
    // U+D800 to U+DFFF are surrogates and not characters of their own, so the successor of U+D7FF
    // is U+E000.
    points.back() = points.back() == 0xD7FF ? 0xE000 : points.back() + 1;
    return QString::fromUcs4(reinterpret_cast<const char32_t*>(points.constData()), points.size());
}

// What the trigram index is asked for a text: names holding every trigram of it (three letters
// or more), or a trigram beginning with it (two letters; the closing U+0001 of every indexed name
// gives the last two letters one). `none` when no name can hold the text.
struct TrigramAsk {
    QString match;
    // A definite empty answer, unlike an absent TrigramAsk, which tells the caller to scan.
    bool none = false;
};

std::optional<TrigramAsk> trigramAsk(Connection& c, const QString& text) {
    // Works on code points, as the trigram tokenizer does. In UTF-16 an emoji would count as two
    // letters and the pieces could cut it in half.
    const QList<uint> points = asciiLower(text).toUcs4();
    const auto piece = [&](qsizetype at, qsizetype n) {
        return QString::fromUcs4(reinterpret_cast<const char32_t*>(points.constData() + at), n);
    };
    if (points.size() >= 3) {
        QStringList grams;
        // "matrix" asks for "mat", "atr", "tri" and "rix"; a repeated trigram, as in "aaaa", is
        // asked for once. Holding them all does not prove a match, since "abcxbcd" has both
        // trigrams of "abcd" without containing it. The LIKE in textByTrigrams settles that, which
        // is also why stopping at kMaxTextTrigrams loses no names.
        for (qsizetype i = 0; i + 3 <= points.size() && grams.size() < kMaxTextTrigrams; ++i) {
            const QString gram = ftsString(piece(i, 3));
            if (!grams.contains(gram)) grams << gram;
        }
        return TrigramAsk{grams.join(QStringLiteral(" AND "))};
    }
    if (points.size() != 2) return std::nullopt; // one letter: too many trigrams begin with it
    const QString lead = piece(0, 2);
    const std::optional<QString> end = prefixEnd(lead);
    if (!end) return std::nullopt;
    QStringList terms;
    // For "ab" this reads the indexed terms from "ab" up to "ac". One more than the cap is
    // requested, so that exactly 64 terms can be told from too many.
    c.query(s("SELECT term FROM search_names_terms WHERE term >= ? AND term < ? LIMIT ?"),
            {lead, *end, kMaxLeadingTrigrams + 1},
            [&](SQLite::Statement& st) { terms << ftsString(QString::fromUtf8(st.getColumn(0).getText())); });
    // A cut-off list of terms would leave out matching names, so the index is not used at all in
    // that case.
    if (terms.size() > kMaxLeadingTrigrams) return std::nullopt;
    // The terms cover every playlist and kind, so finding none rules the text out for this one as
    // well.
    if (terms.isEmpty()) return TrigramAsk{QString(), true};
    return TrigramAsk{terms.join(QStringLiteral(" OR "))};
}

// The rows of the playlist and kind whose name holds `text` literally, first `limit` in name
// order (ties in rowid order), through the trigram index when few names of the kind hold the
// text's trigrams; none when the index cannot answer (a common text, one letter, no index).
std::optional<std::vector<IndexHit>> textByTrigrams(Connection& c, const QString& playlistId, qint64 kind,
                                                    const QString& text, int limit, bool ordered) {
    if (!indexedKind(kind)) return std::nullopt;
    // An exception from any query in here, including those inside trigramAsk, ends as nullopt. The
    // callers answer by scanning, and rows collected up to that point are dropped.
    try {
        const std::optional<TrigramAsk> ask = trigramAsk(c, text);
        if (!ask) return std::nullopt;
        std::vector<IndexHit> out;
        if (ask->none) return out;
        // Kind 1 owns the index rowids 281474976710656 to 562949953421311. The join subtracts
        // `first` again to get back to the rowid in search_index.
        const qint64 first = kind * kKindStride;
        const qint64 last = first + kKindStride - 1;
        if (ordered) {
            // The inner LIMIT ends the count at 4001, which is enough to know that the cap is
            // exceeded. Without ordering there is nothing to sort and the query can stop at its
            // own limit, so the count is skipped.
            const qint64 holding = c.scalarInt(
                s("SELECT COUNT(*) FROM (SELECT 1 FROM search_names WHERE search_names MATCH ? "
                  "AND rowid BETWEEN ? AND ? LIMIT ?)"),
                {ask->match, first, last, kTrigramSortCap + 1});
            if (holding > kTrigramSortCap) return std::nullopt;
        }
        // CROSS JOIN keeps the trigram index first; the name test is the scan's, so only the rows
        // it takes come back.
        QString sql = s("SELECT s.rowid, s.name_lower, s.summary_json FROM search_names AS f "
                        "CROSS JOIN search_index AS s ON s.rowid = f.rowid - ? "
                        "WHERE f.search_names MATCH ? AND f.rowid BETWEEN ? AND ? AND s.playlist_id = ? "
                        "AND s.kind = ? AND s.name_lower LIKE ? ESCAPE '\\' ");
        if (ordered) sql += s("ORDER BY s.name_lower, s.rowid ");
        sql += s("LIMIT ?");
        // The values follow the placeholders from left to right, whether or not the ORDER BY is
        // present. `first` appears twice, as the offset of the join and as the lower end of the
        // kind's range.
        c.query(sql,
                {first, ask->match, first, last, playlistId, kind, QStringLiteral("%") + escapeLike(text) + u'%',
                 static_cast<qint64>(limit)},
                [&](SQLite::Statement& st) { out.push_back(hitOf(st)); });
        return out;
    } catch (const std::exception&) {
        // No trigram index in this database (an SQLite without FTS5): scan.
        return std::nullopt;
    }
}

// The first `limit` rows in name order whose name is LIKE `pattern` ESCAPE '\', walking the
// kind's names in order.
std::vector<IndexHit> orderedScan(Connection& c, const QString& playlistId, qint64 kind, const QString& pattern,
                                  int limit) {
    std::vector<IndexHit> out;
    // Sorting by rowid after the name gives the same order as textByTrigrams and the merge. With
    // another tie order the limit could cut a different row among equal names.
    c.query(s("SELECT rowid, name_lower, summary_json FROM search_index WHERE playlist_id = ? AND kind = ? "
              "AND name_lower LIKE ? ESCAPE '\\' ORDER BY name_lower, rowid LIMIT ?"),
            {playlistId, kind, pattern, static_cast<qint64>(limit)},
            [&](SQLite::Statement& st) { out.push_back(hitOf(st)); });
    return out;
}

// A ready-made pattern that only asks for a literal beginning (such as "nf - %"): the first
// `limit` rows in name order that are LIKE it, read from the name ranges that the beginning spans
// in either case of its ASCII letters. None for any other pattern.
std::optional<std::vector<IndexHit>> prefixPattern(Connection& c, const QString& playlistId, qint64 kind,
                                                   const QString& pattern, int limit) {
    if (!pattern.endsWith(u'%')) return std::nullopt;
    const QString prefix = pattern.chopped(1);
    // "nf_%" is turned away because "_" stands for any character, and a bare "%" because it has no
    // beginning to look up.
    if (prefix.isEmpty() || prefix.contains(u'%') || prefix.contains(u'_')) return std::nullopt;
    std::vector<qsizetype> letters;
    // Notes where the ASCII letters are, the only characters whose case LIKE ignores. Digits,
    // spaces and letters such as é have a single spelling here.
    for (qsizetype i = 0; i < prefix.size(); ++i)
        if (prefix.at(i).isLetter() && prefix.at(i).unicode() < 0x80) letters.push_back(i);
    if (letters.size() > kMaxPrefixLetters) return std::nullopt;
    std::vector<IndexHit> out;
    // Each mask is one spelling, with bit b set when letter b is upper case. "nf - " has two
    // letters and gives four: "nf - ", "Nf - ", "nF - " and "NF - ". All are needed because the
    // range tests compare case exactly while LIKE does not. Six letters mean 64 queries.
    for (unsigned mask = 0; mask < (1u << letters.size()); ++mask) {
        QString variant = asciiLower(prefix);
        for (size_t b = 0; b < letters.size(); ++b)
            if (mask & (1u << b)) variant[letters[b]] = variant.at(letters[b]).toUpper();
        const std::optional<QString> end = prefixEnd(variant);
        if (!end) return std::nullopt;
        // Two different spellings cannot begin the same name, so no row comes back twice for one
        // pattern. Each range has its own limit, so the combined list can be longer than `limit`
        // and is not in overall name order; searchIndexQuery sorts and cuts it.
        c.query(s("SELECT rowid, name_lower, summary_json FROM search_index WHERE playlist_id = ? AND kind = ? "
                  "AND name_lower >= ? AND name_lower < ? AND name_lower LIKE ? ORDER BY name_lower, rowid LIMIT ?"),
                {playlistId, kind, variant, *end, pattern, static_cast<qint64>(limit)},
                [&](SQLite::Statement& st) { out.push_back(hitOf(st)); });
    }
    return out;
}

} // namespace

QStringList searchIndexQuery(Connection& c, const QString& playlistId, qint64 kind, const QString& typed,
                             const QStringList& alsoLike, int limit) {
    const QString text = search::queryText(typed);
    // Each condition's own first rows in name order, merged: the first rows of the union are
    // among them, so the answer is the scan's, row for row.
    const auto holding = [&](const QString& literal) {
        // nullopt means the index could not answer and calls for the ordered walk. An empty vector
        // is a real answer and is kept.
        auto found = textByTrigrams(c, playlistId, kind, literal, limit, true);
        if (!found) found = orderedScan(c, playlistId, kind, QStringLiteral("%") + escapeLike(literal) + u'%', limit);
        return std::move(*found);
    };
    std::vector<IndexHit> hits;
    for (const QString& pattern : alsoLike) {
        std::optional<std::vector<IndexHit>> found;
        // "%" + a literal + "%" asks what a text asks (a backslash is literal in both).
        const QString inner = pattern.mid(1).chopped(pattern.size() >= 2 ? 1 : 0);
        // "%hbo%" asks for the literal "hbo" and goes to `holding`; "nf - %" has no opening "%"
        // and goes to prefixPattern; "%a%b%" fits neither. The size test keeps a lone "%" from
        // counting as both ends.
        if (pattern.size() >= 2 && pattern.startsWith(u'%') && pattern.endsWith(u'%') && !inner.contains(u'%') &&
            !inner.contains(u'_'))
            found = holding(inner);
        else found = prefixPattern(c, playlistId, kind, pattern, limit);
        // A single pattern that neither route can answer turns the whole query into one scan. The
        // hits gathered so far are dropped, because the scan evaluates all conditions itself.
        if (!found) return searchIndexScan(c, playlistId, kind, text, alsoLike, limit);
        hits.insert(hits.end(), std::make_move_iterator(found->begin()), std::make_move_iterator(found->end()));
    }
    std::optional<std::vector<IndexHit>> found = holding(text);
    // A single condition comes back already ordered, limited and without repeats, so the sort and
    // merge below are not needed.
    if (alsoLike.isEmpty()) {
        QStringList out;
        out.reserve(static_cast<qsizetype>(found->size()));
        for (IndexHit& h : *found) out << std::move(h.summary);
        return out;
    }
    hits.insert(hits.end(), std::make_move_iterator(found->begin()), std::make_move_iterator(found->end()));
    // Equal names fall back to the rowid, which places the copies of one row side by side; the
    // duplicate test in the loop compares neighbours only and depends on this.
    std::sort(hits.begin(), hits.end(), [](const IndexHit& a, const IndexHit& b) {
        return a.name != b.name ? a.name < b.name : a.rowid < b.rowid;
    });
    QStringList out;
    for (size_t i = 0; i < hits.size(); ++i) {
        // With limit 2, hits a and c from one condition and b and d from another sort to a, b, c,
        // d, and a and b are returned. A negative limit means no limit, as it does in the SQL.
        if (limit >= 0 && out.size() >= limit) break;
        if (i > 0 && hits[i].rowid == hits[i - 1].rowid) continue; // held by more than one condition
        out << std::move(hits[i].summary);
    }
    return out;
}

QStringList searchIndexProbe(Connection& c, const QString& playlistId, qint64 kind, const QString& typed, int limit) {
    const QString word = search::queryText(typed);
    // Asks without ordering, so whichever matching rows the index yields first fill the limit.
    // This spares the count and the sort, and a common text can still be answered from the index.
    if (auto found = textByTrigrams(c, playlistId, kind, word, limit, false)) {
        QStringList out;
        for (IndexHit& h : *found) out << std::move(h.summary);
        return out;
    }
    return searchIndexScan(c, playlistId, kind, word, {}, limit);
}

std::vector<SearchIndexName> searchIndexNamesAfter(Connection& c, const QString& playlistId,
                                                   const QString& afterItemId) {
    std::vector<SearchIndexName> out;
    // Pages by key: passing the last item_id of one page fetches the next, at most kNamesPage
    // names at a time. Unlike an OFFSET, rows removed between two calls do not shift the pages.
    // Only entries of kind 1 are read.
    c.query(
        s("SELECT item_id, name_lower FROM search_index WHERE playlist_id = ? AND kind = ? AND item_id > ? "
          "ORDER BY item_id LIMIT ?"),
        {playlistId, qint64{1}, afterItemId, qint64{kNamesPage}}, [&](SQLite::Statement& st) {
            out.push_back({QString::fromUtf8(st.getColumn(0).getText()), QString::fromUtf8(st.getColumn(1).getText())});
        });
    return out;
}

// ---- favourites ----

std::vector<Favourite> favouritesFor(Connection& c, const QString& profileId, const QString& contentType) {
    return order::favouritesFor(c, profileId, contentType);
}

bool isFavourite(Connection& c, const QString& profileId, const QString& contentType, const QString& contentId,
                 const QString& playlistId) {
    return c.scalarInt(s("SELECT EXISTS(SELECT 1 FROM favourites WHERE profile_id = ? AND content_type = ? AND "
                         "content_id = ? AND playlist_id = ?)"),
                       {profileId, contentType, contentId, playlistId}) != 0;
}

void addFavourite(Connection& c, const FavouritesCompanion& row) { c.upsert<FavouritesTable>(row); }

void removeFavourite(Connection& c, const QString& profileId, const QString& contentType, const QString& contentId,
                     const QString& playlistId) {
    // deleteWhere ANDs the pairs, so leaving one out would widen the delete, for instance to the
    // same content in every playlist.
    c.deleteWhere(FavouritesTable::info(), {{s("profile_id"), profileId},
                                            {s("content_type"), contentType},
                                            {s("content_id"), contentId},
                                            {s("playlist_id"), playlistId}});
}

int moveFavouritePlaylist(Connection& c, const QString& contentId, const QString& contentType,
                          const QString& oldPlaylistId, const QString& profileId, const QString& newPlaylistId) {
    // Changing the row in place keeps its position and added time. The parameters are all QString
    // and come in a different order from the functions above, so swapped arguments would still
    // compile. A result of 0 means there was no such favourite under the old playlist.
    return c.execute(s("UPDATE favourites SET playlist_id = ? WHERE profile_id = ? AND content_type = ? AND "
                       "content_id = ? AND playlist_id = ?"),
                     {newPlaylistId, profileId, contentType, contentId, oldPlaylistId});
}

// ---- groups and members ----

std::vector<MediaGroup> mediaGroupsFor(Connection& c, const QString& profileId, const QString& contentType) {
    return c.select<MediaGroupsTable>(s("SELECT * FROM media_groups WHERE profile_id = ? AND content_type = ? "
                                        "ORDER BY position ASC, created_at ASC"),
                                      {profileId, contentType});
}

std::optional<MediaGroup> mediaGroupById(Connection& c, const QString& id) {
    return c.selectOne<MediaGroupsTable>(s("SELECT * FROM media_groups WHERE id = ?"), {id});
}

void upsertMediaGroup(Connection& c, const MediaGroupsCompanion& row) { c.upsert<MediaGroupsTable>(row); }

void renameMediaGroup(Connection& c, const QString& id, const QString& name) {
    MediaGroupsCompanion patch;
    patch.name = name;
    c.update<MediaGroupsTable>(patch, {{s("id"), id}});
}

void deleteMediaGroup(Connection& c, const QString& id) {
    // Members go before their group, so at no point do members remain whose group is already gone.
    c.execute(s("DELETE FROM media_group_members WHERE group_id = ?"), {id});
    c.execute(s("DELETE FROM media_groups WHERE id = ?"), {id});
}

void writeMediaGroupPositions(Connection& c, const QStringList& ids) {
    // Numbers like writePlaylistPositions does: groups missing from `ids` keep their old position,
    // and ids that match no row change nothing.
    c.transaction([&] {
        for (qsizetype i = 0; i < ids.size(); ++i)
            c.execute(s("UPDATE media_groups SET position = ? WHERE id = ?"), {v(static_cast<qint64>(i)), v(ids[i])});
    });
}

void addGroupMember(Connection& c, const MediaGroupMembersCompanion& row) { c.upsert<MediaGroupMembersTable>(row); }

void removeGroupMember(Connection& c, const QString& groupId, const QString& contentId, const QString& playlistId) {
    c.deleteWhere(MediaGroupMembersTable::info(),
                  {{s("group_id"), groupId}, {s("content_id"), contentId}, {s("playlist_id"), playlistId}});
}

QStringList groupIdsForItem(Connection& c, const QString& contentId, const QString& playlistId) {
    QStringList out;
    // The item is matched by content and playlist alone, so groups of every profile are included.
    c.query(s("SELECT group_id FROM media_group_members WHERE content_id = ? AND playlist_id = ?"),
            {contentId, playlistId},
            [&](SQLite::Statement& st) { out << QString::fromUtf8(st.getColumn(0).getText()); });
    return out;
}

// ---- saved channel orders ----

QHash<QString, qint64> channelOrderFor(Connection& c, const QString& playlistId, const QString& categoryId) {
    QHash<QString, qint64> out;
    // Reads the "live" kind only, whereas writeChannelOrder stores whatever kind it is given. An
    // empty hash means that no order is saved for the category.
    c.query(
        s("SELECT item_id, position FROM channel_order WHERE playlist_id = ? AND kind = 'live' AND category_id = ?"),
        {playlistId, categoryId}, [&](SQLite::Statement& st) {
            out.insert(QString::fromUtf8(st.getColumn(0).getText()), st.getColumn(1).getInt64());
        });
    return out;
}

void writeChannelOrder(Connection& c, const QString& playlistId, const QString& kind, const QString& categoryId,
                       const QStringList& itemIds) {
    c.transaction([&] {
        // The saved order is replaced as a whole, and an empty `itemIds` just removes it. The
        // inserts use the default Abort mode, so a constraint failure part-way throws and the
        // rollback brings the previous order back.
        c.execute(s("DELETE FROM channel_order WHERE playlist_id = ? AND kind = ? AND category_id = ?"),
                  {playlistId, kind, categoryId});
        for (qsizetype i = 0; i < itemIds.size(); ++i)
            c.insert<ChannelOrderTable>(
                ChannelOrderCompanion::insert(playlistId, kind, categoryId, itemIds[i], static_cast<qint64>(i)));
    });
}

// ---- watch history ----

void upsertHistory(Connection& c, const WatchHistoryData& row) {
    // toColumns() leaves out nullable fields that are null, so an update keeps what is stored.
    c.upsertRow<WatchHistoryTable>(row);
}

std::vector<WatchHistoryData> recentHistory(Connection& c, const QString& profileId, int limit) {
    return c.select<WatchHistoryTable>(
        s("SELECT * FROM watch_history WHERE profile_id = ? ORDER BY watched_at DESC LIMIT ?"),
        {profileId, static_cast<qint64>(limit)});
}

std::vector<WatchHistoryData> continueWatchingVod(Connection& c, const QString& profileId) {
    // Anything that is not a channel counts, so a new content type shows up here without a change.
    return c.select<WatchHistoryTable>(s("SELECT * FROM watch_history WHERE profile_id = ? AND content_type != "
                                         "'channel' ORDER BY watched_at DESC LIMIT ?"),
                                       {profileId, qint64{kContinueWatching}});
}

std::optional<WatchHistoryData> historyFor(Connection& c, const QString& profileId, const QString& contentType,
                                           const QString& contentId, const QString& playlistId) {
    return c.selectOne<WatchHistoryTable>(s("SELECT * FROM watch_history WHERE profile_id = ? AND content_type = ? "
                                            "AND content_id = ? AND playlist_id = ?"),
                                          {profileId, contentType, contentId, playlistId});
}

QHash<QString, WatchHistoryData> historyForMany(Connection& c, const QString& profileId, const QStringList& contentIds,
                                                const QString& playlistId) {
    QHash<QString, WatchHistoryData> out;
    // Every id takes a placeholder, and SQLite caps their number per statement, so long lists are
    // read in slices; one id more than two full slices makes three queries. mid() shortens the
    // last slice by itself. Only episodes are looked up, and ids without history are absent from
    // the result.
    for (qsizetype start = 0; start < contentIds.size(); start += kHistorySlice) {
        const QStringList slice = contentIds.mid(start, kHistorySlice);
        QStringList marks;
        std::vector<SqlValue> binds{profileId, playlistId};
        for (const QString& id : slice) {
            // Only question marks are joined into the SQL; the ids are bound in the same order
            // behind the profile and playlist.
            marks << QStringLiteral("?");
            binds.emplace_back(id);
        }
        const auto rows = c.select<WatchHistoryTable>(
            s("SELECT * FROM watch_history WHERE profile_id = ? AND content_type = 'episode' AND playlist_id = ? "
              "AND content_id IN (") +
                marks.join(u',') + s(")"),
            binds);
        for (const auto& r : rows) out.insert(r.contentId, r);
    }
    return out;
}

std::vector<MostWatchedRow> mostWatched(Connection& c, const QString& profileId, const QString& playlistId) {
    std::vector<MostWatchedRow> out;
    // n is the number of history rows per title. Two titles with one row each tie, and the one
    // watched later comes first.
    c.query(
        s("SELECT content_type, content_id, COUNT(*) AS n, MAX(watched_at) AS latest FROM watch_history "
          "WHERE profile_id = ? AND content_type = 'movie' AND playlist_id = ? "
          "GROUP BY content_type, content_id ORDER BY n DESC, latest DESC LIMIT ?"),
        {profileId, playlistId, qint64{kMostWatched}}, [&](SQLite::Statement& st) {
            // A NULL column reads as the empty text.
            out.push_back({QString::fromUtf8(st.getColumn(0).getText()), QString::fromUtf8(st.getColumn(1).getText())});
        });
    return out;
}

int removeFromHistory(Connection& c, const QString& contentId, const QString& contentType, const QString& playlistId,
                      const QString& profileId, const std::optional<QString>& seriesId) {
    // A series id removes every entry of that series in this playlist and profile, and contentId
    // and contentType are then ignored. An empty series id counts as none, so that it does not
    // select the rows whose series_id is empty.
    if (seriesId && !seriesId->isEmpty()) {
        return c.execute(s("DELETE FROM watch_history WHERE profile_id = ? AND playlist_id = ? AND series_id = ?"),
                         {profileId, playlistId, *seriesId});
    }
    return c.execute(s("DELETE FROM watch_history WHERE profile_id = ? AND content_type = ? AND content_id = ? AND "
                       "playlist_id = ?"),
                     {profileId, contentType, contentId, playlistId});
}

int clearHistory(Connection& c, const QString& profileId, bool channels, bool titles) {
    // Titles are everything that is not a channel, so the two flags together cover the whole
    // history of the profile. With neither set nothing is deleted and the result is 0.
    if (channels && titles) return c.execute(s("DELETE FROM watch_history WHERE profile_id = ?"), {profileId});
    if (channels)
        return c.execute(s("DELETE FROM watch_history WHERE profile_id = ? AND content_type = 'channel'"), {profileId});
    if (titles)
        return c.execute(s("DELETE FROM watch_history WHERE profile_id = ? AND content_type != 'channel'"),
                         {profileId});
    return 0;
}

// ---- guide ----

std::vector<EpgSource> epgSourcesFor(Connection& c, const QString& playlistId) {
    return c.select<EpgSourcesTable>(s("SELECT * FROM epg_sources WHERE playlist_id = ? ORDER BY label ASC"),
                                     {playlistId});
}

qint64 upsertEpgSource(Connection& c, const EpgSourcesCompanion& row) { return c.upsert<EpgSourcesTable>(row); }

int deleteEpgSource(Connection& c, const QString& id) {
    return c.execute(s("DELETE FROM epg_sources WHERE id = ?"), {id});
}

void upsertEpg(Connection& c, const std::vector<EpgEntriesCompanion>& entries) {
    c.upsertAll<EpgEntriesTable>(entries);
}

std::vector<EpgEntry> epgRange(Connection& c, const QString& channelId, qint64 from, qint64 to) {
    // Picks programmes that overlap the window, not just those that start in it. For 100 to 200,
    // one running 50 to 100 is included because the end test is inclusive, while one starting at
    // 200 is not.
    return c.select<EpgEntriesTable>(s("SELECT * FROM epg_entries WHERE channel_id = ? AND end_time >= ? AND "
                                       "start_time < ? ORDER BY start_time ASC"),
                                     {channelId, from, to});
}

int pruneEpgBefore(Connection& c, qint64 time) {
    // A programme ending exactly at `time` stays, which matches epgRange, where such a programme
    // still belongs to a window starting then.
    return c.execute(s("DELETE FROM epg_entries WHERE end_time < ?"), {time});
}

// ---- reminders ----

qint64 addReminder(Connection& c, const RemindersCompanion& row) { return c.upsert<RemindersTable>(row); }

int removeReminder(Connection& c, const QString& id) {
    return c.execute(s("DELETE FROM reminders WHERE id = ?"), {id});
}

bool hasReminder(Connection& c, const QString& id) {
    return c.scalarInt(s("SELECT EXISTS(SELECT 1 FROM reminders WHERE id = ?)"), {id}) != 0;
}

std::vector<Reminder> dueReminders(Connection& c, const QString& profileId, qint64 time) {
    // Due includes a start equal to `time` and upcomingReminders excludes it, so for one moment a
    // reminder is in exactly one of the two lists. Reading does not remove it; a due reminder
    // keeps coming back until its row is deleted.
    return c.select<RemindersTable>(
        s("SELECT * FROM reminders WHERE profile_id = ? AND start_time <= ? ORDER BY start_time ASC"),
        {profileId, time});
}

std::vector<Reminder> upcomingReminders(Connection& c, const QString& profileId, qint64 time) {
    return c.select<RemindersTable>(
        s("SELECT * FROM reminders WHERE profile_id = ? AND start_time > ? ORDER BY start_time ASC"),
        {profileId, time});
}

std::vector<Reminder> allReminders(Connection& c) {
    // The id settles reminders that start together, which keeps the order the same from call to
    // call.
    return c.select<RemindersTable>(s("SELECT * FROM reminders ORDER BY start_time ASC, id ASC"), {});
}

// ---- profiles and settings ----

std::vector<Profile> allProfiles(Connection& c) {
    return c.select<ProfilesTable>(s("SELECT * FROM profiles ORDER BY created_at ASC"));
}

std::optional<Profile> profileById(Connection& c, const QString& id) {
    return c.selectOne<ProfilesTable>(s("SELECT * FROM profiles WHERE id = ?"), {id});
}

int patchProfile(Connection& c, const QString& id, const ProfilesCompanion& patch) {
    return c.update<ProfilesTable>(patch, {{s("id"), id}});
}

std::optional<AppSetting> settingsRow(Connection& c) {
    return c.selectOne<AppSettingsTable>(s("SELECT * FROM app_settings WHERE id = 1"));
}

AppSetting getSettings(Connection& c) {
    if (auto row = settingsRow(c)) return *row;
    // Reading can therefore write: a missing row is seeded once and read again. If it is still
    // absent the function throws, so callers get a real row or an exception.
    schema::seedDefaults(c);
    if (auto row = settingsRow(c)) return *row;
    throw std::runtime_error("settings row missing after reseeding");
}

void updateSettings(Connection& c, const AppSettingsCompanion& patch) {
    // Changes the row with id 1 and does not create it; getSettings is what puts a missing row
    // back.
    c.update<AppSettingsTable>(patch, {{s("id"), qint64{1}}});
}

// ---- housekeeping ----

int pruneOrphanedRows(Connection& c) {
    QSet<QString> ids;
    c.query(s("SELECT id FROM playlists"), {},
            [&](SQLite::Statement& st) { ids.insert(QString::fromUtf8(st.getColumn(0).getText())); });
    // Without any playlist every favourite and member that names one would look orphaned, and the
    // whole lot would be deleted. An empty table therefore ends the run.
    if (ids.isEmpty()) return 0;
    int deleted = 0;
    // All rows are read into memory before the first delete, so no SELECT is still open on the
    // table while it changes.
    const auto members = c.select<MediaGroupMembersTable>(s("SELECT * FROM media_group_members"));
    for (const auto& m : members) {
        // An empty playlist id means the row is tied to no playlist, so it cannot be orphaned.
        // Rows that removePlaylistKeepingUserData left behind do count as orphans while their
        // playlist is absent.
        if (m.playlistId.isEmpty() || ids.contains(m.playlistId)) continue;
        removeGroupMember(c, m.groupId, m.contentId, m.playlistId);
        ++deleted;
    }
    const auto favourites = c.select<FavouritesTable>(s("SELECT * FROM favourites"));
    for (const auto& f : favourites) {
        if (f.playlistId.isEmpty() || ids.contains(f.playlistId)) continue;
        removeFavourite(c, f.profileId, f.contentType, f.contentId, f.playlistId);
        ++deleted;
    }
    return deleted;
}

qint64 compactIfBloated(Connection& c, qint64 freeBytes) {
    try {
        const qint64 pageCount = c.scalarInt(s("PRAGMA page_count"));
        const qint64 pageSize = c.scalarInt(s("PRAGMA page_size"));
        const qint64 freePages = c.scalarInt(s("PRAGMA freelist_count"));
        // 50000 pages of 4096 bytes are 204800000 bytes, logged as 195MB. Free pages are already
        // part of the page count, so `reusable` is a share of the file and not an addition to it.
        const qint64 fileBytes = pageCount * pageSize;
        const qint64 reusable = freePages * pageSize;
        log::line(u"DBSIZE", {{u"file", megabytes(fileBytes)},
                              {u"reusable", megabytes(reusable)},
                              {u"free", freeBytes < 0 ? QStringLiteral("unknown") : megabytes(freeBytes)}});
        if (!worthCompacting(fileBytes, reusable, freeBytes)) return 0;
        // SQLite refuses VACUUM inside a transaction, so this must be called with none open. A
        // failure is logged and reported as 0, like a run that was not worthwhile.
        c.exec(s("VACUUM"));
        // This is the figure measured before the VACUUM; the file is not measured again.
        return reusable;
    } catch (const std::exception& e) {
        log::line(u"DB", {{u"compact_failed", QString::fromUtf8(e.what())}});
        return 0;
    }
}

bool worthCompacting(qint64 fileBytes, qint64 reusableBytes, qint64 freeBytes) {
    // Too little to win back ends it, whatever the disk space. Otherwise the disk must hold the
    // copy plus the threshold as a margin; a negative `freeBytes` means the space is unknown and
    // does not prevent the run.
    if (reusableBytes < kCompactThresholdBytes) return false;
    // VACUUM writes a full copy of the file first.
    return freeBytes < 0 || freeBytes >= fileBytes + kCompactThresholdBytes;
}

PlaylistDataCounts playlistDataCounts(Connection& c, const QString& playlistId) {
    if (playlistId.isEmpty()) return {};
    // The numbered ?1 lets all the sub-queries share one bound value. "watchlist_" is ten
    // characters long, hence substr(…, 1, 10). In the history count episodes fold into their
    // series: three episodes of one series and one film give 2.
    const auto rows = c.rows(
        s("SELECT "
          "(SELECT COUNT(*) FROM favourites WHERE playlist_id = ?1 AND substr(content_type, 1, 10) != 'watchlist_') AS fav, "
          "(SELECT COUNT(*) FROM favourites WHERE playlist_id = ?1 AND substr(content_type, 1, 10) = 'watchlist_') AS wl, "
          "(SELECT COUNT(*) FROM (SELECT DISTINCT content_type, CASE WHEN series_id IS NOT NULL AND series_id != '' "
          "THEN series_id ELSE content_id END FROM watch_history WHERE playlist_id = ?1 AND content_type != 'channel')) AS hist, "
          "(SELECT COUNT(DISTINCT content_id) FROM watch_history WHERE playlist_id = ?1 AND content_type = 'channel') AS ch, "
          "(SELECT COUNT(*) FROM media_group_members WHERE playlist_id = ?1) AS mem, "
          "(SELECT COUNT(DISTINCT group_id) FROM media_group_members WHERE playlist_id = ?1) AS grp"),
        {playlistId});
    // A SELECT of sub-queries without a FROM yields exactly one row, even for an unknown playlist,
    // so front() always has something to return.
    const RowData& r = rows.front();
    const auto n = [&](const char* key) {
        // The key has to equal an AS name in the SQL; a misspelt one gives no integer and quietly
        // reads as 0.
        const SqlValue value = r.value(QString::fromLatin1(key));
        const auto* i = std::get_if<qint64>(&value);
        return i ? *i : 0;
    };
    PlaylistDataCounts out;
    out.favourites = n("fav");
    out.watchlist = n("wl");
    out.history = n("hist");
    out.channels = n("ch");
    out.groupMembers = n("mem");
    out.groups = n("grp");
    return out;
}

} // namespace tarvo::db::q
