// The recorder's schedule: what a stored row looks like, which damaged rows are left out, writes
// that reach the store in the order asked for, and stream addresses kept out of the stored text.

#include "features/recordings/pc/PcScheduleStore.h"

#include "core/Preferences.h"
#include "support/Async.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <stdexcept>

using namespace tarvo;
using namespace tarvo::recordings;
using namespace tarvo::test;
using namespace Qt::Literals::StringLiterals;

namespace {

const QString kLoginUrl = u"http://panel.invalid:8080/live/viewer/s3cr3t/31.ts"_s;

// The schedule's text in memory; writes can be held back to see how a burst of them is ordered.
struct FakeStore {
    std::optional<QString> stored;
    QStringList writes; // in the order they reached the store
    bool hold{false};
    QList<OneShot> gates; // one per held write, in the order the writes began
    int failures{0};      // the next this many writes fail
    PcScheduleBackend backend();
};

QCoro::Task<> writeInto(FakeStore* store, QString text) {
    if (store->hold) {
        store->gates.append(OneShot());
        OneShot gate = store->gates.last();
        co_await gate;
    }
    if (store->failures > 0) {
        --store->failures;
        throw std::runtime_error("disk full");
    }
    store->writes << text;
    store->stored = text;
}

PcScheduleBackend FakeStore::backend() {
    return PcScheduleBackend{[this] { return stored; }, [this](QString text) { return writeInto(this, text); }};
}

// The address a playlist's login gives its channel (the fragment says which playlist it was).
QCoro::Task<std::optional<QString>> buildAddress(QStringList* asked, QString playlist, QString stream) {
    *asked << playlist + u'|' + stream;
    co_return u"http://panel.invalid:8080/live/viewer/s3cr3t/"_s + stream + u".ts#"_s + playlist;
}

void settle(const OneShot& write) {
    ASSERT_TRUE(waitUntil([&] { return write.isSet(); }));
}

PcRecordingRow row(qint64 id, qint64 start, QString title = u"Film"_s, QString playlist = {}, QString channel = {}) {
    return PcRecordingRow{id, title, u"http://free.invalid/a.ts"_s, start, 60'000, channel, playlist};
}

QList<qint64> ids(const QList<PcRecordingRow>& rows) {
    QList<qint64> out;
    for (const auto& r : rows) out << r.id;
    return out;
}

} // namespace

TEST(PcScheduleStore, WritesRowsInStartOrderAndReadsThemBack) {
    FakeStore fake;
    PcScheduleStore store(fake.backend());
    store.put(row(2, 5'000, u"Late \"show\""_s));
    store.put(row(1, 1'000, u"Early"_s, u"p1"_s));
    settle(store.put(row(3, 3'000)));
    ASSERT_TRUE(fake.stored);
    EXPECT_EQ(
        *fake.stored,
        uR"([{"id":1,"title":"Early","url":"http://free.invalid/a.ts","startAtMs":1000,"durationMs":60000,"channelId":"","playlistId":"p1"},)"
        uR"({"id":3,"title":"Film","url":"http://free.invalid/a.ts","startAtMs":3000,"durationMs":60000,"channelId":"","playlistId":""},)"
        uR"({"id":2,"title":"Late \"show\"","url":"http://free.invalid/a.ts","startAtMs":5000,"durationMs":60000,"channelId":"","playlistId":""}])"_s);

    PcScheduleStore again(fake.backend());
    await(again.load());
    ASSERT_EQ(again.all().size(), 3);
    for (const auto& r : store.all()) EXPECT_TRUE(again.get(r.id)->sameAs(r));
    EXPECT_EQ(again.get(2)->title, u"Late \"show\""_s);
    EXPECT_EQ(again.get(9), std::nullopt);
}

TEST(PcScheduleStore, ADamagedRowIsLeftOutAndItsNeighboursStay) {
    FakeStore fake;
    fake.stored = uR"([
        {"id":1,"title":"Kept","url":"u1","startAtMs":1.7e12,"durationMs":60000.9},
        {"id":2,"title":42,"url":"u2","startAtMs":1,"durationMs":1},
        {"id":"3","url":"u3","startAtMs":1,"durationMs":1},
        {"id":4,"startAtMs":1,"durationMs":1},
        {"id":5,"title":null,"url":"u5","startAtMs":2e12,"durationMs":1,"channelId":null,"playlistId":"p"},
        {"id":6,"url":"u6","startAtMs":1,"durationMs":1,"playlistId":["p"]},
        "not a row", 7
    ])"_s;
    PcScheduleStore store(fake.backend());
    await(store.load());
    EXPECT_EQ(ids(store.all()), (QList<qint64>{1, 5}));
    EXPECT_EQ(store.get(1)->startAtMs, 1'700'000'000'000);
    EXPECT_EQ(store.get(1)->durationMs, 60'000);
    EXPECT_EQ(store.get(5)->title, u"Recording"_s);
    EXPECT_EQ(store.get(5)->channelId, u""_s);
    EXPECT_TRUE(fake.writes.isEmpty()); // loading alone rewrites nothing here

    // The next change keeps the rows that were readable.
    settle(store.put(row(8, 3'000'000'000'000)));
    PcScheduleStore after(fake.backend());
    await(after.load());
    EXPECT_EQ(ids(after.all()), (QList<qint64>{1, 5, 8}));

    for (const QString& unreadable : {u"not json"_s, uR"({"id":1})"_s, u""_s}) {
        fake.stored = unreadable;
        PcScheduleStore empty(fake.backend());
        await(empty.load());
        EXPECT_TRUE(empty.all().isEmpty()) << unreadable.toStdString();
    }
}

TEST(PcScheduleStore, PutReplacesRemoveAndPrune) {
    FakeStore fake;
    PcScheduleStore store(fake.backend());
    store.put(row(1, 1'000, u"First"_s));
    settle(store.put(row(1, 2'000, u"Second"_s)));
    EXPECT_EQ(store.all().size(), 1);
    EXPECT_EQ(store.get(1)->title, u"Second"_s);
    EXPECT_EQ(fake.stored->count(u"\"id\":1,"_s), 1);

    const int before = int(fake.writes.size());
    settle(store.remove(99));
    EXPECT_EQ(fake.writes.size(), before); // nothing had that id: nothing written

    store.put(row(2, 10'000)); // row 1 ends at 62,000, row 2 at 70,000
    QList<qint64> gone = await(store.prune(61'999));
    EXPECT_EQ(gone, QList<qint64>{});
    gone = await(store.prune(62'000)); // the end is outside the window
    EXPECT_EQ(gone, QList<qint64>{1});
    EXPECT_EQ(ids(PcScheduleStore::decode(*fake.stored)), QList<qint64>{2}); // the prune's write was awaited
    gone = await(store.prune(70'000));
    EXPECT_EQ(gone, QList<qint64>{2});
    EXPECT_TRUE(store.all().isEmpty());
    EXPECT_EQ(*fake.stored, u"[]"_s); // the prune's write was awaited
}

TEST(PcScheduleStore, ABurstOfChangesReachesTheStoreInOrder) {
    FakeStore fake;
    fake.hold = true;
    PcScheduleStore store(fake.backend());
    OneShot first = store.put(row(1, 1'000));
    OneShot second = store.put(row(2, 2'000));
    OneShot third = store.remove(1);
    OneShot last = store.put(row(3, 3'000));
    EXPECT_EQ(store.pendingWrite().isSet(), false);
    ASSERT_TRUE(waitUntil([&] { return fake.gates.size() == 1; }));
    // Later writes wait for the first, however long it takes.
    QCoreApplication::processEvents();
    EXPECT_EQ(fake.gates.size(), 1);
    EXPECT_TRUE(fake.writes.isEmpty());
    for (int i = 0; i < 4; ++i) {
        ASSERT_TRUE(waitUntil([&] { return fake.gates.size() == i + 1; }));
        fake.gates[i].set();
    }
    settle(last);
    EXPECT_TRUE(first.isSet() && second.isSet() && third.isSet());
    // Each write holds the rows as they were when it was asked for.
    ASSERT_EQ(fake.writes.size(), 4);
    const QList<QList<qint64>> expected{{1}, {1, 2}, {2}, {2, 3}};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(ids(PcScheduleStore::decode(fake.writes[i])), expected[i]) << i;
    EXPECT_EQ(fake.stored, fake.writes.last());
}

TEST(PcScheduleStore, AFailedWriteKeepsTheStoredTextAndTheNextOneGoesThrough) {
    FakeStore fake;
    PcScheduleStore store(fake.backend());
    settle(store.put(row(1, 1'000)));
    const QString good = *fake.stored;
    fake.failures = 1;
    settle(store.put(row(2, 2'000)));
    EXPECT_EQ(*fake.stored, good);
    settle(store.put(row(3, 3'000)));
    EXPECT_EQ(ids(PcScheduleStore::decode(*fake.stored)), (QList<qint64>{1, 2, 3}));
}

TEST(PcScheduleStore, AnAddressWithTheLoginIsRebuiltNotStored) {
    FakeStore fake;
    PcScheduleStore store(fake.backend());
    PcRecordingRow channel{1, u"News"_s, kLoginUrl, 1'000, 60'000, u"31"_s, u"p1"_s};
    PcRecordingRow direct{2, u"Free"_s, u"http://free.invalid/a.ts"_s, 2'000, 60'000, u""_s, u""_s};
    store.put(channel);
    settle(store.put(direct));
    EXPECT_FALSE(fake.stored->contains(u"s3cr3t"_s));
    EXPECT_TRUE(fake.stored->contains(u"http://free.invalid/a.ts"_s)); // nothing to rebuild it from
    EXPECT_EQ(store.get(1)->url, kLoginUrl);                           // this run still knows it

    PcScheduleStore after(fake.backend());
    await(after.load());
    const PcRecordingRow loaded = *after.get(1);
    EXPECT_EQ(loaded.url, u""_s);
    EXPECT_TRUE(loaded.sameAs(channel));

    QStringList asked;
    PcStreamAddressBuilder builder = [&asked](QString playlist, QString stream) {
        return buildAddress(&asked, playlist, stream);
    };
    EXPECT_EQ(await(pcStreamAddressFor(loaded, builder)), std::optional(kLoginUrl + u"#p1"_s));
    EXPECT_EQ(asked, QStringList{u"p1|31"_s});
    EXPECT_EQ(await(pcStreamAddressFor(*after.get(2), builder)), std::optional(u"http://free.invalid/a.ts"_s));
    EXPECT_EQ(await(pcStreamAddressFor(loaded, {})), std::nullopt);
    EXPECT_EQ(asked.size(), 1);

    // A schedule saved with such an address in it loses the address as soon as it is read.
    fake.stored =
        uR"([{"id":1,"title":"News","url":"http://panel.invalid:8080/live/viewer/s3cr3t/31.ts","startAtMs":1000,"durationMs":60000,"channelId":"31","playlistId":"p1"}])"_s;
    fake.writes.clear();
    PcScheduleStore old(fake.backend());
    await(old.load());
    ASSERT_EQ(fake.writes.size(), 1);
    EXPECT_FALSE(fake.stored->contains(u"s3cr3t"_s));
    EXPECT_EQ(old.get(1)->url, kLoginUrl);
}

TEST(PcScheduleStore, KeepsItsTextInThePreferences) {
    auto prefs = Preferences::inMemory();
    Preferences::setInstance(prefs.get());
    {
        PcScheduleStore store;
        settle(store.put(row(1, 1'000)));
        EXPECT_EQ(prefs->stringValue(u"pc_recording_schedules"_s), PcScheduleStore::encode(store.all()));
        PcScheduleStore again;
        await(again.load());
        EXPECT_EQ(ids(again.all()), QList<qint64>{1});
    }
    Preferences::setInstance(nullptr);
}
