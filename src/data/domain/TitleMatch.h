#pragma once

// Showing, comparing and matching the names providers give films, series and channels:
// leading language/brand tags, quality words, years, release notes and differently written
// channel names. Pure functions without state; every pattern is compiled once.

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace tarvo {

// The title to show: a leading brand tag spelt out ("NF - Up" → "Netflix - Up").
[[nodiscard]] QString displayTitle(const std::optional<QString>& title);
// Matching key: lower-case letters and digits only, without leading tags, non-year
// parentheses and square brackets.
[[nodiscard]] QString normaliseTitle(const QString& title);
// The title without leading tags, non-year parentheses and brackets, blanks folded; case kept.
[[nodiscard]] QString plainSearchTitle(const QString& title);
// The year of the first "(19xx)" / "(20xx)" in the title.
[[nodiscard]] std::optional<int> yearOfTitle(const QString& title);
// The leading short tag ("|EN|", "fr - "), lower-case.
[[nodiscard]] std::optional<QString> languageTagOf(const QString& title);
[[nodiscard]] bool isKnownLeadingTag(const QString& tag);
// The display text of a lower-case streaming-provider label ("nf" → "Netflix", "4k-d+" →
// "Disney+ 4K"); none for any other text. displayTitle spells labels out from the same table.
[[nodiscard]] std::optional<QString> providerLabelText(const QString& lowerLabel);

namespace title_detail {
// normaliseTitle of the title with its first parenthesised year blanked out.
[[nodiscard]] QString yearlessKey(const QString& title);
// Whether the title carries a cinema-copy word (cam, telesync, ts, hdcam) as a whole token.
[[nodiscard]] bool hasQualityTagWord(const QString& title);
// The score of one candidate title, or nullopt when it is not the wanted title.
[[nodiscard]] std::optional<int> matchScore(const QString& wantedKey, const std::optional<int>& wantedYear,
                                            const QString& preferredLanguage, const QString& candidate);
} // namespace title_detail

// The best copy of `title` among `candidates`: same yearless key, same year when both are
// known, then the preferred language, English, and no cinema-copy word. The first of equal
// scores wins.
template <class T, class TitleOf>
[[nodiscard]] std::optional<T> pickBestMatch(const QList<T>& candidates, TitleOf&& titleOf, const QString& title,
                                             const std::optional<QString>& preferLanguage = std::nullopt) {
    if (candidates.isEmpty()) return std::nullopt;
    const QString wantedKey = title_detail::yearlessKey(title);
    if (wantedKey.isEmpty()) return std::nullopt;
    const std::optional<int> wantedYear = yearOfTitle(title);
    const QString language = preferLanguage.value_or(QString()).toLower().trimmed();
    const T* best = nullptr;
    int bestScore = 0;
    for (const T& candidate : candidates) {
        const auto score = title_detail::matchScore(wantedKey, wantedYear, language, titleOf(candidate));
        if (score && (!best || *score > bestScore)) {
            best = &candidate;
            bestScore = *score;
        }
    }
    if (!best) return std::nullopt;
    return *best;
}

// Search patterns ("nf - %") for brand tags whose brand name a query names.
[[nodiscard]] QStringList searchAliasPatterns(const QString& query);
// A test on lower-case titles: true when a title filed under a matching brand tag contains the
// query once its tag is spelt out. Always false when the query names no brand.
[[nodiscard]] std::function<bool(const QString&)> brandAliasMatcher(const QString& query);

// The matching key of a channel name.
struct ChannelNameKey {
    QSet<QString> words;
    QStringList numbers;
    QSet<QString> regions;

    [[nodiscard]] bool isUsable() const;
};

[[nodiscard]] ChannelNameKey channelNameKey(const QString& name);
[[nodiscard]] bool channelKeysMatch(const ChannelNameKey& a, const ChannelNameKey& b);
// UHD/4K/FHD +3, HD +2, SD −2, and −5 for each backup-like word.
[[nodiscard]] int channelQualityScore(const QString& name);

template <class T>
struct ChannelMatch {
    T item;
    int score{0};
};

// Channels indexed for repeated look-ups by guide id and by name key. Built once over a list
// (say a playlist's channels) and then asked many times; a query only looks at channels that
// share the wanted name's numbers and at least one of its words.
class ChannelNameIndex {
public:
    struct Entry {
        QString guideId;
        QString name;
    };
    struct Hit {
        qsizetype index; // position in the list the index was built from
        int score;
    };

    explicit ChannelNameIndex(const QList<Entry>& entries);
    ~ChannelNameIndex();
    ChannelNameIndex(ChannelNameIndex&&) noexcept;
    ChannelNameIndex& operator=(ChannelNameIndex&&) noexcept;

    // Guide-id matches first, then name matches, each best quality first.
    [[nodiscard]] QList<Hit> match(const QString& wantedName,
                                   const std::optional<QString>& wantEpgId = std::nullopt) const;

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

// Finds the wanted channel among `items`: items whose guide id equals `wantEpgId`, then items
// whose name key matches the wanted name's, each group best quality first.
template <class T, class GuideIdOf, class NameOf>
[[nodiscard]] QList<ChannelMatch<T>> matchChannels(const QList<T>& items, GuideIdOf&& guideIdOf, NameOf&& nameOf,
                                                   const QString& wantedName,
                                                   const std::optional<QString>& wantEpgId = std::nullopt) {
    QList<ChannelNameIndex::Entry> entries;
    entries.reserve(items.size());
    for (const T& item : items) entries.append({QString(guideIdOf(item)), QString(nameOf(item))});
    const ChannelNameIndex index(entries);
    QList<ChannelMatch<T>> out;
    for (const auto& hit : index.match(wantedName, wantEpgId)) out.append({items[hit.index], hit.score});
    return out;
}

} // namespace tarvo
