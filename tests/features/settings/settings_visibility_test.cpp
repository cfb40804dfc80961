// The hiding and maintenance pages' states over real cells, a fake catalogue source, an in-memory
// database and the whole service fake: bulk selection and its budget on a large playlist (the live
// tab and search follow at once), the film and series category pages, the home layout, the speed
// test and the advanced page's clearing actions. Dialogs are answered by a script.
#include "features/settings/BulkSelection.h"
#include "features/settings/MaintenanceStates.h"
#include "features/settings/VisibilityStates.h"

#include "core/DeviceFacts.h"
#include "core/ServiceAddress.h"
#include "core/i18n/LocaleController.h"
#include "core/utils/NextSignal.h"
#include "data/sources/SpeedTest.h"
#include "fakes/FakeTarvonetService.h"
#include "state/CatalogueTestUtil.h"
#include "state/app/AppCells.h"
#include "state/app/ContentCells.h"
#include "state/app/RepositoryCells.h"
#include "state/categories/CategoryRails.h"
#include "state/health/StreamHealth.h"
#include "state/hidden/HiddenContent.h"
#include "state/home/HomeBeltOrder.h"
#include "state/live/LiveCells.h"
#include "state/live/LiveListSeams.h"
#include "state/prefs/CatalogRefresh.h"
#include "state/presence/PresenceCells.h"
#include "support/FakeHttpServer.h"

#include <QJsonDocument>

#include <gtest/gtest.h>

#include <deque>

using namespace tarvo;
using namespace tarvo::features::settings;
using namespace Qt::StringLiterals;
using tarvo::test::await;
using tarvo::test::waitUntil;

namespace {

// Stands in for the dialogs: it gives its answers in order and keeps the questions for the test to
// check. With no answer left it returns an empty one, as if the dialog had been dismissed, so an
// unplanned question cannot agree to something.
struct VisScript {
    std::deque<std::optional<QString>> answers;
    std::vector<Question> asked;
    // The function holds a pointer to the script, so the script has to outlive the page it is
    // given to. The tests declare the page after the script for that reason, which makes it go
    // first.
    AskFn fn() {
        return [this](Question q) -> QCoro::Task<std::optional<QString>> {
            asked.push_back(q);
            std::optional<QString> a;
            if (!answers.empty()) {
                // Taken off the queue as it is used, so assigning a new list before a step sets
                // the answers for exactly the questions that follow.
                a = answers.front();
                answers.pop_front();
            }
            co_return a;
        };
    }
};

LiveChannel visChannel(const QString& id, const QString& category, const QString& name) {
    LiveChannel::Data d;
    d.streamId = id;
    d.name = name;
    d.categoryId = category;
    return LiveChannel(d);
}

// A playlist of `categories` live categories with `perCategory` channels each.
struct VisWorld : test::CatalogueFixture {
    test::FakeTarvonetService service;
    VisScript script;

    explicit VisWorld(int categories = 4, int perCategory = 3) {
        // The address is set before a cell is read, so the parts of the app that talk to the
        // service find the fake from their first call on.
        setServiceBaseUrlOverride(service.baseUrl());
        // A keyring of the test's: the device registers with the service fake.
        fx.container.overrideValue(state::secureStorageProvider,
                                   SerialSecureStorage(std::make_shared<MemorySecureBackend>()));
        setProfile(false);
        fx.setPlaylists({test::playlistRow(u"p1"_s, true)});
        for (int c = 0; c < categories; ++c) {
            const QString cat = u"c"_s + QString::number(c);
            repo->live.append(Category(cat, u"Group "_s + QString::number(c)));
            for (int i = 0; i < perCategory; ++i) {
                // An id such as c1-0 names its category, and the channel's name repeats it. The
                // hyphen lets a search for "chan c1-" find the channels of c1 without those of
                // c10.
                const QString id = cat + u"-"_s + QString::number(i);
                repo->channels.append(visChannel(id, cat, u"Chan "_s + id));
            }
        }
        // Three film categories and no series category, so the series page has an empty list to
        // show without further setup.
        repo->vod = {Category(u"m1"_s, u"Action"_s), Category(u"m2"_s, u"Drama"_s), Category(u"m3"_s, u"Comedy"_s)};
    }
    // The beta flag and the address override are global to the process, not part of the container.
    // Without this reset, a later test would start with beta features on or talk to a service that
    // no longer exists.
    ~VisWorld() {
        await(BetaFlag::set(false));
        setServiceBaseUrlOverride({});
    }

    state::HiddenSetNotifier& hiddenCats() { return fx.container.read(state::hiddenLiveCategoriesProvider); }
    state::HiddenSetNotifier& hiddenChannels() { return fx.container.read(state::hiddenChannelsProvider); }
    db::AppDatabase& db() { return *fx.container.read(state::appDatabaseProvider); }
    // Table names cannot be bound as SQL parameters, so the name is joined into the text. That
    // suits the fixed names used here and must not be done with outside input.
    qint64 rowsOf(const char* table) {
        const QString sql = u"SELECT COUNT(*) AS c FROM "_s + QString::fromLatin1(table);
        // The statement is captured by copy, so the job owns its text whenever the database gets
        // to run it.
        return await(db().run([sql](db::Connection& c) { return c.scalarInt(sql); }));
    }
};

QStringList idsOf(const QList<Category>& list) {
    QStringList out;
    for (const Category& c : list) out << c.categoryId();
    return out;
}

// Both conditions are needed. A total of 0 alone does not tell an empty list from a failed one,
// and the phase alone does not show that the expected rows have arrived.
bool readyWith(const VisibilityPageState& s, int total) {
    return waitUntil([&] { return s.phase() == u"ready"_s && s.total() == total; });
}

// Opened by the test: a measurement held there answers only then.
struct SpeedGate {
    // Open from the start, so a measurement answers at once unless a test closes the gate first.
    bool isOpen{true};
    state::Notifier signal;
    void open() {
        // The flag changes before the signal goes out, so code woken by the signal, and any
        // measurement started after it, finds the gate open.
        isOpen = true;
        Q_EMIT signal.stateChanged();
    }
};

class FakeSpeedTest final : public SpeedTestService {
public:
    // Left empty, it stands for a measurement that failed.
    std::optional<SpeedResult> answer;
    int calls{0};
    SpeedGate gate;
    QCoro::Task<std::optional<SpeedResult>> measure() override {
        // Counted on entry, before any waiting, so a second measurement would show up even while
        // the first is held at the gate.
        ++calls;
        if (!gate.isOpen) {
            auto waiting = nextSignal(&gate.signal, &state::Notifier::stateChanged);
            co_await std::move(waiting);
        }
        // The answer is read after the gate has opened, so a held measurement returns what the
        // test has set by then.
        std::optional<SpeedResult> out = answer;
        co_return out;
    }
};

} // namespace

TEST(BulkSelectionRules, OperationsKeepTheirOrderAndMode) {
    BulkSelection s;
    int told = 0;
    QObject::connect(&s, &BulkSelection::changed, [&] { ++told; });

    s.selectAll({u"a"_s, u"b"_s});
    EXPECT_FALSE(s.active()) << "select all alone does not start the mode";
    // The duplicate "a" is dropped at its second place, so four ids make a selection of three.
    // Starting the mode selects the whole list given.
    s.begin({u"a"_s, u"b"_s, u"c"_s, u"a"_s});
    EXPECT_TRUE(s.active());
    EXPECT_EQ(s.ids(), (QStringList{u"a"_s, u"b"_s, u"c"_s}));
    // The first toggle removes "a" and the second adds it again, at the end. The selection keeps
    // the order of ticking and not that of the list.
    s.toggle(u"a"_s);
    s.toggle(u"a"_s);
    EXPECT_EQ(s.ids(), (QStringList{u"b"_s, u"c"_s, u"a"_s})) << "ticked again: at the end";
    s.selectAll({u"a"_s, u"b"_s, u"c"_s});
    EXPECT_EQ(s.ids(), (QStringList{u"a"_s, u"b"_s, u"c"_s})) << "select all restores the list order";
    s.selectNone();
    EXPECT_TRUE(s.active());
    EXPECT_EQ(s.count(), 0);
    s.cancel();
    EXPECT_FALSE(s.active());
    // One signal for each of the seven operations: two calls of selectAll, one begin, two toggles,
    // one selectNone and one cancel. An operation that told its listeners twice, or not at all,
    // would change this total.
    EXPECT_EQ(told, 7);
}

// A hide is allowed while the selected rows and those in use add up to at most 4000: 10 + 3990 is
// exactly 4000 and passes, 11 + 3990 is 4001 and does not. With 4100 already in use, even one more
// is refused.
TEST(BulkSelectionRules, BudgetAndItsRefusalText) {
    const struct {
        int n, inUse;
        bool allowed;
    } cases[] = {{10, 3990, true}, {11, 3990, false}, {4000, 0, true},
                 {4001, 0, false}, {1, 4000, false},  {1, 4100, false}};
    for (const auto& c : cases) EXPECT_EQ(budgetAllows(c.n, c.inUse), c.allowed) << c.n << " with " << c.inUse;
    EXPECT_TRUE(budgetRefusalBody(11, 10).endsWith(u"\n\n11 selected · 10 sync rows left"_s))
        << budgetRefusalBody(11, 10).toStdString();
    // When more rows are in use than the budget has, the number left is negative and the text
    // shows it as it is.
    EXPECT_TRUE(budgetRefusalBody(3, -5).endsWith(u"3 selected · -5 sync rows left"_s));
    EXPECT_EQ(bulkHideBody(2), u"2 selected. "_s + i18n::trKey(u"bulk_hide_body_pc"_s));
}

TEST(SettingsVisibility, BulkHideOnALargePlaylistReachesTheLiveTabAndSearchAtOnce) {
    VisWorld w(200, 25); // 5,000 channels in 200 categories
    // Multi-select is tied to the beta flag, so the flag is set before the page is asked whether
    // it can select.
    await(BetaFlag::set(true));
    VisibilityPageState page(&w.fx.container);
    page.setAsk(w.script.fn());
    page.setKind(u"live"_s);
    ASSERT_TRUE(readyWith(page, 200));
    EXPECT_TRUE(page.canSelect());

    // Everything starts chosen; the user keeps 150 by unticking them.
    page.beginSelect();
    EXPECT_EQ(page.selectedCount(), 200);
    // Unticks c50 to c199, so the 50 still selected, c0 to c49, are the ones to be hidden.
    for (int c = 50; c < 200; ++c) page.selectToggle(u"c"_s + QString::number(c));
    EXPECT_EQ(page.selectedCount(), 50);
    EXPECT_TRUE(page.rowList()[0].selected);
    EXPECT_FALSE(page.rowList()[50].selected);

    // Declined: nothing changes and the mode stays with its choice.
    w.script.answers = {std::nullopt};
    await(page.hideSelectedTask());
    EXPECT_TRUE(w.hiddenCats().state().isEmpty());
    EXPECT_TRUE(page.selecting());
    EXPECT_EQ(page.selectedCount(), 50);
    ASSERT_EQ(w.script.asked.size(), 1u);
    EXPECT_EQ(w.script.asked[0].body, bulkHideBody(50));

    w.script.answers = {u"yes"_s};
    await(page.hideSelectedTask());
    EXPECT_EQ(w.hiddenCats().state().size(), 50);
    EXPECT_FALSE(page.selecting()) << "a completed hide ends the mode";
    // One question for each of the two attempts. A budget question would have made the total
    // higher.
    EXPECT_EQ(w.script.asked.size(), 2u) << "categories never ask the budget";
    // Hidden categories stay on this page with their switch off, since this is where they are
    // shown again. The list still has its 200 rows, and the indexes used here count hidden rows
    // too.
    EXPECT_FALSE(page.rowList()[0].visible);
    EXPECT_TRUE(page.rowList()[50].visible);

    // The live tab and the search of channels follow without a refresh of their own.
    const auto shown = w.settled(state::liveCategoriesProvider);
    // 200 categories less the 50 hidden ones. The live tab leaves the hidden ones out, unlike the
    // page above.
    EXPECT_EQ(shown.size(), 150);
    EXPECT_FALSE(idsOf(shown).contains(u"c0"_s));
    // The search text is in lower case while the names start with "Chan", so the search ignores
    // case. An empty result here and 25 hits for c60 show that hiding is the cause, not a search
    // that finds nothing.
    const auto found = w.settled(state::visibleLiveSearchProvider, u"chan c0-"_s);
    EXPECT_TRUE(found.isEmpty()) << "channels of a hidden category are not found";
    EXPECT_EQ(w.settled(state::visibleLiveSearchProvider, u"chan c60-"_s).size(), 25);

    // Moving the last hidden category below its neighbour: the order holds every id shown,
    // hidden ones included, and the tab lists the visible ones in that order.
    page.moveDown(u"c49"_s);
    EXPECT_TRUE(waitUntil([&] { return page.rowList().size() == 200 && page.rowList()[50].id == u"c49"_s; }));
    const QStringList order = w.fx.container.read(state::categoryOrderProvider).orderOf(state::CatOrderKind::Live);
    // The stored order covers all 200 ids. If it held the visible ones alone, a category shown
    // again later would have lost its place.
    EXPECT_EQ(order.size(), 200);
    EXPECT_EQ(order.mid(48, 3), (QStringList{u"c48"_s, u"c50"_s, u"c49"_s}));
    EXPECT_TRUE(waitUntil([&] {
        const auto& v = w.fx.container.read(state::liveCategoriesProvider);
        return v.value() && v.value()->size() == 150 && v.value()->first().categoryId() == u"c50"_s;
    }));

    // Show selected: one by one, then the mode ends.
    page.beginSelect();
    page.selectNone();
    page.selectToggle(u"c3"_s);
    page.selectToggle(u"c1"_s);
    await(page.showSelectedTask());
    // 50 hidden less the 2 shown again.
    EXPECT_EQ(w.hiddenCats().state().size(), 48);
    EXPECT_FALSE(w.hiddenCats().contains(u"c1"_s));
    EXPECT_FALSE(page.selecting());
}

TEST(SettingsVisibility, ChannelBulkHideIsHeldToTheSyncBudget) {
    VisWorld w(2, 30);
    await(BetaFlag::set(true));
    VisibilityPageState page(&w.fx.container);
    page.setAsk(w.script.fn());
    int inUse = 3990;
    // Replaces the count of sync rows in use with a number the test controls. The function refers
    // to inUse, so that variable has to outlive the page's calls.
    page.setRowsInUse([&inUse]() -> QCoro::Task<int> { co_return inUse; });
    // The category is named before the kind, so that c1 is already known when the page turns to
    // the channels.
    page.setCategoryId(u"c1"_s);
    page.setKind(u"channels"_s);
    ASSERT_TRUE(readyWith(page, 30));

    page.beginSelect();
    page.selectNone();
    // With 3990 rows in use there is room for 10 more, so 11 channels are one too many.
    for (int i = 0; i < 11; ++i) page.selectToggle(u"c1-"_s + QString::number(i));
    w.script.answers = {u"ok"_s};
    await(page.hideSelectedTask());
    // The refusal comes in place of the confirmation: one dialog in all, and its "ok" merely
    // closes it and hides nothing.
    ASSERT_EQ(w.script.asked.size(), 1u);
    EXPECT_EQ(w.script.asked[0].title, i18n::trKey(u"bulk_too_many_title"_s));
    EXPECT_TRUE(w.script.asked[0].body.endsWith(u"11 selected · 10 sync rows left"_s));
    EXPECT_TRUE(w.hiddenChannels().state().isEmpty());
    EXPECT_TRUE(page.selecting()) << "a refusal keeps the mode and its choice";
    EXPECT_EQ(page.selectedCount(), 11);

    // Exactly what is left passes, then the confirmation decides.
    page.selectToggle(u"c1-0"_s);
    w.script.answers = {u"yes"_s};
    await(page.hideSelectedTask());
    EXPECT_EQ(w.hiddenChannels().state().size(), 10);
    EXPECT_EQ(w.script.asked.back().title, i18n::trKey(u"bulk_hide_title"_s));
    // Row 1 is among the hidden channels and row 0 is the one just unticked, so together they show
    // that the hide followed the selection and not the whole list.
    EXPECT_TRUE(waitUntil([&] { return !page.rowList()[1].visible && page.rowList()[0].visible; }));

    // The live tab no longer lists them; the categories page counts them and unhides them all.
    EXPECT_EQ(w.settled(state::liveChannelsProvider, u"c1"_s).size(), 20);
    // A second page state over the same container sees what the first one hid, because the hidden
    // channels are kept in the container's cell and not in the page.
    VisibilityPageState cats(&w.fx.container);
    cats.setKind(u"live"_s);
    ASSERT_TRUE(readyWith(cats, 2));
    EXPECT_EQ(cats.hiddenChannelCount(), 10);
    // Shows the channels of all categories again in one step. The count read right after it is
    // already 0, with no waiting in between.
    cats.unhideAllChannels();
    EXPECT_EQ(cats.hiddenChannelCount(), 0);

    // One switch flips one channel.
    page.toggle(u"c1-5"_s);
    EXPECT_TRUE(w.hiddenChannels().contains(u"c1-5"_s));
    page.toggle(u"c1-5"_s);
    EXPECT_FALSE(w.hiddenChannels().contains(u"c1-5"_s));
}

TEST(SettingsVisibility, WithoutBetaFeaturesThereIsNoMultiSelect) {
    VisWorld w;
    VisibilityPageState cats(&w.fx.container);
    cats.setKind(u"live"_s);
    ASSERT_TRUE(readyWith(cats, 4));
    EXPECT_FALSE(cats.canSelect());
    // Without the flag a call to begin is ignored, so the rule holds in the state itself and does
    // not depend on the page leaving out a button.
    cats.beginSelect();
    EXPECT_FALSE(cats.selecting());
}

TEST(SettingsVisibility, FilmCategoriesHideAllShowAllAndOrder) {
    VisWorld w;
    await(BetaFlag::set(true));
    VisibilityPageState films(&w.fx.container);
    films.setAsk(w.script.fn());
    films.setKind(u"movie"_s);
    ASSERT_TRUE(readyWith(films, 3));
    EXPECT_FALSE(films.canSelect()) << "the film and series pages never select";
    auto& hidden = w.fx.container.read(state::hiddenVodCategoriesProvider);

    films.toggle(u"m2"_s);
    EXPECT_EQ(hidden.state(), QStringList{u"m2"_s});

    // The first attempt is answered with "cancel" and the second with "yes". An answer other than
    // an empty one is therefore not enough to go ahead: "cancel" has to leave the single hidden
    // category as it was.
    w.script.answers = {u"cancel"_s, u"yes"_s};
    await(films.hideAllTask());
    EXPECT_EQ(hidden.state(), QStringList{u"m2"_s}) << "declined";
    await(films.hideAllTask());
    // m2 was hidden already, and hiding all must not list it twice: three categories give three
    // entries.
    EXPECT_EQ(hidden.state().size(), 3);
    EXPECT_EQ(w.script.asked[1].title, i18n::trKey(u"hide_all_confirm_title"_s));
    EXPECT_TRUE(waitUntil([&] { return !films.rowList()[0].visible; }));

    w.script.answers = {u"yes"_s};
    await(films.showAllTask());
    EXPECT_TRUE(hidden.state().isEmpty());

    // m3 moves up past m2, so m1, m2, m3 becomes m1, m3, m2. The stored order can be read at once,
    // while the page's rows follow later and are waited for.
    films.moveUp(u"m3"_s);
    EXPECT_EQ(w.fx.container.read(state::categoryOrderProvider).orderOf(state::CatOrderKind::Movie),
              (QStringList{u"m1"_s, u"m3"_s, u"m2"_s}));
    EXPECT_TRUE(waitUntil([&] { return films.rowList().size() == 3 && films.rowList()[1].id == u"m3"_s; }));
    films.moveUp(u"m1"_s);
    EXPECT_EQ(films.rowList()[0].id, u"m1"_s) << "the first row does not move up";

    // No categories: a ready, empty list; a failing list: its error.
    VisibilityPageState series(&w.fx.container);
    series.setKind(u"series"_s);
    EXPECT_TRUE(readyWith(series, 0));
}

TEST(SettingsVisibility, FailingCategoryListShowsItsError) {
    VisWorld w;
    // Makes the catalogue fail for the film lists, so the page has to leave its loading phase
    // without having received any rows.
    w.repo->failing = {u"vod"_s};
    VisibilityPageState films(&w.fx.container);
    films.setKind(u"movie"_s);
    EXPECT_TRUE(waitUntil([&] { return films.phase() != u"loading"_s; }));
    // The catalogue lists answer a failure as an empty list or as an error; either way no rows.
    EXPECT_EQ(films.total(), 0);
    if (films.phase() == u"error"_s) {
        // The error text starts with the translated word for an error, and the cause after it is
        // left open.
        EXPECT_TRUE(films.errorText().startsWith(i18n::trKey(u"error"_s) + u": "_s));
    }
}

TEST(SettingsHomeLayout, MovesTogglesAndResets) {
    test::StateFixture fx;
    HomeLayoutState page(&fx.container);
    ASSERT_EQ(page.rows().size(), 12u);
    EXPECT_EQ(page.rows()[1].id, u"top10"_s);
    EXPECT_FALSE(page.rows()[2].visible) << "shorts start switched off";

    QStringList moved;
    // The signal carries the belt and the direction of the move. It is recorded as one text per
    // move to check the order too.
    QObject::connect(&page, &HomeLayoutState::moved,
                     [&](const QString& id, bool up) { moved << id + (up ? u" up"_s : u" down"_s); });
    page.moveUp(u"top10"_s);
    EXPECT_EQ(page.rows()[0].id, u"top10"_s);
    page.moveUp(u"top10"_s);
    EXPECT_EQ(page.rows()[0].id, u"top10"_s) << "the top belt stays";
    page.moveDown(u"movie_categories"_s);
    EXPECT_EQ(page.rows()[11].id, u"movie_categories"_s);
    // "top10 up" stands here twice although the second move had no effect: the signal is sent for
    // the request, even when the belt is already at the top.
    EXPECT_EQ(moved, (QStringList{u"top10 up"_s, u"top10 up"_s, u"movie_categories down"_s}));

    page.toggle(u"top10"_s);
    EXPECT_FALSE(page.rows()[0].visible);
    page.moveDown(u"top10"_s);
    EXPECT_EQ(page.rows()[1].id, u"top10"_s) << "a switched-off belt still moves";

    page.reset();
    EXPECT_EQ(page.rows()[0].id, u"continue_watching"_s);
    // A reset switches on every belt, even the shorts that start switched off, so its result is
    // not the same as a fresh start.
    for (const auto& r : page.rows()) EXPECT_TRUE(r.visible) << r.id.toStdString();
    // The stored order is removed instead of being overwritten with the default one, so the
    // built-in order applies again.
    EXPECT_FALSE(fx.container.read(state::preferencesProvider)->value(state::HomeBeltOrderNotifier::kKey).has_value());
}

// The lower bounds of 25, 10 and 5 belong to the better verdict: 25.0 is excellent and 24.9 is
// good. The bar is full at 50, so 12.5 fills a quarter of it, and a higher speed such as 75 is
// held at 1.
TEST(SettingsNetwork, VerdictsAndBar) {
    const struct {
        double mbps;
        const char* key;
    } cases[] = {{25.0, "speed_excellent"}, {24.9, "speed_good"}, {10.0, "speed_good"},
                 {9.9, "speed_fair"},       {5.0, "speed_fair"},  {4.9, "speed_poor"}};
    for (const auto& c : cases) EXPECT_EQ(speedVerdictKey(c.mbps), QString::fromLatin1(c.key)) << c.mbps;
    EXPECT_DOUBLE_EQ(speedBarFill(75), 1.0);
    EXPECT_DOUBLE_EQ(speedBarFill(12.5), 0.25);
    EXPECT_DOUBLE_EQ(speedBarFill(0), 0.0);
}

TEST(SettingsNetwork, SpeedTestStoresReportsAndFails) {
    VisWorld w;
    auto speed = std::make_shared<FakeSpeedTest>();
    // Passed as a pointer to the base class, the type the provider holds. The test keeps its own
    // pointer to the fake so that it can change the answer and count the calls.
    w.fx.container.overrideValue(state::speedTestServiceProvider, std::shared_ptr<SpeedTestService>(speed));
    NetworkState page(&w.fx.container);
    EXPECT_FALSE(page.hasResult());
    EXPECT_EQ(page.speedText(), u"—"_s);
    EXPECT_EQ(page.latencyText(), u" —"_s);

    // Failure: the snack, no result, no report.
    QStringList messages;
    QObject::connect(&page, &NetworkState::message, [&](const QString& t) { messages << t; });
    // The fake has no answer yet, which the page treats as a failure.
    await(page.runTestTask());
    EXPECT_EQ(messages, QStringList{i18n::trKey(u"speed_measure_failed"_s)});
    EXPECT_FALSE(page.hasResult());

    // Two presses while one runs start one measurement.
    speed->gate.isOpen = false;
    speed->answer = SpeedResult{42.37, 23};
    page.runTest();
    EXPECT_TRUE(page.busy());
    page.runTest();
    speed->gate.open();
    EXPECT_TRUE(waitUntil([&] { return !page.busy(); }));
    // One call from the failed run and one from the two presses. A third would mean that the
    // second press had started its own measurement.
    EXPECT_EQ(speed->calls, 2);
    // The display rounds 42.37 to one decimal, while the result is stored and reported in full.
    EXPECT_EQ(page.speedText(), u"42.4"_s);
    EXPECT_EQ(page.verdictKey(), u"speed_excellent"_s);
    EXPECT_EQ(page.latencyText(), u" 23 ms"_s);
    ASSERT_TRUE(w.fx.container.read(state::connStatsProvider).has_value());
    // The report goes out after the page is finished, so the heartbeats are watched for a while.
    // The speed is sent in kilobits: 42.37 × 1000 is 42370. Reading both fields through a variant
    // accepts a number as well as a number written as text.
    const bool reported = waitUntil([&] {
        for (const auto& e : w.service.log("heartbeat"))
            if (e.fields.value(u"down_kbps").toVariant().toLongLong() == 42370 &&
                e.fields.value(u"rtt_ms").toVariant().toLongLong() == 23)
                return true;
        return false;
    });
    EXPECT_TRUE(reported);
    // Lists all that the service received if the report did not come, so a failed run shows
    // whether it was missing or had other values.
    if (!reported)
        for (const auto& e : w.service.log())
            ADD_FAILURE() << e.endpoint << " " << QJsonDocument(e.fields).toJson(QJsonDocument::Compact).toStdString();

    page.setCastRelay(true);
    EXPECT_TRUE(page.castRelay());
    page.setCastRelay(false);
    EXPECT_FALSE(page.castRelay());
}

TEST(SettingsNetwork, TheMeasurementGoesWhereTheEnvironmentPointsIt) {
    test::FakeHttpServer speedHost;
    speedHost.route("/__down", test::FakeResponse::text("", 503));
    // Set before the world is built, so the real speed test finds the address when it is first
    // needed. The host answers with 503, and its hit counter proves that the measurement went
    // there.
    qputenv("TARVO_SPEEDTEST_URL", QByteArray::fromStdString(speedHost.baseUrl() + "/"));
    {
        VisWorld w;
        NetworkState page(&w.fx.container);
        QStringList messages;
        QObject::connect(&page, &NetworkState::message, [&](const QString& t) { messages << t; });
        await(page.runTestTask());
        EXPECT_GT(speedHost.hits("/__down"), 0);
        EXPECT_EQ(messages, QStringList{i18n::trKey(u"speed_measure_failed"_s)}) << "a refusing host is a failure";
        // A failed measurement must not be sent as a speed of 0, so no heartbeat may appear at
        // all.
        EXPECT_TRUE(w.service.log("heartbeat").empty()) << "no report without a result";
    }
    // The variable belongs to the whole process and would lead later tests to a server that is
    // gone. The inner block ends first, so the page and its world no longer exist when it is
    // removed.
    qunsetenv("TARVO_SPEEDTEST_URL");
}

TEST(SettingsAdvanced, ClearingActionsEmptyWhatTheySay) {
    VisWorld w;
    AdvancedState page(&w.fx.container);
    page.setAsk(w.script.fn());
    QStringList messages;
    QObject::connect(&page, &AdvancedState::message, [&](const QString& t) { messages << t; });
    // Puts one row into each of the three tables. Filling again replaces the rows still there, so
    // the counts go back to 1 and do not grow to 2.
    auto fill = [&] {
        await(w.db().putCacheUtf8(u"p1::live"_s, QByteArray("[1,2,3]")));
        await(w.db().upsertEpg({db::EpgEntriesCompanion::insert(u"ch"_s, 1, 2, u"Show"_s)}));
        await(w.db().searchIndexInsert({{u"p1"_s, 0, u"1"_s, u"news"_s, u"{}"_s}}));
    };
    auto counts = [&] {
        return QList<qint64>{w.rowsOf("content_cache"), w.rowsOf("epg_entries"), w.rowsOf("search_index")};
    };

    fill();
    await(page.clearCacheTask());
    // Clearing the cache empties the content table and leaves the programme guide and the search
    // index, which a reset empties as well.
    EXPECT_EQ(counts(), (QList<qint64>{0, 1, 1}));
    EXPECT_FALSE(page.running());

    fill();
    w.script.answers = {std::nullopt};
    await(page.resetAppTask());
    EXPECT_EQ(counts(), (QList<qint64>{1, 1, 1})) << "a dismissed reset changes nothing";
    w.script.answers = {u"yes"_s};
    await(page.resetAppTask());
    EXPECT_EQ(counts(), (QList<qint64>{0, 0, 0}));

    // A reset keeps the stream failure records; a force resync forgets them.
    auto& health = w.fx.container.read(state::streamHealthProvider);
    // One record is put in before both actions, since the stream failures are the point on which
    // reset and force resync differ.
    health.recordFailure(u"movie|p|1"_s, u"http"_s);
    const auto failures = [&] { return health.state().size(); };
    ASSERT_EQ(failures(), 1);
    fill();
    w.script.answers = {u"yes"_s};
    await(page.resetAppTask());
    EXPECT_EQ(failures(), 1) << "a reset keeps them";
    fill();
    await(page.forceResyncTask());
    // The second run meets empty tables and no failure records. It has to finish in the same way
    // and send its message again.
    await(page.forceResyncTask());
    EXPECT_EQ(counts(), (QList<qint64>{0, 0, 0}));
    EXPECT_EQ(failures(), 0) << "a force resync forgets them";
    // The dismissed reset left no message, so there are two for the resets, not three. The script
    // held no answers for the force resyncs, and they went ahead all the same.
    EXPECT_EQ(messages,
              (QStringList{i18n::trKey(u"cache_cleared"_s), i18n::trKey(u"app_reset"_s), i18n::trKey(u"app_reset"_s),
                           i18n::trKey(u"resyncing"_s), i18n::trKey(u"resyncing"_s)}));
}

TEST(SettingsAdvanced, RefreshChoice) {
    test::StateFixture fx;
    VisScript script;
    AdvancedState page(&fx.container);
    page.setAsk(script.fn());
    EXPECT_EQ(page.refreshLabel(), i18n::trKey(u"refresh_daily"_s));

    // Three answers for three calls: a dismissed dialog, a "cancel" and the value "3". The first
    // two have to leave the daily setting as it was.
    script.answers = {std::nullopt, u"cancel"_s, u"3"_s};
    await(page.pickCatalogRefreshTask());
    await(page.pickCatalogRefreshTask());
    EXPECT_EQ(fx.container.read(state::catalogRefreshProvider).state(), state::CatalogRefresh::Daily);
    ASSERT_EQ(script.asked.size(), 2u);
    // The choices are named by their stored numbers as text. Daily is "1", so the dialog opens on
    // the setting in force.
    EXPECT_EQ(script.asked[0].focusValue, u"1"_s) << "the current choice has the focus";
    EXPECT_EQ(script.asked[0].choices.size(), 5u);

    await(page.pickCatalogRefreshTask());
    EXPECT_EQ(fx.container.read(state::catalogRefreshProvider).state(), state::CatalogRefresh::Weekly);
    // The answer arrives as the text "3" and is stored as the number 3, which stands for weekly.
    EXPECT_EQ(fx.container.read(state::preferencesProvider)->value(u"catalog_refresh_interval"_s)->toInt(), 3);
    EXPECT_EQ(page.refreshLabel(), i18n::trKey(u"refresh_weekly"_s));
}
