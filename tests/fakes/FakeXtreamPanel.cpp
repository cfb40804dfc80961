/*
 * Serves a made-up IPTV catalogue over a local HTTP server, so that a client can be tested against
 * account, list, guide, playlist and stream answers and against scripted faults. A request on a
 * registered route enters handle(), which records it, takes at most one fault, waits if that fault
 * asks for it, builds the normal answer and then lays the fault over it. Handlers and test code
 * share the state under m_mutex. The answer builders, takeFault() and the login helpers take no
 * lock: their callers here hold it, and as it is not recursive, they must not lock it again. Items
 * have no stored records; ids, names and categories are computed from an index, so the builders
 * must keep to the same arithmetic to agree with each other.
 */
#include "fakes/FakeXtreamPanel.h"

#include "core/utils/Clock.h"
#include "support/MediaFixtures.h"

#include <QByteArray>
#include <QDateTime>
#include <QFile>
#include <QTimeZone>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <thread>

namespace tarvo::test {

namespace {

std::string b64(const std::string& text) { return QByteArray::fromStdString(text).toBase64().toStdString(); }

// Makes a JSON string literal. Only the double quote and the backslash are escaped; control
// characters go through as they are.
std::string quote(const std::string& text) {
    std::string out = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    out += '"';
    return out;
}

// A file that can't be opened and an empty file both give an empty string; stream() relies on this
// to answer 404 for a missing segment.
std::string readFile(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    return f.readAll().toStdString();
}

// Goes by the suffix alone and is case-sensitive, so a bare ".ts" works as well as a full name;
// stream() uses that for live requests without a known extension.
std::string panelContentType(const std::string& path) {
    auto ends = [&](const char* ext) {
        const std::string e(ext);
        return path.size() >= e.size() && path.compare(path.size() - e.size(), e.size(), e) == 0;
    };
    if (ends(".m3u8")) return "application/vnd.apple.mpegurl";
    if (ends(".ts")) return "video/mp2t";
    if (ends(".mp4")) return "video/mp4";
    if (ends(".mkv")) return "video/x-matroska";
    return "application/octet-stream";
}

// Drops empty parts, so leading, doubled and trailing slashes don't shift the positions:
// "/live/user/pass/5.ts" gives live, user, pass, 5.ts, with the user at index 1.
std::vector<std::string> split(const std::string& path) {
    std::vector<std::string> parts;
    size_t start = 0;
    while (start <= path.size()) {
        const size_t slash = path.find('/', start);
        const size_t end = slash == std::string::npos ? path.size() : slash;
        if (end > start) parts.push_back(path.substr(start, end - start));
        if (slash == std::string::npos) break;
        start = slash + 1;
    }
    return parts;
}

// Both guide formats are in UTC: 1600000000 becomes "20200913122640 +0000" for XMLTV and
// "2020-09-13 12:26:40" for the JSON answers.
std::string guideTime(long long epochSeconds, bool xmltv) {
    const QDateTime t = QDateTime::fromSecsSinceEpoch(epochSeconds, QTimeZone::utc());
    return (xmltv ? t.toString(QStringLiteral("yyyyMMddHHmmss")) + QStringLiteral(" +0000")
                  : t.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")))
        .toStdString();
}

// Items add their own id to this base, so a higher id counts as added later and the order stays
// the same from run to run.
constexpr long long kAdded = 1'600'000'000;

// With a charset the fake server leaves bodies uncompressed: its brotli at top quality would
// cost seconds on a big catalogue, and many real panels answer this way too.
FakeResponse jsonAnswer(std::string body, int status = 200) {
    FakeResponse r = FakeResponse::json(std::move(body), status);
    r.contentType = "application/json; charset=utf-8";
    return r;
}
// Indexed with id % 5 in the series list and both detail answers; change that divisor together
// with the number of entries.
const char* const kGenres[] = {"Drama", "Comedy", "Action", "Documentary", "Thriller"};

} // namespace

// The "{}" body takes the place of the normal answer, so an error status doesn't arrive with a
// full catalogue behind it.
PanelFault PanelFault::httpStatus(int code, int times) {
    PanelFault f;
    f.status = code;
    f.body = "{}";
    f.times = times;
    return f;
}

// An empty retryAfter leaves the header out, which lets a test cover a 429 that gives no waiting
// time.
PanelFault PanelFault::tooManyRequests(const std::string& retryAfter, int times) {
    PanelFault f = httpStatus(429, times);
    if (!retryAfter.empty()) f.headers.emplace_back("Retry-After", retryAfter);
    return f;
}

PanelFault PanelFault::slowFirstByte(int delayMs, int times) {
    PanelFault f;
    f.delayBeforeHeadersMs = delayMs;
    f.times = times;
    return f;
}

PanelFault PanelFault::slowOnClock(int delayMs, int times) {
    PanelFault f;
    f.clockDelayMs = delayMs;
    f.times = times;
    return f;
}

PanelFault PanelFault::dropped(long long afterBytes, int times) {
    PanelFault f;
    f.dropAfterBytes = afterBytes;
    f.times = times;
    return f;
}

// Needs its own flag because an empty `body` string means "keep the normal answer" to handle().
PanelFault PanelFault::empty(int times) {
    PanelFault f;
    f.emptyBody = true;
    f.times = times;
    return f;
}

// The text must not be empty, or handle() keeps the normal answer; empty() is the way to send no
// body.
PanelFault PanelFault::withBody(std::string body, int times) {
    PanelFault f;
    f.body = std::move(body);
    f.times = times;
    return f;
}

// 24 * 3600 * 1000 is 86,400,000 ms, which still fits an int. The wait itself is the clock loop in
// handle(), so it ends early when the server is stopping or the real-time bound is reached.
PanelFault PanelFault::stall(int times) {
    // A day of the test's clock: the client gives up long before.
    PanelFault f = slowOnClock(24 * 3600 * 1000, times);
    return f;
}

// Pieces of one byte make the total time grow with the body: 200 bytes at 50 ms come to about ten
// seconds.
PanelFault PanelFault::drip(int pauseMs, int times) {
    PanelFault f;
    f.chunkSize = 1;
    f.chunkDelayMs = pauseMs;
    f.times = times;
    return f;
}

// Only the size is kept here, not a body, so a test can ask for a very large answer without
// holding it in memory.
PanelFault PanelFault::huge(long long bytes, bool announced, int times) {
    PanelFault f;
    f.fillBytes = bytes;
    f.chunked = !announced;
    f.times = times;
    return f;
}

// Handlers are registered in the constructor's body, when the members they use through `this` are
// already built. player_api.php passes an empty kind, which tells handle() to take the route name
// from the "action" parameter instead.
FakeXtreamPanel::FakeXtreamPanel(PanelCatalogue catalogue, FakeHttpServer::Options options)
    : m_catalogue(catalogue), m_server(std::make_unique<FakeHttpServer>(options)) {
    m_server->route("/player_api.php", [this](const RecordedRequest& r) { return handle({}, r); });
    m_server->route("/get.php", [this](const RecordedRequest& r) { return handle("get.php", r); });
    m_server->route("/xmltv.php", [this](const RecordedRequest& r) { return handle("xmltv.php", r); });
    for (const char* kind : {"live", "movie", "series", "timeshift"}) {
        // Captured by value below, since the handler is called long after this loop variable is
        // gone.
        const std::string k(kind);
        m_server->routePrefix("/" + k + "/", [this, k](const RecordedRequest& r) { return handle(k, r); });
    }
}

// Members are destroyed in reverse order of declaration, so the mutex, the fault map and the log
// go before m_server does. Stopping the server first keeps handlers from running on members that
// no longer exist.
FakeXtreamPanel::~FakeXtreamPanel() { m_server->stop(); }

QString FakeXtreamPanel::base() const { return QString::fromStdString(m_server->baseUrl()); }

// Takes effect from the next login check: a client still using the old login then gets "auth":0
// from player_api.php and 401 from the playlist, guide and stream routes.
void FakeXtreamPanel::setCredentials(std::string username, std::string password) {
    std::lock_guard lock(m_mutex);
    m_username = std::move(username);
    m_password = std::move(password);
    m_listCache.clear();
}

// Compared without regard to case. Any status but "active" makes the player_api.php actions and
// the streams answer 403, while the bare login still answers and reports the status. get.php and
// xmltv.php check the login only.
void FakeXtreamPanel::setAccountStatus(std::string status) {
    std::lock_guard lock(m_mutex);
    m_status = std::move(status);
}

// Goes into the account answer unquoted and unchecked, so it must be valid JSON. It changes only
// what that answer says; whether a login is accepted depends on loginMatches().
void FakeXtreamPanel::setAuthJson(std::string json) {
    std::lock_guard lock(m_mutex);
    m_authJson = std::move(json);
}

void FakeXtreamPanel::setMaxConnectionsJson(std::string json) {
    std::lock_guard lock(m_mutex);
    m_maxConnectionsJson = std::move(json);
}

void FakeXtreamPanel::setExpiryJson(std::string json) {
    std::lock_guard lock(m_mutex);
    m_expiryJson = std::move(json);
}

// The route name isn't checked, so a misspelt one simply never matches. A fault without a limit
// stays at the front of its queue and keeps later ones on the same route from being reached.
void FakeXtreamPanel::addFault(const std::string& route, PanelFault fault) {
    std::lock_guard lock(m_mutex);
    m_faults[route].push_back(std::move(fault));
}

void FakeXtreamPanel::clearFaults() {
    std::lock_guard lock(m_mutex);
    m_faults.clear();
}

// Until this has run, m_tsPath is empty and the stream routes answer 404. `seconds` sets the
// length of the transport stream only; the HLS set is made from its own options.
void FakeXtreamPanel::enableMedia(int seconds) {
    const QString ts = media::mpegTs({.seconds = seconds});
    media::HlsOptions options;
    options.vod = false;
    const media::HlsSet set = media::hls(options);
    // Locked only once the files are made, so requests go on being answered during the slow part.
    std::lock_guard lock(m_mutex);
    m_tsPath = ts.toStdString();
    m_hlsDir = set.dir.toStdString();
}

// Uses find() rather than operator[], which can't be used on a const map and would add an entry
// for a route that was never asked for.
int FakeXtreamPanel::hits(const std::string& route) const {
    std::lock_guard lock(m_mutex);
    auto it = m_hits.find(route);
    return it == m_hits.end() ? 0 : it->second;
}

int FakeXtreamPanel::totalHits() const {
    std::lock_guard lock(m_mutex);
    return int(m_log.size());
}

std::vector<PanelHit> FakeXtreamPanel::hitLog() const {
    std::lock_guard lock(m_mutex);
    return m_log;
}

int FakeXtreamPanel::maxConcurrent() const {
    std::lock_guard lock(m_mutex);
    return m_maxConcurrent;
}

void FakeXtreamPanel::resetCounts() {
    std::lock_guard lock(m_mutex);
    m_hits.clear();
    m_log.clear();
    // Requests still in handle() stay counted. Setting m_concurrent to zero here would make it
    // negative when they finish, so the maximum restarts from the number now in progress.
    m_maxConcurrent = m_concurrent;
}

// The caller must hold m_mutex. A route's own faults come before the "*" ones, and since only one
// fault is taken per request, a "*" fault isn't used up while the route still has its own.
std::optional<PanelFault> FakeXtreamPanel::takeFault(const std::string& route) {
    for (const std::string& key : {route, std::string("*")}) {
        auto it = m_faults.find(key);
        // A queue whose faults have run out stays in the map, so a found key can still have
        // nothing to give.
        if (it == m_faults.end() || it->second.empty()) continue;
        PanelFault fault = it->second.front();
        // Only a positive `times` counts down. With 2, the first request leaves 1, the second
        // brings it to 0 and removes the fault, and the third gets the next in the queue. The copy
        // above is taken first because pop_front() destroys the entry.
        if (fault.times > 0 && --it->second.front().times == 0) it->second.pop_front();
        return fault;
    }
    return std::nullopt;
}

// Comes from the application's clock, not the system's, so a test that moves a fake clock also
// moves the guide and the server time in the account answer.
long long FakeXtreamPanel::epochNow() const { return Clock::instance().nowMs() / 1000; }

bool FakeXtreamPanel::loginMatches(const std::string& user, const std::string& pass) const {
    return user == m_username && pass == m_password;
}

bool FakeXtreamPanel::accountActive() const {
    std::string s = m_status;
    // The lambda takes an unsigned char because std::tolower is undefined for negative values,
    // which a plain char can hold.
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return s == "active";
}

// `kind` picks how the answer is built, `route` is the name used for counting and faults. They
// differ for player_api.php: its kind is empty, and the route is the action, or "account" when
// there is none.
FakeResponse FakeXtreamPanel::handle(const std::string& kind, const RecordedRequest& req) {
    std::string route = kind;
    if (route.empty()) {
        route = req.param("action");
        if (route.empty()) route = "account";
    }
    std::optional<PanelFault> fault;
    // Read before the lock, so time spent waiting for m_mutex counts towards a clock delay.
    const qint64 arrivedMs = Clock::instance().monotonicMs();
    {
        std::lock_guard lock(m_mutex);
        // Counted before the login check and the fault, so refused and faulted requests show up in
        // hits() and the log too.
        ++m_hits[route];
        m_log.push_back({route, req.path, req.params, arrivedMs});
        // The increment happens inside max(), so the current request is part of the new maximum.
        // The matching decrement is at the end of this method.
        m_maxConcurrent = std::max(m_maxConcurrent, ++m_concurrent);
        fault = takeFault(route);
    }
    FakeResponse response;
    // The delays run without m_mutex; otherwise one slow request would hold up the others, and
    // maxConcurrent() could not see them overlap.
    if (fault && fault->delayBeforeHeadersMs > 0) {
        // Counted as in progress while the first byte is held back.
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(fault->delayBeforeHeadersMs);
        while (std::chrono::steady_clock::now() < until) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    if (fault && fault->clockDelayMs > 0) {
        // Bounded in real time too, so a test that stops moving its clock never hangs the server.
        const auto latest = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        // Ends at the first of three events: the clock reaches arrival plus delay (arrived at 1000
        // with a delay of 500 means 1500), the server is stopping, or the real-time bound passes.
        // The normal answer is built after that in each case.
        while (Clock::instance().monotonicMs() < arrivedMs + fault->clockDelayMs && !m_server->stopping() &&
               std::chrono::steady_clock::now() < latest)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    // No lock may be held here, because playerApi() and stream() lock m_mutex themselves. The
    // branch for get.php and xmltv.php locks it on its own, as m3u() and xmltv() don't.
    if (kind.empty()) response = playerApi(req);
    else if (kind == "get.php" || kind == "xmltv.php") {
        std::lock_guard lock(m_mutex);
        if (!loginMatches(req.param("username"), req.param("password"))) {
            response = FakeResponse::text("", 401);
        } else if (kind == "get.php") {
            response = FakeResponse::text(m3u());
            response.contentType = "audio/x-mpegurl";
        } else {
            response = FakeResponse::text(xmltv());
            response.contentType = "text/xml; charset=utf-8";
        }
    } else {
        response = stream(kind, req);
    }
    // The normal answer is built first and then changed. Body and content type are replaced only
    // when the fault sets them, headers are added to those already there, and the status and
    // transfer settings are copied as they stand.
    if (fault) {
        response.status = fault->status;
        if (fault->emptyBody) response.body.clear();
        else if (!fault->body.empty()) response.body = fault->body;
        if (!fault->contentType.empty()) response.contentType = fault->contentType;
        for (const auto& h : fault->headers) response.headers.push_back(h);
        response.dropAfterBytes = fault->dropAfterBytes;
        response.chunkSize = fault->chunkSize;
        response.chunkDelayMs = fault->chunkDelayMs;
        response.chunked = fault->chunked;
        response.fillBytes = fault->fillBytes;
    }
    {
        std::lock_guard lock(m_mutex);
        // Lowered before the response goes back to the server, so maxConcurrent() covers waiting
        // and building but not the sending of the body with its pauses between pieces.
        --m_concurrent;
    }
    return response;
}

// Holds m_mutex for the whole answer, so a list can't mix two catalogues when a test calls
// setCatalogue() meanwhile.
FakeResponse FakeXtreamPanel::playerApi(const RecordedRequest& req) {
    std::lock_guard lock(m_mutex);
    const std::string action = req.param("action");
    if (!loginMatches(req.param("username"), req.param("password"))) {
        // Panels answer a wrong login with 200 and a refused user_info.
        return jsonAnswer(R"({"user_info":{"auth":0}})");
    }
    // Comes before the status check on purpose: an expired or banned account must still be able to
    // read its own status.
    if (action.empty()) return jsonAnswer(accountJson());
    if (!accountActive()) return jsonAnswer(R"({"user_info":{"auth":0}})", 403);
    // A missing or non-numeric id becomes 0. Ids start at 1, so the detail and guide builders then
    // give their answer for an unknown id.
    auto toInt = [](const std::string& s) { return s.empty() ? 0 : std::atoi(s.c_str()); };
    if (action == "get_live_categories") return jsonAnswer(categoriesJson("live"));
    if (action == "get_vod_categories") return jsonAnswer(categoriesJson("vod"));
    if (action == "get_series_categories") return jsonAnswer(categoriesJson("series"));
    if (action == "get_live_streams") return jsonAnswer(cachedList("live", req.param("category_id")));
    if (action == "get_vod_streams") return jsonAnswer(cachedList("vod", req.param("category_id")));
    if (action == "get_series") return jsonAnswer(cachedList("series", req.param("category_id")));
    if (action == "get_vod_info") return jsonAnswer(vodInfoJson(toInt(req.param("vod_id"))));
    if (action == "get_series_info") return jsonAnswer(seriesInfoJson(toInt(req.param("series_id"))));
    if (action == "get_short_epg") {
        // Without a limit, four programmes are sent. An explicit 0 is kept and gives an empty
        // listing.
        const std::string limit = req.param("limit");
        return jsonAnswer(shortEpgJson(toInt(req.param("stream_id")), limit.empty() ? 4 : toInt(limit), false));
    }
    if (action == "get_simple_data_table")
        return jsonAnswer(shortEpgJson(toInt(req.param("stream_id")), m_catalogue.programmesPerChannel, true));
    // Real panels answer an unknown action with an empty list.
    return jsonAnswer("[]");
}

// The path is kind/user/pass/rest, and the checks run in that order: too few parts 404, wrong
// login 401, inactive account 403, no media made 404. The stream number isn't looked up; different
// ids share the same media.
FakeResponse FakeXtreamPanel::stream(const std::string& kind, const RecordedRequest& req) {
    std::lock_guard lock(m_mutex);
    const auto parts = split(req.path); // kind, user, pass, ...
    if (parts.size() < 4) return FakeResponse::text("", 404);
    if (!loginMatches(parts[1], parts[2])) return FakeResponse::text("", 401);
    if (!accountActive()) return FakeResponse::text("", 403);
    if (m_tsPath.empty()) return FakeResponse::text("", 404);
    const std::string& last = parts.back();
    FakeResponse r;
    // ".m3u8" has five characters, so the size check asks for a name in front of it. Exactly four
    // parts means the master playlist; deeper paths belong to the next branch.
    if (kind == "live" && last.size() > 5 && last.ends_with(".m3u8") && parts.size() == 4) {
        r.body = readFile(QString::fromStdString(m_hlsDir + "/master.m3u8"));
        r.contentType = panelContentType(last);
    } else if (kind == "live" && parts.size() > 4) {
        // Variant playlists and segments named relative to the master.
        std::string rest;
        // Puts back together what follows the login: /live/user/pass/v0/seg1.ts gives
        // "v0/seg1.ts", read below m_hlsDir.
        for (size_t i = 3; i < parts.size(); ++i) rest += (rest.empty() ? "" : "/") + parts[i];
        // Keeps the joined path inside the HLS directory. A file name with two dots in a row is
        // refused as well.
        if (rest.find("..") != std::string::npos) return FakeResponse::text("", 404);
        r.body = readFile(QString::fromStdString(m_hlsDir + "/" + rest));
        r.contentType = panelContentType(rest);
        if (r.body.empty()) return FakeResponse::text("", 404);
    } else {
        r.body = readFile(QString::fromStdString(m_tsPath));
        r.contentType = panelContentType(last.ends_with(".ts") ? last : std::string(".ts"));
        // Films, episodes and catch-up take the type from the requested name, so "7.mkv" is
        // announced as video/x-matroska although the body is the shared transport stream.
        if (kind != "live") r.contentType = panelContentType(last);
    }
    return r;
}

std::string FakeXtreamPanel::accountJson() const {
    // Read once, so timestamp_now and time_now name the same second.
    const long long now = epochNow();
    std::string s =
        "{\"user_info\":{\"username\":" + quote(m_username) + ",\"password\":" + quote(m_password) +
        ",\"message\":\"\",\"auth\":" + m_authJson + ",\"status\":" + quote(m_status) +
        ",\"exp_date\":" + m_expiryJson + ",\"is_trial\":\"0\",\"active_cons\":\"0\",\"created_at\":\"" +
        std::to_string(kAdded) + "\",\"max_connections\":" + m_maxConnectionsJson +
        ",\"allowed_output_formats\":[\"m3u8\",\"ts\"]},\"server_info\":{\"url\":\"127.0.0.1\",\"port\":\"" +
        std::to_string(m_server->port()) +
        "\",\"https_port\":\"\",\"server_protocol\":\"http\",\"rtmp_port\":\"\",\"timezone\":\"UTC\","
        "\"timestamp_now\":" +
        std::to_string(now) + ",\"time_now\":\"" + guideTime(now, false) + "\"}}";
    return s;
}

// Any kind other than "live" or "vod" is taken as series. Ids and names count differently: the
// first film category has id "101" but is named "vod category 1", the name that m3u() also writes
// as group-title.
std::string FakeXtreamPanel::categoriesJson(const std::string& kind) const {
    const int n = kind == "live"  ? m_catalogue.liveCategories
                  : kind == "vod" ? m_catalogue.vodCategories
                                  : m_catalogue.seriesCategories;
    std::string s = "[";
    for (int i = 0; i < n; ++i) {
        const std::string id = kind == "live"  ? liveCategoryId(i)
                               : kind == "vod" ? vodCategoryId(i)
                                               : seriesCategoryId(i);
        if (i) s += ',';
        s += "{\"category_id\":\"" + id + "\",\"category_name\":\"" + kind + " category " + std::to_string(i + 1) +
             "\",\"parent_id\":0}";
    }
    return s + "]";
}

void FakeXtreamPanel::setCatalogue(PanelCatalogue catalogue) {
    std::lock_guard lock(m_mutex);
    m_catalogue = catalogue;
    // Cached lists come from the old catalogue and would go on being served otherwise.
    m_listCache.clear();
}

// Const, yet it writes to the mutable m_listCache, so the caller must hold m_mutex. The result is
// a copy, and a fault that replaces the body leaves the cached text untouched.
std::string FakeXtreamPanel::cachedList(const std::string& key, const std::string& categoryId) const {
    const std::string cacheKey = key + "|" + categoryId;
    auto it = m_listCache.find(cacheKey);
    if (it != m_listCache.end()) return it->second;
    std::string body = key == "live"  ? liveStreamsJson(categoryId)
                       : key == "vod" ? vodStreamsJson(categoryId)
                                      : seriesJson(categoryId);
    // Only unfiltered lists are worth keeping; filtered ones are small.
    if (categoryId.empty()) m_listCache.emplace(cacheKey, body);
    return body;
}

// Categories are dealt out in turn: with four of them, channel 6 has index 5 and lands in category
// "2". A category id that matches nothing gives "[]".
std::string FakeXtreamPanel::liveStreamsJson(const std::string& categoryId) const {
    const std::string host = m_server->baseUrl();
    std::string s;
    // A rough size per entry that spares repeated regrowth: 60,000 channels reserve about 20 MB at
    // once. It is no limit, as the string still grows if entries are longer.
    s.reserve(size_t(m_catalogue.channels) * 330 + 2);
    s += '[';
    bool first = true;
    char buf[768];
    for (int i = 0; i < m_catalogue.channels; ++i) {
        // max(1, ...) avoids a division by zero when the catalogue has no categories; the items
        // then all carry the first category id.
        const std::string cat = liveCategoryId(i % std::max(1, m_catalogue.liveCategories));
        if (!categoryId.empty() && cat != categoryId) continue;
        const int id = i + 1;
        // snprintf cuts off what doesn't fit, which would break the JSON, so enlarge `buf` when
        // adding fields. Every 50th channel is marked adult and every third has a three-day
        // archive, a rule shortEpgJson() repeats for has_archive.
        std::snprintf(buf, sizeof buf,
                      "%s{\"num\":%d,\"name\":\"Channel %d\",\"stream_type\":\"live\",\"stream_id\":%d,"
                      "\"stream_icon\":\"%s/logos/%d.png\",\"epg_channel_id\":\"ch%d.fake\",\"added\":\"%lld\","
                      "\"is_adult\":\"%d\",\"category_id\":\"%s\",\"custom_sid\":\"\",\"tv_archive\":%d,"
                      "\"direct_source\":\"\",\"tv_archive_duration\":%d}",
                      first ? "" : ",", id, id, id, host.c_str(), id, id, kAdded + id, id % 50 == 0 ? 1 : 0,
                      cat.c_str(), id % 3 == 0 ? 1 : 0, id % 3 == 0 ? 3 : 0);
        s += buf;
        // Cleared only after an entry is written. Testing the index instead would put a comma in
        // front of the first match when a filter skips earlier items.
        first = false;
    }
    s += ']';
    return s;
}

std::string FakeXtreamPanel::vodStreamsJson(const std::string& categoryId) const {
    const std::string host = m_server->baseUrl();
    std::string s;
    s.reserve(size_t(m_catalogue.films) * 360 + 2);
    s += '[';
    bool first = true;
    char buf[768];
    for (int i = 0; i < m_catalogue.films; ++i) {
        const std::string cat = vodCategoryId(i % std::max(1, m_catalogue.vodCategories));
        if (!categoryId.empty() && cat != categoryId) continue;
        const int id = i + 1;
        // For film 17: year 1987, rating "7.3" as a string, rating_5based 3.8 as a bare number,
        // tmdb "1017" and, as the id is odd, "mp4". vodInfoJson() and m3u() must keep the same
        // rule for the extension.
        std::snprintf(buf, sizeof buf,
                      "%s{\"num\":%d,\"name\":\"Film %d (%d)\",\"stream_type\":\"movie\",\"stream_id\":%d,"
                      "\"stream_icon\":\"%s/posters/%d.jpg\",\"rating\":\"%d.%d\",\"rating_5based\":%d.%d,"
                      "\"added\":\"%lld\",\"category_id\":\"%s\",\"container_extension\":\"%s\",\"custom_sid\":\"\","
                      "\"direct_source\":\"\",\"tmdb\":\"%d\",\"trailer\":\"\"}",
                      first ? "" : ",", id, id, 1970 + id % 55, id, host.c_str(), id, id % 10, id % 7, (id % 10) / 2,
                      id % 9, kAdded + id, cat.c_str(), id % 2 ? "mp4" : "mkv", 1000 + id);
        s += buf;
        first = false;
    }
    s += ']';
    return s;
}

std::string FakeXtreamPanel::seriesJson(const std::string& categoryId) const {
    const std::string host = m_server->baseUrl();
    std::string s = "[";
    bool first = true;
    // Larger than in the other lists because an entry also has the plot, the cast and two picture
    // addresses.
    char buf[1024];
    for (int i = 0; i < m_catalogue.series; ++i) {
        const std::string cat = seriesCategoryId(i % std::max(1, m_catalogue.seriesCategories));
        if (!categoryId.empty() && cat != categoryId) continue;
        const int id = i + 1;
        // Series 4 of the default catalogue gets category "201", genre "Thriller", release year
        // 1994, rating "4" and rating_5based 2.
        std::snprintf(buf, sizeof buf,
                      "%s{\"num\":%d,\"name\":\"Series %d\",\"series_id\":%d,\"cover\":\"%s/covers/%d.jpg\","
                      "\"plot\":\"The story of series %d.\",\"cast\":\"Actor A, Actor B\",\"director\":\"Director %d\","
                      "\"genre\":\"%s\",\"releaseDate\":\"%d-01-01\",\"last_modified\":\"%lld\",\"rating\":\"%d\","
                      "\"rating_5based\":%d,\"backdrop_path\":[\"%s/backdrops/%d.jpg\"],\"youtube_trailer\":\"\","
                      "\"episode_run_time\":\"45\",\"category_id\":\"%s\"}",
                      first ? "" : ",", id, id, id, host.c_str(), id, id, id, kGenres[id % 5], 1990 + id % 35,
                      kAdded + id, id % 10, (id % 10) / 2, host.c_str(), id, cat.c_str());
        s += buf;
        first = false;
    }
    return s + "]";
}

std::string FakeXtreamPanel::vodInfoJson(int vodId) const {
    if (vodId < 1 || vodId > m_catalogue.films) return "[]"; // panels answer an unknown id with an empty list
    const std::string host = m_server->baseUrl();
    const std::string id = std::to_string(vodId);
    // Subtracting 1 turns the id back into the list's index, so the film shows the same category
    // here as in vodStreamsJson().
    const std::string cat = vodCategoryId((vodId - 1) % std::max(1, m_catalogue.vodCategories));
    return "{\"info\":{\"movie_image\":\"" + host + "/posters/" + id + ".jpg\",\"tmdb_id\":\"" +
           std::to_string(1000 + vodId) + "\",\"name\":\"Film " + id + "\",\"plot\":\"What happens in film " + id +
           ".\",\"cast\":\"Actor A, Actor B\",\"director\":\"Director " + id + "\",\"genre\":\"" + kGenres[vodId % 5] +
           "\",\"releasedate\":\"2001-01-01\",\"duration_secs\":5400,\"duration\":\"01:30:00\",\"rating\":\"6.5\","
           "\"backdrop_path\":[\"" +
           host + "/backdrops/" + id + ".jpg\"],\"youtube_trailer\":\"trailer" + id +
           "\"},\"movie_data\":{\"stream_id\":" + id + ",\"name\":\"Film " + id + "\",\"added\":\"" +
           std::to_string(kAdded + vodId) + "\",\"category_id\":\"" + cat + "\",\"container_extension\":\"" +
           (vodId % 2 ? "mp4" : "mkv") + "\"}}";
}

// Seasons form an array while episodes form an object keyed by season number, so both texts are
// built side by side in one loop and joined at the end.
std::string FakeXtreamPanel::seriesInfoJson(int seriesId) const {
    if (seriesId < 1 || seriesId > m_catalogue.series) return "[]";
    const std::string host = m_server->baseUrl();
    const std::string id = std::to_string(seriesId);
    const std::string cat = seriesCategoryId((seriesId - 1) % std::max(1, m_catalogue.seriesCategories));
    std::string seasons = "[";
    std::string episodes = "{";
    for (int season = 1; season <= m_catalogue.seasonsPerSeries; ++season) {
        const std::string sn = std::to_string(season);
        if (season > 1) {
            seasons += ',';
            episodes += ',';
        }
        seasons += "{\"season_number\":" + sn + ",\"name\":\"Season " + sn +
                   "\",\"episode_count\":" + std::to_string(m_catalogue.episodesPerSeason) + "}";
        episodes += "\"" + sn + "\":[";
        for (int e = 1; e <= m_catalogue.episodesPerSeason; ++e) {
            const std::string en = std::to_string(e);
            // Series 2, season 1, episode 3 becomes 20103. Ids stay unique as long as a series has
            // fewer than 100 seasons and a season fewer than 100 episodes.
            const std::string epId = std::to_string(seriesId * 10000 + season * 100 + e);
            if (e > 1) episodes += ',';
            episodes += "{\"id\":\"" + epId + "\",\"episode_num\":" + en + ",\"title\":\"Series " + id + " S" + sn +
                        "E" + en +
                        "\",\"container_extension\":\"mkv\",\"info\":{\"duration_secs\":2700,\"duration\":\"00:45:00\","
                        "\"plot\":\"Episode " +
                        en + " of season " + sn + ".\",\"movie_image\":\"" + host + "/stills/" + epId +
                        ".jpg\",\"bitrate\":1200},\"season\":" + sn + ",\"added\":\"" +
                        std::to_string(kAdded + seriesId) + "\"}";
        }
        episodes += "]";
    }
    seasons += "]";
    episodes += "}";
    return "{\"seasons\":" + seasons + ",\"info\":{\"name\":\"Series " + id + "\",\"cover\":\"" + host + "/covers/" +
           id + ".jpg\",\"plot\":\"The story of series " + id +
           ".\",\"cast\":\"Actor A, Actor B\",\"director\":\"Director " + id + "\",\"genre\":\"" +
           kGenres[seriesId % 5] + "\",\"releaseDate\":\"2010-01-01\",\"last_modified\":\"" +
           std::to_string(kAdded + seriesId) + "\",\"rating\":\"7\",\"backdrop_path\":[\"" + host + "/backdrops/" + id +
           ".jpg\"],\"youtube_trailer\":\"\",\"category_id\":\"" + cat + "\"},\"episodes\":" + episodes + "}";
}

std::string FakeXtreamPanel::shortEpgJson(int streamId, int limit, bool fullTable) const {
    if (streamId < 1 || streamId > m_catalogue.channels) return "{\"epg_listings\":[]}";
    const long long now = epochNow();
    // Rounds down to the full hour and goes back one more: at 12:26:40 the first programme starts
    // at 11:00 and the second, from 12:00 to 13:00, is on air. xmltv() uses the same sum so that
    // both guides agree.
    const long long firstStart = (now / 3600 - 1) * 3600;
    // A limit above the catalogue's number is cut down to it; zero or less leaves the listing
    // empty.
    const int count = std::min(limit, m_catalogue.programmesPerChannel);
    std::string s = "{\"epg_listings\":[";
    for (int i = 0; i < count; ++i) {
        const long long start = firstStart + i * 3600LL;
        const long long stop = start + 3600;
        const std::string title = "Programme " + std::to_string(i + 1) + " on channel " + std::to_string(streamId);
        if (i) s += ',';
        // Title and description are sent in Base64, unlike in xmltv(). The id leaves room for 100
        // programmes per channel before it runs into the next channel's numbers.
        s += "{\"id\":\"" + std::to_string(streamId * 100 + i) + "\",\"epg_id\":\"" + std::to_string(streamId) +
             "\",\"title\":\"" + b64(title) + "\",\"lang\":\"en\",\"start\":\"" + guideTime(start, false) +
             "\",\"end\":\"" + guideTime(stop, false) + "\",\"description\":\"" + b64("About " + title + ".") +
             "\",\"channel_id\":\"ch" + std::to_string(streamId) + ".fake\",\"start_timestamp\":\"" +
             std::to_string(start) + "\",\"stop_timestamp\":\"" + std::to_string(stop) + "\"";
        // The start counts as on air and the stop doesn't, so at a full hour only one programme is
        // now_playing. The archive flag is set for programmes already begun, on every third
        // channel.
        if (fullTable)
            s += std::string(",\"now_playing\":") + (start <= now && now < stop ? "1" : "0") +
                 ",\"has_archive\":" + (start < now && streamId % 3 == 0 ? "1" : "0");
        s += "}";
    }
    return s + "]}";
}

// Lists channels first, then films; series are left out. tvg-id repeats the channel ids used in
// xmltv(), and the addresses carry the current login in the form stream() takes apart.
std::string FakeXtreamPanel::m3u() const {
    const std::string host = m_server->baseUrl();
    std::string s = "#EXTM3U\n";
    for (int i = 0; i < m_catalogue.channels; ++i) {
        const int id = i + 1;
        const std::string n = std::to_string(id);
        s += "#EXTINF:-1 tvg-id=\"ch" + n + ".fake\" tvg-name=\"Channel " + n + "\" tvg-logo=\"" + host + "/logos/" +
             n + ".png\" group-title=\"live category " +
             std::to_string(i % std::max(1, m_catalogue.liveCategories) + 1) + "\",Channel " + n + "\n" + host +
             "/live/" + m_username + "/" + m_password + "/" + n + ".ts\n";
    }
    for (int i = 0; i < m_catalogue.films; ++i) {
        const int id = i + 1;
        const std::string n = std::to_string(id);
        s += "#EXTINF:-1 tvg-id=\"\" tvg-name=\"Film " + n + "\" tvg-logo=\"" + host + "/posters/" + n +
             ".jpg\" group-title=\"vod category " + std::to_string(i % std::max(1, m_catalogue.vodCategories) + 1) +
             "\",Film " + n + "\n" + host + "/movie/" + m_username + "/" + m_password + "/" + n +
             (id % 2 ? ".mp4" : ".mkv") + "\n";
    }
    return s;
}

// Writes the channels before the programmes that refer to them. The texts are put in without XML
// escaping, which works because they consist of fixed words and numbers only.
std::string FakeXtreamPanel::xmltv() const {
    const long long now = epochNow();
    const long long firstStart = (now / 3600 - 1) * 3600;
    std::string s = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<tv generator-info-name=\"fake panel\">\n";
    for (int i = 0; i < m_catalogue.channels; ++i) {
        const std::string n = std::to_string(i + 1);
        s += "  <channel id=\"ch" + n + ".fake\"><display-name>Channel " + n + "</display-name></channel>\n";
    }
    for (int i = 0; i < m_catalogue.channels; ++i) {
        const std::string n = std::to_string(i + 1);
        for (int p = 0; p < m_catalogue.programmesPerChannel; ++p) {
            const long long start = firstStart + p * 3600LL;
            s += "  <programme start=\"" + guideTime(start, true) + "\" stop=\"" + guideTime(start + 3600, true) +
                 "\" channel=\"ch" + n + ".fake\"><title lang=\"en\">Programme " + std::to_string(p + 1) +
                 " on channel " + n + "</title><desc lang=\"en\">About programme " + std::to_string(p + 1) +
                 ".</desc></programme>\n";
        }
    }
    return s + "</tv>\n";
}

} // namespace tarvo::test
