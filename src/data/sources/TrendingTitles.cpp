/*
 * Fetches the trending film titles from the web service and reduces the answer to a plain list of
 * names. The request and the parsing are separate, so the parser also works on an answer obtained
 * elsewhere.
 */
#include "data/sources/TrendingTitles.h"

#include "data/sources/ServiceGet.h"

#include <QJsonArray>

using namespace Qt::StringLiterals;

namespace tarvo {

TrendingTitlesService::TrendingTitlesService(QNetworkAccessManager& network, QString baseUrl, qint64 timeLimitMs)
    : m_network(&network), m_baseUrl(std::move(baseUrl)), m_timeLimitMs(timeLimitMs) {}

QStringList TrendingTitlesService::titlesOf(const QJsonObject& answer) {
    QStringList titles;
    const QJsonValue list = answer.value(u"titles");
    if (!list.isArray()) return titles;
    for (const QJsonValue& entry : list.toArray()) {
        // An object without "title" yields an undefined value here and is skipped by the string
        // check, as are numbers and null.
        const QJsonValue title = entry.isObject() ? entry.toObject().value(u"title") : entry;
        if (!title.isString()) continue;
        const QString text = title.toString().trimmed();
        if (!text.isEmpty()) titles.append(text);
    }
    return titles;
}

QCoro::Task<QStringList> TrendingTitlesService::titles(std::optional<QString> host) const {
    // The limit is only requested; a longer answer is not cut.
    QList<std::pair<QString, QString>> query{{u"type"_s, u"movie"_s}, {u"limit"_s, QString::number(kLimit)}};
    if (host && !host->isEmpty()) query.append({u"panel"_s, *host});
    auto asking = getServiceObject(*m_network, m_baseUrl, kPath, std::move(query), m_timeLimitMs);
    const std::optional<QJsonObject> answer = co_await std::move(asking);
    QStringList titles = answer ? titlesOf(*answer) : QStringList{};
    co_return titles;
}

} // namespace tarvo
