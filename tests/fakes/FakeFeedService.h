#pragma once

// The free features' feeds on a loopback port: canned JSON or XML per path (and per query, for
// endpoints such as "/api/hub.php" that answer several forms), each with knobs for a delay, a
// status, a hang (no answer at all) and garbage (a body of the wrong shape). It also plays a
// whole Free Hub catalogue (`serveHub`) whose collections page by offset and limit, so a test
// can scroll a collection of any size. Used by the Free Hub and pastime tests, and runnable by
// hand (tools/fake_feeds.cpp) to point the program at it through TARVO_FEED_URL.

#include "support/FakeHttpServer.h"

#include <QString>

#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace tarvo::test {

struct FeedAnswer {
    std::string body;
    std::string contentType{"application/json"};
    int status{200};
    int delayMs{0};
    bool hang{false};    // never answers (until the server stops)
    bool garbage{false}; // answers 200 with a body that is neither JSON nor XML

    static FeedAnswer json(std::string body) { return {.body = std::move(body)}; }
    static FeedAnswer xml(std::string body) { return {.body = std::move(body), .contentType = "application/rss+xml"}; }
    static FeedAnswer failing(int status) { return {.body = "{}", .status = status}; }
};

// A Free Hub catalogue as the fake serves it.
struct FakeHubCollection {
    int id{0};
    std::string title;
    int total{0};       // videos the collection holds; pages are made from the index
    int count{-1};      // "count" in the category answer (-1: the total)
    int firstItems{20}; // items the category answer carries
};
struct FakeHubCategory {
    std::string slug;
    std::vector<FakeHubCollection> collections;
};

// A group of city cameras as the fake serves it: `live` YouTube cameras (ids from camId) and
// `stills` still cameras, a still before each live camera while both last, then the rest.
struct FakeCamCity {
    std::string id;
    std::string name;
    int live{0};
    int stills{0};
    std::string credit;
};

class FakeFeedService {
public:
    FakeFeedService();
    // The server's handler threads read the members below: they stop before those go.
    ~FakeFeedService() { m_server.stop(); }

    // The answer to `pathAndQuery` ("/api/hub.php?categories=1", or a path alone to answer every
    // query of it that has no answer of its own).
    void serve(const std::string& pathAndQuery, FeedAnswer answer);
    // A whole hub: the categories list, each category's collections, the featured channels and
    // every collection's pages (video ids "v" + collection + "x" + index, padded to 11).
    void serveHub(const std::vector<FakeHubCategory>& categories, std::string categoriesJson,
                  std::string featuredJson = R"({"featured":[]})");

    // A hub to look at: the categories with their groups and counts, three collections in most
    // categories (one of `bigTotal` videos in "comedy", collection 1), two featured channels.
    void serveDemoHub(int bigTotal = 1000);

    // The city cameras: "/api/cams.php" lists the groups in order and "?city=<id>" answers each
    // group's cameras, whose pictures are "<base>/cam/<n mod 12>.jpg" (the thumbnail base when set,
    // else this server, which answers 404 unless a test serves them).
    void serveCams(const std::vector<FakeCamCity>& cities);
    // Cameras to look at: London with 25 live cameras among stills, Harbours with 4, Ski slopes
    // with stills only.
    void serveDemoCams();
    // The YouTube id of live camera `index` of the `city`-th group: always 11 characters.
    [[nodiscard]] static std::string camId(int city, int index);

    // Items made by serveHub carry a thumbnail "<base>/p/<index mod 100>.png" (none until set).
    void setThumbBase(std::string base) {
        std::lock_guard lock(m_mutex);
        m_thumbBase = std::move(base);
    }

    [[nodiscard]] QString baseUrl() const { return QString::fromStdString(m_server.baseUrl()); }
    // Requests that reached a path, and those whose query held key=value.
    [[nodiscard]] int requests(const std::string& path) const { return m_server.hits(path); }
    [[nodiscard]] int requestsWith(const std::string& key, const std::string& value) const;
    [[nodiscard]] std::vector<RecordedRequest> recorded() const { return m_server.requests(); }
    void resetCounts() { m_server.resetCounts(); }
    void stop() { m_server.stop(); }

    // The id of item `index` of a collection, as serveHub makes it: always 11 characters.
    [[nodiscard]] static std::string videoId(int collection, int index);

private:
    FakeResponse answer(const RecordedRequest& request);
    FakeResponse collectionPage(int collection, int offset, int limit) const;

    FakeHttpServer m_server;
    mutable std::mutex m_mutex;
    std::map<std::string, FeedAnswer> m_answers;
    std::map<int, int> m_collectionTotals;
    std::string m_thumbBase;
};

} // namespace tarvo::test
