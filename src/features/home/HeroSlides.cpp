/*
 * Builds the texts of the home hero's slides, chooses which cinema films and live channels get
 * one, and merges the kinds into a single order. The functions work on their arguments alone,
 * except the session seed, which is fixed at its first read. Live channels pass through the same
 * key claim twice: once when the pool is formed and again when slots pick from it. Ordering and
 * the removal of slides without a description are separate steps.
 */
#include "features/home/HeroSlides.h"

#include "core/i18n/AppStrings.h"
#include "core/i18n/LocaleController.h"
#include "data/domain/TitleMatch.h"

#include <QDateTime>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace tarvo::features::home {

namespace {

using i18n::trKey;

const QString kSlideJoin = u"  \u2022  "_s;

// A missing value and a blank one both come out as an empty string, so callers need a single test.
QString trimmedPart(const std::optional<QString>& text) { return text.value_or(QString()).trimmed(); }

} // namespace

// Badge colour, progress, watch label and actions turn into an invalid QVariant when unset, which
// QML sees as undefined; the other text roles pass an empty string through. The kind and source
// fields have no role and stay on the C++ side.
std::vector<state::RowRole<HeroSlideRow>> HeroSlideRow::roles() {
    return {{"id", &HeroSlideRow::id},
            {"title", &HeroSlideRow::title},
            {"backdropUrl", &HeroSlideRow::backdropUrl},
            {"posterUrl", &HeroSlideRow::posterUrl},
            {"assetBackground", &HeroSlideRow::assetBackground},
            {"gradient", &HeroSlideRow::gradient},
            {"icon", &HeroSlideRow::icon},
            {"badge", &HeroSlideRow::badge},
            {"badgeColor",
             [](const HeroSlideRow& r) { return r.badgeColor.isEmpty() ? QVariant() : QVariant(r.badgeColor); }},
            {"secondBadge", &HeroSlideRow::secondBadge},
            {"rating", &HeroSlideRow::rating},
            {"tagline", &HeroSlideRow::tagline},
            {"keepTaglineCase", &HeroSlideRow::keepTaglineCase},
            {"metaLine", &HeroSlideRow::metaLine},
            {"description", &HeroSlideRow::description},
            {"progress", [](const HeroSlideRow& r) { return r.progress ? QVariant(*r.progress) : QVariant(); }},
            {"progressLabel", &HeroSlideRow::progressLabel},
            {"watchLabel",
             [](const HeroSlideRow& r) { return r.watchLabel.isEmpty() ? QVariant() : QVariant(r.watchLabel); }},
            {"watchable", &HeroSlideRow::watchable},
            {"moreInfo", &HeroSlideRow::moreInfo},
            {"myList", &HeroSlideRow::myList},
            {"actions", [](const HeroSlideRow& r) { return r.actions.isEmpty() ? QVariant() : QVariant(r.actions); }},
            {"holdsAutoplay", &HeroSlideRow::holdsAutoplay},
            {"previewing", &HeroSlideRow::previewing}};
}

// Cinema slides are spaced by a target size: with 4 titles and 1 cinema slide, due is (2*5*1 + 2)
// / 4 = 3, so the cinema slide follows the third title. Without titles, the cinema slides keep
// their given order.
QList<HeroSlideRow> mixHeroSlides(QList<HeroSlideRow> titles, const QList<HeroSlideRow>& cinema,
                                  std::optional<HeroSlideRow> hub, const QList<HeroSlideRow>& live, uint seed) {
    QList<HeroSlideRow> out;
    if (titles.isEmpty()) {
        out = cinema;
    } else {
        // Titles with the same text compare equal, and the stable sort then keeps their incoming
        // order.
        std::stable_sort(titles.begin(), titles.end(), [seed](const HeroSlideRow& a, const HeroSlideRow& b) {
            return (qHash(a.title) ^ seed) < (qHash(b.title) ^ seed);
        });
        const qsizetype n = titles.size();
        const qsizetype c = cinema.size();
        qsizetype next = 0;
        for (const HeroSlideRow& slide : titles) {
            out.push_back(slide);
            if (next < c) {
                // Halves go up: floor(x + 0.5) of (n + c)(i + 1)/(c + 1), in whole numbers.
                const qsizetype due = (2 * (n + c) * (next + 1) + (c + 1)) / (2 * (c + 1));
                if (out.size() >= due) out.push_back(cinema[next++]);
            }
        }
        while (next < c) out.push_back(cinema[next++]);
    }
    if (hub) out.prepend(*hub);
    if (!live.isEmpty()) {
        const qsizetype l = live.size();
        // The step between live slides follows from the list's length: 8 slides and 2 live ones
        // give (8 + 2) / 2 = 5, so they land at positions 1 and 6. Starting at 1 leaves the first
        // slide, the hub when there is one, in front.
        const qsizetype t = std::clamp<qsizetype>((out.size() + l) / l, 2, 6);
        for (qsizetype j = 0; j < l; ++j) {
            const qsizetype at = t * j + 1;
            // Inserting past the end is not allowed, so a position beyond the list, as with an
            // empty one, appends instead.
            if (at >= out.size()) out.push_back(live[j]);
            else out.insert(at, live[j]);
        }
    }
    return out;
}

QList<HeroSlideRow> dropSlidesWithoutText(QList<HeroSlideRow> slides) {
    const qsizetype before = slides.size();
    slides.removeIf([](const HeroSlideRow& s) { return s.description.trimmed().isEmpty(); });
    if (slides.size() != before)
        qInfo().noquote()
            << u"HERORULE dropped %1 of %2 slide(s) with no description"_s.arg(before - slides.size()).arg(before);
    // The counts are taken after the removal. A hub slide is told by its bundled background rather
    // than its kind, and only once live and cinema are ruled out.
    int liveCount = 0, cinema = 0, hub = 0, vod = 0;
    for (const auto& s : slides) {
        if (s.kind == HeroKind::live) ++liveCount;
        else if (s.kind == HeroKind::cinema) ++cinema;
        else if (!s.assetBackground.isEmpty()) ++hub;
        else ++vod;
    }
    qInfo().noquote() << u"HEROMIX total=%1 live=%2 cinema=%3 hub=%4 vod=%5"_s.arg(slides.size())
                             .arg(liveCount)
                             .arg(cinema)
                             .arg(hub)
                             .arg(vod);
    return slides;
}

HeroSlideRow freeHubSlide() {
    HeroSlideRow s;
    s.id = u"hub"_s;
    s.kind = HeroKind::hub;
    s.title = trKey(u"hub_hero_title"_s);
    s.badge = trKey(u"hub_hero_badge"_s);
    s.metaLine = trKey(u"hub_hero_meta"_s);
    s.tagline = s.metaLine;
    s.description = trKey(u"hub_hero_desc"_s);
    s.rating = u"10"_s;
    s.assetBackground = u"qrc:/assets/hub/hub_hero.jpg"_s;
    s.watchLabel = trKey(u"hub_hero_watch"_s);
    return s;
}

// Only the text before the first comma of the genre is used: "Drama, Crime" with 2021 gives "Drama
// •  2021". A blank part is left out together with its separator.
QString heroMetaLine(const std::optional<QString>& genre, const std::optional<QString>& year) {
    QStringList parts;
    const QString first = genre.value_or(QString()).section(u',', 0, 0).trimmed();
    if (!first.isEmpty()) parts << first;
    if (!trimmedPart(year).isEmpty()) parts << trimmedPart(year);
    return parts.join(kSlideJoin);
}

QString heroEpisodeLabel(const Episode& episode) {
    return u"S"_s + QString::number(episode.season()) + u" E"_s + QString::number(episode.episodeNum().value_or(1));
}

// Seconds are cut down to whole minutes: 2700 gives "45m", 3600 gives "1h 0m" and 7500 gives "2h
// 5m". A missing, zero or negative duration adds no part.
QString cinemaMetaLine(const std::optional<QString>& year, std::optional<qint64> durationSecs) {
    QStringList parts;
    if (!trimmedPart(year).isEmpty()) parts << trimmedPart(year);
    if (durationSecs && *durationSecs > 0) {
        const qint64 minutes = *durationSecs / 60;
        parts << (*durationSecs < 3600
                      ? QString::number(minutes) + u"m"_s
                      : QString::number(minutes / 60) + u"h "_s + QString::number(minutes % 60) + u"m"_s);
    }
    return parts.join(kSlideJoin);
}

// Skipped records do not use up one of the three places. The film keys must be built with the same
// yearlessKey, or nothing matches.
QList<state::CinemaHero> cinemaHeroPick(const QList<state::CinemaHero>& records, const QSet<QString>& filmKeys) {
    QList<state::CinemaHero> out;
    for (const auto& record : records) {
        if (out.size() >= 3) break;
        if (!filmKeys.contains(title_detail::yearlessKey(record.film.name()))) out.push_back(record);
    }
    return out;
}

qint64 heroSessionSeed() {
    // A function-local static is set once, so later calls in the run return the same number.
    static const qint64 seed = QDateTime::currentMSecsSinceEpoch() * 1000;
    return seed;
}

// For playlist "p", stream "12" and the name "City  News" the keys are "p|12", "12|city  news" and
// "name#city news". Sharing any one of them makes two channels count as the same.
QStringList liveBannerKeys(const LiveChannel& channel) {
    const QString name = channel.name().trimmed().toLower();
    QStringList keys{channel.playlistId().value_or(QString()) + u'|' + channel.streamId(),
                     channel.streamId() + u'|' + name};
    const QString folded = name.simplified();
    // Without this test, all unnamed channels would share one name key and only the first could be
    // shown.
    if (!folded.isEmpty()) keys << u"name#"_s + folded;
    return keys;
}

// The loop does not stop at the first taken key: a refused channel still claims its remaining
// keys, so a later channel that matches only those is refused too.
bool claimLiveBanner(QSet<QString>& claimed, const LiveChannel& channel) {
    bool fresh = true;
    for (const QString& key : liveBannerKeys(channel)) {
        if (claimed.contains(key)) fresh = false;
        else claimed.insert(key);
    }
    return fresh;
}

QList<LiveChannel> liveBannerPool(const std::optional<LiveChannel>& recent, const QList<LiveChannel>& favourites) {
    QSet<QString> claimed;
    QList<LiveChannel> pool;
    // The recent channel claims first, so a favourite that matches it is the one dropped.
    if (recent && claimLiveBanner(claimed, *recent)) pool.push_back(*recent);
    for (const LiveChannel& c : favourites)
        if (claimLiveBanner(claimed, c)) pool.push_back(c);
    return pool;
}

// Each slot starts at its offset plus the number of picks made and walks forward to the first
// unclaimed channel. With 3 unrelated channels, offsets 0 and 0 give indices 0 and 1. A slot that
// finds nothing adds no entry, so the result can be shorter than the offsets.
QList<int> liveBannerPicks(const QList<LiveChannel>& pool, const QList<int>& offsets) {
    QList<int> picks;
    const int n = static_cast<int>(pool.size());
    if (n == 0) return picks;
    QSet<QString> claimed;
    int made = 0;
    for (int offset : offsets) {
        if (made >= n) break;
        for (int l = 0; l < n; ++l) {
            // The remainder of a negative number is negative in C++, hence the second step: for n
            // = 3, a sum of -1 becomes 2.
            const int b = (((offset + made + l) % n) + n) % n;
            if (claimLiveBanner(claimed, pool[b])) {
                picks.push_back(b);
                ++made;
                break;
            }
        }
    }
    return picks;
}

// Seconds are dropped, not rounded: 59 gives "0m", 7500 gives "2h 5m".
QString liveTimeLeft(qint64 secondsLeft) {
    const qint64 h = secondsLeft / 3600;
    const qint64 m = (secondsLeft % 3600) / 60;
    const QString span = h == 0 ? QString::number(m) + u"m"_s
                                : QString::number(h) + u"h "_s + QString::number(m) + u"m"_s;
    return i18n::fillPlaceholder(trKey(u"programme_time_left"_s), u"%s", span);
}

} // namespace tarvo::features::home
