/*
 * Derives a channel's fallback look from nothing but its name, by two separate routes. One hashes
 * the name: the hue is taken from the hash, and the drift of the pictogram from a generator seeded
 * with it, so both repeat for equal names. The other reads the text: initials come from its words,
 * and the icon from an ordered keyword table searched top to bottom. Chance enters the icon only
 * when the matching row names no fixed one or when no row matches.
 */
#include "widgets/tiles/ChannelLook.h"

#include <QRandomGenerator>
#include <QRegularExpression>

#include <array>
#include <numbers>
#include <span>

namespace tarvo::ui {

// Cuts one prefix at most, so "UK | HD - News" becomes "HD - News". In "Info - One" the first word
// has four letters and stays. A name without a prefix is only trimmed.
QString stripCountry(const QString& name) {
    static const QRegularExpression prefix(QStringLiteral("^\\s*[A-Za-z]{2,3}\\s*[-|]\\s*"));
    QString out = name;
    const QRegularExpressionMatch m = prefix.match(out);
    // The pattern is anchored at the start, so the captured length, leading spaces included, is
    // exactly what has to be cut.
    if (m.hasMatch()) out.remove(0, m.capturedLength());
    return out.trimmed();
}

// Order counts because each round multiplies the earlier sum: "AB" gives 65 × 31 + 66 = 2081, "BA"
// gives 2111. An empty name gives 0. Case and spaces are hashed as they stand, so callers must
// pass the same spelling to get the same look. Hue and motion both rest on this value, and
// changing the formula shifts both for existing names.
quint32 channelNameHash(const QString& name) {
    quint32 h = 0;
    for (const QChar c : name) h = (h * 31u + c.unicode()) & 0x7FFFFFFFu;
    return h;
}

// The modulo works on an unsigned value, so the hue stays within 182 to 237: for "AB", 2081 mod 56
// is 9 and the hue 191.
int channelHue(const QString& name) { return 182 + static_cast<int>(channelNameHash(name) % 56u); }

// Only the hue depends on the name; saturation and lightness are fixed. fromHslF takes the hue as
// a fraction of a full turn, so 191 is passed as about 0.53.
QColor channelColor(const QString& name) { return QColor::fromHslF(channelHue(name) / 360.0f, 0.46f, 0.40f, 1.0f); }

// Scales red, green and blue by one factor and leaves alpha alone: with `fraction` 0.25, a red of
// 0.8 becomes 0.6. The fraction is not clamped and has to lie between 0 and 1.
QColor towardBlack(const QColor& c, double fraction) {
    const double keep = 1.0 - fraction;
    return QColor::fromRgbF(static_cast<float>(c.redF() * keep), static_cast<float>(c.greenF() * keep),
                            static_cast<float>(c.blueF() * keep), c.alphaF());
}

// Two words or more give the first letters of the first two, a single word its first two
// characters: "UK | Sky Sports" gives "SS", "Discovery" gives "DI".
QString channelAvatarInitials(const QString& name) {
    QString part = name;
    const qsizetype bar = part.lastIndexOf(QLatin1Char('|'));
    // Takes the text after the last bar, unless the bar ends the name and nothing would remain.
    if (bar >= 0 && bar != part.size() - 1) part = part.mid(bar + 1);
    // Other characters become spaces instead of vanishing, so punctuation parts words: "BBC-One"
    // gives "BO". Only ASCII letters and digits are kept.
    for (QChar& c : part) {
        const char16_t u = c.unicode();
        const bool keep = (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') || u == ' ';
        if (!keep) c = QLatin1Char(' ');
    }
    const QStringList words = part.trimmed().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (words.isEmpty()) return QStringLiteral("?");
    if (words.size() == 1) return words.first().left(2).toUpper();
    return (words.at(0).left(1) + words.at(1).left(1)).toUpper();
}

namespace {

// The row applies when any one of its keywords occurs in the name. The spans point into the static
// arrays below, which outlive every lookup.
struct GenreRow {
    const char* icon; // nullptr: one of the sport icons at random
    std::span<const char* const> keywords;
};

// The pick is bounded by the array's own size, so entries can be added without touching the
// lookup.
constexpr const char* kSportIcons[] = {"sports_soccer",  "sports_basketball", "sports_football", "sports_tennis",
                                       "sports_cricket", "sports_volleyball", "sports_baseball", "sports_rugby",
                                       "sports_golf",    "sports_hockey"};
constexpr const char* kPlainIcons[] = {"live_tv", "tv", "connected_tv", "ondemand_video", "theaters", "public"};

// Keywords are searched in the lower-cased name and must be lower case themselves. A space at an
// end demands a word boundary there: " mall" does not hit "small", and " nba" does not hit "wnba",
// which is therefore listed separately.
constexpr const char* k1[] = {"basketball", " nba", "wnba", "euroleague"};
constexpr const char* k2[] = {"golf", " pga", "lpga", "ryder cup"};
constexpr const char* k3[] = {"cricket", " ipl", " bbl", " t20", "ashes"};
constexpr const char* k4[] = {"tennis", " atp", " wta", "wimbledon", "roland garros"};
constexpr const char* k5[] = {"baseball", " mlb"};
constexpr const char* k6[] = {"hockey", " nhl"};
constexpr const char* k7[] = {"rugby", " nrl", " afl", "super league"};
constexpr const char* k8[] = {"boxing", " ufc", " mma", "wwe", "wrestl", "fight", "bellator"};
constexpr const char* k9[] = {"racing", " f1 ", "formula", "motogp", "nascar", "motor", "rally"};
constexpr const char* k10[] = {"volleyball"};
constexpr const char* k11[] = {"handball"};
constexpr const char* k12[] = {" nfl", "gridiron", "super bowl"};
constexpr const char* k13[] = {"cycling", "tour de france", " velo", "giro", "peloton"};
constexpr const char* k14[] = {"swim", "aquatic", "diving"};
constexpr const char* k15[] = {"skiing", "snowboard", "slopes", "winter sport"};
constexpr const char* k16[] = {"ice skat", "figure skat", "skating"};
constexpr const char* k17[] = {"skateboard"};
constexpr const char* k18[] = {"gym", "fitness", "workout", "yoga", "pilates"};
constexpr const char* k19[] = {"esport", "e-sport", " gaming", " gamer", "twitch", "video game"};
// Broad sport words, tried after the single sports. "football" stands here, so "Football HD" gets
// any of the ten sport icons.
constexpr const char* k20[] = {
    "sport", "football", "soccer", " epl", "premier league", "la liga",   "bundesliga", "serie a",  "champions", "uefa",
    "fifa",  "bein",     "dazn",   "espn", "fox sport",      "sky sport", "league",     "athletic", "olympic"};
constexpr const char* k21[] = {"cook",  "food",   "kitchen",    "chef",   "cuisine",  "recipe", " bbq",
                               "grill", "baking", "masterchef", "gordon", "culinary", "dinner"};
constexpr const char* k22[] = {"kid",  "cartoon",  "disney", "nick",     "boomerang", "junior",   " jr ",
                               "baby", "cbeebies", "toon",   "pbs kids", "cocomelon", "preschool"};
constexpr const char* k23[] = {"anime", "manga"};
constexpr const char* k24[] = {"news", " cnn",     "bbc news", "msnbc",   "aljazeera", "al jazeera", "bloomberg",
                               "cnbc", "sky news", "fox news", "gb news", "euronews",  "reuters"};
constexpr const char* k25[] = {"crime",    "criminal",      "police", " csi",     " fbi",  "detective",  "investigat",
                               "forensic", "law and order", "murder", "homicide", "mafia", "true crime", "court tv"};
constexpr const char* k26[] = {"comedy", "comedian", "sitcom", "stand-up", "stand up", "laugh"};
constexpr const char* k27[] = {"church", "gospel", "faith",   "christian", "islam",    "quran",  "bible",
                               "god tv", "ewtn",   "religio", "catholic",  "hillsong", "daystar"};
constexpr const char* k28[] = {"weather", "climate", "forecast", "meteo"};
constexpr const char* k29[] = {"radio", " fm ", " fm)"};
constexpr const char* k30[] = {"music", " mtv",  "vevo",   " vh1",    "kerrang", "clubland",
                               "trace", " hits", " dance", "concert", "karaoke"};
constexpr const char* k31[] = {"science", " nasa", " space", "physics", "biology", "cosmos"};
constexpr const char* k32[] = {"history", "heritage", "ancient", "museum", "civilisation"};
constexpr const char* k33[] = {"wildlife", "nature", "animal",       "safari",  " zoo",
                               "jungle",   "ocean",  "planet earth", "aquarium"};
constexpr const char* k34[] = {"discovery", "documentary", "docu", "nat geo", "national geographic"};
constexpr const char* k35[] = {"travel", " tour", "adventure", " journey", "nomad", "holiday "};
constexpr const char* k36[] = {" shop", " qvc", "store", " mall", "bazaar", "shopping"};
constexpr const char* k37[] = {"fashion", "style", "beauty", "glamour", "makeup", " model"};
constexpr const char* k38[] = {"top gear", "motoring", " auto", "car tv", "garage", "automobile"};
constexpr const char* k39[] = {"health", "medical", "doctor", "wellness", "hospital"};
constexpr const char* k40[] = {"business", "finance", "stock market", "economy", "forex", "crypto", "nasdaq", "money"};
constexpr const char* k41[] = {"hgtv", " diy", "garden", "property", "real estate", "renovat"};
constexpr const char* k42[] = {"reality", "big brother", "love island", "housewives"};
constexpr const char* k43[] = {"quiz", "game show", "jeopardy", "trivia"};
constexpr const char* k44[] = {"christmas", " xmas", "festive"};
constexpr const char* k45[] = {"movie",     "cinema", " film",    " hbo",  "cinemax", " mgm",       "premiere",
                               "hollywood", "action", "thriller", "drama", "horror",  "blockbuster"};

// The first matching row wins, so narrow rows must stay above broad ones: "Sky Sports Tennis" has
// to meet "tennis" before "sport", and "Esports TV" has to meet "esport" before the "sport" inside
// it. A row beyond the stated 45 does not compile; a missing one leaves an empty row that matches
// nothing.
const std::array<GenreRow, 45> kRows{{
    {"sports_basketball", k1},
    {"sports_golf", k2},
    {"sports_cricket", k3},
    {"sports_tennis", k4},
    {"sports_baseball", k5},
    {"sports_hockey", k6},
    {"sports_rugby", k7},
    {"sports_mma", k8},
    {"sports_motorsports", k9},
    {"sports_volleyball", k10},
    {"sports_handball", k11},
    {"sports_football", k12},
    {"directions_bike", k13},
    {"pool", k14},
    {"downhill_skiing", k15},
    {"ice_skating", k16},
    {"skateboarding", k17},
    {"fitness_center", k18},
    {"sports_esports", k19},
    {nullptr, k20},
    {"restaurant", k21},
    {"toys", k22},
    {"animation", k23},
    {"newspaper", k24},
    {"local_police", k25},
    {"theater_comedy", k26},
    {"church", k27},
    {"cloud", k28},
    {"radio", k29},
    {"music_note", k30},
    {"science", k31},
    {"museum", k32},
    {"pets", k33},
    {"travel_explore", k34},
    {"flight", k35},
    {"shopping_cart", k36},
    {"checkroom", k37},
    {"directions_car", k38},
    {"health_and_safety", k39},
    {"business_center", k40},
    {"handyman", k41},
    {"groups", k42},
    {"quiz", k43},
    {"celebration", k44},
    {"local_movies", k45},
}};

// Yields 0 to bound - 1, so `bound` must be positive.
int unseededPick(int bound) { return static_cast<int>(QRandomGenerator::global()->bounded(bound)); }

} // namespace

QString channelGenreIcon(const QString& name, const PickIndex& pick) {
    // Calling an empty std::function throws, so the default is put in place first. The reference
    // keeps the resulting temporary alive until the function returns.
    const PickIndex& choose = pick ? pick : PickIndex(unseededPick);
    // Padding with spaces lets " nba" or " fm " match at either end of the name too.
    const QString hay = QLatin1Char(' ') + name.toLower() + QLatin1Char(' ');
    for (const GenreRow& row : kRows) {
        for (const char* kw : row.keywords) {
            if (!hay.contains(QLatin1String(kw))) continue;
            if (row.icon) return QLatin1String(row.icon);
            // The index is used unchecked: a `pick` passed in must return at least 0 and less than
            // its bound.
            return QLatin1String(kSportIcons[choose(static_cast<int>(std::size(kSportIcons)))]);
        }
    }
    return QLatin1String(kPlainIcons[choose(static_cast<int>(std::size(kPlainIcons)))]);
}

MotifMotion motifMotionFor(const QString& name) {
    // The seed makes the sequence repeatable, and the draws below depend on their order: adding,
    // removing or swapping one changes values for names already in use.
    QRandomGenerator rng(channelNameHash(name));
    MotifMotion m;
    m.phase = rng.generateDouble() * 2 * std::numbers::pi;
    // Twice a draw from [0, 1), less one, lies in [-1, 1): a draw of 0.75 gives 0.5, here 5 px.
    m.ax = (2 * rng.generateDouble() - 1) * 10;
    m.ay = (2 * rng.generateDouble() - 1) * 8;
    m.rot = (2 * rng.generateDouble() - 1) * 0.18;
    // The bound is exclusive, so periods run from 5000 to 8999 ms.
    m.periodMs = 5000 + static_cast<int>(rng.bounded(4000));
    return m;
}

} // namespace tarvo::ui
