#pragma once

#include "support/FakeHttpServer.h"

#include <QString>

#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace tarvo::test {

// Size and shape of the fake provider's catalogue. Items are made on demand from their index,
// so even the largest catalogue costs nothing until a list is asked for.
struct PanelCatalogue {
    int liveCategories{4};
    int vodCategories{4};
    int seriesCategories{3};
    int channels{12}; // up to 60,000
    int films{16};    // up to 150,000
    int series{6};
    int seasonsPerSeries{2};
    int episodesPerSeason{3};
    int programmesPerChannel{6}; // in the guides, one hour each, the first starting an hour ago
};

// One scripted fault on a route. `times` is how many requests it applies to (-1: all).
struct PanelFault {
    int status{200};
    std::string body; // replaces the normal answer when set (or when emptyBody)
    bool emptyBody{false};
    std::string contentType;                                  // replaces the normal content type when set
    std::vector<std::pair<std::string, std::string>> headers; // e.g. {"Retry-After", "3600"}
    int delayBeforeHeadersMs{0};                              // real time before the status line
    // Time of tarvo::Clock before the status line, counted from the request's arrival: under a
    // fake clock the answer goes once the test has moved the clock on that far.
    int clockDelayMs{0};
    long long dropAfterBytes{-1}; // close after this many body bytes
    // The body in pieces of this many bytes with a pause of real time between them (0: at once).
    int chunkSize{0};
    int chunkDelayMs{0};
    bool chunked{false};     // Transfer-Encoding: chunked instead of a Content-Length
    long long fillBytes{-1}; // a body of this many bytes, made while it is sent (see FakeResponse)
    int times{-1};

    static PanelFault httpStatus(int code, int times = -1);
    static PanelFault tooManyRequests(const std::string& retryAfter, int times = -1);
    static PanelFault slowFirstByte(int delayMs, int times = -1);
    static PanelFault slowOnClock(int delayMs, int times = -1);
    static PanelFault dropped(long long afterBytes = 10, int times = -1);
    static PanelFault empty(int times = -1);
    static PanelFault withBody(std::string body, int times = -1);
    // Takes the request and never answers (until the panel goes, or 30 s of real time).
    static PanelFault stall(int times = -1);
    // Sends the status line at once, then the answer a byte at a time, `pauseMs` of real time apart.
    static PanelFault drip(int pauseMs, int times = -1);
    // A 200 answer of `bytes` bytes, with its length announced or sent chunked without one.
    static PanelFault huge(long long bytes, bool announced, int times = -1);
};

// One request the panel saw.
struct PanelHit {
    std::string route; // an action name, "account", "get.php", "xmltv.php", "live", "movie", "series", "timeshift"
    std::string path;
    std::map<std::string, std::string> params;
    long long monotonicMs; // tarvo::Clock's monotonic time when it arrived (a fake clock in tests)
};

// A loopback Xtream Codes panel: player_api.php with every action, get.php, xmltv.php and the
// stream paths, with scripted faults per route and a record of what was asked.
class FakeXtreamPanel {
public:
    explicit FakeXtreamPanel(PanelCatalogue catalogue = {}, FakeHttpServer::Options options = {});
    ~FakeXtreamPanel();
    FakeXtreamPanel(const FakeXtreamPanel&) = delete;
    FakeXtreamPanel& operator=(const FakeXtreamPanel&) = delete;

    // "http://127.0.0.1:PORT"
    [[nodiscard]] QString base() const;
    [[nodiscard]] QString username() const { return QString::fromStdString(m_username); }
    [[nodiscard]] QString password() const { return QString::fromStdString(m_password); }
    [[nodiscard]] FakeHttpServer& server() { return *m_server; }
    [[nodiscard]] const PanelCatalogue& catalogue() const { return m_catalogue; }
    // A catalogue of another shape, before the first list is asked for.
    void setCatalogue(PanelCatalogue catalogue);

    void setCredentials(std::string username, std::string password);
    // The account's "status" ("Active", "Expired", "Banned", "Disabled", ...).
    void setAccountStatus(std::string status);
    // The raw JSON of "auth" inside "user_info" (e.g. "1", "\"1\"", "0").
    void setAuthJson(std::string json);
    void setMaxConnectionsJson(std::string json);
    void setExpiryJson(std::string json);

    // Adds a fault to a route: an action name ("account" for the bare login), "get.php",
    // "xmltv.php", "live", "movie", "series", "timeshift", or "*" for every route. Faults of a
    // route apply in the order added; one whose `times` ran out is dropped.
    void addFault(const std::string& route, PanelFault fault);
    void clearFaults();

    // Makes small ffmpeg media and serves it on the stream paths (call on the main thread); the
    // progressive stream lasts `seconds`.
    void enableMedia(int seconds = 6);

    [[nodiscard]] int hits(const std::string& route) const;
    [[nodiscard]] int totalHits() const;
    [[nodiscard]] std::vector<PanelHit> hitLog() const;
    // The most requests the panel was handling at the same moment.
    [[nodiscard]] int maxConcurrent() const;
    void resetCounts();

    // The answers as the panel sends them (for tests that check readers against them).
    [[nodiscard]] std::string accountJson() const;
    [[nodiscard]] std::string categoriesJson(const std::string& kind) const; // "live", "vod", "series"
    [[nodiscard]] std::string liveStreamsJson(const std::string& categoryId = {}) const;
    [[nodiscard]] std::string vodStreamsJson(const std::string& categoryId = {}) const;
    [[nodiscard]] std::string seriesJson(const std::string& categoryId = {}) const;
    [[nodiscard]] std::string vodInfoJson(int vodId) const;
    [[nodiscard]] std::string seriesInfoJson(int seriesId) const;
    [[nodiscard]] std::string shortEpgJson(int streamId, int limit, bool fullTable) const;
    [[nodiscard]] std::string m3u() const;
    [[nodiscard]] std::string xmltv() const;

    // Category ids the panel gives each kind: live "1"…, films "101"…, series "201"….
    [[nodiscard]] static std::string liveCategoryId(int index) { return std::to_string(index + 1); }
    [[nodiscard]] static std::string vodCategoryId(int index) { return std::to_string(101 + index); }
    [[nodiscard]] static std::string seriesCategoryId(int index) { return std::to_string(201 + index); }

private:
    FakeResponse handle(const std::string& route, const RecordedRequest& req);
    FakeResponse playerApi(const RecordedRequest& req);
    FakeResponse stream(const std::string& kind, const RecordedRequest& req);
    std::optional<PanelFault> takeFault(const std::string& route);
    [[nodiscard]] bool loginMatches(const std::string& user, const std::string& pass) const;
    [[nodiscard]] bool accountActive() const;
    [[nodiscard]] long long epochNow() const;
    [[nodiscard]] std::string cachedList(const std::string& key, const std::string& categoryId) const;

    PanelCatalogue m_catalogue;
    std::unique_ptr<FakeHttpServer> m_server;
    std::string m_username{"user"};
    std::string m_password{"pass"};
    std::string m_status{"Active"};
    std::string m_authJson{"1"};
    std::string m_maxConnectionsJson{"\"2\""};
    std::string m_expiryJson{"\"1893456000\""};

    mutable std::mutex m_mutex;
    std::map<std::string, std::deque<PanelFault>> m_faults;
    std::map<std::string, int> m_hits;
    std::vector<PanelHit> m_log;
    int m_concurrent{0};
    int m_maxConcurrent{0};
    mutable std::map<std::string, std::string> m_listCache;
    std::string m_tsPath;
    std::string m_hlsDir;
};

} // namespace tarvo::test
