// The finished recordings as the screens list them from a folder of dated part files: titles,
// starts and labels; the first sweep keeps what is there, a later one deletes a recording that
// started ten days ago or more as a whole, never a kept one or a part of one; keep marks cover
// all files of a recording; the adult stamp hides that channel's recordings only; a pending
// standby test is settled by its own files alone.

#include "app/startup/PcRecordingService.h"
#include "app/startup/StandbyCheck.h"

#include "core/Preferences.h"
#include "features/recordings/RecorderFixture.h"
#include "features/recordings/pc/PcFiles.h"
#include "state/adult/AdultCells.h"
#include "state/cells/Cell.h"
#include "state/recordings/RecordingLabels.h"
#include "state/recordings/RecordingLine.h"
#include "state/recordings/RecordingServiceCells.h"

#include <QDateTime>
#include <QFile>
#include <QJsonArray>

using namespace tarvo;
using namespace tarvo::app;
using namespace tarvo::test;
using namespace Qt::Literals::StringLiterals;

namespace {

constexpr qint64 kDayMs = 86'400'000;

struct RecordingServiceTest : RecorderFixture {
    std::unique_ptr<Preferences> prefs = Preferences::inMemory();
    std::unique_ptr<recordings::PcRecorder> recorder = makeRecorder();
    std::shared_ptr<PcRecordingService> service = std::make_shared<PcRecordingService>(*recorder);

    RecordingServiceTest() { Preferences::setInstance(prefs.get()); }
    ~RecordingServiceTest() override {
        await(recorder->dispose());
        Preferences::setInstance(nullptr);
    }

    // A part file of a recording that started `agoMs` before the fake now, last changed
    // `changedAgoMs` before it.
    QString file(const QString& title, qint64 agoMs, int part, qint64 bytes, qint64 changedAgoMs) {
        const qint64 start = nowMs() - agoMs;
        const QString path = recordings::pcPartPath(dir.path(), title, start, part);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(bytes, 'x'));
        f.flush();
        f.setFileTime(QDateTime::fromMSecsSinceEpoch(nowMs() - changedAgoMs), QFileDevice::FileModificationTime);
        return path;
    }
    QStringList names() {
        QStringList out;
        for (const auto& r : await(service->list())) out << r.title;
        out.sort();
        return out;
    }
};

} // namespace

TEST_F(RecordingServiceTest, AFailingRecorderCallIsLoggedAndAnswersItsFallback) {
    const int answer = await(pcRecorderCall<int>(
        []() -> QCoro::Task<int> {
            throw std::out_of_range("no such row");
            co_return 1;
        },
        -1));
    EXPECT_EQ(answer, -1);
    EXPECT_TRUE(log.has(u"PcRecorder call failed: std::out_of_range"_s));
    EXPECT_EQ(await(pcRecorderCall<int>([]() -> QCoro::Task<int> { co_return 7; }, -1)), 7);
}

TEST_F(RecordingServiceTest, ListsEveryTsFileWithItsStartAndLabels) {
    const QString first = file(u"News"_s, kDayMs, 0, 2000, kDayMs - 60'000);
    const QString second = file(u"News"_s, kDayMs, 1, 1000, kDayMs - 120'000);
    QFile other(dir.path() + u"/b.mp4"_s);
    ASSERT_TRUE(other.open(QIODevice::WriteOnly));
    QFile upper(dir.path() + u"/a.TS"_s);
    ASSERT_TRUE(upper.open(QIODevice::WriteOnly));
    upper.write("12");
    upper.flush();
    upper.setFileTime(QDateTime::fromMSecsSinceEpoch(nowMs() - 5 * kDayMs), QFileDevice::FileModificationTime);
    upper.close();

    const QList<state::Recording> all = await(service->list());
    ASSERT_EQ(all.size(), 3);
    // Newest change first; the part file is listed on its own with the same start.
    EXPECT_EQ(all[0].path, second);
    EXPECT_EQ(all[1].path, first);
    EXPECT_EQ(all[2].title, u"a.TS"_s);
    const QString stamp = recordings::pcRecordingStamp(nowMs() - kDayMs);
    EXPECT_EQ(all[1].title, u"News_"_s + stamp);
    EXPECT_EQ(all[0].title, u"News_"_s + stamp + u"_part2"_s);
    EXPECT_EQ(all[0].startMs, all[1].startMs);
    EXPECT_EQ(all[1].stamp, state::recordingStamp(QDateTime::fromMSecsSinceEpoch(all[1].startMs)));
    EXPECT_EQ(all[1].sizeBytes, 2000);
    EXPECT_EQ(all[2].startMs, all[2].modifiedMs); // no stamp in its name: its change is its start
}

TEST_F(RecordingServiceTest, TheSweepKeepsWhatWasThereFirstThenDeletesWholeRecordingsTenDaysOld) {
    file(u"Before"_s, 30 * kDayMs, 0, 10, 30 * kDayMs);
    EXPECT_EQ(await(service->sweepExpired(nowMs())), 0); // first sweep: all kept
    EXPECT_EQ(PcRecordingService::storedKeptPaths().size(), 1);
    EXPECT_EQ(prefs->value(u"rec_retention_grandfathered_v1"_s), QJsonValue(true));

    // A long recording whose later part changed only yesterday goes with its first part.
    file(u"Long"_s, 11 * kDayMs, 0, 10, 11 * kDayMs);
    file(u"Long"_s, 11 * kDayMs, 1, 10, kDayMs);
    // A kept recording stays whole, whichever part was marked.
    file(u"Kept"_s, 12 * kDayMs, 0, 10, 12 * kDayMs);
    const QString keptPart = file(u"Kept"_s, 12 * kDayMs, 1, 10, 12 * kDayMs);
    await(service->setKept(keptPart, true));
    // Nine days and 23 hours: one day left, not deleted.
    file(u"Young"_s, 9 * kDayMs + 23 * 3'600'000, 0, 10, 9 * kDayMs);

    EXPECT_EQ(await(service->sweepExpired(nowMs())), 2);
    const QStringList left = names();
    EXPECT_EQ(left.size(), 4) << left.join(u", "_s).toStdString();
    for (const QString& name : left) EXPECT_FALSE(name.startsWith(u"Long"_s)) << name.toStdString();
    for (const auto& r : await(service->list()))
        if (r.title.startsWith(u"Young"_s)) EXPECT_EQ(state::daysUntilAutoDelete(r.startMs, nowMs()), 1);

    // The keep mark of one part covers both; letting it go lets both go.
    const auto all = await(service->list());
    const QSet<QString> kept = PcRecordingService::keptPathsAmong(all, PcRecordingService::storedKeptPaths());
    int keptFiles = 0;
    for (const auto& r : all)
        if (r.title.startsWith(u"Kept"_s)) keptFiles += kept.contains(r.path);
    EXPECT_EQ(keptFiles, 2);
    await(service->setKept(keptPart, false));
    EXPECT_EQ(await(service->sweepExpired(nowMs())), 2);
    EXPECT_EQ(names().size(), 2); // "Before" (kept since the first sweep) and "Young"
}

TEST_F(RecordingServiceTest, TheListHidesStampedAdultChannelsWhileAdultContentIsHidden) {
    file(u"Night Club"_s, kDayMs, 0, 10, kDayMs);
    file(u"Night Club"_s, kDayMs, 1, 10, kDayMs);
    file(u"Night Club Extra"_s, kDayMs, 0, 10, kDayMs);
    state::Container cells;
    cells.overrideValue(state::adultVisibilityProvider, AdultVisibility::hidden);
    installRecordingServices(cells, service);
    PcRecordingService::markAdult(&cells, u"Night Club!"_s);
    EXPECT_EQ(prefs->value(QString::fromLatin1(state::kAdultRecordingPrefixesKey)),
              QJsonValue(QJsonArray{u"Night Club"_s}));
    ASSERT_TRUE(waitUntil([&] { return cells.read(state::recordingsProvider).hasData(); }));
    const QList<state::Recording> shown = *cells.read(state::recordingsProvider).value();
    ASSERT_EQ(shown.size(), 1);
    EXPECT_TRUE(shown.first().title.startsWith(u"Night Club Extra_"_s));

    // Stems come back at the next start.
    state::Container again;
    EXPECT_EQ(again.read(state::adultRecordingPrefixesProvider), QSet<QString>{u"Night Club"_s});
}

TEST_F(RecordingServiceTest, AStandbyTestIsSettledByItsOwnFilesOnly) {
    const qint64 start = nowMs() - 5 * 60'000;
    prefs->setValue(u"standby_pending_started_at"_s, start);
    // The user's recording in the test's window, even one whose title holds the test's words.
    file(u"My TarvoTV standby test clip"_s, 5 * 60'000, 0, 3 * 1024 * 1024, 4 * 60'000);
    file(u"Film"_s, 5 * 60'000, 0, 3 * 1024 * 1024, 4 * 60'000);
    file(QString::fromLatin1(kStandbyTestTitle), 5 * 60'000, 0, 2'097'151, 4 * 60'000);
    state::Container cells;
    await(evaluatePendingStandbyTest(&cells, service));
    EXPECT_EQ(cells.read(state::standbyCapabilityProvider).verdict, state::StandbyVerdict::sleeps);
    EXPECT_EQ(prefs->value(u"standby_pending_started_at"_s), QJsonValue(0));
    EXPECT_EQ(names().size(), 2);

    // A start under 90 s ago waits for a later start of the program.
    prefs->setValue(u"standby_pending_started_at"_s, nowMs() - 60'000);
    file(QString::fromLatin1(kStandbyTestTitle), 60'000, 0, 2'097'152, 30'000);
    await(evaluatePendingStandbyTest(&cells, service));
    EXPECT_EQ(names().size(), 3);
    clock->advance(31'000);
    await(evaluatePendingStandbyTest(&cells, service));
    EXPECT_EQ(cells.read(state::standbyCapabilityProvider).verdict, state::StandbyVerdict::records);
    EXPECT_EQ(names().size(), 2);
}
