/*
 * Checks the rules that turn raw programme lists into what a guide shows: the cut and sorted
 * schedule, the catch-up list, the pair of current and next programme, and the ledger that limits
 * repeated top-up requests. The functions are handed the time as an argument, so the tests pass
 * the fixed kNow and need no clock. Programmes are placed in minutes around it.
 */
#include "data/domain/Schedules.h"

#include <gtest/gtest.h>

using namespace tarvo;
using namespace Qt::StringLiterals;

namespace {

constexpr qint64 kNow = 1'760'000'000'000;
constexpr qint64 kMin = 60'000;

// Start and end are minutes relative to kNow, so negative values lie in the past.
EpgProgramme programme(QString title, qint64 startMin, qint64 endMin, bool archive = false,
                       std::optional<QString> startText = std::nullopt) {
    return EpgProgramme(std::move(title), std::nullopt, QDateTime::fromMSecsSinceEpoch(kNow + startMin * kMin),
                        QDateTime::fromMSecsSinceEpoch(kNow + endMin * kMin), std::nullopt, archive,
                        std::move(startText));
}

QStringList titles(const QList<EpgProgramme>& list) {
    QStringList out;
    for (const auto& p : list) out << p.title();
    return out;
}

} // namespace

TEST(Schedules, FullScheduleCutsSortsAndCollapses) {
    // The cut falls between 59 and 61 minutes after a programme's end. Titles are compared trimmed
    // and without case, but the times must match exactly for two entries to collapse.
    const QList<EpgProgramme> in{
        programme(u"later"_s, 30, 90),
        programme(u"ended 59 min ago"_s, -120, -59),
        programme(u"ended 61 min ago"_s, -120, -61),
        programme(u" Late News "_s, 0, 30),
        programme(u"late news"_s, 0, 30, true, u"20251009060000 +0000"_s), // archived copy replaces in place
        programme(u"Late News"_s, 1, 31),                                  // one minute apart: kept
    };
    const QList<EpgProgramme> out = fullScheduleFrom(in, kNow);
    EXPECT_EQ(titles(out), (QStringList{u"ended 59 min ago"_s, u"late news"_s, u"Late News"_s, u"later"_s}));
    EXPECT_TRUE(out[1].hasArchive());
}

TEST(Schedules, DuplicateKeepsFirstPlaceAndArchive) {
    // An archived entry beats a plain one whichever comes first: "A" holds off "a ", while "b"
    // takes over the place of "B".
    const QList<EpgProgramme> in{programme(u"A"_s, 0, 10, true), programme(u"B"_s, 10, 20), programme(u"a "_s, 0, 10),
                                 programme(u"b"_s, 10, 20, true)};
    const QList<EpgProgramme> out = collapseExactDuplicateProgrammes(in);
    EXPECT_EQ(titles(out), (QStringList{u"A"_s, u"b"_s}));
}

TEST(Schedules, HorizonIs72Hours) {
    EXPECT_FALSE(scheduleReachesHorizon({}, kNow));
    EXPECT_FALSE(scheduleReachesHorizon({programme(u"x"_s, 0, 71 * 60)}, kNow));
    // An end exactly at 72 hours counts as reaching the horizon.
    EXPECT_TRUE(scheduleReachesHorizon({programme(u"x"_s, 0, 72 * 60)}, kNow));
}

TEST(Schedules, CatchupKeepsEndedArchivedWellFormedNewestFirst) {
    const QString text = u"2025-10-09 06:00:00"_s;
    // "recent" ends exactly at kNow and already counts as ended, while "on air" has ten minutes to
    // go. The start text "soon" cannot be read as a time, so that entry is dropped despite its
    // archive flag.
    const QList<EpgProgramme> in{
        programme(u"old"_s, -300, -240, true, text),       programme(u"recent"_s, -60, 0, true, text),
        programme(u"no archive"_s, -60, -30, false, text), programme(u"bad start"_s, -60, -30, true, u"soon"_s),
        programme(u"on air"_s, -10, 10, true, text),
    };
    // Stops here if the shared start text were rejected, since the list below would then be wrong
    // for another reason.
    ASSERT_TRUE(in[0].archiveStartParam()) << "fixture start text must be well formed";
    EXPECT_EQ(titles(catchupProgrammesFrom(in, kNow)), (QStringList{u"recent"_s, u"old"_s}));
}

TEST(Schedules, NowAndNext) {
    // Overlapping programmes on air: the later in the list is `now`; `next` is the first upcoming
    // one in list order, not the earliest.
    const QList<EpgProgramme> list{programme(u"on air 1"_s, -30, 30), programme(u"upcoming late"_s, 120, 180),
                                   programme(u"on air 2"_s, -10, 20), programme(u"upcoming soon"_s, 30, 60)};
    const ChannelEpg pair = ChannelEpg::fromProgrammes(list, kNow);
    ASSERT_TRUE(pair.now && pair.next);
    EXPECT_EQ(pair.now->title(), u"on air 2"_s);
    EXPECT_EQ(pair.next->title(), u"upcoming late"_s);
    // "on air 2" runs from -10 to 20, so 10 of its 30 minutes have passed.
    EXPECT_DOUBLE_EQ(*pair.progress(kNow), 1.0 / 3.0);
    EXPECT_EQ(pair.secondsLeft(kNow), 20 * 60);
    // The pair keeps the programme it was built with, so a later time is clamped to 0 seconds and
    // full progress instead of running past them.
    EXPECT_EQ(pair.secondsLeft(kNow + 21 * kMin), 0); // ended by the time of the call
    EXPECT_DOUBLE_EQ(*pair.progress(kNow + 21 * kMin), 1.0);

    const ChannelEpg empty = ChannelEpg::fromProgrammes({}, kNow);
    EXPECT_FALSE(empty.now || empty.next || empty.progress(kNow) || empty.secondsLeft(kNow));

    // On air for less than a whole second.
    const EpgProgramme blink(u"blink"_s, std::nullopt, QDateTime::fromMSecsSinceEpoch(kNow - 100),
                             QDateTime::fromMSecsSinceEpoch(kNow + 800));
    const ChannelEpg brief = ChannelEpg::fromProgrammes({blink}, kNow);
    ASSERT_TRUE(brief.now);
    // The 900 ms programme is still picked as now, but it has no whole second of length to take a
    // fraction of, so progress is empty.
    EXPECT_EQ(brief.progress(kNow), std::nullopt);
}

TEST(Schedules, TopUpIsAskedOnceAndRetriedAfterAFailure) {
    // A granted claim blocks the same id until failed() is called for it, and ids do not affect
    // each other. The waits run from the time given to failed(): 10 minutes, then 20, then 40, so
    // the asks for "2" fall at 0, 10, 30 and 70 minutes.
    TopUpLedger ledger;
    EXPECT_TRUE(ledger.claim(u"1"_s, kNow));
    EXPECT_FALSE(ledger.claim(u"1"_s, kNow + 60 * kMin)); // asked, not failed: never again
    EXPECT_TRUE(ledger.claim(u"2"_s, kNow));

    ledger.failed(u"2"_s, kNow);
    EXPECT_FALSE(ledger.claim(u"2"_s, kNow + 9 * kMin));
    EXPECT_TRUE(ledger.claim(u"2"_s, kNow + 10 * kMin));
    ledger.failed(u"2"_s, kNow + 10 * kMin);
    EXPECT_FALSE(ledger.claim(u"2"_s, kNow + 29 * kMin)); // the wait doubles
    EXPECT_TRUE(ledger.claim(u"2"_s, kNow + 30 * kMin));
    ledger.failed(u"2"_s, kNow + 30 * kMin);
    EXPECT_TRUE(ledger.claim(u"2"_s, kNow + 70 * kMin));
    ledger.failed(u"2"_s, kNow + 70 * kMin); // the fourth ask was the last
    // Even a day later the id is refused, so this is a limit on the number of asks and not a
    // longer wait.
    EXPECT_FALSE(ledger.claim(u"2"_s, kNow + 24 * 60 * kMin));
}
