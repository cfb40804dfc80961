/*
 * Recognises provider labels with anchored patterns and picks the text an episode row shows.
 * episodeRowTitle tries episodeOwnName first, then isBareEpisodeLabel and
 * isPlaceholderEpisodeTitle, before it turns to the lookup title. The two label tests share
 * labelOfThisEpisode, which differs between them just in the pattern it is given, and which
 * compares show names through comparableShow and sameShow. Both sides must be in comparable form
 * before sameShow sees them.
 */
#include "data/domain/EpisodeNaming.h"

#include <QRegularExpression>

namespace tarvo {

namespace {

// Unicode white space for \s and \S (as providers' titles carry no-break spaces), but only ASCII
// digits in the codes.
constexpr auto kUnicode = QRegularExpression::UseUnicodePropertiesOption;

// The greedy first group keeps dashes inside the show part: "en - Show - S01E02 - Pilot" captures
// "en - Show", "01", "02" and "Pilot".
const QRegularExpression& fullLabel() {
    static const QRegularExpression re(
        QStringLiteral(R"(^(.*\S)\s+-\s+[Ss]([0-9]{1,3})\s*[Ee]([0-9]{1,4})\s+-\s+(.*\S)\s*$)"), kUnicode);
    return re;
}
// Groups 1 to 3 must stay numbered as in fullLabel, because labelOfThisEpisode reads them from
// either pattern.
const QRegularExpression& bareLabel() {
    static const QRegularExpression re(QStringLiteral(R"(^(.*\S)\s+-\s+[Ss]([0-9]{1,3})\s*[Ee]([0-9]{1,4})\s*$)"),
                                       kUnicode);
    return re;
}
// Anchored at both ends, so "Episode 2: Pilot" is no placeholder.
const QRegularExpression& placeholder() {
    static const QRegularExpression re(QStringLiteral(R"(^\s*(episode|ep\.?|e)\s*[0-9]+\s*$)"),
                                       kUnicode | QRegularExpression::CaseInsensitiveOption);
    return re;
}
const QRegularExpression& leadingCode() {
    static const QRegularExpression re(QStringLiteral(R"(^\S{1,12}\s+-\s+)"), kUnicode);
    return re;
}
const QRegularExpression& bracketed() {
    static const QRegularExpression re(QStringLiteral(R"(\([^)]*\)|\[[^\]]*\])"), kUnicode);
    return re;
}
const QRegularExpression& spaces() {
    static const QRegularExpression re(QStringLiteral(R"(\s+)"), kUnicode);
    return re;
}

// Steps shared by the full and the bare label: the show part names this show, and the codes
// name this season and (when known) this episode. Gives the match on success.
std::optional<QRegularExpressionMatch> labelOfThisEpisode(const QRegularExpression& pattern, const QString& title,
                                                          std::optional<qint64> episodeNum, qint64 season,
                                                          const QString& showName) {
    const QString t = title.trimmed();
    if (t.isEmpty()) return std::nullopt;
    auto m = pattern.match(t);
    if (!m.hasMatch()) return std::nullopt;
    const QString show = episode_detail::comparableShow(m.captured(1));
    // A show part made up of brackets alone, such as "(2019)", folds to nothing and cannot name a
    // show.
    if (show.isEmpty()) return std::nullopt;
    if (show != episode_detail::comparableShow(showName)) {
        // A loosely matching show part is trusted only when the episode number confirms it.
        if (!episodeNum || !episode_detail::sameShow(show, episode_detail::comparableShow(showName))) {
            return std::nullopt;
        }
    }
    // Compared as numbers, so "01" equals season 1; the pattern's digit limits rule out overflow.
    if (m.captured(2).toLongLong() != season) return std::nullopt;
    if (episodeNum && m.captured(3).toLongLong() != *episodeNum) return std::nullopt;
    return m;
}

// `at` must lie inside `s`. A letter beyond the 16-bit range takes two units, and half of a pair
// would not count as a letter.
bool startsLetterOrNumber(const QString& s, qsizetype at) {
    const QChar c = s.at(at);
    if (c.isHighSurrogate() && at + 1 < s.size() && s.at(at + 1).isLowSurrogate()) {
        return QChar::isLetterOrNumber(QChar::surrogateToUcs4(c, s.at(at + 1)));
    }
    return c.isLetterOrNumber();
}

} // namespace

namespace episode_detail {

// Brackets go first because each leaves a space that the next step folds: "Show (2019) UK" becomes
// "show uk".
QString comparableShow(const QString& name) {
    QString s = name;
    s.replace(bracketed(), QStringLiteral(" "));
    s.replace(spaces(), QStringLiteral(" "));
    return s.trimmed().toLower();
}

bool sameShow(QString a, QString b) {
    a.remove(leadingCode());
    b.remove(leadingCode());
    // Also stops an empty `a`, which would be a prefix of every name.
    if (a.size() <= 2) return false;
    if (!b.startsWith(a)) return false;
    if (b.size() == a.size()) return true;
    // `b` is longer than `a` here, so the index is valid: "star" names "star trek" but not
    // "starman".
    return !startsLetterOrNumber(b, a.size());
}

} // namespace episode_detail

std::optional<QString> episodeOwnName(const QString& title, std::optional<qint64> episodeNum, qint64 season,
                                      const QString& showName) {
    const auto m = labelOfThisEpisode(fullLabel(), title, episodeNum, season, showName);
    if (!m) return std::nullopt;
    QString name = m->captured(4).trimmed();
    if (name.isEmpty()) return std::nullopt;
    return name;
}

bool isBareEpisodeLabel(const QString& title, std::optional<qint64> episodeNum, qint64 season,
                        const QString& showName) {
    return labelOfThisEpisode(bareLabel(), title, episodeNum, season, showName).has_value();
}

bool isPlaceholderEpisodeTitle(const QString& title) { return placeholder().match(title).hasMatch(); }

std::optional<QString> episodeRowTitle(std::optional<qint64> episodeNum, const std::optional<QString>& providerTitle,
                                       const std::optional<QString>& lookupTitle, qint64 season,
                                       const QString& showName) {
    const QString t = providerTitle.value_or(QString()).trimmed();
    const auto own = episodeOwnName(t, episodeNum, season, showName);
    if (own && !isPlaceholderEpisodeTitle(*own)) return own;
    // Without the `!own` test, "Show - S01E02 - Episode 2" would be returned whole instead of
    // giving way to the lookup title. A label of another show or episode does pass here and is
    // shown as it stands.
    if (!own && !t.isEmpty() && !isBareEpisodeLabel(t, episodeNum, season, showName) && !isPlaceholderEpisodeTitle(t)) {
        return t;
    }
    const QString lookup = lookupTitle.value_or(QString()).trimmed();
    if (!lookup.isEmpty()) return lookup;
    // With no lookup title a placeholder name is still shorter than its label: "Episode 2" is
    // shown.
    if (own) return own;
    if (t.isEmpty()) return std::nullopt;
    return t;
}

} // namespace tarvo
