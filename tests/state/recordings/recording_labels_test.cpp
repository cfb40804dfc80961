// The figures and words of the recording screens: the usable room and how long it lasts, the
// duration, size and start labels, the days the sweep leaves, the adult stems, the PC wording of
// the storage keys, and the standby note after a booking.

#include "state/recordings/RecordingLabels.h"
#include "state/recordings/RecordingLine.h"
#include "state/recordings/RecordingServiceCells.h"

#include "core/Preferences.h"

#include <gtest/gtest.h>

using namespace tarvo;
using namespace tarvo::state;
using namespace Qt::Literals::StringLiterals;

TEST(RecordingLabels, RoomAndItsLength) {
    // Unless the second argument is true, 629,145,600 bytes are held back: 1,000,000,000 minus
    // 370,854,400. With less than that free the result is 0 and not a negative number.
    EXPECT_EQ(usableForRecording(1'000'000'000, false), 370'854'400);
    EXPECT_EQ(usableForRecording(500'000'000, false), 0);
    EXPECT_EQ(usableForRecording(500'000'000, true), 500'000'000);
    EXPECT_EQ(usableForRecording(-5, false), 0);
    // The reserve added here is taken off again, leaving 1,125,000,000 bytes; 1,000 s from that
    // means the estimate counts 1,125,000 bytes for a second.
    EXPECT_EQ((ScheduleTarget{1'125'000'000 + kRecordingKeptFreeBytes, false}.approxCapacitySeconds()), 1000);

    struct Case {
        qint64 seconds;
        const char* label;
    };
    // Seconds are dropped, not rounded, so 3,599 s stay 59m. Whole hours show no minutes, and zero
    // still gets a label.
    for (const Case& c : {Case{59 * 60 + 59, "59m"}, Case{60 * 60, "1h"}, Case{125 * 60, "2h 5m"},
                          Case{90 * 60, "1h 30m"}, Case{0, "0m"}})
        EXPECT_EQ(durationLabel(c.seconds), QString::fromUtf8(c.label)) << c.seconds;
}

TEST(RecordingLabels, SizesStampsAndStarts) {
    // Units are binary: 524,288,000 / 1,048,576 = 500 and 1,610,612,736 / 1,073,741,824 = 1.5.
    EXPECT_EQ(recordingSizeLabel(524'288'000), u"500 MB"_s);
    EXPECT_EQ(recordingSizeLabel(1'610'612'736), u"1.5 GB"_s);
    EXPECT_EQ(recordingStamp(QDateTime(QDate(2025, 3, 4), QTime(21, 30))), u"04-03-25 \u00B7 21:30"_s);

    EXPECT_EQ(recordingStartFromTitle(u"News_2025-03-04_2130"_s), QDateTime(QDate(2025, 3, 4), QTime(21, 30)));
    EXPECT_EQ(recordingStartFromTitle(u"News_2025-03-04_2130_part2"_s), QDateTime(QDate(2025, 3, 4), QTime(21, 30)));
    // No start is made up for month 13, for 24:60, for a missing stamp or for text after the stamp
    // that is not a part number.
    for (const QString& title :
         {u"News_2025-13-04_2130"_s, u"News_2025-03-04_2460"_s, u"News"_s, u"News_2025-03-04_2130.mp4"_s})
        EXPECT_FALSE(recordingStartFromTitle(title)) << title.toStdString();

    EXPECT_EQ(recordingFirstTitle(u"News_2025-03-04_2130_part12"_s), u"News_2025-03-04_2130"_s);
    EXPECT_EQ(recordingFirstTitle(u"Film_part2"_s), u"Film_part2"_s); // no stamp: a name of its own
    EXPECT_EQ(recordingTitleStem(u"Night Club_2025-01-01_2300_part3"_s), u"Night Club"_s);
}

TEST(RecordingLabels, DaysUntilTheSweep) {
    const qint64 now = 1'760'000'000'000;
    constexpr qint64 kHour = 3'600'000;
    struct Case {
        qint64 agoMs;
        int days;
    };
    // The sweep comes 10 days after the recording, and a started day counts as a whole one: 8.5
    // days ago leaves 1.5, shown as 2, and 9 days 23 hours ago leaves one hour, shown as 1. From
    // 10 days on the answer is 0.
    for (const Case& c :
         {Case{9 * 24 * kHour + 23 * kHour, 1}, Case{10 * 24 * kHour + 1000, 0}, Case{10 * 24 * kHour, 0},
          Case{9 * 24 * kHour - 12 * kHour, 2}, Case{kHour, 10}, Case{12 * kHour, 10}})
        EXPECT_EQ(daysUntilAutoDelete(now - c.agoMs, now), c.days) << c.agoMs;
}

TEST(RecordingLabels, AnAdultStemHidesOnlyThatChannelsRecordings) {
    const QSet<QString> stems{u"Night Club"_s};
    struct Case {
        QString title;
        bool adult;
    };
    // A title is cut to its stem and the whole stem is compared, not its beginning: Night
    // Club_2025-01-01_2300_part2 becomes Night Club and matches, Night Clubbing does not.
    const Case cases[] = {
        {u"Night Club_2025-01-01_2300"_s, true},
        {u"Night Club_2025-01-01_2300_part2"_s, true},
        {u"Night Club"_s, true},
        {u"Night Club Extra_2025-01-01_2300"_s, false}, // another channel that starts alike
        {u"Night Clubbing_2025-01-01_2300"_s, false},
        {u"Night_2025-01-01_2300"_s, false},
        {u"News_2025-01-01_2300"_s, false},
        {u"XXX Hot_2025-01-01_2300"_s, true},     // an adult title whatever the stems
        {u"Night Club \u2014 Late Show"_s, true}, // a booking's title names its channel first
        {u"Night Clubbing \u2014 Late Show"_s, false},
    };
    for (const auto& c : cases) EXPECT_EQ(isAdultRecordingTitle(c.title, stems), c.adult) << c.title.toStdString();
}

TEST(RecordingLabels, StorageKeysTakeThePcWording) {
    EXPECT_EQ(recordingStorageKey(u"recording_no_space"_s), u"recording_no_space_pc"_s);
    EXPECT_EQ(recordingStorageKey(u"recording_low_space_body_full"_s), u"recording_low_space_body_full_pc"_s);
    EXPECT_EQ(recordingStorageKey(u"recording_failed"_s), u"recording_failed"_s);
    // The key is changed first and then handed to the given translator; the brackets it adds make
    // the key it received visible.
    const Translate wording = pcRecordingWording([](const QString& key) { return u"<"_s + key + u">"_s; });
    EXPECT_EQ(wording(u"recording_space_short"_s), u"<recording_space_short_pc>"_s);
}

TEST(StandbyCapability, OutcomesAreStoredAndNameTheBookingNote) {
    auto prefs = Preferences::inMemory();
    Preferences::setInstance(prefs.get());
    {
        // The inner scope destroys the container while the preferences are still the current
        // instance.
        Container cells;
        EXPECT_EQ(cells.read(standbyCapabilityProvider), StandbyCapability{});
        EXPECT_EQ(standbyNoteKey(cells.read(standbyCapabilityProvider).verdict), u"recording_scheduled_keep_on"_s);
        recordStandbyOutcome(cells, false);
        recordStandbyOutcome(cells, false);
        // Two failures give a count of 2 in both the cell and the stored copy; the success below
        // sets it back to 0.
        EXPECT_EQ(cells.read(standbyCapabilityProvider), (StandbyCapability{true, StandbyVerdict::sleeps, 2}));
        EXPECT_EQ(loadStandbyCapability(), (StandbyCapability{true, StandbyVerdict::sleeps, 2}));
        EXPECT_EQ(standbyNoteKey(StandbyVerdict::sleeps), u"standby_note_fail"_s);
        recordStandbyOutcome(cells, true);
        EXPECT_EQ(loadStandbyCapability(), (StandbyCapability{true, StandbyVerdict::records, 0}));
        EXPECT_EQ(standbyNoteKey(StandbyVerdict::records), u"standby_note_pass"_s);
    }
    // A stored word that names no verdict reads as unknown.
    prefs->setValue(u"standby_verdict"_s, u"maybe"_s);
    EXPECT_EQ(loadStandbyCapability().verdict, StandbyVerdict::unknown);
    Preferences::setInstance(nullptr);
}
