// The hero's title slides as the home page builds them: a resumable series names the episode the
// user carries on with (this profile's next one, or the household's point from another device)
// first in its facts line and tells that episode's plot; a series without progress shows its
// genre and year only, over the plot of the episode it would start with; every title slide hands
// its facts line to the wide overlay's tagline too.
#include "features/home/HomeBeltData.h"
#include "features/home/HomeHero.h"

#include "fakes/FakeContentRepository.h"
#include "state/StateTestUtil.h"
#include "state/app/ContentCells.h"
#include "state/home/CinemaHeroes.h"
#include "state/home/ContinueWatching.h"
#include "state/home/HeroFilms.h"
#include "state/home/HomePools.h"
#include "support/Async.h"

#include <gtest/gtest.h>

using namespace tarvo;
using namespace tarvo::features::home;
using namespace Qt::StringLiterals;
using tarvo::test::waitUntil;

namespace {

// The number stays optional so that an episode without one can be built for the label test. An
// empty plot leaves the field unset instead of storing an empty text.
Episode episode(const QString& id, qint64 season, std::optional<qint64> number, const QString& plot) {
    Episode::Data d;
    d.id = id;
    d.season = season;
    d.episodeNum = number;
    if (!plot.isEmpty()) d.plot = plot;
    return Episode(d);
}

// The show as a belt lists it, without episodes. Its plot differs from those in detailedShow() and
// no case expects it, so a slide still showing it has not taken up the details yet.
Series listedShow() {
    Series::Data d;
    d.seriesId = u"s1"_s;
    d.name = u"Harbour Lights"_s;
    d.playlistId = u"p"_s;
    d.genre = u"Drama, Crime"_s;
    d.year = u"2021"_s;
    d.cover = u"http://127.0.0.1:9/cover.jpg"_s;
    d.backdrop = u"http://127.0.0.1:9/backdrop.jpg"_s;
    d.plot = u"The listed plot."_s;
    return Series(d);
}

// The same show as the repository details it, with episodes keyed by season. Each plot is worded
// differently, so the description on a slide tells which episode it came from.
Series detailedShow() {
    Series::Data d = listedShow().data();
    d.plot = u"The series plot."_s;
    d.episodes[1] = {episode(u"e11"_s, 1, 1, u"Pilot plot."_s), episode(u"e12"_s, 1, 2, u"Second plot."_s)};
    d.episodes[2] = {episode(u"e25"_s, 2, 5, u"Storm plot."_s)};
    return Series(d);
}

// progress fills the resume map and otherDevice the continue-watching list; meta and description
// are what the slide must then show.
struct Case {
    const char* name;
    std::optional<double> progress;
    std::optional<QString> otherDevice; // the household's point comes from this device
    QString meta;
    QString description;
};

} // namespace

TEST(HomeHeroSlides, AResumableSeriesLeadsWithTheEpisodeItCarriesOnWith) {
    // Only the first genre is kept: "Drama, Crime" with the year 2021 gives Drama, a bullet and
    // 2021, with two spaces on each side of the bullet.
    const QString facts = u"Drama  \u2022  2021"_s;
    for (const Case& c : {
             // With no entry from another device the slide names e11, the first episode of season
             // 1. In the second case the device's entry points to e25, which gives S2 E5 and its
             // plot in place of the pilot's.
             Case{"this profile's next episode", 0.4, std::nullopt, u"S1 E1  \u2022  "_s + facts, u"Pilot plot."_s},
             Case{"another device's point", 0.4, u"Tablet"_s, u"S2 E5  \u2022  "_s + facts, u"Storm plot."_s},
             // The episode it would carry on with still tells the plot; only progress adds the label.
             Case{"no progress", std::nullopt, std::nullopt, facts, u"Pilot plot."_s},
         }) {
        SCOPED_TRACE(c.name);
        test::StateFixture f;
        f.setPlaylists({test::playlistRow(u"p"_s, true)});
        auto repo = std::make_shared<test::FakeContentRepository>();
        // Keyed by the series id, s1. The belt below hands out the listed show, so the episodes
        // and their plots can only come from here.
        repo->seriesInfos.insert(u"s1"_s, detailedShow());
        f.container.overrideWith(
            state::contentRepoForActivePlaylistProvider,
            [repo](std::shared_ptr<state::Ref>) -> QCoro::Task<std::shared_ptr<ContentRepository>> { co_return repo; });
        f.container.overrideWith(state::heroMoviesProvider,
                                 [](std::shared_ptr<state::Ref>) -> QCoro::Task<QList<Movie>> {
                                     Movie::Data d;
                                     d.streamId = u"m1"_s;
                                     d.name = u"Quiet Summer"_s;
                                     d.playlistId = u"p"_s;
                                     d.genre = u"Comedy"_s;
                                     d.year = u"2019"_s;
                                     d.plot = u"A film plot."_s;
                                     d.poster = u"http://127.0.0.1:9/poster.jpg"_s;
                                     d.backdrop = u"http://127.0.0.1:9/film.jpg"_s;
                                     co_return QList<Movie>{Movie(d)};
                                 });
        // Left empty, like the cinema heroes below, because the show is fed in through
        // jumpBackInSeriesProvider.
        f.container.overrideWith(
            state::recentSeriesProvider,
            [](std::shared_ptr<state::Ref>) -> QCoro::Task<QList<Series>> { co_return QList<Series>{}; });
        f.container.overrideWith(state::cinemaHeroesProvider,
                                 [](std::shared_ptr<state::Ref>) -> QCoro::Task<QList<state::CinemaHero>> {
                                     co_return QList<state::CinemaHero>{};
                                 });
        f.container.overrideWith(
            jumpBackInSeriesProvider,
            [](std::shared_ptr<state::Ref>) -> QCoro::Task<QList<Series>> { co_return QList<Series>{listedShow()}; });
        // The key is the playlist id, a bar and the series id, the same pair that ends the slide's
        // id "series:p|s1". Without progress the map stays empty, and the slide then carries no
        // episode label.
        f.container.overrideWith(resumeProgressProvider,
                                 [p = c.progress](std::shared_ptr<state::Ref>) -> QCoro::Task<QHash<QString, double>> {
                                     QHash<QString, double> out;
                                     if (p) out.insert(u"p|s1"_s, *p);
                                     co_return out;
                                 });
        // Only the case with a device puts an entry here. Its episodeId must match an episode in
        // detailedShow(): e25 is season 2, episode 5.
        f.container.overrideWith(
            state::continueWatchingProvider,
            [device = c.otherDevice](std::shared_ptr<state::Ref>) -> QCoro::Task<QList<state::ContinueItem>> {
                QList<state::ContinueItem> out;
                if (device) {
                    state::ContinueItem item;
                    item.series = listedShow();
                    item.fromDevice = device;
                    item.episodeId = u"e25"_s;
                    item.positionSeconds = 600;
                    out.push_back(item);
                }
                co_return out;
            });

        HomeHero hero(&f.container, nullptr);
        // The return type is spelled out because the compiler cannot deduce one type from both a
        // pointer and nullptr. The pointer leads into the hero's rows, so each poll looks the
        // slide up again.
        auto seriesSlide = [&]() -> const HeroSlideRow* {
            for (const auto& row : hero.rows())
                if (row.id == u"series:p|s1"_s) return &row;
            return nullptr;
        };
        // Both texts must match at the same moment, since the details come from the repository and
        // the slide can show the listed plot before them. The message allows for a slide that
        // never came.
        ASSERT_TRUE(waitUntil(
            [&] {
                const auto* s = seriesSlide();
                return s && s->metaLine == c.meta && s->description == c.description;
            },
            5'000))
            << (seriesSlide() ? (seriesSlide()->metaLine + u" / "_s + seriesSlide()->description).toStdString()
                              : std::string("no series slide"));
        const HeroSlideRow* s = seriesSlide();
        // The wide overlay shows the same facts beside the rating; the list button goes with an
        // active playlist.
        EXPECT_EQ(s->tagline, c.meta);
        EXPECT_TRUE(s->myList);
        // The slide has progress exactly when the resume map held an entry, whichever device the
        // episode came from.
        EXPECT_EQ(s->progress.has_value(), c.progress.has_value());
        // The film is there for comparison: its facts line has the same form, genre then year,
        // with no episode label in front.
        const auto film = std::find_if(hero.rows().begin(), hero.rows().end(),
                                       [](const HeroSlideRow& r) { return r.id == u"film:p|m1"_s; });
        ASSERT_NE(film, hero.rows().end());
        EXPECT_EQ(film->metaLine, u"Comedy  \u2022  2019"_s);
        EXPECT_EQ(film->tagline, film->metaLine);
    }
}

TEST(HomeHeroSlides, AnEpisodeLabelNamesTheSeasonAndTheNumberOrOne) {
    EXPECT_EQ(heroEpisodeLabel(episode(u"a"_s, 2, 5, {})), u"S2 E5"_s);
    // An episode without a number counts as the first, so season 3 gives S3 E1.
    EXPECT_EQ(heroEpisodeLabel(episode(u"b"_s, 3, std::nullopt, {})), u"S3 E1"_s);
    // Season 0 is written as it is and not taken for a missing season.
    EXPECT_EQ(heroEpisodeLabel(episode(u"c"_s, 0, 12, {})), u"S0 E12"_s);
}
