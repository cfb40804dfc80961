/*
 * Builds playback addresses from a server, a login and a stream id, derives a hashed identity for
 * a provider line, and chooses which playlist a question concerns. The address builders all pass
 * the server through normaliseBase and the login through encodeComponent, so their paths differ
 * only in the section name and the tail. The identity ignores letter case, so the same line typed
 * differently gets the same key.
 */
#include "data/domain/StreamUrl.h"

#include <QCryptographicHash>
#include <QUrl>
#include <QUrlQuery>

namespace tarvo {

QString StreamUrlBuilder::normaliseBase(const QString& server) {
    QString s = server.trimmed();
    if (s.startsWith(u"http://", Qt::CaseInsensitive)) s = QStringLiteral("http://") + s.mid(7);
    else if (s.startsWith(u"https://", Qt::CaseInsensitive)) s = QStringLiteral("https://") + s.mid(8);
    else s = QStringLiteral("http://") + s;
    while (s.endsWith(u'/')) s.chop(1);
    return s;
}

// Reserved characters are escaped, so a slash in a password becomes %2F and cannot split the path.
QString StreamUrlBuilder::encodeComponent(const QString& text) {
    // The unreserved set of URI components: letters, digits and - _ . ! ~ * ' ( ).
    return QString::fromLatin1(QUrl::toPercentEncoding(text, QByteArrayLiteral("!*'()")));
}

// Leading dots go because the callers add their own: ".mkv" gives "mkv", while empty text or dots
// alone give "ts".
QString StreamUrlBuilder::extension(const QString& containerExtension) {
    QString ext = containerExtension.trimmed();
    qsizetype dots = 0;
    while (dots < ext.size() && ext[dots] == u'.') ++dots;
    ext.remove(0, dots);
    return ext.isEmpty() ? QStringLiteral("ts") : ext;
}

namespace {

QString login(const QString& user, const QString& password) {
    return StreamUrlBuilder::encodeComponent(user) + u'/' + StreamUrlBuilder::encodeComponent(password);
}

} // namespace

QString StreamUrlBuilder::live(const QString& base, const QString& user, const QString& password,
                               const QString& streamId) {
    return normaliseBase(base) + QStringLiteral("/live/") + login(user, password) + u'/' + streamId +
           QStringLiteral(".ts");
}

QString StreamUrlBuilder::vod(const QString& base, const QString& user, const QString& password,
                              const QString& streamId, const QString& containerExtension) {
    return normaliseBase(base) + QStringLiteral("/movie/") + login(user, password) + u'/' + streamId + u'.' +
           extension(containerExtension);
}

QString StreamUrlBuilder::episode(const QString& base, const QString& user, const QString& password,
                                  const QString& episodeId, const QString& containerExtension) {
    return normaliseBase(base) + QStringLiteral("/series/") + login(user, password) + u'/' + episodeId + u'.' +
           extension(containerExtension);
}

QString StreamUrlBuilder::timeshift(const QString& base, const QString& user, const QString& password,
                                    const QString& streamId, const QString& start, qint64 minutes) {
    // The length is raised to at least one minute; `start` and the stream id go in unescaped, so
    // they must already be fit for a path.
    return normaliseBase(base) + QStringLiteral("/timeshift/") + login(user, password) + u'/' +
           QString::number(std::max<qint64>(minutes, 1)) + u'/' + start + u'/' + streamId + QStringLiteral(".ts");
}

namespace {

QString key32(const QString& text) {
    return QString::fromLatin1(QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Sha256).toHex().left(32));
}

} // namespace

// Looks for a user in the given name, then the query, then the path, and joins the first one found
// to the host. Without a user the path stands in for it, and a bare host gives no identity.
std::optional<LineId> lineIdFor(const QString& serverOrAddress, const std::optional<QString>& userName) {
    const QString raw = serverOrAddress.trimmed();
    if (raw.isEmpty()) return std::nullopt;
    const QUrl url(raw.contains(u"://") ? raw : QStringLiteral("http://") + raw);
    // The port is not part of the host, so one user on two ports of a host gets one key.
    QString host = url.host(QUrl::FullyDecoded).toLower();
    if (host.isEmpty()) {
        const QString lower = raw.toLower();
        // Cuts at the first slash and then at the first colon: "host:8080/x" gives "host".
        host = lower.section(u'/', 0, 0).section(u':', 0, 0);
    }
    if (host.isEmpty()) return std::nullopt;

    QString user = userName.value_or(QString()).trimmed().toLower();
    if (user.isEmpty()) {
        const auto items = QUrlQuery(url).queryItems(QUrl::FullyDecoded);
        for (const auto& [name, value] : items) {
            if (name.compare(u"username", Qt::CaseInsensitive) == 0 ||
                name.compare(u"user", Qt::CaseInsensitive) == 0) {
                user = value.trimmed().toLower();
                // The first matching parameter ends the search even when its value is blank; the
                // path is then tried.
                break;
            }
        }
    }
    const QString path = url.path(QUrl::FullyDecoded);
    const QString lowerPath = path.toLower();
    // A path ending in a list file name is not searched for a user; it goes whole into the "url"
    // key below.
    if (user.isEmpty() && !lowerPath.endsWith(u".m3u") && !lowerPath.endsWith(u".m3u8")) {
        const QStringList segments = path.split(u'/', Qt::SkipEmptyParts);
        for (const QString& segment : segments) {
            // Short segments and those with a dot are passed over: "/p/Room42/x" gives "room42".
            if (segment.size() > 2 && !segment.contains(u'.')) {
                user = segment.toLower();
                break;
            }
        }
    }
    if (!user.isEmpty()) return LineId{key32(host + u'|' + user), QStringLiteral("line")};
    // The marker sets path keys apart from user keys. The query is left out, so addresses that
    // differ only there share a key.
    if (!lowerPath.isEmpty() && lowerPath != u"/")
        return LineId{key32(host + QStringLiteral("|#url|") + lowerPath), QStringLiteral("url")};
    return std::nullopt;
}

// Prefers the requested playlist, then the active one, then the first in the list. An id that is
// no longer listed falls through to the next choice, so the answer is none only when the list is
// empty.
std::optional<QString> playlistToAskAbout(const std::optional<QString>& activeId, const QStringList& allIds,
                                          const std::optional<QString>& requestedId) {
    if (allIds.isEmpty()) return std::nullopt;
    if (requestedId) {
        const QString wanted = requestedId->trimmed();
        if (allIds.contains(wanted)) return wanted;
    }
    if (activeId) {
        const QString active = activeId->trimmed();
        if (allIds.contains(active)) return active;
    }
    return allIds.first();
}

} // namespace tarvo
