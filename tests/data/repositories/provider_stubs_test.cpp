// The per-playlist memory of placeholder films: 400 newest ids, 30 days from the last one.
#include "data/repositories/ProviderStubs.h"

#include "support/Async.h"
#include "support/FakeClock.h"

#include <gtest/gtest.h>

using namespace tarvo;
using namespace tarvo::test;
using namespace Qt::Literals::StringLiterals;

namespace {

// Runs ProviderStubs against an in-memory database and a fake clock, so the size limit and the
// expiry can be checked without waiting. Ids go in through record and come back through ids, and
// the clock is moved by hand where age matters.
class ProviderStubsTest : public ::testing::Test {
protected:
    void SetUp() override {
        db::AppDatabase::Options o;
        o.path = u":memory:"_s;
        m_db = std::make_unique<db::AppDatabase>(std::move(o));
    }
    ScopedFakeClock m_clock;
    std::unique_ptr<db::AppDatabase> m_db;
};

TEST_F(ProviderStubsTest, KeepsTheNewest400AndIgnoresRepeats) {
    // The ids 0 to 400 make 401, one too many, so the oldest, 0, has to go. Writing under " p1 "
    // and reading under "p1" shows that the playlist id is trimmed.
    for (int i = 0; i < 401; ++i) await(ProviderStubs::record(m_db.get(), QString::number(i), u" p1 "_s));
    const auto ids = await(ProviderStubs::ids(m_db.get(), u"p1"_s));
    EXPECT_EQ(ids.size(), 400);
    EXPECT_FALSE(ids.contains(u"0"_s));
    EXPECT_TRUE(ids.contains(u"400"_s));
    const auto before = await(m_db->getCacheWithAge(ProviderStubs::keyFor(u"p1"_s), std::chrono::hours(1)));
    m_clock->advance(5'000);
    await(ProviderStubs::record(m_db.get(), u"400"_s, u"p1"_s));
    const auto after = await(m_db->getCacheWithAge(ProviderStubs::keyFor(u"p1"_s), std::chrono::hours(1)));
    // A known id writes nothing, so the entry keeps its age.
    EXPECT_EQ(after->ageMs, before->ageMs + 5'000);
    EXPECT_TRUE(await(ProviderStubs::ids(m_db.get(), u"  "_s)).isEmpty());
}

TEST_F(ProviderStubsTest, MemoryLapsesThirtyDaysAfterTheLastStub) {
    await(ProviderStubs::record(m_db.get(), u"m1"_s, u"p1"_s));
    m_clock->setNowMs(m_clock->nowMs() + ProviderStubs::kMaxAgeMs);
    EXPECT_EQ(await(ProviderStubs::ids(m_db.get(), u"p1"_s)).size(), 1);
    // The limit is inclusive: at exactly kMaxAgeMs the id is still returned, one millisecond later
    // it is gone.
    m_clock->setNowMs(m_clock->nowMs() + 1);
    EXPECT_TRUE(await(ProviderStubs::ids(m_db.get(), u"p1"_s)).isEmpty());
}

} // namespace
