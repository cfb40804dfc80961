/*
 * Carries out the account, device and playlist operations of the service client through two
 * private helpers, one for POST and one for GET. An operation fills a field list, names its
 * endpoint, awaits the decoded JSON object and reads it into a record or a plain value. The
 * address is worked out again for each request, and a body marked as carrying a secret is refused
 * before it reaches the transport. Request failures travel up as RequestError exceptions; a few
 * operations turn some of them into results or into another exception. Nothing read from an answer
 * is kept in the client itself.
 */
#include "data/api/TarvonetApi.h"

#include "core/DeviceFacts.h"
#include "core/ServiceAddress.h"
#include "core/utils/Log.h"
#include "data/api/TarvonetReaders.h"

#include <QTimeZone>

using namespace Qt::StringLiterals;

namespace tarvo::tarvonet {

namespace {

// An M3U address may carry the provider's login in its query or before its host.
bool addressCarriesLogin(const QString& address) {
    // Two tests, because a login can sit in two places: the text search finds a query such as
    // "?username=a&PASSWORD=b" in any letter case, and the parsed address finds "a:b@" before the
    // host. A user name without a password does not count.
    const QUrl url(address);
    return address.contains(u"password=", Qt::CaseInsensitive) || !url.password().isEmpty();
}

} // namespace

// Callers start from these two fields and append their own, which keeps the identity at the head
// of the body.
Fields identityFields(const LinkInfo& link) {
    Fields fields;
    fields.add(u"device_id"_s, link.deviceId).add(u"device_key"_s, link.deviceKey);
    return fields;
}

TarvonetApi::TarvonetApi(QString baseUrl, Timeouts timeouts)
    : m_baseUrl(std::move(baseUrl)), m_transport(std::make_unique<Transport>(timeouts)) {}

// The base must come without a trailing slash, since "/api/" is added as it stands: name "sync"
// gives the base followed by "/api/sync.php".
QString TarvonetApi::addressOf(const QString& name) const {
    return (m_baseUrl.isEmpty() ? serviceBaseUrl() : m_baseUrl) + u"/api/"_s + name + u".php"_s;
}

// Parameters are taken by value here and in the other operations: a coroutine may outlive the
// caller's full expression, and a reference parameter could dangle after the first suspension.
QCoro::Task<QJsonObject> TarvonetApi::post(QString name, Fields fields, Secret secret) {
    const QUrl url(addressOf(name));
    // Runs before the request is built, so a refused secret never reaches the transport. The
    // exception has kind refused and status 0, so code that looks for an HTTP status does not
    // mistake it for an answer. The log line names the endpoint, not the fields.
    if (secret == Secret::carried && !secretsMayGoTo(url)) {
        log::line(u"SERVICE", {{u"refused", name}, {u"why", u"secret without TLS"_s}});
        throw RequestError(FailureKind::refused, 0, QJsonValue(), url.path());
    }
    Transport::Request request{"POST", url, fields.toJson(), {}};
    QCoro::Task<QJsonValue> sending = m_transport->send(std::move(request));
    // A failure inside the awaited task is thrown again at this point, so a caller that wants to
    // handle it must have its await inside the try block.
    const QJsonValue body = co_await std::move(sending);
    co_return asMap(body);
}

QCoro::Task<QJsonObject> TarvonetApi::get(QString name, Fields query, QByteArray deviceKey) {
    QUrl url(addressOf(name));
    // In strict mode QUrl corrects nothing, so the query must already be fully encoded when it
    // arrives here.
    url.setQuery(QString::fromLatin1(query.toQuery()), QUrl::StrictMode);
    Transport::Request request{"GET", url, {}, {}};
    // Without a key the header is left out altogether; the requests that carry no identity rely on
    // this.
    if (!deviceKey.isEmpty()) request.headers.append({Transport::kDeviceKeyHeader, deviceKey});
    QCoro::Task<QJsonValue> sending = m_transport->send(std::move(request));
    const QJsonValue body = co_await std::move(sending);
    co_return asMap(body);
}

QCoro::Task<RegisterResponse> TarvonetApi::registerDevice(QString deviceId, QString appVersion, QString connection,
                                                          QString hardwareId) {
    // No identity fields here: the device key is what this call brings back. Empty optional values
    // are left out rather than sent blank.
    Fields fields;
    fields.add(u"device_id"_s, deviceId).add(u"platform"_s, kPlatform).add(u"app_version"_s, appVersion);
    fields.addIf(!hardwareId.isEmpty(), u"hardware_id"_s, hardwareId);
    fields.addIf(!connection.isEmpty(), u"conn"_s, connection);
    QCoro::Task<QJsonObject> asking = post(u"register"_s, std::move(fields));
    const QJsonObject answer = co_await std::move(asking);
    // Flag and name are stored before the key is returned, so both setters have finished when the
    // caller resumes. A missing field leaves the stored value alone.
    if (answer.contains(u"beta")) {
        QCoro::Task<> setting = BetaFlag::set(exactlyTrue(answer.value(u"beta")));
        co_await std::move(setting);
    }
    if (answer.contains(u"device_name")) {
        // JSON null reaches the setter as nullopt and any other value as text; a missing field
        // does not reach it at all.
        const QJsonValue name = answer.value(u"device_name");
        // A blank name leaves the stored one as it was (the setter ignores blanks).
        QCoro::Task<> naming = MyDeviceName::set(name.isNull() ? std::nullopt : std::optional<QString>(textOf(name)));
        co_await std::move(naming);
    }
    co_return RegisterResponse{textOr(answer.value(u"device_key"))};
}

QCoro::Task<SyncResponse> TarvonetApi::sync(LinkInfo link) {
    // The key goes in a header, not the query: addresses end up in logs and proxies.
    Fields query;
    query.add(u"device_id"_s, link.deviceId);
    QCoro::Task<QJsonObject> asking = get(u"sync"_s, std::move(query), link.deviceKey.toUtf8());
    const QJsonObject answer = co_await std::move(asking);
    SyncResponse out;
    out.linked = asBool(answer.value(u"linked"));
    out.deviceLimit = asInt(answer.value(u"device_limit"));
    for (const QJsonObject& o : listOfObjects(answer.value(u"playlists"))) out.playlists.append(Playlist::fromJson(o));
    // Elements that yield no entry are dropped one by one, so a malformed one does not cost the
    // rest of the library. Anything but an array leaves the list empty.
    const QJsonValue library = answer.value(u"account_playlists");
    if (library.isArray())
        for (const QJsonValue& element : library.toArray())
            if (std::optional<LibraryEntry> entry = LibraryEntry::tryFrom(element)) out.accountPlaylists.append(*entry);
    co_return out;
}

QCoro::Task<int> TarvonetApi::pushPlaylists(LinkInfo link, QJsonArray playlists) {
    if (playlists.isEmpty()) co_return 0;
    Fields fields = identityFields(link);
    fields.add(u"method"_s, u"push"_s).add(u"playlists"_s, playlists);
    // One entry marks the whole batch, since all entries share a body: of three playlists where
    // only the second has a "password" field, all three go out as a secret or not at all. The
    // field's presence counts, even with an empty value.
    bool carriesPassword = false;
    for (const QJsonValue& p : playlists) {
        const QJsonObject o = p.toObject();
        carriesPassword = carriesPassword || o.contains(u"password") ||
                          addressCarriesLogin(o.value(u"m3u_url").toString());
    }
    QCoro::Task<QJsonObject> asking = post(u"playlists"_s, std::move(fields),
                                           carriesPassword ? Secret::carried : Secret::none);
    const QJsonObject answer = co_await std::move(asking);
    co_return static_cast<int>(intOrParsed(answer.value(u"created")));
}

// A nullopt leaves its field out of the request, while an empty text is sent as such. The PIN has
// no such difference: empty means absent.
QCoro::Task<> TarvonetApi::updatePlaylist(LinkInfo link, qint64 id, QString name, std::optional<QString> serverUrl,
                                          std::optional<QString> username, std::optional<QString> password,
                                          std::optional<QString> m3uUrl, std::optional<QString> epgUrl, QString pin) {
    Fields fields = identityFields(link);
    fields.add(u"method"_s, u"update"_s).add(u"id"_s, id).add(u"name"_s, name);
    if (serverUrl) fields.add(u"server_url"_s, *serverUrl);
    if (username) fields.add(u"username"_s, *username);
    if (password) fields.add(u"password"_s, *password);
    if (m3uUrl) fields.add(u"m3u_url"_s, *m3uUrl);
    if (epgUrl) fields.add(u"epg_url"_s, *epgUrl);
    fields.addIf(!pin.isEmpty(), u"pin"_s, pin);
    // A password counts as soon as the optional holds a value. A mere rename without PIN is no
    // secret; the same rename with a PIN is.
    const bool login = password || (m3uUrl && addressCarriesLogin(*m3uUrl));
    const Secret secret = login || !pin.isEmpty() ? Secret::carried : Secret::none;
    QCoro::Task<QJsonObject> asking = post(u"playlists"_s, std::move(fields), secret);
    co_await std::move(asking);
}

QCoro::Task<> TarvonetApi::deletePlaylist(LinkInfo link, qint64 id, QString pin) {
    Fields fields = identityFields(link);
    fields.add(u"method"_s, u"delete"_s).add(u"id"_s, id).addIf(!pin.isEmpty(), u"pin"_s, pin);
    // The answer is not read: returning normally means that the request did not throw.
    QCoro::Task<QJsonObject> asking = post(u"playlists"_s, std::move(fields),
                                           pin.isEmpty() ? Secret::none : Secret::carried);
    co_await std::move(asking);
}

QCoro::Task<PinCheck> TarvonetApi::checkPlaylistPin(LinkInfo link, QString id, QString pin) {
    Fields fields = identityFields(link);
    fields.add(u"id"_s, id).addIf(!pin.isEmpty(), u"pin"_s, pin);
    QJsonObject answer;
    try {
        QCoro::Task<QJsonObject> asking = post(u"playlist-secret"_s, std::move(fields),
                                               pin.isEmpty() ? Secret::none : Secret::carried);
        answer = co_await std::move(asking);
    } catch (const RequestError& e) {
        // These two statuses are answers about the PIN, not failures. The kind is tested too,
        // because a status number means something only for a status failure; everything else, a
        // refused secret included, is thrown on.
        if (e.kind() == FailureKind::status && e.status() == 403) co_return PinCheck{false, true};
        if (e.kind() == FailureKind::status && e.status() == 404) co_return PinCheck{true, false};
        throw;
    }
    co_return PinCheck{true, exactlyTrue(answer.value(u"pin_protected"))};
}

QCoro::Task<> TarvonetApi::setDevicePlaylists(LinkInfo link, QList<qint64> playlistIds) {
    // An empty list is still sent, as an empty array. The calling device names itself as the
    // target as well.
    QJsonArray ids;
    for (const qint64 id : playlistIds) ids.append(id);
    Fields fields = identityFields(link);
    fields.add(u"target_device_id"_s, link.deviceId).add(u"playlist_ids"_s, ids);
    QCoro::Task<QJsonObject> asking = post(u"device-playlists"_s, std::move(fields));
    co_await std::move(asking);
}

QCoro::Task<ServicePlaylistStatus> TarvonetApi::playlistStatus(LinkInfo link, bool force) {
    Fields fields = identityFields(link);
    fields.addIf(force, u"force"_s, true);
    QCoro::Task<QJsonObject> asking = post(u"playlist-status"_s, std::move(fields));
    const QJsonObject answer = co_await std::move(asking);
    ServicePlaylistStatus out;
    const QJsonValue expires = answer.value(u"expires");
    // Seconds since the epoch: 86400 becomes 2 January 1970 UTC, expressed in local time. Zero,
    // negative numbers and non-numbers leave the date at its default.
    if (expires.isDouble() && expires.toDouble() > 0)
        out.expires = QDateTime::fromSecsSinceEpoch(static_cast<qint64>(expires.toDouble())).toLocalTime();
    out.status = textOr(answer.value(u"status"), u"unknown"_s);
    co_return out;
}

QCoro::Task<QList<LinkedDevice>> TarvonetApi::linkList(LinkInfo link) {
    Fields fields = identityFields(link);
    fields.add(u"action"_s, u"list"_s);
    QCoro::Task<QJsonObject> asking = post(u"device-link"_s, std::move(fields));
    const QJsonObject answer = co_await std::move(asking);
    QList<LinkedDevice> devices;
    for (const QJsonObject& o : listOfObjects(answer.value(u"devices"))) devices.append(LinkedDevice::fromJson(o));
    co_return devices;
}

QCoro::Task<std::optional<LinkCode>> TarvonetApi::linkCode(LinkInfo link, bool rotate) {
    Fields fields = identityFields(link);
    fields.add(u"action"_s, rotate ? u"code_new"_s : u"code_get"_s);
    QCoro::Task<QJsonObject> asking = post(u"device-link"_s, std::move(fields));
    const QJsonObject answer = co_await std::move(asking);
    LinkCode code{textOr(answer.value(u"code")), textOr(answer.value(u"pin"))};
    // One half is useless without the other, so a code with an empty PIN gives nullopt as well.
    if (code.code.isEmpty() || code.pin.isEmpty()) co_return std::nullopt;
    co_return code;
}

QCoro::Task<QString> TarvonetApi::linkClaim(LinkInfo link, QString code, QString pin) {
    Fields fields = identityFields(link);
    fields.add(u"action"_s, u"claim"_s).add(u"code"_s, code).add(u"pin"_s, pin);
    QJsonObject answer;
    try {
        QCoro::Task<QJsonObject> asking = post(u"device-link"_s, std::move(fields));
        answer = co_await std::move(asking);
    } catch (const RequestError& e) {
        // The status is passed on only for a status failure; other kinds pass 0, which leaves the
        // body's "error" text to tell them apart. Only RequestError is translated.
        const QString error = textOr(asMap(e.body()).value(u"error"));
        throw LinkFailure(linkErrorOf(e.kind() == FailureKind::status ? e.status() : 0, error));
    }
    const QJsonValue device = answer.value(u"device");
    // The claim has succeeded by now, so a missing device or name gives a generic label instead of
    // an error.
    if (!device.isObject()) co_return u"Device"_s;
    co_return textOr(device.toObject().value(u"name"), u"Device"_s);
}

QCoro::Task<bool> TarvonetApi::linkRemove(LinkInfo link, QString otherDeviceId) {
    Fields fields = identityFields(link);
    fields.add(u"action"_s, u"unlink"_s).add(u"other_device"_s, otherDeviceId);
    QCoro::Task<QJsonObject> asking = post(u"device-link"_s, std::move(fields));
    const QJsonObject answer = co_await std::move(asking);
    co_return exactlyTrue(answer.value(u"ok"));
}

QCoro::Task<QList<AccountDevice>> TarvonetApi::accountDevices(LinkInfo link) {
    QCoro::Task<QJsonObject> asking = post(u"devices"_s, identityFields(link));
    const QJsonObject answer = co_await std::move(asking);
    QList<AccountDevice> devices;
    for (const QJsonObject& o : listOfObjects(answer.value(u"devices"))) devices.append(AccountDevice::fromJson(o));
    co_return devices;
}

QCoro::Task<std::optional<QString>> TarvonetApi::renameDevice(LinkInfo link, QString name) {
    Fields fields = identityFields(link);
    fields.add(u"name"_s, name);
    QCoro::Task<QJsonObject> asking = post(u"device-rename"_s, std::move(fields));
    const QJsonObject answer = co_await std::move(asking);
    if (!exactlyTrue(answer.value(u"ok"))) co_return std::nullopt;
    // The name comes from the answer, not from the argument, so the caller should show this one.
    co_return textOr(answer.value(u"name"));
}

// False covers both an answer that does not confirm and a failed request; the caller cannot tell
// them apart. Exceptions other than RequestError still pass through.
QCoro::Task<bool> TarvonetApi::deleteDevice(LinkInfo link) {
    try {
        QCoro::Task<QJsonObject> asking = post(u"delete-device"_s, identityFields(link));
        const QJsonObject answer = co_await std::move(asking);
        co_return exactlyTrue(answer.value(u"ok"));
    } catch (const RequestError&) {
        co_return false;
    }
}

} // namespace tarvo::tarvonet
