// The connection speed test against a loopback endpoint.
#include "data/sources/SpeedTest.h"

#include "data/sources/ProviderDriver.h"
#include "support/FakeClock.h"
#include "support/FakeHttpServer.h"

#include <gtest/gtest.h>

#include <QDeadlineTimer>

#include <atomic>

using namespace tarvo;
using namespace tarvo::test;
using namespace Qt::Literals::StringLiterals;

namespace {

class SpeedTestTest : public ::testing::Test {
protected:
    // Runs the measurement. The app clock moves 250 ms only after the endpoint has received one
    // more request, so how many answers fall inside the download window is set by the requests,
    // never by how fast this machine answers them.
    std::optional<SpeedResult> run(SpeedTestService& service) {
        auto out = start(service.measure());
        std::size_t seen = 0;
        QDeadlineTimer deadline(60'000);
        while (!out->done && !deadline.hasExpired()) {
            settle(10);
            const std::size_t received = m_server.requests().size();
            if (received == seen) continue;
            seen = received;
            m_clock->advance(250);
        }
        EXPECT_TRUE(out->done);
        return out->value.value_or(std::nullopt);
    }
    // Serves at most 64 KiB per request, whatever is asked; `downloadStatus` for big requests.
    void serve(int latencyStatus, int downloadStatus) {
        m_server.route("/__down", [=, this](const RecordedRequest& req) {
            const long long asked = std::stoll(req.param("bytes"));
            if (asked == 0) return FakeResponse::text("", latencyStatus);
            ++m_downloads;
            return FakeResponse::text(std::string(65'536, 'x'), downloadStatus);
        });
    }
    ScopedFakeClock m_clock;
    FakeHttpServer m_server;
    std::atomic<int> m_downloads{0};
    // Declared last, so it goes first: the handler threads end before the members they read.
    FakeHttpServer::StopGuard m_stopFirst{m_server};
};

TEST(SpeedOfTest, DividesByTheTimeOfTheLastChunk) {
    const auto speed = SpeedTestService::speedOf(12'500'000, 5'000);
    ASSERT_TRUE(speed);
    EXPECT_DOUBLE_EQ(*speed, 20.0);
    EXPECT_EQ((SpeedResult{*speed, std::nullopt}).downKbps(), 20'000);
    EXPECT_FALSE(SpeedTestService::speedOf(0, 5'000));
    EXPECT_FALSE(SpeedTestService::speedOf(1'000, 0));
}

TEST_F(SpeedTestTest, MeasuresLatencyThenDownloadsForAboutSixSeconds) {
    serve(200, 200);
    SpeedTestService service(QString::fromStdString(m_server.baseUrl()) + u"/"_s);
    const auto result = run(service);
    ASSERT_TRUE(result);
    EXPECT_GT(result->downMbps, 0.0);
    EXPECT_DOUBLE_EQ(result->downMbps, QString::number(result->downMbps, 'f', 1).toDouble()) << "one decimal";
    ASSERT_TRUE(result->latencyMs);
    EXPECT_GE(*result->latencyMs, 0);
    EXPECT_GE(m_downloads.load(), 1);
    EXPECT_EQ(m_server.requests().front().param("bytes"), "0");
    EXPECT_EQ(m_server.requests().back().param("bytes"), "25000000");
}

TEST_F(SpeedTestTest, DownloadFailureGivesNothingLatencyFailureOnlyDropsTheLatency) {
    serve(200, 503);
    SpeedTestService failing(QString::fromStdString(m_server.baseUrl()));
    EXPECT_FALSE(run(failing)) << "a latency alone is no result";

    m_server.resetCounts();
    serve(500, 200);
    const auto noLatency = run(failing);
    ASSERT_TRUE(noLatency);
    EXPECT_FALSE(noLatency->latencyMs);
    EXPECT_GT(noLatency->downMbps, 0.0);
}

} // namespace
