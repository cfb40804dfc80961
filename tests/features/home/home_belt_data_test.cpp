// The home page's derived lists and rules: time-left texts (and a series' text from its newest
// row), the mixed newest belt, category belts with their counts and names, the free-rails
// switch, which belts the page shows, the series to jump back into, the hero's picking and
// mixing, the live slides' pool and slot picks, and the free-feature row's cards and layout.
#include "features/home/DiscoverBeltState.h"
#include "features/home/HomeBeltData.h"
#include "features/home/HomeHero.h"
#include "features/home/HomeScreenState.h"

#include "data/domain/TitleMatch.h"

#include <gtest/gtest.h>

using namespace tarvo;
using namespace tarvo::features::home;
using namespace Qt::StringLiterals;
using tarvo::state::HomeBelt;

namespace {

// The backdrop is set only when one is given, so a film without art has an unset optional and not
// an empty string.
Movie film(const QString& id, const QString& playlist = u"p"_s, const QString& category = u"c"_s,
           std::optional<qint64> added = std::nullopt, const QString& backdrop = {}) {
    Movie::Data d;
    d.streamId = id;
    d.name = u"Film "_s + id;
    d.playlistId = playlist;
    d.categoryId = category;
    d.added = added;
    if (!backdrop.isEmpty()) d.backdrop = backdrop;
    return Movie(d);
}

// Has a cover by default, because a series without one is left out of the jump-back-in row; pass
// an empty string to test that case.
Series show(const QString& id, const QString& playlist = u"p"_s, const QString& category = u"c"_s,
            const QString& cover = u"http://x/cover.jpg"_s) {
    Series::Data d;
    d.seriesId = id;
    d.name = u"Show "_s + id;
    d.playlistId = playlist;
    d.categoryId = category;
    if (!cover.isEmpty()) d.cover = cover;
    return Series(d);
}

// A series id makes the row an episode, otherwise it is a film. The playlist is fixed, so the keys
// of the resulting texts start with "p|".
db::WatchHistoryData historyRow(const QString& content, std::optional<QString> series, qint64 position,
                                std::optional<qint64> duration) {
    db::WatchHistoryData row;
    // Must come before series is moved from below.
    row.contentType = series ? u"episode"_s : u"movie"_s;
    row.contentId = content;
    row.seriesId = std::move(series);
    row.playlistId = u"p"_s;
    row.positionSeconds = position;
    row.durationSeconds = duration;
    return row;
}

// Expects each title to hold a film or a series; one with neither would dereference an empty
// series.
QStringList ids(const QList<HomeTitle>& titles) {
    QStringList out;
    for (const auto& t : titles) out << (t.movie ? t.movie->streamId() : t.series->seriesId());
    return out;
}

QStringList slideIds(const QList<HeroSlideRow>& slides) {
    QStringList out;
    for (const auto& s : slides) out << s.id;
    return out;
}

// The description is filled in, so dropSlidesWithoutText keeps the slide unless a test blanks it.
HeroSlideRow slide(const QString& id, HeroKind kind = HeroKind::film) {
    HeroSlideRow s;
    s.id = id;
    s.title = id;
    s.kind = kind;
    s.description = u"text"_s;
    return s;
}

LiveChannel channel(const QString& id, const QString& name, const QString& playlist) {
    LiveChannel::Data d;
    d.streamId = id;
    d.name = name;
    d.playlistId = playlist;
    return LiveChannel(d);
}

} // namespace

TEST(HomeTimeLeft, WholeMinutesAndHoursAndNothingUnderAMinute) {
    struct Case {
        std::optional<qint64> duration;
        qint64 position;
        std::optional<QString> text;
    };
    // Time left is duration minus position with the seconds dropped: 7300 - 40 = 7260 gives 2h 1m,
    // and 5000 - 4940 = 60 is the smallest value with a text. A missing or zero duration and a
    // position past the end give none.
    const std::vector<Case> cases{
        {std::nullopt, 0, std::nullopt}, {0, 0, std::nullopt},      {5'000, 4'941, std::nullopt},
        {5'000, 4'940, u"1m left"_s},    {3'599, 0, u"59m left"_s}, {3'600, 0, u"1h 0m left"_s},
        {7'300, 40, u"2h 1m left"_s},    {100, 400, std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(timeLeftText(c.duration, c.position), c.text) << c.duration.value_or(-1) << " / " << c.position;
}

TEST(HomeTimeLeft, ALaterRowOfASeriesReplacesTheTextAndFilmsKeyByContent) {
    // Rows come newest first; of a series' rows the last one read that has a text gives it (a row
    // with under a minute left has none and replaces nothing).
    const auto texts = timeLeftTexts({historyRow(u"e9"_s, u"s1"_s, 0, 1'200), historyRow(u"e1"_s, u"s1"_s, 0, 7'200),
                                      historyRow(u"m1"_s, std::nullopt, 100, 700), historyRow(u"e0"_s, u"s1"_s, 30, 60),
                                      historyRow(u"m2"_s, std::nullopt, 690, 700)});
    // Row e9 first gives s1 20 minutes, e1 replaces that with 7200 seconds or 2h 0m, and e0 with
    // 30 seconds left changes nothing.
    EXPECT_EQ(texts.value(u"p|s1"_s), u"2h 0m left"_s);
    EXPECT_EQ(texts.value(u"p|m1"_s), u"10m left"_s);
    // Ten seconds left give no text, so the film has no key at all rather than an empty value.
    EXPECT_FALSE(texts.contains(u"p|m2"_s));
    // Episodes are stored under their series id, never under their own.
    EXPECT_FALSE(texts.contains(u"p|e9"_s));
}

TEST(HomeMixedBelt, FilmsAndSeriesTakeTurnsUpToTheLimit) {
    // Turns start with a film. Once the series run out after x, the remaining films follow without
    // gaps; with the limit of 3 in the next check, the cut falls before y's turn.
    EXPECT_EQ(ids(mixNewest({film(u"a"_s), film(u"b"_s), film(u"c"_s)}, {show(u"x"_s)}, 20)),
              (QStringList{u"a"_s, u"x"_s, u"b"_s, u"c"_s}));
    EXPECT_EQ(ids(mixNewest({film(u"a"_s), film(u"b"_s)}, {show(u"x"_s), show(u"y"_s)}, 3)),
              (QStringList{u"a"_s, u"x"_s, u"b"_s}));
    EXPECT_EQ(ids(mixNewest({}, {show(u"x"_s), show(u"y"_s)}, 20)), (QStringList{u"x"_s, u"y"_s}));
}

TEST(HomeCategoryBelts, CountsNamesAndCaps) {
    struct Case {
        const char* what;
        int films;
        QString name;
        bool named;
        bool belt;
    };
    // Four titles are the least that make a belt. An empty name and a missing name both prevent
    // one, even with five titles.
    const std::vector<Case> cases{
        {"three films", 3, u"Drama"_s, true, false},
        {"four films", 4, u"Drama"_s, true, true},
        {"empty name", 5, QString(), true, false},
        {"no name at all", 5, u"Drama"_s, false, false},
    };
    for (const auto& c : cases) {
        QList<Movie> films;
        // The index doubles as the added time, so the film with the highest number is the newest
        // and must lead the belt.
        for (int i = 0; i < c.films; ++i) films << film(QString::number(i), u"p"_s, u"7"_s, i);
        CategoryNames names;
        // Names are keyed by playlist and category together, as the same category id may occur in
        // several playlists.
        if (c.named) names.insert(u"p|7"_s, c.name);
        const auto belts = movieCategoryBelts(films, names, 20, 10);
        EXPECT_EQ(belts.size(), c.belt ? 1 : 0) << c.what;
        if (c.belt && !belts.isEmpty()) {
            EXPECT_EQ(belts[0].id, u"7"_s);
            EXPECT_EQ(belts[0].playlistId, u"p"_s);
            EXPECT_EQ(belts[0].title, c.name);
            // Newest first.
            EXPECT_EQ(belts[0].movies.front().streamId(), QString::number(c.films - 1));
        }
    }
}

TEST(HomeCategoryBelts, FullestFirstCutToTheBeltLimitAndAtMostTenOrEight) {
    QList<Movie> films;
    QList<Series> shows;
    CategoryNames names;
    // Category k holds 4 + k titles; titles without a category or playlist are left out.
    for (int k = 0; k < 12; ++k) {
        const QString cat = QString::number(k);
        names.insert(u"p|"_s + cat, u"Cat "_s + cat);
        for (int i = 0; i < 4 + k; ++i) {
            films << film(cat + u'-' + QString::number(i), u"p"_s, cat, i);
            shows << show(cat + u'-' + QString::number(i), u"p"_s, cat);
        }
    }
    films << film(u"loose1"_s, u"p"_s, QString()) << film(u"loose2"_s, QString(), u"0"_s);
    const auto belts = movieCategoryBelts(films, names, 12, 10);
    // Twelve categories qualify and ten belts are allowed. ASSERT stops here on a wrong count,
    // because front() below needs a belt.
    ASSERT_EQ(belts.size(), 10);
    QStringList titles;
    for (const auto& b : belts) titles << b.title;
    // The two smallest categories (4 and 5 titles) are the ones left out.
    EXPECT_FALSE(titles.contains(u"Cat 0"_s));
    EXPECT_FALSE(titles.contains(u"Cat 1"_s));
    EXPECT_EQ(belts.front().movies.size(), 12); // 12 to 15 titles, each cut to the limit
    // Categories 8 to 11 all end up with 12 films after the cut, so neighbours may be equal and
    // the check allows that.
    for (qsizetype i = 1; i < belts.size(); ++i) EXPECT_GE(belts[i - 1].movies.size(), belts[i].movies.size());
    EXPECT_EQ(seriesCategoryBelts(shows, names, 20, 8).size(), 8);
    // With a limit of 20 none of the series belts is cut, and category 11 leads with all its 15
    // titles.
    EXPECT_EQ(seriesCategoryBelts(shows, names, 20, 8).front().title, u"Cat 11"_s);
}

TEST(HomeFreeRails, OnlyWhenBothListsLoadedAndEmpty) {
    using Films = state::AsyncValue<QList<Movie>>;
    using Shows = state::AsyncValue<QList<Series>>;
    EXPECT_TRUE(needsFreeRails(Films::ofData({}), Shows::ofData({})));
    // A list still loading may yet bring titles, so it does not count as empty; otherwise the free
    // rails could appear and vanish again.
    EXPECT_FALSE(needsFreeRails(Films::loading(), Shows::ofData({})));
    EXPECT_FALSE(needsFreeRails(Films::ofData({}), Shows::loading()));
    EXPECT_FALSE(needsFreeRails(Films::ofData({film(u"a"_s)}), Shows::ofData({})));
    EXPECT_FALSE(needsFreeRails(Films::ofData({}), Shows::ofData({show(u"x"_s)})));
}

TEST(HomeShownBelts, HiddenUnusableAndTheBeltsThatNeverTakeRoom) {
    const auto& order = state::defaultHomeBeltOrder();
    // Hidden belts are given by their stored names, while the result uses the enum.
    HomeBeltInputs in{.order = order, .hidden = {u"shared_with_me"_s, u"shorts"_s}};
    const auto normal = shownBelts(in);
    // Live and recordings are not in the hidden set, yet they must be missing from the result as
    // well.
    EXPECT_FALSE(normal.contains(HomeBelt::live));
    EXPECT_FALSE(normal.contains(HomeBelt::recordings));
    EXPECT_FALSE(normal.contains(HomeBelt::shorts));
    EXPECT_FALSE(normal.contains(HomeBelt::sharedWithMe));
    EXPECT_EQ(normal.front(), HomeBelt::continueWatching);
    EXPECT_EQ(normal.size(), 8);

    // Clears the hidden set so that shorts may show again; it is the one belt that remains when
    // unusable is set.
    in.hidden = {};
    in.unusable = true;
    EXPECT_EQ(shownBelts(in), (QList<HomeBelt>{HomeBelt::shorts}));
    // unusable is still true here, so a missing repository has to win over it and take away shorts
    // too.
    in.noRepository = true;
    EXPECT_TRUE(shownBelts(in).isEmpty());
}

TEST(HomeJumpBackIn, ThisDevicesSeriesWithArtOnceEachAtMostFour) {
    QList<state::ContinueItem> items;
    auto entry = [](Series s, std::optional<QString> device = std::nullopt) {
        state::ContinueItem e;
        e.series = std::move(s);
        e.fromDevice = std::move(device);
        return e;
    };
    // Read in order: remote comes from another device, the second a is a repeat, noart has no
    // cover and dead has one the predicate rejects. That leaves a, b, c and d, and e falls past
    // the limit of four.
    items << entry(show(u"remote"_s), u"Phone"_s) << entry(show(u"a"_s)) << entry(show(u"a"_s))
          << entry(show(u"noart"_s, u"p"_s, u"c"_s, QString()))
          << entry(show(u"dead"_s, u"p"_s, u"c"_s, u"http://dead"_s)) << entry(show(u"b"_s)) << entry(show(u"c"_s))
          << entry(show(u"d"_s)) << entry(show(u"e"_s));
    // The callback tells whether a cover address is known to be dead; such a series is skipped
    // like one without a cover.
    const auto picked = jumpBackInSeries(items, [](const QString& a) { return a == u"http://dead"_s; });
    QStringList got;
    for (const auto& s : picked) got << s.seriesId();
    EXPECT_EQ(got, (QStringList{u"a"_s, u"b"_s, u"c"_s, u"d"_s}));
}

TEST(HomeHeroPicking, RotatingWindowAndArtFirst) {
    const QList<int> five{0, 1, 2, 3, 4};
    constexpr qint64 period = 172'800'000;
    // The window of three moves on by three places each period and wraps round. After one period
    // it starts at 3 and gives 3, 4, 0; after two it starts at 6 mod 5 = 1. The extra 5 in the
    // third check is a part of a period and moves nothing.
    EXPECT_EQ(rotatingHeroPick(five, 0), (QList<int>{0, 1, 2}));
    EXPECT_EQ(rotatingHeroPick(five, period), (QList<int>{3, 4, 0}));
    EXPECT_EQ(rotatingHeroPick(five, 2 * period + 5), (QList<int>{1, 2, 3}));
    // With just three items the whole list is returned in its own order: nine steps of three make
    // 27, and 27 mod 3 is 0.
    EXPECT_EQ(rotatingHeroPick(QList<int>{7, 8, 9}, 9 * period), (QList<int>{7, 8, 9}));

    auto art = [](const Movie& m) { return m.backdrop().value_or(QString()); };
    // The film without art is put first on purpose, so its place at the end below comes from the
    // sorting and not from the input.
    QList<Movie> films{film(u"bare"_s)};
    for (int i = 0; i < 5; ++i) films << film(QString::number(i), u"p"_s, u"c"_s, 0, u"http://b"_s);
    EXPECT_EQ(backdropFirst(films, art).size(), 6); // five with art, then the bare one
    EXPECT_EQ(backdropFirst(films, art).back().streamId(), u"bare"_s);
    films << film(u"5"_s, u"p"_s, u"c"_s, 0, u"http://b"_s);
    const auto six = backdropFirst(films, art);
    EXPECT_EQ(six.size(), 6);
    // With six films that have art, the bare one is no longer needed to fill the list and drops
    // out.
    EXPECT_TRUE(std::none_of(six.begin(), six.end(), [](const Movie& m) { return m.streamId() == u"bare"_s; }));
}

TEST(HomeHeroMixing, CinemaSpreadHubFirstAndLiveSlidesSpacedOut) {
    QList<HeroSlideRow> titles;
    for (int i = 0; i < 6; ++i) titles << slide(u"t"_s + QString::number(i));
    const QList<HeroSlideRow> cinema{slide(u"c0"_s), slide(u"c1"_s), slide(u"c2"_s)};
    const auto mixed = mixHeroSlides(titles, cinema, std::nullopt, {}, 42);
    QString pattern;
    // Only the first letter of each id is kept, so the check covers where the two kinds stand and
    // not the order within a kind. The three cinema slides are never next to each other and a
    // title opens and closes the row.
    for (const auto& s : mixed) pattern += s.id.front();
    EXPECT_EQ(pattern, u"ttcttctct"_s);

    QList<HeroSlideRow> nine;
    for (int i = 0; i < 9; ++i) nine << slide(u"t"_s + QString::number(i));
    const QList<HeroSlideRow> live{slide(u"live-1"_s, HeroKind::live), slide(u"live-2"_s, HeroKind::live),
                                   slide(u"live-3"_s, HeroKind::live)};
    const auto withLive = mixHeroSlides(nine, {}, freeHubSlide(), live, 7);
    // Nine titles, the hub and three live slides make 13. The hub takes place 0 and the live
    // slides take 1, 5 and 9, with three titles between one and the next.
    ASSERT_EQ(withLive.size(), 13);
    EXPECT_EQ(withLive[0].id, u"hub"_s);
    EXPECT_EQ(withLive[1].id, u"live-1"_s);
    EXPECT_EQ(withLive[5].id, u"live-2"_s);
    EXPECT_EQ(withLive[9].id, u"live-3"_s);
    // With no data at all the hub slide still shows.
    EXPECT_EQ(slideIds(dropSlidesWithoutText(mixHeroSlides({}, {}, freeHubSlide(), {}, 1))), QStringList{u"hub"_s});

    // Spaces alone count as no text, so a check for an empty string would not be enough.
    HeroSlideRow blank = slide(u"blank"_s);
    blank.description = u"   "_s;
    EXPECT_EQ(slideIds(dropSlidesWithoutText({slide(u"a"_s), blank})), QStringList{u"a"_s});
}

TEST(HomeCinemaSlides, MetaLineAndTheFirstThreeNotAlreadyFilmSlides) {
    struct Case {
        std::optional<QString> year;
        std::optional<qint64> secs;
        QString line;
    };
    // Seconds are dropped, so 7530 becomes 2h 5m, and 59 still gives 0m. A duration of zero leaves
    // the time out, like a missing one, and the bullet appears only when both parts are there. The
    // year is trimmed.
    for (const Case& c : {Case{u"2024"_s, 59, u"2024  \u2022  0m"_s}, Case{u"2024"_s, 3599, u"2024  \u2022  59m"_s},
                          Case{std::nullopt, 3600, u"1h 0m"_s}, Case{u" 2023 "_s, 7530, u"2023  \u2022  2h 5m"_s},
                          Case{u"2024"_s, 0, u"2024"_s}, Case{u""_s, std::nullopt, u""_s}})
        EXPECT_EQ(cinemaMetaLine(c.year, c.secs), c.line) << c.secs.value_or(-1);

    auto record = [](const QString& id, const QString& name) {
        Movie::Data d;
        d.streamId = id;
        d.name = name;
        d.playlistId = u"p"_s;
        return state::CinemaHero{.film = Movie(d), .synopsis = u"s"_s};
    };
    const QList<state::CinemaHero> records{record(u"1"_s, u"Dune Part Two (2024)"_s), record(u"2"_s, u"Wicked"_s),
                                           record(u"3"_s, u"Gladiator II"_s), record(u"4"_s, u"Moana 2"_s),
                                           record(u"5"_s, u"Flow"_s)};
    // The same film listed as a film slide (its name without the year) is not shown twice.
    const QSet<QString> filmKeys{title_detail::yearlessKey(u"Dune Part Two"_s)};
    QStringList picked;
    // Record 1 matches the film key once its year is removed, so it is skipped without using up a
    // place. Records 2, 3 and 4 fill the three places and 5 is left over.
    for (const auto& r : cinemaHeroPick(records, filmKeys)) picked << r.film.streamId();
    EXPECT_EQ(picked, (QStringList{u"2"_s, u"3"_s, u"4"_s}));
}

TEST(HomeLiveSlides, PoolWithoutTwinsAndSlotsThatStepOnTheirOwn) {
    // The same channel in two playlists (same stream id and name) joins once; a recent channel
    // that is also a favourite too.
    const auto pool = liveBannerPool(channel(u"1"_s, u"News"_s, u"a"_s),
                                     {channel(u"1"_s, u"News"_s, u"a"_s), channel(u"1"_s, u" news "_s, u"b"_s),
                                      channel(u"2"_s, u"Sport"_s, u"a"_s), channel(u"3"_s, u"Kids"_s, u"a"_s),
                                      channel(u"4"_s, u"Film"_s, u"a"_s), channel(u"5"_s, u"Music"_s, u"a"_s)});
    // News from the recent channel absorbs both News favourites, as names are compared trimmed and
    // without case. Sport, Kids, Film and Music make it five.
    ASSERT_EQ(pool.size(), 5);
    EXPECT_EQ(liveBannerPicks(pool, {0, 0, 0}), (QList<int>{0, 1, 2}));
    // Each slot has its own step count. When the first moves on to index 1, the others shift to 2
    // and 3 so that no channel shows twice.
    EXPECT_EQ(liveBannerPicks(pool, {1, 0, 0}), (QList<int>{1, 2, 3}));
    // A pool smaller than the three slots gives fewer picks instead of repeating a channel.
    EXPECT_EQ(liveBannerPicks(pool.mid(0, 1), {0, 0, 0}), QList<int>{0});
    EXPECT_TRUE(liveBannerPicks({}, {0, 0, 0}).isEmpty());

    EXPECT_EQ(liveTimeLeft(2 * 3600 + 5 * 60 + 30), u"2h 5m left"_s);
    // Unlike timeLeftText, which gives nothing under a minute, this text stays and reads 0m.
    EXPECT_EQ(liveTimeLeft(59), u"0m left"_s);
}

TEST(HomeDiscoverRow, OfferedCardsOrderAndLayout) {
    const auto all = [](const QString&) { return true; };
    // The arguments are a switch that turns the whole row off, the ids hidden by the user, and a
    // test of whether a card is available.
    EXPECT_EQ(offeredDiscoverIds(false, {}, all),
              (QStringList{u"hub"_s, u"news"_s, u"sports"_s, u"radio"_s, u"podcasts"_s, u"audiobooks"_s, u"trivia"_s,
                           u"weather"_s, u"daily_dose"_s, u"cams"_s, u"classics"_s, u"space"_s}));
    EXPECT_TRUE(offeredDiscoverIds(true, {}, all).isEmpty());
    EXPECT_EQ(offeredDiscoverIds(false, {u"hub"_s}, all).front(), u"news"_s);
    const auto noCams = offeredDiscoverIds(false, {}, [](const QString& id) { return id != u"cams"_s; });
    EXPECT_FALSE(noCams.contains(u"cams"_s));
    // The id files is not offered even though the availability test accepts it.
    EXPECT_FALSE(offeredDiscoverIds(false, {}, all).contains(u"files"_s));

    struct Case {
        double width;
        int perRow;
        double cardWidth;
    };
    // Card width is the width minus 20 and minus 12 per gap, divided by the cards in a row. At 800
    // five cards would be (780 - 48) / 5 = 146.4, under the least width of 150, so four of 186 are
    // used. At 818 five fit at exactly 150, and at 2000 the row stays at five cards, which grow to
    // 386.4.
    for (const auto& c : std::vector<Case>{{800, 4, 186}, {300, 1, 280}, {818, 5, 150}, {2000, 5, 386.4}}) {
        EXPECT_EQ(discoverLayout(c.width).perRow, c.perRow) << c.width;
        EXPECT_DOUBLE_EQ(discoverLayout(c.width).cardWidth, c.cardWidth) << c.width;
    }
}
