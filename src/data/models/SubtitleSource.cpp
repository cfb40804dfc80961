/*
 * Reads subtitle entries from JSON into values whose trimmed address passes the "http" prefix
 * test, and writes them back under keys that parseList also reads.
 */
#include "data/models/SubtitleSource.h"

namespace tarvo {

using namespace tarvo::json;

SubtitleSource::SubtitleSource(QString url, std::optional<QString> language)
    : m_url(std::move(url)), m_language(std::move(language)) {}

QList<SubtitleSource> SubtitleSource::parseList(JsonValue value) {
    QList<SubtitleSource> out;
    const auto array = value.array();
    if (!array) return out;
    for (simdjson::dom::element item : *array) {
        const JsonValue v(item);
        if (v.isString()) {
            QString url = toQString(item.get_string().value_unsafe()).trimmed();
            if (url.startsWith(u"http")) out.append(SubtitleSource(std::move(url)));
        } else if (v.isObject()) {
            const auto address = parseFirstString(v, {"url", "link", "file", "subtitle"});
            if (!address) continue;
            QString url = address->trimmed();
            if (!url.startsWith(u"http")) continue;
            out.append(SubtitleSource(std::move(url), parseFirstString(v, {"language", "lang", "name"})));
        }
    }
    return out;
}

QJsonObject SubtitleSource::toJson() const {
    QJsonObject o{{QStringLiteral("url"), m_url}};
    if (m_language) o.insert(QStringLiteral("lang"), *m_language);
    return o;
}

QString SubtitleSource::debugText() const {
    // Both texts go into one arg call because chained calls would take a "%20" inside the address
    // for a place marker.
    return QStringLiteral("SubtitleSource(%1, %2)").arg(m_url, m_language.value_or(QString()));
}

} // namespace tarvo
