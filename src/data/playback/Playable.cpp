#include "data/playback/Playable.h"

#include <QDateTime>
#include <QTimeZone>

#include <algorithm>
#include <stdexcept>
#include <utility>

namespace tarvo::playback {

QString playKindName(PlayKind kind) {
    switch (kind) {
    case PlayKind::Live: return QStringLiteral("live");
    case PlayKind::Vod: return QStringLiteral("vod");
    case PlayKind::Episode: return QStringLiteral("episode");
    }
    return QStringLiteral("live");
}

CatchupSlice::CatchupSlice(Fields fields) : m_f(std::move(fields)) {}

qint64 CatchupSlice::remainingMinutes() const { return std::max<qint64>(1, m_f.minutes - m_f.offsetMs / 60'000); }

std::optional<QString> CatchupSlice::startParam() const {
    if (m_f.startText.size() < kMinStartTextLength) return std::nullopt;
    QString iso = m_f.startText;
    const qsizetype blank = iso.indexOf(QLatin1Char(' '));
    if (blank >= 0) iso[blank] = QLatin1Char('T');
    iso += QLatin1Char('Z');
    // The provider's wall-clock time is taken as it is: read as UTC, written back as UTC.
    const QDateTime start = QDateTime::fromString(iso, Qt::ISODate);
    if (!start.isValid()) return std::nullopt;
    const QDateTime moved = start.toUTC().addMSecs(m_f.offsetMs);
    const QDate d = moved.date();
    const QTime t = moved.time();
    return QStringLiteral("%1-%2-%3:%4-%5")
        .arg(d.year())
        .arg(d.month(), 2, 10, QLatin1Char('0'))
        .arg(d.day(), 2, 10, QLatin1Char('0'))
        .arg(t.hour(), 2, 10, QLatin1Char('0'))
        .arg(t.minute(), 2, 10, QLatin1Char('0'));
}

CatchupSlice CatchupSlice::at(qint64 offsetMs) const {
    qint64 placed = std::max<qint64>(0, offsetMs);
    const qint64 lastStart = totalMs() - 60'000;
    if (lastStart > 0 && placed > lastStart) placed = lastStart;
    Fields f = m_f;
    f.offsetMs = placed;
    return CatchupSlice(std::move(f));
}

Playable::Playable(Fields fields) : m_f(std::move(fields)) {}

Playable Playable::copyWith(std::optional<QString> url, std::optional<qint64> startAtMs,
                            std::optional<CatchupSlice> catchup) const {
    Fields f = m_f;
    if (url) f.url = std::move(*url);
    if (startAtMs) f.startAtMs = *startAtMs;
    if (catchup) f.catchup = std::move(catchup);
    return Playable(std::move(f));
}

bool Playable::isNetwork() const {
    return m_f.url.startsWith(QLatin1String("http://")) || m_f.url.startsWith(QLatin1String("https://"));
}

bool Playable::tracksHistory() const {
    return m_f.kind != PlayKind::Live && m_f.contentId.has_value() && m_f.playlistId.has_value();
}

QString Playable::toString() const { return QStringLiteral("Playable(%1, %2)").arg(playKindName(m_f.kind), m_f.title); }

LiveZapContext::LiveZapContext(QList<Playable> items, qsizetype index, std::optional<QString> sourceLabel)
    : m_items(std::move(items)), m_sourceLabel(std::move(sourceLabel)) {
    if (m_items.isEmpty()) throw std::invalid_argument("a zap list needs at least one channel");
    m_index = std::clamp<qsizetype>(index, 0, m_items.size() - 1);
}

LiveZapContext LiveZapContext::at(qsizetype index) const { return LiveZapContext(m_items, index, m_sourceLabel); }

} // namespace tarvo::playback
