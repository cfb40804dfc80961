/*
 * Fetches a list of clips and prepares each for display. feed() gets one JSON object and passes
 * the entries of its "clips" array through tryParse, which drops an entry without a valid id and
 * fills in a missing title. The display methods work from the stored fields at each call and leave
 * them unchanged.
 */
#include "data/sources/ShortClips.h"

#include "data/sources/ServiceGet.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace tarvo {

std::optional<ShortClip> ShortClip::tryParse(const QJsonValue& value) {
    if (!value.isObject()) return std::nullopt;
    const QJsonObject entry = value.toObject();
    const QJsonValue id = entry.value(u"id");
    if (!id.isString() || !isYoutubeVideoId(id.toString())) return std::nullopt;
    ShortClip clip;
    clip.id = id.toString();
    const QJsonValue title = entry.value(u"title");
    clip.title = title.isString() && !title.toString().trimmed().isEmpty() ? title.toString().trimmed() : u"Short"_s;
    const QJsonValue channel = entry.value(u"channel");
    if (channel.isString()) clip.channel = channel.toString().trimmed();
    return clip;
}

QString ShortClip::displayTitle() const {
    // "Funny cat #shorts #cats" becomes "Funny cat", while "C#minor" stays, since the "#" must
    // follow a blank or start the text. The static compiles the pattern once for all calls.
    static const QRegularExpression hashtag(u"(\\s|^)#[^\\s#]+"_s);
    return QString(title).replace(hashtag, u" "_s).simplified();
}

QString ShortClip::label() const {
    // A title of hashtags alone, such as "#fun #cats", comes out empty here and falls to the
    // channel.
    if (const QString shown = displayTitle(); !shown.isEmpty()) return shown;
    return channel.isEmpty() ? title : channel;
}

QString ShortClip::thumb() const { return ShortClipsService::kThumbHost + u"/vi/"_s + id + u"/oardefault.jpg"_s; }

ShortClipsService::ShortClipsService(QNetworkAccessManager& network, QString baseUrl, qint64 timeLimitMs)
    : m_network(&network), m_baseUrl(std::move(baseUrl)), m_timeLimitMs(timeLimitMs) {}

QCoro::Task<QList<ShortClip>> ShortClipsService::feed() const {
    QCoro::Task<std::optional<QJsonObject>> asking = getServiceObject(*m_network, m_baseUrl, kPath, {}, m_timeLimitMs);
    const std::optional<QJsonObject> answer = co_await std::move(asking);
    QList<ShortClip> clips;
    if (!answer || !answer->value(u"clips").isArray()) co_return clips;
    for (const QJsonValue& entry : answer->value(u"clips").toArray()) {
        if (auto clip = ShortClip::tryParse(entry)) clips.append(std::move(*clip));
    }
    co_return clips;
}

} // namespace tarvo
