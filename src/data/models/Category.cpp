/*
 * Turns a provider's category record into a value and back into JSON, reading each field through
 * parseString so that a missing or numeric field still gives usable text.
 */
#include "data/models/Category.h"

namespace tarvo {

using namespace tarvo::json;

Category::Category(QString categoryId, QString categoryName, std::optional<QString> parentId)
    : m_categoryId(std::move(categoryId)), m_categoryName(std::move(categoryName)), m_parentId(std::move(parentId)) {}

Category Category::fromJson(JsonValue map) {
    // An id sent as the number 7 becomes "7"; a missing or blank one becomes empty text.
    return Category(parseString(map["category_id"]).value_or(QString()),
                    parseString(map["category_name"]).value_or(QStringLiteral("Unknown")),
                    parseString(map["parent_id"]));
}

QJsonObject Category::toJson() const {
    QJsonObject o{{QStringLiteral("category_id"), m_categoryId}, {QStringLiteral("category_name"), m_categoryName}};
    if (m_parentId) o.insert(QStringLiteral("parent_id"), *m_parentId);
    return o;
}

QString Category::debugText() const { return QStringLiteral("Category(%1, %2)").arg(m_categoryId, m_categoryName); }

} // namespace tarvo
