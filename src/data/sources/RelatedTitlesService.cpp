/*
 * Turns one JSON answer of the web service into a cleaned list of title texts and an attribution.
 * related() builds the query, leaves the request and the JSON check to getServiceObject, then
 * passes each member it reads through relatedText, so a member of an unexpected type becomes text
 * instead of failing the answer.
 */
#include "data/sources/RelatedTitlesService.h"

#include "data/sources/ServiceGet.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace tarvo {

namespace {

// A member as text: strings as they are, numbers and flags written out, anything else empty.
QString relatedText(const QJsonValue& value) {
    if (value.isString()) return value.toString();
    if (value.isDouble() || value.isBool()) return value.toVariant().toString();
    // Objects and arrays become compact JSON, so {"a": 1} gives {"a":1}; null and a missing member
    // reach the empty string below.
    if (value.isObject() || value.isArray())
        return QString::fromUtf8(value.isObject() ? QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact)
                                                  : QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact));
    return {};
}

} // namespace

RelatedTitlesService::RelatedTitlesService(QNetworkAccessManager& network, QString baseUrl, qint64 timeLimitMs)
    : m_network(&network), m_baseUrl(std::move(baseUrl)), m_timeLimitMs(timeLimitMs) {}

QCoro::Task<std::optional<RelatedTitles>> RelatedTitlesService::related(QString title, std::optional<int> year,
                                                                        bool series) const {
    QList<std::pair<QString, QString>> query{{QStringLiteral("title"), title}};
    if (year) query.append({QStringLiteral("year"), QString::number(*year)});
    if (series) query.append({QStringLiteral("series"), QStringLiteral("1")});
    QCoro::Task<std::optional<QJsonObject>> asking = getServiceObject(*m_network, m_baseUrl, kPath, std::move(query),
                                                                      m_timeLimitMs);
    const std::optional<QJsonObject> answer = co_await std::move(asking);
    if (!answer) co_return std::nullopt;
    RelatedTitles out;
    out.attribution = relatedText(answer->value(u"attribution")).trimmed();
    // A missing or non-array "titles" reads as an empty array: the result then holds the
    // attribution and no titles, which differs from none.
    const QJsonArray entries = answer->value(u"titles").toArray();
    // The limit counts entries looked at, not titles kept: with 20 entries, two of the first 14
    // skipped, 12 titles come back.
    for (qsizetype i = 0; i < entries.size() && i < kEntriesRead; ++i) {
        if (!entries[i].isObject()) continue;
        const QString text = relatedText(entries[i].toObject().value(u"title")).trimmed();
        if (text.size() >= 3) out.titles.append(text);
    }
    std::optional<RelatedTitles> found = std::move(out);
    co_return found;
}

} // namespace tarvo
