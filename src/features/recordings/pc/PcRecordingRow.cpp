/*
 * Reads and writes schedule rows as JSON, compares them, and finds the address a recording is made
 * from. Reading is strict within a row: one member that is missing without a fallback or has the
 * wrong type rejects the row. Writing and comparing both go through storedUrl(), so an address the
 * ids can rebuild is neither saved nor compared. A row read back in that form has an empty url,
 * and pcStreamAddressFor() then asks the builder for one.
 */
#include "features/recordings/pc/PcRecordingRow.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <cmath>
#include <limits>

namespace tarvo::recordings {

namespace {

// Cuts toward zero, so 12.9 gives 12 and -12.9 gives -12. The range test has to come before the
// cast, because converting a double that qint64 cannot hold is undefined.
std::optional<qint64> wholeNumber(const QJsonValue& v) {
    if (!v.isDouble()) return std::nullopt;
    const double d = std::trunc(v.toDouble());
    // Beyond this a double no longer names one whole number.
    constexpr double kLimit = 9'007'199'254'740'992.0;
    if (!std::isfinite(d) || d > kLimit || d < -kLimit) return std::nullopt;
    return qint64(d);
}

// A text member: nullopt when present with another type; the fallback when missing or null.
std::optional<QString> textOr(const QJsonObject& o, QLatin1StringView key, const QString& fallback) {
    const QJsonValue v = o.value(key);
    if (v.isUndefined() || v.isNull()) return fallback;
    if (!v.isString()) return std::nullopt;
    return v.toString();
}

// Leaves the escaping to Qt: the text is written as a one-element array and the two brackets are
// cut off, so ["a\"b"] becomes "a\"b" with its quotes kept.
QString quoted(const QString& text) {
    QByteArray one = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
    return QString::fromUtf8(one.mid(1, one.size() - 2));
}

} // namespace

std::optional<PcRecordingRow> PcRecordingRow::fromJson(const QJsonValue& value) {
    if (!value.isObject()) return std::nullopt;
    const QJsonObject o = value.toObject();
    const auto id = wholeNumber(o.value(QLatin1StringView("id")));
    const auto start = wholeNumber(o.value(QLatin1StringView("startAtMs")));
    const auto duration = wholeNumber(o.value(QLatin1StringView("durationMs")));
    const QJsonValue url = o.value(QLatin1StringView("url"));
    if (!id || !start || !duration || !url.isString()) return std::nullopt;
    const auto title = textOr(o, QLatin1StringView("title"), QStringLiteral("Recording"));
    const auto channel = textOr(o, QLatin1StringView("channelId"), QString());
    const auto playlist = textOr(o, QLatin1StringView("playlistId"), QString());
    if (!title || !channel || !playlist) return std::nullopt;
    return PcRecordingRow{*id, *title, url.toString(), *start, *duration, *channel, *playlist};
}

QString PcRecordingRow::toJsonText() const {
    // One arg() call with all the texts fills the places in a single pass. With chained calls, a
    // title containing "%3" would itself be filled in.
    return QStringLiteral("{\"id\":%1,\"title\":%2,\"url\":%3,\"startAtMs\":%4,\"durationMs\":%5,"
                          "\"channelId\":%6,\"playlistId\":%7}")
        .arg(QString::number(id), quoted(title), quoted(storedUrl()), QString::number(startAtMs),
             QString::number(durationMs), quoted(channelId), quoted(playlistId));
}

QJsonObject PcRecordingRow::toMap() const {
    return QJsonObject{{QStringLiteral("id"), id},
                       {QStringLiteral("title"), title},
                       {QStringLiteral("url"), url},
                       {QStringLiteral("startAtMs"), startAtMs},
                       {QStringLiteral("durationMs"), durationMs},
                       {QStringLiteral("channelId"), channelId},
                       {QStringLiteral("playlistId"), playlistId}};
}

bool PcRecordingRow::sameAs(const PcRecordingRow& other) const {
    return id == other.id && title == other.title && storedUrl() == other.storedUrl() && startAtMs == other.startAtMs &&
           durationMs == other.durationMs && channelId == other.channelId && playlistId == other.playlistId;
}

// Both parameters are taken by value so that they live in the coroutine across the wait.
QCoro::Task<std::optional<QString>> pcStreamAddressFor(PcRecordingRow row, PcStreamAddressBuilder builder) {
    if (!row.url.isEmpty()) co_return row.url;
    if (!row.addressFromIds() || !builder) co_return std::nullopt;
    try {
        QCoro::Task<std::optional<QString>> building = builder(row.playlistId, row.channelId);
        std::optional<QString> address = co_await std::move(building);
        // An empty address counts as none, so a caller never gets an empty text to open.
        if (address && address->isEmpty()) co_return std::nullopt;
        co_return address;
    } catch (...) {
        co_return std::nullopt;
    }
}

} // namespace tarvo::recordings
