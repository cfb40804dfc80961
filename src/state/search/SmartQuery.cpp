/*
 * Reads a wish in two passes over the same lower-case text. The first pass looks for genre
 * keywords and patterns in the whole text and sets genres, flags and years; the second goes word
 * by word and keeps what neither a stop word, a keyword nor a year explains. "Funny films from the
 * 90s" gives comedy, films only, 1990 to 1999 and no left-over text. The tables and patterns are
 * built once and shared by all calls.
 */
#include "state/search/SmartQuery.h"

#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <array>
#include <vector>

namespace tarvo::state {

namespace {

using namespace Qt::Literals::StringLiterals;

const QString kSmartAdultKey = u"adult"_s;

struct SmartGenreRow {
    QString key;
    QStringList keywords;
};

// The row order is the order of `genres` in the result. Keywords are compared with lower-case
// text, so a new one must be lower case too.
const std::vector<SmartGenreRow>& smartGenreTable() {
    static const std::vector<SmartGenreRow> table{
        {u"horror"_s, {u"horror"_s, u"scary"_s, u"creepy"_s, u"terror"_s, u"slasher"_s, u"haunted"_s, u"zombie"_s}},
        {u"comedy"_s, {u"comedy"_s, u"funny"_s, u"laugh"_s, u"hilarious"_s, u"sitcom"_s}},
        {u"action"_s, {u"action"_s, u"fight scene"_s, u"explosion"_s, u"martial art"_s}},
        {u"romance"_s, {u"romance"_s, u"romantic"_s, u"rom com"_s, u"romcom"_s, u"love story"_s}},
        {u"thriller"_s, {u"thriller"_s, u"suspense"_s, u"mystery"_s}},
        {u"drama"_s, {u"drama"_s}},
        {u"sci-fi"_s, {u"sci-fi"_s, u"scifi"_s, u"science fiction"_s, u"space"_s, u"alien"_s}},
        {u"documentary"_s, {u"documentary"_s, u"docu"_s}},
        {u"kids"_s, {u"kids"_s, u"family"_s, u"cartoon"_s, u"animation"_s, u"children"_s, u"disney"_s, u"pixar"_s}},
        {u"crime"_s, {u"crime"_s, u"mafia"_s, u"gangster"_s, u"heist"_s, u"detective"_s}},
        {kSmartAdultKey, {u"adult"_s, u"xxx"_s, u"porn"_s, u"18+"_s, u"nsfw"_s, u"erotic"_s, u"lesbian"_s}},
    };
    return table;
}

// Words that carry no title on their own. They are compared after punctuation is removed, so
// entries must be plain lower-case letters or digits.
const QSet<QString>& smartStopWords() {
    static const QSet<QString> words{
        u"movie"_s,     u"movies"_s,   u"film"_s,   u"films"_s,   u"series"_s,    u"show"_s,    u"shows"_s,
        u"tv"_s,        u"new"_s,      u"newest"_s, u"recent"_s,  u"latest"_s,    u"just"_s,    u"added"_s,
        u"fresh"_s,     u"top"_s,      u"best"_s,   u"highest"_s, u"highly"_s,    u"rated"_s,   u"great"_s,
        u"acclaimed"_s, u"good"_s,     u"rating"_s, u"a"_s,       u"an"_s,        u"the"_s,     u"some"_s,
        u"something"_s, u"anything"_s, u"me"_s,     u"i"_s,       u"want"_s,      u"wanna"_s,   u"to"_s,
        u"watch"_s,     u"watching"_s, u"find"_s,   u"for"_s,     u"of"_s,        u"with"_s,    u"like"_s,
        u"please"_s,    u"can"_s,      u"you"_s,    u"u"_s,       u"recommend"_s, u"suggest"_s, u"about"_s,
        u"and"_s,       u"or"_s,       u"on"_s,     u"in"_s,      u"stuff"_s,     u"things"_s,  u"thing"_s,
        u"that"_s,      u"have"_s,     u"from"_s,   u"set"_s,     u"based"_s,     u"my"_s,      u"is"_s,
        u"are"_s,
    };
    return words;
}

// Every keyword of the table, split at single spaces.
const QSet<QString>& smartKeywordWords() {
    // Splitting matters for phrases: "love story" puts both "love" and "story" in the set, and the
    // left-over pass, which sees one word at a time, can then drop them.
    static const QSet<QString> words = [] {
        QSet<QString> all;
        for (const auto& row : smartGenreTable()) {
            for (const auto& keyword : row.keywords) {
                for (const auto& word : keyword.split(u' ', Qt::SkipEmptyParts)) all.insert(word);
            }
        }
        return all;
    }();
    return words;
}

// The values index the array in `smartPattern`, so both lists must keep the same order and length.
enum class SmartPattern { isNew, top, films, series, decade, year, decadeWord, yearWord, dropped };

const QRegularExpression& smartPattern(SmartPattern which) {
    static const std::array<QRegularExpression, 9> patterns{
        QRegularExpression(u"\\b(new|newest|recent|latest|just added|fresh)\\b"_s),
        QRegularExpression(u"\\b(top|best|highest|highly rated|top rated|great|acclaimed)\\b"_s),
        QRegularExpression(u"\\bmovies?\\b|\\bfilms?\\b"_s),
        QRegularExpression(u"\\b(series|shows?|tv shows?)\\b"_s),
        QRegularExpression(u"\\b(\\d0)s\\b"_s),
        QRegularExpression(u"\\b(19|20)\\d{2}\\b"_s),
        QRegularExpression(u"^\\d0s$"_s),
        QRegularExpression(u"^(19|20)\\d{2}$"_s),
        QRegularExpression(u"[^a-z0-9]"_s),
    };
    return patterns.at(static_cast<std::size_t>(which));
}

bool matches(SmartPattern which, const QString& text) { return smartPattern(which).match(text).hasMatch(); }

} // namespace

bool SmartQuery::isEmpty() const {
    return genres.isEmpty() && text.isEmpty() && !wantsNew && !wantsTop && !adult && !yearFrom;
}

SmartQuery SmartQuery::scoped(SmartScope scope) const {
    SmartQuery narrowed = *this;
    // The opposite flag is checked first, so a query for series stays a series query in the films
    // view and the two flags are not both set here.
    if (scope == SmartScope::movies && !seriesOnly) narrowed.moviesOnly = true;
    if (scope == SmartScope::series && !moviesOnly) narrowed.seriesOnly = true;
    return narrowed;
}

SmartQuery interpretSmartQuery(const QString& raw) {
    const QString padded = u' ' + raw.toLower().trimmed() + u' ';
    const QString trimmed = padded.trimmed();
    SmartQuery query;
    if (trimmed.isEmpty()) return query;

    for (const auto& row : smartGenreTable()) {
        // A plain substring test, not a word test: "docuseries" names documentary through "docu".
        const bool named = std::any_of(row.keywords.cbegin(), row.keywords.cend(),
                                       [&](const QString& keyword) { return padded.contains(keyword); });
        if (!named) continue;
        if (row.key == kSmartAdultKey) {
            query.adult = true;
        } else {
            query.genres.append(row.key);
        }
    }

    query.wantsNew = matches(SmartPattern::isNew, padded);
    query.wantsTop = matches(SmartPattern::top, padded);
    const bool films = matches(SmartPattern::films, padded);
    const bool series = matches(SmartPattern::series, padded);

    if (const auto decade = smartPattern(SmartPattern::decade).match(padded); decade.hasMatch()) {
        const int n = decade.captured(1).toInt();
        // Two-digit decades below 30 belong to this century: "20s" starts at 2020, "30s" at 1930.
        query.yearFrom = n < 30 ? n + 2000 : n + 1900;
        query.yearTo = *query.yearFrom + 9;
    }
    // Runs after the decade, so a full year replaces it: "90s 1994" ends as 1994 to 1994.
    if (const auto year = smartPattern(SmartPattern::year).match(padded); year.hasMatch()) {
        query.yearFrom = year.captured(0).toInt();
        query.yearTo = query.yearFrom;
    }

    static const QRegularExpression blanks(u"\\s+"_s);
    QStringList left;
    for (QString word : trimmed.split(blanks, Qt::SkipEmptyParts)) {
        // Comes before the lookups so that punctuation does not hide a known word: "sci-fi"
        // becomes "scifi", which is a keyword, and "films," becomes "films".
        word.remove(smartPattern(SmartPattern::dropped));
        if (word.isEmpty() || smartStopWords().contains(word) || smartKeywordWords().contains(word)) continue;
        // These patterns are anchored at both ends, so only a word that is entirely a decade or
        // year is dropped; its value was already taken from the whole text.
        if (matches(SmartPattern::decadeWord, word) || matches(SmartPattern::yearWord, word)) continue;
        left.append(word);
    }
    query.text = left.join(u' ');

    // Naming both kinds, as in "movies and shows", restricts to neither.
    query.moviesOnly = films && !series;
    query.seriesOnly = series && !films;
    return query;
}

} // namespace tarvo::state
