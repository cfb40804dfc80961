// Play requests built from catalogue items: which address and login, adult and high-resolution
// flags, container default, subtitles, resume positions and catch-up slices.

#include "state/playback/ContentActions.h"
#include "state/playback/Favourites.h"

#include "PlaybackFixture.h"
#include "data/domain/StreamUrl.h"

using namespace tarvo;
using namespace tarvo::state;
using namespace tarvo::test;
using namespace Qt::Literals::StringLiterals;

namespace {

class ContentActionsTest : public PlaybackFixture {
protected:
    // The expected address carries the panel's login, so an equal address shows that this login
    // and this stream id were used.
    QString live(const QString& id) {
        return StreamUrlBuilder::live(panel.base(), panel.username(), panel.password(), id);
    }

    // Films belong to the active playlist "x". An extension or category left out stays unset,
    // which the container and resolution tests rely on.
    Movie film(QString id, QString name, std::optional<QString> ext = std::nullopt,
               std::optional<QString> category = std::nullopt) {
        Movie::Data d;
        d.streamId = std::move(id);
        d.name = std::move(name);
        d.containerExtension = std::move(ext);
        d.categoryId = std::move(category);
        d.playlistId = u"x"_s;
        return Movie(std::move(d));
    }
};

// Without a playlist the channel stays unassigned, which is a different case from naming a
// playlist the device does not hold.
LiveChannel channelIn(QString id, QString name, std::optional<QString> playlist) {
    LiveChannel c(std::move(id), std::move(name));
    return playlist ? c.withPlaylist(*playlist) : c;
}

} // namespace

// Covers where a live address may come from: the channel's own address, the login of its playlist,
// or the active login when the playlist is unknown or not given. Where none applies, the builder
// returns nothing instead of a request that cannot play.
TEST_F(ContentActionsTest, AChannelPlaysItsOwnAddressOrTheLoginOfItsOwnPlaylist) {
    // Goes through run() because the panel's requests are paced on the fake clock, which has to
    // move on for the answer to arrive.
    const auto fromPanel = run(xtream()->liveStreams());
    ASSERT_FALSE(fromPanel.isEmpty());
    const LiveChannel xtreamChannel = fromPanel.first().withPlaylist(u"x"_s);
    const QList<LiveChannel> m3u = m3uChannels();
    ASSERT_EQ(m3u.size(), 1);

    // The expected playlist id is that of the login used, not the one on the channel: the share
    // from "elsewhere" comes out as "x". Only the channel with its own address brings headers and
    // the user agent fallback.
    struct Case {
        const char* name;
        LiveChannel channel;
        std::optional<QString> url; // none: the channel cannot be played
        QString playlistId;
        QMap<QString, QString> headers;
        bool uaFallback;
    };
    const Case cases[] = {
        {"xtream channel", xtreamChannel, live(xtreamChannel.streamId()), u"x"_s, {}, false},
        {"m3u channel with headers", m3u.first(), u"http://127.0.0.1:9/local/news.ts"_s, u"m"_s, m3u.first().headers(),
         true},
        // A known M3U playlist never borrows the active playlist's login.
        {"m3u playlist, no own address", channelIn(u"55"_s, u"Lost"_s, u"m"_s), std::nullopt, {}, {}, false},
        // A share from a playlist this device does not hold plays on the active login.
        {"unknown playlist", channelIn(u"3"_s, u"Shared"_s, u"elsewhere"_s), live(u"3"_s), u"x"_s, {}, false},
        {"no playlist", channelIn(u"4"_s, u"Bare"_s, std::nullopt), live(u"4"_s), u"x"_s, {}, false},
        {"unresolved share", channelIn(u"unresolved:ab12"_s, u"Gone"_s, std::nullopt), std::nullopt, {}, {}, false},
    };
    // Guards the table: with no headers parsed, the M3U row would compare two empty maps and pass
    // without testing anything.
    ASSERT_FALSE(m3u.first().headers().isEmpty());
    for (const auto& c : cases) {
        const auto built = run(buildLivePlayable(container(), c.channel, nullptr, u"Evening news"_s));
        // Compares only whether a request exists, and stops the test on a mismatch. The rows that
        // cannot be played then skip the field checks, which would dereference an empty optional.
        ASSERT_EQ(built.has_value(), c.url.has_value()) << c.name;
        if (!built) continue;
        EXPECT_EQ(built->url(), *c.url) << c.name;
        EXPECT_EQ(built->kind(), PlayKind::Live) << c.name;
        EXPECT_EQ(built->playlistId(), c.playlistId) << c.name;
        EXPECT_EQ(built->headers(), c.headers) << c.name;
        EXPECT_EQ(built->uaFallback(), c.uaFallback) << c.name;
        EXPECT_EQ(built->contentId(), c.channel.streamId()) << c.name;
        EXPECT_EQ(built->subtitle(), u"Evening news"_s) << c.name;
        EXPECT_EQ(built->startAtMs(), 0) << c.name;
    }
}

// The M3U playlist's catalogue, as the live tab's per-playlist sources would give it.
struct M3uCatalogue : PlaylistCatalogueSeam {
    std::shared_ptr<ContentRepository> repo;
    QStringList asked;
    // Records each id asked for, so a test can check how often and for which playlist the
    // catalogue was used. Ids other than "m" get a null repository.
    QCoro::Task<std::shared_ptr<ContentRepository>> contentRepoFor(QString playlistId) override {
        asked << playlistId;
        std::shared_ptr<ContentRepository> found = playlistId == u"m"_s ? repo : nullptr;
        co_return found;
    }
};

// A channel that has neither an address nor a login for its playlist is found again by stream id
// in that playlist's catalogue.
TEST_F(ContentActionsTest, AChannelWithoutAddressOrLoginIsLookedUpInItsPlaylistsCatalogue) {
    const QList<LiveChannel> listed = m3uChannels();
    ASSERT_EQ(listed.size(), 1);
    Container& c = container();
    auto database = c.read(appDatabaseProvider);
    M3uCatalogue catalogue;
    catalogue.repo = std::make_shared<M3uContentRepository>(database.get(), m3uServer.url(u"/list.m3u"_s).toString(),
                                                            u"m3u:m"_s);
    // The seam cell is read for the first time here, so it can still be overridden.
    c.overrideValue(playlistCatalogueSeamProvider, static_cast<PlaylistCatalogueSeam*>(&catalogue));

    // A favourite stored without its address: only the stream id and the name are known.
    const LiveChannel stored = channelIn(listed.first().streamId(), u"My News"_s, u"m"_s);
    // The result mixes two sources: address, headers and category come from the catalogue entry,
    // but the title stays "My News" as stored, although the playlist calls the channel "Local
    // News".
    const auto built = run(buildLivePlayable(c, stored));
    ASSERT_TRUE(built);
    // One lookup, and only for the channel's own playlist.
    EXPECT_EQ(catalogue.asked, QStringList({u"m"_s}));
    EXPECT_EQ(built->url(), u"http://127.0.0.1:9/local/news.ts"_s);
    EXPECT_EQ(built->headers(), listed.first().headers());
    EXPECT_TRUE(built->uaFallback());
    EXPECT_EQ(built->title(), u"My News"_s);
    EXPECT_EQ(built->categoryId(), listed.first().categoryId());
    EXPECT_EQ(built->playlistId(), u"m"_s);

    // An id the catalogue does not list gives no request; neither the name nor the active login is
    // used instead.
    EXPECT_FALSE(run(buildLivePlayable(c, channelIn(u"no-such"_s, u"Gone"_s, u"m"_s))));
}

// Passes one login cache through all the calls. The playlists alternate (x, x, elsewhere, x,
// elsewhere), so a cache that remembered only the last one would need four lookups instead of two.
TEST_F(ContentActionsTest, AChannelListLooksUpEachPlaylistsLoginOnce) {
    const QList<LiveChannel> list = {channelIn(u"1"_s, u"A"_s, u"x"_s), channelIn(u"2"_s, u"B"_s, u"x"_s),
                                     channelIn(u"3"_s, u"C"_s, u"elsewhere"_s), channelIn(u"5"_s, u"D"_s, u"x"_s),
                                     channelIn(u"6"_s, u"E"_s, u"elsewhere"_s)};
    auto logins = std::make_shared<LiveLoginCache>();
    QStringList urls;
    for (const auto& ch : list) {
        const auto built = run(buildLivePlayable(container(), ch, logins));
        ASSERT_TRUE(built) << ch.streamId().toStdString();
        urls << built->url();
    }
    EXPECT_EQ(urls, QStringList({live(u"1"_s), live(u"2"_s), live(u"3"_s), live(u"5"_s), live(u"6"_s)}));
    EXPECT_EQ(access->loginLookups, 2);
}

TEST_F(ContentActionsTest, AFilmPlaysInItsContainerOrMp4AndTakesSubtitlesFromItsDetails) {
    struct Case {
        std::optional<QString> ext;
        QString expected;
    };
    // A missing or blank extension becomes mp4, and a leading dot is removed, so ".avi" does not
    // end up as "5..avi" in the address.
    const Case cases[] = {{u"mkv"_s, u"mkv"_s}, {std::nullopt, u"mp4"_s}, {u"  "_s, u"mp4"_s}, {u".avi"_s, u"avi"_s}};
    for (const auto& c : cases) {
        const auto built = run(buildVodPlayable(container(), film(u"5"_s, u"Film 5"_s, c.ext)));
        ASSERT_TRUE(built);
        EXPECT_TRUE(built->url().endsWith(u"/movie/viewer.k7/s3cr3t-pw/5."_s + c.expected))
            << built->url().toStdString();
        EXPECT_EQ(built->containerExt(), c.expected);
        EXPECT_EQ(built->playlistId(), u"x"_s);
        EXPECT_EQ(built->kind(), PlayKind::Vod);
        EXPECT_TRUE(built->subtitles().isEmpty());
    }

    // Replaces the panel's detail answer with one that lists a subtitle. The film passed in
    // carries none, so whatever appears in the request must come from this fetch.
    panel.addFault("get_vod_info", PanelFault::withBody(R"({"info":{"name":"Film 6","subtitles":[)"
                                                        R"({"url":"http://127.0.0.1:9/subs/6.en.srt","lang":"en"}]},)"
                                                        R"("movie_data":{"stream_id":6,"name":"Film 6"}})"));
    const auto withSubs = run(buildVodPlayable(container(), film(u"6"_s, u"Film 6"_s)));
    ASSERT_TRUE(withSubs);
    ASSERT_EQ(withSubs->subtitles().size(), 1);
    EXPECT_EQ(withSubs->subtitles().first().url, u"http://127.0.0.1:9/subs/6.en.srt"_s);
    EXPECT_EQ(withSubs->subtitles().first().language, u"en"_s);
}

// Subtitles are an extra: when the details take too long, the film is still built, just without
// them. The test closes in on the limit from both sides, at 3.9 and at 4 seconds on the fake
// clock.
TEST_F(ContentActionsTest, TheDetailFetchForSubtitlesGivesUpAfterFourSeconds) {
    PanelFault slow = PanelFault::withBody(R"({"info":{"name":"Film 7","subtitles":["http://127.0.0.1:9/7.srt"]},)"
                                           R"("movie_data":{"stream_id":7,"name":"Film 7"}})");
    // Holds the answer back while the clock is moved forward, so the build can finish only by
    // giving up.
    slow.delayBeforeHeadersMs = 2'500;
    panel.addFault("get_vod_info", slow);
    std::optional<Playable> built;
    bool done = false;
    // Started by hand instead of through run(), which would keep pumping until the end and leave
    // no room for the clock jumps. The lambda captures nothing and takes all it needs as
    // parameters, because the closure itself is gone after this statement while the coroutine is
    // still suspended.
    auto building = [](Container& c, Movie m, std::optional<Playable>& out, bool& flag) -> QCoro::Task<> {
        auto task = buildVodPlayable(c, std::move(m));
        out = co_await std::move(task);
        flag = true;
    }(container(), film(u"7"_s, u"Film 7"_s), built, done);
    // The clock may jump only once the request has reached the panel; otherwise the limit could
    // pass before the fetch was under way.
    ASSERT_TRUE(pumpUntil([&] { return panel.hits("get_vod_info") == 1; }));
    clock->advance(3'900);
    // Gives a timer that is already due the chance to fire, so the check below really shows that
    // 3.9 seconds is not enough.
    QCoreApplication::processEvents();
    EXPECT_FALSE(done); // still waiting for the details
    clock->advance(100);
    ASSERT_TRUE(pumpUntil([&] { return done; }));
    ASSERT_TRUE(built);
    EXPECT_TRUE(built->subtitles().isEmpty());
    EXPECT_TRUE(built->url().endsWith(u"/7.mp4"_s));
    // The abandoned fetch still runs on this test's clock: let it end before the clock goes.
    EXPECT_TRUE(waitUntil([] { return XtreamApi::requestsOnWire() == 0; }, 10'000));
}

// A resolution in the name decides, in either direction: "Film 720P" in the 4K category is not
// high resolution. The category's name counts only when the film's name says nothing, and an
// unknown or missing category means no.
TEST_F(ContentActionsTest, HighResolutionComesFromTheNameFirstAndElseFromTheCategory) {
    panel.addFault("get_vod_categories",
                   PanelFault::withBody(R"([{"category_id":"uhd","category_name":"4K UHD Films","parent_id":0},)"
                                        R"({"category_id":"plain","category_name":"Drama","parent_id":0}])"));
    struct Case {
        const char* name;
        std::optional<QString> category;
        bool highRes;
    };
    const Case cases[] = {
        {"Film 2160p", u"plain"_s, true}, {"Film 4K", std::nullopt, true}, {"Film 720P", u"uhd"_s, false},
        {"Film", u"uhd"_s, true},         {"Film", u"plain"_s, false},     {"Film", u"missing"_s, false},
        {"Film", std::nullopt, false},
    };
    for (const auto& c : cases) {
        const auto built = run(
            buildVodPlayable(container(), film(u"8"_s, QString::fromUtf8(c.name), u"mp4"_s, c.category)));
        ASSERT_TRUE(built) << c.name;
        EXPECT_EQ(built->isHighRes(), c.highRes) << c.name << " in " << c.category.value_or(u"-"_s).toStdString();
    }
}

// Rows store seconds and requests take milliseconds, so 1200 becomes 1'200'000. A completed row
// and a film without a row both start at zero, even though the completed one stopped at 5390 of
// 5400 seconds.
TEST_F(ContentActionsTest, FilmsAndEpisodesResumeWhereAnUnfinishedRowStopped) {
    auto history = container().read(historyRepositoryProvider);
    ProgressDetails open;
    open.durationSeconds = 5400;
    open.completed = false;
    await(history->recordProgress(u"5"_s, u"movie"_s, u"x"_s, 1200, open));
    await(history->recordProgress(u"77"_s, u"episode"_s, u"x"_s, 300, open));
    ProgressDetails done = open;
    done.completed = true;
    await(history->recordProgress(u"9"_s, u"movie"_s, u"x"_s, 5390, done));

    EXPECT_EQ(run(buildVodPlayable(container(), film(u"5"_s, u"Film 5"_s)))->startAtMs(), 1'200'000);
    EXPECT_EQ(run(buildVodPlayable(container(), film(u"9"_s, u"Film 9"_s)))->startAtMs(), 0);
    EXPECT_EQ(run(buildVodPlayable(container(), film(u"10"_s, u"Film 10"_s)))->startAtMs(), 0);

    // The episode's row is found by the episode id 77, not by the series id.
    Episode::Data e;
    e.id = u"77"_s;
    e.season = 1;
    e.episodeNum = 4;
    const Series series = Series(u"9"_s, u"Series 9"_s).withPlaylist(u"x"_s);
    EXPECT_EQ(run(buildEpisodePlayable(container(), Episode(e), series))->startAtMs(), 300'000);
}

// The label is made of season and number, or the plain word "Episode" when the number is unknown,
// even though the season is given. The subtitle line adds the title after a dot, and without a
// title it equals the label.
TEST_F(ContentActionsTest, AnEpisodeIsLabelledBySeasonAndNumberOrAsEpisode) {
    struct Case {
        std::optional<qint64> number;
        std::optional<QString> title;
        QString label;
        QString line;
    };
    const Case cases[] = {
        {std::nullopt, u"Pilot"_s, u"Episode"_s, u"Episode · Pilot"_s},
        {3, std::nullopt, u"S2 E3"_s, u"S2 E3"_s},
        {3, u"Arrival"_s, u"S2 E3"_s, u"S2 E3 · Arrival"_s},
    };
    Series::Data s;
    s.seriesId = u"9"_s;
    s.name = u"Series 9"_s;
    s.cover = u"http://127.0.0.1:9/covers/9.jpg"_s;
    s.categoryId = u"sc1"_s;
    s.playlistId = u"x"_s;
    const Series series(s);
    for (const auto& c : cases) {
        Episode::Data e;
        e.id = u"901"_s;
        e.season = 2;
        e.episodeNum = c.number;
        e.title = c.title;
        e.containerExtension = u"mkv"_s;
        const auto built = run(buildEpisodePlayable(container(), Episode(e), series));
        ASSERT_TRUE(built);
        EXPECT_EQ(built->episodeLabel(), c.label);
        EXPECT_EQ(built->subtitle(), c.line);
        // Series and episode share the request: the title and picture come from the series, while
        // the content id and the address use the episode's own id.
        EXPECT_EQ(built->title(), u"Series 9"_s);
        EXPECT_EQ(built->url(),
                  StreamUrlBuilder::episode(panel.base(), panel.username(), panel.password(), u"901"_s, u"mkv"_s));
        EXPECT_EQ(built->seriesId(), u"9"_s);
        EXPECT_EQ(built->contentId(), u"901"_s);
        EXPECT_EQ(built->imageUrl(), s.cover);
    }
    // An episode of the M3U playlist has no login to play from.
    EXPECT_FALSE(run(buildEpisodePlayable(container(), Episode(u"1"_s, 1), series.withPlaylist(u"m"_s))));
}

// The address is built from the provider's own start text, "2024-03-07 21:00:00" turning into
// "2024-03-07:21-00", and the length from the programme's start and end times.
TEST_F(ContentActionsTest, ACatchUpProgrammeBecomesASliceOfTheArchive) {
    const QDateTime start = QDateTime::fromString(u"2024-03-07T21:00:00Z"_s, Qt::ISODate);
    const LiveChannel seven = channelIn(u"7"_s, u"Seven"_s, u"x"_s);
    const EpgProgramme programme(u"Late News"_s, std::nullopt, start, start.addSecs(45 * 60), std::nullopt, true,
                                 u"2024-03-07 21:00:00"_s);
    const auto built = run(buildCatchupPlayable(container(), seven, programme));
    ASSERT_TRUE(built);
    EXPECT_EQ(built->url(), StreamUrlBuilder::timeshift(panel.base(), panel.username(), panel.password(), u"7"_s,
                                                        u"2024-03-07:21-00"_s, 45));
    // A catch-up slice is played as a film although it comes from a live channel, and it leaves no
    // history. The programme gives the title and the channel the subtitle.
    EXPECT_EQ(built->kind(), PlayKind::Vod);
    EXPECT_EQ(built->title(), u"Late News"_s);
    EXPECT_EQ(built->subtitle(), u"Seven"_s);
    EXPECT_EQ(built->durationSeconds(), 2700);
    EXPECT_FALSE(built->tracksHistory());
    ASSERT_TRUE(built->catchup());
    // The 2700 seconds between start and end make 45 minutes. Moving ten minutes in shifts the
    // start to 21-10 and leaves 35, so the end of the slice stays where it was.
    EXPECT_EQ(built->catchup()->minutes(), 45);
    EXPECT_EQ(built->catchup()->offsetMs(), 0);

    // Moving inside the programme rebuilds the address from the slice.
    EXPECT_EQ(catchupUrl(built->catchup()->at(10 * 60'000)),
              StreamUrlBuilder::timeshift(panel.base(), panel.username(), panel.password(), u"7"_s,
                                          u"2024-03-07:21-10"_s, 35));

    // Without the provider's raw start text there is no slice, whatever the programme's times say.
    const EpgProgramme noText(u"Late News"_s, std::nullopt, start, start.addSecs(45 * 60), std::nullopt, true);
    EXPECT_FALSE(run(buildCatchupPlayable(container(), seven, noText)));
    // A start text in another form, here without its seconds, gives no address rather than a
    // guessed one.
    EXPECT_FALSE(catchupUrl(CatchupSlice({.startText = u"2024-03-07 21:00"_s, .minutes = 45})));
}

TEST_F(ContentActionsTest, AdultItemsAreFlaggedByOwnFlagCategoryOrMarkedName) {
    // No adult category known yet: only flags and names count.
    EXPECT_FALSE(isAdultCategory(container(), u"a1"_s));
    LiveChannel::Data flagged;
    flagged.streamId = u"1"_s;
    flagged.name = u"Channel"_s;
    flagged.isAdult = true;
    // The name "Channel" has no marker and the channel has no category, so only its own flag can
    // decide here.
    EXPECT_TRUE(run(buildLivePlayable(container(), LiveChannel(flagged).withPlaylist(u"x"_s)))->isAdult());
    EXPECT_TRUE(run(buildLivePlayable(container(), channelIn(u"2"_s, u"[X] Late"_s, u"x"_s)))->isAdult());
    EXPECT_TRUE(run(buildVodPlayable(container(), film(u"3"_s, u"XXX | Film"_s)))->isAdult());
    // "Saxxon" has the letters inside a word; only a separate marker such as "[X]" or "XXX |"
    // counts.
    EXPECT_FALSE(run(buildVodPlayable(container(), film(u"4"_s, u"Saxxon"_s)))->isAdult());
}

// Uses a container of its own to put the known ids in place before anything reads them. The
// optional around the set separates "not known yet", as in the test above, from a known set, and
// an item without a category never matches.
TEST_F(ContentActionsTest, AdultCategoriesCountOnceTheyAreKnown) {
    Container local;
    local.overrideValue(adultCategoryIdsSeamProvider, std::optional<QSet<QString>>(QSet<QString>{u"a1"_s}));
    EXPECT_TRUE(isAdultCategory(local, u"a1"_s));
    EXPECT_FALSE(isAdultCategory(local, u"a2"_s));
    EXPECT_FALSE(isAdultCategory(local, std::nullopt));
}

// The tag is written out only for requests with a network address that are not live; a live
// channel and a local file keep the title as it is. In subtitles only the episode's line changes,
// where the tag follows the label, and a missing subtitle stays missing.
TEST(ShownTitles, ProviderTagsAreWrittenOutForNetworkFilmsAndEpisodesOnly) {
    const QString tagged = u"NF - Stranger Things"_s;
    const auto request = [&](PlayKind kind, QString url, std::optional<QString> subtitle = std::nullopt) {
        return Playable({.url = std::move(url), .title = tagged, .kind = kind, .subtitle = std::move(subtitle)});
    };
    EXPECT_EQ(shownTitle(request(PlayKind::Live, u"http://127.0.0.1:9/1.ts"_s)), tagged);
    EXPECT_EQ(shownTitle(request(PlayKind::Vod, u"/home/u/film.mkv"_s)), tagged);
    EXPECT_EQ(shownTitle(request(PlayKind::Vod, u"https://127.0.0.1:9/1.mp4"_s)), u"Netflix - Stranger Things"_s);
    EXPECT_EQ(shownSubtitle(request(PlayKind::Episode, u"http://127.0.0.1:9/e.mp4"_s, u"S1 E1 · NF - Pilot Show"_s)),
              u"S1 E1 · Netflix - Pilot Show"_s);
    EXPECT_EQ(shownSubtitle(request(PlayKind::Vod, u"http://127.0.0.1:9/e.mp4"_s, u"NF - Pilot Show"_s)),
              u"NF - Pilot Show"_s);
    EXPECT_FALSE(shownSubtitle(request(PlayKind::Episode, u"http://127.0.0.1:9/e.mp4"_s)));
}

// The toggle returns the new state: true after adding, false after removing.
TEST_F(ContentActionsTest, TogglingAFavouriteTwiceAddsAndRemovesItAndRefreshesItsCell) {
    const FavouriteRef key{u"movie"_s, u"5"_s, u"x"_s};
    // Reads the cell again on each call and waits for its data, but invalidates nothing itself. A
    // changed answer therefore shows that the toggle refreshed the cell.
    const auto favourite = [&] {
        EXPECT_TRUE(pumpUntil([&] { return container().read(isFavouriteProvider, key).hasData(); }));
        return *container().read(isFavouriteProvider, key).value();
    };
    EXPECT_FALSE(favourite());
    const FavouriteToggle item{
        .contentType = u"movie"_s, .contentId = u"5"_s, .playlistId = u"x"_s, .title = u"Film 5"_s};
    EXPECT_TRUE(run(toggleFavourite(container(), item)));
    EXPECT_TRUE(favourite());
    EXPECT_FALSE(run(toggleFavourite(container(), item)));
    EXPECT_FALSE(favourite());
}
