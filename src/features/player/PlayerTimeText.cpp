/*
 * Settles on one length for a playing item from its recorded, known or engine-reported lengths,
 * then turns position and length into seek row texts and slider values. A length of 0 from
 * effectiveDurationMs means unknown, and seekRowText answers it with a disabled slider. The skip
 * clock and the pre-roll line stand apart from that path, and no state is kept between calls.
 */
#include "features/player/PlayerTimeText.h"

#include "core/i18n/LocaleController.h"
#include "core/utils/TextUtils.h"

#include <QStringList>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace tarvo::features::player {

qint64 onDemandBarLengthMs(std::optional<qint64> knownSeconds, bool catchup, qint64 engineMs) {
    if (!knownSeconds) return engineMs;
    const qint64 known = *knownSeconds * 1000;
    // With 5400 s known, an engine length of 5,700,000 ms wins, while 5,000,000 ms or 13 hours
    // leaves 5,400,000. A known length of 0 is returned as 0, whatever the engine says.
    if (!catchup && known > 0 && engineMs > known && engineMs < kBelievableLengthMs) return engineMs;
    return known;
}

qint64 effectiveDurationMs(const LengthFacts& facts) {
    if (facts.localRecording) {
        if (facts.recordingMs) return *facts.recordingMs;
        return facts.engineMs > 0 && facts.engineMs < kBelievableLengthMs ? facts.engineMs : 0;
    }
    return onDemandBarLengthMs(facts.knownSeconds, facts.catchup, facts.engineMs);
}

SeekRowText seekRowText(qint64 positionMs, qint64 durationMs) {
    const qint64 p = positionMs / 1000;
    const qint64 d = durationMs / 1000;
    SeekRowText row;
    row.left = DurationFormatter::clock(p);
    if (d < 1) {
        row.right = u"--:--"_s;
        return row;
    }
    row.right = DurationFormatter::clock(d);
    row.sliderTo = d;
    // Only the slider is clamped: at 65 s of a 60 s item it stands at 60 while the left text still
    // reads 65 s.
    row.sliderValue = std::clamp<qint64>(p, 0, d);
    row.enabled = true;
    return row;
}

QString skipClock(qint64 seconds) {
    const qint64 s = std::max<qint64>(seconds, 0);
    const qint64 h = s / 3600;
    const auto two = [](qint64 v) { return u"%1"_s.arg(v, 2, 10, QChar(u'0')); };
    const QString ms = two(s / 60 - 60 * h) + u':' + two(s % 60);
    return h < 1 ? ms : QString::number(h) + u':' + ms;
}

QString prerollMeta(bool catchup, bool episode, const std::optional<QString>& subtitle) {
    QStringList parts{i18n::trKey(catchup ? u"preroll_kind_catchup"_s : episode ? u"preroll_kind_show"_s : u"movie"_s)};
    const QString shown = subtitle.value_or(QString()).trimmed();
    if (!shown.isEmpty()) parts << shown;
    return parts.join(u"  \u2022  "_s);
}

} // namespace tarvo::features::player
