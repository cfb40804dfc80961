#pragma once

#include "data/models/JsonReaders.h"

#include <QMap>
#include <QString>

#include <optional>

namespace tarvo {

// A live channel of a playlist. Immutable; compare channels by `identity()`, never by value.
class LiveChannel {
public:
    // Every field in declaration order; only the stream id and the name are required.
    struct Data {
        QString streamId;
        QString name;
        std::optional<QString> icon;
        std::optional<QString> epgChannelId;
        std::optional<QString> categoryId;
        std::optional<qint64> num;
        bool isAdult{false};
        bool tvArchive{false};
        std::optional<qint64> added; // epoch seconds, as the provider gives them
        std::optional<QString> streamUrl; // set for M3U channels, whose address is not built from a login
        std::optional<QString> playlistId;
        QMap<QString, QString> headers;
    };

    LiveChannel(QString streamId, QString name);
    explicit LiveChannel(Data data);

    // One entry of the Xtream live list or a cached channel map.
    [[nodiscard]] static LiveChannel fromJson(json::JsonValue map);

    [[nodiscard]] const QString& streamId() const { return m_d.streamId; }
    [[nodiscard]] const QString& name() const { return m_d.name; }
    [[nodiscard]] const std::optional<QString>& icon() const { return m_d.icon; }
    [[nodiscard]] const std::optional<QString>& epgChannelId() const { return m_d.epgChannelId; }
    [[nodiscard]] const std::optional<QString>& categoryId() const { return m_d.categoryId; }
    [[nodiscard]] const std::optional<qint64>& num() const { return m_d.num; }
    [[nodiscard]] bool isAdult() const { return m_d.isAdult; }
    [[nodiscard]] bool tvArchive() const { return m_d.tvArchive; }
    [[nodiscard]] const std::optional<qint64>& added() const { return m_d.added; }
    [[nodiscard]] const std::optional<QString>& streamUrl() const { return m_d.streamUrl; }
    [[nodiscard]] const std::optional<QString>& playlistId() const { return m_d.playlistId; }
    [[nodiscard]] const QMap<QString, QString>& headers() const { return m_d.headers; }
    [[nodiscard]] const Data& data() const { return m_d; }

    // playlist id (empty when absent) + "|" + stream id: tells channels of several playlists apart.
    [[nodiscard]] QString identity() const;
    // A copy with the playlist id replaced, always.
    [[nodiscard]] LiveChannel withPlaylist(const QString& playlistId) const;
    // "LiveChannel(id, name)"
    [[nodiscard]] QString debugText() const;

private:
    Data m_d;
};

} // namespace tarvo

// Every member is relocatable, so lists grow by moving bytes.
Q_DECLARE_TYPEINFO(tarvo::LiveChannel, Q_RELOCATABLE_TYPE);
