#pragma once

#include "data/models/JsonReaders.h"

#include <QJsonObject>
#include <QString>

#include <optional>

namespace tarvo {

// A provider category of live channels, films or series. Immutable.
class Category {
public:
    Category(QString categoryId, QString categoryName, std::optional<QString> parentId = std::nullopt);

    [[nodiscard]] static Category fromJson(json::JsonValue map);
    // {"category_id", "category_name"} and "parent_id" only when present; fromJson reads it back.
    [[nodiscard]] QJsonObject toJson() const;

    [[nodiscard]] const QString& categoryId() const { return m_categoryId; }
    [[nodiscard]] const QString& categoryName() const { return m_categoryName; }
    [[nodiscard]] const std::optional<QString>& parentId() const { return m_parentId; }
    [[nodiscard]] QString debugText() const;

private:
    QString m_categoryId;
    QString m_categoryName;
    std::optional<QString> m_parentId;
};

} // namespace tarvo

// Every member is relocatable, so lists grow by moving bytes.
Q_DECLARE_TYPEINFO(tarvo::Category, Q_RELOCATABLE_TYPE);
