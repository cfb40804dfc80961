/*
 * Checks how PosterService turns a title and a film-or-series flag into a poster address, with a
 * fake service answering the requests. The fixture's helper builds a service on the fake's address
 * and waits for the result, so a test sets up the fake, asks, and then looks at what the fake
 * recorded. The last test bypasses the helper because it must move a fake clock while the question
 * is still open.
 */
#include "data/sources/PosterService.h"

#include "fakes/FakePosterService.h"
#include "support/Async.h"
#include "support/FakeClock.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QNetworkAccessManager>

using namespace tarvo;
using namespace tarvo::test;
using namespace Qt::StringLiterals;

namespace {

class PosterLookup : public ::testing::Test {
protected:
    // Declared first so it outlives the client's open connections.
    FakePosterService fake;
    QNetworkAccessManager network;
    std::optional<QString> lookup(const QString& title, bool series = false) {
        const PosterService service(network, fake.baseUrl(), 5000);
        return await(service.lookup(title, series));
    }
};

} // namespace

TEST_F(PosterLookup, FoundForTheRightKindOnly) {
    fake.addPoster("Heat", false, "http://img/heat.jpg");
    fake.addPoster("Dark", true, "http://img/dark.jpg");
    EXPECT_EQ(lookup(u"Heat"_s), u"http://img/heat.jpg"_s);
    EXPECT_EQ(lookup(u"Dark"_s, true), u"http://img/dark.jpg"_s);
    EXPECT_EQ(lookup(u"Dark"_s, false), std::nullopt) << "the film of that name is unknown";
    EXPECT_EQ(lookup(u"Heat"_s, true), std::nullopt);

    const std::vector<RecordedRequest> sent = fake.requests();
    ASSERT_EQ(sent.size(), 4u);
    EXPECT_EQ(sent[0].param("title"), "Heat");
    EXPECT_EQ(sent[0].params.count("series"), 0u) << "a film sends no series switch";
    EXPECT_EQ(sent[1].param("series"), "1");
    EXPECT_EQ(sent[0].header("user-agent"), "TarvoTVPro/1.0");
}

TEST_F(PosterLookup, TitleIsSentTrimmedAndWholeAndShortTitlesAreNotAsked) {
    fake.addPoster("Law & Order + SVU", true, "http://img/svu.jpg");
    EXPECT_EQ(lookup(u"  Law & Order + SVU "_s, true), u"http://img/svu.jpg"_s);
    // After trimming, these hold 0, 0 and 1 characters, so the count below stays at the single
    // request made for the SVU title.
    for (const QString& title : {u""_s, u"   "_s, u" X "_s}) {
        EXPECT_EQ(lookup(title), std::nullopt) << title.toStdString();
    }
    EXPECT_EQ(fake.lookups(), 1) << "titles under 2 characters send nothing";
    EXPECT_TRUE(PosterService::askable(u" XY "_s));
}

TEST_F(PosterLookup, EveryOtherAnswerGivesNone) {
    const struct {
        const char* what;
        FakeResponse response;
    } cases[] = {
        {"status 404", FakeResponse::json(R"({"url":"http://img/a.jpg"})", 404)},
        {"status 500", FakeResponse::json(R"({"url":"http://img/a.jpg"})", 500)},
        {"a list", FakeResponse::json(R"([{"url":"http://img/a.jpg"}])")},
        {"not JSON", FakeResponse::text("<html>")},
        {"empty body", FakeResponse::text("")},
        {"url empty", FakeResponse::json(R"({"url":""})")},
        {"url a number", FakeResponse::json(R"({"url":7})")},
        {"url null", FakeResponse::json(R"({"url":null})")},
    };
    // The 404 and 500 cases carry a body that would be accepted with a good status, so the status
    // alone has to rule them out.
    for (const auto& c : cases) {
        fake.answerAll(c.response);
        EXPECT_EQ(lookup(u"Heat"_s), std::nullopt) << c.what;
    }
    fake.answerAll(FakeResponse::json(R"({"url":"http://img/a.jpg","extra":1})"));
    EXPECT_EQ(lookup(u"Heat"_s), u"http://img/a.jpg"_s) << "other keys are ignored";
}

TEST_F(PosterLookup, ASlowAnswerTimesOutAtEightSeconds) {
    FakeResponse slow = FakeResponse::json(R"({"url":"http://img/late.jpg"})");
    slow.delayBeforeHeadersMs = 60'000;
    fake.answerAll(slow);
    ScopedFakeClock clock;
    const PosterService service(network, fake.baseUrl());
    bool done = false;
    // Starts with a value, so an empty result at the end can only have come from the finished
    // lookup.
    std::optional<QString> result = u"unset"_s;
    // The coroutine reaches its captures through this lambda object, so run must stay alive until
    // the task has ended.
    auto run = [&]() -> QCoro::Task<> {
        QCoro::Task<std::optional<QString>> asking = service.lookup(u"Late"_s, false);
        result = co_await std::move(asking);
        done = true;
    };
    QCoro::Task<> running = run();
    // Time is moved by hand only after the request has reached the fake. One millisecond short of
    // the limit must leave the lookup open, and the next one must end it.
    ASSERT_TRUE(waitUntil([&] { return fake.lookups() == 1; }));
    clock->advance(PosterService::kTimeLimitMs - 1);
    QCoreApplication::processEvents();
    EXPECT_FALSE(done);
    clock->advance(1);
    ASSERT_TRUE(waitUntil([&] { return done; }));
    EXPECT_EQ(result, std::nullopt);
    fake.stop();
}
