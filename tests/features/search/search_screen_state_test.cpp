// The search screen's rules: the typing debounce and submitted texts, the chips and sections of
// a result, the panels in place of rows, the tab going back to all, and opening a hit behind the
// adult gate.

#include "features/search/SearchRows.h"
#include "features/search/SearchScreenState.h"

#include "data/database/PinHash.h"
#include "state/adult/AdultCells.h"
#include "state/adult/AdultGate.h"
#include "state/search/RecentSearches.h"
#include "state/search/SearchTestUtil.h"
#include "state/vod/ViewAllSeams.h"
#include "support/FakeClock.h"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace tarvo;
using namespace tarvo::state;
using namespace tarvo::test;
using namespace Qt::Literals::StringLiterals;
using tarvo::ui::SearchScreenState;

namespace {

// What the results cell yields in a test: the hits, or a failure.
struct ScriptedResults {
    // Handed back unchanged for any text that is not empty. The default holds no hits, so a test
    // that scripts nothing searches an empty catalogue.
    SearchResults results;
    // When set, the hits are ignored and the cell throws.
    bool fail{false};
};
// The script lives in a cell, not in a plain variable, because the results override watches it.
// Setting it makes that cell build again for the text already in place, so a test can turn shown
// rows into a failure without submitting anything.
inline const StateProvider<ScriptedResults> scriptedResults{"scriptedResults", [](Ref&) { return ScriptedResults{}; }};

// A channel hit carries no year and no rating, so its meta line has only the kind to show. The
// channel itself travels in the hit as the thing to open.
SearchResult hitOf(const LiveChannel& channel) {
    return {SearchKind::live, channel.streamId(), channel.name(), std::nullopt,
            std::nullopt,     std::nullopt,       false,          channel};
}
// The year and rating are fixed whatever film is passed in; the test of the meta line counts on
// exactly 1999 and 7.5. Only the adult mark can be chosen.
SearchResult hitOf(const Movie& film, bool adult = false) {
    return {SearchKind::movie, film.streamId(), film.name(), std::nullopt, u"1999"_s, u"7.5"_s, adult, film};
}

// A catalogue whose search results and film opening are replaced by recorders, while the query
// cell, the recent searches and the screen state stay real. The tests therefore see which texts
// reach the search and which films would be opened.
struct ScreenFixture : CatalogueFixture {
    // The typing pause is measured on this clock, so a test moves it by exact milliseconds and
    // does not sleep.
    ScopedFakeClock clock;
    // The texts the results cell was built for, in order.
    std::shared_ptr<QStringList> searched = std::make_shared<QStringList>();
    // Shared pointers, because the overrides below copy them into the container. That belongs to
    // the base and outlives this struct's own members, so a plain reference could be left
    // dangling.
    std::shared_ptr<QList<Movie>> openedFilms = std::make_shared<QList<Movie>>();

    // The overrides go in before a screen is made, so that no screen starts on the cells they
    // replace.
    ScreenFixture() {
        auto& c = fx.container;
        c.overrideWith(searchResultsProvider,
                       [seen = searched](std::shared_ptr<Ref> ref) -> QCoro::Task<SearchResults> {
                           // The query and the script are both watched before the early return.
                           // The cell thus depends on the script even while the text is empty.
                           const QString q = ref->watch(searchQueryProvider);
                           const ScriptedResults scripted = ref->watch(scriptedResults);
                           // Empty text gives an empty result and is not recorded, so the list
                           // holds real searches only.
                           if (q.isEmpty()) co_return SearchResults{};
                           // Recorded before the failure is thrown, so a failed search counts too.
                           // A rebuild caused by a new script adds the same text once more.
                           seen->append(q);
                           if (scripted.fail) throw std::runtime_error("provider down");
                           co_return scripted.results;
                       });
        // Opening a film ends here: it is noted and no detail page is shown.
        c.overrideValue(openMovieDetailProvider,
                        OpenTitleDetail<Movie>([films = openedFilms](Movie m) -> QCoro::Task<> {
                            films->append(m);
                            co_return;
                        }));
    }
    // The screen keeps a pointer to the container, so it must go before the fixture does. A local
    // declared after the fixture is destroyed first, which gives that order.
    std::unique_ptr<SearchScreenState> screen(bool tv = false) {
        auto s = std::make_unique<SearchScreenState>(&fx.container, tv);
        s->start();
        return s;
    }
    // Replaces the hits and the failure flag together; scripting a failure with an empty result
    // also drops the hits set earlier.
    void script(SearchResults results, bool fail = false) {
        fx.container.set(scriptedResults, ScriptedResults{std::move(results), fail});
    }
    // Lets the queued refreshes and the results build run.
    static void settle() {
        // Handling one event can queue another, hence several passes. The number is fixed, so this
        // suits work that is already queued; for anything slower the tests use waitUntil.
        for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
    }
};

QStringList chipLabels(const std::vector<ui::SearchTabChip>& chips) {
    QStringList out;
    for (const auto& chip : chips) out.append(chip.label);
    return out;
}

// Drives one screen through typing, submitting and clearing. Each part leaves a text pending from
// typing and then checks whether the clock may still turn it into a search.
TEST(SearchScreen, TypingSearchesOnce300msAfterTheLastKeyAndSubmittingSearchesTrimmedAtOnce) {
    ScreenFixture f;
    auto& c = f.fx.container;
    auto s = f.screen();
    s->textEdited(u"ma"_s);
    f.clock->advance(200);
    s->textEdited(u"mat"_s);
    // Now 499 ms have passed since "ma" but only 299 since "mat". A pause that did not start again
    // with each key would have searched already.
    f.clock->advance(299);
    ScreenFixture::settle();
    EXPECT_EQ(c.read(searchQueryProvider), QString()) << "still within the pause";
    EXPECT_EQ(s->body(), SearchScreenState::Idle);
    // The 300th millisecond after the last key ends the pause.
    f.clock->advance(1);
    ScreenFixture::settle();
    EXPECT_EQ(c.read(searchQueryProvider), u"mat"_s);
    EXPECT_EQ(*f.searched, QStringList{u"mat"_s}) << "one search, for the last text only";
    EXPECT_TRUE(f.settled(recentSearchesProvider).isEmpty()) << "typed text is never remembered";

    // A submit drops the pending pause and is remembered, trimmed, first.
    s->textEdited(u"x"_s);
    s->submit(u"  News  "_s);
    // Well past the 300 ms that "x" was waiting for, so a pause left running would show up as a
    // search.
    f.clock->advance(1000);
    ScreenFixture::settle();
    EXPECT_EQ(c.read(searchQueryProvider), u"News"_s);
    // Only the query is trimmed; the field keeps the spaces as they were submitted.
    EXPECT_EQ(s->field()->text(), u"  News  "_s);
    EXPECT_EQ(f.searched->last(), u"News"_s);
    EXPECT_FALSE(f.searched->contains(u"x"_s));
    // The text is stored asynchronously, so the list is polled before its first entry is read.
    ASSERT_TRUE(waitUntil([&] { return !f.settled(recentSearchesProvider).isEmpty(); }));
    EXPECT_EQ(f.settled(recentSearchesProvider).first(), u"News"_s);
    EXPECT_TRUE(waitUntil([&] { return s->recent().value(0) == u"News"_s; })) << "the idle view's list follows";

    // Clearing the field drops a pending text as well.
    s->textEdited(u"later"_s);
    s->clearField();
    f.clock->advance(1000);
    ScreenFixture::settle();
    EXPECT_EQ(c.read(searchQueryProvider), QString());
    EXPECT_EQ(s->body(), SearchScreenState::Idle);
}

// Checks the pure functions behind the chips and the body with no screen or container. Each case
// gives a result and a tab, and expects the chips, the section headers and the panel title.
TEST(SearchScreen, ChipsAndSectionsCountCapsAndFailures) {
    SearchResults capped;
    for (int i = 0; i < 200; ++i) capped.live.append(hitOf(channelIn(QString::number(i), u"News %1"_s.arg(i))));
    for (int i = 0; i < 3; ++i) capped.movies.append(hitOf(filmIn(QString::number(i), u"News film %1"_s.arg(i))));
    // Live is marked as capped and the films are not, so the plus appears on Live and on the sum,
    // 200 + 3 giving "203+", while Movies stays a plain 3.
    capped.capped = {SearchKind::live};
    SearchResults liveFailed;
    liveFailed.movies = capped.movies;
    // A failed kind shows a dash in place of 0 and adds nothing to the sum: All is 3, from the
    // films alone.
    liveFailed.failed = {SearchKind::live};

    const struct {
        const char* name;
        SearchResults results;
        int tab;
        QStringList chips;
        QStringList headers; // the section headers, "Kind count", in order
        QString panel;       // the panel's title, or empty for rows
    } cases[] = {
        {"capped all",
         capped,
         0,
         {u"All 203+"_s, u"Live 200+"_s, u"Movies 3"_s, u"Series 0"_s},
         {u"Live 200+"_s, u"Movies 3"_s},
         {}},
        {"capped series tab",
         capped,
         3,
         {u"All 203+"_s, u"Live 200+"_s, u"Movies 3"_s, u"Series 0"_s},
         {},
         u"Nothing in this tab"_s},
        {"failed live, all",
         liveFailed,
         0,
         {u"All 3"_s, u"Live —"_s, u"Movies 3"_s, u"Series 0"_s},
         {u"Movies 3"_s},
         {}},
        {"failed live, live tab",
         liveFailed,
         1,
         {u"All 3"_s, u"Live —"_s, u"Movies 3"_s, u"Series 0"_s},
         {},
         u"Search failed"_s},
        {"failed live, movies tab",
         liveFailed,
         2,
         {u"All 3"_s, u"Live —"_s, u"Movies 3"_s, u"Series 0"_s},
         {u"Movies 3"_s},
         {}},
        {"nothing at all",
         SearchResults{},
         0,
         {u"All 0"_s, u"Live 0"_s, u"Movies 0"_s, u"Series 0"_s},
         {},
         u"No results · \"zzz\""_s},
        {"nothing, a kind failed",
         SearchResults{}.markFailed({SearchKind::series}),
         0,
         {u"All 0"_s, u"Live 0"_s, u"Movies 0"_s, u"Series —"_s},
         {},
         u"Search failed"_s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(chipLabels(ui::searchTabChips(&c.results, false, c.tab)), c.chips);
        const ui::SearchBody body = ui::searchBodyOf(c.results, u"zzz"_s, c.tab);
        QStringList headers;
        for (const auto& row : body.rows)
            if (row.header) headers.append(row.title + u' ' + row.meta);
        EXPECT_EQ(headers, c.headers);
        EXPECT_EQ(body.panel ? body.panel->title : QString(), c.panel);
        // Rows and hits run in parallel, so one index serves both; a header row takes up a place
        // in the hits as well.
        EXPECT_EQ(body.rows.size(), body.hits.size());
        if (!body.rows.empty()) {
            // Row 0 is a header, so the row marked as first is row 1, and the count below makes
            // sure that no later section marks another.
            EXPECT_TRUE(body.rows[1].first && !body.rows[0].first) << "the first hit follows the first header";
            EXPECT_EQ(std::count_if(body.rows.begin(), body.rows.end(), [](const auto& r) { return r.first; }), 1);
        }
    }
    const ui::SearchBody noHits = ui::searchBodyOf(SearchResults{}, u"zzz"_s, 0);
    EXPECT_EQ(noHits.panel->message, u"Try a different spelling or a shorter term."_s);
    // A cell in error counts nothing; while a new text computes the previous counts stay.
    EXPECT_EQ(chipLabels(ui::searchTabChips(&capped, true, 0)),
              (QStringList{u"All —"_s, u"Live —"_s, u"Movies —"_s, u"Series —"_s}));
    // No results and no error reads as zero, not as a dash.
    EXPECT_EQ(chipLabels(ui::searchTabChips(nullptr, false, 0)).first(), u"All 0"_s);
}

TEST(SearchScreen, RowsShowTypeYearRatingAndSpelledOutBrands) {
    Movie::Data d;
    d.streamId = u"9"_s;
    d.name = u"NF - Up"_s;
    SearchResult film = hitOf(Movie(d));
    EXPECT_EQ(ui::searchMetaLine(film), u"Movie · 1999 · ★ 7.5"_s);
    EXPECT_EQ(ui::searchRowTitle(film), u"Netflix - Up"_s);
    // A year of blanks and a missing rating both drop out together with their separators, leaving
    // the kind alone.
    film.year = u" "_s;
    film.rating.reset();
    EXPECT_EQ(ui::searchMetaLine(film), u"Movie"_s);
    const SearchResult channel = hitOf(channelIn(u"1"_s, u"NF - News"_s));
    EXPECT_EQ(ui::searchRowTitle(channel), u"NF - News"_s) << "channel names stay as the provider gives them";
    EXPECT_EQ(ui::searchMetaLine(channel), u"Live channel"_s);
}

TEST(SearchScreen, ANewTextTakesTheScreenBackToTheAllTab) {
    ScreenFixture f;
    SearchResults films;
    films.movies = {hitOf(filmIn(u"1"_s, u"Heat"_s))};
    f.script(films);
    auto s = f.screen();
    s->submit(u"heat"_s);
    ASSERT_TRUE(waitUntil([&] { return s->body() == SearchScreenState::Rows; }));
    s->chooseTab(SearchScreenState::Movies);
    EXPECT_EQ(s->tab(), SearchScreenState::Movies);
    EXPECT_EQ(s->chipList()[2].selected, true);
    s->submit(u"heat 2"_s);
    // Checked straight after the submit, with no events run in between: the tab goes back at once
    // and does not wait for the new results.
    EXPECT_EQ(s->tab(), SearchScreenState::All);
    ASSERT_TRUE(waitUntil([&] { return s->body() == SearchScreenState::Rows; }));
    EXPECT_EQ(s->chipList()[0].selected, true);

    // A failing results cell shows the failure panel.
    f.script({}, true);
    // No new text is submitted; the changed script alone rebuilds the results cell for "heat 2".
    ASSERT_TRUE(waitUntil([&] { return s->body() == SearchScreenState::Panel; }));
    EXPECT_EQ(s->panelTitle(), u"Search failed"_s);
    EXPECT_EQ(s->panelMessage(), u"Try again"_s);
}

TEST(SearchScreen, AnAdultHitOpensWithoutAPinWhileVisibleAndAChannelWithoutAStreamSaysSo) {
    ScreenFixture f;
    auto& c = f.fx.container;
    f.setProfile(false);
    markAdultUnlocked(c);
    // The prompts count their calls and answer false, so a gate that did ask would both raise the
    // count and keep the film shut.
    auto asked = std::make_shared<int>(0);
    const auto ask = [asked](QString, QString) -> QCoro::Task<bool> {
        ++*asked;
        co_return false;
    };
    c.overrideValue(pinPromptsProvider, PinPrompts{ask, ask});
    SearchResults r;
    r.live = {hitOf(channelIn(u"5"_s, u"Night News"_s))};
    r.movies = {hitOf(filmIn(u"7"_s, u"Night Film"_s), true)};
    f.script(r);
    auto s = f.screen();
    s->submit(u"night"_s);
    ASSERT_TRUE(waitUntil([&] { return s->body() == SearchScreenState::Rows; }));
    // Rows: live header, the channel, films header, the film; a header opens nothing.
    ASSERT_EQ(s->rowCount(), 4);
    await(s->openRow(0));
    await(s->openRow(3));
    // Two rows were opened but one film arrived, which shows that the header in row 0 did nothing.
    ASSERT_EQ(f.openedFilms->size(), 1);
    EXPECT_EQ(f.openedFilms->first().streamId(), u"7"_s);
    EXPECT_EQ(*asked, 0) << "adult content is visible: no PIN";

    // The fake catalogue has no stream address for the channel: a message, no player.
    QStringList snacks;
    QObject::connect(s.get(), &SearchScreenState::snackRequested, [&](const QString& t) { snacks.append(t); });
    await(s->openRow(1));
    EXPECT_EQ(snacks, QStringList{u"Unable to play right now."_s});
}

} // namespace
