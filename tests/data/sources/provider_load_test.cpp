/*
 * Puts XtreamApi under load against fake panels and checks that the guard's limits hold while
 * every answer still arrives and belongs to its question. The first test starts 2000 mixed
 * requests through three clients on two hosts, drives the fake clock until all are done, and then
 * examines the recorded start times per host. The second fetches very large catalogues and checks
 * that none of the entries went missing.
 */
#include "data/sources/XtreamApi.h"

#include "core/utils/Log.h"
#include "data/sources/ProviderDriver.h"
#include "fakes/FakeXtreamPanel.h"
#include "support/FakeClock.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

using namespace tarvo;
using namespace tarvo::test;

namespace {

class ProviderLoadTest : public ::testing::Test {
protected:
    void SetUp() override {
        ProviderGuard::reset();
        log::setSink([](const QString&) {});
    }
    void TearDown() override {
        // The observer set by the load test captures that test's locals by reference, so it must
        // not stay installed for later tests.
        XtreamApi::setStartObserver(nullptr);
        log::setSink(nullptr);
        ProviderGuard::reset();
    }
    ScopedFakeClock m_clock;
};

// What one request asked for and what its answer must show.
struct Asked {
    int kind;
    int id;
    std::shared_ptr<Outcome<QString>> out;
};

// Boils each kind of answer down to one string, so four different result types fit in one list and
// can be compared with expected(), which must use the same kind numbers.
QCoro::Task<QString> ask(XtreamApi* api, int kind, int id, RequestContext ctx) {
    switch (kind) {
    case 0: {
        const Movie film = co_await api->getVodInfo(QString::number(id), std::move(ctx));
        co_return film.name();
    }
    case 1: {
        const Series show = co_await api->getSeriesInfo(QString::number(id), std::move(ctx));
        co_return show.name();
    }
    case 2: {
        const QList<EpgProgramme> guide = co_await api->getShortEpg(QString::number(id), std::move(ctx));
        co_return guide.isEmpty() ? QString() : guide.front().title();
    }
    default: {
        const QList<Category> cats = co_await api->getVodCategories(std::move(ctx));
        co_return QString::number(cats.size());
    }
    }
}

QString expected(int kind, int id, const PanelCatalogue& cat) {
    switch (kind) {
    case 0: return QStringLiteral("Film %1").arg(id);
    case 1: return QStringLiteral("Series %1").arg(id);
    case 2: return QStringLiteral("Programme 1 on channel %1").arg(id);
    default: return QString::number(cat.vodCategories);
    }
}

TEST_F(ProviderLoadTest, TwoThousandMixedRequestsKeepTheGuardsLimitsAndAllAnswersArrive) {
    PanelCatalogue cat;
    cat.films = 50;
    cat.series = 20;
    cat.channels = 30;
    FakeXtreamPanel hostA(cat);
    FakeXtreamPanel hostB(cat);
    std::vector<std::unique_ptr<XtreamApi>> clients;
    // Two clients share host A, so the limits checked there have to hold for the host and not
    // merely for each client.
    for (int i = 0; i < 2; ++i)
        clients.push_back(std::make_unique<XtreamApi>(hostA.base(), hostA.username(), hostA.password()));
    clients.push_back(std::make_unique<XtreamApi>(hostB.base(), hostB.username(), hostB.password()));

    constexpr int kRequests = 2000;
    const GuardLane lanes[] = {GuardLane::detail, GuardLane::user, GuardLane::background};
    std::vector<Asked> asked;
    asked.reserve(kRequests);
    for (int i = 0; i < kRequests; ++i) {
        const int kind = i % 4;
        // Ids run from 1 to the size of the catalogue asked. For i = 5 the kind is 1, and 35 % 20
        // = 15 gives series 16.
        const int id = 1 + (i * 7) % (kind == 1 ? cat.series : kind == 2 ? cat.channels : cat.films);
        RequestContext ctx;
        // The lane changes after every four requests, so each kind is asked in each lane.
        ctx.lane = lanes[(i / 4) % 3];
        XtreamApi* api = clients[size_t(i % 3)].get();
        asked.push_back({kind, id, start(ask(api, kind, id, ctx))});
    }

    // Each host's request starts on the app clock, as the client sends them.
    std::map<QString, std::vector<qint64>> starts;
    XtreamApi::setStartObserver([&](const QString& hostPort) { starts[hostPort].push_back(m_clock->monotonicMs()); });
    int maxOnWire = 0;
    int maxGate = 0;
    // Host A gets 1334 of the requests. After the first 20 the bucket allows one per 1.5 s, which
    // makes about 33 minutes of app time, so the clock has to be driven.
    ASSERT_TRUE(drive(
        *m_clock,
        [&] {
            // These are samples, taken whenever the condition is evaluated. The panels' own
            // counts, checked at the end, cover the same limit from the other side.
            maxOnWire = std::max(maxOnWire, XtreamApi::requestsOnWire());
            maxGate = std::max(maxGate, XtreamApi::gateInUse());
            return std::all_of(asked.begin(), asked.end(), [](const Asked& a) { return a.out->done; });
        },
        240'000))
        << "not every request finished";

    for (const Asked& a : asked) {
        ASSERT_TRUE(a.out->value.has_value()) << thrown(a.out->error).message.toStdString();
        EXPECT_EQ(*a.out->value, expected(a.kind, a.id, cat)) << "kind " << a.kind << " id " << a.id;
    }
    EXPECT_EQ(hostA.totalHits() + hostB.totalHits(), kRequests) << "each request was sent exactly once";
    EXPECT_LE(maxOnWire, 2);
    EXPECT_LE(maxGate, 2);

    ASSERT_EQ(starts.size(), 2u) << "two hosts";
    // The spacing and the bucket are separate limits. At 200 ms apart, 21 starts would take 4 s,
    // which the bucket permits, but 40 starts need at least (40 - 20) × 1.5 = 30 s. Runs of up to
    // 40 starts are checked.
    for (auto& [host, at] : starts) {
        SCOPED_TRACE(host.toStdString());
        ASSERT_TRUE(std::is_sorted(at.begin(), at.end()));
        for (size_t i = 1; i < at.size(); ++i) ASSERT_GE(at[i] - at[i - 1], 200) << "starts " << i - 1 << " and " << i;
        // The bucket: any run of starts fits in 20 tokens plus one per 1.5 s of the run.
        for (size_t i = 0; i < at.size(); ++i)
            for (size_t j = i; j < at.size() && j < i + 40; ++j)
                ASSERT_LE(double(j - i + 1), 20.0 + double(at[j] - at[i]) / 1500.0 + 1e-9) << i << ".." << j;
    }
    for (const FakeXtreamPanel* panel : {&hostA, &hostB}) EXPECT_LE(panel->maxConcurrent(), 2);
}

TEST_F(ProviderLoadTest, LargestCataloguesArriveWhole) {
    PanelCatalogue cat;
    cat.films = 150'000;
    cat.channels = 60'000;
    cat.vodCategories = 40;
    FakeXtreamPanel panel(cat);
    XtreamApi api(panel.base(), panel.username(), panel.password());
    auto films = start(api.getVodStreams());
    auto channels = start(api.getLiveStreams());
    auto oneCategory = start(api.getVodStreams(QStringLiteral("101")));
    ASSERT_TRUE(drive(
        *m_clock, [&] { return films->done && channels->done && oneCategory->done; }, 120'000));
    ASSERT_TRUE(films->value.has_value()) << thrown(films->error).message.toStdString();
    ASSERT_TRUE(channels->value.has_value()) << thrown(channels->error).message.toStdString();
    EXPECT_EQ(films->value->size(), 150'000);
    EXPECT_EQ(channels->value->size(), 60'000);
    // 150,000 % 55 is 15, so the last film is expected with the year 1985. Checking the last entry
    // as well as the count shows that the end of the list was parsed correctly.
    EXPECT_EQ(films->value->back().name(), QStringLiteral("Film 150000 (%1)").arg(1970 + 150'000 % 55));
    // The films are spread evenly over 40 categories, which gives 3750 in each.
    EXPECT_EQ(oneCategory->value->size(), 150'000 / 40);
}

} // namespace
