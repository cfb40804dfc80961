#include "state/vod/PosterFallbackCells.h"

#include "fakes/FakeContentRepository.h"
#include "fakes/FakePosterService.h"
#include "state/app/ContentCells.h"
#include "support/Async.h"

#include <QNetworkAccessManager>

#include <gtest/gtest.h>

using namespace tarvo;
using namespace tarvo::state;
using namespace tarvo::test;
using namespace Qt::StringLiterals;

namespace {

// The repository the active playlist has; none until a test gives one.
const StateProvider<std::shared_ptr<ContentRepository>> testActiveRepo{
    "testActiveRepo", [](Ref&) { return std::shared_ptr<ContentRepository>(); }};

Movie film(const QString& id, const QString& name, std::optional<QString> poster, std::optional<QString> backdrop) {
    Movie::Data d;
    d.streamId = id;
    d.name = name;
    d.poster = std::move(poster);
    d.backdrop = std::move(backdrop);
    return Movie(std::move(d));
}

Series show(const QString& id, const QString& name, std::optional<QString> cover, std::optional<QString> backdrop) {
    Series::Data d;
    d.seriesId = id;
    d.name = name;
    d.cover = std::move(cover);
    d.backdrop = std::move(backdrop);
    return Series(std::move(d));
}

class PosterFallbackCells : public ::testing::Test {
protected:
    FakePosterService fake;
    QNetworkAccessManager network;
    std::shared_ptr<FakeContentRepository> repo = std::make_shared<FakeContentRepository>();
    Container container;

    PosterFallbackCells() {
        container.overrideValue(
            posterServiceProvider,
            std::shared_ptr<const PosterService>(std::make_shared<PosterService>(network, fake.baseUrl(), 500)));
        container.overrideWith(contentRepoForActivePlaylistProvider,
                               [](std::shared_ptr<Ref> ref) -> QCoro::Task<std::shared_ptr<ContentRepository>> {
                                   std::shared_ptr<ContentRepository> out = ref->watch(testActiveRepo);
                                   co_return out;
                               });
    }
    void giveRepo() { container.set(testActiveRepo, std::shared_ptr<ContentRepository>(repo)); }

    // The cell's settled answer.
    template <typename K>
    std::optional<QString> answer(const Family<K, FutureProvider<std::optional<QString>>>& family, const K& key) {
        auto& cell = container.cell(family, key);
        EXPECT_TRUE(waitUntil([&] { return cell.get().hasData(); }));
        const auto* value = cell.get().value();
        return value ? *value : std::nullopt;
    }
};

} // namespace

TEST_F(PosterFallbackCells, ExternalPosterIsAskedOncePerTitleAndKindForTheRun) {
    fake.addPoster("Heat", false, "http://img/heat.jpg");
    const ExternalPosterArgs heat{false, u"Heat"_s};
    EXPECT_EQ(answer(externalPosterProvider, heat), u"http://img/heat.jpg"_s);
    EXPECT_EQ(answer(externalPosterProvider, heat), u"http://img/heat.jpg"_s);
    EXPECT_EQ(answer(externalPosterProvider, ExternalPosterArgs{true, u"Heat"_s}), std::nullopt)
        << "a series of that name is another key";
    EXPECT_EQ(fake.lookups(), 2);

    // A title the service did not know stays unknown for the run: tiles never ask again.
    fake.addPoster("Heat", true, "http://img/heat-series.jpg");
    EXPECT_EQ(answer(externalPosterProvider, ExternalPosterArgs{true, u"Heat"_s}), std::nullopt);
    EXPECT_EQ(answer(externalPosterProvider, ExternalPosterArgs{false, u"H"_s}), std::nullopt);
    EXPECT_EQ(fake.lookups(), 2);
}

TEST_F(PosterFallbackCells, ExternalLookupsWaitTheirTurnAndATimeOutGivesNone) {
    FakeResponse slow = FakeResponse::json(R"({"url":"http://img/late.jpg"})");
    slow.delayBeforeHeadersMs = 1500; // longer than the client's 0.5 s limit
    fake.answerAll(slow);
    auto& first = container.cell(externalPosterProvider, ExternalPosterArgs{false, u"First"_s});
    auto& second = container.cell(externalPosterProvider, ExternalPosterArgs{false, u"Second"_s});
    (void)first.get();
    (void)second.get();
    ASSERT_TRUE(waitUntil([&] { return fake.lookups() == 1; }));
    QCoreApplication::processEvents();
    EXPECT_EQ(fake.lookups(), 1) << "the second request waits for the first";
    EXPECT_TRUE(second.get().isLoading());

    fake.answerAll(FakeResponse::json(R"({"url":"http://img/second.jpg"})"));
    EXPECT_EQ(answer(externalPosterProvider, ExternalPosterArgs{false, u"First"_s}), std::nullopt) << "timed out";
    EXPECT_EQ(answer(externalPosterProvider, ExternalPosterArgs{false, u"Second"_s}), u"http://img/second.jpg"_s);
    EXPECT_EQ(fake.lookups(), 2);
    fake.stop();
}

TEST_F(PosterFallbackCells, InformationCoverThenBackdropAtBackgroundPriority) {
    repo->movieInfos.insert(u"1"_s, film(u"1"_s, u"Up"_s, u"http://p/up.jpg"_s, u"http://b/up.jpg"_s));
    repo->movieInfos.insert(u"2"_s, film(u"2"_s, u"Cars"_s, u""_s, u"http://b/cars.jpg"_s));
    repo->movieInfos.insert(u"3"_s, film(u"3"_s, u"Bare"_s, std::nullopt, u""_s));
    repo->seriesInfos.insert(u"9"_s, show(u"9"_s, u"Dark"_s, std::nullopt, u"http://b/dark.jpg"_s));

    EXPECT_EQ(answer(moviePosterFallbackProvider, u"1"_s), std::nullopt) << "no repository yet";
    giveRepo();
    // The cell follows the repository: once there is one it asks.
    EXPECT_TRUE(waitUntil([&] { return answer(moviePosterFallbackProvider, u"1"_s) == u"http://p/up.jpg"_s; }));
    const struct {
        QString id;
        std::optional<QString> expected;
    } films[] = {{u"2"_s, u"http://b/cars.jpg"_s}, {u"3"_s, std::nullopt}, {u"404"_s, std::nullopt}};
    for (const auto& c : films) EXPECT_EQ(answer(moviePosterFallbackProvider, c.id), c.expected) << c.id.toStdString();
    EXPECT_EQ(answer(seriesPosterFallbackProvider, u"9"_s), u"http://b/dark.jpg"_s);

    repo->failing.insert(u"seriesInfo"_s);
    repo->seriesInfos.insert(u"10"_s, show(u"10"_s, u"Lost"_s, u"http://p/lost.jpg"_s, std::nullopt));
    EXPECT_EQ(answer(seriesPosterFallbackProvider, u"10"_s), std::nullopt) << "a failing provider gives none";

    ASSERT_FALSE(repo->infoPriorities.isEmpty());
    for (const FetchPriority p : repo->infoPriorities) EXPECT_EQ(p, FetchPriority::background);
    EXPECT_EQ(fake.lookups(), 0);
}

TEST_F(PosterFallbackCells, SharedItemKeepsItsCoverOnlyWhileItsNameMatches) {
    giveRepo();
    repo->movieInfos.insert(u"5"_s, film(u"5"_s, u"Up! (2009)"_s, u"http://p/up.jpg"_s, std::nullopt));
    repo->seriesInfos.insert(u"5"_s, show(u"5"_s, u"Severance"_s, std::nullopt, u"http://b/sev.jpg"_s));
    const struct {
        const char* what;
        SharePosterArgs key;
        std::optional<QString> expected;
    } cases[] = {
        {"same name, other spelling", {u"movie"_s, u"5"_s, u"UP 2009"_s}, u"http://p/up.jpg"_s},
        {"the id now holds another film", {u"movie"_s, u"5"_s, u"Cars"_s}, std::nullopt},
        {"series backdrop", {u"series"_s, u"5"_s, u"severance"_s}, u"http://b/sev.jpg"_s},
        {"unknown kind", {u"clip"_s, u"5"_s, u"Up 2009"_s}, std::nullopt},
        {"no id", {u"movie"_s, u""_s, u"Up 2009"_s}, std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(answer(sharePosterProvider, c.key), c.expected) << c.what;
    EXPECT_EQ(repo->infoPriorities.size(), 3) << "an unknown kind or a missing id asks nothing";
    EXPECT_EQ(posterMatchKey(u"Amélie: Part 2!"_s), u"amliepart2"_s);
}
