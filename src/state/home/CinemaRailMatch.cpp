/*
 * Turns the film list's JSON into CinemaFilm values and matches playlist names against them.
 * Decoded films go into an index of normalised title keys plus aliases; a playlist name is reduced
 * by the same key functions, then loses one trailing tag at a time until an alias hits or nothing
 * can be cut. Both sides must keep using the same key functions, or equal titles stop meeting. The
 * index carries a signature of its title keys, and the file also supplies the sort order of films
 * and a seed fixed for the process. The tag tables and patterns are shared constants, built on
 * first use.
 */
#include "state/home/CinemaRailMatch.h"

#include "data/domain/TitleMatch.h"
#include "data/sources/XtreamTypes.h"

#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <chrono>
#include <cstdlib>

namespace tarvo::state {

using namespace Qt::StringLiterals;

namespace {

// Key order is priority. A null value counts as absent, so {"date": null, "release_date":
// "2024-05-01"} yields the second key's value.
std::optional<simdjson::dom::element> firstPresent(simdjson::dom::object object,
                                                   std::initializer_list<std::string_view> keys) {
    for (const std::string_view key : keys) {
        simdjson::dom::element value;
        if (object[key].get(value) == simdjson::SUCCESS && !value.is_null()) return value;
    }
    return std::nullopt;
}

// The text is copied into a QString, so it outlives the parsed document that owns the bytes.
// Numbers become text too, so a title sent as the number 300 reads "300"; arrays, objects and null
// give an empty string.
QString textOf(simdjson::dom::element value) {
    switch (value.type()) {
    case simdjson::dom::element_type::STRING: {
        const std::string_view text = value.get_string().value_unsafe();
        return QString::fromUtf8(text.data(), qsizetype(text.size()));
    }
    case simdjson::dom::element_type::INT64: return QString::number(value.get_int64().value_unsafe());
    case simdjson::dom::element_type::UINT64: return QString::number(value.get_uint64().value_unsafe());
    case simdjson::dom::element_type::DOUBLE: return QString::number(value.get_double().value_unsafe(), 'f', 1);
    case simdjson::dom::element_type::BOOL: return value.get_bool().value_unsafe() ? u"true"_s : u"false"_s;
    default: return {};
    }
}

std::optional<QDateTime> isoRelease(const QString& text) {
    QDateTime when = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!when.isValid()) when = QDateTime::fromString(text, Qt::ISODate);
    if (!when.isValid()) {
        const QDate day = QDate::fromString(text, Qt::ISODate);
        if (day.isValid()) when = day.startOfDay(Qt::UTC);
    }
    if (!when.isValid()) return std::nullopt;
    return when;
}

// Accepts true, 1, 1.0, "1" and "true" in either case; everything else, including "yes", counts as
// not playing.
bool playingFlag(simdjson::dom::element value) {
    if (value.is_bool()) return value.get_bool().value_unsafe();
    if (value.is_int64()) return value.get_int64().value_unsafe() == 1;
    if (value.is_uint64()) return value.get_uint64().value_unsafe() == 1;
    if (value.is_double()) return value.get_double().value_unsafe() == 1.0;
    const QString text = textOf(value);
    return text.compare(u"true", Qt::CaseInsensitive) == 0 || text == u"1";
}

// Text is trimmed first, so " 3 " gives 3. No result means unranked, which compareCinemaFilms
// places after ordinary ranks.
std::optional<qint64> rankOf(simdjson::dom::element value) {
    if (value.is_int64()) return value.get_int64().value_unsafe();
    if (value.is_uint64()) return qint64(value.get_uint64().value_unsafe());
    if (!value.is_string()) return std::nullopt; // 3.0 is not an integer text
    bool ok = false;
    const qint64 rank = textOf(value).trimmed().toLongLong(&ok, 10);
    if (!ok) return std::nullopt;
    return rank;
}

const QRegularExpression& pipeTag() {
    static const QRegularExpression re(QStringLiteral("^\\s*\\|[^|]{1,6}\\|\\s*"));
    return re;
}
const QRegularExpression& leadingTagShape() {
    // Matches "EN - Dune" and "|EN| 4K: Dune", but also "X-Men", where the short word belongs to
    // the title. A match is therefore a hint that adds a candidate in cinemaMatchFor, not proof of
    // a tag.
    static const QRegularExpression re(QStringLiteral("^\\s*(?:\\|[^|]{1,6}\\|\\s*)?[a-z0-9]{1,4}\\s*[-:|]"),
                                       QRegularExpression::CaseInsensitiveOption);
    return re;
}
const QRegularExpression& bareYear() {
    static const QRegularExpression re(QStringLiteral("^(19|20)\\d{2}$"));
    return re;
}
const QRegularExpression& seasonTag() {
    static const QRegularExpression re(QStringLiteral("^s\\d{1,2}$"));
    return re;
}

// These may be cut when only three characters remain: "sawhd" becomes "saw". The comparison is
// case-sensitive, so entries stay in lower case.
const QSet<QString>& strongTags() {
    static const QSet<QString> tags{u"hd"_s,   u"fhd"_s,  u"uhd"_s,  u"sd"_s,    u"hq"_s,   u"4k"_s,
                                    u"8k"_s,   u"3d"_s,   u"imax"_s, u"hevc"_s,  u"h264"_s, u"h265"_s,
                                    u"x264"_s, u"x265"_s, u"1080"_s, u"1080p"_s, u"720"_s,  u"720p"_s,
                                    u"576"_s,  u"576p"_s, u"480"_s,  u"480p"_s};
    return tags;
}
// Many of these also end ordinary words, so at least four characters must remain: "sawuk" stays
// whole, yet "circus" would become "circ". That is why cinemaMatchFor looks a key up before
// trimming it.
const QSet<QString>& weakTags() {
    static const QSet<QString> tags{
        u"fhd"_s,  u"uhd"_s,  u"hd"_s,   u"sd"_s,   u"hq"_s,    u"lq"_s,   u"4k"_s,    u"8k"_s,  u"3d"_s,
        u"imax"_s, u"hevc"_s, u"h264"_s, u"h265"_s, u"x264"_s,  u"x265"_s, u"1080"_s,  u"720"_s, u"576"_s,
        u"480"_s,  u"cam"_s,  u"ts"_s,   u"hdts"_s, u"hdcam"_s, u"web"_s,  u"dvd"_s,   u"raw"_s, u"bk"_s,
        u"bkp"_s,  u"alt"_s,  u"vip"_s,  u"ppv"_s,  u"new"_s,   u"top"_s,  u"multi"_s, u"dub"_s, u"sub"_s,
        u"vo"_s,   u"vf"_s,   u"vost"_s, u"en"_s,   u"eng"_s,   u"us"_s,   u"uk"_s,    u"fr"_s,  u"fra"_s,
        u"de"_s,   u"ger"_s,  u"es"_s,   u"esp"_s,  u"it"_s,    u"ita"_s,  u"pt"_s,    u"por"_s, u"br"_s,
        u"nl"_s,   u"se"_s,   u"no"_s,   u"dk"_s,   u"fi"_s,    u"pl"_s,   u"ro"_s,    u"gr"_s,  u"tr"_s,
        u"ru"_s,   u"rus"_s,  u"ar"_s,   u"ara"_s,  u"jp"_s,    u"kr"_s,   u"cn"_s,    u"in"_s,  u"lat"_s};
    return tags;
}

// An FNV-1a step fed a whole UTF-16 unit instead of a byte and masked to 31 bits. Changing the
// constants or the mask changes the signatures.
quint32 fnvStep(quint32 h, quint32 unit) { return ((h ^ unit) * 16'777'619u) & 0x7fff'ffffu; }

} // namespace

// Title and release date are required, and an entry lacking either is rejected. Playing state and
// rank are optional; a missing key leaves the member at its default.
std::optional<CinemaFilm> CinemaFilm::fromJson(simdjson::dom::object object) {
    CinemaFilm film;
    const auto title = firstPresent(object, {"title"});
    film.title = title ? textOf(*title).trimmed() : QString();
    if (film.title.isEmpty()) return std::nullopt;
    const auto date = firstPresent(object, {"date", "release_date", "releaseDate"});
    const QString dateText = date ? textOf(*date).trimmed() : QString();
    if (dateText.isEmpty()) return std::nullopt;
    const auto release = isoRelease(dateText);
    if (!release) return std::nullopt;
    film.release = *release;
    if (const auto playing = firstPresent(object, {"still_playing", "stillPlaying", "playing", "in_theatres"}))
        film.stillPlaying = playingFlag(*playing);
    if (const auto rank = firstPresent(object, {"box_office_rank", "boxOfficeRank", "rank"}))
        film.boxOfficeRank = rankOf(*rank);
    return film;
}

// A bad entry is skipped without losing the others, while a body that is not an object, or has no
// list, gives an empty list. The attribution pointer may be null; it is written only for non-blank
// text, and that can happen even when no films follow.
QList<CinemaFilm> decodeCinemaFilms(const QByteArray& body, QString* attribution) {
    QList<CinemaFilm> films;
    try {
        const JsonDocument doc = JsonDocument::parse(body);
        if (!doc.isObject()) return films;
        simdjson::dom::object root;
        if (doc.root().get_object().get(root) != simdjson::SUCCESS) return films;
        if (const auto credit = firstPresent(root, {"attribution"}); credit && attribution) {
            const QString text = textOf(*credit).trimmed();
            if (!text.isEmpty()) *attribution = text;
        }
        const auto list = firstPresent(root, {"films", "results", "titles"});
        simdjson::dom::array entries;
        if (!list || list->get_array().get(entries) != simdjson::SUCCESS) return films;
        for (const simdjson::dom::element entry : entries) {
            simdjson::dom::object object;
            if (entry.get_object().get(object) != simdjson::SUCCESS) continue;
            if (auto film = CinemaFilm::fromJson(object)) films.append(std::move(*film));
        }
    } catch (const std::exception&) {
        // A failure part-way drops the films already gathered, so callers never receive a partial
        // list from a thrown error.
        films.clear();
    }
    return films;
}

QString cinemaCatalogueKey(const QString& title) { return title_detail::yearlessKey(title); }

// Puts an "en - " prefix in front of the title proper, after any pipe tag, before the key is made:
// "X-Men" is passed on as "en - X-Men", and "|EN| X-Men" as "|EN| en - X-Men".
QString cinemaProtectedKey(const QString& title) {
    const QString trimmed = title.trimmed();
    const QRegularExpressionMatch tag = pipeTag().match(trimmed);
    const qsizetype prefix = tag.hasMatch() ? tag.capturedLength(0) : 0;
    return title_detail::yearlessKey(trimmed.left(prefix) + u"en - "_s + trimmed.mid(prefix));
}

// Two passes are needed: all main keys must be registered before any variant, so that a variant
// can't take over another film's own key. Each alias value is a key of the films table, which
// cinemaMatchFor relies on.
CinemaTitleIndex buildCinemaTitleIndex(const QList<CinemaFilm>& films) {
    CinemaTitleIndex index;
    QList<QString> owned(films.size());
    for (qsizetype i = 0; i < films.size(); ++i) {
        const QString key = cinemaProtectedKey(films[i].title);
        // For films sharing a key the first in the list wins. Skipped films leave their owned slot
        // empty, and the second pass passes over them.
        if (key.size() < 2 || index.films.contains(key)) continue;
        index.films.insert(key, films[i]);
        index.aliases.insert(key, key);
        owned[i] = key;
    }
    QSet<QString> ambiguous;
    for (qsizetype i = 0; i < films.size(); ++i) {
        const QString& key = owned[i];
        if (key.isEmpty()) continue;
        QStringList variants;
        if (films[i].title.contains(u'&'))
            variants.append(cinemaProtectedKey(QString(films[i].title).replace(u"&"_s, u" and "_s)));
        // "thebatman" also answers to "batman". The length test leaves at least four characters,
        // so very short, easily confused aliases are not made.
        if (key.startsWith(u"the") && key.size() > 6) variants.append(key.mid(3));
        for (const QString& variant : variants) {
            if (variant.size() < 2 || variant == key || ambiguous.contains(variant) || index.films.contains(variant))
                continue;
            const auto it = index.aliases.constFind(variant);
            if (it == index.aliases.constEnd()) {
                index.aliases.insert(variant, key);
            } else if (*it != key) {
                // Shared by two films: it names neither.
                index.aliases.remove(variant);
                // Remembered after removal, otherwise a third film with the same variant would
                // find it free and claim it.
                ambiguous.insert(variant);
            }
        }
    }
    // Sorting makes the signature independent of the order of the films. Only main keys are
    // hashed, so a changed date or rank leaves it as it was.
    QStringList keys = index.films.keys();
    std::sort(keys.begin(), keys.end());
    quint32 h = 2'166'136'261u;
    for (const QString& key : keys) {
        for (const QChar unit : key) h = fnvStep(h, unit.unicode());
        // Feeds a separator after each key, so "ab", "c" and "a", "bc" are different input.
        h = fnvStep(h, 10);
    }
    index.signature = qint64(h);
    return index;
}

// Cuts a single tag per call and returns nothing when none fits. "dunehdts" gives "dunehd", and a
// second call gives "dune".
std::optional<QString> cinemaTrimOneTailTag(const QString& key) {
    for (qsizetype n = 1; n <= 5; ++n) {
        const qsizetype cut = key.size() - n;
        if (cut < 3) return std::nullopt;
        const QString tail = key.right(n);
        if (strongTags().contains(tail)) return key.left(cut);
        const QString lower = tail.toLower();
        if (cut >= 4 && !lower.isEmpty() &&
            (weakTags().contains(lower) || bareYear().match(lower).hasMatch() || seasonTag().match(lower).hasMatch()))
            return key.left(cut);
    }
    return std::nullopt;
}

// Returns the film's main key, not the alias that hit. The tag-protected reading goes first when
// the name starts like a tag, then the plain one, unless both give the same key.
std::optional<QString> cinemaMatchFor(const QString& name, const CinemaTitleIndex& index) {
    if (name.isEmpty() || index.isEmpty()) return std::nullopt;
    QStringList candidates;
    if (leadingTagShape().match(name).hasMatch()) candidates.append(cinemaProtectedKey(name));
    if (const QString key = cinemaCatalogueKey(name); !candidates.contains(key)) candidates.append(key);
    for (QString k : candidates) {
        if (k.size() < 2) continue;
        std::optional<int> year = yearOfTitle(name);
        // Four lookups allow three useful trims per candidate, which bounds the work for each
        // name.
        for (int lookups = 0; lookups < 4; ++lookups) {
            if (const auto hit = index.aliases.constFind(k); hit != index.aliases.constEnd()) {
                const CinemaFilm& film = index.films[*hit];
                // One year of difference is tolerated: a copy marked 2023 fits a 2024 release, one
                // marked 2021 does not. A mismatch ends the search without trying the other
                // candidate.
                if (year && std::abs(*year - film.release.date().year()) > 1) return std::nullopt;
                return *hit;
            }
            const std::optional<QString> shorter = cinemaTrimOneTailTag(k);
            if (!shorter) break;
            const QString tail = k.mid(shorter->size());
            // A year cut from the tail is used only when the name gave none, so trimming
            // "dune2021" to "dune" still checks 2021 against the release.
            if (!year && bareYear().match(tail).hasMatch()) year = tail.toInt();
            k = *shorter;
        }
    }
    return std::nullopt;
}

// Negative puts a first: still playing, then newer release, then lower rank, with the title as the
// last tie-break.
int compareCinemaFilms(const CinemaFilm& a, const CinemaFilm& b) {
    if (a.stillPlaying != b.stillPlaying) return a.stillPlaying ? -1 : 1;
    if (a.release != b.release) return a.release > b.release ? -1 : 1;
    // Stands in for a missing rank, so a film ranked 3 precedes an unranked one when playing state
    // and release are equal.
    constexpr qint64 kNoRank = 1'048'576;
    const qint64 ra = a.boxOfficeRank.value_or(kNoRank);
    const qint64 rb = b.boxOfficeRank.value_or(kNoRank);
    if (ra != rb) return ra < rb ? -1 : 1;
    return a.title.compare(b.title);
}

// The clock is read on the first call only; later calls return the same value, so anything ordered
// by it stays stable until the process restarts.
quint64 cinemaLaunchSeed() {
    static const quint64 seed = quint64(
        std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::system_clock::now().time_since_epoch())
            .count());
    return seed;
}

} // namespace tarvo::state
