#pragma once

#include "data/models/JsonReaders.h"

#include <QDateTime>
#include <QString>

#include <optional>

namespace tarvo {

// One programme of a guide (the provider's "epg_listings" entries, M3U and demo guides, the
// guide cache). Times are UTC. Immutable.
class EpgProgramme {
public:
    EpgProgramme(QString title, std::optional<QString> description, QDateTime start, QDateTime end,
                 std::optional<QString> channelId = std::nullopt, bool hasArchive = false,
                 std::optional<QString> startText = std::nullopt);

    [[nodiscard]] static EpgProgramme fromShortEpgJson(json::JsonValue map);

    [[nodiscard]] const QString& title() const { return m_title; }
    [[nodiscard]] const std::optional<QString>& description() const { return m_description; }
    [[nodiscard]] const QDateTime& start() const { return m_start; }
    [[nodiscard]] const QDateTime& end() const { return m_end; }
    [[nodiscard]] const std::optional<QString>& channelId() const { return m_channelId; }
    [[nodiscard]] bool hasArchive() const { return m_hasArchive; }
    // The provider's own start text, kept for catch-up addresses.
    [[nodiscard]] const std::optional<QString>& startText() const { return m_startText; }

    // "YYYY-MM-DD:HH-MM" from the start text as the provider wrote it (no zone conversion).
    [[nodiscard]] std::optional<QString> archiveStartParam() const;
    // Whole minutes from start to end; at least 1.
    [[nodiscard]] qint64 archiveDurationMinutes() const;
    // "EpgProgramme(title, start)"
    [[nodiscard]] QString debugText() const;

private:
    QString m_title;
    std::optional<QString> m_description;
    QDateTime m_start;
    QDateTime m_end;
    std::optional<QString> m_channelId;
    bool m_hasArchive{false};
    std::optional<QString> m_startText;
};

} // namespace tarvo

// Every member is relocatable, so lists grow by moving bytes.
Q_DECLARE_TYPEINFO(tarvo::EpgProgramme, Q_RELOCATABLE_TYPE);
