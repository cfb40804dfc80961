#pragma once

// Telling that two catalogue names are copies of one title. Providers list a film or series
// several times under names that differ by a language or provider prefix ("EN -", "|FR|",
// "NF -"), a quality suffix ("4K", "HD"), a year in parentheses or at the end, "&" against
// "and", or punctuation. These functions give the keys a name matches under, the one word a
// playlist's search index is probed with, a copy's rank and its short badge. Pure functions
// without state; the named patterns are compiled once.

#include "data/models/Movie.h"
#include "data/models/Series.h"

#include <QList>
#include <QString>

#include <optional>
#include <variant>

namespace tarvo {

// One key a title matches under: lower-case letters and digits (two or more) and a year.
struct KeyYear {
    QString key;
    std::optional<int> year;
    bool operator==(const KeyYear&) const = default;
};
[[nodiscard]] size_t qHash(const KeyYear& k, size_t seed = 0) noexcept;
// "KeyYear(dune, 2021)"; a missing year reads "none".
[[nodiscard]] QString toString(const KeyYear& k);

// One other copy of a title found in the same playlist.
struct TitleVersion {
    std::variant<Movie, Series> item; // as read from the index, bound to its playlist
    QString id;                       // stream id (film) or series id
    QString name;
    QString label; // versionLabel of name and year
    std::optional<int> year;
    std::optional<QString> categoryId;
    bool highRes{false};
    bool camCopy{false};
    bool hasArt{false};
    std::optional<QString> art; // poster (film) or cover (series), trimmed
    int order{0};               // position in the order the look-up accepted it

    [[nodiscard]] bool isSeries() const { return std::holds_alternative<Series>(item); }
};

// A year text read as a whole number after trimming; none when it is none or no number.
[[nodiscard]] std::optional<int> yearNumberOf(const std::optional<QString>& text);

// The copy built from a film or series: the year in the name's parentheses, else its year text.
[[nodiscard]] TitleVersion titleVersionOf(const Movie& film, int order);
[[nodiscard]] TitleVersion titleVersionOf(const Series& series, int order);

// The one lower-case word the search index is probed with: the longest word of the plain title
// that is no quality/language tag and no year (the earlier on ties, but a stop word gives way),
// else the longest word of all; empty when that has fewer than three characters.
[[nodiscard]] QString versionProbeTerm(const QString& title);

// The keys a title can match another under. `yearText` counts only from 1900 up to two years
// past `nowYear` (default: this local calendar year).
[[nodiscard]] QList<KeyYear> versionSpellings(const QString& title, const std::optional<QString>& yearText,
                                              std::optional<int> nowYear = std::nullopt);

// True when the lists share a key whose years agree (equal, or one of them unknown).
[[nodiscard]] bool isSameTitleVersion(const QList<KeyYear>& a, const QList<KeyYear>& b);

// The key without one trailing tag, the shortest that fits and leaves three characters or more.
[[nodiscard]] QString versionCore(const QString& key);

// 32 high resolution, 8 the source's own tag, 4 English, 2 no cam copy, 1 the source's year.
[[nodiscard]] int rankVersion(const TitleVersion& version, const std::optional<QString>& sourceTag,
                              std::optional<int> sourceYear);

// The short badge: "4K", the provider or language tag, the year, else "•".
[[nodiscard]] QString versionLabel(const QString& name, std::optional<int> year);

// The readable meaning of a language or quality tag ("en" → "English"); none when unknown.
[[nodiscard]] std::optional<QString> versionTagMeaning(const std::optional<QString>& tag);

} // namespace tarvo
