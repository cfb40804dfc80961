#pragma once

#include "data/models/JsonReaders.h"
#include "data/models/TextPacker.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QMap>
#include <QString>

#include <optional>

namespace tarvo {

// A live channel of a playlist. Immutable; compare channels by `identity()`, never by value.
//
// Playlists hold hundreds of thousands of channels, so a channel keeps its texts as UTF-8 in one
// byte array (for big lists a slice of a block shared with its neighbours, see TextPacker) and
// makes the QString when asked. Hot loops over many channels should read each text once.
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
        std::optional<qint64> added;      // epoch seconds, as the provider gives them
        std::optional<QString> streamUrl; // set for M3U channels, whose address is not built from a login
        std::optional<QString> playlistId;
        QMap<QString, QString> headers;
    };

    // The texts of a channel as UTF-8 views, for building big lists without a QString per text.
    struct Utf8Texts {
        QByteArrayView streamId;
        QByteArrayView name;
        std::optional<QByteArrayView> icon;
        std::optional<QByteArrayView> epgChannelId;
        std::optional<QByteArrayView> categoryId;
        std::optional<QByteArrayView> streamUrl;
    };

    LiveChannel(QString streamId, QString name);
    explicit LiveChannel(const Data& data);
    // Copies the texts into `packer`'s current block.
    LiveChannel(const Utf8Texts& texts, TextPacker& packer, std::optional<qint64> num,
                QMap<QString, QString> headers = {}, bool tvArchive = false);

    // One entry of the Xtream live list or a cached channel map.
    [[nodiscard]] static LiveChannel fromJson(json::JsonValue map);

    [[nodiscard]] QString streamId() const { return text(StreamId); }
    [[nodiscard]] QString name() const { return text(Name); }
    [[nodiscard]] std::optional<QString> icon() const { return optionalText(Icon); }
    [[nodiscard]] std::optional<QString> epgChannelId() const { return optionalText(EpgChannelId); }
    [[nodiscard]] std::optional<QString> categoryId() const { return optionalText(CategoryId); }
    [[nodiscard]] std::optional<qint64> num() const { return m_num; }
    [[nodiscard]] bool isAdult() const { return m_isAdult; }
    [[nodiscard]] bool tvArchive() const { return m_tvArchive; }
    [[nodiscard]] std::optional<qint64> added() const { return m_added; }
    [[nodiscard]] std::optional<QString> streamUrl() const { return optionalText(StreamUrl); }
    [[nodiscard]] const std::optional<QString>& playlistId() const { return m_playlistId; }
    [[nodiscard]] const QMap<QString, QString>& headers() const { return m_headers; }
    // Every field as values (builds each text).
    [[nodiscard]] Data data() const;

    // The raw UTF-8 of the name and the address, for loops that must not build strings.
    [[nodiscard]] QByteArrayView nameUtf8() const { return view(Name); }
    [[nodiscard]] QByteArrayView streamIdUtf8() const { return view(StreamId); }
    [[nodiscard]] std::optional<QByteArrayView> categoryIdUtf8() const {
        if (!(m_present & (1u << CategoryId))) return std::nullopt;
        return view(CategoryId);
    }

    // playlist id (empty when absent) + "|" + stream id: tells channels of several playlists apart.
    [[nodiscard]] QString identity() const;
    // A copy with the playlist id replaced, always.
    [[nodiscard]] LiveChannel withPlaylist(const QString& playlistId) const;
    // "LiveChannel(id, name)"
    [[nodiscard]] QString debugText() const;

private:
    enum Field : quint8 { StreamId, Name, Icon, EpgChannelId, CategoryId, StreamUrl, FieldCount };

    void setTexts(const QByteArrayView (&parts)[FieldCount], TextPacker* packer);

    [[nodiscard]] QByteArrayView view(Field f) const {
        const quint32 begin = f == 0 ? 0 : m_end[f - 1];
        return QByteArrayView(m_text.constData() + begin, qsizetype(m_end[f] - begin));
    }
    [[nodiscard]] QString text(Field f) const {
        const QByteArrayView v = view(f);
        return QString::fromUtf8(v.data(), v.size());
    }
    [[nodiscard]] std::optional<QString> optionalText(Field f) const {
        if (!(m_present & (1u << f))) return std::nullopt;
        return text(f);
    }

    QByteArray m_text; // the texts one after another; m_end[i] is the end of text i
    quint32 m_end[FieldCount]{};
    quint8 m_present{0}; // which optional texts exist (bit per field)
    bool m_isAdult{false};
    bool m_tvArchive{false};
    std::optional<qint64> m_num;
    std::optional<qint64> m_added;
    std::optional<QString> m_playlistId;
    QMap<QString, QString> m_headers;
};

} // namespace tarvo

// Every member is relocatable, so lists grow by moving bytes.
Q_DECLARE_TYPEINFO(tarvo::LiveChannel, Q_RELOCATABLE_TYPE);
