#include "data/models/LiveChannel.h"

namespace tarvo {

using namespace tarvo::json;

LiveChannel::LiveChannel(QString streamId, QString name)
    : m_d{std::move(streamId), std::move(name)}
{
}

LiveChannel::LiveChannel(Data data) : m_d(std::move(data)) {}

namespace {

QMap<QString, QString> headersOf(JsonValue value)
{
    QMap<QString, QString> headers;
    const auto object = value.object();
    if (!object)
        return headers;
    for (const auto field : *object)
        headers.insert(toQString(field.key), textForm(field.value));
    return headers;
}

} // namespace

LiveChannel LiveChannel::fromJson(JsonValue map)
{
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
    return LiveChannel(std::move(d));
}

QString LiveChannel::identity() const
{
    return m_d.playlistId.value_or(QString()) + u'|' + m_d.streamId;
}

LiveChannel LiveChannel::withPlaylist(const QString& playlistId) const
{
    Data d = m_d;
    d.playlistId = playlistId;
    return LiveChannel(std::move(d));
}

QString LiveChannel::debugText() const
{
    return QStringLiteral("LiveChannel(%1, %2)").arg(m_d.streamId, m_d.name);
}

} // namespace tarvo
