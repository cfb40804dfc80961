/*
 * Turns a catalogue name into match keys, a search word, a badge and a score, so that copies of
 * one film or series can be told and ordered. versionProbeTerm picks the word to search with,
 * versionSpellings gives the keys of each side, and isSameTitleVersion compares two such lists.
 * titleVersionOf gathers a copy's fields and badge, from which rankVersion scores it. The tag
 * words serve both the probe and versionCore, so changing them moves the keys as well as the word
 * searched for.
 */
#include "data/domain/TitleVersions.h"

#include "core/Artwork.h"
#include "data/domain/TitleMatch.h"

#include <QDate>
#include <QHash>
#include <QRegularExpression>
#include <QSet>

#include <array>
#include <string_view>
#include <utility>

namespace tarvo {

namespace {

using RX = QRegularExpression;

// Entries must be lower case, as the look-ups are, and at most five characters long, since
// versionCore tries no longer ending; "hdcam" and "multi" are at that limit.
constexpr std::array kVersionTagWords = {
    "fhd",  "uhd",  "hd",   "sd",   "hq",  "lq",  "4k",  "8k",  "3d",  "imax",  "hevc",  "h264",
    "h265", "x264", "x265", "1080", "720", "576", "480", "cam", "ts",  "hdts",  "hdcam", "web",
    "dvd",  "raw",  "bk",   "bkp",  "alt", "vip", "ppv", "new", "top", "multi", "dub",   "sub",
    "vo",   "vf",   "vost", "en",   "eng", "us",  "uk",  "fr",  "fra", "de",    "ger",   "es",
    "esp",  "it",   "ita",  "pt",   "por", "br",  "nl",  "se",  "no",  "dk",    "fi",    "pl",
    "ro",   "gr",   "tr",   "ru",   "rus", "ar",  "ara", "jp",  "kr",  "cn",    "in",    "lat",
};
static_assert(kVersionTagWords.size() == 72);

// These words lose only a tie in versionProbeTerm: "the", "sun" gives "sun", while "under", "the",
// "sea" still gives "under", the longest.
constexpr std::array kProbeStopWords = {
    "the", "and",  "for",  "from", "with", "into", "onto",  "over", "under", "upon",  "till",
    "you", "your", "this", "that", "what", "when", "where", "who",  "how",   "are",   "was",
    "not", "all",  "out",  "off",  "our",  "his",  "her",   "its",  "about", "after", "before",
};
static_assert(kProbeStopWords.size() == 33);

// The array behind tags lives only as long as the table the entry is written in, so tagMeanings
// copies the strings out before that table goes.
struct Meaning {
    const char* text;
    std::initializer_list<const char*> tags;
};

// The set is never deleted, so the reference stays good even while statics are destroyed at exit.
// Callers must keep it in a static of their own, or each call would build another set.
const QSet<QString>& latinWordSet(const auto& words) {
    auto* set = new QSet<QString>;
    for (const char* w : words) set->insert(QString::fromLatin1(w));
    return *set;
}

const QSet<QString>& versionTags() {
    static const QSet<QString>& set = latinWordSet(kVersionTagWords);
    return set;
}

const QSet<QString>& probeStopWords() {
    static const QSet<QString>& set = latinWordSet(kProbeStopWords);
    return set;
}

const QHash<QString, QString>& tagMeanings() {
    static const QHash<QString, QString> map = [] {
        const Meaning meanings[] = {
            {"English", {"en", "eng"}},
            {"English (US)", {"us", "usa"}},
            {"English (UK)", {"uk", "gb"}},
            {"English (AU)", {"au"}},
            {"English (NZ)", {"nz"}},
            {"Canadian", {"ca"}},
            {"Irish", {"ie"}},
            {"South African", {"za"}},
            {"French", {"fr", "fra", "fre", "vf"}},
            {"German", {"de", "ger", "deu"}},
            {"Spanish", {"es", "esp", "spa"}},
            {"Latin Spanish", {"lat", "latino"}},
            {"Italian", {"it", "ita"}},
            {"Portuguese", {"pt", "por"}},
            {"Brazilian", {"br", "bra"}},
            {"Dutch", {"nl", "dut", "nld"}},
            {"Swedish", {"se", "swe"}},
            {"Norwegian", {"no", "nor"}},
            {"Danish", {"dk", "dan"}},
            {"Finnish", {"fi", "fin"}},
            {"Polish", {"pl", "pol"}},
            {"Romanian", {"ro", "rom"}},
            {"Greek", {"gr", "gre"}},
            {"Turkish", {"tr", "tur"}},
            {"Russian", {"ru", "rus"}},
            {"Ukrainian", {"ua", "ukr"}},
            {"Czech", {"cz"}},
            {"Slovak", {"sk"}},
            {"Hungarian", {"hu"}},
            {"Bulgarian", {"bg"}},
            {"Croatian", {"hr"}},
            {"Serbian", {"rs"}},
            {"Slovenian", {"si"}},
            {"Macedonian", {"mk"}},
            {"Albanian", {"al", "alb"}},
            {"Ex-Yugoslav", {"exyu"}},
            {"Balkan", {"balkan"}},
            {"Nordic", {"nordic"}},
            {"Arabic", {"ar", "ara", "arabic"}},
            {"Egyptian", {"eg"}},
            {"Moroccan", {"ma"}},
            {"Algerian", {"dz"}},
            {"Hebrew", {"he", "il"}},
            {"Persian", {"ir", "per", "fa"}},
            {"Kurdish", {"kur"}},
            {"Hindi", {"hi", "hin"}},
            {"Indian", {"in", "india"}},
            {"Tamil", {"tam"}},
            {"Telugu", {"tel"}},
            {"Urdu", {"urd"}},
            {"Bengali", {"ben"}},
            {"Pakistani", {"pk"}},
            {"Japanese", {"jp", "jpn"}},
            {"Korean", {"kr", "kor"}},
            {"Chinese", {"cn", "chi"}},
            {"Taiwanese", {"tw"}},
            {"Thai", {"th"}},
            {"Vietnamese", {"vn"}},
            {"Indonesian", {"id"}},
            {"Malay", {"my"}},
            {"Filipino", {"ph"}},
            {"Mexican", {"mx"}},
            {"Chilean", {"cl"}},
            {"Colombian", {"co"}},
            {"Peruvian", {"pe"}},
            {"Venezuelan", {"ve"}},
            {"Netflix", {"nf"}},
            {"Amazon", {"amz"}},
            {"Disney+", {"dsny", "ds"}},
            {"HBO", {"hbo"}},
            {"Apple TV+", {"appl"}},
            {"Multi-language", {"multi"}},
            {"4K Ultra HD", {"4k", "uhd"}},
            {"8K", {"8k"}},
            {"Full HD", {"fhd"}},
            {"HD", {"hd"}},
            {"Standard quality", {"sd"}},
            {"VIP feed", {"vip"}},
            {"Pay-per-view", {"ppv"}},
            {"Subtitled", {"sub", "vost"}},
            {"Dubbed", {"dub"}},
            {"3D", {"3d"}},
            {"IMAX", {"imax"}},
        };
        QHash<QString, QString> out;
        for (const Meaning& m : meanings) {
            for (const char* tag : m.tags) out.insert(QString::fromLatin1(tag), QString::fromUtf8(m.text));
        }
        return out;
    }();
    return map;
}

// Group 1 is the whole label and group 2 its first part: "4K-AMZ - Dune" gives "4K-AMZ" and "4K".
// The shape alone also fits "X-MEN: FIRST CLASS", so versionSpellings asks isProviderLabel before
// it cuts anything.
const RX& stackedLabel() {
    static const RX r(QStringLiteral(R"(^\s*(([A-Z0-9]{1,4})(?:\+|-[A-Z0-9]{1,5}\+?))\s*[-:|]\s+)"));
    return r;
}

const RX& bareTailYear() {
    static const RX r(QStringLiteral(R"((?:^|\s)((?:19|20)\d{2})\s*$)"));
    return r;
}

int currentYear(std::optional<int> nowYear) { return nowYear.value_or(QDate::currentDate().year()); }

// Takes 1900 to 2099 whatever the current year is, so "2049" is passed over as a probe word
// although versionSpellings may refuse it as a year.
bool isYearWord(const QString& word) {
    return word.size() == 4 && (word.startsWith(u"19") || word.startsWith(u"20")) && word[2].isDigit() &&
           word[3].isDigit();
}

// A name with "&" is tried as it stands and with " and ", so "Fast & Slow" can meet "Fast and
// Slow". Keys under two characters are dropped. Duplicates are judged by key and year together, so
// one key may be listed with different years.
void addSpelling(QList<KeyYear>& keys, const QString& text, std::optional<int> year) {
    QStringList texts{text};
    if (text.contains(u'&')) texts << QString(text).replace(u'&', QStringLiteral(" and "));
    for (const QString& t : std::as_const(texts)) {
        const QString key = versionCore(title_detail::yearlessKey(t));
        if (key.size() < 2) continue;
        KeyYear k{key, year};
        if (!keys.contains(k)) keys.append(std::move(k));
    }
}

bool isProviderLabel(const QString& whole, const QString& first) {
    return whole.contains(u'+') || providerLabelText(whole.toLower()).has_value() || isKnownLeadingTag(first);
}

template <class T>
TitleVersion versionOf(const T& item, QString id, const std::optional<QString>& art, int order) {
    TitleVersion v{item, std::move(id), item.name()};
    // The year found in the name wins over the item's year text. It has to be settled before the
    // label, which falls back on it.
    v.year = yearOfTitle(v.name);
    if (!v.year) v.year = yearNumberOf(item.year());
    v.label = versionLabel(v.name, v.year);
    v.categoryId = item.categoryId();
    v.highRes = looksHighRes(v.name);
    v.camCopy = title_detail::hasQualityTagWord(v.name);
    const QString trimmedArt = art.value_or(QString()).trimmed();
    v.hasArt = !trimmedArt.isEmpty();
    if (v.hasArt) v.art = trimmedArt;
    v.order = order;
    return v;
}

} // namespace

std::optional<int> yearNumberOf(const std::optional<QString>& text) {
    if (!text) return std::nullopt;
    bool ok = false;
    // The whole trimmed text must be a number: " 2021 " gives 2021, "2021-10-22" gives none.
    const int n = text->trimmed().toInt(&ok);
    if (!ok) return std::nullopt;
    return n;
}

// The flag tells a missing year, hashed as -1, from a real -1. As in operator==, a missing year is
// a value of its own, so a hash look-up does not give the looser year match of isSameTitleVersion.
size_t qHash(const KeyYear& k, size_t seed) noexcept { return qHashMulti(seed, k.key, k.year.value_or(-1), !!k.year); }

QString toString(const KeyYear& k) {
    return QStringLiteral("KeyYear(%1, %2)").arg(k.key, k.year ? QString::number(*k.year) : QStringLiteral("none"));
}

TitleVersion titleVersionOf(const Movie& film, int order) {
    return versionOf(film, film.streamId(), film.poster(), order);
}

TitleVersion titleVersionOf(const Series& series, int order) {
    return versionOf(series, series.seriesId(), series.cover(), order);
}

QString versionProbeTerm(const QString& title) {
    // Compiled per call: a look-up asks once.
    const RX parenYear(QStringLiteral(R"(\((19|20)\d{2}\))"));
    const RX separators(QStringLiteral("[^a-z0-9]+"));
    QString plain = plainSearchTitle(title);
    if (const auto m = parenYear.match(plain); m.hasMatch())
        plain.replace(m.capturedStart(0), m.capturedLength(0), QStringLiteral(" "));
    const QStringList words = plain.toLower().split(separators, Qt::SkipEmptyParts);
    QString best;
    for (const QString& word : words) {
        if (versionTags().contains(word) || isYearWord(word)) continue;
        // A longer word wins; on a tie the earlier one holds unless it is a stop word and the
        // newcomer is not. "blade", "runner", "2049" gives "runner".
        if (word.size() > best.size() ||
            (word.size() == best.size() && probeStopWords().contains(best) && !probeStopWords().contains(word)))
            best = word;
    }
    // Names made up of tags and years still need a probe: "1917" comes back as itself, while "it",
    // a tag of two letters, ends as an empty text below.
    if (best.isEmpty()) {
        for (const QString& word : words) {
            if (word.size() > best.size()) best = word;
        }
    }
    return best.size() < 3 ? QString() : best;
}

QList<KeyYear> versionSpellings(const QString& title, const std::optional<QString>& yearText,
                                std::optional<int> nowYear) {
    const int now = currentYear(nowYear);
    std::optional<int> given = yearNumberOf(yearText);
    // With a nowYear of 2025 the years 1900 to 2027 pass. One outside becomes unknown, which
    // agrees with any year, instead of a wrong year that would block a match.
    if (given && (*given < 1900 || *given > now + 2)) given.reset();

    QList<KeyYear> keys;
    const std::optional<int> parenYear = yearOfTitle(title);
    addSpelling(keys, title, parenYear ? parenYear : given);

    // The trailing year is a second reading; the full name stays in the list. With a nowYear of
    // 2025, "Dune 2021" adds "Dune" with 2021, while "Blade Runner 2049" adds nothing, as 2049 is
    // past 2027. A bare "1917" leaves no name and adds nothing either.
    if (!parenYear) {
        const QString plain = plainSearchTitle(title);
        if (const auto m = bareTailYear().match(plain); m.hasMatch()) {
            const int tail = m.captured(1).toInt();
            const QString before = plain.left(m.capturedStart(0)).trimmed();
            if (tail >= 1900 && tail <= now + 2 && title_detail::yearlessKey(before).size() >= 3)
                addSpelling(keys, before, tail);
        }
    }

    // "NF-DO - …" or "4K-AMZ - …": the label is one tag, which the leading-tag cut only removes
    // in part; spell the name again as if it carried a plain language tag.
    if (const auto m = stackedLabel().match(title); m.hasMatch() && isProviderLabel(m.captured(1), m.captured(2))) {
        const QString rest = title.mid(m.capturedEnd(0));
        // This recursion goes one level deep: a name starting with "EN - " cannot fit
        // stackedLabel, which wants a "+" or "-" right after the first part. Passing now on keeps
        // the year range the same.
        for (const KeyYear& k : versionSpellings(QStringLiteral("EN - ") + rest, yearText, now)) {
            if (!keys.contains(k)) keys.append(k);
        }
    }
    return keys;
}

// Matches do not chain: a key without a year matches the same key of 1984 and of 2021, yet those
// two do not match each other. An empty list matches nothing.
bool isSameTitleVersion(const QList<KeyYear>& a, const QList<KeyYear>& b) {
    for (const KeyYear& x : a) {
        for (const KeyYear& y : b) {
            if (x.key == y.key && (!x.year || !y.year || *x.year == *y.year)) return true;
        }
    }
    return false;
}

// Endings are tried from one character up, and the first hit is cut. "dune4k" misses on "k", hits
// on "4k" and gives "dune"; "up4k" stays whole, because only two characters would be left.
QString versionCore(const QString& key) {
    for (int i = 1; i <= 5; ++i) {
        if (key.size() - i < 3) break;
        if (versionTags().contains(key.right(i).toLower())) return key.left(key.size() - i);
    }
    return key;
}

// Each weight exceeds the sum of those below it, so lesser signs cannot outvote a greater one: 32
// against 8 + 4 + 2 + 1 = 15, and 8 against 7. A new weight must keep that gap. A year missing on
// either side earns nothing.
int rankVersion(const TitleVersion& version, const std::optional<QString>& sourceTag, std::optional<int> sourceYear) {
    const std::optional<QString> tag = languageTagOf(version.name);
    int score = 0;
    if (version.highRes) score += 32;
    if (sourceTag && !sourceTag->isEmpty() && tag == sourceTag) score += 8;
    if (tag == u"en") score += 4;
    if (!version.camCopy) score += 2;
    if (version.year && sourceYear && *version.year == *sourceYear) score += 1;
    return score;
}

QString versionLabel(const QString& name, std::optional<int> year) {
    if (looksHighRes(name)) return QStringLiteral("4K");
    const QString tag = languageTagOf(name).value_or(QString()).trimmed();
    if (!tag.isEmpty()) return providerLabelText(tag.toLower()).value_or(tag.toUpper());
    if (year) return QString::number(*year);
    return QStringLiteral("•");
}

std::optional<QString> versionTagMeaning(const std::optional<QString>& tag) {
    const QString t = tag.value_or(QString()).trimmed().toLower();
    if (t.isEmpty()) return std::nullopt;
    const auto it = tagMeanings().constFind(t);
    if (it == tagMeanings().constEnd()) return std::nullopt;
    return *it;
}

} // namespace tarvo
