/*
 * Drives a category counter against a scripted provider and a database file in a temporary folder.
 * Stepping asks the provider for counts, saveIfDue() stores progress at intervals, and flush()
 * stores what is left. Opening another counter for the same mode and playlist picks up those
 * records, which is how the tests act out restarts, parallel sweeps and switches of mode. Retry
 * pauses and rest times pass on the fake clock. The last test decodes stored JSON directly,
 * without a counter or database.
 */
#include "data/repositories/CategoryCounter.h"

#include "data/database/AppDatabase.h"
#include "data/sources/XtreamTypes.h"
#include "support/Async.h"
#include "support/FakeClock.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <stdexcept>

using namespace tarvo;
using namespace tarvo::test;
using namespace Qt::StringLiterals;

namespace {

QList<Category> categories(int n) {
    QList<Category> out;
    for (int i = 0; i < n; ++i) out.append(Category(QString::number(i), u"Category "_s + QString::number(i)));
    return out;
}

// A provider with 10 + id titles per category, scripted to fail or pause on chosen ids.
struct FakeCounts {
    // An id in failing gives an ordinary error, which the counter retries; pauseOn gives a
    // provider pause, which ends the sweep.
    QSet<QString> failing;
    QString pauseOn;
    int requests{0};
    QStringList order;
    // The returned function keeps a pointer to this object, so the provider must outlive every
    // counter built with it. In the fixture it does, as counters are locals of the test body.
    CategoryCounter::CountFn fn() {
        return [this](Category c) -> QCoro::Task<qint64> {
            // Recorded before the throws, so refused and failed asks show up in requests and order
            // too.
            ++requests;
            order << c.categoryId();
            if (c.categoryId() == pauseOn) throw ProviderPausedException::of(GuardBlock::breakerOpen);
            if (failing.contains(c.categoryId())) throw std::runtime_error("provider down");
            co_return 10 + c.categoryId().toLongLong();
        };
    }
};

class CategoryCounterTest : public ::testing::Test {
protected:
    // Declaration order matters: openDatabase() runs as an initialiser and reads dir, which must
    // exist by then. Destruction goes in reverse, releasing the database before its folder is
    // removed.
    ScopedFakeClock clock;
    QTemporaryDir dir;
    std::unique_ptr<db::AppDatabase> database = openDatabase();
    FakeCounts provider;

    // The path is the same each time, so a second call sees what was stored through the first.
    std::unique_ptr<db::AppDatabase> openDatabase() {
        db::AppDatabase::Options o;
        o.path = dir.filePath(u"tarvotv.sqlite"_s);
        return std::make_unique<db::AppDatabase>(std::move(o));
    }

    // Kind and playlist are fixed to the values that progress() and finished() build their keys
    // from.
    std::unique_ptr<CategoryCounter> open(const QList<Category>& list, AdultVisibility mode = AdultVisibility::hidden,
                                          QSet<QString> hidden = {}) {
        return await(CategoryCounter::open(
            list, provider.fn(), *database, [] { return false; }, u"movie"_s, std::move(hidden), mode, u"p1"_s));
    }

    // One step; the pause before the retries passes on the fake clock.
    bool step(CategoryCounter& counter) {
        std::optional<bool> result;
        // The lambda is a named local because its coroutine reads the captures through the lambda
        // object, which must still exist when counter.next() resumes.
        auto run = [&]() -> QCoro::Task<> { result = co_await counter.next(); };
        QCoro::Task<> running = run();
        while (!waitUntil([&] { return result.has_value(); }, 50)) clock->advance(kCountRetryPauseMs);
        return *result;
    }

    // Steps until the counter stops, saving when due like the statistics do.
    int runAll(CategoryCounter& counter) {
        // The last step, which returns false, is not counted, so the result is the number of steps
        // that did work.
        int steps = 0;
        while (step(counter)) {
            ++steps;
            (void)await(counter.saveIfDue());
        }
        return steps;
    }

    // A missing row and an emptied one both read as "no record", since the counter blanks its
    // progress record when the finished one is stored.
    std::optional<QJsonObject> record(const QString& key) {
        const auto text = await(database->getCache(key, std::chrono::hours(24 * 3)));
        if (!text || text->isEmpty()) return std::nullopt;
        return QJsonDocument::fromJson(text->toUtf8()).object();
    }
    std::optional<QJsonObject> progress(const QString& mode = u"hidden"_s) {
        return record(countProgressKey(u"movie"_s, mode, u"p1"_s));
    }
    std::optional<QJsonObject> finished(const QString& mode = u"hidden"_s) {
        return record(countStatsKey(u"movie"_s, mode, u"p1"_s));
    }
};

} // namespace

TEST_F(CategoryCounterTest, SavesEveryTwentyCountsAndTheFinishedRecordAtTheFlush) {
    auto counter = open(categories(45));
    // The size is read right after each save, so the map shows both when a save fell due and how
    // much it held. The last five counts do not fill another interval and wait for the flush.
    std::map<int, qint64> savedAt; // steps -> progress "by" size after the due save
    for (int i = 1; step(*counter); ++i) {
        if (await(counter->saveIfDue())) savedAt[i] = progress()->value(u"by"_s).toObject().size();
    }
    EXPECT_EQ(savedAt, (std::map<int, qint64>{{20, 20}, {40, 40}}));
    EXPECT_FALSE(finished());
    await(counter->flush());
    ASSERT_TRUE(finished());
    // Each of the 45 categories gives 10 plus its id: 450 + 990 = 1440.
    EXPECT_EQ(finished()->value(u"total"_s).toInteger(), 45 * 10 + 44 * 45 / 2);
    EXPECT_EQ(finished()->value(u"complete"_s), QJsonValue(true));
    EXPECT_FALSE(progress()) << "the progress record is emptied";
    EXPECT_EQ(provider.requests, 45);
}

TEST_F(CategoryCounterTest, AKilledSweepResumesWhereItsLastSaveStopped) {
    {
        auto counter = open(categories(30));
        for (int i = 0; i < 25; ++i) {
            ASSERT_TRUE(step(*counter));
            (void)await(counter->saveIfDue());
        }
        // Dropped without a flush: counts 21..25 are lost, the first 20 are on disk.
    }
    // The first counter went with its scope, so it no longer refers to the database replaced here.
    // The new one opens on the same file before the old one is released.
    database = openDatabase(); // the app restarts
    provider.order.clear();
    auto counter = open(categories(30));
    EXPECT_TRUE(counter->resumed());
    EXPECT_EQ(counter->attempted(), 20);
    EXPECT_EQ(runAll(*counter), 10);
    EXPECT_EQ(provider.order.first(), u"20"_s);
    EXPECT_TRUE(counter->complete());
    await(counter->flush());
    EXPECT_EQ(finished()->value(u"by"_s).toObject().size(), 30);

    auto again = open(categories(30));
    EXPECT_TRUE(again->complete());
    EXPECT_FALSE(again->hasWork());
}

TEST_F(CategoryCounterTest, TwoCountersOfOnePlaylistMergeTheirProgress) {
    const QList<Category> all = categories(40);
    // Both lists hold the same 40 categories and differ only in order. Twenty steps each therefore
    // cover 0 to 19 and 20 to 39 without overlap, which is why 40 requests are enough.
    auto first = open(all.mid(0, 20) + all.mid(20));
    auto second = open(all.mid(20) + all.mid(0, 20)); // the other sweep starts at the other end
    for (int i = 0; i < 20; ++i) ASSERT_TRUE(step(*first));
    for (int i = 0; i < 20; ++i) ASSERT_TRUE(step(*second));
    // The order of the saves matters: the first stores its 20 counts, then the second reads them
    // in during its own save and so has all 40.
    ASSERT_TRUE(await(first->saveIfDue()));
    ASSERT_TRUE(await(second->saveIfDue()));
    EXPECT_TRUE(second->complete()) << "the second took in what the first stored";
    ASSERT_TRUE(finished());
    EXPECT_EQ(finished()->value(u"by"_s).toObject().size(), 40);
    EXPECT_EQ(provider.requests, 40);
}

TEST_F(CategoryCounterTest, APausedProviderStopsTheSweepOnTheRefusedCategory) {
    provider.pauseOn = u"5"_s;
    auto counter = open(categories(10));
    // Categories 0 to 4 succeed, and the refusal on 5 makes that step return false. Category 5
    // does not count as attempted, so the next sweep begins with it instead of passing over it.
    EXPECT_EQ(runAll(*counter), 5);
    EXPECT_TRUE(counter->paused());
    EXPECT_EQ(counter->attempted(), 5);
    EXPECT_FALSE(step(*counter)) << "counts no more";
    await(counter->flush());

    provider.pauseOn.clear();
    provider.order.clear();
    auto resumed = open(categories(10));
    EXPECT_EQ(runAll(*resumed), 5);
    EXPECT_EQ(provider.order.first(), u"5"_s);
    EXPECT_TRUE(resumed->complete());
}

TEST_F(CategoryCounterTest, AFailureIsRetriedOnceThenRestsForADay) {
    provider.failing = {u"1"_s};
    auto counter = open(categories(3));
    EXPECT_EQ(runAll(*counter), 4) << "three attempts and one retry after the pause";
    // The retry waits until the rest of the list has been asked: 1 fails, 2 follows, and only then
    // is 1 asked again.
    EXPECT_EQ(provider.order, (QStringList{u"0"_s, u"1"_s, u"2"_s, u"1"_s}));
    EXPECT_FALSE(counter->complete());
    await(counter->flush());
    EXPECT_FALSE(finished());
    EXPECT_EQ(progress()->value(u"failed"_s).toArray().size(), 1);
    EXPECT_EQ(progress()->value(u"skip"_s).toObject().size(), 1);

    provider.order.clear();
    // No time has been added since the failure beyond the retry pause, so category 1 still rests
    // and no request goes out, although it has no count.
    auto resting = open(categories(3));
    EXPECT_FALSE(resting->hasWork());
    EXPECT_FALSE(step(*resting));
    EXPECT_TRUE(provider.order.isEmpty());

    // One millisecond past the rest time makes category 1 eligible again. The longer list also
    // brings in category 3, so two steps remain.
    clock->advance(kCountRestMs + 1);
    provider.failing.clear();
    auto later = open(categories(4));
    EXPECT_EQ(runAll(*later), 2);
    EXPECT_EQ(provider.order, (QStringList{u"3"_s, u"1"_s})) << "a category that failed before goes last";
    EXPECT_TRUE(later->complete());
}

TEST_F(CategoryCounterTest, EachAdultModeKeepsItsOwnResult) {
    auto hidden = open(categories(3));
    runAll(*hidden);
    await(hidden->flush());
    // Three and five categories give the two records different sizes, so one mode overwriting the
    // other would show.
    auto visible = open(categories(5), AdultVisibility::visible);
    runAll(*visible);
    await(visible->flush());
    EXPECT_EQ(finished(u"hidden"_s)->value(u"by"_s).toObject().size(), 3);
    EXPECT_EQ(finished(u"visible"_s)->value(u"by"_s).toObject().size(), 5);

    provider.requests = 0;
    auto back = open(categories(3));
    EXPECT_TRUE(back->complete()) << "switching back finds its own result";
    EXPECT_EQ(provider.requests, 0);
}

TEST_F(CategoryCounterTest, EmptyListsAndDuplicateIds) {
    // A list with nothing to count is complete from the start, and the flush still stores a
    // finished record, so an empty catalogue differs from one not yet counted.
    auto none = open({});
    EXPECT_TRUE(none->complete());
    EXPECT_FALSE(step(*none));
    await(none->flush());
    ASSERT_TRUE(finished());
    EXPECT_EQ(finished()->value(u"total"_s).toInteger(), 0);
    EXPECT_TRUE(finished()->value(u"by"_s).toObject().isEmpty());

    (void)await(database->putCache(countStatsKey(u"movie"_s, u"hidden"_s, u"p1"_s), QString()));
    // The finished record was blanked just above, so the result for the empty list is not picked
    // up here. The repeated id is asked once and added once: 10 + 7 = 17.
    const Category twice(u"7"_s, u"Seven"_s);
    auto dup = open({twice, twice});
    EXPECT_EQ(runAll(*dup), 1);
    EXPECT_EQ(dup->total(), 17);
}

TEST(CategoryCounterRecords, Decoding) {
    const qint64 now = 1'760'000'000'000;
    // One millisecond over the lifetime, which is enough to expire a record; the other stamp is
    // one second old.
    const QString old = QString::number(now - kCountRecordTtlMs - 1);
    const QString fresh = QString::number(now - 1000);
    // A finished count needs a numeric total, and is refused when complete is false or since has
    // expired. A missing or unreadable since does not refuse it. The rows with only a mode and a
    // time have the shape of progress records and lack a total.
    const struct {
        QString text;
        bool finished;
    } cases[] = {
        {u""_s, false},
        {u"[1]"_s, false},
        {uR"({"total":3,"by":{"a":3}})"_s, true},
        {uR"({"total":3,"complete":false,"by":{"a":3}})"_s, false},
        {uR"({"total":"3"})"_s, false},
        {uR"({"total":3,"since":)"_s + old + u"}"_s, false},
        {uR"({"total":3,"since":"x"})"_s, true},
        {uR"({"mode":"hidden","since":)"_s + fresh + u"}"_s, false},
        {uR"({"mode":"visible","since":)"_s + fresh + u"}"_s, false},
        {uR"({"since":)"_s + fresh + u"}"_s, false},
        {uR"({"mode":"hidden","since":)"_s + old + u"}"_s, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(decodeFinishedCount(c.text, now).has_value(), c.finished) << c.text.toStdString();
    }
    // Progress needs both the requested mode and a fresh since. Each refused record breaks one of
    // these, and one without a mode is refused, not taken as hidden.
    EXPECT_TRUE(decodePartialCount(uR"({"mode":"hidden","since":)"_s + fresh + u"}"_s, u"hidden"_s, now));
    EXPECT_FALSE(decodePartialCount(uR"({"mode":"visible","since":)"_s + fresh + u"}"_s, u"hidden"_s, now));
    EXPECT_FALSE(decodePartialCount(uR"({"since":)"_s + fresh + u"}"_s, u"hidden"_s, now));
    EXPECT_FALSE(decodePartialCount(uR"({"mode":"hidden","since":)"_s + old + u"}"_s, u"hidden"_s, now));
    // Whole numbers are kept even when stored as text, so "4" becomes 4. Other text and the
    // fraction 2.5 are dropped, not rounded, and do not spoil the remaining entries.
    const auto by = decodeCountBy(QJsonDocument::fromJson(R"({"a":3,"b":"4","c":"x","d":2.5})").object());
    EXPECT_EQ(by, (QHash<QString, qint64>{{u"a"_s, 3}, {u"b"_s, 4}}));
}
