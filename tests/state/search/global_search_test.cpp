// Global search: the pure filter and caps, the budgeted category scan, and the results cell over
// the index and over a slow loopback panel.

#include "state/search/GlobalSearch.h"

#include "core/utils/Log.h"
#include "fakes/FakeXtreamPanel.h"
#include "state/FakePlaylistAccess.h"
#include "state/hidden/HiddenKeys.h"
#include "state/scope/Scopes.h"
#include "state/search/SearchTestUtil.h"
#include "support/FakeClock.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QRegularExpression>

using namespace tarvo;
using namespace tarvo::state;
using namespace tarvo::test;
using namespace Qt::Literals::StringLiterals;

namespace {

// Log lines of one area while the capture lives.
struct GsLogCapture {
    QStringList lines;
    explicit GsLogCapture() {
        // The sink receives each log line, whatever its area, and holds `this`, so a capture must
        // stay at one address while it is installed.
        log::setSink([this](const QString& line) { lines.append(line); });
    }
    // Sets the sink to null instead of putting an earlier one back, so captures must not be
    // nested: the end of the inner one would also stop the outer one.
    ~GsLogCapture() { log::setSink(nullptr); }
    [[nodiscard]] QStringList tagged(const QString& tag) const { return lines.filter(tag); }
};

// Keeps the order of the hits, without sorting, so comparisons made with it also check the result
// order.
QStringList gsTitles(const QList<SearchResult>& hits) {
    QStringList out;
    for (const SearchResult& h : hits) out.append(h.title);
    return out;
}

// The flags outrank the number: a failed kind shows a dash even with 12 hits, and a capped kind
// gets its plus only when the count is above zero.
TEST(GlobalSearch, CountLabelsShowCapsAndFailures) {
    struct Case {
        qsizetype count;
        bool capped, failed;
        const char* label;
    } cases[] = {{200, true, false, "200+"}, {3, false, false, "3"}, {0, true, false, "0"}, {12, false, true, "—"}};
    for (const auto& c : cases)
        EXPECT_EQ(searchCountLabel(c.count, c.capped, c.failed), QString::fromUtf8(c.label)) << c.count;
}

TEST(GlobalSearch, SearchAllCapsEachKindAtTwoHundred) {
    SearchAllInput in;
    // The padding and capitals check that the query is trimmed and matched without regard to case.
    in.query = u"  NEWS "_s;
    for (int i = 0; i < 250; ++i) in.channels.append(channelIn(QString::number(i), u"News %1"_s.arg(i)));
    // Placed between "News 2" and "News 3", the divider would sit at index 3 of the results if it
    // counted as a hit, which is the index checked below.
    in.channels.insert(3, channelIn(u"div"_s, u"### NEWS ###"_s));
    for (int i = 0; i < 3; ++i) in.films.append(filmIn(QString::number(i), u"News film %1"_s.arg(i), u"1"_s));
    const SearchResults r = searchAll(in);
    ASSERT_EQ(r.live.size(), 200);
    EXPECT_EQ(r.live[3].title, u"News 3"_s) << "divider rows are never hits";
    EXPECT_EQ(r.capped, (SearchKinds{SearchKind::live}));
    EXPECT_EQ(r.movies.size(), 3);
    EXPECT_EQ(searchCountLabel(r.live.size(), r.capped.contains(SearchKind::live), false), u"200+"_s);
    // One capped kind is enough to mark the sum: 200 channels plus 3 films reads "203+", although
    // the films are complete.
    EXPECT_EQ(searchCountLabel(r.total(), !r.capped.empty(), false), u"203+"_s);
    // The channels are passed along so that the empty result can only come from the blank query,
    // not from a lack of things to search.
    EXPECT_TRUE(searchAll(SearchAllInput{.query = u"   "_s, .channels = in.channels}).isEmpty());
}

TEST(GlobalSearch, RatingsCarryOneDecimalOnlyAboveZero) {
    SearchAllInput in;
    in.query = u"heat"_s;
    // Covers a whole number padded to "8.0", 7.46 rounded to "7.5", a film given no rating and a
    // negative one; the last two must yield no rating text at all.
    in.films = {filmIn(u"1"_s, u"Heat"_s, {}, 8), filmIn(u"2"_s, u"Heat 2"_s, {}, 7.46), filmIn(u"3"_s, u"Heat 3"_s),
                filmIn(u"4"_s, u"Heat 4"_s, {}, -1)};
    const SearchResults r = searchAll(in);
    ASSERT_EQ(r.movies.size(), 4);
    EXPECT_EQ(r.movies[0].rating, u"8.0"_s);
    EXPECT_EQ(r.movies[1].rating, u"7.5"_s);
    EXPECT_EQ(r.movies[2].rating, std::nullopt);
    EXPECT_EQ(r.movies[3].rating, std::nullopt);
}

TEST(GlobalSearch, EachLineJudgesItsOwnAdultCategories) {
    // Category "9" is adult on the active line p1 only; "5" is adult on p2 only; p3's ids are missing.
    SearchAllInput in;
    in.query = u"show"_s;
    in.activePlaylistId = u"p1"_s;
    in.ownAdultIds = {u"9"_s};
    // A missing set is not an empty one: with p3's ids unknown, its channels that have a category
    // are treated as adult.
    in.otherLines = OtherLinesAdultIds{{u"p2"_s, QSet<QString>{u"5"_s}}, {u"p3"_s, std::nullopt}};
    // "b" names no playlist and so is judged by the active line, where "5" is harmless. "f" has no
    // category, so p3's unknown ids cannot count against it. "g" has no category either and is
    // caught by the "[X]" in its title.
    in.channels = {
        channelIn(u"a"_s, u"Show p1 9"_s, u"9"_s, u"p1"_s), channelIn(u"b"_s, u"Show p1 5"_s, u"5"_s),
        channelIn(u"c"_s, u"Show p2 5"_s, u"5"_s, u"p2"_s), channelIn(u"d"_s, u"Show p2 9"_s, u"9"_s, u"p2"_s),
        channelIn(u"e"_s, u"Show p3 1"_s, u"1"_s, u"p3"_s), channelIn(u"f"_s, u"Show p3 bare"_s, {}, u"p3"_s),
        channelIn(u"g"_s, u"[X] Show"_s, {}, u"p1"_s)};
    EXPECT_EQ(gsTitles(searchAll(in).live), (QStringList{u"Show p1 5"_s, u"Show p2 9"_s, u"Show p3 bare"_s}));

    // Hiding is the default, as the search above relied on it. Switched off, the same judgement
    // only sets the adult flag: the four channels dropped before (a, c, e, g) come back flagged.
    in.hideAdult = false;
    const SearchResults shown = searchAll(in);
    ASSERT_EQ(shown.live.size(), 7);
    QList<bool> flags;
    for (const SearchResult& h : shown.live) flags.append(h.adult);
    EXPECT_EQ(flags, (QList<bool>{true, false, true, false, true, false, true}));
}

TEST(GlobalSearch, DropAdultOnOwnLineKeepsTheOthersInOrder) {
    const QList<Movie> films{filmIn(u"1"_s, u"Day"_s, u"3"_s), filmIn(u"2"_s, u"XXX - Night"_s, u"3"_s),
                             filmIn(u"3"_s, u"Dusk"_s, u"9"_s)};
    // Two separate grounds for dropping are covered: "XXX - Night" goes by its title although
    // category 3 is not adult, and "Dusk" goes by its category although its title is plain.
    const auto kept = dropAdultOnOwnLine(
        films, QSet<QString>{u"9"_s}, std::optional<QString>(u"p1"_s), [](const Movie& m) { return m.name(); },
        [](const Movie& m) { return m.categoryId(); }, [](const Movie& m) { return m.playlistId(); }, std::nullopt);
    ASSERT_EQ(kept.size(), 1);
    EXPECT_EQ(kept[0].name(), u"Day"_s);
}

// Every category takes 3 s of the clock and holds one matching film.
QCoro::Task<std::optional<QList<Movie>>> gsSlowCategory(QString id, RequestContext context,
                                                        std::shared_ptr<QList<RequestContext>> seen) {
    // Recorded before the wait, so the size of `seen` counts fetches started, not fetches
    // answered; the scan test relies on that to see a batch begin.
    seen->append(context);
    co_await sleepFor(3000);
    // With exactly one match per category, the number of hits equals the number of categories
    // whose answers were kept.
    std::optional<QList<Movie>> out = QList<Movie>{filmIn(id, u"Match "_s + id, id),
                                                   filmIn(id + u"x"_s, u"Other"_s, id)};
    co_return out;
}

TEST(GlobalSearch, ScanCoversWhatItsBudgetAllowsAndSaysSo) {
    ScopedFakeClock clock;
    GsLogCapture logs;
    QStringList ids;
    for (int i = 1; i <= 35; ++i) ids.append(QString::number(i));
    auto seen = std::make_shared<QList<RequestContext>>();
    auto report = std::make_shared<ScanReport>();
    // The lambda is not a coroutine itself: it hands `seen` by value to one that is, so the list
    // stays alive in that coroutine's own frame across the sleep.
    ScanFetch<Movie> fetch = [seen](QString id, RequestContext context) {
        return gsSlowCategory(std::move(id), std::move(context), seen);
    };
    auto scanning = scanCategories<Movie>(ids, fetch, u"match"_s, std::make_shared<RequestCancel>(), kScanBudgetMs,
                                          report);
    std::optional<QList<Movie>> hits;
    auto finishing = [&]() -> QCoro::Task<> { hits = co_await std::move(scanning); }();
    qint64 at2 = -1;
    // The bound is 12 s of fake time, so a scan that never finishes fails the assertion below
    // instead of hanging the test.
    for (qint64 t = 0; t < 12'000 && !hits; t += 250) {
        clock->advance(250);
        QCoreApplication::processEvents();
        if (seen->size() == 20 && at2 < 0) at2 = clock->monotonicMs();
    }
    ASSERT_TRUE(hits);
    EXPECT_EQ(at2, 3000) << "the second batch starts once the first has answered";
    // Batches of ten start at 0, 3000 and 6000 ms. The third would answer at 9000 ms, but the
    // budget runs out first, which leaves 30 started and 20 covered.
    EXPECT_EQ(seen->size(), 30) << "the third batch was started and cut";
    ASSERT_EQ(hits->size(), 20);
    EXPECT_EQ(hits->front().name(), u"Match 1"_s);
    EXPECT_EQ(hits->back().name(), u"Match 20"_s);
    EXPECT_EQ(report->covered, 20);
    EXPECT_EQ(report->total, 35);
    EXPECT_TRUE(report->truncated);
    EXPECT_TRUE(seen->back().isCancelled()) << "requests of the abandoned batch are not sent";
    const QStringList lines = logs.tagged(u"SEARCHSCAN"_s);
    ASSERT_EQ(lines.size(), 1);
    EXPECT_TRUE(lines[0].contains(u"kept 0/10 of the last batch, covered 20/35 cats"_s)) << lines[0].toStdString();
    clock->advance(5000); // let the cut fetches end
    QCoreApplication::processEvents();
}

struct GsIndexed : SearchFixture {
    GsIndexed() {
        repo->vod = {Category(u"1"_s, u"Films"_s), Category(u"9"_s, u"Night XXX"_s)};
        // One film for each outcome: plain, adult by category 9, adult by title, and in category
        // 7, which the user has hidden.
        index(u"p1"_s,
              QList<Movie>{filmIn(u"1"_s, u"Matrix"_s, u"1"_s, 8.7), filmIn(u"2"_s, u"Matrix Nights"_s, u"9"_s),
                           filmIn(u"3"_s, u"[X] Matrix"_s, u"1"_s), filmIn(u"4"_s, u"Matrix Hidden"_s, u"7"_s)});
        QList<LiveChannel> channels;
        for (int i = 0; i < 250; ++i) channels.append(channelIn(QString::number(i), u"Matrix TV %1"_s.arg(i), u"2"_s));
        index(u"p1"_s, channels);
        fx.prefs->setValue(hiddenSetKey(kHiddenVodCategories, u"p1"_s), QJsonArray{u"7"_s});
    }
    SearchResults results(const QString& query) {
        fx.container.set(searchQueryProvider, query);
        return settled(searchResultsProvider);
    }
};

TEST(GlobalSearch, IndexHitsAreCappedAndAdultTitlesStayHiddenOnAKidProfile) {
    GsIndexed g;
    g.setProfile(true);
    markAdultUnlocked(g.fx.container); // a kid profile is never unlocked
    const SearchResults kid = g.results(u"matrix"_s);
    // The unlock changes nothing here: "Matrix Nights" and "[X] Matrix" are still dropped as
    // adult, and "Matrix Hidden" by its hidden category.
    ASSERT_EQ(gsTitles(kid.movies), QStringList{u"Matrix"_s});
    EXPECT_EQ(kid.movies[0].rating, u"8.7"_s);
    EXPECT_EQ(kid.live.size(), 200);
    EXPECT_TRUE(kid.capped.contains(SearchKind::live));
    EXPECT_EQ(searchCountLabel(kid.live.size(), kid.capped.contains(SearchKind::live), false), u"200+"_s);
    EXPECT_TRUE(kid.failed.empty());

    g.setProfile(false);
    markAdultUnlocked(g.fx.container);
    (void)g.settled(adultCategoryIdsProvider);
    const SearchResults grown = g.results(u"matrix"_s);
    QStringList adultOnes;
    for (const SearchResult& hit : grown.movies)
        if (hit.adult) adultOnes.append(hit.title);
    adultOnes.sort();
    EXPECT_EQ(grown.movies.size(), 3) << "adult titles shown once unlocked; the hidden category stays out";
    EXPECT_EQ(adultOnes, (QStringList{u"Matrix Nights"_s, u"[X] Matrix"_s})) << "and flagged";
    EXPECT_EQ(g.repo->calls.value(u"streams:1"_s), 0) << "a complete index needs no scan";
}

TEST(GlobalSearch, SpacesOnlyReadNothing) {
    GsIndexed g;
    g.setProfile(false);
    EXPECT_TRUE(g.results(u"   "_s).isEmpty());
    // An empty result alone could also mean that nothing matched; a build count of zero proves the
    // film search was never started.
    EXPECT_EQ(g.fx.container.cell(searchMoviesProvider).buildCount(), 0);
}

TEST(GlobalSearch, AFailedKindIsMarkedWhileTheOthersShow) {
    GsIndexed g;
    g.setProfile(false);
    g.fx.container.overrideWith(searchLiveProvider, [](std::shared_ptr<Ref>) -> QCoro::Task<QList<LiveChannel>> {
        throw std::runtime_error("provider down");
        // Never reached, but the `co_return` makes the lambda a coroutine, so the exception is
        // kept in the task and surfaces when it is awaited instead of escaping from the call.
        co_return QList<LiveChannel>{};
    });
    const SearchResults r = g.results(u"matrix"_s);
    EXPECT_EQ(r.failed, (SearchKinds{SearchKind::live}));
    EXPECT_EQ(gsTitles(r.movies), QStringList{u"Matrix"_s});
    EXPECT_EQ(searchCountLabel(r.live.size(), false, r.failed.contains(SearchKind::live)), u"—"_s);

    g.fx.container.set(searchQueryProvider, u"zzz"_s);
    auto& c = g.fx.container;
    ASSERT_TRUE(waitUntil([&] { return !c.read(searchResultsProvider).isLoading(); }));
    // A failed kind is only a mark while another kind has hits. With no hits at all the whole cell
    // turns into an error, so a failure is not presented as an empty result.
    EXPECT_TRUE(c.read(searchResultsProvider).hasError()) << "nothing found and a kind failed";
}

TEST(GlobalSearch, ASlowPanelIsScannedWithinTheBudgetAndItsAdultFilmsStayHiddenForAKid) {
    ScopedFakeClock clock;
    SearchFixture f;
    f.setProfile(true);
    PanelCatalogue catalogue;
    catalogue.vodCategories = 35;
    // 70 films over 35 categories gives two per category, which the hit count at the end depends
    // on.
    catalogue.films = 70;
    FakeXtreamPanel panel(catalogue);
    FakePlaylistAccess access;
    panel.setCredentials("user", "pass"); // what the fake access logs in with
    f.fx.setPlaylists({playlistRow(u"p1"_s, true), playlistRow(u"p2"_s, false, panel.base())});
    // The deleter does nothing because `access` is a local variable that the shared pointer must
    // not delete.
    f.fx.container.overrideWith(playlistAccessProvider, [&access](Ref&) {
        return std::shared_ptr<PlaylistAccess>(&access, [](PlaylistAccess*) {});
    });
    panel.addFault("get_vod_streams", PanelFault::slowOnClock(3000));
    // The first film category is adult on that playlist: its films stay out on a kid profile.
    std::string categories = "[";
    // Ids come from the panel's own helper so that they match the categories its films are dealt
    // to; only the first gets an adult name.
    for (int i = 0; i < catalogue.vodCategories; ++i)
        categories += (i ? "," : "") + std::string(R"({"category_id":")") + FakeXtreamPanel::vodCategoryId(i) +
                      R"(","category_name":")" + (i == 0 ? "Night XXX" : "Films " + std::to_string(i)) +
                      R"(","parent_id":0})";
    panel.addFault("get_vod_categories", PanelFault::withBody(categories + "]"));
    f.fx.container.set(searchScopeProvider, Scope(u"p2"_s));
    // Installed before the query is set, so that the scan's log line cannot be missed.
    GsLogCapture logs;
    f.fx.container.set(searchQueryProvider, u"film"_s);

    auto& c = f.fx.container;
    ASSERT_TRUE(waitUntil(
        [&] {
            // Time moves in small steps with events processed after each, so the panel's real
            // socket traffic gets a turn between advances of the fake clock.
            clock->advance(100);
            QCoreApplication::processEvents();
            return !c.read(searchResultsProvider).isLoading();
        },
        20'000));
    const auto& state = c.read(searchResultsProvider);
    ASSERT_TRUE(state.value()) << state.error.toStdString();
    const SearchResults r = *state.value();

    const QStringList lines = logs.tagged(u"SEARCHSCAN truncated"_s);
    ASSERT_EQ(lines.size(), 1) << "only the film scan meets the slow categories";
    static const QRegularExpression coveredRe(u"covered (\\d+)/35 cats"_s);
    const auto m = coveredRe.match(lines[0]);
    ASSERT_TRUE(m.hasMatch()) << lines[0].toStdString();
    // The exact count is left open and read from the log, and the later checks are derived from
    // it: with 10 covered, 9 are not adult and give 18 films.
    const int covered = m.captured(1).toInt();
    EXPECT_GT(covered, 0);
    EXPECT_LT(covered, 35);
    // Films are dealt to the categories in turn, two to each; the hits come from covered ones
    // only, and none from the adult first category.
    EXPECT_EQ(r.movies.size(), 2 * (covered - 1));
    for (const SearchResult& hit : r.movies) {
        const auto& film = std::get<Movie>(hit.source);
        EXPECT_EQ(film.playlistId(), u"p2"_s);
        EXPECT_NE(film.categoryId(), u"101"_s);
        // Category ids run upwards from 101, so 10 covered categories end at 110. A film without a
        // category becomes 999 and fails the check instead of slipping through.
        EXPECT_LE(film.categoryId().value_or(u"999"_s).toInt(), 100 + covered);
    }
    // Scanning all 35 two at a time would take the panel over 50 s.
    EXPECT_LT(clock->monotonicMs(), 30'000) << "the budget ended the scan, not the panel";
    std::cout << "covered " << covered << "/35 categories in " << clock->monotonicMs() << " ms of the clock\n";
}

} // namespace
