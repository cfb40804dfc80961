/*
 * Checks the settings holders against an in-memory store: what each one loads from its key, how it
 * corrects a value, and when it writes back. Most tests put raw values in the store first, then
 * read the holder through the container, because loading is part of what is checked. Others build
 * a holder directly on a store to repeat a load or act out a restart. The write counter of the
 * store shows whether a call that changes nothing still writes. The clock tests also touch a flag
 * that free functions read without any container, so its value outlives a holder.
 */
#include "state/prefs/PrefHolders.h"
#include "support/FakeClock.h"

#include <gtest/gtest.h>

#include <QJsonDocument>
#include <QLocale>
#include <QSignalSpy>

using namespace tarvo;
using namespace tarvo::state;

namespace {

struct Fixture : ::testing::Test {
    // Declared before the container, so it is destroyed after it: the container is given only a
    // bare pointer and the fixture keeps ownership.
    std::unique_ptr<Preferences> prefs = Preferences::inMemory();
    Container container;
    void SetUp() override { container.overrideValue(preferencesProvider, prefs.get()); }
};

using PrefHolders = Fixture;

} // namespace

TEST_F(PrefHolders, UiScaleIsClampedWhenLoadedAndWhenSetAndWritesOnlyOnChange) {
    struct Case {
        QJsonValue stored;
        double loaded;
    };
    // Numbers are held to 0.8 to 1.2, so 1.5 loads as 1.2 and 0.1 as 0.8. The text "1.0" is not
    // converted: like a missing key it gives the default, 0.9.
    const Case cases[] = {{1.5, 1.2}, {0.1, 0.8}, {1.0, 1.0}, {QStringLiteral("1.0"), 0.9}, {QJsonValue(), 0.9}};
    for (const auto& c : cases) {
        auto p = Preferences::inMemory();
        // A null row stands for a key that was never stored, so nothing is written for it.
        if (!c.stored.isNull()) p->setValue(QStringLiteral("ui_scale"), c.stored);
        EXPECT_DOUBLE_EQ(UiScaleNotifier(*p).state(), c.loaded) << c.stored.toVariant().toString().toStdString();
    }

    auto& scale = container.read(uiScaleProvider);
    scale.set(0.5);
    EXPECT_DOUBLE_EQ(scale.state(), 0.8);
    EXPECT_DOUBLE_EQ(prefs->value(QStringLiteral("ui_scale"))->toDouble(), 0.8);
    const int writes = prefs->writeRequests();
    // The comparison comes after the clamp: 0.7 becomes 0.8, which is already held, so no write is
    // requested.
    scale.set(0.7); // clamps to the value already held
    EXPECT_EQ(prefs->writeRequests(), writes);
}

TEST_F(PrefHolders, BooleanHoldersLoadTheirKeyAndFollowTheirWritePolicy) {
    prefs->setValue(QStringLiteral("hardware_decoding"), false);
    prefs->setValue(QStringLiteral("show_channel_logos"), QStringLiteral("no")); // wrong type: default kept

    auto& hw = container.read(hardwareDecodingProvider);
    auto& logos = container.read(showChannelLogosProvider);
    auto& discover = container.read(discoverRowHiddenProvider);
    EXPECT_FALSE(hw.state());
    EXPECT_TRUE(logos.state());
    EXPECT_FALSE(discover.state());

    // Attached after the first read, so the one signal counted belongs to the toggle and not to
    // loading.
    QSignalSpy changed(&container.cell(discoverRowHiddenProvider), &CellBase::changed);
    discover.toggle();
    EXPECT_TRUE(discover.state());
    EXPECT_EQ(prefs->value(QStringLiteral("discover_row_hidden")), QJsonValue(true));
    EXPECT_EQ(changed.count(), 1);

    int writes = prefs->writeRequests();
    hw.set(false); // only on change
    EXPECT_EQ(prefs->writeRequests(), writes);
    // The state is already true by default while the store still holds the text "no". Writing even
    // without a change is what replaces that text with a real boolean.
    logos.set(true); // always writes
    EXPECT_EQ(prefs->writeRequests(), writes + 1);
    EXPECT_EQ(prefs->value(QStringLiteral("show_channel_logos")), QJsonValue(true));
}

TEST_F(PrefHolders, ClockFlagFollowsTheStoreAtStartAndTheHolderAfter) {
    prefs->setValue(QStringLiteral("use_24_hour_clock"), false);
    // Sets the flag from the store with no holder involved; formatClockTime follows that flag from
    // then on.
    loadClockFormat(*prefs);
    EXPECT_FALSE(use24HourClock());
    EXPECT_EQ(formatClockTime(QTime(7, 5)), "7:05 AM");
    EXPECT_EQ(formatClockTime(QTime(19, 30)), "7:30 PM");

    auto& clock = container.read(use24HourClockProvider);
    EXPECT_FALSE(clock.state());
    // One toggle has to reach three places: the holder's state, the flag behind formatClockTime
    // and the stored key.
    clock.toggle();
    EXPECT_TRUE(use24HourClock());
    EXPECT_EQ(formatClockTime(QTime(7, 5)), "07:05");
    EXPECT_EQ(prefs->value(QStringLiteral("use_24_hour_clock")), QJsonValue(true));

    // A value of the wrong type leaves the flag as it is; a missing one turns it on.
    setUse24HourClock(false);
    // The flag was turned off just before, so a load that fell back to the default of true would
    // show here.
    prefs->setValue(QStringLiteral("use_24_hour_clock"), 3);
    loadClockFormat(*prefs);
    EXPECT_FALSE(use24HourClock());
    prefs->remove(QStringLiteral("use_24_hour_clock"));
    loadClockFormat(*prefs);
    EXPECT_TRUE(use24HourClock());
}

TEST_F(PrefHolders, RecordPaddingClampsKeepsOmittedValuesAndSkipsNoChange) {
    prefs->setValue(QStringLiteral("record_pad_after_min"), 5);
    prefs->setValue(QStringLiteral("record_pad_before_min"), 75);
    auto& pad = container.read(recordPaddingProvider);
    // The struct lists the minutes after first and the minutes before second, so the stored 75
    // appears as the clamped 60 in second place. The arguments of set() go the other way round:
    // before, then after.
    EXPECT_EQ(pad.state(), (RecordPadding{5, 60}));

    pad.set(2, std::nullopt);
    EXPECT_EQ(pad.state(), (RecordPadding{5, 2}));
    pad.set(75, std::nullopt);
    EXPECT_EQ(prefs->value(QStringLiteral("record_pad_before_min"))->toInt(), 60);
    EXPECT_EQ(prefs->value(QStringLiteral("record_pad_after_min"))->toInt(), 5);
    // A negative padding is raised to 0, and the omitted first argument leaves the 60 minutes
    // before untouched.
    pad.set(std::nullopt, -4);
    EXPECT_EQ(pad.state(), (RecordPadding{0, 60}));

    const int writes = prefs->writeRequests();
    pad.set(60, 0);
    EXPECT_EQ(prefs->writeRequests(), writes);
}

TEST_F(PrefHolders, CastMemoryKeepsAtMost500AndDropsTheOldest) {
    prefs->setValue(QStringLiteral("cast_compat_v1"), QStringLiteral(R"({"a":"video","b":"audio","c":"both"})"));
    auto& cast = container.read(castCompatProvider);
    // The entry "c" is dropped on load because "both" is not a known kind; the other two survive.
    ASSERT_EQ(cast.state().size(), 2u);
    EXPECT_EQ(cast.missFor(QStringLiteral("b")), CastMiss::Audio);
    EXPECT_FALSE(cast.missFor(QStringLiteral("c")));

    const int writes = prefs->writeRequests();
    // Neither call may write: "a" already holds this kind, and an empty id is ignored.
    cast.mark(QStringLiteral("a"), CastMiss::Video);
    cast.mark(QString(), CastMiss::Audio);
    EXPECT_EQ(prefs->writeRequests(), writes);

    cast.mark(QStringLiteral("a"), CastMiss::Audio); // keeps its place
    EXPECT_EQ(cast.state().front().first, "a");
    // Two loaded ids plus 498 new ones fill the memory to exactly 500, so nothing has been dropped
    // yet.
    for (int i = 0; i < 498; ++i) cast.mark(QStringLiteral("id%1").arg(i), CastMiss::Video);
    EXPECT_EQ(cast.state().size(), 500u);
    cast.mark(QStringLiteral("one-more"), CastMiss::Video);
    EXPECT_EQ(cast.state().size(), 500u);
    // Changing the kind of "a" did not move it to the back, so it is still the oldest and goes
    // when the 501st id arrives.
    EXPECT_FALSE(cast.missFor(QStringLiteral("a")));
    EXPECT_EQ(cast.state().back().first, "one-more");

    const auto stored = QJsonDocument::fromJson(prefs->stringValue(QStringLiteral("cast_compat_v1")).toUtf8());
    EXPECT_EQ(stored.object().size(), 500);
    EXPECT_EQ(stored.object().value(QStringLiteral("b")).toString(), "audio");
}

// The stored text itself has to carry the order of the marks. QJsonObject sorts its keys, so
// reading the text back through it would lose which mark is oldest.
TEST_F(PrefHolders, CastMemoryDropsTheOldestMarkAfterARestartToo) {
    {
        CastCompatNotifier cast(*prefs);
        // Ids marked against their sort order, with one that needs escaping.
        cast.mark(QStringLiteral("zz-oldest"), CastMiss::Video);
        cast.mark(QStringLiteral("q\"uote"), CastMiss::Audio);
        // Padding to three digits gives m000 to m496. With the two ids before and the one after,
        // that makes 500.
        for (int i = 0; i < 497; ++i) cast.mark(QStringLiteral("m%1").arg(i, 3, 10, QLatin1Char('0')), CastMiss::Video);
        cast.mark(QStringLiteral("aa-newest"), CastMiss::Audio);
        ASSERT_EQ(cast.state().size(), 500u);
    }
    CastCompatNotifier cast(*prefs); // a restart: the marks come back from the stored text
    ASSERT_EQ(cast.state().size(), 500u);
    EXPECT_EQ(cast.state().front().first, "zz-oldest");
    EXPECT_EQ(cast.missFor(QStringLiteral("q\"uote")), CastMiss::Audio);
    EXPECT_EQ(cast.state().back().first, "aa-newest");

    cast.mark(QStringLiteral("after-restart"), CastMiss::Video);
    // In sorted order "aa-newest" would be first and would be dropped instead; the next check
    // shows it is still there.
    EXPECT_FALSE(cast.missFor(QStringLiteral("zz-oldest")));
    EXPECT_EQ(cast.missFor(QStringLiteral("aa-newest")), CastMiss::Audio);
    EXPECT_EQ(cast.state().front().first, "q\"uote");
    const auto stored = QJsonDocument::fromJson(prefs->stringValue(QStringLiteral("cast_compat_v1")).toUtf8());
    ASSERT_TRUE(stored.isObject());
    EXPECT_EQ(stored.object().size(), 500);
}

TEST(ClockTexts, EveryMinuteReadsAsQtFormatsItInBothClocks) {
    const bool was = use24HourClock();
    QStringList wrong;
    for (const bool h24 : {true, false}) {
        setUse24HourClock(h24);
        const QString format = h24 ? QStringLiteral("HH:mm") : QStringLiteral("h:mm AP");
        for (int m = 0; m < 24 * 60; ++m) {
            // The 59 seconds make sure the minute is cut off and not rounded up: 07:05:59 has to
            // read 07:05.
            const QTime t(m / 60, m % 60, 59);
            if (formatClockTime(t) != QLocale::c().toString(t, format)) wrong << formatClockTime(t);
        }
    }
    // Taken after the loop, so it covers an invalid time in the 12-hour setting only.
    const QString invalid = formatClockTime(QTime());
    // The flag is shared by the whole process, so the value found at the start is put back for the
    // tests that follow.
    setUse24HourClock(was);
    EXPECT_TRUE(wrong.isEmpty()) << wrong.join(u", ").toStdString();
    EXPECT_EQ(invalid, QString());
}
