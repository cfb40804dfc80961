// Mood wishes as typed, and the query each one becomes.
#include "state/search/SmartQuery.h"

#include "support/QtPrinters.h"

#include <gtest/gtest.h>

using namespace tarvo::state;
using namespace Qt::Literals::StringLiterals;

namespace {

struct SmartPhraseCase {
    const char* raw;
    QStringList genres;
    QString text;
    std::optional<int> yearFrom;
    std::optional<int> yearTo;
    // n: new, t: top, a: adult, m: films only, s: series only, e: isEmpty
    const char* flags;
};

std::string smartFlagsOf(const SmartQuery& q) {
    std::string flags;
    if (q.wantsNew) flags += 'n';
    if (q.wantsTop) flags += 't';
    if (q.adult) flags += 'a';
    if (q.moviesOnly) flags += 'm';
    if (q.seriesOnly) flags += 's';
    if (q.isEmpty()) flags += 'e';
    return flags;
}

TEST(SmartQuery, PhrasesBecomeQueries) {
    const std::vector<SmartPhraseCase> cases{
        {"", {}, {}, {}, {}, "e"},
        {"   \t ", {}, {}, {}, {}, "e"},
        {"something to watch", {}, {}, {}, {}, "e"},
        {"funny films from the 90s", {u"comedy"_s}, {}, 1990, 1999, "m"},
        {"new series", {}, {}, {}, {}, "ns"},
        {"top horror 2019", {u"horror"_s}, {}, 2019, 2019, "t"},
        {"Scary Movies from the 80s", {u"horror"_s}, {}, 1980, 1989, "m"},
        // "scifi" left after stripping "sci-fi" is a keyword word, so no title text.
        {"best sci-fi series 2019", {u"sci-fi"_s}, {}, 2019, 2019, "ts"},
        // Table order, whatever the typed order.
        {"comedy horror", {u"horror"_s, u"comedy"_s}, {}, {}, {}, ""},
        {"the godfather", {}, u"godfather"_s, {}, {}, ""},
        // Keywords are found inside words; the word itself still counts as title text.
        {"melodrama", {u"drama"_s}, u"melodrama"_s, {}, {}, ""},
        {"addams family", {u"kids"_s}, u"addams"_s, {}, {}, ""},
        {"fight scene heaven", {u"action"_s}, u"heaven"_s, {}, {}, ""},
        // Stripping "18+" gives "18", which is no keyword word.
        {"18+ movies", {}, u"18"_s, {}, {}, "am"},
        {"erotic thriller", {u"thriller"_s}, {}, {}, {}, "a"},
        {"20s", {}, {}, 2020, 2029, ""},
        {"00s", {}, {}, 2000, 2009, ""},
        {"30s", {}, {}, 1930, 1939, ""},
        {"80s 1985", {}, {}, 1985, 1985, ""},
        // A year glued to letters is no year.
        {"1980s", {}, u"1980s"_s, {}, {}, ""},
        {"movies and shows", {}, {}, {}, {}, "e"},
        {"movies", {}, {}, {}, {}, "me"},
        {"tv shows", {}, {}, {}, {}, "se"},
        {"just added", {}, {}, {}, {}, "n"},
        {"highly rated", {}, {}, {}, {}, "t"},
        {"newcastle", {}, u"newcastle"_s, {}, {}, ""},
        {"amélie", {}, u"amlie"_s, {}, {}, ""},
        {"  star   wars!! ", {}, u"star wars"_s, {}, {}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.raw);
        const SmartQuery q = interpretSmartQuery(QString::fromUtf8(c.raw));
        EXPECT_EQ(q.genres, c.genres);
        EXPECT_EQ(q.text, c.text);
        EXPECT_EQ(q.yearFrom, c.yearFrom);
        EXPECT_EQ(q.yearTo, c.yearTo);
        EXPECT_EQ(smartFlagsOf(q), c.flags);
    }
}

TEST(SmartQuery, ScopedNarrowsOnlyAQueryThatNamesNoKind) {
    struct ScopeCase {
        const char* raw;
        SmartScope scope;
        const char* flags;
    };
    const std::vector<ScopeCase> cases{
        {"horror", SmartScope::any, ""},
        {"horror", SmartScope::movies, "m"},
        {"horror", SmartScope::series, "s"},
        {"horror series", SmartScope::movies, "s"},
        {"horror movies", SmartScope::series, "m"},
        {"movies and series", SmartScope::series, "se"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.raw);
        const SmartQuery q = interpretSmartQuery(QString::fromUtf8(c.raw));
        const SmartQuery narrowed = q.scoped(c.scope);
        EXPECT_EQ(smartFlagsOf(narrowed), c.flags);
        EXPECT_EQ(narrowed.genres, q.genres);
    }
}

} // namespace
