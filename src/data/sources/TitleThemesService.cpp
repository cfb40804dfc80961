/*
 * Asks the web service for the themes of one title and turns the JSON list into clean texts. The
 * request carries the key and, when known, the year; each entry is then converted to text, trimmed
 * and kept if anything remains.
 */
#include "data/sources/TitleThemesService.h"

#include "data/sources/ServiceGet.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace tarvo {

namespace {

// Numbers and booleans become plain text, so 7 gives "7" and true gives "true"; objects and lists
// become compact JSON. Null gives an empty text, which the caller drops.
QString themeText(const QJsonValue& value) {
    if (value.isString()) return value.toString();
    if (value.isDouble() || value.isBool()) return value.toVariant().toString();
    if (value.isObject()) return QString::fromUtf8(QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact));
    if (value.isArray()) return QString::fromUtf8(QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact));
    return {};
}

} // namespace

TitleThemesService::TitleThemesService(QNetworkAccessManager& network, QString baseUrl, qint64 timeLimitMs)
    : m_network(&network), m_baseUrl(std::move(baseUrl)), m_timeLimitMs(timeLimitMs) {}

QCoro::Task<std::optional<QStringList>> TitleThemesService::themes(QString norm, std::optional<int> year) const {
    QList<std::pair<QString, QString>> query{{QStringLiteral("norm"), norm}};
    if (year) query.append({QStringLiteral("year"), QString::number(*year)});
    QCoro::Task<std::optional<QJsonObject>> asking = getServiceObject(*m_network, m_baseUrl, kPath, std::move(query),
                                                                      m_timeLimitMs);
    const std::optional<QJsonObject> answer = co_await std::move(asking);
    // A missing "themes" gives none, whereas an empty list gives an empty result: the service
    // answered but had no themes.
    if (!answer || !answer->value(u"themes").isArray()) co_return std::nullopt;
    QStringList out;
    for (const QJsonValue& entry : answer->value(u"themes").toArray()) {
        const QString text = themeText(entry).trimmed();
        if (!text.isEmpty()) out.append(text);
    }
    std::optional<QStringList> found = std::move(out);
    co_return found;
}

} // namespace tarvo
