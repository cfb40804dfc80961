// Stream and delivery probes against a loopback server.
#include "data/sources/StreamProbe.h"

#include "data/sources/ProviderDriver.h"
#include "support/FakeClock.h"
#include "support/FakeHttpServer.h"

#include <gtest/gtest.h>

#include <QDeadlineTimer>

using namespace tarvo;
using namespace tarvo::test;
using namespace Qt::Literals::StringLiterals;

namespace {

// Starts the probe and runs the Qt event loop until it is done or 15 seconds of real time have
// passed, which the fake clock does not affect. A probe that never ends fails the test and yields
// a default T, so the caller carries on instead of hanging.
template <typename T>
T finish(QCoro::Task<T>&& task) {
    auto out = start(std::move(task));
    QDeadlineTimer deadline(15'000);
    while (!out->done && !deadline.hasExpired()) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    EXPECT_TRUE(out->done) << "probe did not finish";
    return out->value.value_or(T{});
}

QCoro::Task<bool> resolves(QString, qint64) { co_return true; }
QCoro::Task<bool> doesNotResolve(QString, qint64) { co_return false; }

// The test server sits on a loopback address, which the default options skip with an unknown
// verdict, so a test that needs a request to go out must turn skipLoopback off.
DeliveryOptions loopbackAllowed(HostLookup lookup = resolves) {
    DeliveryOptions o;
    o.skipLoopback = false;
    o.lookup = std::move(lookup);
    return o;
}

class StreamProbeTest : public ::testing::Test {
protected:
    // Verdicts are kept outside the fixture. Without this reset the exact size checked in
    // CacheStaysBounded would depend on which tests ran before.
    void SetUp() override { clearStreamProbeCache(); }
    ScopedFakeClock m_clock;
    FakeHttpServer m_server;
};

TEST_F(StreamProbeTest, VerdictsFollowTheStatusAndAreRememberedForFifteenMinutes) {
    m_server.route("/partial", FakeResponse::text("ab", 206));
    m_server.route("/final", FakeResponse::text("ok"));
    m_server.route("/moved", FakeResponse::redirect("/final"));
    m_server.route("/forbidden", FakeResponse::text("no", 403));
    m_server.route("/missing", FakeResponse::text("no", 404));
    m_server.route("/gone", FakeResponse::text("no", 410));
    struct Case {
        const char* path;
        ProbeVerdict verdict;
    };
    // /moved counts as alive because the probe follows the redirect to /final, which answers
    // normally. A 403 proves nothing about the stream, while 404 and 410 do.
    const Case cases[] = {{"/partial", ProbeVerdict::alive},
                          {"/moved", ProbeVerdict::alive},
                          {"/forbidden", ProbeVerdict::unknown},
                          {"/missing", ProbeVerdict::dead},
                          {"/gone", ProbeVerdict::dead}};
    for (const Case& c : cases) {
        const QString address = m_server.url(QString::fromLatin1(c.path)).toString();
        EXPECT_EQ(finish(probeStream(address)), c.verdict) << c.path;
    }
    const auto sent = m_server.requests();
    ASSERT_FALSE(sent.empty());
    EXPECT_EQ(sent.front().header("user-agent"), "VLC/3.0.20 LibVLC/3.0.20");
    EXPECT_EQ(sent.front().header("range"), "bytes=0-1");

    const int before = m_server.totalHits();
    m_clock->advance(kProbeCacheMs - 1);
    for (const Case& c : cases)
        EXPECT_EQ(finish(probeStream(m_server.url(QString::fromLatin1(c.path)).toString())), c.verdict) << c.path;
    EXPECT_EQ(m_server.totalHits(), before) << "remembered verdicts send nothing, unknown included";
    // This last millisecond brings the age to exactly kProbeCacheMs, where a verdict no longer
    // counts. The second hit on /forbidden is this request; the first came from the opening loop.
    m_clock->advance(1);
    EXPECT_EQ(finish(probeStream(m_server.url(u"/forbidden"_s).toString())), ProbeVerdict::unknown);
    EXPECT_EQ(m_server.hits("/forbidden"), 2) << "asked again after 15 minutes";
}

TEST_F(StreamProbeTest, SilentServerIsUnknownAfterThreeSeconds) {
    FakeResponse hung = FakeResponse::text("late");
    hung.delayBeforeHeadersMs = 3'000;
    m_server.route("/slow", hung);
    auto out = start(probeStream(m_server.url(u"/slow"_s).toString()));
    settle(50);
    EXPECT_FALSE(out->done);
    // Only the fake clock's jump may end the wait. Had the delayed answer got through, it would
    // have read as alive, not unknown.
    m_clock->advance(kProbeStatusWaitMs);
    settle(50);
    ASSERT_TRUE(out->done);
    EXPECT_EQ(*out->value, ProbeVerdict::unknown);
    m_server.stop();
}

TEST_F(StreamProbeTest, CacheStaysBounded) {
    // Each address is different and none is a URL, so unusable addresses take up entries too.
    // Ending at exactly the limit shows that the five extra ones push out single entries rather
    // than emptying the cache.
    for (int i = 0; i < kProbeCacheLimit + 5; ++i) finish(probeStream(u"notaurl%1"_s.arg(i)));
    EXPECT_EQ(streamProbeCacheSize(), kProbeCacheLimit);
}

TEST_F(StreamProbeTest, DeliveryVerdictsAndNotes) {
    m_server.route("/missing", FakeResponse::text("no", 404));
    m_server.route("/loop", FakeResponse::redirect("/loop"));
    QString deadBase;
    {
        // The inner scope destroys this server at once, leaving an address where nothing listens
        // and connections are refused.
        FakeHttpServer gone;
        deadBase = QString::fromStdString(gone.baseUrl());
    }
    // A 404 is enough here: delivery asks whether the host answers, whereas probeStream calls the
    // same status dead.
    EXPECT_EQ(finish(probeDelivery(m_server.url(u"/missing"_s).toString(), loopbackAllowed())),
              DeliveryVerdict::reachable);
    EXPECT_FALSE(lastDeliveryFailure());
    EXPECT_EQ(m_server.requests().back().header("range"), "bytes=0-1023");

    EXPECT_EQ(finish(probeDelivery(deadBase + u"/s.ts"_s, loopbackAllowed())), DeliveryVerdict::blocked);
    ASSERT_TRUE(lastDeliveryFailure());
    EXPECT_EQ(*lastDeliveryFailure(), u"delivery 127.0.0.1: Connection refused"_s);

    EXPECT_EQ(finish(probeDelivery(m_server.url(u"/missing"_s).toString(), loopbackAllowed(doesNotResolve))),
              DeliveryVerdict::unknown);
    EXPECT_EQ(lastDeliveryFailure(), u"delivery 127.0.0.1: dns"_s);
    EXPECT_EQ(m_server.hits("/missing"), 1) << "nothing is sent to a name that does not resolve";

    // The redirect points to itself, so the probe gives up after three requests: the first and two
    // followed redirects.
    EXPECT_EQ(finish(probeDelivery(m_server.url(u"/loop"_s).toString(), loopbackAllowed())), DeliveryVerdict::unknown);
    EXPECT_EQ(m_server.hits("/loop"), 3);

    for (const QString& skipped : {u"ftp://host/x"_s, m_server.url(u"/missing"_s).toString(), u"http://localhost/x"_s})
        EXPECT_EQ(finish(probeDelivery(skipped)), DeliveryVerdict::unknown) << skipped.toStdString();
    EXPECT_EQ(m_server.hits("/missing"), 1) << "loopback addresses are not probed by default";
}

} // namespace
