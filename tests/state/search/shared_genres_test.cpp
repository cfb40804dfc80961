// The service's genre texts: batches of 200, ids never asked twice in a run, a refused batch asked
// again later, a failure that stops without storing, the stored texts read once, genre words.
#include "state/search/SharedGenres.h"

#include "core/Preferences.h"
#include "fakes/FakeTarvonetService.h"
#include "support/Async.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>

using namespace tarvo;
using namespace tarvo::test;
using namespace Qt::StringLiterals;

namespace {

QList<qint64> genreIds(qint64 from, qint64 count) {
    QList<qint64> out;
    for (qint64 i = 0; i < count; ++i) out << from + i;
    return out;
}

QList<qsizetype> batchSizes(const FakeTarvonetService& fake) {
    QList<qsizetype> out;
    for (const auto& e : fake.log("genres")) out << e.fields.value(u"ids").toArray().size();
    return out;
}

} // namespace

TEST(SharedGenresWords, SplitTrimLowerAndKeepTheFirst) {
    EXPECT_EQ(state::genreWords(u"Action & Adventure, Sci-Fi/Fantasy"_s),
              (QStringList{u"action & adventure"_s, u"sci-fi"_s, u"fantasy"_s}));
    EXPECT_EQ(state::genreWords(u"Drama | drama ,Crime"_s), (QStringList{u"drama"_s, u"crime"_s}));
    EXPECT_TRUE(state::genreWords(u" , / | "_s).isEmpty());
}

TEST(SharedGenresLookup, BatchesOf200AndEachUnknownIdAskedOncePerRun) {
    FakeTarvonetService fake;
    auto prefs = Preferences::inMemory();
    fake.setGenre(5, u"Drama"_s);
    fake.setGenre(300, u"Comedy, Crime"_s);
    state::SharedGenres genres(prefs.get(), fake.baseUrl());
    QList<qint64> ids = genreIds(1, 450);
    ids << 0 << -4;
    await(genres.ensure(ids));
    EXPECT_EQ(batchSizes(fake), (QList<qsizetype>{200, 200, 50})) << "0 and negative ids are never asked";
    EXPECT_EQ(genres.genreOf(5), u"Drama"_s);
    EXPECT_EQ(genres.genreOf(300), u"Comedy, Crime"_s);
    EXPECT_FALSE(genres.genreOf(6));
    await(genres.ensure(genreIds(1, 450)));
    EXPECT_EQ(fake.log("genres").size(), 3) << "known and already asked ids are not sent again";

    // Stored for the next run, read once on first use.
    state::SharedGenres later(prefs.get(), fake.baseUrl());
    EXPECT_EQ(later.genreOf(300), u"Comedy, Crime"_s);
    EXPECT_EQ(fake.log("genres").size(), 3);
}

TEST(SharedGenresLookup, ARefusedBatchIsAskedAgainAndAFailureStoresNothing) {
    FakeTarvonetService fake;
    auto prefs = Preferences::inMemory();
    fake.setGenre(1, u"Drama"_s);
    fake.setGenre(250, u"War"_s);
    fake.script("genres", {FakeResponse{503, "{}", "application/json"}});
    state::SharedGenres genres(prefs.get(), fake.baseUrl());
    await(genres.ensure(genreIds(1, 300)));
    EXPECT_EQ(batchSizes(fake), (QList<qsizetype>{200, 100})) << "the second batch is asked after a 503";
    EXPECT_EQ(genres.genreOf(250), u"War"_s);
    EXPECT_FALSE(genres.genreOf(1));
    await(genres.ensure(genreIds(1, 300)));
    EXPECT_EQ(batchSizes(fake).last(), 200) << "the refused batch's ids again, not the asked ones";
    EXPECT_EQ(genres.genreOf(1), u"Drama"_s);

    // A failure midway: the first batch's texts stay in memory, nothing is stored.
    auto fresh = Preferences::inMemory();
    fake.setGenre(2'001, u"Western"_s);
    fake.script("genres", {std::nullopt, FakeResponse{200, "not json", "application/json"}});
    state::SharedGenres again(fresh.get(), fake.baseUrl());
    await(again.ensure(genreIds(2'001, 250)));
    EXPECT_EQ(again.genreOf(2'001), u"Western"_s);
    EXPECT_FALSE(fresh->value(state::kSharedGenresPrefKey));

    // A stored value that is no object reads as nothing, without a failure.
    fresh->setValue(state::kSharedGenresPrefKey, u"[1]"_s);
    state::SharedGenres unreadable(fresh.get(), fake.baseUrl());
    EXPECT_FALSE(unreadable.genreOf(2'001));
}
