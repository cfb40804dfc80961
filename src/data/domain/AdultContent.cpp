/*
 * Decides whether categories, channels, films and series are adult, and filters lists by that
 * answer. Two tests underlie it: a narrow one on title labels, and a broad one on marker words,
 * used for category names and strict checks. Channels are tested on their UTF-8 bytes, with a
 * string built only when the bytes alone cannot settle the matter. The list filters share
 * keepNonAdult(), and the non-strict ones may then undo their work through adultFilterFallsOpen()
 * when too little is left.
 */
#include "data/domain/AdultContent.h"

#include "data/domain/Utf8Ids.h"

#include <QRegularExpression>

#include <algorithm>
#include <array>
#include <string_view>
#include <vector>

namespace tarvo {

namespace {

constexpr qsizetype kFallOpenMinInput = 501;
constexpr qsizetype kFallOpenDivisor = 5;
constexpr int kHealMaxAttempts = 8;
constexpr int kHealMaxDoubling = 4;
constexpr qint64 kHealBaseMs = 30'000;

// The pattern is case-sensitive and anchored at the start. Without the bars around XXX, a dash or
// bar followed by a blank must come after the tag, so "DE-XXX | Title" matches while "XXX-Men" and
// a lower-case "xxx - " do not.
const QRegularExpression& filingTag() {
    static const QRegularExpression re(
        QStringLiteral(R"(^\s*(?:\|\s*XXX\s*\||(?:[A-Z0-9]{1,4}-)?XXX(?:-[A-Z0-9]{1,4})?\s*[-|]\s))"));
    return re;
}

bool isAsciiLower(QChar c) { return c >= u'a' && c <= u'z'; }

// The marker occurs in `lower` with no letter a to z directly on either side.
bool containsWholeWord(const QString& lower, const QString& marker) {
    // The search moves on by one character, not by the marker's length, so overlapping places are
    // tried too. In "xxxx" the marker "xxx" is found at 0 and 1, and both are rejected because
    // another x touches it. Digits and accented letters do not count as neighbours.
    for (qsizetype at = lower.indexOf(marker); at >= 0; at = lower.indexOf(marker, at + 1)) {
        const qsizetype end = at + marker.size();
        const bool before = at > 0 && isAsciiLower(lower.at(at - 1));
        const bool after = end < lower.size() && isAsciiLower(lower.at(end));
        if (!before && !after) return true;
    }
    return false;
}

bool containsMarker(const QString& lower) {
    const QStringList& markers = adultMarkers();
    return std::any_of(markers.begin(), markers.end(), [&](const QString& m) { return lower.contains(m); });
}

// std::string_view's search: QByteArrayView::indexOf was measured far slower on short texts.
bool hasBytes(QByteArrayView text, std::string_view needle) {
    return viewOf(text).find(needle) != std::string_view::npos;
}

// isAdultItemTitle over UTF-8, building the string only for titles that hold what a match needs.
bool isAdultItemTitleUtf8(QByteArrayView title) {
    // This check must let through each form that isAdultItemTitle() accepts. A label added there
    // but not here would go unnoticed in channel names.
    const bool maybe = hasBytes(title, "XXX") || hasBytes(title, "[x]") || hasBytes(title, "[X]") ||
                       hasBytes(title, "(x)") || hasBytes(title, "(X)");
    return maybe && isAdultItemTitle(QString::fromUtf8(title));
}

char asciiLower(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }

// The markers as bytes, indexed by their first byte, so one pass over a name finds any of them
// (a search per marker was the strict channel filter's main cost).
class MarkerBytes {
public:
    MarkerBytes() {
        for (const QString& marker : adultMarkers()) {
            const QByteArray bytes = marker.toUtf8();
            // front() needs at least one byte, so the marker list must not hold an empty string.
            m_byFirst[static_cast<unsigned char>(bytes.front())].push_back(bytes);
        }
    }
    // Whether an ASCII text holds a marker, ignoring ASCII case.
    [[nodiscard]] bool foundInAscii(QByteArrayView text) const {
        const qsizetype size = text.size();
        for (qsizetype at = 0; at < size; ++at) {
            for (const QByteArray& m : m_byFirst[static_cast<unsigned char>(asciiLower(text[at]))]) {
                // The bucket already matched the first byte, so comparison starts at 1. Skipping
                // markers longer than the remaining text keeps text[at + i] in range.
                if (m.size() > size - at) continue;
                qsizetype i = 1;
                while (i < m.size() && asciiLower(text[at + i]) == m[i]) ++i;
                if (i == m.size()) return true;
            }
        }
        return false;
    }

private:
    std::array<std::vector<QByteArray>, 256> m_byFirst;
};

// isAdultCategoryName over UTF-8: an ASCII name is searched byte by byte (no marker that could
// match it is outside ASCII); any other name takes the string road.
bool hasAdultMarkerUtf8(QByteArrayView name) {
    for (const char c : name) {
        // Lower-casing beyond ASCII needs Unicode rules: "FÜR ERWACHSENE" only matches its marker
        // after QString::toLower().
        if (static_cast<unsigned char>(c) >= 0x80) return isAdultCategoryName(QString::fromUtf8(name));
    }
    static const MarkerBytes markers;
    return markers.foundInAscii(name);
}

// The flag and the category are tested before the name, which costs more to search. The marker
// search runs only in strict mode, so a channel called "Sussex News" is kept by the normal filter
// and removed by the strict one.
bool isAdultChannelUtf8(const LiveChannel& channel, const Utf8IdSet& adultCategoryIds, bool strict) {
    if (channel.isAdult()) return true;
    if (!adultCategoryIds.isEmpty() && adultCategoryIds.contains(channel.categoryIdUtf8())) return true;
    const QByteArrayView name = channel.nameUtf8();
    return isAdultItemTitleUtf8(name) || (strict && !name.isEmpty() && hasAdultMarkerUtf8(name));
}

template <typename T, typename Adult>
QList<T> keepNonAdult(const QList<T>& items, Adult adult) {
    // Most lists hold nothing adult: those are returned as they are (shared, not copied).
    const auto first = std::find_if(items.cbegin(), items.cend(), adult);
    if (first == items.cend()) return items;
    // Items before the first match are known to pass and are copied without a second test. The
    // match itself is skipped, and testing resumes after it, so the predicate runs once per item.
    QList<T> kept;
    kept.reserve(items.size());
    for (auto it = items.cbegin(); it != first; ++it) kept.append(*it);
    for (auto it = first + 1; it != items.cend(); ++it) {
        if (!adult(*it)) kept.append(*it);
    }
    return kept;
}

template <typename T>
QList<T> filterVod(const QList<T>& items, AdultVisibility visibility, const QSet<QString>& adultCategoryIds,
                   bool allowFallOpen) {
    if (visibility == AdultVisibility::visible) return items;
    QList<T> kept = keepNonAdult(items, [&](const T& item) {
        // An item without a category is judged by its title alone.
        const auto& category = item.categoryId();
        return (category && adultCategoryIds.contains(*category)) || isAdultItemTitle(item.name());
    });
    // Falling open returns the whole input, adult titles included, unlike the channel filter,
    // which still drops flagged channels.
    if (allowFallOpen && adultFilterFallsOpen(items.size(), kept.size())) return items;
    return kept;
}

} // namespace

const QStringList& adultMarkers() {
    // Markers must be lower case, because they are compared with lower-cased text. "xxxx" adds
    // nothing to a substring search that has "xxx", but the whole-word test needs it, as "xxx"
    // does not match inside "xxxx".
    static const QStringList markers{QStringLiteral("xxx"),
                                     QStringLiteral("xxxx"),
                                     QStringLiteral("adult"),
                                     QStringLiteral("18+"),
                                     QStringLiteral("+18"),
                                     QStringLiteral("21+"),
                                     QStringLiteral("porn"),
                                     QStringLiteral("erotic"),
                                     QStringLiteral("hardcore"),
                                     QStringLiteral("nsfw"),
                                     QStringLiteral("sex"),
                                     QStringLiteral("fsk18"),
                                     QStringLiteral("para adultos"),
                                     QStringLiteral("pour adultes"),
                                     QString::fromUtf8("für erwachsene"),
                                     QStringLiteral("fur erwachsene"),
                                     QStringLiteral("solo adulti"),
                                     QStringLiteral("apenas adultos"),
                                     QStringLiteral("[x]"),
                                     QStringLiteral("(x)")};
    return markers;
}

bool isWholeWordMarker(const QString& marker) {
    // "18+", "[x]" and "para adultos" give false because of their digits, signs or blank, and are
    // therefore searched as plain substrings.
    return !marker.isEmpty() && std::all_of(marker.begin(), marker.end(), isAsciiLower);
}

bool isAdultItemTitle(const QString& title) {
    qsizetype start = 0;
    while (start < title.size() && title.at(start).isSpace()) ++start;
    // For an empty or blank title this view is empty and equals neither label.
    const QStringView head = QStringView(title).mid(start, 3);
    if (head.compare(u"[x]", Qt::CaseInsensitive) == 0 || head.compare(u"(x)", Qt::CaseInsensitive) == 0) return true;
    // Every filing tag holds an upper-case XXX; most titles are rejected without the pattern.
    if (!title.contains(QLatin1String("XXX"))) return false;
    return filingTag().match(title).hasMatch();
}

bool isAdultTitleStrict(const QString& title) {
    if (isAdultItemTitle(title)) return true;
    const QString lower = title.toLower();
    for (const QString& marker : adultMarkers()) {
        // "Essex" does not match "sex" here, while "Sex Education" does; "18+" matches wherever it
        // occurs.
        if (isWholeWordMarker(marker) ? containsWholeWord(lower, marker) : lower.contains(marker)) return true;
    }
    return false;
}

bool isAdultCategoryName(const QString& name) { return !name.isEmpty() && containsMarker(name.toLower()); }

bool isAdultRow(const QSet<QString>& adultCategoryIds, const std::optional<QString>& categoryId, bool adultFlag,
                const std::optional<QString>& title) {
    // A missing title is tested as an empty one, and a missing category id matches no category.
    if (adultFlag || isAdultItemTitle(title.value_or(QString()))) return true;
    return categoryId && adultCategoryIds.contains(*categoryId);
}

bool isAdultChannel(const LiveChannel& channel, const QSet<QString>& adultCategoryIds, bool strict) {
    // The UTF-8 id set is built anew for this single channel. For a list, filterAdultChannels()
    // builds it once and shares it across the items.
    return isAdultChannelUtf8(channel, Utf8IdSet(adultCategoryIds), strict);
}

void collectAdultCategoryIds(const QList<Category>& categories, QSet<QString>& into) {
    // Ids are added without clearing `into`, so several category lists can be gathered into one
    // set.
    for (const Category& category : categories) {
        if (isAdultCategoryName(category.categoryName())) into.insert(category.categoryId());
    }
}

QList<Category> filterAdultCategories(const QList<Category>& categories, AdultVisibility visibility) {
    if (visibility == AdultVisibility::visible) return categories;
    return keepNonAdult(categories, [](const Category& c) { return isAdultCategoryName(c.categoryName()); });
}

QList<LiveChannel> filterAdultChannels(const QList<LiveChannel>& channels, AdultVisibility visibility,
                                       const QSet<QString>& adultCategoryIds, bool strict) {
    if (visibility == AdultVisibility::visible) return channels;
    const Utf8IdSet ids(adultCategoryIds);
    QList<LiveChannel> kept = keepNonAdult(channels,
                                           [&](const LiveChannel& c) { return isAdultChannelUtf8(c, ids, strict); });
    // The second pass starts from the original list and tests the flag alone. With 1000 channels
    // and 150 kept, 150 is below 200, so the channels hidden for their title or category come
    // back.
    if (!strict && adultFilterFallsOpen(channels.size(), kept.size()))
        return keepNonAdult(channels, [](const LiveChannel& c) { return c.isAdult(); });
    return kept;
}

QList<Movie> filterAdultMovies(const QList<Movie>& movies, AdultVisibility visibility,
                               const QSet<QString>& adultCategoryIds, bool allowFallOpen) {
    return filterVod(movies, visibility, adultCategoryIds, allowFallOpen);
}

QList<Series> filterAdultSeries(const QList<Series>& series, AdultVisibility visibility,
                                const QSet<QString>& adultCategoryIds, bool allowFallOpen) {
    return filterVod(series, visibility, adultCategoryIds, allowFallOpen);
}

bool adultFilterFallsOpen(qsizetype inputCount, qsizetype keptCount) {
    // With 501 items the division gives 100: keeping 99 falls open, keeping 100 does not. A list
    // of 500 never does, even when nothing is kept.
    return inputCount >= kFallOpenMinInput && keptCount < inputCount / kFallOpenDivisor;
}

std::optional<qint64> adultHealDelayMs(int attempt) {
    if (attempt < 0 || attempt >= kHealMaxAttempts) return std::nullopt;
    // The range check above keeps the shift from being negative, and the cap holds it at 4.
    // Attempt 0 waits 30,000 ms, attempt 1 60,000 ms, and attempts 4 to 7 each wait 480,000 ms.
    return kHealBaseMs << std::min(attempt, kHealMaxDoubling);
}

} // namespace tarvo
