/*
 * Packs the texts of a channel into one UTF-8 byte array and builds channels from strings, a Data
 * or a JSON map. Each constructor here lays the texts out in Field order and ends in setTexts,
 * which fills m_text and m_end; the getters later cut their slices from these two. m_present is
 * kept apart, because an absent text and an empty one both have a slice of length zero.
 */
#include "data/models/LiveChannel.h"

#include <cstring>

namespace tarvo {

using namespace tarvo::json;

LiveChannel::LiveChannel(QString streamId, QString name) {
    const QByteArray id = streamId.toUtf8();
    const QByteArray n = name.toUtf8();
    // The four optional texts get empty slices, and m_present stays 0, so their getters return
    // nullopt.
    const QByteArrayView parts[FieldCount] = {id, n, {}, {}, {}, {}};
    setTexts(parts, nullptr);
}

LiveChannel::LiveChannel(const Data& data)
    : m_isAdult(data.isAdult), m_tvArchive(data.tvArchive), m_num(data.num), m_added(data.added),
      m_playlistId(data.playlistId), m_headers(data.headers) {
    // The order must match Field from Icon on, as i is added to Icon: i = 2 sets bit 4, which is
    // CategoryId.
    const std::optional<QString>* optional[] = {&data.icon, &data.epgChannelId, &data.categoryId, &data.streamUrl};
    QByteArray utf8[FieldCount] = {data.streamId.toUtf8(), data.name.toUtf8()};
    for (int i = 0; i < 4; ++i) {
        if (*optional[i]) {
            utf8[Icon + i] = (*optional[i])->toUtf8();
            m_present |= quint8(1u << (Icon + i));
        }
    }
    const QByteArrayView parts[FieldCount] = {utf8[0], utf8[1], utf8[2], utf8[3], utf8[4], utf8[5]};
    setTexts(parts, nullptr);
}

LiveChannel::LiveChannel(const Utf8Texts& texts, TextPacker& packer, std::optional<qint64> num,
                         QMap<QString, QString> headers, bool tvArchive)
    : m_tvArchive(tvArchive), m_num(num), m_headers(std::move(headers)) {
    const std::optional<QByteArrayView>* optional[] = {&texts.icon, &texts.epgChannelId, &texts.categoryId,
                                                       &texts.streamUrl};
    QByteArrayView parts[FieldCount] = {texts.streamId, texts.name};
    for (int i = 0; i < 4; ++i) {
        if (*optional[i]) {
            parts[Icon + i] = **optional[i];
            m_present |= quint8(1u << (Icon + i));
        }
    }
    setTexts(parts, &packer);
}

void LiveChannel::setTexts(const QByteArrayView (&parts)[FieldCount], TextPacker* packer) {
    if (packer) {
        m_text = packer->pack(parts, FieldCount, m_end);
        return;
    }
    // A channel made on its own owns exactly its bytes.
    qsizetype total = 0;
    for (const auto& part : parts) total += part.size();
    m_text = QByteArray(total, Qt::Uninitialized);
    char* out = m_text.data();
    qsizetype at = 0;
    for (int i = 0; i < FieldCount; ++i) {
        // An empty view may hold a null pointer, which memcpy must not be given even for zero
        // bytes.
        if (!parts[i].isEmpty()) std::memcpy(out + at, parts[i].data(), size_t(parts[i].size()));
        at += parts[i].size();
        // The texts "12" and "News" alone give the ends 2, 6, 6, 6, 6, 6, so view(Name) starts at
        // 2 and is 4 bytes long.
        m_end[i] = quint32(at);
    }
}

LiveChannel::Data LiveChannel::data() const {
    Data d;
    d.streamId = streamId();
    d.name = name();
    d.icon = icon();
    d.epgChannelId = epgChannelId();
    d.categoryId = categoryId();
    d.num = m_num;
    d.isAdult = m_isAdult;
    d.tvArchive = m_tvArchive;
    d.added = m_added;
    d.streamUrl = streamUrl();
    d.playlistId = m_playlistId;
    d.headers = m_headers;
    return d;
}

namespace {

// Without an object the map is empty; if a key occurs twice, insert lets the later value win.
QMap<QString, QString> headersOf(JsonValue value) {
    QMap<QString, QString> headers;
    const auto object = value.object();
    if (!object) return headers;
    for (const auto field : *object) headers.insert(toQString(field.key), textForm(field.value));
    return headers;
}

} // namespace

LiveChannel LiveChannel::fromJson(JsonValue map) {
    Data d;
    d.streamId = parseString(map["stream_id"]).value_or(QString());
    d.name = parseString(map["name"]).value_or(QStringLiteral("Unknown"));
    d.icon = parseFirstString(map, {"stream_icon", "tvg_logo", "tvg-logo"});
    d.epgChannelId = parseString(map["epg_channel_id"]);
    d.categoryId = parseString(map["category_id"]);
    d.num = parseInt(map["num"]);
    d.isAdult = parseBool(map["is_adult"]) || parseBool(map["adult"]);
    d.tvArchive = parseBool(map["tv_archive"]);
    d.added = parseInt(map["added"]);
    d.streamUrl = parseString(map["stream_url"]);
    d.playlistId = parseString(map["playlist_id"]);
    d.headers = headersOf(map["stream_headers"]);
    return LiveChannel(d);
}

// Stream 42 of playlist p1 gives "p1|42", and without a playlist "|42".
QString LiveChannel::identity() const { return m_playlistId.value_or(QString()) + u'|' + streamId(); }

// The playlist id lies outside m_text, so nothing is packed again and the copy shares the bytes.
LiveChannel LiveChannel::withPlaylist(const QString& playlistId) const {
    LiveChannel copy = *this;
    copy.m_playlistId = playlistId;
    return copy;
}

// Both texts go into one arg call, so a %2 inside the stream id is not replaced by the name.
QString LiveChannel::debugText() const { return QStringLiteral("LiveChannel(%1, %2)").arg(streamId(), name()); }

} // namespace tarvo
