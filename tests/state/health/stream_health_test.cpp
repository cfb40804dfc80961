// Stream health: the cooldowns by count and kind, the count held at 6, a success forgetting, the
// 1,000-record bound, the stored form read at start (45 days, a future stamp, malformed values,
// records made before the load finished) and the suppressed set shrinking when a cooldown ends.
#include "state/health/StreamHealth.h"

#include "core/Preferences.h"
#include "state/StateTestUtil.h"
#include "support/FakeClock.h"

#include <gtest/gtest.h>

#include <QJsonDocument>

using namespace tarvo;
using namespace tarvo::test;
using namespace Qt::StringLiterals;

namespace {

constexpr qint64 kHealthHour = 3'600'000;
constexpr qint64 kHealthDay = 24 * kHealthHour;
// The last test of the file writes this same moment as digits in its JSON text, so the two belong
// together.
constexpr qint64 kHealthNow = 1'800'000'000'000;

class StreamHealthTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The fixture members already exist at this point, but the health cell is built on the
        // first call of health(), so it starts with the fake time.
        clock.setNowMs(kHealthNow);
        Clock::setInstance(&clock);
    }
    // Clears the global pointer while `clock` still exists; otherwise it would be left pointing at
    // a destroyed object.
    void TearDown() override { Clock::setInstance(nullptr); }
    state::StreamHealthNotifier& health() { return fx.container.read(state::streamHealthProvider); }
    QSet<QString> suppressed() { return fx.container.read(state::suppressedStreamIdsProvider); }
    void store(const QString& text) { fx.prefs->setValue(state::kStreamHealthPrefKey, text); }
    // Gives an empty object when nothing is stored or the text is no JSON object, so a lookup in
    // it simply finds nothing.
    QJsonObject stored() {
        const auto v = fx.prefs->value(state::kStreamHealthPrefKey);
        return v ? QJsonDocument::fromJson(v->toString().toUtf8()).object() : QJsonObject{};
    }

    FakeClock clock;
    StateFixture fx;
};

} // namespace

TEST(StreamHealthRules, KeysAndCooldowns) {
    // The key is kind, playlist and stream id joined by bars. A missing playlist leaves its field
    // empty, so both bars are still there.
    EXPECT_EQ(state::streamHealthKey(u"1234"_s, u"p42"_s, u"movie"_s), u"movie|p42|1234"_s);
    EXPECT_EQ(state::streamHealthKey(u"9"_s, std::nullopt, u"episode"_s), u"episode||9"_s);
    struct Case {
        int fails;
        const char* kind;
        qint64 hours;
    };
    // The count gives 6 hours for 0 or 1 failures, 24 for 2 and 72 from 3 on. "unsupported"
    // ignores the count and gives 720 hours, which is 30 days.
    for (const Case& k : std::vector<Case>{{1, "timeout", 6},
                                           {0, "dead", 6},
                                           {2, "froze", 24},
                                           {3, "dead", 72},
                                           {6, "timeout", 72},
                                           {1, "unsupported", 720},
                                           {5, "unsupported", 720}})
        EXPECT_EQ(state::cooldownForMs(k.fails, QString::fromLatin1(k.kind)), k.hours * kHealthHour)
            << k.fails << " " << k.kind;
}

TEST_F(StreamHealthTest, FailuresCountUpToSixAndASuccessForgetsTheStream) {
    auto& h = health();
    const QString key = u"movie|p1|7"_s;
    h.recordFailure(key, u"timeout"_s);
    EXPECT_TRUE(suppressed().contains(key));
    // The cooldown ends exactly at 6 hours: at that instant the stream is no longer suppressed.
    clock.advance(6 * kHealthHour);
    EXPECT_FALSE(suppressed().contains(key)) << "6 hours after the first failure, without any other change";
    EXPECT_TRUE(h.recordOf(key)) << "the record stays so the next failure counts on";
    h.recordFailure(key, u"timeout"_s);
    // The second failure makes the count 2, so 24 hours run from its own stamp: still suppressed
    // after 23, free after one more.
    clock.advance(23 * kHealthHour);
    EXPECT_TRUE(suppressed().contains(key)) << "24 hours from the second";
    clock.advance(kHealthHour);
    EXPECT_FALSE(suppressed().contains(key));
    // With the two failures before, this makes eight in all, but the count is held at 6.
    for (int i = 0; i < 6; ++i) h.recordFailure(key, u"dead"_s);
    EXPECT_EQ(h.recordOf(key)->f, 6);
    EXPECT_EQ(stored().value(key).toObject().value(u"f").toInt(), 6) << "stored with every change";
    h.recordSuccess(key);
    EXPECT_FALSE(h.recordOf(key));
    EXPECT_FALSE(suppressed().contains(key));
    // A failure with an empty key is ignored, so the state stays empty.
    h.recordFailure(QString(), u"dead"_s);
    EXPECT_TRUE(h.state().isEmpty());
    const int writes = fx.prefs->writeRequests();
    h.clear();
    EXPECT_EQ(fx.prefs->writeRequests(), writes) << "clearing an empty memory writes nothing";
}

TEST_F(StreamHealthTest, TheThousandAndFirstStreamDropsTheOldest) {
    auto& h = health();
    // The clock moves 1 ms after each record, so stream i has the stamp kHealthNow + i and there
    // is one clear oldest.
    for (int i = 0; i < 1'000; ++i) {
        h.recordFailure(u"movie|p|"_s + QString::number(i), u"dead"_s);
        clock.advance(1);
    }
    h.recordFailure(u"movie|p|0"_s, u"dead"_s); // a known key keeps its place and its new stamp
    clock.advance(1);
    // This would be record 1,001, so one has to go. Stream 0 was stamped again at +1,000 ms, which
    // leaves stream 1, stamped at +1 ms, as the oldest.
    h.recordFailure(u"movie|p|new"_s, u"dead"_s);
    EXPECT_EQ(h.state().size(), 1'000);
    EXPECT_TRUE(h.recordOf(u"movie|p|0"_s));
    EXPECT_FALSE(h.recordOf(u"movie|p|1"_s)) << "the oldest stamp went";
    EXPECT_TRUE(h.recordOf(u"movie|p|new"_s));
}

TEST_F(StreamHealthTest, TheStoredMemoryIsReadAtStartWithoutLosingWhatCameBefore) {
    // One record per rule: past the 45-day limit, recent, stamped a day ahead, also reported
    // before the load ends, and without any fields.
    const QJsonObject records{
        {u"movie|p|old"_s, QJsonObject{{u"f"_s, 1}, {u"t"_s, kHealthNow - 46 * kHealthDay}, {u"k"_s, u"dead"_s}}},
        {u"movie|p|recent"_s, QJsonObject{{u"f"_s, 2}, {u"t"_s, kHealthNow - kHealthHour}, {u"k"_s, u"froze"_s}}},
        {u"movie|p|ahead"_s, QJsonObject{{u"f"_s, 1}, {u"t"_s, kHealthNow + kHealthDay}, {u"k"_s, u"timeout"_s}}},
        {u"movie|p|mine"_s, QJsonObject{{u"f"_s, 4}, {u"t"_s, kHealthNow - kHealthHour}, {u"k"_s, u"dead"_s}}},
        {u"movie|p|bare"_s, QJsonObject{}}};
    // Stored before the first health() call, so the cell finds it when it loads.
    store(QString::fromUtf8(QJsonDocument(records).toJson()));
    auto& h = health();
    // The player's report arrives before the cell's own read of the stored memory.
    EXPECT_FALSE(h.loaded());
    h.recordFailure(u"movie|p|mine"_s, u"unsupported"_s);
    ASSERT_TRUE(waitUntil([&] { return h.loaded(); }));
    // Lets events still queued when the load finished run before the records and the stored form
    // are checked.
    QCoreApplication::processEvents();
    EXPECT_FALSE(h.recordOf(u"movie|p|old"_s)) << "46 days old";
    ASSERT_TRUE(h.recordOf(u"movie|p|recent"_s)) << "the early report did not write over the stored memory";
    EXPECT_EQ(h.recordOf(u"movie|p|recent"_s)->f, 2);
    ASSERT_TRUE(h.recordOf(u"movie|p|mine"_s));
    EXPECT_EQ(h.recordOf(u"movie|p|mine"_s)->k, u"unsupported"_s) << "the early report is kept";
    EXPECT_EQ(h.recordOf(u"movie|p|mine"_s)->f, 5) << "counted on from the stored 4";
    EXPECT_TRUE(stored().contains(u"movie|p|recent"_s));
    ASSERT_TRUE(h.recordOf(u"movie|p|ahead"_s));
    EXPECT_EQ(h.recordOf(u"movie|p|ahead"_s)->t, kHealthNow) << "a stamp in the future counts from now";
    // Had the stamp from a day ahead been kept, the cooldown would last 30 hours from now instead
    // of 6.
    clock.advance(6 * kHealthHour);
    EXPECT_FALSE(suppressed().contains(u"movie|p|ahead"_s)) << "6 h from now, not from a day ahead";
}

TEST(StreamHealthStore, AMalformedStoreIsNotReadAtAll) {
    // A single field of the wrong type rejects the whole store: in the last text the first record
    // is well formed, yet nothing is read because "t" of the second is a string.
    for (const QString text : {u"[1,2]"_s, u"not json"_s, uR"({"movie|p|1":{"f":"2","t":1}})"_s,
                               uR"({"movie|p|1":{"f":1,"t":1},"movie|p|2":{"f":1,"t":"x"}})"_s})
        EXPECT_FALSE(state::decodeStreamHealth(text, kHealthNow)) << text.toStdString();
    // An entry that is no object at all, like "x", does not reject the store, unlike a record with
    // a badly typed field.
    EXPECT_TRUE(state::decodeStreamHealth(uR"({"movie|p|1":{"f":1,"t":1800000000000},"x":3})"_s, kHealthNow));
    EXPECT_EQ(state::StreamHealth::fromJson({}), (state::StreamHealth{1, 0, u"dead"_s})) << "the defaults";
}
