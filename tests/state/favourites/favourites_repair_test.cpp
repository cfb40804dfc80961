// The one-time repair of channel favourites stored on the wrong playlist: a row whose stream id
// its playlist lost moves to the one other playlist listing that id under the same name, or goes
// when that playlist holds it already; it is marked done only after a pass that could compare
// the playlists, so an offline start leaves it for the next one.
#include "state/favourites/FavouritesRepair.h"

#include "core/Preferences.h"
#include "state/favourites/FavouritesFixture.h"

#include <gtest/gtest.h>

using namespace tarvo;
using namespace tarvo::state;
using namespace Qt::StringLiterals;

namespace {

// Only the id and the name are set, and no playlist id: in these tests the playlist a channel
// belongs to is the key its list is filed under.
LiveChannel channel(const QString& id, const QString& name) {
    LiveChannel::Data d;
    d.streamId = id;
    d.name = name;
    return LiveChannel(d);
}

// Builds the row in memory for the planner alone; the tests that need stored rows go through the
// fixture's addFavourite. A title of std::nullopt stands for a row that has no name to compare.
db::Favourite favourite(const QString& id, const QString& playlist, std::optional<QString> title) {
    db::Favourite row;
    row.contentType = u"channel"_s;
    row.contentId = id;
    row.playlistId = playlist;
    row.title = std::move(title);
    return row;
}

using Listings = QHash<QString, FavouritesRepair::Listing>;

// Turns plain channel lists into the planner's input. A playlist missing from `channels` gets no
// entry at all, which is how a case says that it did not answer; it is not the same as an entry
// for a playlist that lacks the id.
Listings listings(const QHash<QString, QList<LiveChannel>>& channels, const std::vector<db::Favourite>& rows) {
    QSet<QString> ids;
    // The listings are built from the ids of the rows under test; a set, so 101 stored on both A
    // and C counts once.
    for (const auto& r : rows) ids.insert(r.contentId);
    Listings out;
    for (auto it = channels.begin(); it != channels.end(); ++it)
        out.insert(it.key(), FavouritesRepair::listingOf(it.value(), ids));
    return out;
}

// Writes each step as text, such as "move A/101→B", in the order planned, so a comparison checks
// the order of the steps as well as their content.
QStringList stepsOf(const std::vector<FavouritesRepair::Step>& steps) {
    QStringList out;
    for (const auto& s : steps)
        out << (s.remove ? u"drop "_s : u"move "_s) + s.row.playlistId + u'/' + s.row.contentId + u"→"_s + s.target;
    return out;
}

// Reads the database directly, so the tests see what was really stored. The order is the query's
// own.
QStringList storedKeys(test::FavouritesFixture& f) {
    QStringList out;
    for (const auto& r : test::await(f.database().favouritesFor(u"default"_s, u"channel"_s)))
        out << r.playlistId + u'/' + r.contentId;
    return out;
}

} // namespace

TEST(FavouritesRepair, NamesAreComparedTrimmedInLowerCaseWithSingleSpaces) {
    // The outer blanks go and the space, tab and space between the words become one space.
    EXPECT_EQ(FavouritesRepair::normaliseName(u"  BBC \t One\n"_s), u"bbc one"_s);
    EXPECT_EQ(FavouritesRepair::normaliseName(QString()), QString());
}

TEST(FavouritesRepair, PlansAMoveOnlyToTheOneOtherPlaylistListingTheIdUnderTheSameName) {
    // C stands in the order in every case, even where it has no listing, as in the first one,
    // where the move to B is still expected.
    const QStringList order{u"A"_s, u"B"_s, u"C"_s};
    const struct {
        const char* name;
        std::vector<db::Favourite> rows;
        // Channel 7 is filler: it shows that A answered and no longer has 101.
        QHash<QString, QList<LiveChannel>> channels;
        QStringList expected;
    } cases[] = {
        {"moved to the one playlist with that name",
         {favourite(u"101"_s, u"A"_s, u"BBC  One"_s)},
         {{u"A"_s, {channel(u"7"_s, u"x"_s)}}, {u"B"_s, {channel(u"101"_s, u"bbc one"_s)}}},
         {u"move A/101→B"_s}},
        {"two playlists list the id",
         {favourite(u"101"_s, u"A"_s, u"BBC One"_s)},
         {{u"A"_s, {channel(u"7"_s, u"x"_s)}},
          {u"B"_s, {channel(u"101"_s, u"BBC One"_s)}},
          {u"C"_s, {channel(u"101"_s, u"BBC One"_s)}}},
         {}},
        {"another name under that id",
         {favourite(u"101"_s, u"A"_s, u"BBC One"_s)},
         {{u"A"_s, {channel(u"7"_s, u"x"_s)}}, {u"B"_s, {channel(u"101"_s, u"ITV"_s)}}},
         {}},
        {"its own playlist still lists it",
         {favourite(u"101"_s, u"A"_s, u"BBC One"_s)},
         {{u"A"_s, {channel(u"101"_s, u"BBC One"_s)}}, {u"B"_s, {channel(u"101"_s, u"BBC One"_s)}}},
         {}},
        {"its own playlist did not answer",
         {favourite(u"101"_s, u"A"_s, u"BBC One"_s)},
         {{u"B"_s, {channel(u"101"_s, u"BBC One"_s)}}, {u"C"_s, {channel(u"7"_s, u"x"_s)}}},
         {}},
        {"a row without a title",
         {favourite(u"101"_s, u"A"_s, std::nullopt)},
         {{u"A"_s, {channel(u"7"_s, u"x"_s)}}, {u"B"_s, {channel(u"101"_s, u""_s)}}},
         {}},
        {"the target holds it already",
         {favourite(u"101"_s, u"A"_s, u"BBC One"_s), favourite(u"101"_s, u"B"_s, u"BBC One"_s)},
         {{u"A"_s, {channel(u"7"_s, u"x"_s)}}, {u"B"_s, {channel(u"101"_s, u"BBC One"_s)}}},
         {u"drop A/101→B"_s}},
        {"two broken rows, one target: the first moves, the second goes",
         {favourite(u"101"_s, u"A"_s, u"BBC One"_s), favourite(u"101"_s, u"C"_s, u"BBC One"_s)},
         {{u"A"_s, {channel(u"7"_s, u"x"_s)}},
          {u"B"_s, {channel(u"101"_s, u"BBC One"_s)}},
          {u"C"_s, {channel(u"8"_s, u"y"_s)}}},
         {u"move A/101→B"_s, u"drop C/101→B"_s}},
    };
    // The last case needs the plan to count its own earlier steps: no row for B/101 exists at
    // first, but once A/101 is to move there, C/101 has to be dropped or B would hold the id
    // twice.
    for (const auto& c : cases)
        EXPECT_EQ(stepsOf(FavouritesRepair::plan(c.rows, order, listings(c.channels, c.rows))), c.expected) << c.name;
}

TEST(FavouritesRepair, MovesABrokenRowDropsADuplicateAndIsThenDone) {
    test::FavouritesFixture f;
    auto& db = f.database();
    for (const QString& id : {u"A"_s, u"B"_s})
        test::await(db.upsertPlaylist(db::PlaylistsCompanion::insert(id, id, u"xtream"_s, 1)));
    f.addFavourite(u"channel"_s, u"101"_s, u"A"_s, u"BBC One"_s); // A lost 101: moves to B
    f.addFavourite(u"channel"_s, u"202"_s, u"A"_s, u"Film4"_s);   // A lost 202 and B has it: dropped
    f.addFavourite(u"channel"_s, u"202"_s, u"B"_s, u"Film4"_s);
    f.addFavourite(u"channel"_s, u"303"_s, u"A"_s, u"News"_s); // still on A
    // B spells the name "bbc one" while the stored title is "BBC One", so the move also depends on
    // names being normalised.
    const QHash<QString, QList<LiveChannel>> lists{
        {u"A"_s, {channel(u"303"_s, u"News"_s)}},
        {u"B"_s, {channel(u"101"_s, u"bbc one"_s), channel(u"202"_s, u"Film4"_s)}}};
    // An id without a list would give an empty list, which still counts as an answer; only
    // std::nullopt means none. The captured lists stay in the lambda object, which therefore has
    // to outlive the awaited run.
    const auto answered = [lists](QString id) -> QCoro::Task<std::optional<QList<LiveChannel>>> {
        co_return lists.value(id);
    };
    const auto outcome = test::await(FavouritesRepair::run(&f.fx.container, answered));
    // One move (101) and one drop (202); 303 is left alone.
    EXPECT_EQ(outcome.corrected, 2);
    EXPECT_TRUE(outcome.settled);
    QStringList stored = storedKeys(f);
    // Sorted because the order of the stored rows is not what is tested here.
    stored.sort();
    EXPECT_EQ(stored, (QStringList{u"A/303"_s, u"B/101"_s, u"B/202"_s}));
    EXPECT_EQ(f.fx.prefs->value(FavouritesRepair::kDoneKey), QJsonValue(true));
}

TEST(FavouritesRepair, AStartWithoutAnswersOrWithOnePlaylistDecidesRightly) {
    const struct {
        const char* name;
        QStringList playlists;
        bool answers;
        bool done;
    } cases[] = {
        {"offline: nothing could be compared, tried again later", {u"A"_s, u"B"_s}, false, false},
        {"one playlist only: nothing to compare, ever", {u"A"_s}, true, true},
    };
    // A new fixture for each case, so neither rows nor the done mark carry over to the next.
    for (const auto& c : cases) {
        test::FavouritesFixture f;
        auto& db = f.database();
        for (const QString& id : c.playlists)
            test::await(db.upsertPlaylist(db::PlaylistsCompanion::insert(id, id, u"xtream"_s, 1)));
        f.addFavourite(u"channel"_s, u"101"_s, u"A"_s, u"BBC One"_s);
        const bool answers = c.answers;
        const auto channelsOf = [answers](QString) -> QCoro::Task<std::optional<QList<LiveChannel>>> {
            if (!answers) co_return std::nullopt;
            // A answers without 101, so its row is broken, but there is no second playlist to move
            // it to: nothing is corrected and the repair still counts as settled.
            co_return QList<LiveChannel>{channel(u"7"_s, u"x"_s)};
        };
        const auto outcome = test::await(FavouritesRepair::run(&f.fx.container, channelsOf));
        EXPECT_EQ(outcome.corrected, 0) << c.name;
        EXPECT_EQ(outcome.settled, c.done) << c.name;
        // Checks that the key is present, not its value: after an offline pass it must be absent,
        // and even a stored false would fail.
        EXPECT_EQ(f.fx.prefs->value(FavouritesRepair::kDoneKey).has_value(), c.done) << c.name;
        EXPECT_EQ(storedKeys(f), QStringList{u"A/101"_s}) << c.name;
    }
}
