#pragma once

#include "data/models/JsonReaders.h"

#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

namespace tarvo {

// An external subtitle file of a film or episode; its address always begins "http".
class SubtitleSource {
public:
    explicit SubtitleSource(QString url, std::optional<QString> language = std::nullopt);

    // A list of addresses (texts) or maps ("url"/"link"/"file"/"subtitle" and
    // "language"/"lang"/"name"); anything not an http(s) address is skipped.
    [[nodiscard]] static QList<SubtitleSource> parseList(json::JsonValue value);
    // {"url"} and "lang" only when the language is present.
    [[nodiscard]] QJsonObject toJson() const;

    [[nodiscard]] const QString& url() const { return m_url; }
    [[nodiscard]] const std::optional<QString>& language() const { return m_language; }
    [[nodiscard]] QString debugText() const;

private:
    QString m_url;
    std::optional<QString> m_language;
};

} // namespace tarvo

// Every member is relocatable, so lists grow by moving bytes.
Q_DECLARE_TYPEINFO(tarvo::SubtitleSource, Q_RELOCATABLE_TYPE);
