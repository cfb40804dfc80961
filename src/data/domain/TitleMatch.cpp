/*
 * Turns provider titles and channel names into keys that can be compared, and ranks the entries
 * whose keys agree. Titles pass through a chain of text cuts: leading tags, then bracketed notes,
 * then, for the key alone, all remaining punctuation. Candidates are scored only once their keys
 * are equal. Channel names are split into words, numbers and regions, which an Interner turns into
 * integers so that comparing two keys is a walk over sorted vectors. The index and the one-off
 * comparison share compile() and keysMatch(), so both follow the same rules. An index must be
 * built before it is queried, and queries leave it unchanged.
 */
#include "data/domain/TitleMatch.h"

#include <QRegularExpression>

#include <algorithm>
#include <unordered_map>

namespace tarvo {

namespace {

using RX = QRegularExpression;

// The compiled object is never deleted, so the returned reference stays valid until the process
// ends, even while other statics are being destroyed.
const RX& rx(const char* pattern, RX::PatternOptions extra = RX::NoPatternOption) {
    // Callers keep the reference in a function-local static: one compile per pattern.
    auto* compiled = new RX(QString::fromLatin1(pattern), RX::UseUnicodePropertiesOption | extra);
    return *compiled;
}

const RX& tagPattern() {
    // Blanks are required after the separator, so the hyphen in "Spider-Man" does not make a tag.
    // The tag itself may hold hyphens and plus signs, which lets "4K-NF - Up" capture "4K-NF"
    // whole.
    static const RX& r = rx(R"(^\s*([A-Za-z0-9][A-Za-z0-9\-\+]{0,9})\s*[-|:]\s+)");
    return r;
}
const RX& leadingPipeTag() {
    static const RX& r = rx(R"(^\s*\|[^|]{1,6}\|\s*)");
    return r;
}
// Matched at a given offset (the leading tag cut walks along the text).
const RX& leadingShortTag() {
    // There is no leading anchor here; the match call must pass the anchor option, or a separator
    // further along the text would match as well.
    static const RX& r = rx(R"(\s*([a-z0-9]{1,8})\s*[-:|]\s*)");
    return r;
}
const RX& nonYearParens() {
    // The lookahead includes the closing parenthesis, so "(2019)" is kept while "(2019 remaster)"
    // is removed.
    static const RX& r = rx(R"(\((?!(19|20)\d{2}\))[^)]*\))");
    return r;
}
const RX& squareBrackets() {
    static const RX& r = rx(R"(\[[^\]]*\])");
    return r;
}
const RX& notAlphaNum() {
    // Covers lower-case ASCII only, so the text must be lower-cased first. A title written
    // entirely in another script ends up as an empty key, for which pickBestMatch returns nothing.
    static const RX& r = rx(R"([^a-z0-9])");
    return r;
}
const RX& yearParens() {
    static const RX& r = rx(R"(\((19|20)(\d{2})\))");
    return r;
}
const RX& qualityTagWord() {
    // The neighbours on both sides must be something other than a letter or digit, so "cats" does
    // not count as "ts". The match swallows those neighbours, which is fine for a yes or no answer
    // but not for cutting text.
    static const RX& r = rx(R"((?:^|[^a-z0-9])(cam|telesync|ts|hdcam)(?:[^a-z0-9]|$))", RX::CaseInsensitiveOption);
    return r;
}
const RX& blanks() {
    static const RX& r = rx(R"(\s+)");
    return r;
}
const RX& languagePipe() {
    static const RX& r = rx(R"(^\s*\|([^|]{1,6})\|\s*)");
    return r;
}
const RX& languageShort() {
    static const RX& r = rx(R"(^\s*([a-z0-9]{1,4})\s*[-:|]\s*)");
    return r;
}

// Tags are stored in lower case, since brandFor compares them exactly.
struct Brand {
    const char* tag;
    const char* name;
};

// In the order search patterns are listed.
constexpr Brand kBrands[] = {
    {"nf", "Netflix"},       {"nf-do", "Netflix DO"}, {"4k-nf", "Netflix 4K"}, {"amz", "Amazon"},
    {"4k-amz", "Amazon 4K"}, {"d+", "Disney+"},       {"4k-d+", "Disney+ 4K"}, {"a+", "Apple+"},
    {"4k-a+", "Apple+ 4K"},  {"vp", "Viaplay"},       {"prmt", "Paramount"},   {"dsc+", "Discovery+"},
};

// The result points into the static table, so it stays valid and is not owned by the caller. It is
// null for an unlisted tag.
const Brand* brandFor(const QString& lowerTag) {
    for (const Brand& b : kBrands) {
        if (lowerTag == QLatin1String(b.tag)) return &b;
    }
    return nullptr;
}

const QSet<QString>& knownLeadingTags() {
    static const QSet<QString> tags = [] {
        const char* words[] = {
            "en",     "eng",    "us",     "usa",  "uk",     "gb",     "ie",     "au",     "nz",     "ca",    "za",
            "in",     "fr",     "fra",    "fre",  "de",     "deu",    "ger",    "es",     "esp",    "spa",   "it",
            "ita",    "pt",     "por",    "br",   "bra",    "nl",     "nld",    "dut",    "se",     "swe",   "no",
            "nor",    "dk",     "dan",    "fi",   "fin",    "pl",     "pol",    "ro",     "rom",    "gr",    "gre",
            "tr",     "tur",    "ru",     "rus",  "ua",     "ukr",    "cz",     "sk",     "hu",     "bg",    "hr",
            "rs",     "si",     "al",     "mk",   "ar",     "ara",    "he",     "il",     "ir",     "per",   "kur",
            "hi",     "hin",    "tam",    "tel",  "urd",    "ben",    "jp",     "jpn",    "kr",     "kor",   "cn",
            "chi",    "tw",     "th",     "vn",   "id",     "my",     "ph",     "pk",     "mx",     "cl",    "co",
            "pe",     "ve",     "eg",     "ma",   "dz",     "tn",     "sa",     "ae",     "qa",     "kw",    "af",
            "lat",    "latino", "multi",  "exyu", "balkan", "nordic", "arabic", "french", "german", "italy", "india",
            "4k",     "8k",     "uhd",    "fhd",  "hd",     "sd",     "hq",     "lq",     "3d",     "hevc",  "h264",
            "h265",   "x264",   "x265",   "1080", "1080p",  "720",    "720p",   "480",    "480p",   "cam",   "ts",
            "hdcam",  "hdrip",  "webrip", "web",  "bluray", "dvd",    "raw",    "vip",    "ppv",    "alt",   "bkp",
            "backup", "new",    "top",    "vod",  "sub",    "subbed", "dub",    "dubbed", "vostfr", "dolby", "atmos",
            "imax",
        };
        QSet<QString> set;
        for (const char* w : words) set.insert(QString::fromLatin1(w));
        return set;
    }();
    return tags;
}

// How many leading characters of `lower` are language, country, quality or brand tags.
qsizetype leadingTagCut(const QString& lower) {
    qsizetype pos = 0;
    // At most three tags are cut. The first may be any token of up to four characters, because
    // providers use many short prefixes; later ones, and longer first ones, must be listed. "en -
    // 4k - up" moves pos to 5, then to 10, and stops at "up", which has no separator after it.
    for (int i = 0; i < 3; ++i) {
        const auto m = leadingShortTag().match(lower, pos, RX::NormalMatch, RX::AnchorAtOffsetMatchOption);
        if (!m.hasMatch()) break;
        const QString tag = m.captured(1);
        const bool cut = (i == 0 && tag.size() <= 4) || knownLeadingTags().contains(tag);
        if (!cut) break;
        pos = m.capturedEnd(0);
    }
    return pos;
}

} // namespace

// Every case that is not a brand tag returns the original text with its outer blanks intact; only
// a missing or blank title becomes empty. A remainder of one character is considered too short to
// be a title, so "NF - X" stays as it is.
QString displayTitle(const std::optional<QString>& title) {
    const QString original = title.value_or(QString());
    const QString trimmed = original.trimmed();
    if (trimmed.isEmpty()) return QString();
    const auto m = tagPattern().match(trimmed);
    if (!m.hasMatch()) return original;
    const QString rest = trimmed.mid(m.capturedEnd(0)).trimmed();
    if (rest.size() < 2) return original;
    const Brand* brand = brandFor(m.captured(1).toLower());
    if (!brand) return original;
    return QString::fromUtf8(brand->name) + QStringLiteral(" - ") + rest;
}

// The order matters: the tag and bracket patterns need the separators that the last removal
// erases, and they expect lower case. "|EN| 4K - Up (2009) [Dub]" loses "|en| ", then "4k - ",
// then "[dub]", and ends as "up2009". The year digits stay in the key; yearlessKey takes them out
// beforehand.
QString normaliseTitle(const QString& title) {
    QString t = title.toLower().trimmed();
    const auto pipe = leadingPipeTag().match(t);
    if (pipe.hasMatch()) t.remove(pipe.capturedStart(0), pipe.capturedLength(0));
    t.remove(0, leadingTagCut(t));
    t.remove(nonYearParens());
    t.remove(squareBrackets());
    t.remove(notAlphaNum());
    return t;
}

// Matches on a lower-case copy but cuts the original, which is how the case survives. "NF - The
// Crown (HD)" loses five characters at the front and the parenthesis, then the double blank is
// folded, giving "The Crown".
QString plainSearchTitle(const QString& title) {
    QString t = title.trimmed();
    const auto pipe = leadingPipeTag().match(t.toLower());
    if (pipe.hasMatch()) t.remove(0, pipe.capturedEnd(0));
    t.remove(0, leadingTagCut(t.toLower()));
    t.remove(nonYearParens());
    t.remove(squareBrackets());
    t.replace(blanks(), QStringLiteral(" "));
    return t.trimmed();
}

// A year without parentheses is not recognised, so a title that is itself a number is not taken
// for a date. The two captures are joined before conversion: "20" and "09" give 2009.
std::optional<int> yearOfTitle(const QString& title) {
    const auto m = yearParens().match(title);
    if (!m.hasMatch()) return std::nullopt;
    return (m.captured(1) + m.captured(2)).toInt();
}

// The tag is not checked against any list, so "nf - up" yields "nf"; matchScore merely compares it
// with the languages it looks for. Pipes holding only blanks do not count as a tag.
std::optional<QString> languageTagOf(const QString& title) {
    const QString lower = title.toLower().trimmed();
    if (const auto m = languagePipe().match(lower); m.hasMatch()) {
        const QString tag = m.captured(1).trimmed();
        if (!tag.isEmpty()) return tag;
    }
    if (const auto m = languageShort().match(lower); m.hasMatch()) return m.captured(1).trimmed();
    return std::nullopt;
}

bool isKnownLeadingTag(const QString& tag) { return knownLeadingTags().contains(tag.toLower()); }

std::optional<QString> providerLabelText(const QString& lowerLabel) {
    const Brand* brand = brandFor(lowerLabel);
    if (!brand) return std::nullopt;
    return QString::fromUtf8(brand->name);
}

namespace title_detail {

// The year is removed so that "Up" and "Up (2009)" share the key "up"; whether the years conflict
// is left to matchScore. Only the first parenthesised year goes, so a second one still separates
// two titles.
QString yearlessKey(const QString& title) {
    QString t = title;
    const auto m = yearParens().match(t);
    if (m.hasMatch()) t.replace(m.capturedStart(0), m.capturedLength(0), QStringLiteral(" "));
    return normaliseTitle(t);
}

bool hasQualityTagWord(const QString& title) { return qualityTagWord().match(title).hasMatch(); }

// The weights 8, 4, 2 and 1 each exceed the sum of the smaller ones, so a stronger criterion
// cannot be outvoted by weaker ones. Wanting "Up (2009)" in "en", the candidate "EN - Up (2009)"
// gets 8 + 4 + 2 + 1 = 15. A year missing on either side does not reject the candidate, it only
// forgoes the 8. The preferred language must arrive trimmed and in lower case.
std::optional<int> matchScore(const QString& wantedKey, const std::optional<int>& wantedYear,
                              const QString& preferredLanguage, const QString& candidate) {
    if (yearlessKey(candidate) != wantedKey) return std::nullopt;
    const std::optional<int> year = yearOfTitle(candidate);
    if (wantedYear && year && *wantedYear != *year) return std::nullopt;
    int score = (wantedYear && year) ? 8 : 0;
    const std::optional<QString> language = languageTagOf(candidate);
    if (!preferredLanguage.isEmpty() && language == preferredLanguage) score += 4;
    if (language == u"en") score += 2;
    if (!hasQualityTagWord(candidate)) score += 1;
    return score;
}

} // namespace title_detail

QStringList searchAliasPatterns(const QString& query) {
    const QString q = query.trimmed().toLower();
    QStringList patterns;
    // Shorter queries would be a prefix of brand names too easily.
    if (q.size() < 3) return patterns;
    for (const Brand& b : kBrands) {
        const QString name = QString::fromUtf8(b.name).toLower();
        // Both directions are tested: "net" is the start of a brand name, while "netflix up"
        // begins with one. The query "netflix" gives the patterns for nf, nf-do and 4k-nf.
        if (name.startsWith(q) || q.startsWith(name))
            patterns.append(QString::fromLatin1(b.tag) + QStringLiteral(" - %"));
    }
    return patterns;
}

std::function<bool(const QString&)> brandAliasMatcher(const QString& query) {
    const QString q = query.trimmed().toLower();
    struct Alias {
        QString prefix; // tag + " - "
        QString brandLower;
    };
    QList<Alias> aliases;
    for (const QString& pattern : searchAliasPatterns(query)) {
        // Relies on the exact four-character ending that searchAliasPatterns appends. The tag left
        // over comes from kBrands, so brandFor cannot return null on the next line.
        const QString tag = pattern.chopped(4); // drop " - %"
        aliases.append({tag + QStringLiteral(" - "), QString::fromUtf8(brandFor(tag)->name).toLower()});
    }
    if (aliases.isEmpty()) return [](const QString&) { return false; };
    // The query and the aliases are captured by value because the returned function outlives this
    // call.
    return [q, aliases](const QString& lowerTitle) {
        for (const Alias& a : aliases) {
            // The tag is replaced by the brand name before the query is looked for: "nf - up" is
            // tested as "netflix - up", so the query "netflix - up" finds it.
            if (lowerTitle.startsWith(a.prefix) &&
                (a.brandLower + QStringLiteral(" - ") + lowerTitle.mid(a.prefix.size())).contains(q))
                return true;
        }
        return false;
    };
}

// --- Channel names -------------------------------------------------------------------------

namespace {

// Fills the caller's set and returns a reference to it, so the storage must outlive every use. The
// callers pass a function-local static declared just before the reference, whose one-time
// initialisation also makes the filling happen once.
const QSet<QString>& setOf(std::initializer_list<const char*> words, QSet<QString>& storage) {
    for (const char* w : words) storage.insert(QString::fromLatin1(w));
    return storage;
}

const QSet<QString>& droppedQualityTokens() {
    static QSet<QString> s;
    static const QSet<QString>& r = setOf({"fhd",    "uhd",  "hd",   "sd",   "hq",    "lq",   "4k",   "8k",
                                           "uhd4k",  "hevc", "h265", "h264", "x265",  "x264", "1080", "1080p",
                                           "1080i",  "720",  "720p", "576",  "576p",  "480",  "480p", "raw",
                                           "backup", "bk",   "alt",  "vip",  "multi", "ma"},
                                          s);
    return r;
}

// Spellings that mark a region wherever they stand in a name.
const QSet<QString>& regionsAnywhere() {
    static QSet<QString> s;
    static const QSet<QString>& r = setOf(
        {"nz",      "nzl", "newzealand", "uk",  "gbr",     "gb",   "eng",   "england", "unitedkingdom", "usa",
         "america", "aus", "australia",  "irl", "ireland", "deu",  "esp",   "fra",     "ita",           "nld",
         "prt",     "swe", "nor",        "dnk", "pol",     "rou",  "grc",   "tur",     "rus",           "bra",
         "mex",     "zaf", "ind",        "phl", "pak",     "arab", "latino"},
        s);
    return r;
}

// Several of these codes are also ordinary words, such as "in", "it", "no" and "be", so they count
// as regions only as the first or last token. In "live in concert" the "in" remains a word.
const QSet<QString>& regionsAtEnds() {
    static QSet<QString> s;
    static const QSet<QString>& r = setOf({"au", "us", "ca", "ie", "za", "in", "ph", "pk", "fr", "de",
                                           "es", "it", "nl", "pt", "se", "no", "dk", "fi", "pl", "ro",
                                           "gr", "tr", "ru", "ar", "br", "mx", "be", "at"},
                                          s);
    return r;
}

// Brings the spellings to one form so that "gbr" and "england" both compare as "uk". Regions
// without an entry, such as "nz" or "latino", are kept unchanged by the caller's default value.
const QHash<QString, QString>& regionShortForms() {
    static const QHash<QString, QString> m = [] {
        const std::pair<const char*, const char*> pairs[] = {
            {"nzl", "nz"},       {"newzealand", "nz"},    {"gbr", "uk"},     {"gb", "uk"},  {"eng", "uk"},
            {"england", "uk"},   {"unitedkingdom", "uk"}, {"america", "us"}, {"usa", "us"}, {"aus", "au"},
            {"australia", "au"}, {"irl", "ie"},           {"ireland", "ie"}, {"deu", "de"}, {"esp", "es"},
            {"fra", "fr"},       {"ita", "it"},           {"nld", "nl"},     {"prt", "pt"}, {"swe", "se"},
            {"nor", "no"},       {"dnk", "dk"},           {"pol", "pl"},     {"rou", "ro"}, {"grc", "gr"},
            {"tur", "tr"},       {"rus", "ru"},           {"bra", "br"},     {"mex", "mx"}, {"zaf", "za"},
            {"ind", "in"},       {"phl", "ph"},           {"pak", "pk"},
        };
        QHash<QString, QString> h;
        for (const auto& [from, to] : pairs) h.insert(QString::fromLatin1(from), QString::fromLatin1(to));
        return h;
    }();
    return m;
}

const QHash<QString, QString>& wordMappings() {
    // Number words first, then aliases; no word is in both lists, so one table serves.
    static const QHash<QString, QString> m = [] {
        const std::pair<const char*, const char*> pairs[] = {
            {"one", "1"},      {"two", "2"},        {"three", "3"},      {"four", "4"}, {"five", "5"},
            {"six", "6"},      {"seven", "7"},      {"eight", "8"},      {"nine", "9"}, {"ten", "10"},
            {"ch", "channel"}, {"chan", "channel"}, {"sports", "sport"},
        };
        QHash<QString, QString> h;
        for (const auto& [from, to] : pairs) h.insert(QString::fromLatin1(from), QString::fromLatin1(to));
        return h;
    }();
    return m;
}

// The position in this array becomes the word's id in every Interner. These words stay in the full
// word set but are left out of the content comparison.
constexpr const char* kStopWords[] = {"tv", "channel", "network", "the"};

const RX& channelParens() {
    // Unlike the pattern for titles, this one removes parenthesised years too.
    static const RX& r = rx(R"(\([^)]*\))");
    return r;
}
const RX& channelPipes() {
    // Matches anywhere in the name and at any length, so a region written between pipes does not
    // reach the key.
    static const RX& r = rx(R"(\|[^|]*\|)");
    return r;
}

bool allDigits(const QString& s) {
    return !s.isEmpty() && std::all_of(s.begin(), s.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

// Splits at every run of characters other than a–z and 0–9.
QStringList alnumTokens(const QString& lower) {
    QStringList tokens;
    qsizetype start = -1;
    // Runs one step past the end and reads a blank there, so a token that reaches the end of the
    // text is closed by the same branch as the others.
    for (qsizetype i = 0; i <= lower.size(); ++i) {
        const char16_t c = i < lower.size() ? lower[i].unicode() : u' ';
        const bool alnum = (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9');
        if (alnum && start < 0) {
            start = i;
        } else if (!alnum && start >= 0) {
            tokens.append(lower.mid(start, i - start));
            start = -1;
        }
    }
    return tokens;
}

} // namespace

// Requires at least three letters across all words, so a name of only numbers, or "C 4", is too
// vague to match. Stop words count here, which keeps "Channel 4" usable.
bool ChannelNameKey::isUsable() const {
    if (words.isEmpty()) return false;
    qsizetype joined = 0;
    for (const QString& w : words) joined += w.size();
    return joined >= 3;
}

ChannelNameKey channelNameKey(const QString& name) {
    QString t = name.toLower().trimmed();
    // Most names hold none of these marks; skipping the patterns then keeps index builds fast.
    if (t.contains(u'(')) t.replace(channelParens(), QStringLiteral(" "));
    if (t.contains(u'[')) t.replace(squareBrackets(), QStringLiteral(" "));
    if (t.contains(u'|')) t.replace(channelPipes(), QStringLiteral(" "));
    // The tokeniser would otherwise drop the sign and make "Film+" equal to "Film".
    if (t.contains(u'+')) t.replace(u'+', QStringLiteral(" plus "));
    const QStringList tokens = alnumTokens(t);
    ChannelNameKey key;
    for (qsizetype i = 0; i < tokens.size(); ++i) {
        const QString& token = tokens[i];
        // Quality tokens go first, so "1080" or "720" is not taken for a channel number. "UK:
        // Arena Sports Two HD" ends with region "uk", words "arena" and "sport", and number "2".
        if (droppedQualityTokens().contains(token)) continue;
        const bool atEnd = i == 0 || i == tokens.size() - 1;
        if (regionsAnywhere().contains(token) || (atEnd && regionsAtEnds().contains(token))) {
            key.regions.insert(regionShortForms().value(token, token));
            continue;
        }
        const QString mapped = wordMappings().value(token, token);
        // Numbers are kept as text, in order and with repeats, so "1 2" and "2 1" are different
        // channels.
        if (allDigits(mapped)) key.numbers.append(mapped);
        else key.words.insert(mapped);
    }
    return key;
}

// Works on a set, so a repeated word counts once, and UHD, 4K and FHD together still add only 3.
// "Arena FHD HD Backup" scores 3 + 2 - 5 = 0.
int channelQualityScore(const QString& name) {
    const QStringList tokenList = alnumTokens(name.toLower());
    const QSet<QString> tokens(tokenList.begin(), tokenList.end());
    const auto has = [&tokens](const char* w) { return tokens.contains(QString::fromLatin1(w)); };
    int score = (has("uhd") || has("4k") || has("fhd")) ? 3 : 0;
    if (has("hd")) score += 2;
    if (has("sd")) score -= 2;
    for (const char* w : {"raw", "backup", "bkp", "alt", "vip", "test", "ppv"}) {
        if (has(w)) score -= 5;
    }
    return score;
}

// --- Compiled keys: the same rules on interned word ids, for the index -----------------------

namespace {

// Gives each distinct string a dense id, which is also its position in m_lengths. Ids can be
// compared only when they come from the same Interner.
class Interner {
public:
    Interner() {
        // Stop words must be interned before anything else, because isStop recognises them by
        // their ids being the lowest.
        for (const char* w : kStopWords) id(QString::fromLatin1(w));
    }
    [[nodiscard]] static bool isStop(int id) { return id >= 0 && id < int(std::size(kStopWords)); }

    int id(const QString& s) {
        auto it = m_ids.find(s);
        if (it != m_ids.end()) return it->second;
        const int next = int(m_lengths.size());
        m_ids.emplace(s, next);
        m_lengths.push_back(int(s.size()));
        return next;
    }
    // An id for a query word; words no channel has get ids of their own that match nothing.
    int lookup(const QString& s, std::vector<int>& unknownLengths) const {
        auto it = m_ids.find(s);
        if (it != m_ids.end()) return it->second;
        // The first unknown word gets -1, the second -2, and length() turns them back into
        // positions 0 and 1. The lengths go into the caller's vector, so a query does not alter
        // the index. Negative ids differ from every stored id, so an unknown number rules out all
        // channels.
        unknownLengths.push_back(int(s.size()));
        return -int(unknownLengths.size());
    }
    [[nodiscard]] int length(int id, const std::vector<int>& unknownLengths) const {
        return id >= 0 ? m_lengths[size_t(id)] : unknownLengths[size_t(-id - 1)];
    }

private:
    std::unordered_map<QString, int> m_ids;
    std::vector<int> m_lengths;
};

struct CompiledKey {
    std::vector<int> words;   // sorted
    std::vector<int> content; // words without stop words, sorted
    std::vector<int> numbers; // in order
    std::vector<int> regions; // sorted
    bool usable{false};
};

// Sets have no fixed iteration order, so words and regions are sorted; the equality test,
// std::includes and intersects all depend on it. Numbers keep their order because it carries
// meaning. The content list is filtered from sorted words and so is sorted already.
template <class IdOf>
CompiledKey compile(const ChannelNameKey& key, IdOf&& idOf) {
    CompiledKey c;
    c.usable = key.isUsable();
    for (const QString& w : key.words) c.words.push_back(idOf(w));
    for (const QString& n : key.numbers) c.numbers.push_back(idOf(n));
    for (const QString& r : key.regions) c.regions.push_back(idOf(r));
    std::sort(c.words.begin(), c.words.end());
    std::sort(c.regions.begin(), c.regions.end());
    for (int w : c.words) {
        if (!Interner::isStop(w)) c.content.push_back(w);
    }
    return c;
}

// Walks both lists in step, which gives the right answer only when both are sorted.
bool intersects(const std::vector<int>& a, const std::vector<int>& b) {
    auto i = a.begin();
    auto j = b.begin();
    while (i != a.end() && j != b.end()) {
        if (*i == *j) return true;
        if (*i < *j) ++i;
        else ++j;
    }
    return false;
}

// Numbers must agree exactly, while regions conflict only when both names state one. After that,
// equal word sets match, or one name's content words must all occur in the other's.
template <class LengthOf>
bool keysMatch(const CompiledKey& a, const CompiledKey& b, LengthOf&& lengthOf) {
    if (!a.usable || !b.usable) return false;
    if (a.numbers != b.numbers) return false;
    if (!a.regions.empty() && !b.regions.empty() && !intersects(a.regions, b.regions)) return false;
    if (a.words == b.words) return true;
    // Names made only of stop words can match through equal word sets alone; an empty list would
    // otherwise be contained in everything.
    if (a.content.empty() || b.content.empty()) return false;
    const bool bSmaller = b.content.size() < a.content.size();
    const std::vector<int>& smaller = bSmaller ? b.content : a.content;
    const std::vector<int>& larger = bSmaller ? a.content : b.content;
    if (!std::includes(larger.begin(), larger.end(), smaller.begin(), smaller.end())) return false;
    if (smaller.size() > 1) return true;
    qsizetype joined = 0;
    for (int w : smaller) joined += lengthOf(w);
    // A single shared word needs at least six letters to be distinctive. "Cinema" matches "Cinema
    // Extra", but "Arena", with five, does not match "Arena Extra".
    return joined > 5;
}

} // namespace

// Uses a throwaway Interner for both keys, so no id is negative and the list of unknown lengths
// stays empty. For many comparisons against one list, ChannelNameIndex avoids compiling the keys
// again.
bool channelKeysMatch(const ChannelNameKey& a, const ChannelNameKey& b) {
    Interner interner;
    const auto idOf = [&interner](const QString& s) { return interner.id(s); };
    const CompiledKey ca = compile(a, idOf);
    const CompiledKey cb = compile(b, idOf);
    const std::vector<int> none;
    return keysMatch(ca, cb, [&](int id) { return interner.length(id, none); });
}

// The vectors keys and scores run parallel to the list of entries, and the maps hold positions in
// that list.
struct ChannelNameIndex::Impl {
    Interner interner;
    std::vector<CompiledKey> keys;
    std::vector<int> scores;
    std::unordered_map<QString, std::vector<qsizetype>> byGuideId;
    // (numbers, one content word) and (numbers, the whole word set) → positions.
    std::unordered_map<QString, std::vector<qsizetype>> byWord;
    std::unordered_map<QString, std::vector<qsizetype>> byWordSet;

    // Joins interned ids, not the digits themselves. The comma after each id keeps the ids 1 and 2
    // apart from the id 12.
    static QString numbersPart(const CompiledKey& k) {
        QString s;
        for (int n : k.numbers) s += QString::number(n) + u',';
        return s;
    }
    static QString wordSetPart(const CompiledKey& k) {
        QString s;
        for (int w : k.words) s += QString::number(w) + u',';
        return s;
    }
};

ChannelNameIndex::ChannelNameIndex(const QList<Entry>& entries) : m_impl(std::make_unique<Impl>()) {
    Impl& d = *m_impl;
    d.keys.reserve(size_t(entries.size()));
    d.scores.reserve(size_t(entries.size()));
    for (qsizetype i = 0; i < entries.size(); ++i) {
        const Entry& e = entries[i];
        const QString guide = e.guideId.trimmed().toLower();
        if (!guide.isEmpty()) d.byGuideId[guide].push_back(i);
        CompiledKey key = compile(channelNameKey(e.name), [&d](const QString& s) { return d.interner.id(s); });
        // Unusable keys are left out of the name maps but are still stored below, so that
        // positions stay aligned and the channel can be found by its guide id.
        if (key.usable) {
            const QString nums = Impl::numbersPart(key) + u'|';
            for (int w : key.content) d.byWord[nums + QString::number(w)].push_back(i);
            // This entry is what makes names without content words, such as "Channel 4",
            // reachable.
            d.byWordSet[nums + Impl::wordSetPart(key)].push_back(i);
        }
        d.keys.push_back(std::move(key));
        d.scores.push_back(channelQualityScore(e.name));
    }
}

// These are defined here because unique_ptr needs the complete Impl to destroy it. A moved-from
// index holds no Impl and must be assigned again before it is queried.
ChannelNameIndex::~ChannelNameIndex() = default;
ChannelNameIndex::ChannelNameIndex(ChannelNameIndex&&) noexcept = default;
ChannelNameIndex& ChannelNameIndex::operator=(ChannelNameIndex&&) noexcept = default;

QList<ChannelNameIndex::Hit> ChannelNameIndex::match(const QString& wantedName,
                                                     const std::optional<QString>& wantEpgId) const {
    const Impl& d = *m_impl;
    QList<Hit> guideHits;
    // Marks channels already dealt with, so a guide-id hit is not repeated as a name hit and a
    // channel found under several words is compared only once, even if it was rejected.
    std::vector<char> taken(d.keys.size(), 0);
    const QString epg = wantEpgId.value_or(QString()).trimmed().toLower();
    if (!epg.isEmpty()) {
        if (auto it = d.byGuideId.find(epg); it != d.byGuideId.end()) {
            for (qsizetype i : it->second) {
                taken[size_t(i)] = 1;
                guideHits.append({i, d.scores[size_t(i)]});
            }
        }
    }
    const auto byScore = [](const Hit& a, const Hit& b) { return a.score > b.score; };
    // Positions were added in list order, and the stable sort keeps that order among equal scores.
    std::stable_sort(guideHits.begin(), guideHits.end(), byScore);

    QList<Hit> nameHits;
    std::vector<int> unknownLengths;
    const CompiledKey wanted = compile(channelNameKey(wantedName),
                                       [&](const QString& s) { return d.interner.lookup(s, unknownLengths); });
    if (wanted.usable) {
        const auto lengthOf = [&](int id) { return d.interner.length(id, unknownLengths); };
        const QString nums = Impl::numbersPart(wanted) + u'|';
        const auto consider = [&](const std::vector<qsizetype>& positions) {
            for (qsizetype i : positions) {
                if (taken[size_t(i)]) continue;
                taken[size_t(i)] = 1;
                if (keysMatch(wanted, d.keys[size_t(i)], lengthOf)) nameHits.append({i, d.scores[size_t(i)]});
            }
        };
        // Any match shares the wanted numbers and either the whole word set or a content word.
        if (auto it = d.byWordSet.find(nums + Impl::wordSetPart(wanted)); it != d.byWordSet.end()) consider(it->second);
        for (int w : wanted.content) {
            // No channel contains this word, but the others may still lead to a match: "Cinema
            // Extra" finds "Cinema" even when "extra" is unknown to the index.
            if (w < 0) continue;
            if (auto it = d.byWord.find(nums + QString::number(w)); it != d.byWord.end()) consider(it->second);
        }
        // Candidates arrive in map-lookup order, not list order, so ties are settled by position
        // to give the same ranking as for guide hits.
        std::sort(nameHits.begin(), nameHits.end(), [](const Hit& a, const Hit& b) {
            return a.score != b.score ? a.score > b.score : a.index < b.index;
        });
    }
    return guideHits + nameHits;
}

} // namespace tarvo
