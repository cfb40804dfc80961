/*
 * Answers requests under /api/ from state held in memory, so a test can set up devices, drive a
 * client and then inspect what it sent. handle() parses a request, takes a scripted answer or asks
 * answer() for a computed one, and logs the exchange. answer() checks the device key where one is
 * needed, then passes on to the account, sync or friends part. One mutex guards the shared state:
 * the setters, getters, handle() and answer() take it, while the helpers that answer() calls
 * expect it to be held already and must not lock again.
 */
#include "fakes/FakeTarvonetService.h"

#include <QJsonDocument>
#include <QSet>
#include <QUrlQuery>

#include <algorithm>
#include <functional>

using namespace Qt::StringLiterals;

namespace tarvo::test {

namespace {

// QJsonObject keeps its keys sorted, so the body sent lists them alphabetically, whatever the
// order at the call.
FakeResponse jsonAnswer(const QJsonObject& o, int status = 200) {
    return FakeResponse::json(QJsonDocument(o).toJson(QJsonDocument::Compact).toStdString(), status);
}

// Failures reported this way carry an HTTP error status. Some operations further down answer 200
// with `ok` false instead, and a client has to handle both forms.
FakeResponse refusal(int status, const QString& error) { return jsonAnswer({{u"error"_s, error}}, status); }

} // namespace

FakeTarvonetService::FakeTarvonetService() : FakeTarvonetService(FakeHttpServer::Options{}) {}

FakeTarvonetService::FakeTarvonetService(FakeHttpServer::Options options) : m_server(options) {
    // The handler captures `this`, so it is valid only while this object lives and stays at the
    // same address.
    m_server.routePrefix("/api/", [this](const RecordedRequest& r) { return handle(r); });
}

// Scans the raw text because a parsed QJsonObject has already lost the order in which the client
// wrote its keys. Only keys of the outermost object are returned: {"a":1,"b":{"c":2},"d":3} gives
// a, b, d. It expects an object at the top and does not validate the JSON.
std::vector<std::string> FakeTarvonetService::keyOrder(const std::string& json) {
    std::vector<std::string> keys;
    int depth = 0;
    bool expectKey = false;
    for (size_t i = 0; i < json.size(); ++i) {
        const char c = json[i];
        if (c == '"') {
            std::string text;
            // Consumes the whole string here, so braces, commas and colons inside it cannot
            // disturb the depth or the key tracking.
            for (++i; i < json.size() && json[i] != '"'; ++i) {
                // An escaped character is taken literally, which keeps \" from ending the string.
                // Escapes are not decoded: \n is added as the letter n.
                if (json[i] == '\\' && i + 1 < json.size()) ++i;
                text += json[i];
            }
            if (depth == 1 && expectKey) keys.push_back(text);
            // After a key, the next string at this depth is its value, so no key is expected again
            // until a comma at depth 1.
            expectKey = false;
        } else if (c == '{' || c == '[') {
            ++depth;
            // Entering a nested object or array clears the flag as well, so a string found inside
            // it cannot pass for an outer key.
            expectKey = depth == 1 && c == '{';
        } else if (c == '}' || c == ']') {
            --depth;
        } else if (c == ',' && depth == 1) {
            expectKey = true;
        }
    }
    return keys;
}

// Replaces whatever was still queued for the endpoint. handle() uses one entry per request, and an
// empty optional means that this one request gets the computed answer. {nullopt, error} thus lets
// the first call succeed and fails the second.
void FakeTarvonetService::script(const std::string& endpoint, std::vector<std::optional<FakeResponse>> answers) {
    std::lock_guard lock(m_mutex);
    m_script[endpoint] = {answers.begin(), answers.end()};
    // Scripting an empty list is the way back to computed answers: it empties the queue and also
    // drops the standing answer.
    if (answers.empty()) m_always.erase(endpoint);
}

// Used whenever the endpoint's script queue is empty, so scripted entries come first and this
// answer takes over once they run out.
void FakeTarvonetService::answerAlways(const std::string& endpoint, FakeResponse response) {
    std::lock_guard lock(m_mutex);
    m_always[endpoint] = std::move(response);
}

// Stays in force for later requests to the endpoint, scripted or computed. Setting 0 ends it.
void FakeTarvonetService::delay(const std::string& endpoint, int ms) {
    std::lock_guard lock(m_mutex);
    m_delay[endpoint] = ms;
}

// Returns a copy, so the caller can examine it without the lock while further requests are being
// logged.
std::vector<FakeTarvonetService::Exchange> FakeTarvonetService::log() const {
    std::lock_guard lock(m_mutex);
    return m_log;
}

std::vector<FakeTarvonetService::Exchange> FakeTarvonetService::log(const std::string& endpoint) const {
    std::lock_guard lock(m_mutex);
    std::vector<Exchange> out;
    std::copy_if(m_log.begin(), m_log.end(), std::back_inserter(out),
                 [&](const Exchange& e) { return e.endpoint == endpoint; });
    return out;
}

void FakeTarvonetService::clearLog() {
    std::lock_guard lock(m_mutex);
    m_log.clear();
}

// Sets a device up without a register request and returns the key it must present. The key derives
// from the id, so "TV-1" gets "key-tv-1", the same value the register endpoint would give.
QString FakeTarvonetService::registerDevice(const QString& deviceId, const QString& name) {
    std::lock_guard lock(m_mutex);
    Device& d = m_devices[deviceId];
    // An existing key is kept, so registering again only renames the device and a client holding
    // the key stays authorised.
    if (d.key.isEmpty()) d.key = u"key-"_s + deviceId.toLower();
    d.name = name;
    return d.key;
}

std::optional<FakeTarvonetService::Device> FakeTarvonetService::device(const QString& deviceId) const {
    std::lock_guard lock(m_mutex);
    // Looks up with find() because operator[] would create the device just by asking about it.
    const auto it = m_devices.find(deviceId);
    if (it == m_devices.end()) return std::nullopt;
    return it->second;
}

// An unknown id creates a device with an empty key. It shows up to linked devices, but its own
// requests are refused until it registers.
void FakeTarvonetService::setNowWatching(const QString& deviceId, const QString& title) {
    std::lock_guard lock(m_mutex);
    m_devices[deviceId].nowWatching = title;
}

// Copies just the presence fields. The key, name and platform in the argument are ignored, so a
// test can pass a Device with nothing else filled in and the registration stays intact.
void FakeTarvonetService::setPresence(const QString& deviceId, const Device& presence) {
    std::lock_guard lock(m_mutex);
    Device& d = m_devices[deviceId];
    d.nowWatching = presence.nowWatching;
    d.nowRecording = presence.nowRecording;
    d.lineKey = presence.lineKey;
    d.recordingLineKey = presence.recordingLineKey;
    d.lineScope = presence.lineScope;
    d.live = presence.live;
}

// An empty body makes the sources endpoint answer 404.
void FakeTarvonetService::setSources(const QByteArray& body) {
    std::lock_guard lock(m_mutex);
    m_sources = body;
}

void FakeTarvonetService::setGenre(qint64 tmdbId, const QString& text) {
    std::lock_guard lock(m_mutex);
    m_genres[tmdbId] = text;
}

// Links are stored on both sides, and householdOf() reads just one of them, so each change has to
// touch both lists. Linking the same pair twice adds nothing.
void FakeTarvonetService::link(const QString& a, const QString& b) {
    std::lock_guard lock(m_mutex);
    if (!m_links[a].contains(b)) m_links[a].append(b);
    if (!m_links[b].contains(a)) m_links[b].append(a);
}

void FakeTarvonetService::setTopTitles(const QJsonArray& titles) {
    std::lock_guard lock(m_mutex);
    m_topTitles = titles;
}

void FakeTarvonetService::setLogo(const QString& key, const QString& address, bool lightBacking) {
    std::lock_guard lock(m_mutex);
    m_logos.insert(key, QJsonObject{{u"u"_s, address}, {u"d"_s, lightBacking ? 1 : 0}});
}

void FakeTarvonetService::setGuide(const QString& sid, const QJsonArray& programmes) {
    std::lock_guard lock(m_mutex);
    m_guide.insert(sid, programmes);
}

// An entry here settles line-busy for that line before the presence of linked devices is looked
// at.
void FakeTarvonetService::setLineBusy(const QString& lineKey, const QString& watcher, const QString& recording) {
    std::lock_guard lock(m_mutex);
    m_busyLines[lineKey] = {watcher, recording};
}

// The lines are kept as a QJsonValue and sent back as given, so a test can also supply something
// other than an array.
void FakeTarvonetService::setRecordingOrders(const QString& deviceId, const QJsonValue& lines, bool stop) {
    std::lock_guard lock(m_mutex);
    m_orders[deviceId] = {lines, stop};
}

// Rows added for a device appear in the history that other devices fetch, not in its own.
void FakeTarvonetService::addHistoryRow(const QString& deviceId, const QJsonObject& row) {
    std::lock_guard lock(m_mutex);
    m_history[deviceId].push_back(row);
}

// Gives the device a chosen friend code in place of the one friendCodeOf() derives. The device
// must also exist in m_devices for a search by code to find it.
void FakeTarvonetService::addFriendProfile(const QString& deviceId, const QString& name, const QString& code) {
    std::lock_guard lock(m_mutex);
    m_profiles[deviceId] = {name, code};
}

QStringList FakeTarvonetService::reportedPlays() const {
    std::lock_guard lock(m_mutex);
    return m_plays;
}

// Holds the merged result of pushes from the different devices, key by key, plus the playlist
// styles. pushedState() has what one device sent last.
QJsonObject FakeTarvonetService::syncState() const {
    std::lock_guard lock(m_mutex);
    return m_syncState;
}

// Makes a client that compares stamps see a change although no device has pushed.
void FakeTarvonetService::bumpStamp() {
    std::lock_guard lock(m_mutex);
    ++m_stamp;
}

// Counts the items in remove requests, whether or not a stored row matched them.
int FakeTarvonetService::removedCount() const {
    std::lock_guard lock(m_mutex);
    return m_removed;
}

QJsonObject FakeTarvonetService::pushedState(const QString& deviceId) const {
    std::lock_guard lock(m_mutex);
    const auto it = m_pushed.find(deviceId);
    return it == m_pushed.end() ? QJsonObject{} : it->second;
}

// A non-empty state replaces the computed household pull for every device. Setting an empty object
// brings the computed one back.
void FakeTarvonetService::setPullState(const QJsonObject& state) {
    std::lock_guard lock(m_mutex);
    m_pullState = state;
}

// Goes out unchanged in each computed pull. A state set by setPullState() is sent without it.
void FakeTarvonetService::setOrders(const QJsonArray& orders) {
    std::lock_guard lock(m_mutex);
    m_sharedOrders = orders;
}

namespace {

QString lineOf(const QJsonObject& fields) {
    const QString m3u = fields.value(u"m3u_url").toString();
    if (!m3u.isEmpty() && fields.value(u"server_url").toString().isEmpty()) return m3u;
    return fields.value(u"server_url").toString() + u'|' + fields.value(u"username").toString();
}

} // namespace

// Translates a playlist id from the owner's terms into the puller's. Suppose A pushed local id
// "p1", stored here as number 7. If B has its own playlist on the same line with local id "x9", B
// gets "x9"; otherwise it gets "tarvonet-7". The result is empty when the id matches no stored
// playlist. The caller must hold the lock.
std::optional<QString> FakeTarvonetService::playlistFor(const QString& puller, const QString& owner,
                                                        const QString& playlistId) const {
    if (puller == owner) return playlistId;
    const Playlist* found = nullptr;
    for (const Playlist& p : m_playlists) {
        // The owner may itself be using an account copy, so its id can be either the "tarvonet-"
        // form or a local id. A local id is matched together with the owner, since two devices may
        // use the same one.
        const bool copy = playlistId == u"tarvonet-"_s + QString::number(p.id);
        const bool own = p.owner == owner && p.fields.value(u"device_local_id").toString() == playlistId;
        if (copy || own) found = &p;
        if (found) break;
    }
    if (!found) return std::nullopt;
    // The playlist came from the puller in the first place, so it gets back its own local id and
    // not the account form.
    if (found->owner == puller) return found->fields.value(u"device_local_id").toString();
    for (const Playlist& p : m_playlists)
        if (p.owner == puller && lineOf(p.fields) == lineOf(found->fields))
            return p.fields.value(u"device_local_id").toString();
    return u"tarvonet-"_s + QString::number(found->id);
}

// Merges the last pushed state of the device and of those linked directly to it into one answer.
// Each row's playlist is first translated into the asking device's terms, and duplicates are then
// judged on the translated row. Needs the lock held.
QJsonObject FakeTarvonetService::householdPull(const QString& deviceId) const {
    QStringList devices = householdOf(deviceId);
    // The asking device goes first, so where several devices hold the same favourite or group, its
    // own version is the one kept.
    devices.prepend(deviceId);
    QJsonArray favourites, groups, members, hidden;
    QSet<QString> seenFavourites, seenHidden;
    std::map<QString, QString> chosenGroup;   // identity -> group id first seen
    std::map<QString, QString> groupOfDevice; // device + "/" + group id -> chosen group id
    auto translated = [&](const QString& owner, QJsonObject row) {
        const std::optional<QString> mine = playlistFor(deviceId, owner, row.value(u"playlist_id").toString());
        // A row whose playlist has no counterpart is still sent, with its id unchanged and this
        // flag false, leaving it to the client to decide what to do with it.
        row.insert(u"playlist_matched"_s, mine.has_value());
        if (mine) row.insert(u"playlist_id"_s, *mine);
        return row;
    };
    for (const QString& device : devices) {
        const auto it = m_pushed.find(device);
        if (it == m_pushed.end()) continue;
        const QJsonObject& state = it->second;
        for (const QJsonValue& v : state.value(u"favourites").toArray()) {
            const QJsonObject row = translated(device, v.toObject());
            // Uses the translated playlist id, so one channel marked on two devices under
            // different local ids gives the same identity and appears once.
            const QString identity = row.value(u"content_type").toString() + u'|' +
                                     row.value(u"content_id").toString() + u'|' + row.value(u"playlist_id").toString();
            if (seenFavourites.contains(identity)) continue;
            seenFavourites.insert(identity);
            favourites.append(row);
        }
        for (const QJsonValue& v : state.value(u"groups").toArray()) {
            const QJsonObject g = v.toObject();
            // Groups merge by content type and by name without regard to case or outer spaces:
            // "News" and " news " become one group, which keeps the spelling and id of the first.
            const QString identity = g.value(u"content_type").toString() + u'|' +
                                     g.value(u"name").toString().trimmed().toLower();
            const QString id = g.value(u"id").toString();
            if (!chosenGroup.count(identity)) {
                chosenGroup[identity] = id;
                groups.append(g);
            }
            // Group ids belong to the device that made them, so the map key includes the device.
            // If A has "g1" and B has "g5" for the same name, B's "g5" is recorded here as "g1".
            groupOfDevice[device + u'/' + id] = chosenGroup[identity];
        }
        // Has to follow the groups loop of the same device, which fills the map used here. A
        // member naming an unlisted group gets an empty group_id. Members are not deduplicated,
        // unlike the other rows.
        for (const QJsonValue& v : state.value(u"group_members").toArray()) {
            QJsonObject m = translated(device, v.toObject());
            m.insert(u"group_id"_s, groupOfDevice[device + u'/' + m.value(u"group_id").toString()]);
            members.append(m);
        }
        for (const QJsonValue& v : state.value(u"hidden").toArray()) {
            const QJsonObject row = translated(device, v.toObject());
            const QString identity = row.value(u"content_type").toString() + u'|' +
                                     row.value(u"content_id").toString() + u'|' + row.value(u"playlist_id").toString();
            if (seenHidden.contains(identity)) continue;
            seenHidden.insert(identity);
            hidden.append(row);
        }
    }
    return {{u"favourites"_s, favourites}, {u"groups"_s, groups},
            {u"group_members"_s, members}, {u"hidden"_s, hidden},
            {u"orders"_s, m_sharedOrders}, {u"playlist_style"_s, m_syncState.value(u"playlist_style")}};
}

// Takes a removed item out of the last pushed state of every device, so the next computed pull
// does not bring it back from another device. The item is phrased in the remover's terms, and each
// stored row is translated into those terms before comparing. Needs the lock held.
void FakeTarvonetService::dropRemoved(const QString& remover, const QString& kind, const QJsonObject& item) {
    const QString type = item.value(u"content_type").toString();
    const QString content = item.value(u"content_id").toString();
    const QString playlist = item.value(u"playlist_id").toString();
    // A group travels by its name, in content_id; a member names its group in group_key.
    const QString groupKey = (kind == u"group" ? content : item.value(u"group_key").toString()).trimmed().toLower();
    for (auto& [device, state] : m_pushed) {
        auto names = [&](const QJsonObject& row) {
            // A row whose playlist cannot be translated yields an empty optional, which equals no
            // string, so that row stays.
            return row.value(u"content_id").toString() == content &&
                   playlistFor(remover, device, row.value(u"playlist_id").toString()) == playlist;
        };
        auto filter = [&](const QString& list, const std::function<bool(const QJsonObject&)>& drop) {
            // Builds a new array and puts it back, since the array read from the object is a copy
            // and editing it would change nothing in the stored state.
            QJsonArray kept;
            for (const QJsonValue& v : state.value(list).toArray())
                if (!drop(v.toObject())) kept.append(v);
            state.insert(list, kept);
        };
        // The same group has a different id on each device, so the ids are looked up by type and
        // name afresh for each state. This comes before the filters: once the group row is gone,
        // its members could no longer be found.
        QSet<QString> groupIds;
        for (const QJsonValue& v : state.value(u"groups").toArray()) {
            const QJsonObject g = v.toObject();
            if (g.value(u"content_type").toString() == type &&
                g.value(u"name").toString().trimmed().toLower() == groupKey)
                groupIds.insert(g.value(u"id").toString());
        }
        if (kind == u"favourite")
            filter(u"favourites"_s,
                   [&](const QJsonObject& r) { return r.value(u"content_type").toString() == type && names(r); });
        if (kind == u"hidden")
            filter(u"hidden"_s,
                   [&](const QJsonObject& r) { return r.value(u"content_type").toString() == type && names(r); });
        if (kind == u"group_member")
            filter(u"group_members"_s, [&](const QJsonObject& r) {
                return groupIds.contains(r.value(u"group_id").toString()) && names(r);
            });
        if (kind == u"group") {
            filter(u"groups"_s, [&](const QJsonObject& g) { return groupIds.contains(g.value(u"id").toString()); });
            filter(u"group_members"_s,
                   [&](const QJsonObject& r) { return groupIds.contains(r.value(u"group_id").toString()); });
        }
    }
}

// Gives direct links only, in the order they were made, and without the device itself. Callers
// that need it add it in front.
QStringList FakeTarvonetService::householdOf(const QString& deviceId) const {
    const auto it = m_links.find(deviceId);
    return it == m_links.end() ? QStringList{} : it->second;
}

// Without a profile the code follows from the id: "TV-1" gives "tarvo-tv-tv-1".
QString FakeTarvonetService::friendCodeOf(const QString& deviceId) const {
    const auto it = m_profiles.find(deviceId);
    if (it != m_profiles.end()) return it->second.second;
    return u"tarvo-tv-"_s + deviceId.toLower();
}

// Parses first, then picks the answer, then logs. The lock is taken twice and released in between
// because answer() takes it itself.
FakeResponse FakeTarvonetService::handle(const RecordedRequest& request) {
    std::string endpoint = request.path.substr(5); // after "/api/"
    // Lets "sync.php" and "sync" share one script, delay and log name.
    if (endpoint.size() > 4 && endpoint.compare(endpoint.size() - 4, 4, ".php") == 0)
        endpoint.resize(endpoint.size() - 4);
    Exchange exchange;
    exchange.endpoint = endpoint;
    exchange.verb = request.method;
    exchange.query = request.query;
    exchange.keyHeader = request.header("x-device-key");
    if (request.method == "GET") {
        // Query values arrive as strings, even numbers, whereas a JSON body keeps its types. Code
        // reading a field has to use the conversion that fits how the endpoint is called.
        for (const auto& [key, value] : request.params)
            exchange.fields.insert(QString::fromStdString(key), QString::fromStdString(value));
    } else {
        // A body that is not a JSON object leaves the fields empty, so the request goes on as one
        // with missing values.
        exchange.fields = QJsonDocument::fromJson(QByteArray::fromStdString(request.body)).object();
        exchange.order = keyOrder(request.body);
    }
    // Endpoints name their operation in either `action` or `method`. If both are present, `method`
    // wins because it is read last.
    if (exchange.fields.contains(u"action"))
        exchange.operation = exchange.fields.value(u"action").toString().toStdString();
    if (exchange.fields.contains(u"method"))
        exchange.operation = exchange.fields.value(u"method").toString().toStdString();
    // Records where the key was found, for tests to check. A key sent in several places is
    // reported by the first match: query, then header, then body.
    if (!request.param("device_key").empty()) exchange.identityIn = "query";
    else if (!exchange.keyHeader.empty()) exchange.identityIn = "header";
    else if (request.method == "POST" && exchange.fields.contains(u"device_key")) exchange.identityIn = "body";
    else exchange.identityIn = "none";

    std::optional<FakeResponse> scripted;
    int wait = 0;
    {
        std::lock_guard lock(m_mutex);
        auto& queue = m_script[endpoint];
        if (!queue.empty()) {
            // The front entry may itself be empty. It is still used up and then leads to the
            // computed answer, without consulting the standing one.
            scripted = queue.front();
            queue.pop_front();
        } else if (const auto it = m_always.find(endpoint); it != m_always.end()) {
            scripted = it->second;
        }
        if (const auto it = m_delay.find(endpoint); it != m_delay.end()) wait = it->second;
    }
    // A scripted answer skips answer() entirely, so the state is not changed: a scripted "push"
    // stores nothing.
    FakeResponse response = scripted ? *scripted : answer(endpoint, exchange);
    // The longer of the two delays counts; they are not added. A response scripted with 300 ms on
    // an endpoint delayed by 100 ms waits 300 ms.
    response.delayBeforeHeadersMs = std::max(response.delayBeforeHeadersMs, wait);
    exchange.status = response.status;
    std::lock_guard lock(m_mutex);
    // Logged before the response is handed back, so a test that has received the reply finds the
    // exchange here. Concurrent requests are listed in the order they were answered, not the order
    // they arrived.
    m_log.push_back(std::move(exchange));
    return response;
}

// Holds the lock for the whole computation, including the calls it passes on, so each request sees
// and changes the state as one step.
FakeResponse FakeTarvonetService::answer(const std::string& endpoint, const Exchange& exchange) {
    const QJsonObject& f = exchange.fields;
    std::lock_guard lock(m_mutex);
    if (endpoint == "register") {
        const QString id = f.value(u"device_id").toString();
        if (id.isEmpty()) return refusal(400, u"device_id"_s);
        Device& d = m_devices[id];
        // A repeated registration keeps the key and refreshes the rest. The name is not taken from
        // the request; the one stored here is returned.
        if (d.key.isEmpty()) d.key = u"key-"_s + id.toLower();
        d.platform = f.value(u"platform").toString();
        d.appVersion = f.value(u"app_version").toString();
        d.hardwareId = f.value(u"hardware_id").toString();
        return jsonAnswer({{u"device_id"_s, id}, {u"device_key"_s, d.key}, {u"device_name"_s, d.name}});
    }
    if (endpoint == "top10") return jsonAnswer({{u"titles"_s, m_topTitles}});
    // The sources document and the genre texts need no identity.
    if (endpoint == "sources") {
        if (m_sources.isEmpty()) return refusal(404, u"no document"_s);
        return FakeResponse{200, m_sources.toStdString(), "application/json"};
    }
    if (endpoint == "genres") {
        // Unknown ids are left out of the answer, not reported as errors. Logos and the guide do
        // the same.
        QJsonObject found;
        for (const QJsonValue& v : f.value(u"ids").toArray()) {
            const auto it = m_genres.find(static_cast<qint64>(v.toDouble()));
            if (it != m_genres.end()) found.insert(QString::number(it->first), it->second);
        }
        return jsonAnswer({{u"genres"_s, found}});
    }
    if (endpoint == "logo") {
        QJsonObject found;
        for (const QJsonValue& c : f.value(u"channels").toArray()) {
            const QString key = c.toObject().value(u"sid").toString();
            if (m_logos.contains(key)) found.insert(key, m_logos.value(key));
        }
        return jsonAnswer({{u"logos"_s, found}});
    }
    // Everything else needs a registered device and its key, wherever the request carried it.
    const QString id = f.value(u"device_id").toString();
    QString key = f.value(u"device_key").toString();
    // The header takes precedence over a device_key field when both are sent.
    if (!exchange.keyHeader.empty()) key = QString::fromStdString(exchange.keyHeader);
    const auto device = m_devices.find(id);
    // The test for an empty key matters for devices created by a setter or a lookup: their stored
    // key is empty too and would otherwise equal a missing one.
    if (id.isEmpty() || device == m_devices.end() || device->second.key != key || key.isEmpty())
        return refusal(401, u"unauthorized"_s);
    if (endpoint == "friends") return answerFriends(exchange, id);
    if (endpoint == "device-sync" || endpoint == "device-remove" || endpoint == "history" || endpoint == "epg" ||
        endpoint == "line-busy" || endpoint == "switch-request" || endpoint == "stop-recording" ||
        endpoint == "recording-orders" || endpoint == "report-play")
        return answerSync(endpoint, exchange, id);
    return answerAccount(endpoint, exchange, id);
}

// Serves playlists, links and the device's own record. Playlists belong to one account shared by
// every device, whoever pushed them. The caller has checked the key and holds the lock.
FakeResponse FakeTarvonetService::answerAccount(const std::string& endpoint, const Exchange& exchange,
                                                const QString& id) {
    const QJsonObject& f = exchange.fields;
    const std::string& op = exchange.operation;
    if (endpoint == "sync") {
        QJsonArray playlists;
        QJsonArray library;
        for (const Playlist& p : m_playlists) {
            QJsonObject o = p.fields;
            o.insert(u"id"_s, QString::number(p.id));
            playlists.append(o);
            library.append(QJsonObject{{u"id"_s, QString::number(p.id)},
                                       {u"name"_s, o.value(u"name")},
                                       {u"type"_s, o.value(u"type")},
                                       {u"enabled"_s, m_enabled[id].isEmpty() || m_enabled[id].contains(p.id)}});
        }
        return jsonAnswer({{u"linked"_s, !householdOf(id).isEmpty()},
                           {u"device_limit"_s, 5},
                           {u"playlists"_s, playlists},
                           {u"account_playlists"_s, library}});
    }
    if (endpoint == "playlists") {
        if (op == "push") {
            int created = 0;
            for (const QJsonValue& v : f.value(u"playlists").toArray()) {
                QJsonObject o = v.toObject();
                // Stored under another name because the account has ids of its own; playlistFor()
                // later searches by this field and the owner.
                o.insert(u"device_local_id"_s, o.take(u"local_id"));
                // A device pushing its playlist again updates the account's copy of it.
                const QString local = o.value(u"device_local_id").toString();
                // An empty local id cannot identify a playlist, so such an entry is added anew on
                // each push.
                auto known = std::find_if(m_playlists.begin(), m_playlists.end(), [&](const Playlist& p) {
                    return !local.isEmpty() && p.owner == id && p.fields.value(u"device_local_id").toString() == local;
                });
                if (known != m_playlists.end()) {
                    // The fields are replaced as a whole, while the account id and the pin live
                    // outside them and survive, so "tarvonet-" ids held by other devices stay
                    // valid.
                    known->fields = o;
                    continue;
                }
                m_playlists.push_back(Playlist{m_nextId++, id, o, {}});
                ++created;
            }
            return jsonAnswer({{u"ok"_s, true}, {u"created"_s, created}});
        }
        const qint64 pid = static_cast<qint64>(f.value(u"id").toDouble());
        auto it = std::find_if(m_playlists.begin(), m_playlists.end(), [&](const Playlist& p) { return p.id == pid; });
        if (it == m_playlists.end()) return refusal(404, u"not_found"_s);
        // Checked before the operation is looked at, so deleting and editing both need the pin. A
        // playlist without one accepts either.
        if (!it->pin.isEmpty() && f.value(u"pin").toString() != it->pin) return refusal(403, u"pin"_s);
        if (op == "delete") {
            m_playlists.erase(it);
        } else {
            // Only fields present in the request are overwritten, so a client can rename a
            // playlist without resending its password.
            for (const char* k : {"name", "server_url", "username", "password", "m3u_url", "epg_url"})
                if (f.contains(QLatin1String(k))) it->fields.insert(QLatin1String(k), f.value(QLatin1String(k)));
            if (f.contains(u"pin")) it->pin = f.value(u"pin").toString();
        }
        return jsonAnswer({{u"ok"_s, true}});
    }
    if (endpoint == "playlist-secret") {
        // The id is read as text here, the form a query parameter has, whereas editing a playlist
        // reads a JSON number.
        const qint64 pid = f.value(u"id").toString().toLongLong();
        auto it = std::find_if(m_playlists.begin(), m_playlists.end(), [&](const Playlist& p) { return p.id == pid; });
        if (it == m_playlists.end()) return refusal(404, u"not_found"_s);
        if (!it->pin.isEmpty() && f.value(u"pin").toString() != it->pin) return refusal(403, u"pin"_s);
        QJsonObject o = it->fields;
        o.insert(u"pin_protected"_s, !it->pin.isEmpty());
        return jsonAnswer(o);
    }
    if (endpoint == "device-playlists") {
        // Sets the choice for the target device named in the request, which need not be the one
        // asking. The new list replaces the old one.
        QList<qint64>& on = m_enabled[f.value(u"target_device_id").toString()];
        on.clear();
        for (const QJsonValue& v : f.value(u"playlist_ids").toArray()) on.append(static_cast<qint64>(v.toDouble()));
        return jsonAnswer({{u"ok"_s, true}});
    }
    if (endpoint == "playlist-status") return jsonAnswer({{u"expires"_s, 1'900'000'000}, {u"status"_s, u"active"_s}});
    if (endpoint == "device-link") {
        if (op == "list") {
            // The devices linked to this one first, then those reached only through them, which
            // the service marks `direct` false (they cannot be unlinked from here).
            QStringList listed = householdOf(id);
            // Taken before the list grows, since the position relative to this count is what later
            // tells direct links from the others.
            const qsizetype directCount = listed.size();
            // The list grows while it is walked, so the search goes on to links of any depth. With
            // A-B, B-C and C-D linked, A starts with B, then gains C, then D; C and D are marked
            // as not direct. The contains() test stops it from circling.
            for (qsizetype i = 0; i < listed.size(); ++i)
                for (const QString& further : householdOf(listed[i]))
                    if (further != id && !listed.contains(further)) listed.append(further);
            QJsonArray devices;
            for (qsizetype i = 0; i < listed.size(); ++i) {
                const QString& other = listed[i];
                const Device& d = m_devices[other];
                QJsonObject entry{{u"device_id"_s, other},     {u"name"_s, d.name},
                                  {u"platform"_s, d.platform}, {u"now_watching"_s, d.nowWatching},
                                  {u"line_key"_s, d.lineKey},  {u"recording_line_key"_s, d.recordingLineKey},
                                  {u"live"_s, d.live}};
                // Empty values are omitted for these two keys, while those above are sent even
                // when empty.
                if (!d.nowRecording.isEmpty()) entry.insert(u"now_recording"_s, d.nowRecording);
                if (!d.lineScope.isEmpty()) entry.insert(u"line_scope"_s, d.lineScope);
                if (i >= directCount) entry.insert(u"direct"_s, false);
                devices.append(entry);
            }
            return jsonAnswer({{u"ok"_s, true}, {u"devices"_s, devices}});
        }
        if (op == "code_new" || op == "code_get") {
            // code_get returns the standing code and creates one only if there is none, whereas
            // code_new replaces it. The old code then stops working, and the attempt count starts
            // again at 0.
            Link& l = m_codes[id];
            if (op == "code_new" || l.code.isEmpty()) {
                // Braces are evaluated left to right, so the pin uses the counter after its
                // increase: at 7 this gives code "C7" and pin 1008. The remainder keeps pins
                // within 1000 to 9999. The counter also numbers playlists, shares and switch
                // requests.
                l = Link{u"C"_s + QString::number(m_nextId++), QString::number(1000 + (m_nextId % 9000)), 0};
            }
            return jsonAnswer({{u"code"_s, l.code}, {u"pin"_s, l.pin}});
        }
        if (op == "claim") {
            const QString code = f.value(u"code").toString();
            for (auto& [owner, l] : m_codes) {
                if (l.code != code) continue;
                if (owner == id) return refusal(400, u"same_device"_s);
                // Counts before the pin is compared, so correct tries count as well. Five claims
                // on a code are judged by their pin and the sixth is refused even with the right
                // one.
                if (++l.attempts > 5) return refusal(429, u"too_many_attempts"_s);
                if (l.pin != f.value(u"pin").toString()) return refusal(404, u"invalid_code"_s);
                if (!m_links[id].contains(owner)) m_links[id].append(owner);
                if (!m_links[owner].contains(id)) m_links[owner].append(id);
                return jsonAnswer({{u"ok"_s, true}, {u"device"_s, QJsonObject{{u"name"_s, m_devices[owner].name}}}});
            }
            return refusal(404, u"invalid_code"_s);
        }
        if (op == "unlink") {
            const QString other = f.value(u"other_device").toString();
            // The answer tells whether the link existed on this side. The other side is cleared in
            // either case.
            const bool was = m_links[id].removeAll(other) > 0;
            m_links[other].removeAll(id);
            return jsonAnswer({{u"ok"_s, was}});
        }
        return refusal(400, u"action"_s);
    }
    if (endpoint == "devices") {
        QJsonArray devices;
        QStringList all = householdOf(id);
        all.prepend(id);
        for (const QString& d : all)
            devices.append(QJsonObject{{u"device_id"_s, d}, {u"name"_s, m_devices[d].name}, {u"is_self"_s, d == id}});
        return jsonAnswer({{u"devices"_s, devices}});
    }
    if (endpoint == "device-rename") {
        m_devices[id].name = f.value(u"name").toString();
        return jsonAnswer({{u"ok"_s, true}, {u"name"_s, m_devices[id].name}});
    }
    // The report replaces the previous one completely: a field left out becomes empty, which is
    // how a device says it has stopped watching or recording.
    if (endpoint == "heartbeat") {
        // What the household's other devices then see of this one.
        Device& d = m_devices[id];
        d.nowWatching = f.value(u"watching").toString();
        d.nowRecording = f.value(u"recording").toString();
        d.lineScope = f.value(u"line_scope").toString();
        d.lineKey = f.value(u"line_key").toString();
        d.recordingLineKey = f.value(u"recording_line_key").toString();
        d.screen = f.value(u"screen").toString();
        return jsonAnswer({{u"ok"_s, true}});
    }
    if (endpoint == "delete-device") {
        m_devices.erase(id);
        // `id` is the caller's own copy and not the key inside the map, so it is still usable
        // after the first erase. From here on the old key is refused until the device registers
        // again.
        m_links.erase(id);
        return jsonAnswer({{u"ok"_s, true}});
    }
    return refusal(404, u"no such endpoint"_s);
}

// Serves what devices exchange with one another: shared state, deletions, history and the use of
// lines. The key has been checked and the lock is held.
FakeResponse FakeTarvonetService::answerSync(const std::string& endpoint, const Exchange& exchange, const QString& id) {
    const QJsonObject& f = exchange.fields;
    const std::string& op = exchange.operation;
    if (endpoint == "device-sync") {
        if (op == "stamp") return jsonAnswer({{u"stamp"_s, m_stamp}});
        if (op == "pull") {
            if (!m_pullState.isEmpty()) return jsonAnswer(m_pullState);
            return jsonAnswer(householdPull(id));
        }
        if (op == "push") {
            const QJsonObject state = f.value(u"state").toObject();
            // The limit applies to the four lists together. Exactly 4000 rows pass; 4001 are
            // refused before anything is stored and without a new stamp.
            qsizetype rows = 0;
            for (const char* list : {"favourites", "groups", "group_members", "hidden"})
                rows += state.value(QLatin1String(list)).toArray().size();
            if (rows > 4'000) return jsonAnswer({{u"ok"_s, false}, {u"error"_s, u"too_many_rows"_s}});
            // Stored twice for different uses: merged by key for syncState(), and whole under the
            // device for the household pull. A key missing from this push keeps its older value in
            // the merged copy but disappears from the device's own.
            for (auto it = state.begin(); it != state.end(); ++it) m_syncState.insert(it.key(), it.value());
            m_pushed[id] = state;
            ++m_stamp;
            return jsonAnswer({{u"ok"_s, true}});
        }
        if (op == "playlist_style") {
            QJsonObject styles = m_syncState.value(u"playlist_style").toObject();
            const QJsonObject sent = f.value(u"styles").toObject();
            // Merged entry by entry, so styles sent earlier for other keys remain. The stamp does
            // not change here.
            for (auto it = sent.begin(); it != sent.end(); ++it) styles.insert(it.key(), it.value());
            m_syncState.insert(u"playlist_style"_s, styles);
            return jsonAnswer({{u"saved"_s, sent.size()}});
        }
        if (op == "playlists") return jsonAnswer({{u"added"_s, QJsonArray{}}});
        return refusal(400, u"action"_s);
    }
    if (endpoint == "device-remove") {
        if (op == "remove") {
            const QJsonArray items = f.value(u"items").toArray();
            for (const QJsonValue& v : items) {
                // Each deletion does two things: it clears the item from the pushed states and is
                // logged, so devices that hold it locally can learn of it through `since`.
                QJsonObject row = v.toObject();
                // The log names each deletion's kind, as the request did.
                if (!row.contains(u"kind")) row.insert(u"kind"_s, f.value(u"kind"));
                dropRemoved(id, f.value(u"kind").toString(), row);
                // Cursors number the deletions from 1, in step with the position in the log.
                // m_removers gets its entry at the same index, and `since` depends on the two
                // lists staying parallel.
                row.insert(u"cursor"_s, static_cast<qint64>(m_deletions.size()) + 1);
                m_deletions.push_back(row);
                m_removers.push_back(id);
            }
            m_removed += static_cast<int>(items.size());
            return jsonAnswer({{u"removed"_s, items.size()}});
        }
        if (op == "since") {
            const qint64 cursor = static_cast<qint64>(f.value(u"cursor").toDouble());
            QJsonArray rows;
            for (size_t i = 0; i < m_deletions.size(); ++i) {
                QJsonObject row = m_deletions[i];
                // The cursor is the last deletion already known to the device. With three logged,
                // asking with 1 returns numbers 2 and 3 and the new cursor 3. A device's own
                // deletions are included.
                if (row.value(u"cursor").toInteger() <= cursor) continue;
                // Each deletion names its playlist in the asking device's terms, as a pull does.
                const QString playlist = row.value(u"playlist_id").toString();
                if (!playlist.isEmpty())
                    if (const auto mine = playlistFor(id, m_removers[i], playlist)) row.insert(u"playlist_id"_s, *mine);
                rows.append(row);
            }
            return jsonAnswer({{u"deletions"_s, rows}, {u"cursor"_s, static_cast<qint64>(m_deletions.size())}});
        }
        return refusal(400, u"action"_s);
    }
    if (endpoint == "history") {
        if (op == "push") {
            const QJsonArray rows = f.value(u"rows").toArray();
            for (const QJsonValue& v : rows) m_history[id].push_back(v.toObject());
            return jsonAnswer({{u"saved"_s, rows.size()}});
        }
        // An operation other than push reads the rows. It returns those of every other device that
        // has some, linked or not, and adds the device's id and current name to a copy.
        QJsonArray rows;
        for (const auto& [device, list] : m_history) {
            if (device == id) continue;
            for (QJsonObject row : list) {
                row.insert(u"device_id"_s, device);
                row.insert(u"device_name"_s, m_devices[device].name);
                rows.append(row);
            }
        }
        return jsonAnswer({{u"rows"_s, rows}});
    }
    if (endpoint == "epg") {
        QJsonObject found;
        for (const QJsonValue& c : f.value(u"channels").toArray()) {
            const QString sid = c.toObject().value(u"sid").toString();
            if (m_guide.contains(sid)) found.insert(sid, m_guide.value(sid));
        }
        return jsonAnswer({{u"epg"_s, found}});
    }
    if (endpoint == "line-busy") {
        const QString lineKey = f.value(u"line_key").toString();
        const auto it = m_busyLines.find(lineKey);
        if (it == m_busyLines.end()) {
            // Else another device of the household whose last report plays or records on that line.
            for (const QString& other : householdOf(id)) {
                const Device& d = m_devices[other];
                // An empty key would equal the unset key of a device that reported none, so it
                // counts as not busy.
                if (lineKey.isEmpty()) break;
                // Recording is tested before watching, so a device doing both is reported with its
                // recording. A recording also counts against the playback line key, not just its
                // own. The first linked device that matches decides.
                if (!d.nowRecording.isEmpty() && (d.recordingLineKey == lineKey || d.lineKey == lineKey))
                    return jsonAnswer({{u"busy"_s, true}, {u"watcher"_s, d.name}, {u"recording"_s, d.nowRecording}});
                if (!d.nowWatching.isEmpty() && d.lineKey == lineKey)
                    return jsonAnswer({{u"busy"_s, true}, {u"watcher"_s, d.name}});
            }
            return jsonAnswer({{u"busy"_s, false}});
        }
        return jsonAnswer({{u"busy"_s, true}, {u"watcher"_s, it->second.first}, {u"recording"_s, it->second.second}});
    }
    // Free when nothing is linked; otherwise the first linked device is named as the one to ask.
    // No request is stored, and only the id counter moves on.
    if (endpoint == "switch-request") {
        const QStringList others = householdOf(id);
        return jsonAnswer({{u"free"_s, others.isEmpty()},
                           {u"request_id"_s, m_nextId++},
                           {u"target_name"_s, others.isEmpty() ? QString() : m_devices[others.first()].name}});
    }
    // Reports the number of linked devices and leaves their recording state as it is.
    if (endpoint == "stop-recording") return jsonAnswer({{u"stopped"_s, householdOf(id).size()}});
    if (endpoint == "recording-orders") {
        const auto it = m_orders.find(id);
        if (it == m_orders.end()) return jsonAnswer({{u"lines"_s, QJsonArray{}}, {u"stop"_s, false}});
        return jsonAnswer({{u"lines"_s, it->second.first}, {u"stop"_s, it->second.second}});
    }
    if (endpoint == "report-play") {
        m_plays.append(f.value(u"title").toString());
        return jsonAnswer({{u"ok"_s, true}});
    }
    return refusal(404, u"no such endpoint"_s);
}

// Serves friends, requests and shares, addressed by friend code and stored by device id. Failures
// come back as status 200 with `ok` false. The key has been checked and the lock is held.
FakeResponse FakeTarvonetService::answerFriends(const Exchange& exchange, const QString& id) {
    const QJsonObject& f = exchange.fields;
    const std::string& op = exchange.operation;
    // Searches the known devices, since codes are derived and not indexed. An empty result means
    // no device has the code.
    auto deviceOfCode = [this](const QString& code) -> QString {
        for (const auto& [device, _] : m_devices)
            if (friendCodeOf(device) == code) return device;
        return {};
    };
    auto friendObject = [this](const QString& device) {
        return QJsonObject{{u"name"_s, m_profiles.count(device) ? m_profiles[device].first : m_devices[device].name},
                           {u"code"_s, friendCodeOf(device)}};
    };
    auto ok = [](QJsonObject o = {}) {
        o.insert(u"ok"_s, true);
        return jsonAnswer(o);
    };
    if (op == "list") {
        QJsonArray friends, incoming, outgoing;
        for (const QString& d : m_friends[id]) friends.append(friendObject(d));
        for (const QString& d : m_requests[id]) incoming.append(friendObject(d));
        // m_requests is keyed by the device asked and lists the askers, so incoming requests are a
        // direct lookup, while outgoing ones need a pass over the whole map.
        for (const auto& [d, askers] : m_requests)
            if (askers.contains(id)) outgoing.append(friendObject(d));
        return ok({{u"friends"_s, friends}, {u"incoming"_s, incoming}, {u"outgoing"_s, outgoing}});
    }
    if (op == "profile_get") return ok(friendObject(id));
    if (op == "profile_set") {
        // The right side is evaluated before m_profiles[id] creates an entry, so a first profile
        // gets the derived code and not the empty one of a fresh entry. Later changes keep the
        // code and alter the name.
        m_profiles[id] = {f.value(u"name").toString(), friendCodeOf(id)};
        return ok(friendObject(id));
    }
    const QString other = deviceOfCode(f.value(u"code").toString());
    if (op == "lookup") {
        if (other.isEmpty()) return ok({{u"found"_s, false}});
        QJsonObject o = friendObject(other);
        o.insert(u"found"_s, true);
        o.insert(u"status"_s, m_friends[id].contains(other) ? u"friends"_s : QString());
        return ok(o);
    }
    if (op == "request") {
        if (other.isEmpty() || other == id) return jsonAnswer({{u"ok"_s, false}, {u"error"_s, u"invalid_code"_s}});
        // If the other device has already asked, the two requests meet: the waiting one is removed
        // and both become friends at once, with no respond needed.
        if (m_requests[id].removeAll(other) > 0) {
            m_friends[id].append(other);
            m_friends[other].append(id);
            return ok({{u"status"_s, u"friends"_s}});
        }
        if (!m_requests[other].contains(id)) m_requests[other].append(id);
        return ok({{u"status"_s, u"pending_out"_s}});
    }
    if (op == "respond") {
        // The request is used up whether accepted or declined, so a second respond finds nothing
        // and fails. After a decline the other device can ask again.
        if (m_requests[id].removeAll(other) == 0) return jsonAnswer({{u"ok"_s, false}});
        if (f.value(u"accept").toBool()) {
            m_friends[id].append(other);
            m_friends[other].append(id);
        }
        return ok();
    }
    if (op == "remove") {
        const bool was = m_friends[id].removeAll(other) > 0;
        m_friends[other].removeAll(id);
        return jsonAnswer({{u"ok"_s, was}});
    }
    if (op == "alias_set") return ok();
    if (op == "share_send") {
        int sent = 0;
        for (const QJsonValue& code : f.value(u"to").toArray()) {
            const QString to = deviceOfCode(code.toString());
            // Recipients who are unknown or not friends are skipped without an error. With three
            // codes of which two are friends, `sent` is 2.
            if (to.isEmpty() || !m_friends[id].contains(to)) continue;
            QJsonObject item;
            for (const char* k : {"kind", "ref_id", "title", "logo", "extra", "note"})
                if (f.contains(QLatin1String(k))) item.insert(QLatin1String(k), f.value(QLatin1String(k)));
            m_shares.push_back(Share{m_nextId++, id, to, item, false, false});
            ++sent;
        }
        return ok({{u"sent"_s, sent}});
    }
    if (op == "share_inbox" || op == "share_sent") {
        const bool inbox = op == "share_inbox";
        QJsonArray shares;
        int unseen = 0;
        for (const Share& s : m_shares) {
            if ((inbox ? s.to : s.from) != id) continue;
            QJsonObject o = s.item;
            o.insert(u"id"_s, s.id);
            o.insert(u"seen"_s, s.seen);
            o.insert(u"ts"_s, 1'760'000'000);
            if (inbox) o.insert(u"from_name"_s, friendObject(s.from).value(u"name"));
            if (inbox) o.insert(u"from_code"_s, friendCodeOf(s.from));
            if (!inbox) o.insert(u"to_name"_s, friendObject(s.to).value(u"name"));
            // Counts within the shares returned, because the loop stops at the limit: unseen
            // shares beyond it are not included.
            unseen += s.seen ? 0 : 1;
            shares.append(o);
            if (shares.size() >= f.value(u"limit").toInt(60)) break;
        }
        QJsonObject o{{u"shares"_s, shares}};
        if (inbox) o.insert(u"unseen"_s, unseen);
        return ok(o);
    }
    if (op == "share_opened" || op == "share_delete" || op == "share_seen") {
        QList<qint64> ids;
        if (op == "share_seen") {
            for (const QJsonValue& v : f.value(u"ids").toArray()) ids.append(static_cast<qint64>(v.toDouble()));
        } else {
            ids.append(static_cast<qint64>(f.value(u"id").toDouble()));
        }
        if (op == "share_delete") {
            // Sender and recipient see the same stored share, so a deletion by either removes it
            // for both. Ids that belong to other devices are ignored.
            std::erase_if(m_shares, [&](const Share& s) { return ids.contains(s.id) && (s.to == id || s.from == id); });
        } else {
            for (Share& s : m_shares)
                if (ids.contains(s.id) && s.to == id) (op == "share_seen" ? s.seen : s.opened) = true;
        }
        return ok();
    }
    return jsonAnswer({{u"ok"_s, false}, {u"error"_s, u"method"_s}});
}

} // namespace tarvo::test
