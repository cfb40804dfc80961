/*
 * Exercises the crash log from writing a line to its delivery. Reports are recorded as JSON lines
 * in a temporary folder, and a flush posts them in batches to a fake local server, which keeps the
 * bodies for the tests to inspect. Most checks compare the file left on disk with what the server
 * received, since a report must not be lost when a post fails. A second fixture adds the capture
 * of Qt messages and follows them to the printed log, the file and the next handler. The folder,
 * service address, message handler and log sink are global, so they are restored after use.
 */
#include "core/CrashLog.h"

#include "core/DeviceFacts.h"
#include "core/ServiceAddress.h"
#include "core/utils/Log.h"
#include "support/Async.h"
#include "support/FakeClock.h"
#include "support/FakeHttpServer.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <atomic>
#include <mutex>

using namespace tarvo;
using namespace tarvo::test;

namespace {

// A missing file and an empty one both read as empty bytes, so tests that need the file gone ask
// for its existence separately.
QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Returns void because gtest's ASSERT macros can only be used in such functions.
void writeAll(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// The number ends up in the error text, so lines can be told apart and their order checked.
QByteArray validLine(int n) {
    return QStringLiteral(R"({"ts":"2026-01-01T00:00:00.000Z","kind":"zone","error":"e%1","stack":""})")
               .arg(n)
               .toUtf8() +
           "\n";
}

// Numbers run on from first: validLines(50, 100) gives e100 to e149, the tail of a queue of 150.
QByteArray validLines(int count, int first = 0) {
    QByteArray out;
    for (int i = first; i < first + count; ++i) out += validLine(i);
    return out;
}

// The crash endpoint of a fake service: answers with a chosen status and keeps every body.
class CrashLogTest : public ::testing::Test {
protected:
    // Must be called before the flush, as it sets up the route. The delay holds the answer back,
    // which gives a test time to act while a post is out.
    void SET_UP_SERVER(int status, int delayMs = 0) {
        m_status = status;
        m_server.route("/api/crash.php", [this, delayMs](const RecordedRequest& req) {
            const int now = ++m_concurrent;
            // Raises the maximum without a lock. With a maximum of 1 and now at 2 the exchange
            // stores 2. If another thread has stored 3 meanwhile, the exchange fails, seen is
            // reloaded as 3 and the loop ends.
            int seen = m_maxConcurrent.load();
            while (now > seen && !m_maxConcurrent.compare_exchange_weak(seen, now)) {
            }
            {
                // Handlers run on the server's threads, so both lists are filled under the lock;
                // they get one entry each per request and share their indexes.
                std::lock_guard lock(m_mutex);
                m_bodies.push_back(QJsonDocument::fromJson(QByteArray::fromStdString(req.body)).object());
                m_contentTypes.push_back(req.header("content-type"));
            }
            FakeResponse r = FakeResponse::json("{}", m_status);
            r.delayBeforeHeadersMs = delayMs;
            // A kept-alive client connection would hold the server's shutdown for seconds.
            r.headers.emplace_back("Connection", "close");
            --m_concurrent;
            return r;
        });
    }

    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        CrashLog::useFolder(m_dir.path());
        setServiceBaseUrlOverride(QString::fromStdString(m_server.baseUrl()));
        await(DeviceTier::init());
    }
    // Undoes both global settings, so a later test cannot write into this folder, which is about
    // to be deleted, or post to this server.
    void TearDown() override {
        CrashLog::useFolder(QString());
        setServiceBaseUrlOverride(QString());
    }

    // Gives the number of reports in each post, in order of arrival, so one comparison covers both
    // the number of posts and their sizes.
    [[nodiscard]] std::vector<int> postSizes() {
        std::lock_guard lock(m_mutex);
        std::vector<int> sizes;
        for (const auto& b : m_bodies) sizes.push_back(int(b.value(QStringLiteral("reports")).toArray().size()));
        return sizes;
    }

    QTemporaryDir m_dir;
    FakeHttpServer m_server;
    std::atomic<int> m_status{200};
    std::atomic<int> m_concurrent{0};
    std::atomic<int> m_maxConcurrent{0};
    std::mutex m_mutex;
    std::vector<QJsonObject> m_bodies;
    std::vector<std::string> m_contentTypes;
    // Declared last, so it goes first: the handler threads end before the members they read.
    FakeHttpServer::StopGuard m_stopFirst{m_server};
};

// One queue length and server status, with the expected size of each post and the number of lines
// that must remain in the file.
struct FlushCase {
    const char* name;
    int queued;
    int status;
    std::vector<int> posts;
    int linesLeft;
};

// Found by gtest through the argument's namespace, so a failing case is shown by its name instead
// of as raw bytes.
void PrintTo(const FlushCase& c, std::ostream* os) { *os << c.name; }

class CrashLogFlush : public CrashLogTest, public ::testing::WithParamInterface<FlushCase> {};

// A flush sends 20 lines a pass and at most five passes: 45 go as 20, 20 and 5, while 150 stop
// after 100 and leave 50. A failed post ends the flush, so status 500 sees a single post of 20 and
// keeps all 45 lines.
TEST_P(CrashLogFlush, SendsInPassesOfTwenty) {
    const FlushCase& c = GetParam();
    SET_UP_SERVER(c.status);
    writeAll(CrashLog::path(), validLines(c.queued));
    const QByteArray before = readAll(CrashLog::path());

    await(CrashLog::flush(QStringLiteral("1.2.3"), QStringLiteral("ABCDEF012345")));

    EXPECT_EQ(postSizes(), c.posts);
    EXPECT_EQ(CrashLog::pending().lines, c.linesLeft);
    // A 404 is treated like a success: the lines are removed although the server had no such page.
    const bool delivered = c.status == 200 || c.status == 404;
    // An emptied queue means that the file is deleted, not left behind with no content.
    if (c.linesLeft == 0) {
        EXPECT_FALSE(QFile::exists(CrashLog::path()));
    } else if (!delivered) {
        EXPECT_EQ(readAll(CrashLog::path()), before);
    } else {
        // What is left is the tail of the queue, in order.
        EXPECT_EQ(readAll(CrashLog::path()), validLines(c.linesLeft, c.queued - c.linesLeft));
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, CrashLogFlush,
                         ::testing::Values(FlushCase{"FortyFiveGoAsTwentyTwentyFive", 45, 200, {20, 20, 5}, 0},
                                           FlushCase{"HundredFiftyLeaveFifty", 150, 200, {20, 20, 20, 20, 20}, 50},
                                           FlushCase{"NotFoundCountsAsDelivered", 45, 404, {20, 20, 5}, 0},
                                           FlushCase{"ServerErrorKeepsFileByteForByte", 45, 500, {20}, 45},
                                           FlushCase{"RefusedKeepsFile", 3, 403, {3}, 3}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(CrashLogTest, ReportCarriesDeviceAndVersion) {
    SET_UP_SERVER(200);
    CrashLog::record(QStringLiteral("playback-diag"), QStringLiteral("boom"), QStringLiteral("at main"));
    await(CrashLog::flush(QStringLiteral("1.2.3"), QStringLiteral("ABCDEF012345")));

    ASSERT_EQ(m_bodies.size(), 1u);
    const QJsonObject body = m_bodies[0];
    EXPECT_EQ(body.value(QStringLiteral("device_id")).toString(), QStringLiteral("ABCDEF012345"));
    const QJsonObject report = body.value(QStringLiteral("reports")).toArray().at(0).toObject();
    EXPECT_EQ(report.value(QStringLiteral("kind")).toString(), QStringLiteral("playback-diag"));
    EXPECT_EQ(report.value(QStringLiteral("error")).toString(), QStringLiteral("boom"));
    EXPECT_EQ(report.value(QStringLiteral("stack")).toString(), QStringLiteral("at main"));
    EXPECT_EQ(report.value(QStringLiteral("app_version")).toString(), QStringLiteral("1.2.3"));
    EXPECT_EQ(report.value(QStringLiteral("make")).toString(), QStringLiteral("Windows"));
    EXPECT_EQ(report.value(QStringLiteral("model")).toString(), QStringLiteral("PC"));
    EXPECT_TRUE(report.value(QStringLiteral("android")).isNull());
    // The key itself must be sent, with null as its value.
    EXPECT_TRUE(report.contains(QStringLiteral("android")));
    // Searching backwards from position 0 tests for a prefix, so a charset after the type is
    // accepted.
    EXPECT_EQ(m_contentTypes[0].rfind("text/plain", 0), 0u);
}

TEST_F(CrashLogTest, LinesThatAreNotObjectsAreDroppedNeverSent) {
    SET_UP_SERVER(200);
    // Five lines, of which the text, the empty line and the array are dropped. Two reports go out,
    // and nothing remains to keep the file for.
    writeAll(CrashLog::path(), validLine(1) + "not json\n\n[1,2]\n" + validLine(2));
    await(CrashLog::flush(QStringLiteral("1"), QStringLiteral("ABCDEF012345")));
    EXPECT_EQ(postSizes(), std::vector<int>{2});
    EXPECT_FALSE(QFile::exists(CrashLog::path()));
}

TEST_F(CrashLogTest, FileWithoutReportsIsClearedWithoutAPost) {
    SET_UP_SERVER(200);
    // The string and the number are valid JSON but not objects, so they are no reports either.
    writeAll(CrashLog::path(), "garbage\n\"text\"\n42\n");
    await(CrashLog::flush(QStringLiteral("1"), QStringLiteral("ABCDEF012345")));
    EXPECT_EQ(m_server.hits("/api/crash.php"), 0);
    EXPECT_FALSE(QFile::exists(CrashLog::path()));
}

// Without an id the flush ends before it contacts the server, and the queue stays for a later one.
TEST_F(CrashLogTest, EmptyDeviceIdSendsNothing) {
    SET_UP_SERVER(200);
    writeAll(CrashLog::path(), validLines(3));
    await(CrashLog::flush(QStringLiteral("1"), QString()));
    EXPECT_EQ(m_server.totalHits(), 0);
    EXPECT_EQ(readAll(CrashLog::path()), validLines(3));
}

// One broken byte sequence stops the whole flush: even the valid first line is neither sent nor
// removed.
TEST_F(CrashLogTest, InvalidUtf8EndsTheFlushUntouched) {
    SET_UP_SERVER(200);
    // The space after the second escape is needed: a hex escape takes in as many hex digits as
    // follow, and the b of broken is one.
    const QByteArray bytes = validLine(1) + "\xff\xfe broken\n";
    writeAll(CrashLog::path(), bytes);
    await(CrashLog::flush(QStringLiteral("1"), QStringLiteral("ABCDEF012345")));
    EXPECT_EQ(m_server.totalHits(), 0);
    EXPECT_EQ(readAll(CrashLog::path()), bytes);
}

class CrashLogDuringPost : public CrashLogTest, public ::testing::WithParamInterface<int> {};

// A post removes only the lines it carried. The file is changed while the answer is on its way, so
// clearing it as a whole on success would lose the late line.
TEST_P(CrashLogDuringPost, LineRecordedWhilePostIsOutSurvives) {
    const int status = GetParam();
    SET_UP_SERVER(status, 400);
    writeAll(CrashLog::path(), validLines(5));
    // Not awaited yet: the task runs on while the test waits for the request to arrive, and only
    // then is the extra line written.
    auto task = CrashLog::flush(QStringLiteral("1"), QStringLiteral("ABCDEF012345"));
    ASSERT_TRUE(waitUntil([&] { return m_server.hits("/api/crash.php") == 1; }));
    CrashLog::record(QStringLiteral("zone"), QStringLiteral("late line"));
    await(std::move(task));

    if (status == 200) {
        // Carried over into the next pass of the same flush and sent there.
        ASSERT_EQ(postSizes(), (std::vector<int>{5, 1}));
        const auto late = m_bodies[1].value(QStringLiteral("reports")).toArray().at(0).toObject();
        EXPECT_EQ(late.value(QStringLiteral("error")).toString(), QStringLiteral("late line"));
        EXPECT_FALSE(QFile::exists(CrashLog::path()));
    } else {
        // After a failure the old lines keep their place at the front and the late line follows
        // them, 6 in all.
        EXPECT_EQ(readAll(CrashLog::path()).left(validLines(5).size()), validLines(5));
        EXPECT_EQ(CrashLog::pending().lines, 6);
        EXPECT_TRUE(readAll(CrashLog::path()).contains("late line"));
    }
}

INSTANTIATE_TEST_SUITE_P(Statuses, CrashLogDuringPost, ::testing::Values(200, 500));

TEST_F(CrashLogTest, PostThatOutlastsItsLimitLeavesTheFile) {
    // The server's delay runs in real time and the post limit on the fake clock, so the limit can
    // pass long before the answer comes.
    SET_UP_SERVER(200, 3000);
    writeAll(CrashLog::path(), validLines(3));
    ScopedFakeClock clock;
    auto task = CrashLog::flush(QStringLiteral("1"), QStringLiteral("ABCDEF012345"));
    ASSERT_TRUE(waitUntil([&] { return m_server.hits("/api/crash.php") == 1; }));
    // One millisecond short of the limit the post is still waiting; the last one ends it.
    clock->advance(CrashLog::kPostLimitMs - 1);
    QCoreApplication::processEvents();
    EXPECT_FALSE(task.isReady());
    clock->advance(1);
    // The wait of one real second is shorter than the server's 3 seconds, so finishing here can
    // only come from the limit.
    ASSERT_TRUE(waitUntil([&] { return task.isReady(); }, 1000));
    EXPECT_EQ(readAll(CrashLog::path()), validLines(3));
    m_server.stop();
}

TEST_F(CrashLogTest, FlushesNeverOverlap) {
    SET_UP_SERVER(200, 150);
    writeAll(CrashLog::path(), validLines(45));
    auto first = CrashLog::flush(QStringLiteral("1"), QStringLiteral("ABCDEF012345"));
    // Started while the first is still busy. It waits for its turn and then finds the queue empty,
    // so the posts are those of a single flush.
    auto second = CrashLog::flush(QStringLiteral("1"), QStringLiteral("ABCDEF012345"));
    await(std::move(second));
    // Only the second task was awaited, so a finished first one shows that they ran one after the
    // other.
    EXPECT_TRUE(first.isReady());
    EXPECT_EQ(postSizes(), (std::vector<int>{20, 20, 5}));
    EXPECT_EQ(m_maxConcurrent.load(), 1);
}

TEST_F(CrashLogTest, RecordWritesOneScrubbedLineInFieldOrder) {
    ScopedFakeClock clock(1'760'000'000'123);
    CrashLog::record(QStringLiteral("zone"), QStringLiteral("GET http://p.tv/get.php?username=u&password=p failed"));
    const QByteArray line = readAll(CrashLog::path());
    // Compared as raw bytes, because a parsed QJsonObject would no longer show the order of the
    // fields. The clock value of 1760000000123 ms becomes the timestamp with its 123 ms, and the
    // path and query of the address are replaced while the host stays.
    EXPECT_EQ(line, QByteArray(R"({"ts":"2025-10-09T08:53:20.123Z","kind":"zone",)"
                               R"("error":"GET http://p.tv/[redacted-path] failed","stack":""})"
                               "\n"));
    EXPECT_EQ(CrashLog::pending(), (CrashLog::Pending{line.size(), 1}));
}

TEST_F(CrashLogTest, LongTextsAreCutAfterScrubbing) {
    // One text is far over the limit and the other a single character over; both end up at 4000.
    CrashLog::record(QStringLiteral("zone"), QString(5000, QLatin1Char('x')), QString(4001, QLatin1Char('y')));
    const QJsonObject o = QJsonDocument::fromJson(readAll(CrashLog::path())).object();
    EXPECT_EQ(o.value(QStringLiteral("error")).toString().size(), 4000);
    EXPECT_EQ(o.value(QStringLiteral("stack")).toString().size(), 4000);
}

TEST_F(CrashLogTest, SizeLimitTakesOneMoreLineAtExactlyTheLimit) {
    // The size of the file before the record, and the number of lines expected after it.
    struct Case {
        qint64 size;
        int linesAfter;
    };
    for (const Case c : {Case{CrashLog::kMaxBytes, 2}, Case{CrashLog::kMaxBytes + 1, 1}}) {
        // One long valid line padded to the chosen size.
        QByteArray line = validLine(0);
        // The search text is 9 characters long, so the padding goes inside the empty stack value
        // and the line stays valid JSON. The amount is worked out before the insert, so the line
        // comes to exactly the chosen size, newline included.
        line.insert(line.indexOf("\"stack\":\"") + 9, QByteArray(c.size - line.size(), 'p'));
        ASSERT_EQ(line.size(), c.size);
        writeAll(CrashLog::path(), line);
        CrashLog::record(QStringLiteral("zone"), QStringLiteral("more"));
        EXPECT_EQ(CrashLog::pending().lines, c.linesAfter) << c.size;
    }
}

TEST_F(CrashLogTest, ImageFetchNoiseIsNotRecorded) {
    // Both calls share the kind and the error text; only the stack differs, so the image reader's
    // frame is what gets the first one dropped.
    CrashLog::record(kToolkitErrorKind, QStringLiteral("Connection reset by peer"),
                     QStringLiteral("QQuickPixmapReader::networkRequestDone"));
    CrashLog::record(kToolkitErrorKind, QStringLiteral("Connection reset by peer"), QStringLiteral("Player::open"));
    EXPECT_EQ(CrashLog::pending().lines, 1);
}

// An empty folder turns recording off: the path is empty, and a record is dropped without an
// error.
TEST_F(CrashLogTest, WithoutAFolderNothingIsKept) {
    CrashLog::useFolder(QString());
    CrashLog::record(QStringLiteral("zone"), QStringLiteral("lost"));
    EXPECT_EQ(CrashLog::pending(), CrashLog::Pending{});
    EXPECT_TRUE(CrashLog::path().isEmpty());
}

// The capture on Qt's message handler, with a handler of the test's own in front of it.
std::vector<QString> g_passedOn;
// Qt takes a plain function pointer here, which cannot capture the fixture, so the messages go to
// a global list.
void keptHandler(QtMsgType, const QMessageLogContext&, const QString& msg) { g_passedOn.push_back(msg); }

// Follows one message to its three possible ends: the printed log, the crash file and the handler
// that was installed before the capture.
class ErrorCaptureTest : public CrashLogTest {
protected:
    void SetUp() override {
        CrashLogTest::SetUp();
        g_passedOn.clear();
        // Has to come before installErrorCapture, which passes messages on to the handler it finds
        // in place.
        m_previous = qInstallMessageHandler(keptHandler);
        log::setSink([this](const QString& l) { m_printed << l; });
        installErrorCapture();
    }
    void TearDown() override {
        // Taken down in the reverse order: the capture goes first, then the handler from before
        // the test returns. The sink captures this fixture, so it must be cleared before the
        // fixture is gone.
        removeErrorCapture();
        qInstallMessageHandler(m_previous);
        log::setSink(nullptr);
        CrashLogTest::TearDown();
    }
    QtMessageHandler m_previous{nullptr};
    QStringList m_printed;
};

// The same scrubbed text must reach all three ends: the path with the user's details is replaced,
// the host stays readable.
TEST_F(ErrorCaptureTest, WarningIsPrintedRecordedAndPassedOnScrubbed) {
    qWarning("open failed: http://p.tv/live/u/p/1.ts");
    ASSERT_EQ(m_printed.size(), 1);
    EXPECT_TRUE(m_printed[0].startsWith(QStringLiteral("Qt error (default): open failed: http://p.tv/[redacted-path]")))
        << m_printed[0].toStdString();
    ASSERT_EQ(g_passedOn.size(), 1u);
    EXPECT_EQ(g_passedOn[0], QStringLiteral("open failed: http://p.tv/[redacted-path]"));
    const QJsonObject o = QJsonDocument::fromJson(readAll(CrashLog::path())).object();
    EXPECT_EQ(o.value(QStringLiteral("kind")).toString(), kToolkitErrorKind);
    EXPECT_EQ(o.value(QStringLiteral("error")).toString(), QStringLiteral("open failed: http://p.tv/[redacted-path]"));
}

// A failed picture download is kept out of the crash file only; it is still printed and passed on.
TEST_F(ErrorCaptureTest, ImageSocketErrorIsPrintedNotRecordedButPassedOn) {
    qWarning("qrc:/Main.qml:10:5: QML Image: Socket operation timed out");
    EXPECT_EQ(m_printed.size(), 1);
    EXPECT_EQ(g_passedOn.size(), 1u);
    EXPECT_EQ(CrashLog::pending().lines, 0);
}

// Debug messages are neither printed nor recorded, but they are scrubbed before the next handler
// sees them.
TEST_F(ErrorCaptureTest, DebugMessagesAreOnlyPassedOn) {
    qDebug("token=abc");
    EXPECT_TRUE(m_printed.isEmpty());
    ASSERT_EQ(g_passedOn.size(), 1u);
    EXPECT_EQ(g_passedOn[0], QStringLiteral("token=[redacted]"));
    EXPECT_EQ(CrashLog::pending().lines, 0);
}

// Uses the plain fixture, as the app body runs inside initObservability. An exception that escapes
// it is turned into exit status 1 instead of ending the process, and it is printed and recorded
// with the password removed.
TEST_F(CrashLogTest, EscapingErrorOfTheAppIsRecordedAsZone) {
    QStringList printed;
    log::setSink([&](const QString& l) { printed << l; });
    const int status = initObservability([]() -> int { throw std::runtime_error("bad password=hunter2"); });
    // This fixture's TearDown handles neither the capture nor the sink, so both are cleared here.
    // The sink must go before the local list it writes to.
    removeErrorCapture();
    log::setSink(nullptr);
    EXPECT_EQ(status, 1);
    ASSERT_EQ(printed.size(), 1);
    EXPECT_TRUE(printed[0].startsWith(QStringLiteral("Uncaught (zone): bad password=[redacted]")));
    const QJsonObject o = QJsonDocument::fromJson(readAll(CrashLog::path())).object();
    EXPECT_EQ(o.value(QStringLiteral("kind")).toString(), QStringLiteral("zone"));
    EXPECT_EQ(o.value(QStringLiteral("error")).toString(), QStringLiteral("bad password=[redacted]"));
}

} // namespace
