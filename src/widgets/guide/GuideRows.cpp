#include "widgets/guide/GuideRows.h"

#include "data/domain/Reminders.h"
#include "state/prefs/PrefHolders.h"
#include "widgets/guide/GuideOverlayModel.h"

#include <QStringList>

using namespace Qt::StringLiterals;

namespace tarvo::ui {

QVariantMap guideChannelRow(const playback::Playable& channel, const std::optional<QList<EpgProgramme>>& schedule,
                            const QDateTime& now, bool recording) {
    QString nowTitle;
    double progress = -1;
    if (schedule) {
        for (const auto& p : *schedule) {
            if (p.start() <= now && now < p.end()) {
                nowTitle = p.title();
                progress = guideProgress(p.start(), p.end(), now);
                break;
            }
        }
    }
    return {
        {u"title"_s, channel.title()},
        {u"contentId"_s, channel.contentId().value_or(QString())},
        {u"logo"_s, channel.imageUrl().value_or(QString())},
        {u"nowTitle"_s, nowTitle},
        {u"progress"_s, progress},
        {u"recording"_s, recording},
    };
}

QVariantMap guideProgrammeRow(const EpgProgramme& p, const QDateTime& now, const GuideProgrammeRowFacts& facts) {
    const GuideTiming timing = guideTiming(p.start(), p.end(), now);
    const bool reminded = timing == GuideTiming::future &&
                          facts.reminderSlots.contains(reminderSlotKey(facts.channelId, p.start()));
    const GuideRowChips chips = guideRowChips({.timing = timing,
                                               .booked = facts.booked,
                                               .reminded = reminded,
                                               .recordingNow = facts.recordingNow,
                                               .recordingOffered = facts.recordingOffered,
                                               .reminderCancel = facts.reminderCancel});
    QStringList labels;
    for (const GuideChip chip : {chips.first, chips.second}) {
        if (chip != GuideChip::none) labels << guideChipLabel(chip);
    }
    return {
        {u"time"_s, state::formatClockTime(p.start().toLocalTime().time())},
        {u"title"_s, p.title()},
        {u"description"_s, p.description().value_or(QString()).trimmed()},
        {u"timing"_s, int(timing)},
        {u"booked"_s, facts.booked},
        {u"reminded"_s, reminded},
        {u"chips"_s, labels},
    };
}

} // namespace tarvo::ui
