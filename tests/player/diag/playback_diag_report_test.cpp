// The end of a diagnosed playback: the 20 s rule, the report cut into at most 12 parts with the
// cut note, the crash log's size rule, three reports a run and the preference that switches
// itself off after one.
#include "player/diag/PlaybackDiag.h"
#include "player/diag/PlaybackDiagReport.h"

#include "core/CrashLog.h"
#include "core/DeviceFacts.h"
#include "core/Preferences.h"
#include "core/ServiceAddress.h"
#include "support/Async.h"
#include "support/FakeClock.h"
#include "support/FakeHttpServer.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <mutex>
#include <vector>

using namespace tarvo;
using namespace tarvo::player;
using namespace tarvo::test;
using namespace Qt::StringLiterals;

namespace {

// Each line is exactly width characters long, provided width is at least 6. The leading five-digit
// number makes it distinct, so comparing one line also proves its place in the order.
QStringList reportLinesOf(int count, int width) {
    QStringList lines;
    for (int i = 0; i < count; ++i)
        lines << QString::number(i).rightJustified(5, u'0') + u' ' + QString(width - 6, u's');
    return lines;
}

// The report lines of a part, without its header.
QStringList reportBodyOf(const QString& part) { return part.split(u'\n').mid(1); }

// PlaybackDiag keeps its mode, hooks and report count in static state, so it is reset before and
// after each test. The hooks record what would be printed, uploaded and sent, without a crash log
// or a network.
class ReportTest : public ::testing::Test {
protected:
    void SetUp() override {
        PlaybackDiag::reset();
        Preferences::setInstance(prefs.get());
        PlaybackDiag::setOut([this](const QString& line) { printed << line; });
        PlaybackDiag::setSender([this]() -> QCoro::Task<> {
            ++sends;
            co_return;
        });
        // A test scripts the result through queueAnswers: each upload takes one answer from the
        // front, and once the list is empty all parts count as queued. With {0} the first upload
        // gives 0 and the next one-part upload gives 1.
        PlaybackDiag::setUploader([this](QStringList parts) -> QCoro::Task<int> {
            uploaded << parts;
            enabledWhileUploading = PlaybackDiag::enabled();
            const int queued = queueAnswers.isEmpty() ? int(parts.size()) : queueAnswers.takeFirst();
            co_return queued;
        });
    }
    void TearDown() override {
        PlaybackDiag::reset();
        Preferences::setInstance(nullptr);
    }
    // Returns the number of parts queued, or a negative refusal: -1 when the mode does not upload,
    // -2 when the run has used up its three reports.
    int submit(const QStringList& parts = {u"PBDIAG-REPORT x part 1/1\nline"_s}) {
        QCoro::Task<int> submitting = PlaybackDiag::submitReport(parts, u"id"_s);
        return await(std::move(submitting));
    }

    ScopedFakeClock clock; // 2025-10-09 08:53:20 UTC
    std::unique_ptr<Preferences> prefs = Preferences::inMemory();
    QStringList printed;
    QList<QStringList> uploaded;
    QList<int> queueAnswers;
    bool enabledWhileUploading{true};
    int sends{0};
};

} // namespace

TEST(PbChunkReport, ThirtyPartsOfLinesAreCutToTwelveWithTheNoteLast) {
    // 30 lines of 123 characters fill a part so far that the note only fits once the last line
    // of the twelfth part made room for it (and is counted as cut too).
    const QStringList lines = reportLinesOf(30 * 30, 123);
    const QStringList parts = pbChunkReport(lines, u"20251009-085320-1.2"_s);
    ASSERT_EQ(parts.size(), 12);
    int kept = 0;
    for (int k = 0; k < 12; ++k) {
        EXPECT_TRUE(parts[k].startsWith(u"PBDIAG-REPORT 20251009-085320-1.2 part %1/12\n"_s.arg(k + 1)));
        EXPECT_LE(parts[k].size(), CrashLog::kMaxFieldChars) << "part " << k + 1;
        kept += int(reportBodyOf(parts[k]).size());
    }
    // Twelve parts of 30 lines would hold 360. One line gives way to the note, so 359 stay and the
    // note reports 900 - 359 = 541 lines.
    const QStringList last = reportBodyOf(parts.last());
    --kept; // the note
    EXPECT_EQ(last.last(), u"report-cut lines=%1 (the rest is on stdout)"_s.arg(lines.size() - kept));
    // The lines that stayed are the first ones, in order.
    EXPECT_EQ(reportBodyOf(parts.first()).first(), lines.first());
    EXPECT_EQ(last[last.size() - 2], lines[kept - 1]);
}

TEST(PbChunkReport, ALineLongerThanAPartFillsAPartOfItsOwn) {
    // The body of a part has room for 3,736 characters here: 3,735 of the long line and the
    // ellipsis that marks the cut. The lost 1,265 characters do not count as a cut line, so no
    // note is added.
    const QString huge(5000, u'x');
    const QStringList parts = pbChunkReport({u"before"_s, huge, u"after"_s}, u"id"_s);
    ASSERT_EQ(parts.size(), 3);
    EXPECT_EQ(reportBodyOf(parts[0]), QStringList{u"before"_s});
    EXPECT_EQ(reportBodyOf(parts[1]), QStringList{QString(3735, u'x') + QChar(0x2026)});
    EXPECT_EQ(reportBodyOf(parts[2]), QStringList{u"after"_s});
    EXPECT_EQ(parts[1].section(u'\n', 0, 0), u"PBDIAG-REPORT id part 2/3"_s);
}

TEST(PbChunkReport, AShortLineAfterACutOneStillFillsTheLastPart) {
    // Eleven full parts, a twelfth holding one long line, then a line too long for the room left
    // and a short one that fits.
    QStringList lines = reportLinesOf(36 * 11, 100);
    // 3,000 + 1 + 1,000 characters exceed a part, so the second line is dropped, yet the search
    // goes on and finds room for the third. The note counts just the dropped line.
    lines << QString(3000, u'a') << QString(1000, u'b') << u"tail"_s;
    const QStringList parts = pbChunkReport(lines, u"id"_s);
    ASSERT_EQ(parts.size(), 12);
    EXPECT_EQ(reportBodyOf(parts.last()),
              (QStringList{QString(3000, u'a'), u"tail"_s, u"report-cut lines=1 (the rest is on stdout)"_s}));
}

TEST(PbPartsThatFit, StopsAtTheFirstPartThatWouldPassTheCrashLogCap) {
    // A part costs its length, one more for each newline, which JSON writes as two characters, and
    // a flat 256.
    const QString part = QString(980, u'p') + QString(20, u'\n'); // costs 1,000 + 20 + 256
    // 261,000 + 1,276 passes 262,144, so nothing fits. Starting at 262,144 - 1,276, the first part
    // lands exactly on the cap and is taken, the second is not. An oversized part also stops the
    // ones behind it, so a report gets no gap in the middle. Fourteen parts cost just 17,864, so
    // there the limit of twelve parts decides.
    const std::tuple<qint64, QStringList, int> cases[] = {
        {261'000, {part}, 0},
        {262'144 - 1276, {part, part}, 1},
        {0, {part, QString(300'000, u'x'), part}, 1},
        {0, QStringList(14, part), 12},
    };
    for (const auto& [bytes, parts, chosen] : cases) EXPECT_EQ(pbPartsThatFit(parts, bytes).size(), chosen) << bytes;
}

TEST(PbQueueViaCrashLog, QueuesIntoTheCrashLogUntilItsCap) {
    QTemporaryDir dir;
    CrashLog::useFolder(dir.path());
    const QStringList parts = pbChunkReport(reportLinesOf(80, 100), u"20251009-085320-1.1"_s);
    ASSERT_EQ(parts.size(), 3);
    EXPECT_EQ(pbQueueViaCrashLog(parts), 3);
    QFile file(CrashLog::path());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The crash log holds one JSON object per line. The newlines inside a part are escaped, so
    // readLine() returns the whole first entry.
    const QJsonObject first = QJsonDocument::fromJson(file.readLine()).object();
    EXPECT_EQ(first.value(u"kind"_s).toString(), kPlaybackDiagKind);
    EXPECT_EQ(first.value(u"error"_s).toString(), parts[0]);
    file.close();

    // Filled to just under what the next part costs: nothing is queued.
    ASSERT_TRUE(file.open(QIODevice::Append));
    // The filler and its newline take room - cost + 2 bytes, which leaves cost - 2: two bytes too
    // few for the first part.
    const qint64 room = CrashLog::kMaxBytes - CrashLog::pending().bytes;
    const qint64 cost = parts[0].size() + parts[0].count(u'\n') + 256;
    file.write(QByteArray(room - cost + 1, 'f'));
    file.write("\n");
    file.close();
    const CrashLog::Pending before = CrashLog::pending();
    EXPECT_EQ(pbQueueViaCrashLog(parts), 0);
    EXPECT_EQ(CrashLog::pending(), before);

    CrashLog::useFolder({});
    EXPECT_EQ(pbQueueViaCrashLog(parts), 0);
}

TEST_F(ReportTest, UnderTwentySecondsPlayedSendsNothingAndTwentySend) {
    PlaybackDiag::loadFrom({{kEnvPlaybackDiag, u"1"_s}}, false);
    printed.clear();
    // The time is in milliseconds and the limit is inclusive: 19,999 is refused and shown rounded
    // down as 19 s, while 20,000 passes. A refusal yields no task, so the caller has nothing to
    // wait for.
    EXPECT_FALSE(pbFinishReport(u"#1.1"_s, {u"#1.1 total x"_s}, 19'999, u"stop"_s).has_value());
    EXPECT_EQ(printed, QStringList{u"PBDIAG #1.1 report not sent: played 19 s (under 20 s)"_s});
    EXPECT_TRUE(uploaded.isEmpty());

    printed.clear();
    auto sending = pbFinishReport(u"#1.2"_s, {u"#1.2 total x"_s}, 20'000, u"dispose"_s);
    ASSERT_TRUE(sending.has_value());
    await(std::move(*sending));
    ASSERT_EQ(uploaded.size(), 1);
    // The report id is the clock's time followed by the session label without its #, here 1.2.
    EXPECT_EQ(uploaded[0], QStringList{u"PBDIAG-REPORT 20251009-085320-1.2 part 1/1\n#1.2 total x"_s});
    EXPECT_EQ(printed, QStringList{u"PBDIAG #1.2 report 20251009-085320-1.2 queued 1/1 parts (dispose)"_s});
    EXPECT_EQ(sends, 1);
}

TEST_F(ReportTest, AModeThatNeverUploadsSendsNothing) {
    // An autoplay address turns diagnostics on without uploads. Both entrances respect this:
    // pbFinishReport() ends silently even after 60 s of playback, and submitReport() answers -1
    // without calling the uploader.
    PlaybackDiag::loadFrom({{kEnvDiagPlayUrl, u"http://127.0.0.1/a.ts"_s}}, false);
    printed.clear();
    EXPECT_FALSE(pbFinishReport(u"#1.1"_s, {}, 60'000, u"stop"_s).has_value());
    EXPECT_TRUE(printed.isEmpty());
    EXPECT_EQ(submit(), -1);
    EXPECT_TRUE(uploaded.isEmpty());
}

TEST_F(ReportTest, TheFourthReportOfARunIsRefusedUnlessOneQueuedNothing) {
    PlaybackDiag::loadFrom({{kEnvPlaybackDiag, u"1"_s}}, false);
    EXPECT_EQ(submit(), 1);
    // The empty upload gives its place back, so the count goes from 1 to 1, then 2 and 3. The
    // fifth call is refused before it reaches the uploader, hence four uploads but three sends.
    queueAnswers = {0};
    EXPECT_EQ(submit(), 0) << "queued nothing: gives its place back";
    EXPECT_EQ(submit(), 1);
    EXPECT_EQ(submit(), 1) << "the third counted report";
    EXPECT_EQ(submit(), -2);
    EXPECT_EQ(uploaded.size(), 4);
    EXPECT_EQ(sends, 3) << "the crash log is sent only after something was queued";
    // The environment's switch leaves the preference alone.
    EXPECT_FALSE(prefs->contains(kPrefPlaybackDiag));
    EXPECT_TRUE(PlaybackDiag::enabled());

    printed.clear();
    auto refused = pbFinishReport(u"#2.1"_s, {u"x"_s}, 30'000, u"stop"_s);
    ASSERT_TRUE(refused.has_value());
    await(std::move(*refused));
    ASSERT_EQ(printed.size(), 1);
    EXPECT_TRUE(printed[0].endsWith(u" not sent (3 already this run) (stop)"_s)) << printed[0].toStdString();
}

TEST_F(ReportTest, APreferenceReportSwitchesThePreferenceOffAfterTheFirstThatQueued) {
    PlaybackDiag::loadFrom({}, true);
    ASSERT_EQ(PlaybackDiag::mode().source, u"pref"_s);
    // The first upload queues nothing, so the preference must survive it: diagnostics come back
    // on, no id is kept and the next report can try again.
    queueAnswers = {0};
    EXPECT_EQ(submit(), 0);
    EXPECT_FALSE(enabledWhileUploading) << "no new session starts while a preference report is queued";
    EXPECT_TRUE(PlaybackDiag::enabled());
    EXPECT_FALSE(PlaybackDiag::lastReport().has_value());

    QCoro::Task<int> submitting = PlaybackDiag::submitReport({u"p"_s}, u"20251009-085320-1.1"_s);
    EXPECT_EQ(await(std::move(submitting)), 1);
    EXPECT_EQ(PlaybackDiag::lastReport(), u"20251009-085320-1.1"_s);
    EXPECT_FALSE(PlaybackDiag::instance()->prefValue());
    EXPECT_EQ(prefs->value(kPrefPlaybackDiag), QJsonValue(false));
    EXPECT_FALSE(PlaybackDiag::enabled());
    EXPECT_EQ(PlaybackDiag::mode().source, u"off"_s);
}

TEST_F(ReportTest, AFailingUploadCountsAsNothingQueued) {
    PlaybackDiag::loadFrom({{kEnvPlaybackDiag, u"1"_s}}, false);
    // The co_return after the throw makes the lambda a coroutine, so the exception is held in the
    // task and surfaces where that is awaited, not in the call itself. submitReport() has to turn
    // it into 0.
    PlaybackDiag::setUploader([](QStringList) -> QCoro::Task<int> {
        throw std::runtime_error("disk full");
        co_return 1;
    });
    EXPECT_EQ(submit(), 0);
    EXPECT_EQ(PlaybackDiag::reportsThisRun(), 0);
    EXPECT_EQ(sends, 0);
}

// The whole road with the real queue and upload: the report's parts reach the service's crash
// endpoint (a loopback fake) with the device id, and leave the crash log once accepted.
TEST(PlaybackReportUpload, GoesThroughTheCrashLogToTheCrashEndpoint) {
    QTemporaryDir dir;
    CrashLog::useFolder(dir.path());
    await(DeviceTier::init());
    std::mutex mutex;
    std::vector<QJsonObject> bodies;
    FakeHttpServer service;
    service.route("/api/crash.php", [&](const RecordedRequest& req) {
        std::lock_guard lock(mutex);
        bodies.push_back(QJsonDocument::fromJson(QByteArray::fromStdString(req.body)).object());
        FakeResponse r = FakeResponse::json("{}");
        r.headers.emplace_back("Connection", "close");
        return r;
    });
    setServiceBaseUrlOverride(QString::fromStdString(service.baseUrl()));
    PlaybackDiag::reset();
    QStringList printed;
    PlaybackDiag::setOut([&](const QString& line) { printed << line; });
    PlaybackDiag::setDeviceId([]() -> QCoro::Task<QString> { co_return u"DEV0123456789"_s; });
    PlaybackDiag::loadFrom({{kEnvPlaybackDiag, u"1"_s}}, false);

    auto sending = pbFinishReport(u"#3.1"_s, {u"#3.1 h app=1.0.0"_s, u"#3.1 total secs=25"_s}, 25'000, u"stop"_s);
    ASSERT_TRUE(sending.has_value());
    await(std::move(*sending));

    // These settings are static and are undone before the assertions: a failing ASSERT leaves the
    // test at once, and later tests would then use the address of a stopped server.
    setServiceBaseUrlOverride(QString());
    CrashLog::useFolder(QString());
    PlaybackDiag::reset();
    ASSERT_EQ(printed.size(), 2) << printed.join(u'\n').toStdString();
    EXPECT_TRUE(printed[1].endsWith(u" queued 1/1 parts (stop)"_s)) << printed[1].toStdString();
    std::lock_guard lock(mutex);
    ASSERT_EQ(bodies.size(), 1u);
    EXPECT_EQ(bodies[0].value(u"device_id"_s).toString(), u"DEV0123456789"_s);
    const QJsonObject report = bodies[0].value(u"reports"_s).toArray().at(0).toObject();
    EXPECT_EQ(report.value(u"kind"_s).toString(), kPlaybackDiagKind);
    EXPECT_TRUE(report.value(u"error"_s).toString().contains(u"part 1/1\n#3.1 h app=1.0.0\n#3.1 total secs=25"_s))
        << report.value(u"error"_s).toString().toStdString();
}
