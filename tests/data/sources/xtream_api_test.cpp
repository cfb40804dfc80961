/*
 * Runs the provider client against a fake panel on the loopback interface and checks what a caller
 * gets back: values, error kinds, messages, retry waits, hit counts and the state of the host
 * guard. A test starts a request as a task, then moves a fake clock until the task is done, so
 * ladder waits and time-outs are measured exactly and cost no real time. Socket traffic still runs
 * in real time, so tests that act on a request in flight first wait for the panel's hit count. The
 * guard and the request gate are reached through static functions and outlive a client, which is
 * why the fixture resets the guard around each test and many loops reset it again between cases.
 */
#include "data/sources/XtreamApi.h"

#include "core/utils/Log.h"
#include "data/sources/ProviderDriver.h"
#include "fakes/FakeXtreamPanel.h"
#include "support/Async.h"
#include "support/FakeClock.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QElapsedTimer>

#include <QStringList>
#include <QTimeZone>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace tarvo;
using namespace tarvo::test;
using namespace Qt::StringLiterals;

namespace {

// Shared set-up for the client tests: a fake clock, a captured log and helpers to build a client
// and finish a request. Tests declare the panel before the client, so the client is destroyed
// first.
class XtreamApiTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The guard's state is static, so a refused line, an open breaker or a spent allowance
        // from an earlier test would otherwise decide the outcome of this one.
        ProviderGuard::reset();
        // The sink captures this fixture, and the lines it collects are what the tests filter and
        // count.
        log::setSink([this](const QString& line) { m_log << line; });
    }
    void TearDown() override {
        // The sink must go before the fixture does: a log line written afterwards would append to
        // a destroyed m_log.
        log::setSink(nullptr);
        ProviderGuard::reset();
    }

    // Reads the panel's credentials at the moment of the call, so a test that changes them with
    // setCredentials has to do so first.
    std::unique_ptr<XtreamApi> api(FakeXtreamPanel& panel) {
        return std::make_unique<XtreamApi>(panel.base(), panel.username(), panel.password());
    }

    // Finishes one request under the fake clock and returns its outcome. A failure is stored in
    // the outcome's error and is not thrown here, so callers check value or unpack error
    // themselves. It does not suit a test that has to act while the request is in flight; those
    // call start and drive the clock on their own.
    template <typename T>
    std::shared_ptr<Outcome<T>> run(QCoro::Task<T>&& task) {
        auto out = start(std::move(task));
        driveTo(*m_clock, out);
        return out;
    }

    // Fake-clock gaps between the panel's hits of one route.
    static std::vector<qint64> gaps(const FakeXtreamPanel& panel, const std::string& route) {
        // Hits of other routes are left out, and n hits give n - 1 gaps. Hits at 0, 500, 2500 and
        // 10500 ms come back as 500, 2000, 8000; one hit or none gives an empty list.
        std::vector<qint64> times;
        for (const auto& hit : panel.hitLog())
            if (hit.route == route) times.push_back(hit.monotonicMs);
        std::vector<qint64> out;
        for (size_t i = 1; i < times.size(); ++i) out.push_back(times[i] - times[i - 1]);
        return out;
    }

    // Constructed before SetUp and destroyed after TearDown, so it spans both guard resets and the
    // whole test body.
    ScopedFakeClock m_clock;
    // Grows over the whole test. Loops and two-part tests that count lines clear it in between, or
    // the lines of an earlier request would be counted again.
    QStringList m_log;
};

// The table ties each status to four effects: the error kind, the message, the number of tries and
// what the guard remembers. Only the 5xx rows are retried; 401, 403 and 451 mark the line as
// refused, while 404 does not, and 429 slows the host down without refusing the line.
TEST_F(XtreamApiTest, StatusesMapToKindsRetriesAndGuardReports) {
    struct Case {
        int status;
        XtreamErrorKind kind;
        const char* message;
        // 1 means the first answer was final; 4 means the first try plus three retries.
        int hits;
        bool lineRefused;
        bool slowedDown;
    } cases[] = {
        {503, XtreamErrorKind::providerDown, "Server error 503", 4, false, false},
        {500, XtreamErrorKind::providerDown, "Server error 500", 4, false, false},
        {404, XtreamErrorKind::refused, "Provider refused the line (HTTP 404)", 1, false, false},
        {403, XtreamErrorKind::auth, "Unauthorized (HTTP 401/403)", 1, true, false},
        {401, XtreamErrorKind::auth, "Unauthorized (HTTP 401/403)", 1, true, false},
        {451, XtreamErrorKind::refused, "Provider refused the line (HTTP 451)", 1, true, false},
        {429, XtreamErrorKind::refused, "Provider refused the line (HTTP 429)", 1, false, true},
        {202, XtreamErrorKind::unknown, "Unexpected HTTP 202", 1, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.status);
        // The 403, 401 and 451 rows leave a refused line behind and 429 leaves a pause, so each
        // row starts from a clean guard.
        ProviderGuard::reset();
        FakeXtreamPanel panel;
        // No count is given, so the fault answers the retries as well and the ladder is climbed to
        // its end. The 429 row also carries a retry-after of 5 seconds.
        panel.addFault("get_vod_categories",
                       c.status == 429 ? PanelFault::tooManyRequests("5") : PanelFault::httpStatus(c.status));
        auto client = api(panel);
        auto out = run(client->getVodCategories());
        const Thrown t = thrown(out->error);
        ASSERT_TRUE(t.kind.has_value());
        EXPECT_EQ(*t.kind, c.kind);
        EXPECT_EQ(t.message, QString::fromUtf8(c.message));
        EXPECT_EQ(panel.hits("get_vod_categories"), c.hits);
        auto guard = client->hostGuard();
        EXPECT_EQ(guard->isRefused(panel.username()), c.lineRefused);
        // Every status is an answer: the breaker never counts a miss.
        EXPECT_EQ(guard->breaker().misses(), 0);
        EXPECT_FALSE(guard->breaker().isOpen());
        if (c.slowedDown) {
            EXPECT_EQ(client->backgroundResumeIn(), 60'000) << "retry-after 5 s is held to the minute";
            EXPECT_EQ(client->backgroundPause()->block(), GuardBlock::slowDown);
        } else if (!c.lineRefused) {
            EXPECT_FALSE(client->backgroundPause().has_value());
        }
        // Four hits have three gaps, and these are the ladder's waits for a request without a lane
        // of its own: half a second, then 2 s, then 8 s.
        if (c.hits == 4) {
            EXPECT_EQ(gaps(panel, "get_vod_categories"), (std::vector<qint64>{500, 2000, 8000}));
        }
    }
}

// Two halves: with allowance left, background retries are sent but spaced out; with the allowance
// gone, the ladder stops after the first try.
TEST_F(XtreamApiTest, BackgroundRetriesSpendTheHourlyAllowanceAndStopWhenItIsGone) {
    FakeXtreamPanel panel;
    panel.addFault("get_series", PanelFault::httpStatus(503));
    auto client = api(panel);
    RequestContext background;
    background.lane = GuardLane::background;
    auto out = run(client->getSeries(std::nullopt, background));
    EXPECT_EQ(thrown(out->error).kind, XtreamErrorKind::providerDown);
    // Each later try reserves a background start, 3 s after the one before.
    EXPECT_EQ(gaps(panel, "get_series"), (std::vector<qint64>{3000, 3000, 8000}));

    // Drops the starts and the spacing left by the first half, so that only the reservations made
    // below count.
    ProviderGuard::reset();
    FakeXtreamPanel spent;
    spent.addFault("get_series", PanelFault::httpStatus(503));
    auto second = api(spent);
    const qint64 now = ProviderGuard::now();
    // Uses up the hourly allowance by hand. The 300 starts are dated 3'000'000 ms, or 50 minutes,
    // ago: recent enough to count within the hour, yet far too old for the 3 s spacing to be what
    // holds a retry back.
    for (int i = 0; i < 300; ++i)
        ASSERT_TRUE(second->hostGuard()->budget().reserve(now - 3'000'000, false).has_value());
    // The first half logged retries of its own; the count below is about the second request alone.
    m_log.clear();
    auto refused = run(second->getSeries(std::nullopt, background));
    EXPECT_EQ(thrown(refused->error).message, QStringLiteral("Server error 503"))
        << "the last real answer is what the caller sees";
    // The first try goes out although the allowance is spent, because only the later tries reserve
    // a start.
    EXPECT_EQ(spent.hits("get_series"), 1);
    EXPECT_EQ(m_log.filter(QStringLiteral("XTREAM retry 1/3 not sent to 127.0.0.1 — Background allowance")).size(), 1);
}

// The ladder's log lines are compared in full, and afterwards the exception text and the whole log
// are searched for the login.
TEST_F(XtreamApiTest, RetryLadderLogsEachWaitWithoutTheLogin) {
    FakeXtreamPanel panel;
    // The login is made of unusual words, so a match in the log can only come from the
    // credentials. It is set before the client is built, since api() reads it then.
    panel.setCredentials("secretuser", "s3cr3tpass");
    panel.addFault("get_live_categories", PanelFault::httpStatus(503));
    auto client = api(panel);
    auto out = run(client->getLiveCategories());
    ASSERT_TRUE(out->error);
    const QStringList retries = m_log.filter(QStringLiteral("XTREAM retry "));
    // Comparing the whole list also fixes the order and shows that no fourth retry was announced.
    EXPECT_EQ(retries, (QStringList{QStringLiteral("XTREAM retry 1/3 after Server error 503 — waiting 500ms"),
                                    QStringLiteral("XTREAM retry 2/3 after Server error 503 — waiting 2000ms"),
                                    QStringLiteral("XTREAM retry 3/3 after Server error 503 — waiting 8000ms")}));
    // The outcome holds an exception_ptr, and toString() can be reached only by rethrowing it. An
    // exception of another type would leave this block and fail the test.
    try {
        std::rethrow_exception(out->error);
    } catch (const XtreamException& e) {
        EXPECT_FALSE(e.toString().contains(QStringLiteral("s3cr3tpass")));
    }
    // Goes through everything logged during the test and not only the retry lines, as a request
    // address in some other line would carry the login too.
    for (const QString& line : m_log) {
        EXPECT_FALSE(line.contains(QStringLiteral("s3cr3tpass"))) << line.toStdString();
        EXPECT_FALSE(line.contains(QStringLiteral("secretuser"))) << line.toStdString();
    }
}

// An empty body is not valid JSON, yet it must not surface as a parse error: getJson turns it into
// an empty object, and the typed calls turn it into an empty list.
TEST_F(XtreamApiTest, EmptyAnswersReadAsEmptyObjectsAndLists) {
    FakeXtreamPanel panel;
    // The star applies the fault to every route, so one entry serves all the actions called below.
    panel.addFault("*", PanelFault::empty());
    auto client = api(panel);
    auto doc = run(client->getJson(QStringLiteral("get_vod_info"), {{QStringLiteral("vod_id"), QStringLiteral("1")}}));
    ASSERT_TRUE(doc->value.has_value());
    EXPECT_TRUE(doc->value->isObject());
    EXPECT_EQ(doc->value->root().get_object().size(), 0u);
    auto live = run(client->getLiveStreams());
    auto films = run(client->getVodStreams());
    auto series = run(client->getSeries());
    auto cats = run(client->getSeriesCategories());
    auto epg = run(client->getShortEpg(QStringLiteral("1")));
    // The optionals are dereferenced further down, so the test has to stop here if one of them is
    // missing.
    ASSERT_TRUE(live->value && films->value && series->value && cats->value && epg->value);
    EXPECT_TRUE(live->value->isEmpty());
    EXPECT_TRUE(films->value->isEmpty());
    EXPECT_TRUE(series->value->isEmpty());
    EXPECT_TRUE(cats->value->isEmpty());
    EXPECT_TRUE(epg->value->isEmpty());
}

// Two checks in one table. The auth field passes as 1, "1" or true and fails as 0 or as any other
// word tried here; the account status is compared without regard to case and matters only when
// requireActive is set, as the two Banned rows show.
TEST_F(XtreamApiTest, AuthenticateChecksAuthAndStatus) {
    struct Case {
        // Raw JSON, so the quotes belong to the value: 1 is a number and \"1\" is a string.
        const char* authJson;
        const char* status;
        bool requireActive;
        // Empty means that authenticate is expected to succeed; the message of such a row is not
        // looked at.
        std::optional<XtreamErrorKind> kind;
        const char* message;
    } cases[] = {
        {"1", "Active", true, std::nullopt, ""},
        {"\"1\"", "Active", true, std::nullopt, ""},
        {"true", "active", true, std::nullopt, ""},
        {"1", "Banned", true, XtreamErrorKind::disabled, "Provider line is banned"},
        {"1", "Disabled", true, XtreamErrorKind::disabled, "Provider line is disabled"},
        {"1", "Expired", true, XtreamErrorKind::expired, "Provider line has expired"},
        {"1", "Banned", false, std::nullopt, ""},
        {"0", "Active", true, XtreamErrorKind::auth, "Provider rejected the credentials"},
        {"\"yes\"", "Active", true, XtreamErrorKind::auth, "Provider rejected the credentials"},
    };
    // One panel and one client serve all rows: the account answer is changed between requests, and
    // an earlier refusal by status or auth does not stop the next request from being sent.
    FakeXtreamPanel panel;
    auto client = api(panel);
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.authJson) + " " + c.status);
        panel.setAuthJson(c.authJson);
        panel.setAccountStatus(c.status);
        auto out = run(client->authenticate(c.requireActive));
        if (!c.kind) {
            // GoogleTest builds the streamed text only when the assertion fails, so the missing
            // error of a successful request is not unpacked.
            ASSERT_TRUE(out->value.has_value()) << thrown(out->error).message.toStdString();
            EXPECT_EQ(out->value->userInfo().value(QStringLiteral("status")).toString(), QString::fromUtf8(c.status));
        } else {
            const Thrown t = thrown(out->error);
            EXPECT_EQ(t.kind, c.kind);
            EXPECT_EQ(t.message, QString::fromUtf8(c.message));
        }
    }
}

// Separates a broken answer from a bad login. Truncated JSON and a list at the top level are parse
// errors, each with its own message; an object whose user_info is absent or not an object is read
// as bad credentials.
TEST_F(XtreamApiTest, AuthenticateRejectsMalformedAnswers) {
    struct Case {
        const char* body;
        XtreamErrorKind kind;
        const char* message;
    } cases[] = {
        {"[1,2]", XtreamErrorKind::parse, "Malformed authenticate response"},
        {"{\"server_info\":{}}", XtreamErrorKind::auth, "Missing user_info — bad credentials"},
        {"{\"user_info\":\"x\"}", XtreamErrorKind::auth, "Missing user_info — bad credentials"},
        {"{\"user_info\":", XtreamErrorKind::parse, "Invalid JSON body"},
    };
    FakeXtreamPanel panel;
    auto client = api(panel);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.body);
        // Takes away the previous row's body, which has no count and would otherwise stay in force
        // next to the new one.
        panel.clearFaults();
        // The authenticate request carries no action, and the fake panel files it under the route
        // name account.
        panel.addFault("account", PanelFault::withBody(c.body));
        const Thrown t = thrown(run(client->authenticate())->error);
        EXPECT_EQ(t.kind, c.kind);
        EXPECT_EQ(t.message, QString::fromUtf8(c.message));
    }
    // The last row's truncated body has to go first, or it would answer this request before the
    // panel could check the password.
    panel.clearFaults();
    auto wrong = std::make_unique<XtreamApi>(panel.base(), QStringLiteral("user"), QStringLiteral("wrong"));
    EXPECT_EQ(thrown(run(wrong->authenticate())->error).message, QStringLiteral("Provider rejected the credentials"));
}

// Panels send these two fields as strings, whole numbers or fractions. A value that cannot be read
// leaves the field empty and does not fail the login.
TEST_F(XtreamApiTest, AccountReadsConnectionsAndExpiryTolerantly) {
    struct Case {
        // Raw JSON again: the first row sends the strings \"2\" and \"1893456000\", the second
        // sends a plain number and a fraction, and both end as integers.
        const char* maxConnections;
        const char* expiry;
        std::optional<qint64> connections;
        std::optional<qint64> expiryEpoch;
    } cases[] = {
        {"\"2\"", "\"1893456000\"", 2, 1893456000},
        {"3", "1893456000.0", 3, 1893456000},
        {"\"many\"", "null", std::nullopt, std::nullopt},
    };
    FakeXtreamPanel panel;
    auto client = api(panel);
    for (const auto& c : cases) {
        panel.setMaxConnectionsJson(c.maxConnections);
        panel.setExpiryJson(c.expiry);
        auto out = run(client->authenticate());
        ASSERT_TRUE(out->value.has_value());
        EXPECT_EQ(out->value->maxConnections(), c.connections) << c.maxConnections;
        EXPECT_EQ(out->value->expiryEpoch(), c.expiryEpoch) << c.expiry;
    }
}

// Calls each list, detail and guide action once against a catalogue of known size, so a wrong
// action name or parameter shows up as a wrong count or name.
TEST_F(XtreamApiTest, EveryActionReadsThePanelsCatalogue) {
    // The sizes set here reappear as literals below; those left at their defaults are compared
    // through the field, so a changed default does not break the test.
    PanelCatalogue cat;
    cat.channels = 9;
    cat.films = 10;
    cat.series = 5;
    cat.liveCategories = 3;
    FakeXtreamPanel panel(cat);
    auto client = api(panel);

    auto liveCats = run(client->getLiveCategories());
    ASSERT_TRUE(liveCats->value);
    ASSERT_EQ(liveCats->value->size(), 3);
    // Index 1 holds id 2: the ids start at 1 and the panel's order is kept.
    EXPECT_EQ(liveCats->value->at(1).categoryId(), QStringLiteral("2"));
    EXPECT_EQ(run(client->getVodCategories())->value->size(), cat.vodCategories);
    EXPECT_EQ(run(client->getSeriesCategories())->value->size(), cat.seriesCategories);

    auto live = run(client->getLiveStreams());
    ASSERT_TRUE(live->value);
    EXPECT_EQ(live->value->size(), 9);
    // Nine channels over three categories leave three in category 2. The loop below then checks
    // that they are the right three and not just any three.
    auto liveInCat = run(client->getLiveStreams(QStringLiteral("2")));
    ASSERT_TRUE(liveInCat->value);
    EXPECT_EQ(liveInCat->value->size(), 3);
    for (const auto& ch : *liveInCat->value) EXPECT_EQ(ch.categoryId(), QStringLiteral("2"));

    auto films = run(client->getVodStreams());
    ASSERT_TRUE(films->value);
    EXPECT_EQ(films->value->size(), 10);
    auto series = run(client->getSeries(QStringLiteral("201")));
    ASSERT_TRUE(series->value);
    EXPECT_EQ(series->value->size(), 2);

    auto film = run(client->getVodInfo(QStringLiteral("4")));
    ASSERT_TRUE(film->value);
    EXPECT_EQ(film->value->name(), QStringLiteral("Film 4"));
    // The panel answers an unknown film with a list: a broken answer, not a film "Unknown".
    auto unknownFilm = run(client->getVodInfo(QStringLiteral("999")));
    EXPECT_FALSE(unknownFilm->value);
    EXPECT_EQ(thrown(unknownFilm->error).kind, XtreamErrorKind::parse);
    EXPECT_EQ(thrown(unknownFilm->error).message, QStringLiteral("Malformed get_vod_info response"));

    auto show = run(client->getSeriesInfo(QStringLiteral("2")));
    ASSERT_TRUE(show->value);
    EXPECT_EQ(show->value->seasons().size(), size_t(cat.seasonsPerSeries));
    auto unknownShow = run(client->getSeriesInfo(QStringLiteral("999")));
    EXPECT_EQ(thrown(unknownShow->error).message, QStringLiteral("Malformed get_series_info response"));

    auto shortEpg = run(client->getShortEpg(QStringLiteral("3")));
    ASSERT_TRUE(shortEpg->value);
    // Six is the limit the client sends with this action, as limit=6 in its address. The full
    // programme list of a channel comes from getSimpleDataTable below.
    EXPECT_EQ(shortEpg->value->size(), 6);
    EXPECT_EQ(shortEpg->value->front().title(), QStringLiteral("Programme 1 on channel 3"));
    auto table = run(client->getSimpleDataTable(QStringLiteral("3")));
    ASSERT_TRUE(table->value);
    EXPECT_EQ(table->value->size(), cat.programmesPerChannel);
}

// Pins the exact query string, because parameter order and encoding are visible to the panel.
TEST_F(XtreamApiTest, RequestAddressKeepsParameterOrderAndEncodesSpacesAsPlus) {
    FakeXtreamPanel panel;
    // Each character here would change the query if sent as it is: a bare & would end the
    // password, and a bare + would be read as a space. They become %26, %2B and %2F, while the
    // space in the user name becomes +.
    panel.setCredentials("us er", "p&ss+w/rd");
    auto client = api(panel);
    ASSERT_TRUE(run(client->getShortEpg(QStringLiteral("3")))->value);
    ASSERT_TRUE(run(client->authenticate())->value);
    // These are the requests as received, with the query still encoded, in the order they arrived.
    const auto requests = panel.server().requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].path, "/player_api.php");
    EXPECT_EQ(requests[0].query, "username=us+er&password=p%26ss%2Bw%2Frd&action=get_short_epg&stream_id=3&limit=6");
    // The login request is the same address with no action behind the credentials.
    EXPECT_EQ(requests[1].query, "username=us+er&password=p%26ss%2Bw%2Frd");
    EXPECT_EQ(XtreamApi::normaliseBase(QStringLiteral(" HTTPS://Panel.Example:8080/api// ")),
              QStringLiteral("https://Panel.Example:8080/api"));
    EXPECT_EQ(XtreamApi::normaliseBase(QStringLiteral("panel.example")), QStringLiteral("http://panel.example"));
}

// dispose() also rules out later requests: they end with a network error that names the closed
// client, and the panel sees no hit at all.
TEST_F(XtreamApiTest, DisposedClientFailsAtOnceAndSendsNothing) {
    FakeXtreamPanel panel;
    auto client = api(panel);
    client->dispose();
    auto out = run(client->getLiveCategories());
    const Thrown t = thrown(out->error);
    EXPECT_EQ(t.kind, XtreamErrorKind::network);
    EXPECT_EQ(t.message, QStringLiteral("HTTP client error: HTTP request failed. Client is already closed."));
    EXPECT_EQ(panel.totalHits(), 0);
}

TEST_F(XtreamApiTest, DisposingAbortsTheRequestInFlightWithoutRetrying) {
    FakeXtreamPanel panel;
    panel.addFault("get_live_streams", PanelFault::stall());
    auto client = api(panel);
    // Started and not run, since a stalled panel would let the clock reach the time-out before the
    // client could be closed.
    auto out = start(client->getLiveStreams());
    // Closing the client earlier would only test the path where nothing has been sent yet.
    ASSERT_TRUE(waitUntil([&] { return panel.hits("get_live_streams") == 1; }));
    client->dispose();
    // Moves the clock on until the task ends, so a retry scheduled by mistake would reach the
    // panel and show up as a second hit.
    driveTo(*m_clock, out);
    EXPECT_EQ(thrown(out->error).message,
              QStringLiteral("HTTP client error: HTTP request failed. Client is already closed."));
    EXPECT_EQ(panel.hits("get_live_streams"), 1);
}

TEST_F(XtreamApiTest, CancelledRequestIsNeverSent) {
    FakeXtreamPanel panel;
    auto client = api(panel);
    RequestContext ctx;
    // Answers yes from the first time it is asked, so the request is given up before anything goes
    // out.
    ctx.cancelled = [] { return true; };
    auto out = run(client->getVodStreams(std::nullopt, ctx));
    const Thrown t = thrown(out->error);
    EXPECT_TRUE(t.cancelled);
    // The kind does not tell a cancelled request from an odd answer, as HTTP 202 is unknown too.
    // Callers have to look at the cancelled flag.
    EXPECT_EQ(t.kind, XtreamErrorKind::unknown);
    EXPECT_EQ(t.message, QStringLiteral("Request no longer wanted — not sent"));
    EXPECT_EQ(panel.totalHits(), 0);
}

// Background work climbs the ladder after a time-out (a screen's request does not, below).
TEST_F(XtreamApiTest, TimedOutTryIsRetriedAndLeavesTheBreakerAlone) {
    FakeXtreamPanel panel;
    // The first try is never answered, so only its time-out can end it, however slow the machine.
    panel.addFault("get_vod_categories", PanelFault::stall(1));
    auto client = api(panel);
    RequestContext background;
    background.lane = GuardLane::background;
    auto out = start(client->getVodCategories(background));
    ASSERT_TRUE(waitUntil([&] { return panel.hits("get_vod_categories") == 1; }));
    // The clock has stood still since the request started, so moving it by exactly one time-out is
    // enough to end the stalled try.
    m_clock->advance(XtreamApi::kDefaultTimeoutMs);
    driveTo(*m_clock, out);
    ASSERT_TRUE(out->value.has_value()) << thrown(out->error).message.toStdString();
    // One stalled try and one that was answered: the fault's count of 1 was used up by the first.
    EXPECT_EQ(panel.hits("get_vod_categories"), 2);
    EXPECT_TRUE(m_log.contains(QStringLiteral("XTREAM retry 1/3 after Request timed out — waiting 500ms")))
        << m_log.filter(u"XTREAM"_s).join(u'\n').toStdString();
    // A time-out of the whole exchange is not a miss for the breaker, whereas a refused or hanging
    // connection is.
    EXPECT_EQ(client->hostGuard()->breaker().misses(), 0);
}

// A client closed between a try's time-out and the try's next step (its reply goes with it) ends
// the request, and the try's gate permit goes back: a try left waiting for ever would hold its
// permit for the rest of the run, and two of them would stop every provider request.
TEST_F(XtreamApiTest, AClientClosedRightAfterATimeOutEndsItsRequestAndFreesTheGate) {
    FakeXtreamPanel panel;
    // The first try is never answered, so only its time-out can end it, however slow the machine.
    panel.addFault("get_vod_categories", PanelFault::stall(1));
    auto client = api(panel);
    auto out = start(client->getVodCategories());
    ASSERT_TRUE(waitUntil([&] { return panel.hits("get_vod_categories") == 1; }));
    // Due with the try's time-out and armed after it, so it runs between the time-out's abort and
    // the try's step out of that abort.
    QObject closer;
    // Destroys the client from inside a clock callback while its request is suspended, so the task
    // has to finish without touching the client again.
    m_clock->callLater(XtreamApi::kDefaultTimeoutMs, &closer, [&] { client.reset(); });
    m_clock->advance(XtreamApi::kDefaultTimeoutMs);
    // Shows that the callback really ran; without it the checks below would say nothing about a
    // closed client.
    ASSERT_EQ(client, nullptr);
    driveTo(*m_clock, out, 20'000);
    // The caller is told that the client was closed, not that the request timed out, although the
    // time-out came first.
    EXPECT_EQ(thrown(out->error).message,
              QStringLiteral("HTTP client error: HTTP request failed. Client is already closed."));
    // Both counters are static and cover all clients, so they can still be read after this one is
    // gone.
    EXPECT_EQ(XtreamApi::gateInUse(), 0);
    EXPECT_EQ(XtreamApi::requestsOnWire(), 0);
}

// Closing a client gives back at once the permits its tries hold, even a try that is still
// waiting for its host's start spacing on the clock.
TEST_F(XtreamApiTest, ClosingAClientGivesBackThePermitsOfItsWaitingTries) {
    FakeXtreamPanel panel;
    auto client = api(panel);
    // Uses up the host's start slot, which is what makes the next request on the same host wait.
    auto first = run(client->getLiveCategories());
    ASSERT_TRUE(first->value.has_value()) << thrown(first->error).message.toStdString();
    auto second = start(client->getVodCategories());
    // A try takes its permit before it waits for the spacing, so a permit is held although nothing
    // has been sent.
    ASSERT_TRUE(waitUntil([&] { return XtreamApi::gateInUse() == 1; }));
    ASSERT_GT(m_clock->pendingTimers(), 0) << "the second try waits for the host's start spacing";
    client->dispose();
    // Read before the clock moves, which shows that dispose() itself gives the permit back and
    // does not leave it to the waiting timer.
    EXPECT_EQ(XtreamApi::gateInUse(), 0);
    // The task still has to be driven to its end. It finishes without a value, and its request
    // never reaches the panel.
    driveTo(*m_clock, second);
    EXPECT_FALSE(second->value.has_value());
    EXPECT_EQ(panel.hits("get_vod_categories"), 0);
    EXPECT_EQ(XtreamApi::gateInUse(), 0);
}

TEST_F(XtreamApiTest, ConnectionCutAfterTheHeadersIsRetried) {
    FakeXtreamPanel panel;
    // The trailing 1 limits the fault to one request, so the retry gets a complete answer.
    panel.addFault("get_live_streams", PanelFault::dropped(40, 1));
    auto client = api(panel);
    auto out = run(client->getLiveStreams());
    ASSERT_TRUE(out->value.has_value()) << thrown(out->error).message.toStdString();
    EXPECT_EQ(out->value->size(), panel.catalogue().channels);
    EXPECT_EQ(panel.hits("get_live_streams"), 2);
    // A cut connection takes the same ladder as a server error, starting at 500 ms, here under the
    // message Network error.
    EXPECT_TRUE(m_log.contains(QStringLiteral("XTREAM retry 1/3 after Network error — waiting 500ms")));
    EXPECT_EQ(client->hostGuard()->breaker().misses(), 0) << "the status line had arrived";
}

TEST_F(XtreamApiTest, RefusedConnectionsOpenTheBreakerAndTheLastTryIsNotSent) {
    // The inner block destroys the panel and keeps only its address, so nothing listens on that
    // port and connecting is refused at once.
    QString deadBase;
    {
        FakeXtreamPanel gone;
        deadBase = gone.base();
    }
    XtreamApi client(deadBase, QStringLiteral("user"), QStringLiteral("pass"));
    auto out = run(client.getLiveCategories());
    const Thrown t = thrown(out->error);
    EXPECT_EQ(t.kind, XtreamErrorKind::network);
    // The caller sees the error of the last try that was sent, not the breaker's reason for
    // holding back the final one.
    EXPECT_EQ(t.message, QStringLiteral("Network error"));
    auto guard = client.hostGuard();
    ASSERT_TRUE(guard->breaker().isOpen());
    EXPECT_EQ(guard->breaker().opens(), 1);
    EXPECT_EQ(client.backgroundPause()->block(), GuardBlock::breakerOpen);
    EXPECT_EQ(m_log.filter(QStringLiteral("not answering — breaker open for 10m")).size(), 1);
    // By the last rung the breaker is open, so that retry is logged as not sent, with the
    // provider's silence as the reason.
    EXPECT_EQ(m_log.filter(QStringLiteral("XTREAM retry 3/3 not sent to 127.0.0.1 — Provider not answering")).size(),
              1);
    try {
        std::rethrow_exception(out->error);
    } catch (const XtreamException& e) {
        // The XtreamException wraps the transport failure, and it is this inner cause that
        // isNoAnswer judges.
        EXPECT_TRUE(XtreamApi::isNoAnswer(e.cause()));
    }
}

// A client that only finds out which scheme answers gives up at the first try that cannot connect
// (nothing listening, a TLS handshake with a plain-http panel); what a panel answers, even a
// server error, still climbs the ladder.
TEST_F(XtreamApiTest, FailFastOnConnectEndsAtTheFirstTryThatCannotConnect) {
    QString closed;
    {
        FakeXtreamPanel gone;
        closed = gone.base();
    }
    FakeXtreamPanel plain;
    plain.addFault("get_vod_categories", PanelFault::httpStatus(503));
    struct Case {
        const char* what;
        QString base;
        int tries; // as the fake clock shows them: the ladder's waits add up to 10.5 s
    };
    const Case cases[] = {
        {"nothing listening", closed, 1},
        {"TLS handshake with a plain panel", u"https://"_s + plain.base().mid(7), 1},
        {"server error", plain.base(), 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ProviderGuard::reset();
        // The plain panel serves two rows, and the count of 4 in the last one must not include
        // connections from the row before.
        plain.resetCounts();
        XtreamApi client(c.base, plain.username(), plain.password());
        client.setSilenceCounts(false);
        client.setFailFastOnConnect(true);
        // Time is read from the fake clock, so what is measured is the waits the client asked for
        // and not how fast the machine is.
        const qint64 before = m_clock->monotonicMs();
        auto out = run(client.getVodCategories());
        const Thrown t = thrown(out->error);
        EXPECT_TRUE(t.kind == XtreamErrorKind::network || t.kind == XtreamErrorKind::providerDown);
        const qint64 waited = m_clock->monotonicMs() - before;
        // With one try nothing may be waited for, and 500 ms is the shortest wait of the ladder.
        // With four tries the waits add up to 500 + 2000 + 8000 = 10'500 ms.
        if (c.tries == 1) {
            EXPECT_LT(waited, 500) << "no retry waits";
            EXPECT_EQ(m_log.filter(u"XTREAM retry"_s).size(), 0);
        } else {
            EXPECT_GE(waited, 10'500);
            EXPECT_EQ(plain.hits("get_vod_categories"), c.tries);
        }
        // The rows with one try expect no retry line at all, so lines from an earlier row must not
        // remain.
        m_log.clear();
    }
}

// A loopback listener whose accept queue is full, so that a further connection attempt hangs
// in its handshake (the kernel drops its SYN) instead of being refused.
class FullListener {
public:
    // Binds to port 0 so that the kernel picks a free port, reads that port back, and then takes
    // the only place in the accept queue with a connection of its own. Nothing ever calls accept,
    // so the queue stays full while the object lives.
    FullListener() {
        m_listen = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(m_listen, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        ::listen(m_listen, 0);
        // Fills in the port the kernel chose. The filler below connects to this same address, so
        // the call has to come first.
        socklen_t len = sizeof addr;
        ::getsockname(m_listen, reinterpret_cast<sockaddr*>(&addr), &len);
        m_port = ntohs(addr.sin_port);
        // One finished handshake fills a queue of length 0; non-blocking so a slow kernel never
        // holds the test here.
        m_filler = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
        ::connect(m_filler, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        ::usleep(20'000);
    }
    ~FullListener() {
        ::close(m_filler);
        ::close(m_listen);
    }
    [[nodiscard]] int port() const { return m_port; }

private:
    int m_listen{-1};
    // Kept open until the destructor: it is the connection that occupies the queue.
    int m_filler{-1};
    int m_port{0};
};

TEST_F(XtreamApiTest, UnansweredConnectAttemptsEndAfterTheConnectLimitAndCountAsNoAnswer) {
    // Held by pointer so that the listener can be closed before the test ends.
    auto listener = std::make_unique<FullListener>();
    XtreamApi client(QStringLiteral("http://127.0.0.1:%1").arg(listener->port()), QStringLiteral("user"),
                     QStringLiteral("pass"));
    auto out = start(client.getLiveCategories());
    // Each try hangs in its handshake; only the 10 s connect limit (well inside the 20 s limit
    // of the whole exchange) ends it.
    QElapsedTimer real;
    real.start();
    // The bound is in real time and keeps a request that never ends from hanging the test run.
    while (!out->done && real.elapsed() < 20'000) {
        settle(30);
        // With a try on the wire the clock moves by the connect limit, which ends the handshake.
        // Otherwise the request is waiting on the clock, for the ladder or the spacing, and the
        // clock jumps to the next timer.
        if (XtreamApi::requestsOnWire() > 0) m_clock->advance(XtreamApi::kConnectTimeoutMs);
        else if (m_clock->pendingTimers() > 0) m_clock->advance(std::max<qint64>(0, m_clock->nextDueInMs()));
    }
    ASSERT_TRUE(out->done);
    const Thrown t = thrown(out->error);
    EXPECT_EQ(t.kind, XtreamErrorKind::network);
    EXPECT_EQ(t.message, QStringLiteral("Network error"));
    try {
        std::rethrow_exception(out->error);
    } catch (const XtreamException& e) {
        EXPECT_TRUE(XtreamApi::isNoAnswer(e.cause()));
        // Two layers are opened here: the client's exception and, inside it, the transport
        // failure, whose message tells a hanging handshake from a refused one.
        try {
            std::rethrow_exception(e.cause());
        } catch (const HttpFailure& f) {
            EXPECT_EQ(f.message(), QStringLiteral("Connection timed out")) << "the handshake hung, it was not refused";
        }
    }
    EXPECT_TRUE(client.hostGuard()->breaker().isOpen()) << "two tries without an answer";
    // This text belongs to the limit of the whole exchange. Its absence shows that the shorter
    // connect limit ended the tries.
    EXPECT_FALSE(m_log.filter(QStringLiteral("Request timed out")).size() > 0);
    // Closing the listener refuses the handshakes still pending in the network stack, so the
    // client's connections wind down at once.
    listener.reset();
    settle(50);
}

// Checks both sides of the threshold, first the decision and then the decoding itself: 1'000'000
// characters stay off the worker, and one more goes to it. Truncated lists follow, each list call
// having its own message.
TEST_F(XtreamApiTest, BodiesOverAMillionCharactersDecodeOnAWorker) {
    EXPECT_FALSE(XtreamApi::decodesOnWorker(1'000'000));
    EXPECT_TRUE(XtreamApi::decodesOnWorker(1'000'001));
    FakeXtreamPanel panel;
    auto client = api(panel);
    for (int length : {1'000'000, 1'000'001}) {
        const std::string prefix = "{\"info\":{\"name\":\"";
        const std::string suffix = "\"}}";
        // Pads the name so that the body has exactly the wanted length. The prefix has 17
        // characters and the suffix 3, so a body of 1'000'000 holds a name of 999'980.
        const std::string body = prefix + std::string(size_t(length) - prefix.size() - suffix.size(), 'x') + suffix;
        ASSERT_EQ(body.size(), size_t(length));
        panel.clearFaults();
        panel.addFault("get_vod_info", PanelFault::withBody(body));
        auto out = run(client->getJson(QStringLiteral("get_vod_info"), {}));
        ASSERT_TRUE(out->value.has_value()) << length;
        std::string_view name = out->value->root()["info"]["name"].get_string().value();
        // Comparing the full length of the name shows that nothing was cut on either path.
        EXPECT_EQ(name.size(), size_t(length) - prefix.size() - suffix.size());
    }
    panel.clearFaults();
    // The list breaks off after its first field, so the answer must fail as a whole and not come
    // back as a shorter list.
    panel.addFault("get_vod_streams", PanelFault::withBody("[{\"stream_id\":1,"));
    EXPECT_EQ(thrown(run(client->getVodStreams())->error).message, QStringLiteral("Invalid VOD list payload"));
    panel.addFault("get_series", PanelFault::withBody("nope"));
    EXPECT_EQ(thrown(run(client->getSeries())->error).message, QStringLiteral("Invalid series list payload"));
    panel.addFault("get_live_streams", PanelFault::withBody("{"));
    EXPECT_EQ(thrown(run(client->getLiveStreams())->error).message, QStringLiteral("Invalid live list payload"));
}

TEST_F(XtreamApiTest, AnswersAreDecodedByTheirCharset) {
    FakeXtreamPanel panel;
    auto client = api(panel);
    // Starts with the big-endian byte-order mark; the loop then writes a zero byte before each
    // character. This works because Latin-1 codes equal the first 256 UTF-16 values: the byte e9
    // becomes 00 e9. The blank and the newline around the list are there on purpose.
    std::string utf16be = "\xfe\xff";
    for (const char c : std::string(" [{\"category_id\":\"1\",\"category_name\":\"Caf\xe9\"}]\n"))
        utf16be += std::string{'\0', c};
    struct Case {
        const char* contentType;
        std::string body;
        const char* name;
    } cases[] = {
        {"application/json", "[{\"category_id\":\"1\",\"category_name\":\"Caf\xc3\xa9\"}]", "Café"},
        {"application/json; charset=utf-8", "[{\"category_id\":\"1\",\"category_name\":\"Caf\xc3\xa9\"}]", "Café"},
        {"text/html", "[{\"category_id\":\"1\",\"category_name\":\"Caf\xe9\"}]", "Café"},
        {"text/plain; charset=ISO-8859-1", "[{\"category_id\":\"1\",\"category_name\":\"Caf\xe9\"}]", "Café"},
        // Without a charset: UTF-8 when the bytes are valid UTF-8, else Latin-1.
        {"text/html", "[{\"category_id\":\"1\",\"category_name\":\"Caf\xc3\xa9 \xd0\x9f\"}]", "Café П"},
        {"application/octet-stream", "[{\"category_id\":\"1\",\"category_name\":\"Caf\xc3\xa9\"}]", "Café"},
        {"application/json", "[{\"category_id\":\"1\",\"category_name\":\"Caf\xe9\"}]", "Café"},
        // A byte-order mark, and blanks around the answer.
        {"application/json", "\xef\xbb\xbf [{\"category_id\":\"1\",\"category_name\":\"Caf\xc3\xa9\"}] ", "Café"},
        {"application/json", utf16be, "Café"},
    };
    for (const auto& c : cases) {
        panel.clearFaults();
        PanelFault f = PanelFault::withBody(c.body);
        // The content type is set by hand on each row, since it is the header and the bytes
        // together that decide the charset.
        f.contentType = c.contentType;
        panel.addFault("get_live_categories", f);
        auto out = run(client->getLiveCategories());
        ASSERT_TRUE(out->value.has_value()) << c.contentType;
        ASSERT_EQ(out->value->size(), 1);
        EXPECT_EQ(out->value->front().categoryName(), QString::fromUtf8(c.name)) << c.contentType;
    }
}

// List answers are decoded while they arrive: by the same charset rules, across many pieces of
// the reply, and from the start again when a try is cut off halfway.
TEST_F(XtreamApiTest, ListAnswersAreDecodedWhileTheyArriveByTheirCharset) {
    FakeXtreamPanel panel;
    auto client = api(panel);
    // A plain entry placed before the accented one, so the byte that settles the charset turns up
    // only after decoding has begun.
    const std::string ascii = "{\"stream_id\":1,\"name\":\"Plain\"},";
    std::string utf16le = "\xff\xfe";
    // Little-endian this time, so the zero byte follows each character.
    for (const char c : std::string("[{\"name\":\"Caf\xe9\"}]")) utf16le += std::string{c, '\0'};
    // The row that declares utf-8 but sends a bare e9 byte expects the replacement character. A
    // declared charset is kept to, and Latin-1 is the fallback only when none was declared.
    struct Case {
        const char* contentType;
        std::string body;
        const char* name;
    } cases[] = {
        {"application/json", "[" + ascii + "{\"stream_id\":2,\"name\":\"Caf\xc3\xa9\"}]", "Café"},
        {"application/json; charset=UTF-8", "[" + ascii + "{\"stream_id\":2,\"name\":\"Caf\xc3\xa9\"}]", "Café"},
        {"text/html", "[" + ascii + "{\"stream_id\":2,\"name\":\"Caf\xe9\"}]", "Café"},
        {"application/json", "[" + ascii + "{\"stream_id\":2,\"name\":\"Caf\xe9\"}]", "Café"},
        {"text/plain; charset=ISO-8859-1", "[" + ascii + "{\"stream_id\":2,\"name\":\"Caf\xe9\"}]", "Café"},
        {"application/json; charset=utf-8", "[" + ascii + "{\"stream_id\":2,\"name\":\"Caf\xe9\"}]", "Caf\xef\xbf\xbd"},
        {"application/json", "\xef\xbb\xbf[" + ascii + "{\"stream_id\":2,\"name\":\"Caf\xc3\xa9\"}]", "Café"},
        {"application/json", utf16le, "Café"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.contentType + std::string(" ") + c.body);
        panel.clearFaults();
        PanelFault f = PanelFault::withBody(c.body);
        f.contentType = c.contentType;
        panel.addFault("get_vod_streams", f);
        auto out = run(client->getVodStreams());
        ASSERT_TRUE(out->value.has_value()) << thrown(out->error).message.toStdString();
        ASSERT_FALSE(out->value->isEmpty());
        // The accented name is in the last entry; in the UTF-16 row it is also the only one.
        EXPECT_EQ(out->value->back().name(), QString::fromUtf8(c.name));
    }

    // Some megabytes, cut off halfway on the first try: the second try's list alone comes back.
    std::string big = "[";
    constexpr int kFilms = 20'000;
    // An entry takes up about 175 bytes, which makes some 3.5 million bytes in all. The last one
    // closes the list in place of a comma.
    for (int i = 1; i <= kFilms; ++i)
        big += "{\"stream_id\":" + std::to_string(i) + ",\"name\":\"Film " + std::to_string(i) +
               "\",\"stream_icon\":\"http://img.example/" + std::string(100, 'p') + "\"}" + (i < kFilms ? "," : "]");
    panel.clearFaults();
    PanelFault cut = PanelFault::withBody(big, 1);
    // Cuts the reply around the 10'000th film, when many entries have already been decoded.
    cut.dropAfterBytes = qint64(big.size()) / 2;
    panel.addFault("get_vod_streams", cut);
    // The first fault is good for one request, so this complete answer serves the tries after it.
    panel.addFault("get_vod_streams", PanelFault::withBody(big));
    // The rows above used the same route, so only the difference counts.
    const int hitsBefore = panel.hits("get_vod_streams");
    auto out = run(client->getVodStreams());
    ASSERT_TRUE(out->value.has_value()) << thrown(out->error).message.toStdString();
    // (The network stack may resend a cut request once on its own.)
    EXPECT_GE(panel.hits("get_vod_streams") - hitsBefore, 2);
    // Films kept from the broken try would show here as about 30'000 entries.
    ASSERT_EQ(out->value->size(), kFilms);
    EXPECT_EQ(out->value->front().streamId(), QStringLiteral("1"));
    EXPECT_EQ(out->value->back().name(), QStringLiteral("Film 20000"));
}

// Covers both forms of the header, a number of seconds and a date, and text that is neither, which
// yields no value at all.
TEST_F(XtreamApiTest, RetryAfterReadsSecondsAndHttpDates) {
    const qint64 now = Clock::instance().nowMs();
    // HTTP dates have whole seconds, so the milliseconds of now are cut off before 120 s are
    // added. With now at 1'000'700 the date is 1'120'000, which is 119'300 ms away, or 120'000 -
    // 700; hence the now % 1000 in the table.
    const QDateTime inTwoMinutes = QDateTime::fromMSecsSinceEpoch((now / 1000 + 120) * 1000, QTimeZone::utc());
    // The C locale gives English day and month names whatever the machine is set to, as the header
    // format requires.
    const QString httpDate = QLocale::c().toString(inTwoMinutes, QStringLiteral("ddd, dd MMM yyyy HH:mm:ss")) +
                             QStringLiteral(" GMT");
    struct Case {
        QString text;
        std::optional<qint64> ms;
    } cases[] = {
        {QStringLiteral("5"), 5'000},          {QStringLiteral(" 3600 "), 3'600'000},  {QString(), std::nullopt},
        {QStringLiteral("   "), std::nullopt}, {QStringLiteral("soon"), std::nullopt}, {httpDate, 120'000 - now % 1000},
    };
    for (const auto& c : cases) EXPECT_EQ(XtreamApi::retryAfter(c.text), c.ms) << c.text.toStdString();
}

// The error code alone does not decide. A TimeoutError counts when it comes from the socket and
// not when the client's own limit ended the try, and UnknownNetworkError counts for a missing
// route to the host but not for an unreachable network, which is told by the message.
TEST_F(XtreamApiTest, OnlyFailuresWithoutAnyAnswerCountAsNoAnswer) {
    using E = QNetworkReply::NetworkError;
    using O = HttpFailure::Origin;
    struct Case {
        HttpFailure failure;
        bool noAnswer;
    } cases[] = {
        {{O::socket, E::ConnectionRefusedError, QStringLiteral("Connection refused")}, true},
        {{O::socket, E::RemoteHostClosedError, QStringLiteral("Connection reset by peer")}, true},
        {{O::socket, E::TimeoutError, QStringLiteral("Connection timed out")}, true},
        {{O::socket, E::HostNotFoundError, QStringLiteral("Failed host lookup")}, false},
        {{O::socket, E::UnknownNetworkError, QStringLiteral("Network is unreachable")}, false},
        {{O::socket, E::UnknownNetworkError, QStringLiteral("Network unreachable")}, false},
        {{O::socket, E::UnknownNetworkError, QStringLiteral("No route to host")}, true},
        {{O::timedOut, E::TimeoutError, QStringLiteral("Request timed out")}, false},
        {{O::aborted, E::OperationCanceledError, QStringLiteral("Request aborted")}, false},
        {{O::tls, E::SslHandshakeFailedError, QStringLiteral("handshake failed")}, false},
        {{O::client, E::ProtocolFailure, QStringLiteral("Connection reset while reading")}, true},
        {{O::client, E::ProtocolFailure, QStringLiteral("HTTP request failed. Client is already closed.")}, false},
        {{O::client, E::ProtocolFailure, QStringLiteral("Malformed status line")}, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(XtreamApi::isNoAnswer(std::make_exception_ptr(c.failure)), c.noAnswer)
            << c.failure.message().toStdString();
    // An exception of another type and a null pointer are both accepted and count as no evidence
    // against the host.
    EXPECT_FALSE(XtreamApi::isNoAnswer(std::make_exception_ptr(std::runtime_error("x"))));
    EXPECT_FALSE(XtreamApi::isNoAnswer(nullptr));
}

// Two rounds over three panels make six requests. No host gets more than two of them, so the
// overall limit can only come from the gate the clients share.
TEST_F(XtreamApiTest, AtMostTwoRequestsAreInFlightAcrossAllHosts) {
    // Declared before the clients, so the panels outlive them when the test ends.
    std::vector<std::unique_ptr<FakeXtreamPanel>> panels;
    std::vector<std::unique_ptr<XtreamApi>> clients;
    for (int i = 0; i < 3; ++i) {
        panels.push_back(std::make_unique<FakeXtreamPanel>());
        // Delays the answer so that requests overlap; with instant answers the peak of two might
        // not be seen.
        panels.back()->addFault("get_live_categories", PanelFault::slowFirstByte(150));
        clients.push_back(api(*panels.back()));
    }
    std::vector<std::shared_ptr<Outcome<QList<Category>>>> outs;
    for (int round = 0; round < 2; ++round)
        for (auto& c : clients) outs.push_back(start(c->getLiveCategories()));
    int maxOnWire = 0;
    int maxGate = 0;
    // The condition doubles as a probe: it records the highest counts each time it is checked and
    // ends the drive once all six are done.
    ASSERT_TRUE(drive(*m_clock, [&] {
        maxOnWire = std::max(maxOnWire, XtreamApi::requestsOnWire());
        maxGate = std::max(maxGate, XtreamApi::gateInUse());
        return std::all_of(outs.begin(), outs.end(), [](const auto& o) { return o->done; });
    }));
    for (const auto& o : outs) EXPECT_TRUE(o->value.has_value());
    // Equality and not an upper bound: the limit must be kept, but it must also be reached, or
    // requests would be running one by one.
    EXPECT_EQ(maxOnWire, 2);
    EXPECT_EQ(maxGate, 2);
    for (const auto& p : panels) EXPECT_LE(p->maxConcurrent(), 2);
}

} // namespace

namespace {

// A number that does not fit must not spoil the rest of the answer: the episode keeps its place
// and loses only its number, and the one after it is read as usual.
TEST_F(XtreamApiTest, ANumberBeyondSixtyFourBitsCostsOnlyItsField) {
    FakeXtreamPanel panel;
    panel.setCredentials("u", "p");
    auto client = api(panel);
    struct Case {
        const char* name;
        const char* number;
    };
    // The values fail in different ways. 1e30 fits a double but no 64-bit integer, the two long
    // integers overflow on either side of zero, and 1e400 is beyond a double as well.
    for (const Case& c : {Case{"real", "1e30"}, Case{"integer", "123456789012345678901234567890"},
                          Case{"negative", "-99999999999999999999999"}, Case{"huge exponent", "1e400"}}) {
        SCOPED_TRACE(c.name);
        panel.clearFaults();
        panel.addFault("get_series_info",
                       PanelFault::withBody(std::string(R"({"info":{"name":"Show"},"episodes":{"1":[)") +
                                            R"({"id":"11","episode_num":)" + c.number + R"(,"title":"One"},)" +
                                            R"({"id":"12","episode_num":2,"title":"Two"}]}})"));
        auto show = run(client->getSeriesInfo(QStringLiteral("2")));
        // The error is empty when the request neither failed nor gave a value, so it is checked
        // before it is unpacked.
        ASSERT_TRUE(show->value) << (show->error ? thrown(show->error).message.toStdString() : std::string());
        EXPECT_EQ(show->value->name(), QStringLiteral("Show"));
        const auto& episodes = show->value->episodes();
        ASSERT_EQ(episodes.size(), 1u);
        const auto& season = episodes.first();
        // Both episodes must still be there; dropping the first would make the checks below look
        // at the wrong one.
        ASSERT_EQ(season.size(), 2);
        EXPECT_FALSE(season[0].episodeNum());
        EXPECT_EQ(season[1].episodeNum(), 2);
    }
}

} // namespace

namespace {

// The same rule for lists, with an overflowing rating in the first entry and an overflowing id in
// the second.
TEST_F(XtreamApiTest, ANumberBeyondSixtyFourBitsInAListCostsOnlyItsField) {
    FakeXtreamPanel panel;
    panel.setCredentials("u", "p");
    auto client = api(panel);
    panel.addFault("get_series", PanelFault::withBody(R"([{"series_id":1,"name":"One","rating_5based":1e400},)"
                                                      R"({"series_id":123456789012345678901234567890,"name":"Two"},)"
                                                      R"({"series_id":3,"name":"Three"}])"));
    auto list = run(client->getSeries(std::nullopt));
    ASSERT_TRUE(list->value) << (list->error ? thrown(list->error).message.toStdString() : std::string());
    QStringList names;
    for (const Series& s : *list->value) names << s.name();
    // Only One and Three are required. Two has lost its id, and the test leaves open whether such
    // an entry is listed.
    EXPECT_TRUE(names.contains(u"One"_s) && names.contains(u"Three"_s)) << names.join(u',').toStdString();
}

} // namespace

namespace {

// Runs until the request ends, moving the clock past one try's time-out whenever a new try has
// reached the panel (the panel holds it in real time), and on to the next timer otherwise.
template <typename T>
void driveThroughTimeouts(FakeClock& clock, FakeXtreamPanel& panel, const std::string& route,
                          const std::shared_ptr<Outcome<T>>& out) {
    // A limit in real time, apart from the fake clock, so a request that never ends fails the
    // test.
    QElapsedTimer real;
    real.start();
    // Hits for which the clock has already moved. Without it, a try still winding down would be
    // taken for a new one, the clock would move by a second time-out, and the measured wait would
    // be too long.
    int seen = 0;
    while (!out->done && real.elapsed() < 60'000) {
        settle(20);
        // The request may have finished while settling, and moving the clock after that would add
        // to the time the caller measures.
        if (out->done) break;
        if (XtreamApi::requestsOnWire() > 0 && panel.hits(route) > seen) {
            seen = panel.hits(route);
            // Let the client see its request written before the clock moves past the connect limit.
            settle(50);
            clock.advance(XtreamApi::kDefaultTimeoutMs);
        } else if (XtreamApi::requestsOnWire() == 0 && clock.pendingTimers() > 0) {
            // Nothing is on the wire, so the request is waiting for a retry or a start slot.
            // Jumping exactly to the next timer adds no time the client did not ask for.
            clock.advance(std::max<qint64>(0, clock.nextDueInMs()));
        }
    }
    // ASSERT returns only from this helper, so a caller carries on after a failure here.
    ASSERT_TRUE(out->done) << "task did not finish";
}

// A panel that takes the request and then keeps silent, or answers a byte at a time, holds what a
// screen waits for one try's time-out and no longer; background work still climbs the ladder.
TEST_F(XtreamApiTest, ASilentOrDrippingPanelFailsAScreensRequestWithinOneTimeOut) {
    struct Case {
        const char* what;
        PanelFault fault;
        GuardLane lane;
        int tries;
    };
    // The dripping panel does send data, but a reply that trickles in gains no extra time and no
    // retry: its row expects the same as the stalled ones. Only the background lane gets four
    // tries.
    const Case cases[] = {
        {"stall, detail page", PanelFault::stall(), GuardLane::detail, 1},
        {"stall, user list", PanelFault::stall(), GuardLane::user, 1},
        {"drip, detail page", PanelFault::drip(50), GuardLane::detail, 1},
        {"stall, background", PanelFault::stall(), GuardLane::background, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ProviderGuard::reset();
        FakeXtreamPanel panel;
        panel.addFault("get_series_info", c.fault);
        auto client = api(panel);
        RequestContext ctx;
        ctx.lane = c.lane;
        const qint64 before = m_clock->monotonicMs();
        auto out = start(client->getSeriesInfo(QStringLiteral("1"), ctx));
        driveThroughTimeouts(*m_clock, panel, "get_series_info", out);
        const Thrown t = thrown(out->error);
        EXPECT_EQ(t.kind, XtreamErrorKind::network);
        EXPECT_EQ(t.message, QStringLiteral("Request timed out"));
        EXPECT_EQ(panel.hits("get_series_info"), c.tries);
        const qint64 waited = m_clock->monotonicMs() - before;
        // A screen's request may take one time-out plus a second of slack. Background work takes
        // at least four time-outs and the ladder's waits of 500 + 2000 + 8000 ms.
        if (c.tries == 1) EXPECT_LE(waited, XtreamApi::kDefaultTimeoutMs + 1'000);
        else EXPECT_GE(waited, 4 * XtreamApi::kDefaultTimeoutMs + 10'500);
        EXPECT_FALSE(client->hostGuard()->breaker().isOpen()) << "a time-out is no missing answer";
    }
}

// Background requests stuck on a silent panel never hold a screen's request to another one.
TEST_F(XtreamApiTest, AScreensRequestNeverWaitsForBackgroundRequestsInFlight) {
    FakeXtreamPanel silent;
    silent.addFault("get_series_info", PanelFault::stall());
    auto sweeper = api(silent);
    RequestContext background;
    background.lane = GuardLane::background;
    // Two background requests compete here, but only one gets a permit and hangs on the silent
    // panel. The other has to wait, which leaves a permit for the screens.
    auto first = start(sweeper->getSeriesInfo(QStringLiteral("1"), background));
    auto second = start(sweeper->getSeriesInfo(QStringLiteral("2"), background));
    ASSERT_TRUE(waitUntil([&] { return silent.hits("get_series_info") >= 1; }));
    // Gives the second background request time to take a permit too, if it wrongly could, before
    // the screens' requests start.
    settle(50);
    for (const GuardLane lane : {GuardLane::detail, GuardLane::user}) {
        // A host of its own each: a second start on one host waits out its spacing on the clock.
        FakeXtreamPanel healthy;
        auto page = api(healthy);
        RequestContext ctx;
        ctx.lane = lane;
        auto shown = start(page->getSeriesInfo(QStringLiteral("2"), ctx));
        // The clock stands still: only a permit left free lets this through.
        ASSERT_TRUE(waitUntil([&] { return shown->done; }, 15'000)) << "the screen's request waited";
        ASSERT_TRUE(shown->value.has_value()) << thrown(shown->error).message.toStdString();
        EXPECT_EQ(shown->value->name(), QStringLiteral("Series 2"));
    }
    // Both background requests are still open, so the screens were served beside them and not
    // after them.
    EXPECT_FALSE(first->done || second->done);
    EXPECT_LE(XtreamApi::gateInUse(), 1) << "background work holds one permit at most";
    // Ends the stalled requests at once; otherwise they would have to go through their time-outs
    // and retries.
    sweeper->dispose();
    driveTo(*m_clock, first);
    driveTo(*m_clock, second);
    EXPECT_EQ(XtreamApi::gateInUse(), 0);
}

// An answer over its kind's limit ends the request at once, whether its length is announced (then
// nothing of it is read) or found while it arrives; one of exactly the limit is still read.
TEST_F(XtreamApiTest, AnswersOverTheirLimitEndTheRequestAsTooLarge) {
    struct Case {
        const char* what;
        std::string route;
        long long bytes;
        // Whether the panel states the length up front or sends the body in chunks, in which case
        // the client learns the size only by counting.
        bool announced;
        const char* message; // none: read, and found to be no JSON
    };
    // The limits depend on the kind of answer: 32 MB for details, 16 MB for the guide, 512 MB for
    // lists. The row with exactly the limit passes the size check and fails only later, as invalid
    // JSON, so the limit itself is still allowed.
    const Case cases[] = {
        {"detail, announced", "get_series_info", XtreamApi::kDetailAnswerLimit + 1, true,
         "Answer too large (more than 32 MB)"},
        {"detail, chunked", "get_series_info", XtreamApi::kDetailAnswerLimit + 1, false,
         "Answer too large (more than 32 MB)"},
        {"detail, exactly the limit", "get_series_info", XtreamApi::kDetailAnswerLimit, false, nullptr},
        {"guide, chunked", "get_short_epg", XtreamApi::kGuideAnswerLimit + 1, false,
         "Answer too large (more than 16 MB)"},
        {"list, announced", "get_vod_streams", XtreamApi::kListAnswerLimit + 1, true,
         "Answer too large (more than 512 MB)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ProviderGuard::reset();
        FakeXtreamPanel panel;
        panel.addFault(c.route, PanelFault::huge(c.bytes, c.announced));
        auto client = api(panel);
        // The three calls return outcomes of different types, so only the error, which they have
        // in common, is kept.
        std::exception_ptr error;
        if (c.route == "get_series_info") error = run(client->getSeriesInfo(QStringLiteral("1")))->error;
        else if (c.route == "get_short_epg") error = run(client->getShortEpg(QStringLiteral("1")))->error;
        else error = run(client->getVodStreams())->error;
        const Thrown t = thrown(error);
        // Both endings are parse errors, so only the message tells an answer that was too large
        // from one that was not JSON.
        EXPECT_EQ(t.kind, XtreamErrorKind::parse);
        EXPECT_EQ(t.message, c.message ? QString::fromUtf8(c.message) : QStringLiteral("Invalid JSON body"));
        EXPECT_EQ(panel.hits(c.route), 1) << "an answer too large is not asked again";
        // An oversized answer is still an answer, so it does not pause background work on this
        // host.
        EXPECT_FALSE(client->backgroundPause().has_value());
    }
}

} // namespace
