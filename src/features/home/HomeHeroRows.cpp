/*
 * Builds the rows of the home hero from films, series, live channels and cinema records. refresh
 * drives it: it picks films and series, hands them to filmSlide and seriesSlide, then adds
 * cinemaSlides, freeHubSlide and liveSlides and puts the mixed result into m_slides. The source of
 * a film, series or cinema slide is an index into m_films, m_series or m_cinema, so those lists
 * and the rows have to be rebuilt together. Details, fallback artwork and guide data come from
 * cells that are passed to follow before their value is taken; other state is taken with a plain
 * read.
 */
#include "features/home/HomeHero.h"

#include "core/Artwork.h"
#include "core/DeviceFacts.h"
#include "core/i18n/LocaleController.h"
#include "core/utils/Clock.h"
#include "core/utils/Detached.h"
#include "core/utils/Log.h"
#include "data/domain/AdultContent.h"
#include "data/domain/TitleMatch.h"
#include "data/sources/XmltvParser.h"
#include "features/home/HomeBeltData.h"
#include "player/MediaKitEngine.h"
#include "state/app/AppCells.h"
#include "state/app/SignalCells.h"
#include "state/guide/ChannelPageSeams.h"
#include "state/health/PlaylistHealth.h"
#include "state/hidden/HiddenContent.h"
#include "state/hidden/HiddenKeys.h"
#include "state/home/ContinueWatching.h"
#include "state/home/HeroFilms.h"
#include "state/home/HomePools.h"
#include "state/home/LiveHero.h"
#include "state/live/LiveListSeams.h"
#include "state/live/RecentChannelCells.h"
#include "state/playback/ContentActions.h"
#include "state/playback/LineArbiter.h"
#include "state/playback/OpenPlayer.h"
#include "state/playback/PlayerServices.h"
#include "state/prefs/PrefHolders.h"
#include "state/shell/ShellCells.h"
#include "state/vod/CatalogueLists.h"
#include "state/vod/NextEpisode.h"
#include "state/vod/PosterFallbackCells.h"
#include "state/vod/ViewAllSeams.h"
#include <QDateTime>
#include <QTimer>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace tarvo::features::home {

namespace {

const QString kJoin = u"  \u2022  "_s;

QString trimmed(const std::optional<QString>& text) { return text.value_or(QString()).trimmed(); }

// The first rating wins whenever it is present, and the second only stands in for a missing one.
// One decimal is kept, so 7 reads "7.0"; no rating at all gives an empty string.
QString ratingText(const std::optional<double>& a, const std::optional<double>& b) {
    const auto r = a ? a : b;
    return r ? QString::number(*r, 'f', 1) : QString();
}

// A detail that names another title (or "Unknown") is not this title's.
template <typename T>
const T* keptDetail(const state::AsyncValue<T>& value, const QString& listedName, const char* what, const QString& id,
                    const QString& playlistId) {
    // Callers get null both for a detail that has no value yet and for one refused below, and fall
    // back to the listing's own fields either way.
    const T* detail = value.value();
    if (!detail) return nullptr;
    const QString name = detail->name();
    if (name.toLower() == u"unknown"_s) return nullptr;
    // A list name that only adds the year ("Film (1977)") still names the same title.
    if (!name.isEmpty() && normaliseTitle(name) != normaliseTitle(listedName) &&
        title_detail::yearlessKey(name) != title_detail::yearlessKey(listedName)) {
        qInfo().noquote()
            << u"HEROMISMATCH %1 id=%2 playlist=%3 listed=\"%4\" resolved=\"%5\" \u2014 detail discarded"_s.arg(
                   QString::fromLatin1(what), id, playlistId, listedName, name);
        return nullptr;
    }
    // A detail with an empty name also gets here: it gives nothing to contradict the listing, so
    // it is kept.
    return detail;
}

QVariantMap actionEntry(const QString& icon, const QString& label, bool primary, bool pressable) {
    return {{u"icon"_s, icon}, {u"label"_s, label}, {u"primary"_s, primary}, {u"pressable"_s, pressable}};
}

} // namespace

// Fills both pictures from the listing, then the detail record, then the fallback lookup. False
// means the slide has no picture to show; the row is then left untouched and the calling builder
// returns no slide.
bool HomeHero::placeArt(HeroSlideRow& s, const SlideArt& art,
                        const state::Family<QString, state::FutureProvider<std::optional<QString>>>& fallbackProvider,
                        const QString& id) {
    // A listing without a backdrop shows its poster there; the record's pictures fill a gap.
    QString backdrop = art.backdrop ? *art.backdrop : art.poster.value_or(QString());
    if (backdrop.isEmpty()) backdrop = art.detailBackdrop.value_or(art.detailPoster.value_or(QString()));
    QString poster = art.poster.value_or(QString());
    // The lookup is made only when one of the two is still empty, and the picture it finds fills
    // whichever is missing. A backdrop already found is not replaced.
    if (backdrop.isEmpty() || poster.isEmpty()) {
        auto& fallback = m_container->cell(fallbackProvider, id);
        follow(fallback);
        const auto& value = fallback.get();
        if (const auto* found = value.value(); found && *found) {
            if (backdrop.isEmpty()) backdrop = **found;
            if (poster.isEmpty()) poster = **found;
        }
        // While the lookup is loading, a slide without a backdrop is kept with an empty one; it is
        // dropped only once the lookup has settled. A missing poster alone does not drop it.
        if (!value.isLoading() && backdrop.isEmpty()) return false;
    }
    s.backdropUrl = backdrop;
    s.posterUrl = poster;
    return true;
}

// Looks the title up in two maps under the same resume key; either map may be absent. The badge is
// chosen last because it depends on whether a fraction was found.
void HomeHero::placeProgress(HeroSlideRow& s, const QString& resumeKey, const QString& kindKey) {
    const auto* fractions = m_container->read(resumeProgressProvider).value();
    const auto* left = m_container->read(resumeLeftProvider).value();
    if (fractions && fractions->contains(resumeKey)) s.progress = fractions->value(resumeKey);
    if (left) s.progressLabel = left->value(resumeKey);
    s.badge = s.progress ? i18n::trKey(u"jump_back_in"_s) : i18n::trKey(u"new_badge"_s);
    s.secondBadge = i18n::trKey(kindKey);
}

// Combines the listing with its detail record. Plot and genre come from the detail when it has
// them, while year, rating and artwork come from the listing first. source is the film's index in
// m_films. A blank playlist id or a refusal by placeArt gives no slide.
std::optional<HeroSlideRow> HomeHero::filmSlide(const Movie& film, int source, bool withMyList) {
    const QString playlist = film.playlistId().value_or(QString()).trimmed();
    if (playlist.isEmpty()) return std::nullopt;
    auto& c = *m_container;
    auto& infoCell = c.cell(state::movieInfoProvider, state::TitleKey{film.streamId(), film.playlistId()});
    follow(infoCell);
    const Movie* detail = keptDetail(infoCell.get(), film.name(), "movie", film.streamId(), playlist);

    HeroSlideRow s;
    // The playlist is part of the id so that equal stream ids in two playlists stay apart: stream
    // 42 of playlist p1 becomes "film:p1|42".
    s.id = u"film:"_s + playlist + u'|' + film.streamId();
    s.kind = HeroKind::film;
    s.source = source;
    s.title = displayTitle(film.name());
    s.description = trimmed(detail && !trimmed(detail->plot()).isEmpty() ? detail->plot() : film.plot());
    if (!placeArt(s,
                  {film.backdrop(), film.poster(), detail ? detail->backdrop() : std::nullopt,
                   detail ? detail->poster() : std::nullopt},
                  state::moviePosterFallbackProvider, film.streamId()))
        return std::nullopt;
    placeProgress(s, resumeKeyOf(film), u"movie"_s);
    s.metaLine = heroMetaLine(detail && detail->genre() ? detail->genre() : film.genre(),
                              film.year() ? film.year() : (detail ? detail->year() : std::nullopt));
    s.tagline = s.metaLine;
    s.rating = ratingText(film.rating(), detail ? detail->rating() : std::nullopt);
    if (s.progress) s.watchLabel = i18n::trKey(u"resume"_s);
    s.moreInfo = true;
    s.myList = withMyList;
    return s;
}

// Takes the same steps as filmSlide, but settles on an episode first, because that episode can
// supply the description and the front of the meta line.
std::optional<HeroSlideRow> HomeHero::seriesSlide(const Series& series, int source, bool withMyList) {
    const QString playlist = series.playlistId().value_or(QString()).trimmed();
    if (playlist.isEmpty()) return std::nullopt;
    auto& c = *m_container;
    auto& infoCell = c.cell(state::seriesInfoProvider, state::TitleKey{series.seriesId(), series.playlistId()});
    follow(infoCell);
    const Series* detail = keptDetail(infoCell.get(), series.name(), "series", series.seriesId(), playlist);

    // The episode the user would carry on with: another device's point of the household when
    // the detail knows that episode, else this profile's next one.
    auto& nextCell = c.cell(state::nextToWatchProvider, state::TitleKey{series.seriesId(), series.playlistId()});
    follow(nextCell);
    auto& continueCell = c.cell(state::continueWatchingProvider);
    follow(continueCell);
    std::optional<Episode> episode;
    const auto* entries = continueCell.get().value();
    const auto household = entries ? state::householdResumeFor(*entries, series.playlistId(), series.seriesId())
                                   : std::nullopt;
    // Turning the household point into an episode needs the detail record. Without that record, or
    // without a household point, the next-to-watch result is used.
    if (household && detail) {
        if (const auto picked = state::resumeOverride(*detail, household->episodeId, household->seconds))
            episode = picked->episode;
    } else if (const auto* next = nextCell.get().value(); next && *next) {
        episode = (*next)->episode;
    }

    HeroSlideRow s;
    s.id = u"series:"_s + playlist + u'|' + series.seriesId();
    s.kind = HeroKind::series;
    s.source = source;
    s.title = displayTitle(series.name());
    if (episode && !trimmed(episode->plot()).isEmpty()) s.description = trimmed(episode->plot());
    else s.description = trimmed(detail && !trimmed(detail->plot()).isEmpty() ? detail->plot() : series.plot());
    if (!placeArt(s,
                  {series.backdrop(), series.cover(), detail ? detail->backdrop() : std::nullopt,
                   detail ? detail->cover() : std::nullopt},
                  state::seriesPosterFallbackProvider, series.seriesId()))
        return std::nullopt;
    placeProgress(s, resumeKeyOf(series), u"series"_s);
    const auto year = series.year() ? series.year() : (detail ? detail->year() : std::nullopt);
    s.metaLine = heroMetaLine(detail && detail->genre() ? detail->genre() : series.genre(), year);
    s.tagline = s.metaLine;
    // Only a started series names its episode. If the label is "E5" and the meta line "Drama", the
    // result is "E5  •  Drama". The tagline is copied again because it was set before the label
    // was added.
    if (s.progress && episode) {
        const QString label = heroEpisodeLabel(*episode);
        s.metaLine = s.metaLine.isEmpty() ? label : label + kJoin + s.metaLine;
        s.tagline = s.metaLine;
    }
    s.rating = ratingText(series.rating(), detail ? detail->rating() : std::nullopt);
    if (s.progress) s.watchLabel = i18n::trKey(u"resume"_s);
    s.moreInfo = true;
    s.myList = withMyList;
    return s;
}

// Fills the live slots from the recent channel and the favourites. m_liveSlots and m_livePoolIndex
// grow in step with the rows: entry i of each gives the slot key and the place in m_livePool of
// live slide i. All three members are cleared first, so an early return leaves no channel of an
// earlier build behind.
QList<HeroSlideRow> HomeHero::liveSlides() {
    m_livePool.clear();
    m_liveSlots.clear();
    m_livePoolIndex.clear();
    auto& c = *m_container;
    if (c.read(state::playlistUnusableProvider)) return {};
    const auto hiddenChannels = c.read(state::hiddenByPlaylistProvider, state::kHiddenChannels);
    const auto hiddenCategories = c.read(state::hiddenByPlaylistProvider, state::kHiddenLiveCategories);
    const QString active = state::activePlaylistId(c.read(state::activePlaylistProvider)).value_or(QString());
    // Channels are filtered before the pool is made, so adult and hidden ones take no place in it
    // and pool indexes count kept channels only.
    auto keep = [&](const LiveChannel& ch) {
        return !ch.isAdult() && !isAdultItemTitle(ch.name()) &&
               !state::liveHiddenOnOwnLineOrActive(ch, active, hiddenCategories, hiddenChannels);
    };
    QList<LiveChannel> favourites;
    QSet<QString> favouriteKeys;
    if (const auto* list = c.read(state::favouriteChannelsProvider).value())
        for (const auto& ch : *list)
            if (keep(ch)) {
                favourites.push_back(ch);
                // A channel can have several keys. All are stored, so that a picked channel counts
                // as a favourite when any one of its own keys matches.
                for (const auto& k : liveBannerKeys(ch)) favouriteKeys.insert(k);
            }
    std::optional<LiveChannel> recent;
    if (const auto* list = c.read(state::recentlyWatchedChannelsProvider).value())
        for (const auto& ch : *list)
            if (keep(ch)) {
                recent = ch;
                break;
            }
    m_livePool = liveBannerPool(recent, favourites);
    if (m_livePool.isEmpty()) return {};

    const QStringList slotKeys{u"live-1"_s, u"live-2"_s, u"live-3"_s};
    QList<int> offsets;
    for (const QString& slot : slotKeys) {
        auto& pick = c.cell(state::liveHeroPickProvider, slot);
        follow(pick);
        offsets << pick.get();
    }
    // The picks are indexes into m_livePool. There must be no more than three, since slotKeys is
    // indexed by the same i below.
    const QList<int> picks = liveBannerPicks(m_livePool, offsets);
    const std::optional<QString> previewSlot = c.read(state::heroPreviewSlotProvider);
    const bool muted = c.read(state::homeHeroMutedProvider);
    QList<HeroSlideRow> out;
    const qint64 nowMs = Clock::instance().nowMs();
    for (qsizetype i = 0; i < picks.size(); ++i) {
        const LiveChannel& ch = m_livePool[picks[i]];
        const QStringList keys = liveBannerKeys(ch);
        const bool favourite = std::any_of(keys.begin(), keys.end(),
                                           [&](const QString& k) { return favouriteKeys.contains(k); });
        auto& epgCell = c.cell(state::heroEpgProvider,
                               state::HeroEpgKey{ch.epgChannelId(), ch.name(), ch.playlistId(), ch.streamId()});
        follow(epgCell);
        const ChannelEpg* guide = epgCell.get().value();
        const auto now = guide ? guide->now : std::nullopt;
        const auto next = guide ? guide->next : std::nullopt;
        const QString programme = now ? realProgrammeTitle(now->title()).value_or(QString()) : QString();
        const QString nextTitle = next ? realProgrammeTitle(next->title()).value_or(QString()) : QString();
        QString description = now ? trimmed(now->description()) : QString();

        QStringList meta;
        if (now) {
            QString line = state::formatClockTime(now->start().toLocalTime().time()) + u" \u2013 "_s +
                           state::formatClockTime(now->end().toLocalTime().time());
            // guide needs no check here, because now is set only when there is a guide. The time
            // left is added only while it is above zero; otherwise the start and end times stand
            // alone.
            const auto secondsLeft = guide->secondsLeft(nowMs);
            if (secondsLeft && *secondsLeft > 0) line += kJoin + liveTimeLeft(*secondsLeft);
            meta << line;
        }
        if (!nextTitle.isEmpty()) meta << i18n::trKey(u"up_next"_s) + u": "_s + nextTitle;
        if (meta.isEmpty()) meta << i18n::trKey(favourite ? u"your_favourites"_s : u"recently_watched"_s);
        // Title and description go together: if either is missing, the stock text for a favourite
        // or a recent channel is used, even where the guide had a description.
        if (programme.isEmpty() || description.isEmpty())
            description = i18n::trKey(favourite ? u"live_favourite_hero_desc"_s : u"live_recent_hero_desc"_s);

        HeroSlideRow s;
        s.id = slotKeys[i];
        s.kind = HeroKind::live;
        s.source = static_cast<int>(out.size());
        s.title = ch.name();
        s.badge = i18n::trKey(u"live"_s);
        s.badgeColor = u"#E53935"_s;
        s.secondBadge = i18n::trKey(favourite ? u"favourite"_s : u"jump_back_in"_s);
        s.metaLine = meta.join(kJoin);
        s.keepTaglineCase = true;
        s.tagline = programme;
        s.description = description;
        if (guide) s.progress = guide->progress(nowMs);
        s.gradient = {u"#1D4ED8"_s, u"#071634"_s};
        s.icon = u"live_tv"_s;
        s.backdropUrl = ch.icon().value_or(QString());
        s.previewing = previewSlot == slotKeys[i];
        // A slide whose preview plays stays on screen until the user pages on.
        s.holdsAutoplay = s.previewing;
        // The order is the same on each live slide: watch, guide, next, then preview or sound.
        // With a single channel in the pool, next stays in place but cannot be pressed, as there
        // is nothing to move on to. The last button offers mute or unmute on the previewing slide
        // and a preview on the others.
        s.actions = {actionEntry(u"play_arrow"_s, i18n::trKey(u"watch"_s), true, true),
                     actionEntry(u"grid_view"_s, i18n::trKey(u"guide_short"_s), false, true),
                     actionEntry(u"skip_next"_s, i18n::trKey(u"next"_s), false, m_livePool.size() > 1),
                     s.previewing ? actionEntry(muted ? u"volume_off"_s : u"volume_up"_s,
                                                i18n::trKey(muted ? u"unmute"_s : u"mute"_s), false, true)
                                  : actionEntry(u"play_circle_outline"_s, i18n::trKey(u"preview"_s), false, true)};
        m_liveSlots << slotKeys[i];
        m_livePoolIndex << picks[i];
        out.push_back(s);
    }
    return out;
}

void HomeHero::refresh() {
    if (!m_container) return;
    auto& c = *m_container;
    QSet<QString> accepted;
    if (const auto* rows = c.read(state::playlistsProvider).value())
        for (const auto& p : *rows)
            if (!p.id.trimmed().isEmpty()) accepted.insert(p.id.trimmed());
    // Ids are compared trimmed on both sides. A blank id is refused, so a title without a playlist
    // does not enter the pools.
    auto acceptsPlaylist = [&](const std::optional<QString>& id) {
        const QString t = id.value_or(QString()).trimmed();
        return !t.isEmpty() && accepted.contains(t);
    };
    const auto activeId = state::activePlaylistId(c.read(state::activePlaylistProvider));
    const bool withMyList = activeId.has_value();
    const bool lowRam = DeviceTier::isLowRam();
    const qint64 nowMs = Clock::instance().nowMs();

    QList<HeroSlideRow> titles;
    m_films.clear();
    m_series.clear();
    // An unusable playlist leaves the film and series lists empty, but cinema and hub slides are
    // still asked for. liveSlides makes the same check itself.
    if (!c.read(state::playlistUnusableProvider)) {
        QList<Movie> films;
        if (const auto* list = c.read(state::heroMoviesProvider).value())
            for (const auto& m : *list)
                if (acceptsPlaylist(m.playlistId())) films.push_back(m);
        films = heroPool(
            films, [](const Movie& m) { return m.name(); }, lowRam);
        films = backdropFirst(films, [](const Movie& m) { return m.backdrop().value_or(QString()); });
        // The loop index below is the film's place in m_films. A film that filmSlide refuses is
        // missing from titles but stays in m_films, so the source numbers of the others still fit.
        m_films = rotatingHeroPick(films, nowMs);
        for (int i = 0; i < m_films.size(); ++i)
            if (auto s = filmSlide(m_films[i], i, withMyList)) titles.push_back(*s);

        QList<Series> jump, fresh;
        QSet<QString> jumpKeys;
        if (const auto* list = c.read(jumpBackInSeriesProvider).value())
            for (const auto& s : *list) {
                // The key is noted before the playlist test, so a series from this list is not
                // added again from the recent ones, even if its playlist was refused here.
                jumpKeys.insert(resumeKeyOf(s));
                if (acceptsPlaylist(s.playlistId())) jump.push_back(s);
            }
        QList<Series> candidates = jump;
        if (const auto* list = c.read(state::recentSeriesProvider).value())
            for (const auto& listed : *list) {
                // The newest series are the active playlist's, listed without their playlist id.
                const Series s = listed.playlistId().value_or(QString()).isEmpty() && activeId
                                     ? listed.withPlaylist(*activeId)
                                     : listed;
                if (acceptsPlaylist(s.playlistId()) && !jumpKeys.contains(resumeKeyOf(s))) candidates.push_back(s);
            }
        candidates = heroPool(
            candidates, [](const Series& s) { return s.name(); }, lowRam);
        // heroPool took both kinds in one list, so they are told apart again by key. At most two
        // started series lead and the rotated fresh ones follow: with three started and fresh
        // picks A and B, m_series holds started 1, started 2, A, B.
        QList<Series> jumping;
        for (const auto& s : candidates) (jumpKeys.contains(resumeKeyOf(s)) ? jumping : fresh).push_back(s);
        m_series = jumping.mid(0, 2) +
                   rotatingHeroPick(
                       backdropFirst(fresh, [](const Series& s) { return s.backdrop().value_or(QString()); }), nowMs);
        for (int i = 0; i < m_series.size(); ++i)
            if (auto s = seriesSlide(m_series[i], i, withMyList)) titles.push_back(*s);
    }
    // A film already shown as a film slide is not shown again as a cinema slide.
    QSet<QString> filmKeys;
    // The keys come from slides that were built, not from all of m_films, so a film dropped for
    // want of a picture does not keep its cinema slide away.
    for (const auto& s : titles)
        if (s.kind == HeroKind::film && s.source >= 0 && s.source < m_films.size())
            filmKeys.insert(title_detail::yearlessKey(m_films[s.source].name()));
    const QList<HeroSlideRow> cinema = cinemaSlides(filmKeys);
    // The seed depends on the active playlist and the session seed, not on the clock, so the
    // passing of time between two refreshes does not change it.
    const uint seed = qHash(activeId.value_or(QString())) ^ static_cast<uint>(heroSessionSeed());
    const auto slides = dropSlidesWithoutText(mixHeroSlides(titles, cinema, freeHubSlide(), liveSlides(), seed));
    m_slides.setRows(std::vector<HeroSlideRow>(slides.begin(), slides.end()));
    syncPreview();
}

// Makes a slide for each record that cinemaHeroPick chooses, given the films already on show.
// Until the records have a value, both the result and m_cinema are empty.
QList<HeroSlideRow> HomeHero::cinemaSlides(const QSet<QString>& filmKeys) {
    m_cinema.clear();
    auto& cell = m_container->cell(state::cinemaHeroesProvider);
    follow(cell);
    const auto* records = cell.get().value();
    if (!records) return {};
    QList<HeroSlideRow> out;
    for (const auto& record : cinemaHeroPick(*records, filmKeys)) {
        const Movie& film = record.film;
        HeroSlideRow s;
        s.id = u"cinema:"_s + film.playlistId().value_or(QString()) + u'|' + film.streamId();
        s.kind = HeroKind::cinema;
        // Read before the push_back below, so the first film gets 0 and source points at the
        // film's own entry in m_cinema.
        s.source = static_cast<int>(m_cinema.size());
        s.title = displayTitle(film.name());
        s.badge = i18n::trKey(u"cinema_hero_badge"_s);
        s.metaLine = cinemaMetaLine(film.year(), record.durationSecs);
        s.tagline = s.metaLine;
        s.description = record.synopsis.trimmed();
        s.rating = ratingText(film.rating(), std::nullopt);
        s.backdropUrl = record.backdrop && !record.backdrop->isEmpty() ? *record.backdrop
                                                                       : film.poster().value_or(QString());
        s.posterUrl = film.poster().value_or(QString());
        s.watchLabel = i18n::trKey(u"watch"_s);
        s.moreInfo = true;
        // The film's own playlist decides here, not the active one as in refresh: a record with a
        // blank playlist id gets no list option.
        s.myList = !film.playlistId().value_or(QString()).trimmed().isEmpty();
        m_cinema.push_back(film);
        out.push_back(s);
    }
    return out;
}

} // namespace tarvo::features::home
