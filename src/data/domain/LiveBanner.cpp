/*
 * Sorts what is on a channel into a banner category by looking words up in fixed tables, and
 * shortens channel names to initials. Both paths start from banner_detail::normalise, whose
 * lower-case, space-padded text the tables are written to match. classifyLiveBanner tries the
 * programme texts against one table by whole words, then the channel name and category text
 * against another by substring, and isMixedBroadcaster decides whether the name may count. The
 * tables are built on first use and not changed afterwards.
 */
#include "data/domain/LiveBanner.h"

#include <QRegularExpression>
#include <QStringList>

#include <array>
#include <initializer_list>
#include <utility>
#include <vector>

namespace tarvo {

namespace {

using C = LiveBannerCategory;

// One category with its words. The position of an entry in its table is its priority, since the
// first entry with a hit wins.
struct WordList {
    C category;
    QStringList words;
};

// Words must be written as normalise leaves text, or they can never match: lower-case, with "sci
// fi" rather than "sci-fi".
QStringList list(std::initializer_list<const char*> words) {
    QStringList out;
    for (const char* w : words) out.append(QString::fromLatin1(w));
    return out;
}

// Programme vocabulary, tested as whole words, in the order of testing.
const std::vector<WordList>& programmeWords() {
    // Moving an entry changes results: "Sports News" is sport because sport is tested before news.
    static const std::vector<WordList> lists{
        {C::sport,
         list({"sport",        "sports",        "rugby",      "football",   "soccer",  "cricket", "racing",
               "motorsport",   "formula 1",     "f1",         "boxing",     "ufc",     "mma",     "wrestling",
               "tennis",       "golf",          "basketball", "nba",        "nfl",     "nhl",     "baseball",
               "athletics",    "cycling",       "darts",      "snooker",    "league",  "match",   "tournament",
               "championship", "grand prix",    "test match", "highlights", "netball", "hockey",  "olympics",
               "super rugby",  "premier league"})},
        {C::news, list({"news", "breaking news", "current affairs", "bulletin", "headlines", "politics",
                        "business news", "world news", "international news", "weather report", "election", "finance",
                        "market update", "newsroom", "newsnight", "press conference"})},
        {C::kidsFamily, list({"kids", "children", "cartoon", "cartoons", "animation", "animated", "preschool", "junior",
                              "family", "nursery", "toddler", "bedtime"})},
        {C::documentaryNature,
         list({"documentary", "nature", "wildlife", "history", "science", "investigation", "factual", "animals",
               "planet", "archaeology", "biography", "true crime", "natural world", "universe", "expedition"})},
        {C::moviesDrama, list({"movie", "movies", "film", "cinema", "drama", "thriller", "horror", "romance", "western",
                               "sci fi", "science fiction", "premiere", "feature film", "blockbuster", "crime drama"})},
        {C::lifestyleFoodTravel,
         list({"food",    "cooking",    "cook",     "recipe", "recipes",   "kitchen", "travel", "lifestyle",
               "home",    "renovation", "property", "garden", "gardening", "reality", "health", "fitness",
               "fashion", "restaurant", "chef",     "bake",   "baking",    "holiday"})},
        {C::musicEntertainment, list({"music", "concert", "live performance", "chart", "charts", "hits", "music video",
                                      "awards", "talent", "entertainment", "variety", "festival", "gig", "unplugged"})},
    };
    return lists;
}

// Channel brands, tested as plain substrings, in the order of testing.
const std::vector<WordList>& channelWords() {
    // Substrings also catch names written together: "SkySports1" contains "sport".
    static const std::vector<WordList> lists{
        {C::sport, list({"espn",       "sky sport",  "sky sports", "bein sport", "bein sports", "eurosport",
                         "fox sports", "supersport", "sportsnet",  "rugby",      "ufc",         "racing",
                         "golf",       "tennis",     "cricket",    "nba tv",     "nfl network", "mutv",
                         "lfc tv",     "motorsport", "sport",      "sports"})},
        {C::news,
         list({"cnn", "bbc news", "sky news", "al jazeera", "newsmax", "fox news", "msnbc", "euronews", "france 24",
               "dw news", "cnbc", "bloomberg", "abc news", "cbs news", "nbc news", "news", "rai news"})},
        {C::kidsFamily,
         list({"cartoon network", "nickelodeon", "nick jr", "nicktoons", "disney junior", "disney channel", "boomerang",
               "cbeebies", "cbbc", "baby tv", "babytv", "kids", "cartoons", "pbs kids", "rai gulp", "rai yoyo"})},
        {C::documentaryNature,
         list({"discovery", "history", "national geographic", "nat geo", "animal planet", "pbs", "smithsonian",
               "crime investigation", "investigation discovery", "documentary", "curiosity"})},
        {C::moviesDrama, list({"hbo", "cinemax", "starz", "showtime", "sky cinema", "movies", "movie", "cinema",
                               "film4", "tnt", "amc", "paramount network", "sony movies"})},
        {C::lifestyleFoodTravel, list({"food network", "travel channel", "hgtv", "lifestyle", "cooking channel", "tlc",
                                       "e4", "home and garden", "fashion tv", "fashiontv"})},
        {C::musicEntertainment, list({"mtv", "vevo", "music choice", "kerrang", "clubland", "now 70s", "now 80s", "vh1",
                                      "trace", "music", "radio", "the box"})},
    };
    return lists;
}

// Broadcasters whose name alone says little about the genre. They are found as substrings, so
// "ten" also hits "tennis"; looksPlainBroadcaster sorts such cases out.
const QStringList& mixedBroadcasters() {
    static const QStringList l = list(
        {"channel 9", "channel 7", "channel 10", "tvnz",  "tv one", "tv2",           "three",        "itv",
         "rte",       "abc",       "cbs",        "nbc",   "fox",    "rai 1",         "rai 2",        "rai 3",
         "bbc one",   "bbc two",   "bbc 1",      "bbc 2", "sbs",    "seven network", "nine network", "ten"});
    return l;
}

// A whole word from this list shows that a name does state its genre, which keeps "ABC News" from
// being treated as a mixed broadcaster.
const QStringList& genreWords() {
    static const QStringList l = list(
        {"sport",     "sports",   "news",  "movie",  "movies",  "cinema",      "film",          "films", "kids",
         "cartoon",   "cartoons", "music", "comedy", "drama",   "documentary", "documentaries", "food",  "travel",
         "lifestyle", "racing",   "golf",  "tennis", "cricket", "rugby",       "football"});
    return l;
}

// Region, quality and filler words that do not make a name more specific, so looksPlainBroadcaster
// skips them in its count.
const QStringList& uncountedWords() {
    static const QStringList l = list({"au",      "nz",      "uk",     "us",        "usa",      "ca",   "hd",     "fhd",
                                       "uhd",     "4k",      "sd",     "live",      "vip",      "raw",  "backup", "tv",
                                       "channel", "network", "sydney", "melbourne", "auckland", "east", "west"});
    return l;
}

// Words dropped before initials are formed, so that "UK: Sky Sports 1 HD" and "Sky Sports 1" give
// the same result.
const QStringList& initialsLeftOut() {
    static const QStringList l = list({"au",   "nz",  "uk",  "us",     "usa", "ca",   "ie",  "za",      "in",  "de",
                                       "fr",   "es",  "it",  "nl",     "hd",  "fhd",  "uhd", "4k",      "8k",  "sd",
                                       "live", "vip", "raw", "backup", "alt", "plus", "tv",  "channel", "the", "and"});
    return l;
}

// Relies on the space normalise puts at each end: without it a word at the start or end of the
// text would be missed. "sportsman" does not match "sport".
bool hasAny(const QString& normalised, const QStringList& words) {
    for (const QString& w : words) {
        if (normalised.contains(u' ' + w + u' ')) return true;
    }
    return false;
}

std::optional<C> matchProgramme(const QString& normalised) {
    for (const auto& l : programmeWords()) {
        if (hasAny(normalised, l.words)) return l.category;
    }
    return std::nullopt;
}

std::optional<C> matchChannel(const QString& normalised) {
    for (const auto& l : channelWords()) {
        for (const QString& w : l.words) {
            if (normalised.contains(w)) return l.category;
        }
    }
    return std::nullopt;
}

// Fails on mixed words such as "70s" and on numbers beyond 64 bits.
bool isInteger(const QString& word) {
    bool ok = false;
    (void)word.toLongLong(&ok, 10);
    return ok;
}

// Plain means no genre word and fewer than three telling words: "BBC One HD" counts "bbc" and
// "one" but not "hd", so it is plain.
bool looksPlainBroadcaster(const QString& normalised) {
    if (hasAny(normalised, genreWords())) return false;
    int counted = 0;
    for (const QString& w : normalised.trimmed().split(u' ', Qt::SkipEmptyParts)) {
        if (!uncountedWords().contains(w) && !isInteger(w)) ++counted;
    }
    return counted < 3;
}

// A broadcaster name is not enough when the channel table also has a hit; then the name must look
// plain too. "Tennis Channel" contains "ten" but carries the genre word "tennis", so it is not
// mixed and stays sport. "CBS Radio" has a hit on "radio" but looks plain, so its name is passed
// over and the category text decides.
bool isMixedBroadcaster(const QString& normalised) {
    bool named = false;
    for (const QString& b : mixedBroadcasters()) {
        if (normalised.contains(b)) {
            named = true;
            break;
        }
    }
    if (!named) return false;
    return !matchChannel(normalised) || looksPlainBroadcaster(normalised);
}

} // namespace

namespace banner_detail {

QString normalise(const std::optional<QString>& text) {
    // Missing text still gives a space, which matches no table word, so callers need no check of
    // their own.
    if (!text || text->isEmpty()) return QStringLiteral(" ");
    static const QRegularExpression other(QStringLiteral("[^a-z0-9+&' ]+"));
    static const QRegularExpression digitWord(QStringLiteral("(\\d)([a-z]{2,})"));
    static const QRegularExpression spaces(QStringLiteral("\\s+"));
    // Lower-casing must come first, as the next pattern would turn capitals into spaces. Letters
    // outside a to z become separators too.
    QString t = text->toLower();
    t.replace(other, QStringLiteral(" "));
    // Parts a digit from two or more letters: "1hd" becomes "1 hd", while "4k" and "70s" stay
    // whole.
    t.replace(digitWord, QStringLiteral("\\1 \\2"));
    // Runs last because both replacements above can leave several spaces, and phrases in the
    // tables expect single ones.
    t.replace(spaces, QStringLiteral(" "));
    return u' ' + t.trimmed() + u' ';
}

} // namespace banner_detail

QString toString(LiveBannerCategory category) {
    // Indexed by the enum's value, so a new category needs its name at the matching position.
    static const char* const names[] = {"general",
                                        "sport",
                                        "news",
                                        "moviesDrama",
                                        "kidsFamily",
                                        "documentaryNature",
                                        "musicEntertainment",
                                        "lifestyleFoodTravel"};
    return QStringLiteral("LiveBannerCategory.") + QString::fromLatin1(names[int(category)]);
}

LiveBannerCategory classifyLiveBanner(const std::optional<QString>& channelName,
                                      const std::optional<QString>& categoryText,
                                      const std::optional<QString>& programmeDescription,
                                      const std::optional<QString>& programmeTitle) {
    using banner_detail::normalise;
    // Title and description are tested one after the other, so a hit in the title wins whatever
    // the description says. On "BBC One", the title "Match of the Day" gives sport through
    // "match".
    if (const auto c = matchProgramme(normalise(programmeTitle))) return *c;
    if (const auto c = matchProgramme(normalise(programmeDescription))) return *c;
    const QString channel = normalise(channelName);
    if (!isMixedBroadcaster(channel)) {
        if (const auto c = matchChannel(channel)) return *c;
    }
    // The category text goes through the channel table, not the programme one: "UK | Sports" gives
    // sport.
    if (const auto c = matchChannel(normalise(categoryText))) return *c;
    return C::general;
}

// Works through a series of cases from the most to the least specific form, so the order of the
// returns matters. The result is none when no usable word is left, as for "UK HD".
std::optional<QString> channelInitials(const std::optional<QString>& name) {
    const QString text = banner_detail::normalise(name).trimmed();
    if (text.isEmpty()) return std::nullopt;
    QStringList words;
    for (const QString& w : text.split(u' ', Qt::SkipEmptyParts)) {
        if (!initialsLeftOut().contains(w)) words.append(w);
    }
    if (words.isEmpty()) return std::nullopt;
    QString number;
    for (const QString& w : words) {
        // Takes the first number of at most two characters; a longer one such as "101" is treated
        // as an ordinary word.
        if (w.size() <= 2 && isInteger(w)) {
            number = w;
            break;
        }
    }
    QStringList letterWords;
    for (const QString& w : words) {
        if (w[0] >= u'a' && w[0] <= u'z') letterWords.append(w);
    }
    const QString& first = words.first();
    // "7mate" was split into "7 mate" by normalise and gives "7".
    if (!number.isEmpty() && first == number) return number;
    if (first.size() <= 4 && first[0] >= u'a' && first[0] <= u'z') {
        QString out = first.toUpper();
        // The number is added only while the whole stays within five characters: "ESPN 2" gives
        // ESPN2, but "ESPN 24" gives ESPN.
        if (!number.isEmpty() && out.size() + number.size() <= 5) out += number;
        return out;
    }
    if (letterWords.isEmpty() && !number.isEmpty()) return number;
    // A single long word is cut instead of reduced to one letter, and its number is dropped:
    // "Eurosport 2" gives EURO.
    if (letterWords.size() == 1) return letterWords.first().left(4).toUpper();
    // Reached by a lone word that does not start with a letter, such as "101".
    if (words.size() == 1) return first.left(4).toUpper();
    QString initials;
    for (const QString& w : letterWords) {
        // At most four initials, taken from words that start with a letter: "National Geographic
        // Wild" gives NGW.
        if (initials.size() == 4) break;
        initials += w[0].toUpper();
    }
    // Happens when several words remain but none starts with a letter and none is a short number,
    // as in "101 202".
    if (initials.isEmpty()) return std::nullopt;
    return initials;
}

} // namespace tarvo
