#pragma once

// The home hero's slides as rows, and the rules that choose and order them: which titles and
// channels become slides, their texts, and the mix of kinds. Nothing here reads a cell; HomeHero
// feeds these from the cells it follows.

#include "core/Artwork.h"
#include "data/models/LiveChannel.h"
#include "data/models/Series.h"
#include "state/home/CinemaHeroes.h"
#include "state/lists/RowListModel.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QVariantList>

#include <optional>
#include <vector>

namespace tarvo::features::home {

enum class HeroKind { hub, film, series, cinema, live };

// One slide. A title's facts line is both its "metaLine" (the narrow caption) and its "tagline"
// (beside the rating in the wide overlay). The roles are the names the kit's slide reads (see HeroSlide.qml): "id",
// "title", "backdropUrl", "posterUrl", "assetBackground", "gradient", "icon", "badge", "badgeColor", "secondBadge",
// "rating", "tagline", "keepTaglineCase", "metaLine", "description", "progress" (undefined for none), "progressLabel",
// "watchLabel", "watchable", "moreInfo", "myList", "actions" (list of {icon, label, primary, pressable}),
// "holdsAutoplay", "previewing" (a live slide whose inline preview plays behind it).
struct HeroSlideRow {
    QString id;
    HeroKind kind{HeroKind::film};
    int source{-1}; // the title's place in its kind's list
    QString title;
    QString backdropUrl;
    QString posterUrl;
    QString assetBackground;
    QVariantList gradient;
    QString icon;
    QString badge;
    QString badgeColor;
    QString secondBadge;
    QString rating;
    QString tagline;
    bool keepTaglineCase{false};
    QString metaLine;
    QString description;
    std::optional<double> progress;
    QString progressLabel;
    QString watchLabel;
    bool watchable{true};
    bool moreInfo{false};
    bool myList{false};
    QVariantList actions;
    bool holdsAutoplay{false};
    bool previewing{false};
    bool operator==(const HeroSlideRow&) const = default;
    [[nodiscard]] const QString& key() const { return id; }
    static std::vector<state::RowRole<HeroSlideRow>> roles();
};

// Items with art first; with six or more of them, only those.
template <typename T, typename ArtOf>
[[nodiscard]] QList<T> backdropFirst(const QList<T>& items, ArtOf artOf) {
    QList<T> withArt, without;
    for (const T& item : items) (artOf(item).isEmpty() ? without : withArt).push_back(item);
    if (withArt.size() >= 6) return withArt;
    return withArt + without;
}

// Three consecutive items (wrapping) that move on by three every 48 hours; fewer than four
// items are all taken.
template <typename T>
[[nodiscard]] QList<T> rotatingHeroPick(const QList<T>& items, qint64 nowMs) {
    if (items.size() < 4) return items;
    const qint64 period = nowMs / 172'800'000;
    const qsizetype n = items.size();
    const qsizetype start = static_cast<qsizetype>((3 * period) % n);
    return {items[start], items[(start + 1) % n], items[(start + 2) % n]};
}

// Titles whose names do not look high resolution; all of them when that would leave none.
template <typename T, typename NameOf>
[[nodiscard]] QList<T> heroPool(const QList<T>& items, NameOf nameOf, bool lowRam) {
    if (items.isEmpty()) return items;
    QList<T> left;
    for (const T& item : items)
        if (!lowRam || !looksHighRes(nameOf(item))) left.push_back(item);
    QList<T> plain;
    for (const T& item : left)
        if (!looksHighRes(foldSuperscript(nameOf(item)))) plain.push_back(item);
    return plain.isEmpty() ? left : plain;
}

// The titles' slides ordered by (hash of the title XOR seed), a cinema slide after a share of
// them, the Free Hub slide first, then the live slides spread out (position t·j + 1).
[[nodiscard]] QList<HeroSlideRow> mixHeroSlides(QList<HeroSlideRow> titles, const QList<HeroSlideRow>& cinema,
                                                std::optional<HeroSlideRow> hub, const QList<HeroSlideRow>& live,
                                                uint seed);
// Leaves out slides with no description; writes the HERORULE and HEROMIX lines.
[[nodiscard]] QList<HeroSlideRow> dropSlidesWithoutText(QList<HeroSlideRow> slides);

// The Free Hub slide.
[[nodiscard]] HeroSlideRow freeHubSlide();
// "first genre  •  year", each part when known.
[[nodiscard]] QString heroMetaLine(const std::optional<QString>& genre, const std::optional<QString>& year);

// "S2 E5": the season and the episode's number (1 when it has none).
[[nodiscard]] QString heroEpisodeLabel(const Episode& episode);

// "year  •  running time" of a cinema slide, each part when known: "95m" under an hour, else
// "2h 5m".
[[nodiscard]] QString cinemaMetaLine(const std::optional<QString>& year, std::optional<qint64> durationSecs);
// The first three cinema records whose film is not already a film slide (by yearless key).
[[nodiscard]] QList<state::CinemaHero> cinemaHeroPick(const QList<state::CinemaHero>& records,
                                                      const QSet<QString>& filmKeys);

// The microseconds of the clock at its first read in the run.
[[nodiscard]] qint64 heroSessionSeed();

// The channel keys of a live slide and the claim that keeps one channel from showing twice.
[[nodiscard]] QStringList liveBannerKeys(const LiveChannel& channel);
bool claimLiveBanner(QSet<QString>& claimed, const LiveChannel& channel);
// The pool of live slides: the most recent channel, then the favourites, none sharing a key.
[[nodiscard]] QList<LiveChannel> liveBannerPool(const std::optional<LiveChannel>& recent,
                                                const QList<LiveChannel>& favourites);
// For each of `slots` slots with its pick offset, the pool index shown; a slot with nothing left
// to claim shows none. Several slots never show one channel.
[[nodiscard]] QList<int> liveBannerPicks(const QList<LiveChannel>& pool, const QList<int>& offsets);
// "2h 5m left", "0m left".
[[nodiscard]] QString liveTimeLeft(qint64 secondsLeft);

} // namespace tarvo::features::home
