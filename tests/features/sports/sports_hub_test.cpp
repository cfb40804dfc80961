// The sports hub's rules: the results rail's entries, pages, rotation and detail lines, the
// category rows and their view-all, the featured mix and the archive search.
#include "features/sports/SportsHubState.h"

#include "support/Async.h"
#include "support/FakeClock.h"

#include <gtest/gtest.h>

using namespace tarvo;
using namespace tarvo::state;
using namespace tarvo::features::sports;
using tarvo::test::waitUntil;
using namespace Qt::StringLiterals;

namespace {

// The default score of 1-0 makes each event a scored home win, so a test that needs an unscored or
// lost match has to change it, as clearing awayScore does.
SportsEvent event(const QString& date, const QString& time, const QString& home = u"1"_s,
                  const QString& away = u"0"_s) {
    return {.name = u"A vs B"_s,
            .date = date,
            .time = time,
            .homeTeam = u"A"_s,
            .awayTeam = u"B"_s,
            .homeScore = home,
            .awayScore = away};
}

// Ids are padded to ten digits, so i = 3 gives "c0000000003". Numbering restarts with each call,
// so when two calls are joined their clips share ids and titles and differ by category.
QList<ArchiveClip> clips(const QString& category, int count) {
    QList<ArchiveClip> list;
    for (int i = 0; i < count; ++i)
        list.append({.id = u"c%1"_s.arg(i, 10, 10, QChar(u'0')), .title = u"Clip %1"_s.arg(i), .category = category});
    return list;
}

// A league service that answers from a table, at once.
class TableSports final : public SportsService {
public:
    // Keyed by league id. A league that isn't in the table answers with an empty list, not with a
    // failure.
    std::map<int, QList<SportsEvent>> byLeague;
    QCoro::Task<QList<SportsEvent>> events(int leagueId) override {
        const auto it = byLeague.find(leagueId);
        co_return it == byLeague.end() ? QList<SportsEvent>{} : it->second;
    }
};

// A container whose archive answers at once and whose leagues answer from `sports`.
struct HubCells {
    Container container;
    // Held by its concrete type so that a test can fill byLeague after construction. The container
    // gets the same object through the base pointer, so the table must be filled before a state
    // asks for its events.
    std::shared_ptr<TableSports> sports = std::make_shared<TableSports>();
    explicit HubCells(QList<ArchiveClip> archive) {
        // The coroutine never suspends, so the captured archive is read while the lambda is still
        // there.
        container.overrideWith(
            sportsArchiveProvider,
            [archive](std::shared_ptr<Ref>) -> QCoro::Task<QList<ArchiveClip>> { co_return archive; });
        container.overrideValue(sportsServiceProvider, std::shared_ptr<SportsService>(sports));
    }
};

} // namespace

TEST(SportsResults, EntriesTakeFourScoredEventsPerLeagueNewestFirst) {
    QList<SportsEvent> epl;
    // The dates run from 10 to 19 April, oldest first, so the four events taken from the front are
    // those of the 10th to the 13th.
    for (int i = 0; i < 10; ++i) epl.append(event(u"2025-04-%1"_s.arg(10 + i), u"15:00:00"_s));
    epl[1].awayScore.clear(); // no score: left out, and not replaced by the fifth
    // A league's place in the list picks its label: the third is "Serie A". The nullopt in second
    // place adds nothing. The first league gives the 10th, 12th and 13th once the unscored 11th is
    // dropped, and with the one Serie A match that makes four entries.
    QList<std::optional<QList<SportsEvent>>> perLeague{epl, std::nullopt,
                                                       QList<SportsEvent>{event(u"2025-04-12"_s, u"20:00:00"_s)}};
    const QList<ResultEntry> entries = assembleResults(perLeague);
    ASSERT_EQ(entries.size(), 4);
    EXPECT_EQ(entries[0].event.date, u"2025-04-13"_s);
    EXPECT_EQ(entries[1].event.time, u"20:00:00"_s) << "the later kick-off of the same day first";
    EXPECT_EQ(entries[1].label, u"Serie A"_s);
    EXPECT_EQ(resultCompetition(entries[1]), u"Serie A"_s) << "no league name: the table's label";

    // One scored event from each of 25 leagues stays within the limit per league, so it is the
    // limit on the whole rail that cuts the list to 24.
    QList<std::optional<QList<SportsEvent>>> many;
    for (int l = 0; l < 25; ++l) many.append(QList<SportsEvent>{event(u"2025-01-01"_s, u"12:00"_s)});
    EXPECT_EQ(assembleResults(many).size(), 24);
}

TEST(SportsResults, PagesAndDetailLines) {
    // Each row is entries, tick, expected page. Three entries fill a page, so seven make three
    // pages and tick 3 wraps to page 0. Tick -1 wraps backwards to page 2 instead of giving a
    // negative page, and with no entries the page is 0.
    const std::vector<std::tuple<int, int, int>> paging{{7, 0, 0},  {7, 2, 2}, {7, 3, 0},
                                                        {7, -1, 2}, {3, 5, 0}, {0, 4, 0}};
    for (const auto& [entries, tick, page] : paging)
        EXPECT_EQ(resultPageFor(tick, entries), page) << entries << "/" << tick;
    EXPECT_EQ(resultPages(7), 3);
    EXPECT_EQ(resultPages(3), 1);

    // Seconds are cut from the time, and the separator appears only when both date and time are
    // there. A date that can't be read, such as "April", is shown as it stands.
    EXPECT_EQ(resultWhen(event(u"2025-04-05"_s, u"15:00:00"_s)), u"Sat 5 Apr 2025  \u00b7  15:00"_s);
    EXPECT_EQ(resultWhen(event(u"2025-04-05"_s, u""_s)), u"Sat 5 Apr 2025"_s);
    EXPECT_EQ(resultWhen(event(u""_s, u"9:30"_s)), u"9:30"_s);
    EXPECT_EQ(resultWhen(event(u"April"_s, u"15:00:00"_s)), u"April  \u00b7  15:00"_s);

    // The outcome is the sign of home minus away: 0 for a draw, 1 for a home win, -1 for an away
    // win. A missing or non-numeric score gives nullopt, which must stay distinct from a draw.
    const std::vector<std::tuple<QString, QString, std::optional<int>>> outcomes{{u"2"_s, u"2"_s, 0},
                                                                                 {u"3"_s, u"1"_s, 1},
                                                                                 {u"0"_s, u"4"_s, -1},
                                                                                 {u"2"_s, u""_s, std::nullopt},
                                                                                 {u"2"_s, u"x"_s, std::nullopt}};
    for (const auto& [home, away, outcome] : outcomes)
        EXPECT_EQ(resultOutcome(event(u"d"_s, u"t"_s, home, away)), outcome)
            << home.toStdString() << "-" << away.toStdString();

    // A missing team takes the detail away, while a missing date and time do not.
    SportsEvent noAway = event(u"2025-04-05"_s, u""_s);
    noAway.awayTeam.clear();
    EXPECT_FALSE(resultHasDetail(noAway));
    EXPECT_TRUE(resultHasDetail(event(u""_s, u""_s)));
}

TEST(SportsResults, TheRailTurnsEveryNineSecondsUnlessACardHasFocus) {
    // Declared before the rail, so fake time is in place when the rail starts and is still there
    // when the rail is destroyed.
    test::ScopedFakeClock clock;
    QList<SportsEvent> events;
    for (int i = 0; i < 7; ++i) events.append(event(u"2025-04-%1"_s.arg(10 + i), u"15:00"_s));
    HubCells cells({});
    // Seven events under one league would be cut to four, so they are split four and three to fill
    // three pages.
    cells.sports->byLeague[4328] = events.mid(0, 4);
    cells.sports->byLeague[4335] = events.mid(4, 3);
    ResultsRailState rail(&cells.container);
    ASSERT_TRUE(waitUntil([&] { return rail.entries().size() == 7; }));
    EXPECT_EQ(rail.pages(), 3);
    ASSERT_EQ(rail.cards()->rowCount(), 3);
    clock->advance(9'000);
    EXPECT_EQ(rail.page(), 1);
    clock->advance(9'000);
    EXPECT_EQ(rail.page(), 2);
    // The role number is looked up by name, so the check doesn't depend on how the model numbers
    // its roles.
    const auto filled = [&](int slot) {
        return rail.cards()->index(slot, 0).data(rail.cards()->roleNames().key("filled")).toBool();
    };
    // Page 2 starts at entry 6, the last of the seven, so only slot 0 is filled.
    EXPECT_TRUE(filled(0));
    EXPECT_FALSE(filled(1)) << "the short last page keeps empty slots";
    EXPECT_FALSE(rail.openDetail(1)) << "an empty slot opens nothing";
    rail.setFocused(true);
    clock->advance(27'000);
    EXPECT_EQ(rail.page(), 2) << "no turn while a card has focus";
    rail.setFocused(false);
    // Page 2 is the last one, so the next turn wraps round to 0.
    clock->advance(9'000);
    EXPECT_EQ(rail.page(), 0);
    ASSERT_TRUE(rail.openDetail(0));
    EXPECT_EQ(rail.detailOutcome(), 1);
}

TEST(SportsHub, CategoryRowsViewAllFeaturedAndChips) {
    // The sizes sit on either side of the 50 clips a category shows: 51 needs a view-all and 50
    // does not. Golf has one clip, so the featured mix is 2 + 2 + 1 = 5.
    QList<ArchiveClip> archive = clips(u"Boxing"_s, 51) + clips(u"Football"_s, 50) + clips(u"Golf"_s, 1);
    HubCells cells(archive);
    SportsHubState hub(&cells.container);
    ASSERT_TRUE(waitUntil([&] { return hub.beltRows().rows().size() == 1; })) << "For you: the featured belt";
    EXPECT_EQ(hub.listOf(u"featured"_s).size(), 5) << "two of each category, the biggest first";
    EXPECT_EQ(hub.listOf(u"featured"_s).at(0).category, u"Boxing"_s);
    EXPECT_NE(hub.results(), nullptr);

    struct Case {
        int chip;
        std::vector<std::pair<QString, bool>> belts; // header, view-all
    };
    // The first belt carries the category's name and full count, and the four after it have empty
    // titles. Chip 4 has no belts at all.
    const std::vector<Case> cases{
        {2, {{u"Boxing  \u00b7  51"_s, true}, {u""_s, false}, {u""_s, false}, {u""_s, false}, {u""_s, false}}},
        {1, {{u"Football  \u00b7  50"_s, false}, {u""_s, false}, {u""_s, false}, {u""_s, false}, {u""_s, false}}},
        {4, {}}};
    for (const Case& c : cases) {
        ASSERT_TRUE(hub.select(c.chip));
        EXPECT_FALSE(hub.select(c.chip)) << "choosing the chosen chip changes nothing";
        EXPECT_EQ(hub.results(), nullptr);
        const auto& rows = hub.beltRows().rows();
        ASSERT_EQ(rows.size(), c.belts.size()) << c.chip;
        for (std::size_t i = 0; i < rows.size(); ++i) {
            EXPECT_EQ(rows[i].title, c.belts[i].first) << c.chip << " row " << i;
            EXPECT_EQ(rows[i].viewAll, c.belts[i].second) << c.chip << " row " << i;
        }
    }
    // The loop ended on chip 4, so Boxing has to be chosen again before its list is asked for.
    ASSERT_TRUE(hub.select(2));
    EXPECT_EQ(hub.listOf(u"cat:Boxing"_s).size(), 51) << "a card plays with the whole category, not the 50 shown";

    ArchiveCategoryState page(&cells.container, u"Golf"_s);
    EXPECT_EQ(page.countLine(), u"1 to watch"_s);
    // The widths are lower bounds: 900 already gets four columns, and one pixel less gets three.
    EXPECT_EQ(ArchiveCategoryState::columnsFor(900), 4);
    EXPECT_EQ(ArchiveCategoryState::columnsFor(899), 3);
    EXPECT_EQ(ArchiveCategoryState::columnsFor(619), 2);
}

TEST(SportsHub, TheFallbackArchiveStillShowsTwoFeaturedClips) {
    HubCells cells(fallbackArchiveClips());
    SportsHubState hub(&cells.container);
    // Waits for a list that isn't empty rather than for two clips, so a wrong count fails the
    // comparison below instead of running out the wait.
    ASSERT_TRUE(waitUntil([&] { return !hub.listOf(u"featured"_s).isEmpty(); }));
    EXPECT_EQ(hub.listOf(u"featured"_s).size(), 2);
}

TEST(SportsHub, SearchNeedsTwoLetters) {
    QList<ArchiveClip> archive{
        {.id = u"a"_s, .title = u"Rumble in the Jungle"_s, .category = u"Boxing"_s},
        {.id = u"b"_s, .title = u"Miracle on Ice"_s, .category = u"Ice hockey"_s, .subtitle = u"ABC"_s}};
    HubCells cells(archive);
    (void)waitUntil([&] { return cells.container.read(sportsArchiveProvider).hasData(); });
    SportsSearchState search(&cells.container);
    // " IC " is trimmed and matched without regard to case. "bo" is found only in a category and
    // "abc" only in a subtitle. "in" occurs in both the title and the category of the first clip,
    // which still counts once.
    const std::vector<std::tuple<QString, QString, int>> cases{{u"i"_s, u"none"_s, 0},     {u" IC "_s, u"results"_s, 1},
                                                               {u"bo"_s, u"results"_s, 1}, {u"abc"_s, u"results"_s, 1},
                                                               {u"zz"_s, u"empty"_s, 0},   {u"in"_s, u"results"_s, 1}};
    for (const auto& [query, status, found] : cases) {
        // One state serves all the queries, so each one must replace the result before it: "zz"
        // has to clear what "abc" found.
        search.setQuery(query);
        EXPECT_EQ(search.status(), status) << query.toStdString();
        EXPECT_EQ(search.found().size(), found) << query.toStdString();
    }
}
