/*
 * Turns a title into a poster address with one request to the look-up endpoint; a title that is
 * too short, a missing answer object or an unusable "url" field ends in an empty result.
 */
#include "data/sources/PosterService.h"

#include "data/sources/ServiceGet.h"

#include <QJsonObject>

namespace tarvo {

// Only the address of `network` is kept, so it must outlive this object and its running look-ups.
PosterService::PosterService(QNetworkAccessManager& network, QString baseUrl, qint64 timeLimitMs)
    : m_network(&network), m_baseUrl(std::move(baseUrl)), m_timeLimitMs(timeLimitMs) {}

// Size counts UTF-16 units: " A " trims to 1 and is refused, while a single emoji outside the
// basic plane counts 2.
bool PosterService::askable(const QString& title) { return title.trimmed().size() >= 2; }

QCoro::Task<std::optional<QString>> PosterService::lookup(QString title, bool series) const {
    if (!askable(title)) co_return std::nullopt;
    QList<std::pair<QString, QString>> query{{QStringLiteral("title"), title.trimmed()}};
    if (series) query.append({QStringLiteral("series"), QStringLiteral("1")});
    QCoro::Task<std::optional<QJsonObject>> asking = getServiceObject(*m_network, m_baseUrl, kPath, std::move(query),
                                                                      m_timeLimitMs);
    const std::optional<QJsonObject> answer = co_await std::move(asking);
    if (!answer) co_return std::nullopt;
    const QJsonValue found = answer->value(u"url");
    if (!found.isString() || found.toString().isEmpty()) co_return std::nullopt;
    std::optional<QString> address = found.toString();
    co_return address;
}

} // namespace tarvo
