/*
 * Drives EpgIngest against a local HTTP server, a fake clock and a store held in memory. A test
 * sets routes, adds sources that point at them and refreshes a playlist; the ingest asks the store
 * for the sources, fetches those that are due and hands back rows, statuses and a prune limit,
 * which the test then inspects. Downloads run in real time on the event loop while the ingest's
 * timeouts follow the fake clock. A timeout test therefore starts the task, waits until the timer
 * is set and then moves the clock itself.
 */
#include "data/sources/EpgIngest.h"

#include "core/utils/Log.h"
#include "support/Async.h"
#include "support/FakeClock.h"
#include "support/FakeHttpServer.h"

#include "support/Gzip.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QSignalSpy>
#include <QTimeZone>

#include <zlib.h>

#include <map>
#include <string>
#include <vector>

using namespace tarvo;
using tarvo::test::FakeHttpServer;
using tarvo::test::FakeResponse;

namespace {

// The fake clock's default start: 2025-10-09T08:53:20Z.
constexpr qint64 kIngestNow = 1'760'000'000;

// The offset is written out here, unlike in a guide that leaves the zone to the reader.
std::string xmltvTime(qint64 secs) {
    return QDateTime::fromSecsSinceEpoch(secs, QTimeZone::utc())
               .toString(QStringLiteral("yyyyMMddHHmmss"))
               .toStdString() +
           " +0000";
}

// `count` one-hour programmes from now on, spread over a few channels.
std::string guideOf(int count, const std::string& extra = {}) {
    std::string s = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE tv SYSTEM \"xmltv.dtd\">\n<tv>\n";
    for (int i = 0; i < count; ++i) {
        // Each block of 100 shares a start hour and i % 100 picks the channel, so no two
        // programmes share both. For example, i = 250 is on Ch50 and starts two hours from now.
        const qint64 start = kIngestNow + qint64(i / 100) * 3600;
        s += "<programme start=\"" + xmltvTime(start) + "\" stop=\"" + xmltvTime(start + 3600) + "\" channel=\"Ch" +
             std::to_string(i % 100) + "\"><title>Show " + std::to_string(i) + "</title></programme>\n";
    }
    // The extra text lands inside the tv element, after the generated programmes.
    return s + extra + "</tv>\n";
}

// The body exactly as given: the fake server compresses text types itself when asked for gzip.
FakeResponse raw(std::string body) {
    FakeResponse r = FakeResponse::text(std::move(body));
    r.contentType = "application/octet-stream";
    return r;
}

// QCoro's waitFor never returns for a task that ends in an exception: catch it in a coroutine.
QCoro::Task<bool> failsWithRuntimeError(QCoro::Task<int> task) {
    // Turns the expected exception into a plain true, which can be awaited like other results.
    // Another kind of exception is not caught here and would still end the task with an error.
    try {
        co_await std::move(task);
    } catch (const std::runtime_error&) {
        co_return true;
    }
    co_return false;
}

// Plays the part of the database and logs what the ingest does to it: batch sizes, statuses and
// prune limits in call order. It applies statuses to its own sources as well, so a second refresh
// sees the outcome of the first.
class MemoryEpgStore final : public EpgIngestStore {
public:
    QCoro::Task<std::vector<EpgIngestSource>> epgSourcesFor(QString playlistId) override {
        // Inside a coroutine the throw is kept in the task and comes out where the task is
        // awaited, not at the call. An empty playlist id would match the cleared field and throw
        // too, so tests use ids with text.
        if (failSourcesFor == playlistId) throw std::runtime_error("disk I/O error");
        std::vector<EpgIngestSource> out;
        for (const auto& s : sources) {
            if (s.playlistId == playlistId) out.push_back(s);
        }
        co_return out;
    }
    QCoro::Task<> upsertEpgSource(EpgSourceStatus status) override {
        statuses.push_back(status);
        // A status for an unknown id is logged above but adds no source.
        for (auto& s : sources) {
            if (s.id != status.id) continue;
            s.lastFetchedAt = status.lastFetchedAt;
            // A status without a count leaves the old number in place, while the error is always
            // overwritten, so a success clears the last failure.
            if (status.lastCount) s.lastCount = status.lastCount;
            s.lastError = status.lastError;
        }
        co_return;
    }
    QCoro::Task<> upsertEpg(std::shared_ptr<const std::vector<EpgRow>> rows) override {
        batchSizes.push_back(rows->size());
        // Counts each row received, including repeats that collapse to one entry in the map below.
        stored += qint64(rows->size());
        if (keepRows) {
            for (const auto& r : *rows) entries[{r.channelId, r.start}] = r;
        }
        co_return;
    }
    QCoro::Task<qint64> pruneEpgBefore(qint64 epochSeconds) override {
        prunes.push_back(epochSeconds);
        qint64 n = 0;
        for (auto it = entries.begin(); it != entries.end();) {
            // The comparison is strict: a programme that stops exactly at the limit stays. erase
            // returns the next position, so the iterator moves on by itself only when nothing was
            // removed.
            if (it->second.stop < epochSeconds) {
                it = entries.erase(it);
                ++n;
            } else {
                ++it;
            }
        }
        co_return n;
    }

    // The reference points into the vector, so it must not be used after sources are added or
    // cleared. An unknown id throws, which fails the test at once.
    [[nodiscard]] const EpgIngestSource& source(const QString& id) const {
        for (const auto& s : sources) {
            if (s.id == id) return s;
        }
        throw std::out_of_range("no source");
    }

    std::vector<EpgIngestSource> sources;
    // Keyed by channel and start: a later row with the same pair replaces the earlier one.
    std::map<std::pair<QString, qint64>, EpgRow> entries;
    // Gets one number per upsertEpg call, so an empty list means that nothing was written at all.
    std::vector<std::size_t> batchSizes;
    std::vector<EpgSourceStatus> statuses;
    std::vector<qint64> prunes;
    qint64 stored{0};
    bool keepRows{true};
    QString failSourcesFor;
};

class EpgIngestTest : public ::testing::Test {
protected:
    // The returned source is a copy. To change its fetch time, count or enabled flag, edit
    // store->sources, which is what the ingest reads.
    EpgIngestSource addSource(const QString& id, const std::string& path,
                              const QString& playlist = QStringLiteral("p1")) {
        EpgIngestSource s;
        s.id = id;
        s.playlistId = playlist;
        s.url = QString::fromStdString(server.baseUrl() + path);
        s.label = id + QStringLiteral(" guide");
        store->sources.push_back(s);
        return s;
    }

    // Waits for the run to end, so it does not suit tests that must move the clock halfway; those
    // call ingest.refresh directly and keep the task.
    int refresh(const QString& playlist = QStringLiteral("p1"), bool force = false) {
        return tarvo::test::await(ingest.refresh(playlist, force));
    }

    // The ingest is declared last, so it is built after the clock and store it works with and
    // destroyed before them.
    tarvo::test::ScopedFakeClock clock{kIngestNow * 1000};
    FakeHttpServer server;
    std::shared_ptr<MemoryEpgStore> store = std::make_shared<MemoryEpgStore>();
    EpgIngest ingest{store};
};

} // namespace

// ---------------------------------------------------------------------------------------------

TEST_F(EpgIngestTest, GzipIsRecognisedByItsBytesWhateverTheAddressSays) {
    const std::string plain = guideOf(30);
    struct Case {
        const char* path;
        FakeResponse response;
    };
    FakeResponse encoded = raw(tarvo::test::gzip(plain, Z_BEST_SPEED));
    encoded.headers = {{"Content-Encoding", "gzip"}};
    const Case cases[] = {
        {"/guide.xml", raw(tarvo::test::gzip(plain, Z_BEST_SPEED))}, // gzip, no header, plain-looking name
        {"/guide.xml.gz", raw(plain)},                               // plain, gzip-looking name
        {"/guide", encoded},                                         // gzip announced by the server
        {"/text", FakeResponse::text(plain)},                        // the server compresses it on the fly
        {"/chunked.gz",
         [&] {
             auto r = raw(tarvo::test::gzip(plain, Z_BEST_SPEED));
             r.chunked = true;
             // Single-byte chunks can split even the two-byte gzip signature, so the format has to
             // be recognised across reads.
             r.chunkSize = 1;
             return r;
         }()},
    };
    int n = 0;
    for (const auto& c : cases) {
        server.route(c.path, c.response);
        // Ids must differ (s0, s1 and so on), because statuses are matched to sources by id.
        addSource(QStringLiteral("s%1").arg(n++), c.path);
    }
    // Five sources of 30 programmes give 150: the result adds up what each source delivered,
    // although the rows are the same ones.
    EXPECT_EQ(refresh(), 30 * int(std::size(cases)));
    for (const auto& s : store->sources) {
        EXPECT_EQ(s.lastCount, std::optional<qint64>(30)) << s.url.toStdString();
        EXPECT_EQ(s.lastError, std::nullopt) << s.url.toStdString();
    }
    EXPECT_EQ(server.requests().front().header("accept-encoding"), "gzip");
    EXPECT_EQ(store->entries.size(), 30u); // the same programmes each time
    // The map sorts by channel first, so its first entry is ch0, lower-cased from the guide's
    // "Ch0".
    EXPECT_EQ(store->entries.begin()->second.channelId, QStringLiteral("ch0"));
    EXPECT_EQ(store->entries.begin()->second.title, QStringLiteral("Show 0"));
}

TEST_F(EpgIngestTest, StoresInBatchesRecordsStatusAndPrunes) {
    // 20:30 at +0200 on the fake clock's day is 18:30 UTC.
    const std::string offset =
        "<programme start=\"20251009203000 +0200\" channel=\"zone\"><title>Late</title></programme>\n";
    // 4499 generated programmes and the one with an offset make 4500.
    server.route("/g", FakeResponse::text(guideOf(4499, offset)));
    addSource(QStringLiteral("s1"), "/g");
    QStringList lines;
    // The sink refers to a local list, so it is removed right after the run; a failing ASSERT
    // further down would otherwise return with the sink still set.
    tarvo::log::setSink([&](const QString& l) { lines << l; });

    EXPECT_EQ(refresh(), 4500);
    tarvo::log::setSink(nullptr);

    // Rows go out in batches of 2000, and the remainder of 500 is written at the end.
    EXPECT_EQ(store->batchSizes, (std::vector<std::size_t>{2000, 2000, 500}));
    ASSERT_EQ(store->statuses.size(), 1u);
    const EpgSourceStatus& st = store->statuses[0];
    EXPECT_EQ(st.lastFetchedAt, kIngestNow);
    EXPECT_EQ(st.lastCount, std::optional<qint64>(4500));
    EXPECT_EQ(st.lastError, std::nullopt);
    EXPECT_EQ(st.label, QStringLiteral("s1 guide"));
    EXPECT_TRUE(st.enabled);
    // A single prune per run, with its limit one day (86400 s) before now.
    EXPECT_EQ(store->prunes, (std::vector<qint64>{kIngestNow - 86400}));
    EXPECT_TRUE(lines.contains(QStringLiteral("EPG SOURCE \"s1 guide\": 4500 programmes")))
        << lines.join('\n').toStdString();

    const qint64 t1830 = QDateTime(QDate(2025, 10, 9), QTime(18, 30), QTimeZone::utc()).toSecsSinceEpoch();
    const auto it = store->entries.find({QStringLiteral("zone"), t1830});
    ASSERT_NE(it, store->entries.end());
    // The programme has no stop attribute, and its stop is then stored as equal to its start.
    EXPECT_EQ(it->second.stop, t1830);
    EXPECT_EQ(it->second.title, QStringLiteral("Late"));
}

TEST_F(EpgIngestTest, DeclaredLengthOverTheLimitFailsBeforeTheBody) {
    FakeResponse huge = FakeResponse::text("");
    // 209715200 / (1024 * 1024) = 200, the figure in the message below.
    huge.headers = {{"Content-Length", "209715200"}}; // and no body follows
    server.route("/huge", huge);
    addSource(QStringLiteral("s1"), "/huge");
    store->sources[0].lastCount = 77;

    EXPECT_EQ(refresh(), 0); // no clock advance needed: it never waits for the body
    const auto& s = store->source(QStringLiteral("s1"));
    EXPECT_EQ(s.lastError, std::optional<QString>(QStringLiteral(
                               "Too big for a TV (200MB). Use a single-country guide, not an all-countries one.")));
    // The failure carries no count, so the number from before the run stays.
    EXPECT_EQ(s.lastCount, std::optional<qint64>(77));
    EXPECT_EQ(s.lastFetchedAt, std::optional<qint64>(kIngestNow));
    // With nothing stored, the prune is left out as well, so a failed run does not thin out the
    // old guide.
    EXPECT_TRUE(store->batchSizes.empty());
    EXPECT_TRUE(store->prunes.empty());
}

TEST_F(EpgIngestTest, BodyOverTheLimitWithoutLengthFailsWhileStreaming) {
    XmltvLimits limits;
    // 1 << 20 bytes is 1 MB, against a body of a little over 3 MB of mostly blanks. A chunked
    // reply announces no length, so the limit can trip only while the body is being read.
    limits.byteLimit = 1 << 20;
    ingest.setLimits(limits);
    FakeResponse r = FakeResponse::text(guideOf(0, std::string(3 << 20, ' ')));
    r.chunked = true;
    r.chunkSize = 64 * 1024;
    server.route("/big", r);
    addSource(QStringLiteral("s1"), "/big");
    EXPECT_EQ(refresh(), 0);
    const auto err = store->source(QStringLiteral("s1")).lastError.value_or(QString());
    EXPECT_EQ(err, QStringLiteral("Too big for a TV (1MB). Use a single-country guide, not an all-countries one."));
}

// The first programmes of a guide over the limit stay stored and shown, so the source says it
// holds them rather than keeping the count of an older fetch.
TEST_F(EpgIngestTest, ProgrammeOverTheLimitStopsTheSourceAndCountsWhatItKept) {
    // All these programmes share one channel and start, so the map would end with a single row;
    // the counters are enough here.
    store->keepRows = false;
    std::string doc = "<tv>\n";
    const std::string one = "<programme start=\"" + xmltvTime(kIngestNow) + "\" channel=\"c\"/>\n";
    doc.reserve(one.size() * 400'001 + 16);
    // One programme more than the limit of 400000, so the last one trips it.
    for (int i = 0; i < 400'001; ++i) doc += one;
    doc += "</tv>\n";
    server.route("/many", raw(tarvo::test::gzip(doc, Z_BEST_SPEED)));
    addSource(QStringLiteral("s1"), "/many");
    store->sources[0].lastCount = 5;

    EXPECT_EQ(refresh(), 400'000);
    EXPECT_EQ(store->stored, 400'000);
    // 200 batches of 2000 are the full 400000: the last batch before the limit is still written,
    // and the count below matches it.
    EXPECT_EQ(store->batchSizes.size(), 200u);
    const auto& s = store->source(QStringLiteral("s1"));
    EXPECT_EQ(s.lastError, std::optional<QString>(QStringLiteral(
                               "Too big for a TV (over 400000 programmes). Use a single-country guide, not an "
                               "all-countries one.")));
    EXPECT_EQ(s.lastCount, std::optional<qint64>(400'000));
}

TEST_F(EpgIngestTest, RefreshDuringARunIsRememberedAndRunsUnforcedAfterwards) {
    FakeResponse slow = FakeResponse::text(guideOf(5));
    // Real time, not fake: it keeps the first run busy while the two other refreshes arrive.
    slow.delayBeforeHeadersMs = 300;
    server.route("/a", slow);
    server.route("/b", FakeResponse::text(guideOf(5)));
    server.route("/c", FakeResponse::text(guideOf(5)));
    server.route("/c-recent", FakeResponse::text(guideOf(5)));
    addSource(QStringLiteral("a"), "/a", QStringLiteral("pa"));
    addSource(QStringLiteral("b"), "/b", QStringLiteral("pb"));
    addSource(QStringLiteral("c"), "/c", QStringLiteral("pc"));
    addSource(QStringLiteral("c2"), "/c-recent", QStringLiteral("pc"));
    // Fetched an hour ago, so an unforced run skips it and a forced one would not. Its hit count
    // shows which kind the follow-up was.
    store->sources.back().lastFetchedAt = kIngestNow - 3600;

    QSignalSpy runningChanges(&ingest, &EpgIngest::runningChanged);
    auto first = ingest.refresh(QStringLiteral("pa"));
    EXPECT_TRUE(ingest.running());
    auto second = ingest.refresh(QStringLiteral("pb"), true);
    auto third = ingest.refresh(QStringLiteral("pc"), true);
    // A refresh during a run does not wait its turn: its task is ready at once with 0, and the
    // playlist is merely noted for later.
    ASSERT_TRUE(second.isReady());
    ASSERT_TRUE(third.isReady());
    EXPECT_EQ(tarvo::test::await(std::move(second)), 0);
    EXPECT_EQ(tarvo::test::await(std::move(third)), 0);
    // There is room for one playlist, so pc has pushed out pb.
    EXPECT_EQ(ingest.pendingPlaylistId(), std::optional<QString>(QStringLiteral("pc")));

    EXPECT_EQ(tarvo::test::await(std::move(first)), 5);
    // The first task ends before the follow-up run does, and running drops to false between the
    // two. Waiting for the hit on /c as well keeps the test from stopping in that gap.
    ASSERT_TRUE(tarvo::test::waitUntil([&] { return server.hits("/c") == 1 && !ingest.running(); }));
    EXPECT_EQ(server.hits("/a"), 1);
    EXPECT_EQ(server.hits("/b"), 0);        // replaced by the later request
    EXPECT_EQ(server.hits("/c-recent"), 0); // the follow-up run is not forced
    EXPECT_EQ(ingest.pendingPlaylistId(), std::nullopt);
    EXPECT_EQ(runningChanges.count(), 4); // on, off, on, off
}

// Not a source's own failure: it reaches the caller, and the ingest is free for the next run.
TEST_F(EpgIngestTest, FailureToReadSourcesReachesTheCaller) {
    server.route("/g", raw(guideOf(2)));
    addSource(QStringLiteral("a"), "/g");
    store->failSourcesFor = QStringLiteral("p1");
    // The exception must also release the running flag; if it stayed set, the later refresh would
    // be put off and return 0.
    EXPECT_TRUE(tarvo::test::await(failsWithRuntimeError(ingest.refresh(QStringLiteral("p1")))));
    EXPECT_FALSE(ingest.running());
    EXPECT_TRUE(store->statuses.empty());

    store->failSourcesFor.clear();
    // No fetch time was recorded for the source, so it is still due and needs no force.
    EXPECT_EQ(refresh(), 2);
}

TEST_F(EpgIngestTest, RecentFetchesAreSkippedUnlessForcedAndDisabledNever) {
    struct Case {
        const char* name;
        // No value means the source was never fetched, which makes it due.
        std::optional<qint64> fetchedAgo;
        bool enabled;
        bool force;
        bool fetched;
    };
    // The six hours are inclusive: an age of exactly 6 * 3600 s fetches again and 5 h does not.
    // Force overrides the age but not a disabled source.
    const Case cases[] = {
        {"never fetched", std::nullopt, true, false, true},
        {"5 h ago", 5 * 3600, true, false, false},
        {"6 h ago", 6 * 3600, true, false, true},
        {"5 h ago, forced", 5 * 3600, true, true, true},
        {"disabled, forced", std::nullopt, false, true, false},
    };
    server.route("/g", FakeResponse::text(guideOf(3)));
    for (const auto& c : cases) {
        // Each row starts with one fresh source and zeroed hits, so a fetch time from the row
        // before cannot decide the next one.
        store->sources.clear();
        server.resetCounts();
        addSource(QStringLiteral("s"), "/g");
        store->sources[0].enabled = c.enabled;
        if (c.fetchedAgo) store->sources[0].lastFetchedAt = kIngestNow - *c.fetchedAgo;
        EXPECT_EQ(refresh(QStringLiteral("p1"), c.force), c.fetched ? 3 : 0) << c.name;
        EXPECT_EQ(server.hits("/g"), c.fetched ? 1 : 0) << c.name;
    }
}

TEST_F(EpgIngestTest, EmptyGuidesAreRecordedAndNothingIsPruned) {
    server.route("/empty", FakeResponse::text(guideOf(0)));
    server.route("/nobody", FakeResponse::text(""));
    addSource(QStringLiteral("e1"), "/empty");
    // A reply without a body counts as a guide without programmes, not as broken XML.
    addSource(QStringLiteral("e2"), "/nobody");
    addSource(QStringLiteral("skipped"), "/empty");
    // Fetched a minute ago, so the run passes it over and writes no status: two statuses below,
    // not three.
    store->sources.back().lastFetchedAt = kIngestNow - 60;

    EXPECT_EQ(refresh(), 0);
    for (const char* id : {"e1", "e2"}) {
        const auto& s = store->source(QString::fromLatin1(id));
        // An empty guide sets the count to 0, unlike a failed fetch, which leaves the old count
        // alone.
        EXPECT_EQ(s.lastCount, std::optional<qint64>(0)) << id;
        EXPECT_EQ(s.lastError, std::optional<QString>(QStringLiteral("No programmes found in this guide"))) << id;
    }
    EXPECT_EQ(store->statuses.size(), 2u);
    EXPECT_TRUE(store->prunes.empty());
}

TEST_F(EpgIngestTest, SilentServerTimesOutAfterSixtySeconds) {
    FakeResponse mute = FakeResponse::text(guideOf(1));
    mute.delayBeforeHeadersMs = 600'000; // cut short when the server stops
    server.route("/mute", mute);
    addSource(QStringLiteral("s1"), "/mute");

    // Not awaited here, since the fake clock has to move while the request is open.
    auto task = ingest.refresh(QStringLiteral("p1"));
    // The clock may move only once the timeout is set and the request has arrived; time passed
    // earlier would not count towards the 60 s.
    ASSERT_TRUE(tarvo::test::waitUntil([&] { return clock->pendingTimers() > 0 && server.hits("/mute") == 1; }));
    clock->advance(59'000);
    // This wait is meant to run out: 200 ms of real time give the ingest a chance to stop too
    // early, at 59 s.
    EXPECT_FALSE(tarvo::test::waitUntil([&] { return !ingest.running(); }, 200));
    // 59 + 1 reaches exactly 60 s, and the timeout is due at that point.
    clock->advance(1'000);
    ASSERT_TRUE(tarvo::test::waitUntil([&] { return !ingest.running(); }));
    EXPECT_EQ(tarvo::test::await(std::move(task)), 0);
    EXPECT_EQ(store->source(QStringLiteral("s1")).lastError,
              std::optional<QString>(QStringLiteral("The guide server did not answer within 60 s — try again")));
}

TEST_F(EpgIngestTest, StalledBodyEndsAfterFortyFiveQuietSeconds) {
    FakeResponse stall = FakeResponse::text(guideOf(40));
    stall.chunkSize = 512;
    stall.chunkDelayMs = 600'000; // the second piece never comes
    server.route("/stall", stall);
    addSource(QStringLiteral("s1"), "/stall");

    auto task = ingest.refresh(QStringLiteral("p1"));
    // The head is in once the 60 s wait has given way to the 45 s one; the first piece travels
    // with it, so a moment of real time lets it arrive before fake time passes.
    ASSERT_TRUE(tarvo::test::waitUntil([&] { return clock->nextDueInMs() == 45'000; }));
    // The condition is never true, so this simply runs the event loop for 200 ms.
    tarvo::test::waitUntil([] { return false; }, 200);
    clock->advance(44'000);
    EXPECT_FALSE(tarvo::test::waitUntil([&] { return !ingest.running(); }, 200));
    // 44 + 1.5 = 45.5 s, just past the 45 s that the body may stay silent.
    clock->advance(1'500);
    ASSERT_TRUE(tarvo::test::waitUntil([&] { return !ingest.running(); }));
    EXPECT_EQ(tarvo::test::await(std::move(task)), 0);
    EXPECT_EQ(store->source(QStringLiteral("s1")).lastError,
              std::optional<QString>(QStringLiteral("Guide stopped sending — try again")));
}

TEST_F(EpgIngestTest, SourceFailuresAreRecordedAndTheRunGoesOn) {
    FakeResponse dropped = FakeResponse::text(guideOf(200));
    dropped.chunkSize = 1000;
    // The connection ends after 3000 bytes of a longer guide, so the download fails partway
    // through.
    dropped.dropAfterBytes = 3000;
    server.route("/404", FakeResponse::text("nope", 404));
    server.route("/drop", dropped);
    server.route("/ok", FakeResponse::text(guideOf(7)));
    addSource(QStringLiteral("a404"), "/404");
    addSource(QStringLiteral("bdrop"), "/drop");
    // Added by hand because addSource builds http addresses on the test server. The 9 is an
    // earlier count that has to outlive the failure.
    store->sources.push_back(EpgIngestSource{QStringLiteral("cfile"), QStringLiteral("p1"),
                                             QStringLiteral("file:///etc/passwd"), QStringLiteral("local"), true,
                                             std::nullopt, 9, std::nullopt});
    addSource(QStringLiteral("dok"), "/ok");
    addSource(QStringLiteral("erefused"), "/x");
    // Nothing is expected to listen on port 1, so the connection itself fails and there is no HTTP
    // status to report.
    store->sources.back().url = QStringLiteral("http://127.0.0.1:1/guide.xml");

    // The 7 come from the good guide alone, which stands after three failing sources and is still
    // reached.
    EXPECT_EQ(refresh(), 7);
    struct Expect {
        const char* id;
        const char* errorStart;
    };
    const Expect expected[] = {
        {"a404", "Server said 404"},
        {"bdrop", "Guide download was interrupted"},
        {"cfile", "Guide address must start with http:// or https://"},
        {"erefused", "Could not download the guide"},
    };
    for (const auto& e : expected) {
        const auto& s = store->source(QString::fromLatin1(e.id));
        EXPECT_TRUE(s.lastError.value_or(QString()).startsWith(QString::fromLatin1(e.errorStart)))
            << e.id << ": " << s.lastError.value_or(QString()).toStdString();
        // A failed fetch is stamped with the time just like a good one, even for the address
        // turned down because of its scheme.
        EXPECT_EQ(s.lastFetchedAt, std::optional<qint64>(kIngestNow)) << e.id;
    }
    EXPECT_EQ(store->source(QStringLiteral("cfile")).lastCount, std::optional<qint64>(9));
    EXPECT_EQ(store->source(QStringLiteral("dok")).lastCount, std::optional<qint64>(7));
}

// A hostile or broken guide fails that source only; what was stored before stays.
TEST_F(EpgIngestTest, HostileOrMalformedGuidesKeepWhatWasStored) {
    // Uses the entity x, which the guide served at /external declares as living in a separate
    // file. If it were loaded, the title would become "pwned".
    const std::string inner = "<programme start=\"" + xmltvTime(kIngestNow) +
                              "\" channel=\"x\"><title>&x;</title></programme>";
    std::string laughs = "<?xml version=\"1.0\"?>\n<!DOCTYPE tv [\n<!ENTITY l0 \"lol\">\n";
    // Each level repeats the one before ten times, so l9 stands for 10^9 copies of "lol", about
    // three billion characters from a few hundred bytes.
    for (int i = 1; i <= 9; ++i) {
        laughs += "<!ENTITY l" + std::to_string(i) + " \"";
        for (int k = 0; k < 10; ++k) laughs += "&l" + std::to_string(i - 1) + ";";
        laughs += "\">\n";
    }
    laughs += "]>\n<tv><programme start=\"" + xmltvTime(kIngestNow) +
              "\" channel=\"x\"><title>&l9;</title></programme></tv>";
    // Points back at the test server, so an attempt to load it would show up in the hit count.
    const std::string dtdUrl = server.baseUrl() + "/evil.dtd";
    server.route("/evil.dtd", FakeResponse::text("<!ENTITY x \"pwned\">"));
    server.route("/external", FakeResponse::text("<?xml version=\"1.0\"?>\n<!DOCTYPE tv [<!ENTITY x SYSTEM \"" +
                                                 dtdUrl + "\">]>\n<tv>" + inner + "</tv>"));
    server.route("/laughs", FakeResponse::text(laughs));
    // guideOf already closes the tv element, so the extra tag comes after the end of the root and
    // makes the document malformed.
    server.route("/broken", FakeResponse::text(guideOf(3) + "<programme></tv>"));
    server.route("/plain-doctype", FakeResponse::text("<?xml version=\"1.0\"?>\n<!DOCTYPE tv SYSTEM \"" + dtdUrl +
                                                      "\">\n<tv><programme start=\"" + xmltvTime(kIngestNow) +
                                                      "\" channel=\"y\"><title>fine</title></programme></tv>"));
    addSource(QStringLiteral("a"), "/external");
    addSource(QStringLiteral("b"), "/laughs");
    addSource(QStringLiteral("c"), "/broken");
    addSource(QStringLiteral("d"), "/plain-doctype");
    // Gives each source an old count, to tell a count that was kept (11) from one that was
    // written.
    for (auto& s : store->sources) s.lastCount = 11;
    // Has the same channel and start as the programmes in the two rejected guides, so a row stored
    // from either would replace this title.
    const EpgRow kept{QStringLiteral("x"), kIngestNow, kIngestNow + 60, QStringLiteral("kept"), std::nullopt};
    store->entries[{kept.channelId, kept.start}] = kept;

    // The 1 is from /plain-doctype: a DOCTYPE that merely names an outside DTD is accepted. The
    // three programmes ahead of the broken tail add nothing to the result.
    EXPECT_EQ(refresh(), 1);
    for (const char* id : {"a", "b"}) {
        const auto& s = store->source(QString::fromLatin1(id));
        EXPECT_TRUE(s.lastError.value_or(QString()).startsWith(QStringLiteral("Guide rejected"))) << id;
        EXPECT_EQ(s.lastCount, std::optional<qint64>(11)) << id;
    }
    EXPECT_TRUE(store->source(QStringLiteral("c"))
                    .lastError.value_or(QString())
                    .startsWith(QStringLiteral("Guide is not valid XML")));
    EXPECT_EQ(store->source(QStringLiteral("d")).lastCount, std::optional<qint64>(1));
    EXPECT_EQ(server.hits("/evil.dtd"), 0); // nothing the document names is ever fetched
    ASSERT_EQ(store->entries.count({QStringLiteral("x"), kIngestNow}), 1u);
    EXPECT_EQ(store->entries.at({QStringLiteral("x"), kIngestNow}).title, QStringLiteral("kept"));
    EXPECT_EQ(store->entries.at({QStringLiteral("y"), kIngestNow}).title, QStringLiteral("fine"));
}

TEST(EpgIngestText, LongErrorsAreShortened) {
    // A text of exactly 120 characters is still passed through unchanged.
    const QString exact(120, QLatin1Char('e'));
    EXPECT_EQ(epgShortError(exact), exact);
    // 117 + 83 = 200 characters; the switch from a to b marks the place of the cut.
    const QString longer = QString(117, QLatin1Char('a')) + QString(83, QLatin1Char('b'));
    const QString cut = epgShortError(longer);
    // 117 kept characters and the ellipsis, which is a single character, make 118, so a shortened
    // text ends up shorter than the longest one left alone.
    EXPECT_EQ(cut.size(), 118);
    EXPECT_EQ(cut, QString(117, QLatin1Char('a')) + QStringLiteral("…"));
}
