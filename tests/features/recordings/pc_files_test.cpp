// Part files, their names and the recordings folder: where a part ends and the next begins, how a
// recording continues after a restart, and which paths count as inside the folder.

#include "features/recordings/pc/PcFiles.h"
#include "features/recordings/pc/PcLog.h"
#include "features/recordings/pc/PcPartWriter.h"

#include "core/utils/Log.h"
#include "support/FakeClock.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>

using namespace tarvo;
using namespace tarvo::recordings;
using namespace tarvo::test;
using namespace Qt::Literals::StringLiterals;

namespace {

// Checks the file side of a recording in two groups. The first calls free functions that turn a
// title and a start time into a part's name, judge whether a path lies in the folder, and word a
// failure. The second drives the part writer, which asks a callback for the path of part 0, 1, 2
// and so on and moves to the next index once a part is full. Written bytes pass through a buffer,
// so a file's size on disk is complete only after the part closes or a flush falls due on the fake
// clock.
qint64 localMs(int y, int mo, int d, int h, int mi) {
    return QDateTime(QDate(y, mo, d), QTime(h, mi)).toMSecsSinceEpoch();
}

qint64 sizeOf(const QString& path) { return QFileInfo(path).size(); }

// WriteOnly empties an existing file, so a second call for the same path replaces its content, and
// 0 bytes leaves an empty file behind. A failed ASSERT returns from this helper only; the calling
// test runs on, marked as failed.
void fill(const QString& path, qint64 bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray(bytes, 'x'));
}

struct PartsFixture : ::testing::Test {
    QTemporaryDir dir;
    ScopedFakeClock clock;
    const qint64 start = localMs(2025, 3, 7, 20, 15);
    QString path(int index) const { return pcPartPath(dir.path(), u"News at 8: Today!"_s, start, index); }
    // The callback reads the fixture's folder and start time through `this`, so the names the
    // writer opens are the ones the tests look up with path(). A writer must not outlive the
    // fixture.
    PcPartWriter writer(qint64 partSize, qint64 flushMs = 2'000) const {
        return PcPartWriter([this](int i) { return path(i); }, partSize, flushMs);
    }
};

} // namespace

TEST(PcNames, StemsStampsAndPartNames) {
    struct Case {
        QString title;
        QString stem;
    };
    // Whitespace runs shrink to one blank and the ends are trimmed. Slashes go without a
    // substitute, so "etc/passwd" joins up as "etcpasswd", and leading dots go while an inner one
    // stays. When nothing usable is left, the name falls back to "Recording". A title of 300
    // letters is cut to 120.
    const Case cases[] = {
        {u"News at 8: Today!"_s, u"News at 8 Today"_s},
        {u"***"_s, u"Recording"_s},
        {u"Новости"_s, u"Recording"_s},
        {u"  Match \t\n Day  "_s, u"Match Day"_s},
        // Nothing of a title may leave the folder or hide the file.
        {u"../../etc/passwd"_s, u"etcpasswd"_s},
        {u"..\\..\\boot.ini"_s, u"boot.ini"_s},
        {u".hidden"_s, u"hidden"_s},
        {u"a...b"_s, u"a.b"_s},
        {u"Bell"_s + QChar(7) + QChar(0) + u"Tone"_s, u"BellTone"_s},
        {u"Film - 4K_HDR v1.2"_s, u"Film - 4K_HDR v1.2"_s},
        {QString(300, u'a'), QString(120, u'a')},
    };
    for (const auto& c : cases) EXPECT_EQ(recordingNamePrefix(c.title), c.stem) << c.title.toStdString();

    // The stamp is in local time with padded fields. localMs builds its input in the same zone, so
    // the expected text holds wherever the test runs.
    EXPECT_EQ(pcRecordingStamp(localMs(2026, 1, 1, 0, 5)), u"2026-01-01_0005"_s);
    EXPECT_EQ(pcRecordingStamp(localMs(2025, 3, 7, 20, 15)), u"2025-03-07_2015"_s);
    const qint64 start = localMs(2025, 3, 7, 20, 15);
    EXPECT_EQ(pcPartName(u"News at 8: Today!"_s, start, 0), u"News at 8 Today_2025-03-07_2015.ts"_s);
    // The index counts from 0 but the name counts from 1, and the first part carries no number:
    // index 1 gives "_part2", index 2 "_part3".
    EXPECT_EQ(pcPartName(u"News at 8: Today!"_s, start, 1), u"News at 8 Today_2025-03-07_2015_part2.ts"_s);
    EXPECT_EQ(pcPartPath(u"/rec/"_s, u"x"_s, start, 2), u"/rec/x_2025-03-07_2015_part3.ts"_s);
}

TEST(PcNames, InsideTheFolderOnlyDirectly) {
    struct Case {
        QString path;
        bool inside;
    };
    // The path is compared as text and must be the folder, one slash and one plain name.
    // "/srv/Rec/../Rec/a.ts" would resolve to a file inside and is still refused, and
    // "/srv/Record/a.ts" shows that a shared prefix is not enough.
    const Case cases[] = {
        {u"/srv/Rec/a.ts"_s, true},     {u"/srv/Rec//a.ts"_s, false},   {u"/srv/Rec/sub/a.ts"_s, false},
        {u"/srv/Rec/.."_s, false},      {u"/srv/Rec/."_s, false},       {u"/srv/Rec/"_s, false},
        {u"/srv/Rec"_s, false},         {u"/srv/Record/a.ts"_s, false}, {u"/srv/Rec/../Rec/a.ts"_s, false},
        {u"/srv/rec/a.ts"_s, false}, // another folder on a case-sensitive file system
        {u"/srv/Rec/a\\b.ts"_s, false},
    };
    // The folder's own spelling may vary: a trailing or doubled slash in it must not change a
    // verdict.
    for (const QString& folder : {u"/srv/Rec"_s, u"/srv/Rec/"_s, u"/srv//Rec"_s})
        for (const auto& c : cases)
            EXPECT_EQ(pcIsInsideFolder(folder, c.path), c.inside)
                << folder.toStdString() << " " << c.path.toStdString();
    // An empty folder contains nothing; otherwise "/a.ts" would pass as an empty prefix, a slash
    // and a name.
    EXPECT_FALSE(pcIsInsideFolder(u""_s, u"/a.ts"_s));
}

TEST(PcNames, HlsByThePathsEnding) {
    struct Case {
        QString url;
        bool hls;
    };
    // Case is ignored, and the query and fragment are left out of the comparison, so ".m3u8"
    // inside a query does not make a stream HLS.
    const Case cases[] = {
        {u"http://h/live.M3U8?token=1"_s, true}, {u"http://h/a/live.m3u8#t=3"_s, true},
        {u"http://h/live.m3u8"_s, true},         {u"http://h/live.m3u8.ts"_s, false},
        {u"http://h/live.ts?f=.m3u8"_s, false},  {u"http://h/live/user/pass/31.ts"_s, false},
    };
    for (const auto& c : cases) EXPECT_EQ(pcIsHls(c.url), c.hls) << c.url.toStdString();
}

TEST(PcNames, DefaultFolderUnderTheVideosFolder) {
    QTemporaryDir videos;
    // qgetenv returns a null array for an unset variable and an empty one for a variable set to
    // nothing. The last line needs that difference to put the process-wide environment back as it
    // was.
    const QByteArray before = qgetenv("XDG_VIDEOS_DIR");
    qputenv("XDG_VIDEOS_DIR", videos.path().toUtf8());
    EXPECT_EQ(pcDefaultRecordingsFolder(), std::optional(videos.path() + u"/TarvoTV"_s));
    // Not an absolute folder: the desktop's videos folder (this test's own home).
    qputenv("XDG_VIDEOS_DIR", "relative/videos");
    const auto fallback = pcDefaultRecordingsFolder();
    ASSERT_TRUE(fallback);
    EXPECT_TRUE(fallback->endsWith(u"/TarvoTV"_s));
    EXPECT_TRUE(QDir::isAbsolutePath(*fallback));
    before.isNull() ? qunsetenv("XDG_VIDEOS_DIR") : qputenv("XDG_VIDEOS_DIR", before);
}

TEST(PcNames, WhyWordsEachKindOfFailure) {
    // The kind picks the prefix. A time-out drops its message, and a socket failure shows its
    // second text in place of the first.
    EXPECT_EQ(pcWhy(PcError(PcError::Kind::Http, u"HTTP 404"_s)), u"http: HTTP 404"_s);
    EXPECT_EQ(pcWhy(PcError(PcError::Kind::Timeout, u"no chunk for 30 s"_s)), u"timeout"_s);
    EXPECT_EQ(pcWhy(PcError(PcError::Kind::Socket, u"reset"_s, u"Connection refused"_s)),
              u"socket: Connection refused"_s);
    EXPECT_EQ(pcWhy(PcError(PcError::Kind::File, u"cannot open x"_s)), u"file: cannot open x"_s);
    EXPECT_EQ(pcWhy(PcError(PcError::Kind::Format, u"bad number"_s)), u"format: bad number"_s);
    // Exceptions other than PcError are worded by their type; a thrown value that is no
    // std::exception, such as an int, has no name to give.
    EXPECT_EQ(pcWhy(std::out_of_range("x")), u"std::out_of_range"_s);
    EXPECT_EQ(pcWhy(std::make_exception_ptr(42)), u"unknown"_s);
}

TEST(PcNames, LogLinesLoseTheLogin) {
    QStringList lines;
    // The sink is global and holds a reference to the local list, so it must be removed before the
    // test returns.
    log::setSink([&](const QString& l) { lines << l; });
    pcLog(u"#7: stream error (http: HTTP 403) http://panel.invalid:8080/live/viewer/s3cr3t/31.ts"_s);
    log::setSink(nullptr);
    ASSERT_EQ(lines.size(), 1);
    EXPECT_TRUE(lines[0].startsWith(u"PC-REC: #7: stream error"_s)) << lines[0].toStdString();
    EXPECT_FALSE(lines[0].contains(u"s3cr3t"_s));
}

TEST_F(PartsFixture, AChunkCrossingThePartSizeStaysWholeAndTheNextStartsPartTwo) {
    // The size is checked after a write, not before: 600 + 600 = 1,200 closes part one, which
    // therefore overshoots by less than one chunk. Part two's file appears only with the next
    // write.
    auto w = writer(1'000);
    w.write(QByteArray(600, 'a'));
    w.write(QByteArray(600, 'b')); // crosses 1,000: written whole, the part closes
    EXPECT_EQ(sizeOf(path(0)), 1'200);
    EXPECT_FALSE(QFileInfo::exists(path(1)));
    w.write(QByteArray(10, 'c'));
    w.close();
    EXPECT_EQ(sizeOf(path(1)), 10);
    EXPECT_TRUE(path(1).endsWith(u"_part2.ts"_s));
    // A chunk landing exactly on the size closes the part too.
    auto exact = writer(1'000);
    exact.write(QByteArray(1'000, 'd'));
    EXPECT_EQ(exact.partIndex(), 1);
    EXPECT_EQ(exact.bytesInPart(), 0);
}

TEST_F(PartsFixture, ResumesAfterThePartsOnDisk) {
    // Part one is below the size too, but only the last part found decides where to go on. That
    // one is full, so writing resumes at index 2 with 0 bytes.
    fill(path(0), 1'000);
    fill(path(1), 4'000); // full
    auto w = writer(4'000);
    EXPECT_TRUE(w.resumeFromDisk());
    EXPECT_EQ(w.partIndex(), 2);
    EXPECT_EQ(w.bytesInPart(), 0);
    w.write("abc");
    w.close();
    EXPECT_TRUE(path(2).endsWith(u"_part3.ts"_s));
    EXPECT_EQ(sizeOf(path(2)), 3);
    EXPECT_EQ(sizeOf(path(1)), 4'000);

    // A part not yet full is appended to, never emptied.
    auto again = writer(4'000);
    EXPECT_TRUE(again.resumeFromDisk());
    EXPECT_EQ(again.partIndex(), 2);
    EXPECT_EQ(again.bytesInPart(), 3);
    again.write("de");
    again.close();
    QFile f(path(2));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), "abcde");
}

TEST_F(PartsFixture, NothingToResume) {
    auto none = writer(4'000);
    EXPECT_FALSE(none.resumeFromDisk());
    EXPECT_EQ(none.partIndex(), 0);

    // An empty file holds nothing to continue, so the writer stays at index 0 and reports no
    // resume.
    fill(path(0), 0);
    auto empty = writer(4'000);
    EXPECT_FALSE(empty.resumeFromDisk());
    empty.write("new");
    empty.close();
    EXPECT_EQ(sizeOf(path(0)), 3);

    // Without a resume an old file of the same name is started afresh.
    fill(path(0), 50);
    auto fresh = writer(4'000);
    fresh.write("z");
    fresh.close();
    EXPECT_EQ(sizeOf(path(0)), 1);
}

TEST_F(PartsFixture, LooksForAtMostSixtyFourParts) {
    // Files exist for indexes 0 to 65, yet the search stops at 63. Part 63 is cut to 7 bytes so
    // that it can be continued; an unlimited search would end up at index 66.
    for (int i = 0; i < 66; ++i) fill(path(i), i == 0 ? 5 : 4'000);
    fill(path(63), 7);
    auto w = writer(4'000);
    EXPECT_TRUE(w.resumeFromDisk());
    EXPECT_EQ(w.partIndex(), 63);
    EXPECT_EQ(w.bytesInPart(), 7);
}

TEST_F(PartsFixture, FlushesTheGrowingPartOnTheClock) {
    auto w = writer(1'000'000, 2'000);
    w.write(QByteArray(100, 'a')); // opens the part: the flush clock starts here
    // At 1,999 ms the flush is not yet due. One more millisecond makes 2,000, and the write after
    // it flushes its own 100 bytes together with the 200 before them. The writes themselves check
    // the clock.
    clock->advance(1'999);
    w.write(QByteArray(100, 'b'));
    EXPECT_LT(sizeOf(path(0)), 200); // still in the writer's buffer
    clock->advance(1);
    w.write(QByteArray(100, 'c'));
    EXPECT_EQ(sizeOf(path(0)), 300); // a reader of the growing file sees every byte so far
    w.close();
}

TEST_F(PartsFixture, AFolderThatCannotTakeThePartFailsTheWrite) {
    // The parent folder does not exist, and the writer does not create it. The failure shows at
    // the first write, because that is when the part is opened.
    PcPartWriter w([this](int) { return dir.filePath(u"missing/part.ts"_s); }, 1'000);
    try {
        w.write("abc");
        FAIL() << "the write should fail";
    } catch (const PcError& e) {
        EXPECT_TRUE(pcWhy(e).startsWith(u"file: "_s)) << pcWhy(e).toStdString();
    }
    // Bytes that were not stored are not counted, and close() has to work with no part open.
    EXPECT_EQ(w.bytesInPart(), 0);
    w.close();
}
