/*
 * Turns a playback trace into one text line per period and a closing report. closePeriod() builds
 * a PbSecond from the tracker's counts, the period's own counters and, when given, a batch of
 * libmpv values, then queues it in pending so that findings decided later can still be charged to
 * it. printLine() writes the finished line, adds the second to the total and minute aggregates,
 * and collects the worst and first lines. finishLines() empties the queue and must run before
 * totalLine() and reportLines() if they are to cover the last seconds.
 */
#include "player/diag/PbSecond.h"

#include "core/utils/Clock.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace tarvo::player {

namespace {

const QString kLinePrefix = QStringLiteral("PBDIAG ");

QString fmtInt(qint64 v) { return QString::number(v); }

// A number with k decimals; "-" for none or NaN.
QString fmtFixed(std::optional<double> v, int k) {
    if (!v || std::isnan(*v)) return QStringLiteral("-");
    return QString::number(*v, 'f', k);
}

QString fmtYesNo(std::optional<bool> v) {
    if (!v) return QStringLiteral("-");
    return *v ? QStringLiteral("1") : QStringLiteral("0");
}

// A difference always carries a sign in front: "+3", "+-2".
QString fmtDiff(std::optional<qint64> v) { return v ? QLatin1Char('+') + fmtInt(*v) : QStringLiteral("-"); }

// Unlike fmtDiff(), a negative number shows its minus alone: 0.5 gives +0.500 and -0.02 gives
// -0.020.
QString fmtSigned(std::optional<double> v) {
    if (!v || std::isnan(*v)) return QStringLiteral("-");
    return (*v >= 0 ? QStringLiteral("+") : QString()) + QString::number(*v, 'f', 3);
}

QString fmtOrDash(std::optional<qint64> v) { return v ? fmtInt(*v) : QStringLiteral("-"); }

QString fmtTypes(const PbTypeCounts& types) {
    if (types.empty()) return QStringLiteral("-");
    QStringList parts;
    for (const auto& [type, count] : types) parts << type + QLatin1Char(':') + fmtInt(count);
    return parts.join(QLatin1Char(','));
}

// An unknown value, or NaN, is not below the limit, so it cannot raise a flag in pbVerdict().
bool lessThan(std::optional<double> v, double limit) { return v && *v < limit; }

// Letters outside this set do not make a second count as a seek; fromBatch() tests M separately
// for that reason.
bool hasSeekLetter(const QString& marks) {
    return std::any_of(marks.begin(), marks.end(), [](QChar c) { return QStringLiteral("AROLT").contains(c); });
}

// Matches whole keys, so dunderrun and underrun are told apart.
bool hasLogType(const PbTypeCounts& types, std::initializer_list<const char*> names) {
    return std::any_of(names.begin(), names.end(),
                       [&types](const char* n) { return types.count(QString::fromLatin1(n)) > 0; });
}

// The smaller of two values, either possibly unknown (NaN counts as unknown).
std::optional<double> minKnown(std::optional<double> a, std::optional<double> b) {
    if (b && std::isnan(*b)) b.reset();
    if (a && std::isnan(*a)) a.reset();
    if (!a) return b;
    if (!b) return a;
    return std::min(*a, *b);
}

void addTypeCounts(PbTypeCounts& into, const PbTypeCounts& from) {
    for (const auto& [type, count] : from) into[type] += count;
}

QString stripLinePrefix(const QString& line) {
    return line.startsWith(kLinePrefix) ? line.mid(kLinePrefix.size()) : line;
}

QString fmtAverage(double sum, int count) {
    return count == 0 ? QStringLiteral("-") : QString::number(sum / count, 'f', 1);
}

QString fmtCounts(const PbOrderedCounts& counts, const QString& between) {
    if (counts.isEmpty()) return QStringLiteral("-");
    QStringList parts;
    for (const auto& [key, count] : counts.items()) parts << key + between + fmtInt(count);
    return parts.join(QLatin1Char(','));
}

} // namespace

void PbOrderedCounts::add(const QString& key, int by) {
    for (auto& [k, v] : m_items) {
        if (k == key) {
            v += by;
            return;
        }
    }
    m_items.emplace_back(key, by);
}

int PbOrderedCounts::value(const QString& key) const {
    for (const auto& [k, v] : m_items)
        if (k == key) return v;
    return 0;
}

// Text that is missing, empty or not a number gives none, so a failed read does not pass for zero.
std::optional<double> pbD(const std::optional<QString>& text) {
    if (!text || text->isEmpty()) return std::nullopt;
    bool ok = false;
    const double v = text->toDouble(&ok);
    if (!ok) return std::nullopt;
    return v;
}

std::optional<qint64> pbI(const std::optional<QString>& text) {
    if (!text || text->isEmpty()) return std::nullopt;
    bool ok = false;
    const qint64 v = text->toLongLong(&ok);
    if (ok) return v;
    // Text with a fraction, such as 12.6, is rounded to 13. The finite check comes first because
    // llround has no defined result for infinity or NaN. Plain whole numbers have already
    // returned, without the loss of digits a double brings above 2^53.
    const double d = text->toDouble(&ok);
    if (!ok || !std::isfinite(d)) return std::nullopt;
    return std::llround(d);
}

// Compares the exact text, so any other word leaves the answer unknown instead of no.
std::optional<bool> pbYn(const std::optional<QString>& text) {
    if (!text) return std::nullopt;
    if (*text == QLatin1String("yes")) return true;
    if (*text == QLatin1String("no")) return false;
    return std::nullopt;
}

// Reads the text as a JSON object first and falls back to patterns when that fails. A member that
// is missing or of another type stays unknown and does not spoil the rest.
PbCacheState pbParseCacheState(const std::optional<QString>& text) {
    PbCacheState st;
    if (!text || text->trimmed().isEmpty()) return st;
    QJsonParseError err{};
    const QJsonDocument doc = QJsonDocument::fromJson(text->toUtf8(), &err);
    if (err.error == QJsonParseError::NoError && doc.isObject()) {
        const QJsonObject o = doc.object();
        // A number or string under the key gives unknown here, since toBool() alone would quietly
        // turn it into false.
        const auto flag = [&o](const char* key) -> std::optional<bool> {
            const QJsonValue v = o.value(QLatin1String(key));
            return v.isBool() ? std::optional<bool>(v.toBool()) : std::nullopt;
        };
        const auto whole = [&o](const char* key) -> std::optional<qint64> {
            const QJsonValue v = o.value(QLatin1String(key));
            if (!v.isDouble() || !std::isfinite(v.toDouble())) return std::nullopt;
            return static_cast<qint64>(std::trunc(v.toDouble()));
        };
        st.underrun = flag("underrun");
        st.eof = flag("eof");
        st.idle = flag("idle");
        st.rawInputRate = whole("raw-input-rate");
        st.fwBytes = whole("fw-bytes");
        return st;
    }
    // A cut or odd text: each member by its own pattern, the first match counting.
    static const QRegularExpression underrun(QStringLiteral("\"underrun\"\\s*:\\s*(true|false)"));
    static const QRegularExpression rawRate(QStringLiteral("\"raw-input-rate\"\\s*:\\s*(\\d+)"));
    static const QRegularExpression fwBytes(QStringLiteral("\"fw-bytes\"\\s*:\\s*(\\d+)"));
    static const QRegularExpression eof(QStringLiteral("\"eof\"\\s*:\\s*(true|false)"));
    static const QRegularExpression idle(QStringLiteral("\"idle\"\\s*:\\s*(true|false)"));
    const auto flag = [&text](const QRegularExpression& re) -> std::optional<bool> {
        const QRegularExpressionMatch m = re.match(*text);
        return m.hasMatch() ? std::optional<bool>(m.captured(1) == QLatin1String("true")) : std::nullopt;
    };
    const auto whole = [&text](const QRegularExpression& re) -> std::optional<qint64> {
        const QRegularExpressionMatch m = re.match(*text);
        if (!m.hasMatch()) return std::nullopt;
        bool ok = false;
        const qint64 v = m.captured(1).toLongLong(&ok);
        return ok ? std::optional<qint64>(v) : std::nullopt;
    };
    st.underrun = flag(underrun);
    st.rawInputRate = whole(rawRate);
    st.fwBytes = whole(fwBytes);
    st.eof = flag(eof);
    st.idle = flag(idle);
    return st;
}

QString pbClock(bool withMs) {
    const QDateTime at = QDateTime::fromMSecsSinceEpoch(Clock::instance().nowMs()).toLocalTime();
    return at.toString(withMs ? QStringLiteral("HH:mm:ss.zzz") : QStringLiteral("HH:mm:ss"));
}

// Both tests must hold: 850 ms of audio in 1000 gives a deficit of 150 and a rate of 0.85, a loss;
// 1850 in 2000 has the same deficit but a rate of 0.925 and is none. An unknown rate counts as
// 1.0, so it is no loss either.
bool PbSecond::audioLoss() const { return audioDeficitMs && *audioDeficitMs >= 100 && audioRate.value_or(1.0) < 0.9; }

// Weighs events without a length against milliseconds: a stop of 560 ms and one jump back score
// 860. A score of zero keeps the second off the worst list. The LL factors make the products
// 64-bit.
qint64 PbSecond::score() const {
    return counts.stopMs + counts.holdMs + 300LL * counts.backs + 300LL * counts.skips + 200LL * pauses + openMs +
           (audioLoss() ? *audioDeficitMs : 0);
}

// The first test that holds gives the head word, so the order of the tests is a ranking; further
// marks are appended with a plus sign. printLine() cuts the head at the first plus, so no head
// word may contain one.
QString pbVerdict(const PbSecond& s) {
    const PbPosCounts& c = s.counts;
    const bool seekMark = hasSeekLetter(s.marks);
    QString head;
    if (!s.pos && c.posEvents == 0) {
        head = QStringLiteral("NOPOS");
    } else if (c.stopMs > 0 || c.stops > 0 || (s.openMs >= 500 && lessThan(s.audioRate, 0.5) && s.pause != true)) {
        // stopMs can be above zero with no stop counted here, as a stop's length is spread over
        // the seconds it covers. The last clause catches a stall still running, with audio below
        // half speed as the proof; an unknown audio rate does not meet it.
        head = QStringLiteral("STOP");
    } else if (c.backs > 0) {
        head = QStringLiteral("BACK");
    } else if (s.pausedMs >= 900 || (s.pause == true && s.videoRate.value_or(0.0) < 0.2)) {
        head = QStringLiteral("PAUSED");
    } else if (seekMark) {
        // Ranked above held pictures and open gaps, which a seek can cause by itself.
        head = QStringLiteral("SEEK");
    } else if (c.holds > 0 || c.holdMs > 0) {
        head = QStringLiteral("VHOLD");
    } else if (s.openMs >= 150) {
        head = QStringLiteral("GAP");
    } else if (s.audioLoss()) {
        head = QStringLiteral("ALOSS");
    } else if (c.skips > 0) {
        head = QStringLiteral("SKIP");
    } else {
        head = QStringLiteral("OK");
    }

    QString v = head;
    // A short cache is normal once the file has been read to its end, so the 0.5 s limit is lifted
    // at eof; the 0.3 s limit on the period's lowest value is not.
    if (s.underrun == true || s.pausedForCache == true || lessThan(s.cacheMinSecs, 0.3) ||
        (lessThan(s.cacheSecs, 0.5) && s.eof != true) || hasLogType(s.mpvTypes, {"dunderrun"}))
        v += QStringLiteral("+STARVE");
    // An input of 4.0 Mbit/s against a bitrate of 5.0 is 0.80 and too slow. A full cache or the
    // end of the file excuses it, because little or nothing needs to be read then.
    if (s.inMbps && s.bitrateMbps && *s.bitrateMbps > 0 && *s.inMbps / *s.bitrateMbps < 0.9 && s.full != true &&
        s.eof != true)
        v += QStringLiteral("+SLOWIN");
    if (hasLogType(s.mpvTypes, {"willrc", "reconnect", "premature", "http", "invalid"})) v += QStringLiteral("+NET");
    if (hasLogType(s.mpvTypes, {"underrun"})) v += QStringLiteral("+UNDERRUN");
    if (hasLogType(s.mpvTypes, {"stuck"})) v += QStringLiteral("+STUCK");
    if (s.audioLoss() && head != QLatin1String("STOP") && head != QLatin1String("ALOSS")) v += QStringLiteral("+ALOSS");
    if (s.bufferingCount > 0) v += QStringLiteral("+IDLE");
    if (s.unaskedPauses > 0) {
        v += QStringLiteral("+UNASKED");
    } else if (s.pauses > 0 && head != QLatin1String("PAUSED")) {
        v += QStringLiteral("+PAUSE");
    }
    if (s.lagMax >= 100) v += QStringLiteral("+MAIN");
    if (seekMark && head != QLatin1String("SEEK")) v += QStringLiteral("+SEEK");
    if (s.drops && *s.drops > 0) v += QStringLiteral("+DROP");
    if (s.jankFrames > 0) v += QStringLiteral("+JANK");
    return v;
}

// The verdict goes last, behind the arrow, because printLine() reads it back from the finished
// text. An unknown value keeps its place as a dash, so the fields stay in the same order on each
// line.
QString PbSecond::line(const QString& label) const {
    const PbPosCounts& c = counts;
    std::optional<double> ratio;
    if (inMbps && bitrateMbps && *bitrateMbps > 0) ratio = *inMbps / *bitrateMbps;
    const QString slash = QStringLiteral("/");
    QString l;
    l.reserve(480);
    l += kLinePrefix + label + QStringLiteral(" s t=") + fmtInt(tSec) + QStringLiteral(" @") + clock;
    l += QStringLiteral(" pos=") + fmtFixed(pos, 2);
    l += QStringLiteral(" stops=") + fmtInt(c.stops) + QStringLiteral(" stopMs=") + fmtInt(c.stopMs);
    l += QStringLiteral(" maxStop=") + fmtInt(c.maxStopMs) + QStringLiteral(" noA=") + fmtInt(c.stopsNoAudio);
    l += QStringLiteral(" vhold=") + fmtInt(c.holds) + slash + fmtInt(c.holdMs) + slash + fmtInt(c.maxHoldMs);
    l += QStringLiteral(" back=") + fmtInt(c.backs) + slash + fmtInt(c.maxBackMs) + QStringLiteral(" fwd=") +
         fmtInt(c.skips);
    l += QStringLiteral(" open=") + fmtInt(openMs) + QStringLiteral(" pt=") + fmtInt(pauses) + slash +
         fmtInt(unaskedPauses);
    l += QStringLiteral(" pz=") + fmtInt(pausedMs) + QStringLiteral(" bf=") + fmtInt(bufferingCount) + slash +
         fmtInt(bufferingMs);
    l += QStringLiteral(" sk=") + (marks.isEmpty() ? QStringLiteral("-") : marks);
    l += QStringLiteral(" pev=") + fmtInt(c.posEvents) + QStringLiteral(" pgap=") + fmtInt(c.maxPosGapMs);
    l += QStringLiteral(" v=") + fmtFixed(videoRate, 2) + QStringLiteral(" a=") + fmtFixed(audioRate, 2);
    l += QStringLiteral(" aDef=") + fmtOrDash(audioDeficitMs);
    l += QStringLiteral(" cache=") + fmtFixed(cacheSecs, 1) + QStringLiteral(" cmin=") + fmtFixed(cacheMinSecs, 1);
    l += QStringLiteral(" in=") + fmtFixed(inMbps, 1) + QStringLiteral(" br=") + fmtFixed(bitrateMbps, 1);
    l += QStringLiteral(" x=") + fmtFixed(ratio, 2);
    l += QStringLiteral(" full=") + fmtYesNo(full) + QStringLiteral(" ur=") + fmtYesNo(underrun);
    l += QStringLiteral(" pfc=") + fmtYesNo(pausedForCache) + QStringLiteral(" idle=") + fmtYesNo(coreIdle);
    l += QStringLiteral(" pause=") + fmtYesNo(pause) + QStringLiteral(" seek=") + fmtYesNo(seeking);
    // The first number is the change since the last batch, the second libmpv's running count, as
    // in +3/120.
    l += QStringLiteral(" drop=") + fmtDiff(drops) + slash + fmtOrDash(dropTotal);
    l += QStringLiteral(" ddrop=") + fmtDiff(decoderDrops) + QStringLiteral(" avs=") + fmtSigned(avsync);
    l += QStringLiteral(" lag=") + fmtInt(lagMax) + slash + fmtInt(lagSum);
    l += QStringLiteral(" rd=") +
         (readMs && !std::isnan(*readMs)
              ? QString::number(*readMs, 'f', 1) + (readByHelper ? QStringLiteral("h") : QStringLiteral("m"))
              : QStringLiteral("-"));
    l += QStringLiteral(" ff=") + fmtInt(frames) + slash + fmtInt(slowFrames) + slash + fmtInt(jankFrames);
    l += QStringLiteral(" ml=") + fmtInt(mpvLines) + QStringLiteral(" w=") + fmtTypes(mpvTypes);
    l += QStringLiteral(" oth=") + fmtInt(otherStreams) + QStringLiteral(" => ") + pbVerdict(*this);
    return l;
}

void PbAgg::add(const PbSecond& s) {
    // One second is an aggregate of one, merged in.
    const PbPosCounts& c = s.counts;
    PbAgg one;
    one.secs = 1;
    one.stops = c.stops;
    one.stopMs = c.stopMs;
    one.maxStopMs = c.maxStopMs;
    one.stopsNoAudio = c.stopsNoAudio;
    one.holds = c.holds;
    one.holdMs = c.holdMs;
    one.maxHoldMs = c.maxHoldMs;
    one.backs = c.backs;
    one.maxBackMs = c.maxBackMs;
    one.skips = c.skips;
    one.pauses = s.pauses;
    one.unaskedPauses = s.unaskedPauses;
    one.pausedMs = s.pausedMs;
    one.bufferingCount = s.bufferingCount;
    one.bufferingMs = s.bufferingMs;
    one.lagMax = s.lagMax;
    one.lagSum = s.lagSum;
    // A drop count that went back (a new file) is no drop.
    one.drops = s.drops && *s.drops > 0 ? *s.drops : 0;
    one.jankFrames = s.jankFrames;
    // Deficits below the loss threshold still add to the sum, while the count beside it takes only
    // seconds that audioLoss() accepts.
    one.audioDeficitMs = s.audioDeficitMs.value_or(0);
    one.audioLossSeconds = s.audioLoss() ? 1 : 0;
    one.cacheMin = minKnown(s.cacheSecs, s.cacheMinSecs);
    // A second without a rate leaves both sum and count alone, so it does not pull the average
    // down.
    if (s.inMbps) {
        one.inSum = *s.inMbps;
        one.inCount = 1;
    }
    if (s.bitrateMbps) {
        one.bitrateSum = *s.bitrateMbps;
        one.bitrateCount = 1;
    }
    one.mpvTypes = s.mpvTypes;
    merge(one);
}

// Amounts add up, peaks take the larger value and the cache takes the smaller. Averages are
// carried as sum and count: 10 over two seconds and 30 over one give 40 / 3 = 13.3, where
// averaging the averages would give 17.5. The minute is left as it is, which reportLines() relies
// on for its labels.
void PbAgg::merge(const PbAgg& o) {
    secs += o.secs;
    stops += o.stops;
    stopMs += o.stopMs;
    stopsNoAudio += o.stopsNoAudio;
    holds += o.holds;
    holdMs += o.holdMs;
    backs += o.backs;
    skips += o.skips;
    maxStopMs = std::max(maxStopMs, o.maxStopMs);
    maxHoldMs = std::max(maxHoldMs, o.maxHoldMs);
    maxBackMs = std::max(maxBackMs, o.maxBackMs);
    pauses += o.pauses;
    unaskedPauses += o.unaskedPauses;
    pausedMs += o.pausedMs;
    bufferingCount += o.bufferingCount;
    bufferingMs += o.bufferingMs;
    lagSum += o.lagSum;
    lagMax = std::max(lagMax, o.lagMax);
    drops += o.drops;
    jankFrames += o.jankFrames;
    audioDeficitMs += o.audioDeficitMs;
    audioLossSeconds += o.audioLossSeconds;
    cacheMin = minKnown(cacheMin, o.cacheMin);
    inSum += o.inSum;
    inCount += o.inCount;
    bitrateSum += o.bitrateSum;
    bitrateCount += o.bitrateCount;
    addTypeCounts(mpvTypes, o.mpvTypes);
}

QString PbAgg::body() const {
    const QString slash = QStringLiteral("/");
    QString b;
    b.reserve(300);
    b += QStringLiteral("secs=") + fmtInt(secs);
    b += QStringLiteral(" stops=") + fmtInt(stops) + slash + fmtInt(stopMs) + QStringLiteral("ms/max") +
         fmtInt(maxStopMs);
    b += QStringLiteral(" noA=") + fmtInt(stopsNoAudio);
    b += QStringLiteral(" vhold=") + fmtInt(holds) + slash + fmtInt(holdMs) + QStringLiteral("ms/max") +
         fmtInt(maxHoldMs);
    b += QStringLiteral(" back=") + fmtInt(backs) + QStringLiteral("/max") + fmtInt(maxBackMs);
    b += QStringLiteral(" fwd=") + fmtInt(skips) + QStringLiteral(" pt=") + fmtInt(pauses) + slash +
         fmtInt(unaskedPauses);
    b += QStringLiteral(" pz=") + fmtInt(pausedMs) + QStringLiteral(" bf=") + fmtInt(bufferingCount) + slash +
         fmtInt(bufferingMs);
    b += QStringLiteral(" lag=") + fmtInt(lagMax) + slash + fmtInt(lagSum);
    b += QStringLiteral(" aDef=") + fmtInt(audioDeficitMs) + QStringLiteral(" aloss=") + fmtInt(audioLossSeconds);
    b += QStringLiteral(" cmin=") + fmtFixed(cacheMin, 1);
    b += QStringLiteral(" in=") + fmtAverage(inSum, inCount) + QStringLiteral(" br=") +
         fmtAverage(bitrateSum, bitrateCount);
    b += QStringLiteral(" drop=") + fmtInt(drops) + QStringLiteral(" ff50=") + fmtInt(jankFrames);
    b += QStringLiteral(" w=") + fmtTypes(mpvTypes);
    return b;
}

void PbTrace::write(const QString& line) const {
    if (sink) sink(line);
}

// The steps depend on their order. The period's fields are copied before fromBatch(), which looks
// at pauses and marks, and lastBatch is replaced after it, since the rates need the previous one.
// The second joins pending before attribute(), so that findings of this very period can reach it.
void PbTrace::closePeriod(qint64 endMs, const PbBatch* batch, bool last) {
    PbSecond s;
    s.clock = pbClock(false);
    // Empties the tracker's counts, so it must run once per period. Stops and jumps are not in
    // them yet; they come in through attribute().
    s.counts = tracker.takeUpdates();
    s.tSec = endMs / 1000;
    s.fromMs = periodStartMs;
    s.toMs = endMs;
    s.index = secondIndex++;
    s.afterFirstFrame = firstFrameSeen;
    if (tracker.running() && !tracker.settling() && tracker.lastWallMs()) {
        // The stretch since the last report may still be running: with the period ending at 5000
        // and the last report at 4700 it is 300, while one from 4900 is under 150 and becomes 0.
        const qint64 open = endMs - *tracker.lastWallMs();
        s.openMs = open >= PbPosTracker::minSpanMs ? open : 0;
    }
    // A pause or buffering still running is charged to the period it ran in.
    if (paused) {
        // A pause from 4600 gives a period ending at 5000 its 400 ms, and the start moves to 5000
        // so the next period does not count them again.
        period.pausedMs += std::max<qint64>(0, endMs - pausedSinceMs);
        pausedSinceMs = endMs;
    }
    if (buffering) {
        period.bufferingMs += std::max<qint64>(0, endMs - bufferingSinceMs);
        bufferingSinceMs = endMs;
    }
    s.pauses = period.pauses;
    s.unaskedPauses = period.unaskedPauses;
    s.pausedMs = period.pausedMs;
    s.bufferingCount = period.bufferingCount;
    s.bufferingMs = period.bufferingMs;
    s.marks = period.marks;
    s.cacheMinSecs = period.cacheMin;
    s.lagMax = period.lagMax;
    s.lagSum = period.lagSum;
    s.frames = period.frames;
    s.slowFrames = period.slowFrames;
    s.jankFrames = period.jankFrames;
    s.mpvTypes = period.mpvTypes;
    s.mpvLines = period.mpvLines;
    // This trace's own stream is taken off the count; without a callback the result is 0.
    s.otherStreams = std::max(0, (openStreams ? openStreams() : 1) - 1);
    if (lastPosMs) s.pos = *lastPosMs / 1000.0;
    if (batch) fromBatch(s, *batch);

    pending.push_back(std::move(s));
    if (batch) lastBatch = *batch;
    periodStartMs = endMs;
    period = PbPeriod{};

    tracker.settle(endMs, last);
    // Comes before the queue is drained, because a line that has been printed can take no more
    // findings.
    attribute(tracker.takeFindings());
    // Seconds wait a little: a stop is decided up to a few seconds after it happened.
    const size_t keep = last ? 0 : maxPending;
    while (pending.size() > keep) {
        const PbSecond oldest = std::move(pending.front());
        pending.erase(pending.begin());
        printLine(oldest);
    }
}

void PbTrace::fromBatch(PbSecond& s, const PbBatch& batch) {
    const auto timePos = pbD(batch[QStringLiteral("time-pos")]);
    if (timePos) s.pos = *timePos;
    const auto frameDrops = pbI(batch[QStringLiteral("frame-drop-count")]);
    const auto decoderDrops = pbI(batch[QStringLiteral("decoder-frame-drop-count")]);
    if (lastBatch) {
        const PbBatch& prev = *lastBatch;
        const qint64 dt = batch.atMs - prev.atMs;
        // Below 300 ms the rates stay unknown, as a small timing error would weigh heavily; the
        // limit also rules out a division by zero. A time-pos that moved from 10.0 to 10.9 in 1000
        // ms is a rate of 0.90.
        if (dt >= 300) {
            const auto prevPos = pbD(prev[QStringLiteral("time-pos")]);
            if (timePos && prevPos) s.videoRate = (*timePos - *prevPos) * 1000.0 / dt;
            const auto apts = pbD(batch[QStringLiteral("audio-pts")]);
            const auto prevApts = pbD(prev[QStringLiteral("audio-pts")]);
            if (apts && prevApts) s.audioRate = (*apts - *prevApts) * 1000.0 / dt;
            // Audio standing still is only a loss while nothing asked it to stand.
            const bool plain = pbYn(batch[QStringLiteral("pause")]) != true &&
                               pbYn(prev[QStringLiteral("pause")]) != true && !opening && s.pauses == 0 &&
                               s.pausedMs == 0 && !hasSeekLetter(s.marks) && !s.marks.contains(QLatin1Char('M'));
            if (plain && apts && prevApts)
                s.audioDeficitMs = std::max<qint64>(0, dt - std::llround((*apts - *prevApts) * 1000.0));
        }
        const auto prevDrops = pbI(prev[QStringLiteral("frame-drop-count")]);
        const auto prevDecoderDrops = pbI(prev[QStringLiteral("decoder-frame-drop-count")]);
        // Needs no minimum interval, unlike the rates. A counter that restarted gives a negative
        // change, which is printed as it is but which PbAgg::add() counts as 0.
        if (frameDrops && prevDrops) s.drops = *frameDrops - *prevDrops;
        if (decoderDrops && prevDecoderDrops) s.decoderDrops = *decoderDrops - *prevDecoderDrops;
    }
    s.dropTotal = frameDrops;
    if (frameDrops) {
        // The first value is the baseline totalLine() subtracts, so drops counted before it are
        // left out.
        if (!firstDrops) firstDrops = frameDrops;
        lastDrops = frameDrops;
    }
    if (decoderDrops) {
        if (!firstDecoderDrops) firstDecoderDrops = decoderDrops;
        lastDecoderDrops = decoderDrops;
    }
    s.avsync = pbD(batch[QStringLiteral("avsync")]);
    s.cacheSecs = pbD(batch[QStringLiteral("demuxer-cache-duration")]);
    const PbCacheState cache = pbParseCacheState(batch[QStringLiteral("demuxer-cache-state")]);
    s.underrun = cache.underrun;
    s.eof = cache.eof;
    // 1,250,000 bytes per second are 10 Mbit/s. The rate in the cache state is preferred, and
    // cache-speed stands in when it is missing.
    if (cache.rawInputRate) {
        s.inMbps = *cache.rawInputRate * 8 / 1'000'000.0;
    } else if (const auto speed = pbD(batch[QStringLiteral("cache-speed")])) {
        s.inMbps = *speed * 8 / 1'000'000.0;
    }
    const auto videoBitrate = pbD(batch[QStringLiteral("video-bitrate")]);
    const auto audioBitrate = pbD(batch[QStringLiteral("audio-bitrate")]);
    // One known bitrate is enough, the other counting as 0: 5,000,000 and 192,000 give 5.192. The
    // file's bitrate is used when both are missing.
    if (videoBitrate || audioBitrate) {
        s.bitrateMbps = (videoBitrate.value_or(0) + audioBitrate.value_or(0)) / 1'000'000.0;
    } else {
        s.bitrateMbps = fileBitrate;
    }
    // With 20 s of readahead the cache is full from 18 s, with 100,000,000 bytes allowed from
    // 85,000,000. If neither test holds the answer is false, but with no idle flag and no limit
    // known it stays unknown.
    const bool fullByTime = s.cacheSecs && readaheadSecs && *readaheadSecs > 0 && *s.cacheSecs >= 0.9 * *readaheadSecs;
    const bool fullByBytes = cache.fwBytes && maxBytes && *maxBytes > 0 && *cache.fwBytes >= 0.85 * *maxBytes;
    if (cache.idle == true || fullByTime || fullByBytes) {
        s.full = true;
    } else if (cache.idle == false || readaheadSecs || maxBytes) {
        s.full = false;
    }
    s.pausedForCache = pbYn(batch[QStringLiteral("paused-for-cache")]);
    s.coreIdle = pbYn(batch[QStringLiteral("core-idle")]);
    s.pause = pbYn(batch[QStringLiteral("pause")]);
    s.seeking = pbYn(batch[QStringLiteral("seeking")]);
    s.readMs = batch.readMs;
    s.readByHelper = batch.fromHelper;
}

// Splits a span over the queued seconds: 1800 to 2300 puts 200 on the second ending at 2000 and
// 300 on the next. The first second also takes what lies before it and the last what lies after,
// so the parts add up to the whole length even if earlier seconds have been printed. This needs
// the seconds to be in order and to touch each other.
void PbTrace::spread(qint64 startMs, qint64 endMs, qint64 PbPosCounts::*field) {
    const size_t n = pending.size();
    for (size_t i = 0; i < n; ++i) {
        PbSecond& s = pending[i];
        const qint64 from = i == 0 ? startMs : std::max(startMs, s.fromMs);
        const qint64 to = i == n - 1 ? endMs : std::min(endMs, s.toMs);
        if (to > from) s.counts.*field += to - from;
    }
}

void PbTrace::attribute(const std::vector<PbPosFinding>& findings) {
    if (findings.empty() || pending.empty()) return;
    for (const PbPosFinding& f : findings) {
        // The count goes to the first second that ends at or after the finding, so one ending
        // exactly at 2000 belongs to the second that ends there. If no second reaches that far,
        // the last one takes it.
        auto target = std::find_if(pending.begin(), pending.end(),
                                   [&f](const PbSecond& s) { return s.toMs >= f.endMs; });
        PbPosCounts& c = (target == pending.end() ? pending.back() : *target).counts;
        switch (f.kind) {
        case PbFind::stop:
            ++c.stops;
            // The peak is the full length on that one second: a stop of 500 ms shows 500 there
            // even if 200 of it were charged to the second before.
            c.maxStopMs = std::max(c.maxStopMs, f.findMs);
            if (f.noAudio) ++c.stopsNoAudio;
            spread(f.startMs, f.endMs, &PbPosCounts::stopMs);
            break;
        case PbFind::vhold:
            ++c.holds;
            c.maxHoldMs = std::max(c.maxHoldMs, f.findMs);
            spread(f.startMs, f.endMs, &PbPosCounts::holdMs);
            break;
        case PbFind::back:
            ++c.backs;
            c.maxBackMs = std::max(c.maxBackMs, f.findMs);
            break;
        case PbFind::skip: ++c.skips; break;
        }
    }
}

void PbTrace::printLine(const PbSecond& s) {
    const QString l = s.line(label);
    write(l);
    total.add(s);
    // Goes by the end of the second, so one ending at exactly 60,000 belongs to minute 1. Looking
    // at the last entry is enough because seconds are printed in order.
    const int minute = static_cast<int>(s.toMs / 60'000);
    if (minutes.empty() || minutes.back().minute != minute) minutes.push_back(PbAgg{.minute = minute});
    minutes.back().add(s);

    // Reads the head word back from the line: STOP+STARVE counts as STOP. Without a plus indexOf()
    // gives -1, for which left() returns the whole word.
    const QString verdict = l.mid(l.lastIndexOf(QStringLiteral("=> ")) + 3);
    verdictCounts.add(verdict.left(verdict.indexOf(QLatin1Char('+'))));

    const qint64 score = s.score();
    if (score > 0) {
        worstSeconds.push_back({l, score, s.toMs});
        if (worstSeconds.size() > static_cast<size_t>(maxWorst)) {
            // Equal scores keep their order, so a newcomer that only ties the lowest is the one dropped.
            std::stable_sort(worstSeconds.begin(), worstSeconds.end(),
                             [](const PbScoredLine& a, const PbScoredLine& b) { return a.score > b.score; });
            worstSeconds.pop_back();
        }
    }
    if (s.afterFirstFrame && firstSeconds.size() < maxFirst) firstSeconds.append(l);
}

void PbTrace::finishLines(qint64 now) {
    if (now - periodStartMs < 100 && !tracker.hasOpenWork()) {
        // The last period was closed just now: no new second for a few ms.
        tracker.settle(now, true);
        // The final settle can still bring a finding, such as a stall running since the last
        // report, and the last queued second takes it.
        attribute(tracker.takeFindings());
        for (const PbSecond& s : pending) printLine(s);
        pending.clear();
        return;
    }
    closePeriod(now, nullptr, true);
}

QString PbTrace::totalLine(qint64 playedMs) const {
    // Takes the counter's change over the trace, 12 to 20 giving 8. This can differ from drop= in
    // the body, which adds up the rises between batches.
    const auto diff = [](std::optional<qint64> first, std::optional<qint64> lastValue) {
        return first && lastValue ? fmtInt(*lastValue - *first) : QStringLiteral("-");
    };
    QString rd = QStringLiteral("-");
    if (readCount > 0) {
        rd = QString::number(readMsSum / readCount, 'f', 1) + QLatin1Char('/') + QString::number(readMsMax, 'f', 1) +
             (readSource == QLatin1String("helper") ? QStringLiteral("h") : QStringLiteral("m"));
    }
    return kLinePrefix + label + QStringLiteral(" total played=") + fmtInt(playedMs / 1000) + QStringLiteral("s ") +
           total.body() + QStringLiteral(" drops=") + diff(firstDrops, lastDrops) + QStringLiteral(" ddrops=") +
           diff(firstDecoderDrops, lastDecoderDrops) + QStringLiteral(" vdel=") + fmtOrDash(voDelayed) +
           QStringLiteral(" mist=") + fmtOrDash(mistimed) + QStringLiteral(" sk=") + fmtCounts(markCounts, QString()) +
           QStringLiteral(" rd=") + rd + QStringLiteral(" stopped=") + fmtInt(stoppedTotalMs / 1000) +
           QStringLiteral("s verdicts=") + fmtCounts(verdictCounts, QStringLiteral(":")) + QStringLiteral(" events=") +
           fmtInt(eventCount);
}

QStringList PbTrace::reportLines(const QString& totalLineText) const {
    QStringList out;
    for (const auto* l : {&headerLine, &optionsLine, &firstInfoLine})
        if (*l) out << stripLinePrefix(**l);
    out << stripLinePrefix(totalLineText);

    // At most 90 minute lines: longer traces merge neighbouring minutes.
    const qsizetype count = static_cast<qsizetype>(minutes.size());
    // Rounds up, so 200 minutes give (200 + 89) / 90 = 3 per line and 67 lines, while 90 minutes
    // stay at one per line.
    const qsizetype group = std::max<qsizetype>(1, (count + maxMinuteLines - 1) / maxMinuteLines);
    for (qsizetype i = 0; i < count; i += group) {
        const qsizetype end = std::min(count, i + group);
        // Starts with the group's first minute; a group that ends in another minute is labelled as
        // a range such as 3-5.
        PbAgg merged{.minute = minutes[i].minute};
        for (qsizetype k = i; k < end; ++k) merged.merge(minutes[k]);
        const int lastMinute = minutes[end - 1].minute;
        QString l = label + QStringLiteral(" m ") + fmtInt(merged.minute);
        if (lastMinute != merged.minute) l += QLatin1Char('-') + fmtInt(lastMinute);
        out << l + QLatin1Char(' ') + merged.body();
    }

    out << headEvents;
    if (eventsDropped > 0)
        out << label + QStringLiteral(" e \u2026 ") + fmtInt(eventsDropped) +
                   QStringLiteral(" more events on stdout \u2026");
    out << tailEvents;

    // Works on a copy, since the method is const and the kept list is in score or arrival order;
    // the report shows it by time.
    std::vector<PbScoredLine> worst = worstSeconds;
    std::stable_sort(worst.begin(), worst.end(),
                     [](const PbScoredLine& a, const PbScoredLine& b) { return a.toMs < b.toMs; });
    QStringList worstLines;
    for (const PbScoredLine& w : worst) worstLines << w.line;
    if (!worstLines.isEmpty()) {
        out << label + QStringLiteral(" worst seconds:");
        for (const QString& l : worstLines) out << stripLinePrefix(l);
    }
    QStringList first;
    // A second in both lists is written once, under the worst. Full lines are compared, so the
    // prefix comes off afterwards.
    for (const QString& l : firstSeconds)
        if (!worstLines.contains(l)) first << l;
    if (!first.isEmpty()) {
        out << label + QStringLiteral(" first seconds:");
        for (const QString& l : first) out << stripLinePrefix(l);
    }
    // Equal text is not printed twice. If there was no first info line, the last one differs from
    // it and is written.
    if (lastInfoLine && lastInfoLine != firstInfoLine) out << stripLinePrefix(*lastInfoLine);
    return out;
}

} // namespace tarvo::player
