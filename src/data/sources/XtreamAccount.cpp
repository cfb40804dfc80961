#include "data/sources/XtreamAccount.h"

#include "data/models/JsonReaders.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace tarvo {

XtreamAccount::XtreamAccount(QVariantMap userInfo) : m_userInfo(std::move(userInfo)) {
    // The tolerant readers work on JSON values; going through the JSON text keeps one reading
    // of "5", 5, 5.0 and true for every caller, whatever built the map.
    const QByteArray text = QJsonDocument(QJsonObject::fromVariantMap(m_userInfo)).toJson(QJsonDocument::Compact);
    simdjson::dom::parser parser;
    const json::JsonValue root(parser.parse(text.constData(), size_t(text.size())));
    m_maxConnections = json::parseInt(root["max_connections"]);
    m_expiryEpoch = json::parseInt(root["exp_date"]);
}

} // namespace tarvo
