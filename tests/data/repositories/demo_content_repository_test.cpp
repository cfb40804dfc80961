// The demo catalogue: fixed lists by category, unknown ids answering the first title of their
// kind, empty guides and no request ever sent.
#include "data/repositories/DemoContentRepository.h"

#include "../sources/ProviderDriver.h"
#include "support/Async.h"

#include <gtest/gtest.h>

using namespace tarvo;
using namespace tarvo::test;
using namespace Qt::Literals::StringLiterals;

namespace {

// Waits for a task whose value type has no default (QCoro::waitFor needs one).
template <typename T>
T value(QCoro::Task<T>&& task) {
    auto out = start(std::move(task));
    EXPECT_TRUE(waitUntil([&] { return out->done; }));
    if (out->error) std::rethrow_exception(out->error);
    return *out->value;
}

class DemoRepositoryTest : public ::testing::Test {
protected:
    DemoContentRepository repo{nullptr};
};

TEST_F(DemoRepositoryTest, ListsFollowTheirCategories) {
    struct Case {
        std::optional<QString> category;
        QStringList names;
    };
    const Case cases[] = {
        {u"l2"_s, {u"Silent Classics"_s}},
        {u"nope"_s, {}},
        {std::nullopt,
         {u"Open Cinema"_s, u"Animation 24/7"_s, u"Sci-Fi Reels"_s, u"Dreamscapes"_s, u"Silent Classics"_s}},
    };
    for (const auto& c : cases) {
        ListOptions options;
        options.categoryId = c.category;
        QStringList names;
        for (const auto& ch : await(repo.liveStreams(options))) names << ch.name();
        EXPECT_EQ(names, c.names);
    }
    ListOptions m2;
    m2.categoryId = u"m2"_s;
    const auto classics = await(repo.vodStreams(m2));
    ASSERT_EQ(classics.size(), 1);
    EXPECT_EQ(classics.first().streamId(), u"mv-nosferatu"_s);
    EXPECT_EQ(await(repo.vodStreams()).size(), 5);
    EXPECT_EQ(await(repo.series()).size(), 2);
    EXPECT_TRUE(await(repo.series()).first().episodes().isEmpty());
    EXPECT_EQ(await(repo.vodCategories()).at(0).categoryName(), u"Open Movies"_s);
}

TEST_F(DemoRepositoryTest, UnknownIdsAnswerTheFirstTitleOfTheirKind) {
    EXPECT_EQ(value(repo.vodInfo(u"nope"_s)).name(), u"Big Buck Bunny"_s);
    EXPECT_EQ(value(repo.vodInfo(u"mv-tos"_s)).name(), u"Tears of Steel"_s);
    const Series unknown = value(repo.seriesInfo(u"nope"_s));
    EXPECT_EQ(unknown.name(), u"Open Movie Collection"_s);
    ASSERT_EQ(unknown.episodes().value(1).size(), 4);
    EXPECT_EQ(unknown.episodes().value(1).at(2).id(), u"ep-sintel"_s);
    EXPECT_EQ(value(repo.seriesInfo(u"sr-classics"_s)).episodes().value(1).size(), 1);
}

TEST_F(DemoRepositoryTest, GuidesAreEmpty) {
    EXPECT_TRUE(await(repo.shortEpg(u"dl1"_s)).isEmpty());
    EXPECT_TRUE(await(repo.fullEpg(u"dl1"_s)).isEmpty());
    EXPECT_TRUE(await(repo.catchupEpg(u"dl1"_s)).isEmpty());
    EXPECT_EQ(repo.scope(), u"demo"_s);
}

} // namespace
