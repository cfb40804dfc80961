/*
 * Plays the feed endpoints from a map of scripted answers keyed by path and query. The serve
 * functions build JSON text and store it there, while collection pages are made on request from
 * the totals that serveHub records. One catch-all route leads to answer(), which tries the exact
 * path and query, then a collection page, then the bare path, then 404. The map, the totals and
 * the thumbnail base are shared with the server's threads under a mutex that is not recursive, so
 * code holding it must not call serve().
 */
#include "fakes/FakeFeedService.h"

#include <algorithm>
#include <string>

namespace tarvo::test {

namespace {

// Escapes quotes and backslashes only, so the text must hold no control characters such as a
// newline.
std::string quoted(const std::string& text) {
    std::string out = "\"";
    for (const char c : text) {
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    return out + '"';
}

// Garbage replaces the body alone: the status, content type and delay still come from the answer.
FakeResponse asResponse(const FeedAnswer& a) {
    FakeResponse r;
    r.status = a.status;
    r.contentType = a.contentType;
    r.body = a.garbage ? std::string("\x01<not a feed>{[") : a.body;
    // A hang is a delay longer than any client waits; stopping the server ends it.
    r.delayBeforeHeadersMs = a.hang ? 3'600'000 : a.delayMs;
    return r;
}

// The fields follow from the index, so an item looks the same in a category answer and in a page.
// Index 0 is "Video 1" lasting 60, index 89 lasts 5400, and index 90 starts again at 60.
std::string hubItemJson(int collection, int index, const std::string& thumbBase) {
    const std::string thumb = thumbBase.empty()
                                  ? std::string()
                                  : R"(,"thumb":")" + thumbBase + "/p/" + std::to_string(index % 100) + R"(.png")";
    return R"({"id":")" + FakeFeedService::videoId(collection, index) + R"(","title":"Video )" +
           std::to_string(index + 1) + R"(","duration":)" + std::to_string(60 * (index % 90 + 1)) + thumb + "}";
}

} // namespace

FakeFeedService::FakeFeedService() {
    m_server.routePrefix("/", [this](const RecordedRequest& request) { return answer(request); });
}

std::string FakeFeedService::videoId(int collection, int index) {
    // Collection 1, index 25 gives "v1x25" and six underscores. The resize would also cut a longer
    // id, so ids stay distinct only while both numbers together have at most nine digits.
    std::string id = "v" + std::to_string(collection) + "x" + std::to_string(index);
    id.resize(11, '_');
    return id;
}

void FakeFeedService::serve(const std::string& pathAndQuery, FeedAnswer answer) {
    std::lock_guard lock(m_mutex);
    m_answers[pathAndQuery] = std::move(answer);
}

int FakeFeedService::requestsWith(const std::string& key, const std::string& value) const {
    const auto all = m_server.requests();
    return int(std::count_if(all.begin(), all.end(), [&](const RecordedRequest& r) { return r.param(key) == value; }));
}

// Call setThumbBase first: the items inside the category answers are built here, once, whereas
// later pages read the base at each request.
void FakeFeedService::serveHub(const std::vector<FakeHubCategory>& categories, std::string categoriesJson,
                               std::string featuredJson) {
    serve("/api/hub.php?categories=1", FeedAnswer::json(std::move(categoriesJson)));
    serve("/api/hub.php", FeedAnswer::json(std::move(featuredJson)));
    for (const auto& category : categories) {
        std::string collections;
        for (const auto& c : category.collections) {
            {
                // The inner scope releases the mutex before serve() below locks it again; holding
                // it across that call would deadlock.
                std::lock_guard lock(m_mutex);
                m_collectionTotals[c.id] = c.total;
            }
            std::string items;
            // A total below firstItems ends the list early: 14 videos with the default of 20 give
            // 14 items.
            for (int i = 0; i < std::min(c.firstItems, c.total); ++i)
                items += (i ? "," : "") + hubItemJson(c.id, i, m_thumbBase);
            if (!collections.empty()) collections += ',';
            collections += R"({"id":)" + std::to_string(c.id) + R"(,"title":)" + quoted(c.title) + R"(,"count":)" +
                           std::to_string(c.count < 0 ? c.total : c.count) + R"(,"items":[)" + items + "]}";
        }
        serve("/api/hub.php?category=" + category.slug,
              FeedAnswer::json(R"({"categories":[{"slug":)" + quoted(category.slug) + R"(,"collections":[)" +
                               collections + "]}]}"));
    }
}

void FakeFeedService::serveDemoHub(int bigTotal) {
    std::vector<FakeHubCategory> categories;
    // Id 1 is kept for the big comedy collection, so the others are numbered from 2.
    int next = 2;
    for (const char* slug :
         {"live_cams", "game_shows", "comedy", "documentaries", "crime", "ufo", "free_movies", "kids"}) {
        FakeHubCategory category{.slug = slug, .collections = {}};
        if (std::string(slug) == "comedy")
            category.collections.push_back({.id = 1, .title = "Stand-up Nights", .total = bigTotal});
        // Braced initialisers run in order, so the total sees next already raised: the collection
        // with id 2 holds 12 + 3 = 15 videos.
        for (const char* title : {"Classics", "New This Week", "Fan Favourites"})
            category.collections.push_back({.id = next++, .title = title, .total = 12 + next});
        categories.push_back(std::move(category));
    }
    // "news" and "sports" are listed without collections of their own, so a request for either
    // category falls back to the featured answer stored under the bare path. One featured entry
    // names a category that is not in the list.
    serveHub(
        categories,
        R"({"categories":[)"
        R"({"slug":"live_cams","videos":420},{"slug":"news","videos":1200},{"slug":"sports","videos":880},)"
        R"({"slug":"game_shows","videos":12345},)"
        R"({"slug":"comedy","videos":1000,"group":"Entertainment"},)"
        R"({"slug":"documentaries","videos":640,"group":"Discover"},)"
        R"({"slug":"crime","videos":310,"group":"Discover"},{"slug":"ufo","videos":150,"group":"Discover"},)"
        R"({"slug":"kids","title":"Kids","blurb":"Cartoons and songs","icon":"child_care","tint":"#22D3EE",)"
        R"("videos":75,"group":"Family & Community"},)"
        R"({"slug":"free_movies","title":"Free Movies","blurb":"Full films, free","icon":"movie","tint":"F97316",)"
        R"("videos":230,"group":"Entertainment"}]})",
        R"({"featured":[{"id":1,"category":"comedy","title":"Laugh Factory"},)"
        R"({"id":2,"category":"nowhere","title":"Quiz Channel"},{"id":3,"category":"news","title":"World News"}]})");
}

std::string FakeFeedService::camId(int city, int index) {
    std::string id = "c" + std::to_string(city) + "x" + std::to_string(index);
    id.resize(11, '-');
    return id;
}

void FakeFeedService::serveCams(const std::vector<FakeCamCity>& cities) {
    std::string base;
    {
        // Copied under a short lock, because serve() takes the same mutex further down.
        std::lock_guard lock(m_mutex);
        base = m_thumbBase;
    }
    if (base.empty()) base = m_server.baseUrl();
    std::string list;
    // Runs on across the cities instead of restarting, so the thirteenth camera overall is the
    // first to reuse picture 0.
    int picture = 0;
    for (std::size_t c = 0; c < cities.size(); ++c) {
        const FakeCamCity& city = cities[c];
        if (!list.empty()) list += ',';
        list += R"({"id":)" + quoted(city.id) + R"(,"name":)" + quoted(city.name) + "}";
        std::string cams;
        const auto add = [&](const std::string& fields) {
            if (!cams.empty()) cams += ',';
            cams += R"({"image":")" + base + "/cam/" + std::to_string(picture++ % 12) + R"(.jpg",)" + fields + "}";
        };
        // Each turn adds at most one still and one live camera. With 25 live and 6 stills, the
        // first 12 entries alternate and the last 19 are live.
        for (int i = 0, s = 0; i < city.live || s < city.stills;) {
            if (s < city.stills) {
                add(R"("name":"Still )" + std::to_string(s + 1) + R"(")");
                ++s;
            }
            if (i < city.live) {
                add(R"("id":")" + camId(int(c), i) + R"(","name":"Live )" + std::to_string(i + 1) +
                    R"(","kind":"youtube")");
                ++i;
            }
        }
        // A city without a credit leaves the field out instead of sending an empty string.
        const std::string credit = city.credit.empty() ? std::string() : R"(,"credit":)" + quoted(city.credit);
        serve("/api/cams.php?city=" + city.id, FeedAnswer::json(R"({"cams":[)" + cams + "]" + credit + "}"));
    }
    serve("/api/cams.php", FeedAnswer::json(R"({"cities":[)" + list + "]}"));
}

void FakeFeedService::serveDemoCams() {
    serveCams({{.id = "london", .name = "London", .live = 25, .stills = 6, .credit = "Camera feeds: TfL and partners"},
               {.id = "harbours", .name = "Harbours", .live = 4, .stills = 0, .credit = ""},
               {.id = "ski", .name = "Ski slopes", .live = 0, .stills = 5, .credit = "Resort webcams"}});
}

// The caller must hold m_mutex. An unknown collection makes at() throw, which answer() turns into
// a 400. With 50 videos, offset 40 and limit 20 give items 40 to 49; an offset past the end or a
// negative limit gives an empty list.
FakeResponse FakeFeedService::collectionPage(int collection, int offset, int limit) const {
    const int total = m_collectionTotals.at(collection);
    std::string items;
    for (int i = offset; i < std::min(total, offset + std::max(limit, 0)); ++i)
        items += (i > offset ? "," : "") + hubItemJson(collection, i, m_thumbBase);
    return FakeResponse::json(R"({"items":[)" + items + "]}");
}

FakeResponse FakeFeedService::answer(const RecordedRequest& request) {
    std::lock_guard lock(m_mutex);
    const std::string full = request.query.empty() ? request.path : request.path + '?' + request.query;
    // An exact match comes first, so a test can script one particular page over the generated one.
    if (auto it = m_answers.find(full); it != m_answers.end()) return asResponse(it->second);
    // A collection page: a knob set on the path alone (a delay, a failure) still applies to it.
    if (request.path == "/api/hub.php" && !request.param("collection").empty()) {
        // These knobs are stored under the literal key "/api/hub.php?collection", not under the
        // bare path. A status other than 200, a hang or garbage replaces the page; otherwise only
        // the delay is used and the stored body is ignored.
        const auto knobs = m_answers.find("/api/hub.php?collection");
        if (knobs != m_answers.end() && (knobs->second.status != 200 || knobs->second.hang || knobs->second.garbage))
            return asResponse(knobs->second);
        // stoi throws on missing or non-numeric text, so a request lacking offset or limit also
        // gets the 400.
        try {
            FakeResponse page = collectionPage(std::stoi(request.param("collection")),
                                               std::stoi(request.param("offset")), std::stoi(request.param("limit")));
            if (knobs != m_answers.end()) page.delayBeforeHeadersMs = knobs->second.delayMs;
            return page;
        } catch (const std::exception&) {
            return FakeResponse::json("{}", 400);
        }
    }
    // Reached by queries without an answer of their own, but not by collection requests, which
    // have all returned above.
    if (auto it = m_answers.find(request.path); it != m_answers.end()) return asResponse(it->second);
    return FakeResponse::json(R"({"error":"not found"})", 404);
}

} // namespace tarvo::test
