// The maintainer on a fake clock: the order of sweeps, the resume after a pause, refused lines,
// the reopen after un-hiding, the one-time repair and the follow-ups.
#include "state/search/SearchIndexMaintainer.h"

#include "data/search/SearchIndexReadiness.h"
#include "data/search/SearchSummary.h"
#include "fakes/FakeContentRepository.h"
#include "support/Async.h"
#include "support/FakeClock.h"

#include <gtest/gtest.h>

using namespace tarvo;
using namespace tarvo::search;
using namespace tarvo::state;
using namespace tarvo::test;
using namespace Qt::Literals::StringLiterals;

namespace {

// A catalogue whose provider pauses background work at the first list asked for.
class PausingRepository : public FakeContentRepository {
public:
    std::optional<qint64> pausedAtMs; // the first pause
    QCoro::Task<QList<LiveChannel>> liveStreams(ListOptions) override {
        // Keeps only the first time, because the sweep asks again in its retry pass and the resume
        // is measured from the first pause.
        if (!pausedAtMs) pausedAtMs = Clock::instance().monotonicMs();
        return pausedList();
    }
    static QCoro::Task<QList<LiveChannel>> pausedList() {
        throw ProviderPausedException::of(GuardBlock::slowDown);
        // Never reached, but the co_return makes this a coroutine: the exception is then kept in
        // the task and thrown where it is awaited, not straight out of the liveStreams call.
        co_return QList<LiveChannel>{};
    }
};

// Being a coroutine, it delivers a refusal as an exception from the awaited task. An id with no
// entry in repos yields a null repository, which is what most tests run on; their sweeps still
// finish.
QCoro::Task<std::shared_ptr<ContentRepository>> answer(bool refuse, std::shared_ptr<ContentRepository> repo) {
    if (refuse) throw XtreamException(XtreamErrorKind::refused, u"line refused"_s);
    co_return repo;
}

class MaintainerTest : public ::testing::Test {
protected:
    void SetUp() override {
        db::AppDatabase::Options o;
        o.path = u":memory:"_s;
        m_db = std::make_shared<db::AppDatabase>(std::move(o));
        // Opened now: a sweep that keeps the database past the test finds it idle, not still
        // creating its tables while the process exits.
        (void)await(m_db->getSettings());
        m_prefs = Preferences::inMemory();
    }
    // The hooks capture the fixture and read its members on each call, so a test can change
    // logins, hidden or refusing after the maintainer is made. The maintainer must not outlive the
    // fixture, which also owns the preferences behind the raw pointer.
    std::unique_ptr<SearchIndexMaintainer> make() {
        MaintainerHooks h;
        h.database = [this] { return m_db; };
        h.repository = [this](QString id, std::optional<qint64>) {
            // Noted before the answer is chosen, so refused requests are counted as well.
            asked.append(id);
            askedAtMs.append(Clock::instance().monotonicMs());
            return answer(refusing.contains(id), repos.value(id));
        };
        h.hidden = [this](const QString& id) { return hidden.value(id); };
        h.loginFingerprint = [this](const QString& id) { return logins.value(id); };
        h.syncFollowUp = [this] { ++syncs; };
        h.favouritesRepair = [this] { ++repairs; };
        h.preferences = m_prefs.get();
        return std::make_unique<SearchIndexMaintainer>(std::move(h));
    }
    // Advances the fake clock in steps of `stepMs` for `totalMs`, letting the database answer.
    void pass(qint64 totalMs, qint64 stepMs = 500) {
        // The loop is settled before each step, so that work begun by the last step can set its
        // timers before the clock moves again. The last step is cut to fit: 1,200 ms in steps of
        // 500 goes 500, 500, 200. A total of 0 only settles.
        for (qint64 t = 0; t < totalMs; t += stepMs) {
            settleLoop();
            m_clock->advance(std::min(stepMs, totalMs - t));
        }
        settleLoop();
    }
    static void settleLoop() {
        for (int i = 0; i < 20; ++i) QCoreApplication::processEvents(QEventLoop::AllEvents, 2);
    }
    // Runs the event loop (the database answers in real time) until `done`, moving the fake
    // clock on by 100 ms a turn only where the flow waits on it.
    bool until(const std::function<bool()>& done, bool moveClock) {
        // Real time, not the fake clock: a flow that is stuck ends here with false after 10 s even
        // when nothing moves the fake clock.
        QDeadlineTimer deadline(10'000);
        while (!done()) {
            if (deadline.hasExpired()) return false;
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            if (moveClock) m_clock->advance(100);
        }
        return true;
    }
    // Waits for the end of one given sweep; the finish of a sweep that was replaced does not
    // count. Call it right after the change that starts the sweep, with no event loop turn
    // between, since a signal sent before the connect is missed.
    void sweepTo(SearchIndexMaintainer& m, int generation, bool moveClock = false) {
        bool done = false;
        auto c = QObject::connect(&m, &SearchIndexMaintainer::sweepFinished,
                                  [&](int g) { done = done || g == generation; });
        const bool finished = until([&] { return done; }, moveClock);
        // The slot holds references to locals of this call, so it must be gone before the return,
        // also when the wait failed.
        QObject::disconnect(c);
        ASSERT_TRUE(finished) << "sweep " << generation << " did not finish";
    }
    std::optional<QString> record(const QString& key) { return await(readRecord(*m_db, key, kAnyAgeSecs)); }
    // Writes by hand what a sweep takes for a finished index: a row, the built record, the current
    // version and the full mark. Without the version record searchIndexReady says no, even though
    // the row and built record alone make the state ready.
    void markReady(const QString& id) {
        await(m_db->searchIndexInsert({{id, kFilmKind, u"1"_s, u"a"_s, u"{}"_s}}));
        await(m_db->putCache(builtKey(id), u"1"_s));
        await(m_db->putCache(verKey(id), kIndexVersion));
        await(m_db->putCache(fullKey(id), u"1"_s));
    }

    // Declared first, so the fake clock is in place before the database and preferences exist and
    // is removed after them.
    ScopedFakeClock m_clock;
    std::shared_ptr<db::AppDatabase> m_db;
    std::unique_ptr<Preferences> m_prefs;
    QStringList asked;
    QList<qint64> askedAtMs;
    QSet<QString> refusing;
    QHash<QString, std::shared_ptr<ContentRepository>> repos;
    QHash<QString, HiddenFolders> hidden;
    QHash<QString, QString> logins;
    int syncs{0};
    int repairs{0};
};

TEST_F(MaintainerTest, SweepsTheActivePlaylistFirstAndRestartsOnlyOnAChange) {
    auto m = make();
    m->setPlaylists({}, std::nullopt);
    // Longer than the 185 s within which both follow-ups run further down, so a follow-up started
    // without playlists would show up here.
    pass(200'000, 5'000);
    EXPECT_EQ(m->generation(), 0);
    EXPECT_EQ(syncs + repairs, 0) << "no playlists: no follow-ups";

    m->setPlaylists({u"A"_s, u"B"_s, u"C"_s}, u"B"_s);
    sweepTo(*m, 1);
    EXPECT_EQ(asked, (QStringList{u"B"_s, u"A"_s, u"C"_s}));
    m->setPlaylists({u"A"_s, u"B"_s, u"C"_s}, u"B"_s);
    EXPECT_EQ(m->generation(), 1) << "the same ids and active playlist start nothing";

    // 20 s in, the active playlist changes: a new sweep in the new order, follow-ups again.
    pass(20'000);
    asked.clear();
    m->setPlaylists({u"A"_s, u"B"_s, u"C"_s}, u"C"_s);
    sweepTo(*m, 2);
    EXPECT_EQ(asked, (QStringList{u"C"_s, u"A"_s, u"B"_s}));
    // 50 s after the first start but 30 s after the second: a surviving 40 s timer of the first
    // start would have counted by now. The next 15 s bring the second start to 45 s, past its own
    // 40 s.
    pass(30'000);
    EXPECT_EQ(syncs, 0) << "the first start's 40 s follow-up was replaced";
    pass(15'000);
    EXPECT_EQ(syncs, 1);
    // Now 185 s after the second start and 205 s after the first, and the repair has run once, not
    // once for each start.
    pass(140'000, 5'000);
    EXPECT_EQ(repairs, 1);
}

TEST_F(MaintainerTest, APausedBuildResumesAfterTheGuardsWaitPlus30sAtLeast60s) {
    auto pausing = std::make_shared<PausingRepository>();
    repos.insert(u"A"_s, pausing);
    auto m = make();
    m->setPlaylists({u"A"_s}, u"A"_s);
    // The clock moves 100 ms a turn while the 8 s settle passes: the resume is scheduled
    // within a turn or two of the pause.
    ASSERT_TRUE(until([&] { return m->resumeDueMs().has_value(); }, true));
    ASSERT_TRUE(pausing->pausedAtMs.has_value());
    const qint64 due = *m->resumeDueMs();
    // The fake repository's guard names no wait, so the floor of 60 s applies.
    EXPECT_GE(due - *pausing->pausedAtMs, 60'000);
    // The 500 ms of slack are five turns of the fake clock between the pause and the moment the
    // resume is scheduled.
    EXPECT_LT(due - *pausing->pausedAtMs, 60'500);
    const qsizetype before = asked.size();
    // Stops 100 ms short of the due time; the 200 ms below then cross it by 100 ms.
    pass(due - m_clock->monotonicMs() - 100, 250);
    EXPECT_EQ(m->generation(), 1) << "no new sweep before the due time (the retry pass's pause leaves it)";
    EXPECT_EQ(m->resumeDueMs(), due);
    pass(200, 100);
    EXPECT_EQ(m->generation(), 2);
    EXPECT_TRUE(until([&] { return asked.size() > before; }, false)) << "the resume sweeps the playlist again";
}

TEST_F(MaintainerTest, ResumeDelaysAndTheEarliestPendingResumeWins) {
    auto m = make();
    m->resumeIndexAfter(10'000);
    EXPECT_FALSE(m->resumeDueMs().has_value()) << "no maintainer running: no resume";
    m->setPlaylists({u"A"_s}, std::nullopt);
    struct Step {
        qint64 waitMs;
        qint64 expectedDueIn; // from the start of the test
    };
    const qint64 t0 = m_clock->monotonicMs();
    // The delay is the wait plus 30 s, at least 60 s, and a later time never replaces an earlier
    // one. 300 s gives 330 s; 600 s would give 630 s, so 330 s stays; 10 s gives 40 s, raised to
    // 60 s, which is earlier and wins.
    const Step steps[] = {{300'000, 330'000}, {600'000, 330'000}, {10'000, 60'000}};
    for (const Step& s : steps) {
        SCOPED_TRACE(s.waitMs);
        m->resumeIndexAfter(s.waitMs);
        ASSERT_TRUE(m->resumeDueMs().has_value());
        EXPECT_EQ(*m->resumeDueMs() - t0, s.expectedDueIn);
    }
}

// A refused line is asked again once its login changes or its back-off has run out.
TEST_F(MaintainerTest, ARefusedLineIsTriedAgainAfterANewLoginOrTheBackOff) {
    struct Case {
        const char* name;
        bool newLogin;
        qint64 waitMs;
        bool askedAgain;
    };
    const Case cases[] = {{"same login at once", false, 0, false},
                          {"new login", true, 0, true},
                          {"same login after the back-off", false, SearchIndexMaintainer::kRefusedBackoffMs, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The refusal is remembered by the maintainer, so each case needs a new one: A must be
        // asked in the first sweep even though an earlier case was refused with the same login.
        auto m = make();
        logins[u"A"_s] = u"login-1"_s;
        refusing = {u"A"_s};
        m->setPlaylists({u"A"_s, u"B"_s}, u"A"_s);
        sweepTo(*m, 1);
        // One request only: a refused line is not asked again within the same sweep.
        ASSERT_EQ(asked.count(u"A"_s), 1);
        if (c.newLogin) logins[u"A"_s] = u"login-2"_s;
        pass(c.waitMs, 60'000);
        // The active playlist moves to B only to start a second sweep, as an unchanged list would
        // start none.
        m->setPlaylists({u"A"_s, u"B"_s}, u"B"_s);
        sweepTo(*m, 2);
        EXPECT_EQ(asked.count(u"A"_s), c.askedAgain ? 2 : 1);
        asked.clear();
    }
}

TEST_F(MaintainerTest, ShowingALeftOutCategoryAgainReopensTheIndexAndBuildsIt) {
    // Marks the one-time repair as done; otherwise the first sweep would clear the index that
    // markReady sets up.
    m_prefs->setValue(SearchIndexMaintainer::kRepairPref, true);
    markReady(u"A"_s);
    // Records that the index was built without category 105, which is what hiddenChanged has to
    // compare with the folders hidden now.
    await(m_db->putCache(leftOutKey(kFilmKind, u"A"_s), u"[\"105\"]"_s));
    hidden[u"A"_s].movie = {u"105"_s};
    auto m = make();
    m->setPlaylists({u"A"_s}, u"A"_s);
    sweepTo(*m, 1);
    EXPECT_TRUE(asked.isEmpty()) << "a ready index is passed over";
    m->hiddenChanged();
    pass(2'000);
    EXPECT_TRUE(asked.isEmpty()) << "still hidden: nothing reopens";

    hidden[u"A"_s].movie.clear();
    bool ensured = false;
    QObject::connect(m.get(), &SearchIndexMaintainer::ensureFinished, [&] { ensured = true; });
    m->hiddenChanged();
    ASSERT_TRUE(until([&] { return ensured; }, false));
    // The version record is emptied, not removed, so the read gives an empty text and not nullopt.
    // With no repository in repos nothing refills the index, and the reopened state can still be
    // read here.
    EXPECT_EQ(record(verKey(u"A"_s)), QString());
    EXPECT_EQ(record(fullKey(u"A"_s)), u"0"_s);
    EXPECT_EQ(asked, QStringList{u"A"_s}) << "the on-demand build asks for the catalogue at once";
    EXPECT_FALSE(await(searchIndexReady(*m_db, u"A"_s)));
}

TEST_F(MaintainerTest, TheRepairClearsEveryIndexOnceAndNeverAgain) {
    for (const QString& id : {u"A"_s, u"B"_s}) {
        markReady(id);
        await(m_db->putCache(doneKey(id, kFilmKind), u"[\"101\"]"_s));
    }
    auto m = make();
    m->setPlaylists({u"A"_s, u"B"_s}, u"A"_s);
    sweepTo(*m, 1);
    for (const QString& id : {u"A"_s, u"B"_s}) {
        SCOPED_TRACE(id.toStdString());
        // The repair goes before the build in the sweep. No repository is set for these ids, so
        // the cleared rows and records are not written over.
        EXPECT_FALSE(await(searchIndexHasRows(*m_db, id)));
        EXPECT_EQ(record(doneKey(id, kFilmKind)), u"[]"_s);
        EXPECT_EQ(record(fullKey(id)), u"0"_s);
        EXPECT_EQ(record(verKey(id)), QString());
    }
    EXPECT_EQ(asked, (QStringList{u"A"_s, u"B"_s})) << "the same sweep rebuilds them";
    EXPECT_TRUE(m_prefs->value(SearchIndexMaintainer::kRepairPref).value_or(QJsonValue()).toBool());

    // Fills the index again by hand: with the preference now set, the second sweep must leave this
    // row alone.
    markReady(u"A"_s);
    m->setPlaylists({u"A"_s, u"B"_s}, u"B"_s);
    sweepTo(*m, 2);
    EXPECT_TRUE(await(searchIndexHasRows(*m_db, u"A"_s))) << "the second sweep repairs nothing";
}

TEST(CatalogueIndexStates, FollowRowsAndTheBuiltRecordsAge) {
    ScopedFakeClock clock;
    db::AppDatabase::Options o;
    o.path = u":memory:"_s;
    db::AppDatabase database(std::move(o));
    const QString id = u"P"_s;
    // The state grows step by step: no row is absent, a row without a built record is building,
    // both together are ready.
    EXPECT_EQ(await(catalogueIndexState(database, id)), CatalogueIndexState::absent);
    await(database.searchIndexInsert({{id, kLiveKind, u"1"_s, u"a"_s, u"{}"_s}}));
    EXPECT_EQ(await(catalogueIndexState(database, id)), CatalogueIndexState::building);
    await(database.putCache(builtKey(id), u"1"_s));
    EXPECT_EQ(await(catalogueIndexState(database, id)), CatalogueIndexState::ready);
    EXPECT_FALSE(await(searchIndexReady(database, id))) << "no version record";
    // One second past the limit, in milliseconds. The built record's age follows the fake clock,
    // so no real waiting is needed.
    clock->advance(kFreshSecs * 1000 + 1'000);
    EXPECT_EQ(await(catalogueIndexState(database, id)), CatalogueIndexState::stale);
}

} // namespace
