/*
 * Checks the trending titles client against a local fake service, covering the request it sends
 * and the answers it accepts. Each test builds the service on the fake's base URL with its own
 * time limit in milliseconds, sets an answer, then awaits titles(). Whatever goes wrong, the
 * caller sees an empty list and no error.
 */
#include "data/sources/TrendingTitles.h"

#include "fakes/FakeTop10Service.h"
#include "support/Async.h"

#include <gtest/gtest.h>

#include <QNetworkAccessManager>

using namespace tarvo;
using namespace tarvo::test;
using namespace Qt::StringLiterals;

TEST(TrendingTitlesFeed, AsksForThePanelsFilmsAndReadsBothEntryShapes) {
    FakeTop10Service fake;
    QNetworkAccessManager network;
    const TrendingTitlesService service(network, fake.baseUrl(), 3000);
    // Seven entries go in and three come out, in the same order. Titles are trimmed, and blank,
    // missing or numeric ones are dropped without losing their neighbours.
    fake.setEntries(QJsonArray{QJsonObject{{u"title"_s, u"  Oppenheimer (2023) "_s}}, u"Dune: Part Two (2024)"_s,
                               QJsonObject{{u"title"_s, u"   "_s}}, u""_s, QJsonObject{{u"name"_s, u"No title"_s}},
                               QJsonObject{{u"title"_s, 2023}}, u"Wonka (2023)"_s});
    EXPECT_EQ(await(service.titles(u"panel.example.com"_s)),
              (QStringList{u"Oppenheimer (2023)"_s, u"Dune: Part Two (2024)"_s, u"Wonka (2023)"_s}));
    (void)await(service.titles(std::nullopt));

    const auto sent = fake.requests();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].params,
              (std::map<std::string, std::string>{{"type", "movie"}, {"limit", "30"}, {"panel", "panel.example.com"}}));
    EXPECT_EQ(sent[1].params, (std::map<std::string, std::string>{{"type", "movie"}, {"limit", "30"}}))
        << "no panel parameter without a known host";
    for (const RecordedRequest& r : sent) {
        EXPECT_EQ(r.header("user-agent"), "TarvoTVPro/1.0");
        EXPECT_EQ(r.header("authorization"), "");
        EXPECT_EQ(r.header("cookie"), "");
    }
}

TEST(TrendingTitlesFeed, EveryFailureGivesNoTitles) {
    FakeTop10Service fake;
    QNetworkAccessManager network;
    // The 500 ms limit lies well under the 1500 ms delay of the "too slow" case, so that answer
    // comes too late.
    const TrendingTitlesService service(network, fake.baseUrl(), 500);
    // The bodies all carry a film name, so a reader that ignored the status or the shape would
    // return a title and fail the check.
    const std::vector<std::pair<const char*, FakeResponse>> failures{
        {"server error", FakeResponse::json(R"j({"titles":["Wonka (2023)"]})j", 500)},
        {"not found", FakeResponse::json(R"j({"titles":["Wonka (2023)"]})j", 404)},
        {"not JSON", FakeResponse::text("<html>Wonka (2023)</html>")},
        {"a list, not an object", FakeResponse::json(R"j(["Wonka (2023)"])j")},
        {"titles not a list", FakeResponse::json(R"j({"titles":"Wonka (2023)"})j")},
        {"too slow", FakeResponse{.body = R"j({"titles":["Wonka (2023)"]})j", .delayBeforeHeadersMs = 1500}},
    };
    for (const auto& [what, response] : failures) {
        fake.answer(response);
        EXPECT_TRUE(await(service.titles(u"panel.example.com"_s)).isEmpty()) << what;
    }
}
