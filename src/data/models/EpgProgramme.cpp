/*
 * Builds guide programmes from a provider's short guide entries and derives the two values a
 * catch-up address needs. Times come from timestamps first and date text second, while the start
 * text is also carried unparsed, because archiveStartParam cuts its result from that text and not
 * from the parsed start.
 */
#include "data/models/EpgProgramme.h"

#include "data/models/ModelHelpers.h"

#include <QTimeZone>

namespace tarvo {

using namespace tarvo::json;

EpgProgramme::EpgProgramme(QString title, std::optional<QString> description, QDateTime start, QDateTime end,
                           std::optional<QString> channelId, bool hasArchive, std::optional<QString> startText)
    : m_title(std::move(title)), m_description(std::move(description)), m_start(std::move(start)),
      m_end(std::move(end)), m_channelId(std::move(channelId)), m_hasArchive(hasArchive),
      m_startText(std::move(startText)) {}

EpgProgramme EpgProgramme::fromShortEpgJson(JsonValue map) {
    const auto startText = parseString(map["start"]);
    // An entry with no readable start lands on the Unix epoch in UTC, so the programme always has
    // a start to compare with.
    QDateTime start = model::timestampValue(map["start_timestamp"])
                          .value_or(model::parseDateString(startText).value_or(
                              QDateTime::fromSecsSinceEpoch(0, QTimeZone::utc())));
    std::optional<QDateTime> end = model::timestampValue(map["stop_timestamp"]);
    if (!end) end = model::parseDateString(parseString(map["end"]));
    // An unknown end equals the start, and an end before the start is raised to it, so programmes
    // built here never run backwards.
    QDateTime stop = end.value_or(start);
    if (stop < start) stop = start;
    return EpgProgramme(model::maybeBase64(parseString(map["title"])).value_or(QString()),
                        model::maybeBase64(parseString(map["description"])), std::move(start), std::move(stop),
                        parseString(map["channel_id"]), parseBool(map["has_archive"]), startText);
}

namespace {

// Accepts ASCII digits only. An empty view passes, so callers must fix the length of their slices
// beforehand.
bool allDigits(QStringView s) {
    for (const QChar c : s) {
        if (c.unicode() < u'0' || c.unicode() > u'9') return false;
    }
    return true;
}

} // namespace

std::optional<QString> EpgProgramme::archiveStartParam() const {
    // Sixteen characters reach the last minute digit, which keeps every slice and index below in
    // range.
    if (!m_startText || m_startText->size() < 16) return std::nullopt;
    const QStringView text(*m_startText);
    const QStringView date = text.mid(0, 10);
    const QStringView hour = text.mid(11, 2);
    const QStringView minute = text.mid(14, 2);
    const bool dateOk = allDigits(date.mid(0, 4)) && date[4] == u'-' && allDigits(date.mid(5, 2)) && date[7] == u'-' &&
                        allDigits(date.mid(8, 2));
    if (!dateOk || !allDigits(hour) || !allDigits(minute)) return std::nullopt;
    // "2024-05-01 20:30:00" gives "2024-05-01:20-30". The characters between date and hour and
    // between hour and minute are not checked, so a "T" separator works as well.
    return date.toString() + u':' + hour.toString() + u'-' + minute.toString();
}

qint64 EpgProgramme::archiveDurationMinutes() const {
    // Integer division drops a started minute: 150 seconds give 2, while 30 seconds give 0 and are
    // raised to 1.
    const qint64 minutes = m_start.msecsTo(m_end) / 60000;
    return minutes <= 0 ? 1 : minutes;
}

QString EpgProgramme::debugText() const {
    return QStringLiteral("EpgProgramme(%1, %2)").arg(m_title, m_start.toString(Qt::ISODate));
}

} // namespace tarvo
