// "Because you watched" rows over a seeded watch history, search index and category pool, with
// loopback fakes of the related-titles, title-themes and title-search feeds and a scripted
// holder of shared genre texts.

#include "state/search/BecauseYouWatched.h"

#include "core/utils/Log.h"
#include "fakes/FakeCatalogueRepository.h"
#include "fakes/FakeRelatedTitlesService.h"
#include "fakes/FakeTitleThemesService.h"
#include "fakes/FakeTmdbSearchService.h"
#include "state/hidden/HiddenKeys.h"
#include "state/search/MoodTmdb.h"
#include "state/search/SearchTestUtil.h"
#include "state/search/SharedGenresSeam.h"
#include "state/search/TitleLookup.h"

#include <gtest/gtest.h>

#include <QHash>
#include <QJsonArray>
#include <QNetworkAccessManager>

using namespace tarvo;
using namespace tarvo::state;
using namespace tarvo::test;
using namespace Qt::Literals::StringLiterals;

namespace {

// Answers only the ids it was asked to learn, as the service-backed holder does.
struct ScriptedGenres : GenreTexts {
    // What the service could answer. Nothing here is visible to the code under test until ensure
    // has copied it to learnt.
    QHash<qint64, QString> service;
    QHash<qint64, QString> learnt;
    // One entry for each call of ensure, in order, so tests can see which ids were asked for
    // together and which came first.
    QList<QList<qint64>> asked;

    // Ids the service does not know are skipped without an error, and genreOf goes on returning
    // none for them. A caller that reads before asking gets none as well.
    QCoro::Task<> ensure(QList<qint64> ids) override {
        asked.append(ids);
        for (qint64 id : ids)
            if (service.contains(id)) learnt.insert(id, service.value(id));
        co_return;
    }
    std::optional<QString> genreOf(qint64 id) const override {
        const auto it = learnt.constFind(id);
        if (it == learnt.constEnd()) return std::nullopt;
        return *it;
    }
};

// The pointers are read by bywFilm and bywShow, which copy the text, so they need to live only
// until those return. A null genre and a tmdb of 0 mean the title carries none.
struct Title {
    const char* id;
    const char* name;
    const char* category;
    bool art{true};
    const char* genre{nullptr};
    qint64 tmdb{0};
};

Movie bywFilm(const Title& t) {
    Movie::Data d;
    d.streamId = QString::fromUtf8(t.id);
    d.name = QString::fromUtf8(t.name);
    d.categoryId = QString::fromUtf8(t.category);
    if (t.art) d.poster = u"http://127.0.0.1:9/"_s + d.streamId + u".jpg"_s;
    if (t.genre) d.genre = QString::fromUtf8(t.genre);
    if (t.tmdb) d.tmdbId = t.tmdb;
    return Movie(d);
}

Series bywShow(const Title& t) {
    Series::Data d;
    d.seriesId = QString::fromUtf8(t.id);
    d.name = QString::fromUtf8(t.name);
    d.categoryId = QString::fromUtf8(t.category);
    if (t.art) d.cover = u"http://127.0.0.1:9/"_s + d.seriesId + u".jpg"_s;
    if (t.genre) d.genre = QString::fromUtf8(t.genre);
    if (t.tmdb) d.tmdbId = t.tmdb;
    return Series(d);
}

QStringList bywNames(const QList<CatalogueTitle>& items) {
    QStringList names;
    for (const CatalogueTitle& t : items) names << std::visit([](const auto& i) { return i.name(); }, t);
    return names;
}

// A null seriesId and an empty category are left unset in the stored row; an episode names its
// show through seriesId.
struct History {
    const char* type;
    const char* contentId;
    const char* title;
    const char* category;
    const char* seriesId{nullptr};
    const char* playlist{"p1"};
    bool adult{false};
};

// A search container whose catalogue, genre texts and three title services are fakes the test can
// fill before it calls row. The log lines of the feature are collected as well, since they tell
// what the row itself does not: counts by source and the reason for no row.
struct BywFixture : SearchFixture {
    std::shared_ptr<FakeCatalogueRepository> cat = std::make_shared<FakeCatalogueRepository>();
    FakeRelatedTitlesService related;
    FakeTitleThemesService themes;
    FakeTmdbSearchService tmdb;
    QNetworkAccessManager network;
    std::shared_ptr<ScriptedGenres> genres = std::make_shared<ScriptedGenres>();
    QStringList logged;

    BywFixture() {
        repo = cat;
        setProfile(false);
        auto& c = fx.container;
        c.overrideValue(relatedTitlesServiceProvider,
                        std::shared_ptr<const RelatedTitlesService>(
                            std::make_shared<RelatedTitlesService>(network, related.baseUrl(), 3000)));
        c.overrideValue(titleThemesServiceProvider,
                        std::shared_ptr<const TitleThemesService>(
                            std::make_shared<TitleThemesService>(network, themes.baseUrl(), 3000)));
        c.overrideValue(moodTmdbServiceProvider, std::shared_ptr<const MoodTmdbService>(
                                                     std::make_shared<MoodTmdbService>(network, tmdb.baseUrl(), 3000)));
        // The provider hands out the same object the test holds, so texts set later are found and
        // the calls can be inspected.
        c.overrideWith(sharedGenresProvider,
                       [g = genres](std::shared_ptr<Ref>) -> QCoro::Task<std::shared_ptr<GenreTexts>> {
                           std::shared_ptr<GenreTexts> out = g;
                           co_return out;
                       });
        // The sink is global and captures this, so the destructor has to remove it.
        log::setSink([this](const QString& line) {
            if (line.contains(u"becauseYouWatched")) logged << line;
        });
    }
    ~BywFixture() { log::setSink(nullptr); }

    // Rows in the order given, the first the newest.
    void watch(std::initializer_list<History> rows) {
        // Times count down from 1,000,000, which makes the first row given the newest.
        qint64 at = 1'000'000;
        for (const History& h : rows) {
            db::WatchHistoryData row;
            row.profileId = u"grown"_s;
            row.contentType = QString::fromUtf8(h.type);
            row.contentId = QString::fromUtf8(h.contentId);
            if (h.seriesId) row.seriesId = QString::fromUtf8(h.seriesId);
            row.playlistId = QString::fromUtf8(h.playlist);
            row.watchedAt = at--;
            row.isAdult = h.adult;
            row.title = QString::fromUtf8(h.title);
            if (*h.category) row.categoryId = QString::fromUtf8(h.category);
            await(database().upsertHistory(row));
        }
    }
    // Titles are added to the category in the fake catalogue and not to the search index, which
    // indexFilms and indexShows fill. Giving a title to one of the two decides where it can be
    // found: Small Soldiers, for one, is in the index alone.
    void pool(const QString& category, std::initializer_list<Title> titles) {
        for (const Title& t : titles) cat->films[category].append(bywFilm(t));
    }
    void showPool(const QString& category, std::initializer_list<Title> titles) {
        for (const Title& t : titles) cat->shows[category].append(bywShow(t));
    }
    void indexFilms(std::initializer_list<Title> titles) {
        QList<Movie> films;
        for (const Title& t : titles) films.append(bywFilm(t));
        index(u"p1"_s, films);
    }
    void indexShows(std::initializer_list<Title> titles) {
        QList<Series> shows;
        for (const Title& t : titles) shows.append(bywShow(t));
        index(u"p1"_s, shows);
    }

    std::optional<BecauseRow> row(BecauseKey key = {}) {
        auto& c = fx.container;
        // The row is computed asynchronously, hence the wait. After it an error fails the test
        // with its text; no value and a value without a row both come back as none.
        EXPECT_TRUE(waitUntil([&] { return !c.read(becauseYouWatchedAtProvider, key).isLoading(); }, 20'000));
        const auto& state = c.read(becauseYouWatchedAtProvider, key);
        EXPECT_FALSE(state.hasError()) << state.error.toStdString();
        return state.value() ? *state.value() : std::nullopt;
    }
    QString lastLog() const { return logged.isEmpty() ? QString() : logged.back(); }
};

TEST(BecauseYouWatched, PureRules) {
    // The base is lower case letters and digits with the bracketed year removed. Up 2009 keeps its
    // number because it has no brackets, Toy Story 2 stays apart from the first film, and a title
    // without Latin letters or digits gives an empty base.
    const std::pair<const char*, const char*> bases[] = {
        {"Toy Story (1995)", "toystory"},
        {"Toy Story 2", "toystory2"},
        {"The Batman (2022)", "batman"},
        {"The Thing", "thing"}, // exactly 6 characters after the year: "the" stays only for short keys
        {"Them", "them"},
        {"1917", "1917"},
        {"Up 2009", "up2009"},
        {"Леон", ""},
    };
    for (const auto& [title, base] : bases)
        EXPECT_EQ(becauseFranchiseBase(QString::fromUtf8(title)), QString::fromUtf8(base)) << title;

    // Commas, slashes and bars separate genres, an ampersand does not. N/A goes before the slash
    // can split it, null and empty entries are dropped, and the second Fantasy is not repeated.
    EXPECT_EQ(becauseRealGenres(u"Action & Adventure, Sci-Fi/Fantasy| N/A ,null,, Fantasy"_s),
              (QStringList{u"action & adventure"_s, u"sci-fi"_s, u"fantasy"_s}));
    EXPECT_TRUE(becauseRealGenres(u"N/A"_s).isEmpty()) << "no genres \"n\" and \"a\"";
    EXPECT_TRUE(becauseRealGenres(std::nullopt).isEmpty());

    const std::pair<const char*, int> specificity[] = {
        {"Friendship", 2}, {"heist", 4},   {"horror", 3},        {"martial-arts", 3},
        {"talk-show", 1},  {"history", 2}, {" Time-Travel ", 4},
    };
    for (const auto& [theme, expected] : specificity)
        EXPECT_EQ(becauseThemeSpecificity(QString::fromUtf8(theme)), expected) << theme;
    // Two themes are kept here: heist weighs 4 and passes horror at 3. In the next check crime
    // comes out before revenge although it was given last, so input order does not decide alone.
    EXPECT_EQ(becauseChooseThemes({u"revenge"_s, u"drama"_s, u"horror"_s, u"heist"_s, u"time-travel"_s}),
              (QStringList{u"heist"_s, u"time-travel"_s}));
    EXPECT_EQ(becauseChooseThemes({u"drama"_s, u"revenge"_s, u"crime"_s}), (QStringList{u"crime"_s, u"revenge"_s}));

    // Drama alone gives no search term. Another genre wins over it from either side, and some are
    // reworded for the search: sci-fi becomes science fiction, animation becomes animated.
    const std::pair<QStringList, std::optional<QString>> terms[] = {
        {{u"drama"_s}, std::nullopt},
        {{u"sci-fi"_s, u"drama"_s}, u"science fiction"_s},
        {{u"drama"_s, u"animation"_s}, u"animated"_s},
        {{u"adult"_s, u"xxx"_s, u"comedy"_s}, std::nullopt},
        {{u"comedy"_s, u"thriller"_s, u"mystery"_s}, u"thriller"_s},
        {{u"action & adventure"_s, u"biopic"_s}, u"biopic"_s},
    };
    for (const auto& [genres, term] : terms)
        EXPECT_EQ(becauseGenreTerm(genres), term) << genres.join(u',').toStdString();

    // The parts come out in the reverse of the argument order.
    EXPECT_EQ(becauseSlotKey(false, true, 0), u"0|true|false"_s);
    EXPECT_EQ(becauseSlotKey(true, false, 1), u"1|false|true"_s);
}

TEST(BecauseYouWatched, HiddenCandidatesFollowTheirOwnPlaylist) {
    HiddenByPlaylist vod;
    vod.byPlaylist[u"p1"_s] = {u"c1"_s};
    vod.byPlaylist[u"p2"_s] = {u"c2"_s};
    HiddenByPlaylist series;
    series.byPlaylist[u"p1"_s] = {u"c2"_s};
    const Movie inC1 = bywFilm({"1", "A", "c1"});
    // A title that names no playlist is judged by the one passed in, p1, which hides c1 for films.
    EXPECT_TRUE(becauseCandidateHidden(inC1, u"p1"_s, series, vod));
    // Now p2 counts, and it hides c2 but not c1.
    EXPECT_FALSE(becauseCandidateHidden(inC1.withPlaylist(u"p2"_s), u"p1"_s, series, vod));
    EXPECT_TRUE(becauseCandidateHidden(bywFilm({"2", "B", "c2"}).withPlaylist(u"p2"_s), u"p1"_s, series, vod));
    EXPECT_FALSE(becauseCandidateHidden(bywShow({"3", "C", "c1"}), u"p1"_s, series, vod)) << "films' set only";
    EXPECT_TRUE(becauseCandidateHidden(bywShow({"4", "D", "c2"}), u"p1"_s, series, vod));
}

// One film seed with a candidate from every source: the order shows the bands, artwork before
// none, score, and the first acceptance of each pick; the seed's own franchise gets two places.
TEST(BecauseYouWatched, FilmSeedRanksEverySource) {
    BywFixture f;
    // The first row is the newest and becomes the seed. Cars, also watched, must not come back as
    // a suggestion although a theme names it.
    f.watch({{"movie", "s1", "Toy Story (1995)", "c1"}, {"movie", "w1", "Cars", "c1"}});
    f.cat->vod = {Category(u"c1"_s, u"Animation"_s), Category(u"c2"_s, u"Family"_s)};
    // The seed has no genre text, so its genres come through id 862 from the shared texts, and
    // Madagascar's through 953. Coco and Frozen differ in Adventure alone, and that one shared
    // genre makes the step from 62 to 66.
    f.pool(u"c1"_s, {
                        {"s1", "Toy Story (1995)", "c1", true, nullptr, 862},
                        {"w1", "Cars", "c1"},
                        {"f1", "Toy Story 2", "c1"},
                        {"f3", "Toy Story 3", "c1", false},
                        {"fr", "Toy Story [FR]", "c1"},
                        {"de", "Toy Story (DE)", "c1"},
                        {"it", "Toy Story [IT]", "c1", true, "Animation, Fantasy, Family, Comedy"},
                        {"toons", "Toy Story Toons", "c1"},
                        {"terror", "Toy Story of Terror", "c1", true, "Animation"},
                        {"lego", "The Lego Movie", "c1"},
                        {"coco", "Coco", "c1", true, "Animation, Fantasy, Family, Adventure, Comedy"},
                        {"frozen", "Frozen", "c1", true, "Animation, Fantasy, Family, Comedy"},
                        {"shrek", "Shrek", "c1", true, "Animation, Comedy"},
                        {"mada", "Madagascar", "c1", true, nullptr, 953},
                        {"naughty", "[x] Naughty Toys", "c1", true, "Animation, Fantasy, Family, Comedy"},
                        {"drama", "Quiet Drama", "c1", true, "Drama"},
                        {"up", "Up", "c1"},
                    });
    // Small Soldiers is missing from the category, so its place in the row shows that a theme's
    // titles are looked up in the index too.
    f.indexFilms({
        {"s1", "Toy Story (1995)", "c1", true, nullptr, 862},
        {"f1", "Toy Story 2", "c1"},
        {"f3", "Toy Story 3", "c1", false},
        {"fr", "Toy Story [FR]", "c1"},
        {"de", "Toy Story (DE)", "c1"},
        {"terror", "Toy Story of Terror", "c1"},
        {"soldiers", "Small Soldiers", "c2"},
    });
    f.genres->service = {{862, u"Animation, Comedy, Family, Fantasy, Adventure"_s}, {953, u"Animation|Family"_s}};
    f.related.answer("Toy Story", R"({"titles":[{"title":"Toy Story 2"},{"title":"Toy Story 3"}]})");
    // Two of the three themes are searched. Friendship, with a weight of 2, is the one left out.
    f.themes.themes("toystory", {u"friendship"_s, u"toys-come-to-life"_s, u"Animation"_s});
    f.tmdb.titles("toys-come-to-life",
                  {u"The Lego Movie"_s, u"Small Soldiers"_s, u"Toy Story of Terror"_s, u"Naughty Toys"_s, u"Cars"_s});
    // Coco turns up here and as a genre neighbour; it stays one item, takes the higher score of 66
    // and is counted under genre below.
    f.tmdb.titles("Animation", {u"Up"_s, u"Coco"_s});

    const std::optional<BecauseRow> row = f.row();
    ASSERT_TRUE(row) << f.lastLog().toStdString();
    EXPECT_EQ(row->seedTitle, u"Toy Story (1995)"_s);
    EXPECT_EQ(bywNames(row->items),
              (QStringList{// band 3: franchise, same title (as the index lists them), sequels (the theme match first,
                           // by its first acceptance), then the franchise title without artwork
                           u"Toy Story 2"_s, u"Toy Story (DE)"_s, u"Toy Story [FR]"_s, u"Toy Story of Terror"_s,
                           u"Toy Story Toons"_s, u"Toy Story 3"_s,
                           // band 2: genre neighbours at 66 and 62 (Coco was a theme match first), themes at 60
                           u"Coco"_s, u"Frozen"_s, u"The Lego Movie"_s, u"Small Soldiers"_s,
                           // band 1: genre neighbours at 46, Madagascar's genres from the shared texts
                           u"Shrek"_s, u"Madagascar"_s}))
        << "Toy Story [IT] is a third copy of the seed's franchise; the seed, the watched Cars, the adult title, "
           "the drama and the too short suggestion Up stay out";
    // The counts add up to 13, one more than the row: Toy Story [IT] was accepted as the fifth
    // genre match and dropped afterwards, when the seed's franchise had used its two places.
    EXPECT_TRUE(f.lastLog().contains(u"tiers={franchise:2,same-title:2,sequel:2,theme:2,genre:5} filler=0"_s))
        << f.lastLog().toStdString();
    EXPECT_TRUE(f.lastLog().contains(
        u"genres={animation,comedy,family,fantasy,adventure} themes={toys-come-to-life,Animation}/6 pool=cat:16,idx:0"_s))
        << f.lastLog().toStdString();

    // The service is asked by franchise base and year, both taken from the seed's title.
    ASSERT_EQ(f.themes.requestCount(), 1);
    const RecordedRequest asked = f.themes.requests().front();
    EXPECT_EQ(asked.param("norm"), "toystory");
    EXPECT_EQ(asked.param("year"), "1995");
    std::vector<std::string> searched;
    for (const RecordedRequest& r : f.tmdb.requests()) {
        searched.push_back(r.param("q"));
        EXPECT_FALSE(r.params.count("lang"));
    }
    EXPECT_EQ(searched, (std::vector<std::string>{"toys-come-to-life", "Animation"}));
    ASSERT_FALSE(f.genres->asked.isEmpty());
    EXPECT_EQ(f.genres->asked.front(), QList<qint64>{862}) << "the seed's genres are learnt first";
}

TEST(BecauseYouWatched, SeedsBySlotNudgeAndKind) {
    BywFixture f;
    // Stored before the container first reads the hidden categories.
    f.fx.prefs->setValue(hiddenSetKey(kHiddenVodCategories, u"p1"_s), QJsonArray{u"hid"_s});
    // Three seeds are usable here: Breaking Bad, Heat and The Wire, in that order. The second
    // Breaking Bad episode is the same show, and the rest fall out for another playlist, a hidden
    // category, no category, the adult flag or an adult title.
    f.watch({
        {"episode", "e1", "Breaking Bad", "sc1", "ser1"},
        {"movie", "m1", "Heat (1995)", "c1"},
        {"episode", "e2", "Breaking Bad", "sc1", "ser1"},
        {"series", "ser2", "The Wire", "sc1", "ser2"},
        {"movie", "m2", "Ronin", "c1", nullptr, "p2"},
        {"movie", "m3", "Hidden Film", "hid"},
        {"movie", "m4", "No Category", ""},
        {"movie", "m5", "Flagged", "c1", nullptr, "p1", true},
        {"movie", "m6", "XXX - Tagged", "c1"},
    });
    f.showPool(u"sc1"_s, {{"a", "Show A", "sc1"},
                          {"b", "Show B", "sc1"},
                          {"c", "Show C", "sc1"},
                          {"d", "Show D", "sc1"},
                          {"e", "Show E", "sc1", false},
                          {"ser2", "The Wire", "sc1"}});
    f.pool(u"c1"_s, {{"m6", "XXX - Tagged", "c1"},
                     {"f", "Film F", "c1", false},
                     {"g", "Film G", "c1"},
                     {"h", "Film H", "c1"},
                     {"i", "Film I", "c1"},
                     {"j", "Film J", "c1"}});
    // Four titles would be enough for a row, so Hidden Film is passed over for its hidden category
    // and not for lack of candidates.
    f.pool(u"hid"_s, {{"k", "Film K", "hid"}, {"l", "Film L", "hid"}, {"m", "Film M", "hid"}, {"n", "Film N", "hid"}});

    // In the key the first flag limits the seeds to films and the third field limits them to
    // series. The second field wraps round the list, so -1 on three seeds reaches the last, The
    // Wire; the fourth counts onward and gives no row past the end, as with 2 on the two series.
    const struct {
        BecauseKey key;
        const char16_t* seed; // empty: no row
    } cases[] = {
        {{false, 0, true, 0}, u"Breaking Bad"}, {{false, 0, true, 1}, u"The Wire"},
        {{false, 1, true, 0}, u"The Wire"},     {{false, 0, true, 2}, u""},
        {{true, 0, false, 0}, u"Heat (1995)"},  {{true, 0, false, 1}, u""},
        {{false, 0, false, 1}, u"Heat (1995)"}, {{false, 0, false, 2}, u"The Wire"},
        {{false, -1, false, 0}, u"The Wire"},
    };
    for (const auto& c : cases) {
        const auto row = f.row(c.key);
        const QString label = QString::fromUtf16(c.seed) + u" skip="_s + QString::number(c.key.skip) + u" nudge="_s +
                              QString::number(c.key.nudge);
        if (QString::fromUtf16(c.seed).isEmpty()) {
            EXPECT_FALSE(row) << label.toStdString();
            continue;
        }
        ASSERT_TRUE(row) << label.toStdString();
        EXPECT_EQ(row->seedTitle, QString::fromUtf16(c.seed)) << label.toStdString();
        // Filler stops at four, those with artwork first; a watched title never comes back.
        if (row->seedTitle == u"Heat (1995)")
            EXPECT_EQ(bywNames(row->items), (QStringList{u"Film G"_s, u"Film H"_s, u"Film I"_s, u"Film J"_s}));
        else EXPECT_EQ(bywNames(row->items), (QStringList{u"Show A"_s, u"Show B"_s, u"Show C"_s, u"Show D"_s}));
    }

    // Hiding the film seed's category later computes the row again: no film seed is left.
    f.fx.container.cell(hiddenVodCategoriesProvider).get().hide(u"c1"_s);
    EXPECT_FALSE(f.row(BecauseKey{true, 0, false, 0}));
    EXPECT_TRUE(f.lastLog().contains(u"no usable seed in 8 recent watch(es)"_s)) << f.lastLog().toStdString();
}

// The themes answer is read leniently: entries as texts, trimmed, empty ones dropped.
TEST(BecauseYouWatched, ThemeEntriesAreReadAsTexts) {
    BywFixture f;
    f.watch({{"movie", "s", "Alpha", "c9"}});
    f.pool(u"c9"_s, {{"s", "Alpha", "c9"}, {"w", "W", "c9"}, {"x", "X", "c9"}, {"y", "Y", "c9"}, {"z", "Z", "c9"}});
    // After cleaning, revenge, Heist, 1984 and time-travel are left, the number having become
    // text, and two of them are searched.
    f.themes.answerAll(FakeResponse::json(R"({"themes":[null," ","revenge"," Heist ",1984,"time-travel"]})"));
    ASSERT_TRUE(f.row());
    std::vector<std::string> searched;
    for (const RecordedRequest& r : f.tmdb.requests()) searched.push_back(r.param("q"));
    EXPECT_EQ(searched, (std::vector<std::string>{"Heist", "1984"}));
    EXPECT_EQ(f.themes.requests().front().params.count("year"), 0u) << "no year in the title";
}

TEST(BecauseYouWatched, RowsHoldFourToTwenty) {
    {
        BywFixture f;
        EXPECT_FALSE(f.row());
        EXPECT_TRUE(f.lastLog().endsWith(u"becauseYouWatched: HID — no usable seed in 0 recent watch(es)"_s))
            << f.lastLog().toStdString();
    }
    {
        BywFixture f;
        f.watch({{"movie", "s", "Alpha", "c9"}});
        // Three candidates besides the seed, one short of the four a row needs.
        f.pool(u"c9"_s, {{"s", "Alpha", "c9"}, {"x", "Xenon", "c9"}, {"y", "Yarrow", "c9"}, {"z", "Zephyr", "c9"}});
        EXPECT_FALSE(f.row());
        EXPECT_TRUE(f.lastLog().contains(u"becauseYouWatched: HID — only 3 item(s), need 4 · seed=\"Alpha\""_s))
            << f.lastLog().toStdString();
    }
    {
        BywFixture f;
        f.watch({{"movie", "s", "Saga", "c9"}});
        QList<Movie> films{bywFilm({"s", "Saga", "c9"})};
        for (int i = 1; i <= 25; ++i) {
            // Both byte arrays must outlive the call of bywFilm, because Title holds plain
            // pointers into them.
            const QByteArray id = QByteArray::number(i);
            const QByteArray name = "Saga " + id;
            films.append(bywFilm({id.constData(), name.constData(), "c9"}));
        }
        f.cat->films[u"c9"_s] = films;
        const auto row = f.row();
        ASSERT_TRUE(row) << f.lastLog().toStdString();
        ASSERT_EQ(row->items.size(), 20);
        EXPECT_EQ(bywNames(row->items).front(), u"Saga 1"_s);
        EXPECT_EQ(bywNames(row->items).back(), u"Saga 20"_s);
        // The log counts the accepted titles before the cut: 25 here, 20 in the row.
        EXPECT_TRUE(f.lastLog().contains(u"tiers={sequel:25}"_s)) << f.lastLog().toStdString();
    }
}

// Six copies of the seed's own franchise and one other title, all theme matches of one score: two
// copies, the other title, then one more copy so the row reaches four.
TEST(BecauseYouWatched, OwnFranchiseCopiesOnlyFillUpToFour) {
    BywFixture f;
    f.watch({{"movie", "s", "Dune (2021)", "c1"}});
    f.pool(u"c1"_s, {{"s", "Dune (2021)", "c1"},
                     {"d1", "Dune (1984)", "c1"},
                     {"d2", "Dune [FR]", "c1"},
                     {"d3", "Dune [DE]", "c1"},
                     {"d4", "Dune [IT]", "c1"},
                     {"d5", "Dune [ES]", "c1"},
                     {"d6", "Dune [PL]", "c1"},
                     {"a", "Arrival", "c1"}});
    f.themes.themes("dune", {u"desert-planet"_s});
    // The suggestion Dune fits the copies of any year or language, because they share the base
    // dune. Two are placed, Arrival makes three, and a third copy, [DE], brings the row to four;
    // the other three are dropped.
    f.tmdb.titles("desert-planet", {u"Dune"_s, u"Arrival"_s});
    const auto row = f.row();
    ASSERT_TRUE(row) << f.lastLog().toStdString();
    EXPECT_EQ(bywNames(row->items), (QStringList{u"Dune (1984)"_s, u"Dune [FR]"_s, u"Arrival"_s, u"Dune [DE]"_s}));
    EXPECT_EQ(f.themes.requests().front().param("year"), "2021");
}

// A series seed has no theme-less search term; its genre neighbours come from the whole index,
// the series without a genre text of their own through the shared genre texts.
TEST(BecauseYouWatched, SeriesSeedFindsGenreNeighboursInTheIndex) {
    BywFixture f;
    f.fx.prefs->setValue(hiddenSetKey(kHiddenSeriesCategories, u"p1"_s), QJsonArray{u"hsc"_s});
    f.watch({{"episode", "e1", "Dark", "sc1", "ser1"}});
    f.showPool(u"sc1"_s, {{"ser1", "Dark", "sc1"}});
    f.indexShows({
        {"ser1", "Dark", "sc1"},
        {"st", "Stranger Things", "sx", true, "Sci-Fi & Fantasy, Mystery, Drama"},
        {"bm", "Black Mirror", "sx", true, "Sci-Fi, Drama"},
        {"n1899", "1899", "sx", true, "Sci-Fi, Mystery"},
        {"com", "Comedy Show", "sx", true, "Comedy"},
        {"hid", "Hidden Show", "hsc", true, "Sci-Fi, Mystery"},
        {"unk", "Unknown Genre Show", "sx", true, "N/A", 77},
        {"xxx", "XXX - Hot Aliens", "sx", true, "Sci-Fi, Mystery, Drama"},
    });
    // The index has N/A for this title, which counts as no genre, so its id is looked up here and
    // it then shares all three genres with the seed.
    f.genres->service = {{77, u"Sci-Fi|Mystery|Drama"_s}};
    // The index knows no genre of the seed: its details do.
    f.cat->seriesInfos.insert(u"ser1"_s, bywShow({"ser1", "Dark", "sc1", true, "Sci-Fi, Mystery, Drama"}));

    const auto row = f.row(BecauseKey{false, 0, true, 0});
    ASSERT_TRUE(row) << f.lastLog().toStdString();
    // Unknown Genre Show shares three genres, 1899 and Black Mirror two. Stranger Things comes
    // last because Sci-Fi & Fantasy is one genre and no match for sci-fi, which leaves mystery and
    // drama. The comedy, the hidden category, the adult title and the seed itself are left out.
    EXPECT_EQ(bywNames(row->items),
              (QStringList{u"Unknown Genre Show"_s, u"1899"_s, u"Black Mirror"_s, u"Stranger Things"_s}));
    EXPECT_TRUE(f.lastLog().contains(u"kind=series id=ser1"_s)) << f.lastLog().toStdString();
    EXPECT_TRUE(f.lastLog().contains(u"themes={}/0 pool=cat:1,idx:8"_s)) << f.lastLog().toStdString();
    // The theme service is asked and has nothing; for this series seed no title search follows.
    EXPECT_EQ(f.themes.requestCount(), 1);
    EXPECT_EQ(f.tmdb.requestCount(), 0);
    EXPECT_TRUE(f.genres->asked.contains(QList<qint64>{77}));
}

// A film seed without themes searches titles for its heaviest genre, scored below themes.
TEST(BecauseYouWatched, FilmSeedWithoutThemesSearchesItsMainGenre) {
    BywFixture f;
    f.watch({{"movie", "s", "Arrival", "c1"}});
    f.pool(u"c1"_s, {{"s", "Arrival", "c1", true, "Drama, Sci-Fi"},
                     {"a", "Annihilation", "c1"},
                     {"b", "Contact", "c1"},
                     {"c", "Solaris", "c1", true, "Sci-Fi, Mystery, Drama, Fantasy, Horror"},
                     {"d", "Gravity", "c1"}});
    // Drama comes first in the seed's genres, yet sci-fi supplies the term, in the wording
    // becauseGenreTerm gives it.
    f.tmdb.titles("science fiction", {u"Annihilation"_s, u"Contact"_s, u"Gravity"_s});
    // A failing service counts as no themes and does not cost the row.
    f.themes.answerAll(FakeResponse::json(R"({"themes":[]})", 500));

    const auto row = f.row();
    ASSERT_TRUE(row) << f.lastLog().toStdString();
    // Solaris: 3 (sci-fi) + 1 (drama) = 4 → 46, band 1 with the genre-wide matches at 48.
    EXPECT_EQ(bywNames(row->items), (QStringList{u"Annihilation"_s, u"Contact"_s, u"Gravity"_s, u"Solaris"_s}));
    ASSERT_EQ(f.tmdb.requestCount(), 1);
    EXPECT_EQ(f.tmdb.requests().front().param("q"), "science fiction");
    EXPECT_TRUE(f.lastLog().contains(u"tiers={genre-wide:3,genre:1}"_s)) << f.lastLog().toStdString();
}

} // namespace
