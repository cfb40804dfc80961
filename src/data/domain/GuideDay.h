#pragma once

// The guide's days. Day 0 is the next 24 hours from now; day N (1 to 6) is the Nth calendar day
// after today in the local zone, from its local midnight to the next one, so a change of
// daylight-saving time never moves a programme to the wrong day. Pure functions; "now" is passed in.

#include "data/models/EpgProgramme.h"

#include <QDateTime>
#include <QList>

namespace tarvo {

inline constexpr int kGuideDays = 7;

// The local midnight that begins calendar day `day` counted from the day of `now`.
[[nodiscard]] QDateTime guideDayStart(const QDateTime& now, int day);
// The instant tab `day` stands for: the same local time of day, `day` calendar days on.
[[nodiscard]] QDateTime guideTabInstant(const QDateTime& now, int day);

// The programmes of guide day `day`, in the given order. Day 0: those ending after now and
// starting before the same time tomorrow. Day N: those starting on that local calendar day (a
// programme that runs past midnight belongs to the day it starts on).
[[nodiscard]] QList<EpgProgramme> guideDayWindow(const QList<EpgProgramme>& programmes, int day, const QDateTime& now);

} // namespace tarvo
