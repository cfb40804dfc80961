/*
 * Checks the guide clock's text at a given time and that it changes after twenty seconds, not
 * before.
 */
#include "features/guide/GuideClockModel.h"

#include "support/FakeClock.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace tarvo;
using namespace Qt::StringLiterals;

TEST(GuideClock, ShowsLocalTimeAndDateAndMovesOnEveryTwentySeconds) {
    test::ScopedFakeClock clock(QDateTime(QDate(2026, 3, 10), QTime(10, 44, 50)).toMSecsSinceEpoch());
    features::guide::GuideClockModel model;
    EXPECT_EQ(model.timeText(), u"10:44"_s);
    EXPECT_EQ(model.dateText(), u"Tue, 10 Mar"_s);
    QSignalSpy changes(&model, &features::guide::GuideClockModel::changed);
    clock->advance(19'000);
    EXPECT_EQ(changes.size(), 0);
    // The clock now stands at 10:45:10, so this one tick also brings the new minute.
    clock->advance(1'000);
    EXPECT_EQ(changes.size(), 1);
    EXPECT_EQ(model.timeText(), u"10:45"_s);
}
