// The catalogue read road: memory, shared requests, fresh and stale database copies, the one
// background refresh, persist caps, the provider-down memory and the list keys.
#include "data/repositories/ContentRepository.h"

#include "../sources/ProviderDriver.h"
#include "fakes/FakeXtreamPanel.h"
#include "support/Async.h"
#include "support/FakeClock.h"

#include <gtest/gtest.h>

#include <QSemaphore>
#include <QThreadPool>

#include <memory>

using namespace tarvo;
using namespace tarvo::test;
using namespace Qt::Literals::StringLiterals;

namespace {

// The lifetime read() gives a request unless a test passes another, counted on the fake clock.
// Tests store a copy at t0 and then set the clock relative to t0 + kTtl, so the age of a copy is
// exact to the millisecond.
constexpr qint64 kTtl = 60'000;

// Plays the provider behind read(). It is held by shared_ptr, so a background refresh that is
// still running keeps it alive, and a test can change the answer or the failure between two reads.
struct FakeSource {
    int calls{0};
    QList<Category> answer{Category(u"1"_s, u"News"_s)};
    std::optional<XtreamErrorKind> failWith;
    qint64 delayMs{0};
};

// The source is taken by value because a coroutine keeps its parameters in its own frame. A
// reference could dangle once the function has suspended in the sleep below.
QCoro::Task<QList<Category>> fakeFetch(std::shared_ptr<FakeSource> source, RequestContext) {
    // Counted before the wait and before a failure, so `calls` is the number of requests begun,
    // including those that throw or are still sleeping.
    ++source->calls;
    if (source->delayMs > 0) co_await sleepFor(source->delayMs);
    if (source->failWith) throw XtreamException(*source->failWith, u"provider failed"_s);
    QList<Category> answer = source->answer; // a copy: co_return may move from what it is given
    co_return answer;
}

// Joins an in-memory database, an api aimed at the fake panel and a repository with the scope
// `pl1`. Reads built by read() fetch from m_source and leave the panel alone, while the
// repository's own list operations go through the api.
class ContentRoadTest : public ::testing::Test {
protected:
    // The guard and the health record are static and outlive a fixture, so both are reset before
    // the api and the repository are built.
    void SetUp() override {
        ProviderGuard::reset();
        ProviderHealth::reset();
        db::AppDatabase::Options o;
        o.path = u":memory:"_s;
        m_db = std::make_unique<db::AppDatabase>(std::move(o));
        m_api = std::make_unique<XtreamApi>(m_panel.base(), m_panel.username(), m_panel.password());
        m_repo = std::make_unique<ContentRepository>(m_api.get(), m_db.get(), u"pl1"_s);
    }
    // The repository was built on raw pointers to the api and the database, so it goes first. The
    // static state is reset once its users are gone, which keeps a mark left by one test out of
    // the next.
    void TearDown() override {
        m_repo.reset();
        m_api.reset();
        ProviderGuard::reset();
        ProviderHealth::reset();
    }

    // Builds the request most tests share. With withJson false, toJson stays empty and nothing is
    // written to the database, so memory and request sharing can be watched alone. With revalidate
    // false it is the walk read, which takes no stale path.
    ListRead<Category> read(qint64 ttlMs = kTtl, bool revalidate = true, bool withJson = true) {
        // The lambda captures this local copy instead of `this`, so a fetch that runs late does
        // not reach into the fixture.
        auto source = m_source;
        ListRead<Category> r;
        r.fetch = [source](RequestContext ctx) { return fakeFetch(source, std::move(ctx)); };
        r.fromJson = [](json::JsonValue v) { return Category::fromJson(v); };
        if (withJson) r.toJson = [](const Category& c) { return c.toJson(); };
        r.key = u"live_categories"_s;
        r.ttlMs = ttlMs;
        r.revalidate = revalidate;
        return r;
    }
    // Moves the fake clock until the task is done, then rethrows its error or returns its value.
    // The check is an EXPECT because ASSERT needs a function that returns void. Timers such as the
    // source's delay run out here, so a test that wants a request to stay under way uses
    // getWithoutClock().
    template <typename T>
    T run(QCoro::Task<T>&& task) {
        auto out = start(std::move(task));
        EXPECT_TRUE(drive(*m_clock, [&] { return out->done; })) << "task did not finish";
        if (out->error) std::rethrow_exception(out->error);
        return *out->value;
    }
    // Waits on the event loop alone, so timers on the fake clock (a refresh under way) stay put.
    QList<Category> getWithoutClock(ListRead<Category> r) {
        auto out = start(m_repo->cachedList<Category>(std::move(r)));
        EXPECT_TRUE(waitUntil([&] { return out->done; }));
        if (out->error) std::rethrow_exception(out->error);
        return *out->value;
    }
    QList<Category> get(ListRead<Category> r) { return run(m_repo->cachedList<Category>(std::move(r))); }
    // Puts a text straight into the database under the scoped key, past the repository's memory.
    // Its age counts from the fake time of this call, which is why tests take t0 just before it.
    void store(const QString& key, const QString& payload) { run(m_db->putCache(m_repo->scopedKey(key), payload)); }
    std::optional<QString> stored(const QString& key) {
        // A write first turns its text on a worker, then the database runs it: give a pending
        // write a moment of real time before answering that nothing was stored.
        std::optional<QString> found;
        // Real time, not the fake clock. An entry that is found ends the loop at once, while a
        // test that expects nothing stored spends the whole second here.
        QDeadlineTimer deadline(1'000);
        do {
            m_clock->runUntilIdle(60'000);
            settle(20);
            // Allows an age of 3650 days, so a copy that a test has made stale is still found and
            // the answer depends on presence alone.
            found = run(m_db->getCache(m_repo->scopedKey(key), std::chrono::hours(24 * 3650)));
        } while (!found && !deadline.hasExpired());
        return found;
    }
    static QStringList names(const QList<Category>& list) {
        QStringList out;
        for (const auto& c : list) out << c.categoryName();
        return out;
    }

    // Members are destroyed in reverse order, so the clock and the panel, declared first, outlive
    // the database, the api and the repository.
    ScopedFakeClock m_clock;
    FakeXtreamPanel m_panel;
    std::unique_ptr<db::AppDatabase> m_db;
    std::unique_ptr<XtreamApi> m_api;
    std::unique_ptr<ContentRepository> m_repo;
    std::shared_ptr<FakeSource> m_source = std::make_shared<FakeSource>();
};

// Describes the second of two overlapping reads. The first one uses kTtl and revalidate true in
// each case, so a case differs from it in one setting at most.
struct CoalesceCase {
    // Becomes part of the test's name, where GoogleTest accepts only letters, digits and
    // underscores.
    const char* name;
    qint64 secondTtl;
    bool secondRevalidates;
    int expectedCalls;
};

class ContentRoadCoalescing : public ContentRoadTest, public ::testing::WithParamInterface<CoalesceCase> {};

TEST_P(ContentRoadCoalescing, EqualConcurrentReadsShareOneRequest) {
    const auto& c = GetParam();
    // Keeps the first request unfinished while the second read starts. Without the delay the
    // second could be answered from memory and would say nothing about sharing.
    m_source->delayMs = 500;
    auto first = start(m_repo->cachedList<Category>(read(kTtl, true, false)));
    auto second = start(m_repo->cachedList<Category>(read(c.secondTtl, c.secondRevalidates, false)));
    ASSERT_TRUE(drive(*m_clock, [&] { return first->done && second->done; }));
    ASSERT_FALSE(first->error);
    ASSERT_FALSE(second->error);
    EXPECT_EQ(names(*second->value), QStringList{u"News"_s});
    EXPECT_EQ(m_source->calls, c.expectedCalls);
}

// An equal key is not enough to share a request: the lifetime and the revalidate flag must match
// too. A second read with 120'000 ms instead of 60'000, or one with revalidate off, sends its own
// request, which makes two calls.
INSTANTIATE_TEST_SUITE_P(Cases, ContentRoadCoalescing,
                         ::testing::Values(CoalesceCase{"same", kTtl, true, 1},
                                           CoalesceCase{"otherLifetime", kTtl * 2, true, 2},
                                           CoalesceCase{"walk", kTtl, false, 2}),
                         [](const auto& info) { return std::string(info.param.name); });

// In memory a copy must be younger than its lifetime. At t0 + 59'999 it is served with no call; at
// t0 + 60'000 it is passed over and the provider's list comes back after one call.
TEST_F(ContentRoadTest, MemoryCopyAsOldAsItsLifetimeIsNotServed) {
    struct Case {
        qint64 offsetMs;
        int expectedCalls;
    };
    for (const Case c : {Case{-1, 0}, Case{0, 1}}) {
        SCOPED_TRACE(c.offsetMs);
        m_source->calls = 0;
        const qint64 t0 = m_clock->nowMs();
        store(u"live_categories"_s, uR"([{"category_id":"9","category_name":"Stored"}])"_s);
        EXPECT_EQ(names(get(read())), QStringList{u"Stored"_s});
        // Leaves memory as the only place that can hold the copy. The database still counts an age
        // of exactly one lifetime as fresh, so it would otherwise answer the second case and hide
        // the miss.
        run(m_db->clearCache());
        m_clock->setNowMs(t0 + kTtl + c.offsetMs);
        const auto again = get(read());
        EXPECT_EQ(m_source->calls, c.expectedCalls);
        EXPECT_EQ(names(again), c.expectedCalls == 0 ? QStringList{u"Stored"_s} : QStringList{u"News"_s});
        // A new repository starts with an empty memory, and the database is cleared as well, so
        // the next case begins without a copy. The clock is not set back; t0 is read again for
        // each case.
        m_repo = std::make_unique<ContentRepository>(m_api.get(), m_db.get(), u"pl1"_s);
        run(m_db->clearCache());
    }
}

// The database includes the boundary that memory excludes: at an age of exactly 60'000 ms the
// stored copy is still fresh, so it is served and no refresh follows.
TEST_F(ContentRoadTest, DatabaseCopyExactlyAsOldAsItsLifetimeIsFresh) {
    const qint64 t0 = m_clock->nowMs();
    store(u"live_categories"_s, uR"([{"category_id":"9","category_name":"Stored"}])"_s);
    m_clock->setNowMs(t0 + kTtl);
    EXPECT_EQ(names(get(read())), QStringList{u"Stored"_s});
    // Gives a refresh started by mistake the time to run. Without this, zero calls could just mean
    // that it had not begun yet.
    m_clock->runUntilIdle(60'000);
    settle(20);
    EXPECT_EQ(m_source->calls, 0);
}

// The copy is 61'000 ms old against a lifetime of 60'000. Both reads leave the fake clock alone,
// so the refresh stays in its 5'000 ms sleep while the second read is answered.
TEST_F(ContentRoadTest, StaleCopyIsAnsweredWithExactlyOneBackgroundRefresh) {
    const qint64 t0 = m_clock->nowMs();
    store(u"live_categories"_s, uR"([{"category_id":"9","category_name":"Stored"}])"_s);
    m_clock->setNowMs(t0 + kTtl + 1'000);
    m_source->delayMs = 5'000;
    // The counter is static and may already have moved in earlier tests, so only its change is
    // compared.
    const int before = ContentRepository::revalidated().value();

    EXPECT_EQ(names(getWithoutClock(read())), QStringList{u"Stored"_s});
    // A second read while the refresh runs serves the stale copy again and starts nothing new.
    EXPECT_EQ(names(getWithoutClock(read())), QStringList{u"Stored"_s});
    // The fake clock moves from here on: the sleep of the refresh runs out, and its end raises the
    // counter by one.
    ASSERT_TRUE(drive(*m_clock, [&] { return ContentRepository::revalidated().value() > before; }));
    EXPECT_EQ(m_source->calls, 1);
    EXPECT_EQ(ContentRepository::revalidated().value(), before + 1);

    // The refreshed list now answers from memory.
    EXPECT_EQ(names(get(read())), QStringList{u"News"_s});
    EXPECT_EQ(m_source->calls, 1);
    EXPECT_TRUE(stored(u"live_categories"_s)->contains(u"News"_s));
}

// 51 is the first count above the limit of fifty. The stale copy is still answered; only the
// refresh behind it is left out.
TEST_F(ContentRoadTest, NoRefreshWhileMoreThanFiftyBackgroundJobsWait) {
    const qint64 t0 = m_clock->nowMs();
    store(u"live_categories"_s, uR"([{"category_id":"9","category_name":"Stored"}])"_s);
    m_clock->setNowMs(t0 + kTtl + 1'000);
    m_api->hostGuard()->budget().addQueued(51);
    EXPECT_EQ(names(get(read())), QStringList{u"Stored"_s});
    // The count goes back to its old value before the idle run, so a refresh that had merely been
    // put off could now start and would be counted. None does: a skipped refresh is dropped, not
    // queued.
    m_api->hostGuard()->budget().addQueued(-51);
    m_clock->runUntilIdle(60'000);
    settle(20);
    EXPECT_EQ(m_source->calls, 0);
    // A skipped refresh must not leave its key in the set of refreshes under way.
    EXPECT_FALSE(m_api->hostGuard()->revalidating().contains(m_repo->scopedKey(u"live_categories"_s)));
}

TEST_F(ContentRoadTest, EmptyAnswerIsNeitherRememberedNorWrittenButMarksTheScopeUp) {
    m_source->answer = {};
    // Marked down first, so the check after the read proves that an empty list still counts as an
    // answer from a working provider.
    ProviderHealth::markDown(u"pl1"_s);
    EXPECT_TRUE(get(read()).isEmpty());
    EXPECT_FALSE(ProviderHealth::isDown(u"pl1"_s));
    EXPECT_FALSE(stored(u"live_categories"_s).has_value());
    // Neither memory nor database holds the empty list, so this read asks again and brings the
    // count to two.
    EXPECT_TRUE(get(read()).isEmpty());
    EXPECT_EQ(m_source->calls, 2);
}

// The cap itself is still allowed: a list of exactly kMaxChannelsPersisted is written, one channel
// more is not. Both sizes are returned in full and remembered in memory.
TEST_F(ContentRoadTest, ChannelListsAboveTheCapAreAnsweredButNotWritten) {
    for (const qint64 size : {ContentRepository::kMaxChannelsPersisted, ContentRepository::kMaxChannelsPersisted + 1}) {
        SCOPED_TRACE(size);
        run(m_db->clearCache());
        // Both rounds use the same key, so the memory goes with the old repository and the
        // database is cleared before it.
        m_repo = std::make_unique<ContentRepository>(m_api.get(), m_db.get(), u"pl1"_s);
        auto calls = std::make_shared<int>(0);
        ListRead<LiveChannel> r;
        // A lambda coroutine keeps its captures in the closure, not in the coroutine frame. This
        // body has no co_await, so it is done with them before the call returns; with one added,
        // they would have to be copied into parameters or locals first, as fakeFetch does through
        // its parameters.
        r.fetch = [size, calls](RequestContext) -> QCoro::Task<QList<LiveChannel>> {
            ++*calls;
            QList<LiveChannel> list;
            list.reserve(size);
            for (qint64 i = 0; i < size; ++i) list.append(LiveChannel(QString::number(i), u"Channel"_s));
            co_return list;
        };
        r.fromJson = [](json::JsonValue v) { return LiveChannel::fromJson(v); };
        r.toJson = [](const LiveChannel& c) { return forms::channelJson(c); };
        r.key = u"live_streams:all"_s;
        r.ttlMs = kTtl;
        r.maxPersist = ContentRepository::kMaxChannelsPersisted;
        EXPECT_EQ(run(m_repo->cachedList<LiveChannel>(r)).size(), size);
        EXPECT_EQ(stored(u"live_streams:all"_s).has_value(), size <= ContentRepository::kMaxChannelsPersisted);
        // Remembered either way: the second read sends nothing.
        EXPECT_EQ(run(m_repo->cachedList<LiveChannel>(r)).size(), size);
        EXPECT_EQ(*calls, 1);
    }
}

TEST_F(ContentRoadTest, ProviderFailureFallsBackToAStoredCopyOfAnyAge) {
    const qint64 t0 = m_clock->nowMs();
    store(u"live_categories"_s, uR"([{"category_id":"9","category_name":"Old"}])"_s);
    // 400 days are 34'560'000'000 ms, more than a 32-bit int holds, so the LL on the first factor
    // makes the whole product 64-bit.
    m_clock->setNowMs(t0 + 400LL * 24 * 3600 * 1000);
    m_source->failWith = XtreamErrorKind::network;
    // A walk read takes no stale path, so it reaches the provider and falls back after it failed.
    EXPECT_EQ(names(get(read(kTtl, false))), QStringList{u"Old"_s});
    EXPECT_EQ(m_source->calls, 1);
}

// Uses start() and driveTo() instead of get(), which would rethrow the error before it could be
// examined. With no stored copy to fall back on, the provider's error reaches the caller unchanged
// in kind.
TEST_F(ContentRoadTest, ProviderDownWithoutCopyReachesTheCallerAndCountsFor120Seconds) {
    m_source->failWith = XtreamErrorKind::providerDown;
    const int revision = ProviderHealth::revision().value();
    auto out = start(m_repo->cachedList<Category>(read()));
    driveTo(*m_clock, out);
    EXPECT_EQ(thrown(out->error).kind, XtreamErrorKind::providerDown);
    EXPECT_EQ(ProviderHealth::revision().value(), revision + 1);
    const qint64 downAt = m_clock->monotonicMs();
    ASSERT_TRUE(ProviderHealth::isDown(u"pl1"_s));
    // Lands exactly on downAt + kDownForMs, which still counts as down. One millisecond later the
    // scope is up again.
    m_clock->advance(downAt + ProviderHealth::kDownForMs - m_clock->monotonicMs());
    EXPECT_TRUE(ProviderHealth::isDown(u"pl1"_s));
    m_clock->advance(1);
    EXPECT_FALSE(ProviderHealth::isDown(u"pl1"_s));
    // The mark runs out by time alone and does not move the revision, so code that watches only
    // the revision is not told when a provider counts as up again this way.
    EXPECT_EQ(ProviderHealth::revision().value(), revision + 1);
}

struct EvictionCase {
    const char* name;
    // The start of the key decides which memory an entry goes to, and so which capacity applies to
    // it.
    const char* keyPrefix;
    int capacity;
};

class ContentRoadEviction : public ContentRoadTest, public ::testing::WithParamInterface<EvictionCase> {};

// Eviction follows the order of writing, not of reading. With a capacity of 3, keys 0, 1 and 2
// fill the memory, reading 0 changes nothing, and writing 3 pushes out 0. Key 1 is still there,
// and asking for 0 again sends a request.
TEST_P(ContentRoadEviction, MemoryForgetsTheEarliestWrittenEntryFirst) {
    const auto& c = GetParam();
    // Nothing is written to the database, so a forgotten entry shows as a new request.
    auto keyed = [&](int i) {
        auto r = read(kTtl, true, false);
        r.key = QString::fromLatin1(c.keyPrefix) + QString::number(i);
        return r;
    };
    for (int i = 0; i < c.capacity; ++i) get(keyed(i));
    ASSERT_EQ(m_source->calls, c.capacity);
    get(keyed(0));
    EXPECT_EQ(m_source->calls, c.capacity) << "reading an entry does not move it";
    get(keyed(c.capacity));
    EXPECT_EQ(m_source->calls, c.capacity + 1);
    get(keyed(1));
    // Key 1 is checked before key 0, because fetching 0 again writes it anew and would push 1 out.
    EXPECT_EQ(m_source->calls, c.capacity + 1) << "the second write is still remembered";
    get(keyed(0));
    EXPECT_EQ(m_source->calls, c.capacity + 2) << "the earliest write was evicted";
}

// Short guides live in a memory the size of the list memory, while full and catch-up guides are
// held to the guide capacity.
INSTANTIATE_TEST_SUITE_P(Memories, ContentRoadEviction,
                         ::testing::Values(EvictionCase{"lists", "live_streams:", ContentRepository::kListMemory},
                                           EvictionCase{"shortGuides", "short_epg:", ContentRepository::kListMemory},
                                           EvictionCase{"fullGuides", "full_epg:", ContentRepository::kGuideMemory},
                                           EvictionCase{"catchupGuides",
                                                        "catchup_full_epg:", ContentRepository::kGuideMemory}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ContentRoadTest, GuidesAndListsKeepSeparateMemories) {
    auto keyed = [&](const QString& key) {
        auto r = read(kTtl, true, false);
        r.key = key;
        return r;
    };
    get(keyed(u"full_epg:1"_s));
    // One key more than the list memory holds, so it has overflowed at least once. A guide entry
    // kept in the same memory would have been the earliest write and gone first.
    for (int i = 0; i < ContentRepository::kListMemory + 1; ++i) get(keyed(u"live_streams:"_s + QString::number(i)));
    const int calls = m_source->calls;
    get(keyed(u"full_epg:1"_s));
    EXPECT_EQ(m_source->calls, calls) << "filling the list memory leaves the guide memory alone";
}

// Both reads have equal settings, so the second joins the request of the first. When the first
// caller gives up, that request is dropped before it is sent, and the second reader must not
// inherit the cancellation.
TEST_F(ContentRoadTest, ReaderSharingARequestItsFirstCallerGaveUpOnStillGetsItsAnswer) {
    auto gaveUp = std::make_shared<bool>(false);
    auto leaving = read();
    leaving.cancelled = [gaveUp] { return *gaveUp; };
    auto first = start(m_repo->cachedList<Category>(leaving));
    auto second = start(m_repo->cachedList<Category>(read()));
    // The first caller leaves before the queue sends its request.
    *gaveUp = true;
    ASSERT_TRUE(drive(*m_clock, [&] { return first->done && second->done; }));
    // The caller who left gets an error marked as cancelled, which sets it apart from an empty
    // list or a provider failure.
    EXPECT_TRUE(thrown(first->error).cancelled);
    ASSERT_FALSE(second->error) << thrown(second->error).message.toStdString();
    EXPECT_EQ(names(*second->value), QStringList{u"News"_s});
    EXPECT_EQ(m_source->calls, 1) << "the dropped request was never sent; the second reader sent its own";
}

// One way to pause background work, with the reason backgroundPause() must then report.
// notAnswering tells silence from refusal: an open breaker and a slow-down count as a provider
// that does not answer, a refused line does not.
struct PauseCase {
    const char* name;
    std::function<void(HostGuard&, const QString& user)> pause;
    GuardBlock block;
    bool notAnswering;
};

class ContentRoadPaused : public ContentRoadTest, public ::testing::WithParamInterface<PauseCase> {};

TEST_P(ContentRoadPaused, StaleCopyStartsNoRefreshWhileBackgroundWorkIsPaused) {
    const auto& c = GetParam();
    const qint64 t0 = m_clock->nowMs();
    store(u"live_categories"_s, uR"([{"category_id":"9","category_name":"Stored"}])"_s);
    m_clock->setNowMs(t0 + kTtl + 1'000);
    // Set after the clock has moved, so the jump of 61'000 ms does not use up any of the pause.
    c.pause(*m_api->hostGuard(), m_api->username());

    const auto paused = m_repo->backgroundPause();
    ASSERT_TRUE(paused.has_value());
    EXPECT_EQ(paused->block(), c.block);
    EXPECT_GT(m_repo->backgroundResumeIn(), 0);
    EXPECT_EQ(m_repo->providerNotAnswering(), c.notAnswering);

    // A pause stops the refresh but not the answer: the stale copy is served as usual.
    EXPECT_EQ(names(get(read())), QStringList{u"Stored"_s});
    m_clock->runUntilIdle(60'000);
    settle(20);
    EXPECT_EQ(m_source->calls, 0);
    EXPECT_FALSE(m_api->hostGuard()->revalidating().contains(m_repo->scopedKey(u"live_categories"_s)));
}

INSTANTIATE_TEST_SUITE_P(
    Pauses, ContentRoadPaused,
    ::testing::Values(PauseCase{"breakerOpen",
                                [](HostGuard& g, const QString&) {
                                    g.breaker().recordNoAnswer(ProviderGuard::now(), false);
                                    g.breaker().recordNoAnswer(ProviderGuard::now(), false);
                                },
                                GuardBlock::breakerOpen, true},
                      PauseCase{"slowDown", [](HostGuard& g, const QString&) { g.slowDown(600'000); },
                                GuardBlock::slowDown, true},
                      PauseCase{"lineRefused", [](HostGuard& g, const QString& user) { g.markLineRefused(user, 403); },
                                GuardBlock::lineRefused, false}),
    [](const auto& info) { return std::string(info.param.name); });

// The road's decoding and mapping steps, reached without a repository.
class ExposedRoad : public ContentRepository {
public:
    using ContentRepository::decodeList;
    using ContentRepository::mapInSlices;
};

// A stored category list of exactly `length` characters.
QString categoriesOfLength(qsizetype length) {
    // Only the category name stretches, so the text stays a valid list with one entry at each
    // length. The length must be at least that of head and tail together, or the filler would get
    // a negative size.
    const QString head = uR"([{"category_id":"1","category_name":")"_s;
    const QString tail = uR"("}])"_s;
    return head + QString(length - head.size() - tail.size(), u'x') + tail;
}

TEST(ContentDecodeTest, StoredListsOver131072CharactersDecodeOnAWorker) {
    // With the pool's only worker held, a decode handed to a worker cannot finish; one done on
    // the calling thread finishes at once.
    QThreadPool* pool = QThreadPool::globalInstance();
    // The global pool is shared by the whole process, so its size is saved here and put back once
    // the held worker is free.
    const int maxThreads = pool->maxThreadCount();
    pool->setMaxThreadCount(1);
    QSemaphore hold;
    pool->start([&hold] { hold.acquire(); });

    const qsizetype limit = ContentRepository::kWorkerDecodeChars;
    auto atLimit = start(ExposedRoad::decodeList(categoriesOfLength(limit)));
    auto aboveLimit = start(ExposedRoad::decodeList(categoriesOfLength(limit + 1)));
    settle(50);
    // EXPECT, not ASSERT, until the semaphore is released. An early return here would destroy
    // `hold` while the worker still waits on it, and would leave the pool with a single worker.
    EXPECT_TRUE(atLimit->done);
    EXPECT_FALSE(aboveLimit->done) << "waits for a worker";

    hold.release();
    EXPECT_TRUE(waitUntil([&] { return aboveLimit->done; }));
    // The worker's lambda refers to `hold` on this stack, so it must have finished before the test
    // ends.
    pool->waitForDone();
    pool->setMaxThreadCount(maxThreads);
    for (const auto& out : {atLimit, aboveLimit}) {
        ASSERT_TRUE(out->value.has_value());
        // Two optionals are nested: the outer one says that the task returned, the inner one that
        // the text decoded to a list.
        ASSERT_TRUE(out->value->has_value()) << "decodes to a list";
        EXPECT_EQ(json::JsonValue((*out->value)->root()).array()->size(), 1u);
    }
    // Not a list, or not JSON: none.
    for (const QString& bad : {uR"({"a":1})"_s, u"[{"_s}) {
        auto out = start(ExposedRoad::decodeList(bad));
        // These texts are far below the limit and are decoded on the calling thread, so the task
        // is done without a turn of the event loop.
        ASSERT_TRUE(out->done && out->value.has_value());
        EXPECT_FALSE(out->value->has_value()) << bad.toStdString();
    }
}

// The mapping yields only when rows are left after a full slice. 2'000 rows finish within the
// call, 2'001 stop after 2'000 and map one more later, and 4'001 need slices of 2'000, 2'000 and
// 1.
TEST(ContentDecodeTest, LongListsAreMappedInSlicesOf2000WithTheEventLoopBetween) {
    struct Case {
        int rows;
        bool doneAtOnce;
        int mappedBeforeFirstYield;
    };
    for (const Case c : {Case{2'000, true, 2'000}, Case{2'001, false, 2'000}, Case{4'001, false, 2'000}}) {
        SCOPED_TRACE(c.rows);
        QString text = u"["_s;
        for (int i = 0; i < c.rows; ++i)
            text += (i ? u","_s : QString()) + uR"({"category_id":"%1","category_name":"C"})"_s.arg(i);
        text += u"]"_s;
        auto doc = JsonDocument::parse(text.toUtf8());
        auto mapped = std::make_shared<int>(0);
        // The document is moved in because mapping goes on after this call has returned, and the
        // rows still to come are read from it.
        auto out = start(ExposedRoad::mapInSlices<Category>(std::move(doc), [mapped](json::JsonValue v) {
            ++*mapped;
            return Category::fromJson(v);
        }));
        EXPECT_EQ(out->done, c.doneAtOnce);
        // Read before the event loop has run, so it shows what the first slice alone has mapped.
        EXPECT_EQ(*mapped, c.mappedBeforeFirstYield);
        ASSERT_TRUE(waitUntil([&] { return out->done; }));
        ASSERT_TRUE(out->value.has_value());
        EXPECT_EQ(out->value->size(), c.rows);
        // The ids were written as 0 to rows - 1, so the last id shows that the order holds across
        // slices. For 2'001 rows it is 2000.
        EXPECT_EQ(out->value->last().categoryId(), QString::number(c.rows - 1));
    }
}

TEST(ProviderHealthTest, RevisionMovesOnlyOnRealChanges) {
    ScopedFakeClock clock;
    ProviderHealth::reset();
    // The revision is static and reset() is not relied on to zero it, so the checks count from
    // here.
    const int start = ProviderHealth::revision().value();
    ProviderHealth::markUp(u"a"_s);
    EXPECT_EQ(ProviderHealth::revision().value(), start);
    ProviderHealth::markDown(u"a"_s);
    ProviderHealth::markDown(u"a"_s);
    EXPECT_EQ(ProviderHealth::revision().value(), start + 1);
    // An empty scope is ignored. It is not reported as down, and the total of start + 2 below
    // comes from one change down and one change up of `a` alone.
    ProviderHealth::markDown(QString());
    EXPECT_FALSE(ProviderHealth::isDown(QString()));
    ProviderHealth::markUp(u"a"_s);
    EXPECT_EQ(ProviderHealth::revision().value(), start + 2);
    EXPECT_FALSE(ProviderHealth::isDown(u"a"_s));
}

// With savedOnly set, a missing copy gives an empty list instead of a request, and a copy 30 days
// old is served however stale it is. The first, empty answer is not remembered, since the same
// request finds the copy stored after it.
TEST_F(ContentRoadTest, SavedOnlyNeverAsksTheProvider) {
    auto r = read();
    r.savedOnly = true;
    EXPECT_TRUE(get(r).isEmpty());
    store(u"live_categories"_s, uR"([{"category_id":"9","category_name":"Old"}])"_s);
    m_clock->setNowMs(m_clock->nowMs() + 30LL * 24 * 3600 * 1000);
    EXPECT_EQ(names(get(r)), QStringList{u"Old"_s});
    EXPECT_EQ(m_source->calls, 0);
}

TEST_F(ContentRoadTest, CorruptStoredListCountsAsAbsent) {
    store(u"live_categories"_s, u"[{\"category_id\":"_s);
    QStringList lines;
    log::setSink([&](const QString& l) { lines << l; });
    EXPECT_EQ(names(get(read())), QStringList{u"News"_s});
    // The sink refers to the local `lines`, so it is removed before that list goes out of scope.
    log::setSink(nullptr);
    EXPECT_EQ(m_source->calls, 1);
    // Not silently: the failed read says where it failed.
    EXPECT_FALSE(lines.filter(u"CAUGHT where=decodeJsonList"_s).isEmpty()) << lines.join(u'\n').toStdString();
}

// Each text sits under the key its operation should ask for, so the right name comes back only if
// the keys agree. Zero panel hits confirm that no answer came from the network. value() with a
// default turns a missing entry into a failed comparison instead of an out-of-range access.
TEST_F(ContentRoadTest, ListOperationsReadTheirOwnKeys) {
    store(u"live_streams:all"_s, uR"([{"stream_id":"1","name":"Stored channel"}])"_s);
    store(u"vod_streams:all:0"_s, uR"([{"stream_id":"2","name":"Stored film"}])"_s);
    store(u"series:7"_s, uR"([{"series_id":"3","name":"Stored series"}])"_s);
    EXPECT_EQ(run(m_repo->liveStreams()).value(0, LiveChannel(u""_s, u""_s)).name(), u"Stored channel"_s);
    EXPECT_EQ(run(m_repo->vodStreams()).value(0, Movie(u""_s, u""_s)).name(), u"Stored film"_s);
    ListOptions seven;
    seven.categoryId = u"7"_s;
    EXPECT_EQ(run(m_repo->series(seven)).value(0, Series(u""_s, u""_s)).name(), u"Stored series"_s);
    EXPECT_EQ(m_panel.totalHits(), 0);
    EXPECT_EQ(m_repo->scopedKey(u"series:7"_s), u"pl1::v4::series:7"_s);
}

// Reading a live list also fills the map behind guideIdFor(), even when the list comes from the
// database. `  BBC.One ` is learned as `bbc.one`, while an id made of spaces is trimmed to nothing
// and counts as none.
TEST_F(ContentRoadTest, LiveListsTeachTrimmedLowerCaseGuideIds) {
    store(
        u"live_streams:all"_s,
        uR"([{"stream_id":"1","name":"A","epg_channel_id":"  BBC.One "},{"stream_id":"2","name":"B","epg_channel_id":"   "}])"_s);
    // The read has to come first, because the guide ids are learned from it.
    EXPECT_EQ(run(m_repo->liveStreams()).size(), 2);
    EXPECT_EQ(m_repo->guideIdFor(u"1"_s), std::optional<QString>(u"bbc.one"_s));
    EXPECT_FALSE(m_repo->guideIdFor(u"2"_s).has_value());
}

TEST_F(ContentRoadTest, FreshListFromThePanelIsStoredUnderItsScopedKey) {
    const auto films = run(m_repo->vodStreams());
    ASSERT_EQ(films.size(), m_panel.catalogue().films);
    // The list is returned without waiting for its write, so stored() polls until the text turns
    // up.
    const auto text = stored(u"vod_streams:all:0"_s);
    ASSERT_TRUE(text.has_value());
    EXPECT_TRUE(text->contains(films.first().name()));
}

// Reaches the background cache writer, which readers start without waiting for it.
struct CacheWriter : ContentRepository {
    using ContentRepository::persistList;
};

// Number and length of the names decide where the writer is waiting when the database goes. Many
// short names make it yield between items; 100 names of 2'000 characters give at least 200'000
// characters of text to turn on a worker.
struct TeardownCase {
    const char* name;
    int items;
    int nameLength;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// TeardownCase. Without it, a failed case is shown as the raw bytes of the struct.
void PrintTo(const TeardownCase& c, std::ostream* os) { *os << c.name; }

class CacheWriterTeardown : public ContentRoadTest, public ::testing::WithParamInterface<TeardownCase> {};

// Readers do not wait for the cache write, so the database can vanish while one is suspended. The
// write must then come to an end without an error, and without waiting forever for a database that
// is gone.
TEST_P(CacheWriterTeardown, DatabaseDestroyedMidWriteEndsTheWrite) {
    const auto& c = GetParam();
    QList<Category> list;
    for (int i = 0; i < c.items; ++i) list.append(Category(QString::number(i), QString(c.nameLength, u'n')));
    auto out = start(CacheWriter::persistList<Category>(m_db.get(), m_repo->scopedKey(u"live_categories"_s), list,
                                                        [](const Category& cat) { return cat.toJson(); }));
    // If the write had already finished, the teardown below would prove nothing, so this stops the
    // test.
    ASSERT_FALSE(out->done) << "the write should be waiting when the database goes";
    // The repository refers to the database, so it has to go before it.
    m_repo.reset();
    m_db.reset();
    driveTo(*m_clock, out);
    // A write that never ends: busy workers mean a starved pool, idle ones a lost wake-up.
    if (HasFatalFailure()) {
        QThreadPool* pool = QThreadPool::globalInstance();
        ADD_FAILURE() << "the shared worker pool had " << pool->activeThreadCount() << " of " << pool->maxThreadCount()
                      << " workers busy";
    }
    EXPECT_FALSE(out->error);
}

INSTANTIATE_TEST_SUITE_P(Waits, CacheWriterTeardown,
                         ::testing::Values(
                             // torn down while the writer yields to the event loop between items
                             TeardownCase{"BetweenItems", ContentRepository::kPersistYieldEvery + 10, 8},
                             // torn down while the text is turned on a worker
                             TeardownCase{"WhileTextIsTurned", 100, 2'000}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
