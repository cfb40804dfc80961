/*
 * Checks the steps that shape a list of live channels: telling dividers from real channels,
 * stamping a playlist id, dropping hidden entries, applying a saved order and grouping by
 * category. Each step but the divider test takes a list and returns a list, so the tests build
 * small inputs with channel() and mostly compare the resulting stream ids through ids(). The last
 * test looks at whether the returned list still shares its storage with the input.
 */
#include "data/domain/LiveLists.h"

#include "data/domain/AdultContent.h"

#include <gtest/gtest.h>

using namespace tarvo;
using namespace Qt::StringLiterals;

namespace {

// An empty category leaves categoryId unset, but the playlist is passed on as it is, so an empty
// string there differs from nullopt. Without a name the channel is called "Channel " plus its id,
// which no divider rule matches.
LiveChannel channel(QString id, QString category = {}, std::optional<QString> playlist = std::nullopt,
                    QString name = {}) {
    LiveChannel::Data d;
    d.streamId = id;
    d.name = name.isEmpty() ? u"Channel "_s + id : name;
    if (!category.isEmpty()) d.categoryId = category;
    d.playlistId = std::move(playlist);
    return LiveChannel(d);
}

// Comparing these lists checks both which channels are left and their order.
QStringList ids(const QList<LiveChannel>& list) {
    QStringList out;
    for (const LiveChannel& c : list) out << c.streamId();
    return out;
}

} // namespace

TEST(LiveLists, DividerNames) {
    // A divider needs three marks in a row, which may differ: "a#=-b" has the run "#=-". "-a--b-"
    // holds four marks but its longest run is two, and the spaces in "= = =" break the run.
    const struct {
        QString name;
        bool divider;
    } cases[] = {
        {u"==="_s, true},        {u"----"_s, true}, {u"a#=-b"_s, true},  {u"** SPORTS **"_s, false},
        {u"___ UK ___"_s, true}, {u"a-b"_s, false}, {u"--"_s, false},    {u"-a--b-"_s, false},
        {u"News ***"_s, true},   {u""_s, false},    {u"ÄÖ---Ü"_s, true}, {u"= = ="_s, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(isChannelDividerName(QStringView(c.name)), c.divider) << c.name.toStdString();
        // The UTF-8 overload must agree with the UTF-16 one, also where letters take two bytes, as
        // in "ÄÖ---Ü".
        EXPECT_EQ(isChannelDividerName(QByteArrayView(c.name.toUtf8())), c.divider) << c.name.toStdString();
    }
}

TEST(LiveLists, StampOnlyFillsMissingPlaylistIds) {
    // The three inputs have no playlist id, a foreign one and an empty one; empty counts as
    // missing.
    const QList<LiveChannel> in{channel(u"1"_s), channel(u"2"_s, {}, u"other"_s), channel(u"3"_s, {}, u""_s)};
    const QList<LiveChannel> stamped = stampPlaylistId(in, u"p1"_s);
    EXPECT_EQ(stamped[0].playlistId(), u"p1"_s);
    EXPECT_EQ(stamped[1].playlistId(), u"other"_s);
    EXPECT_EQ(stamped[2].playlistId(), u"p1"_s);
    EXPECT_EQ(stamped[0].name(), u"Channel 1"_s);
    // With nothing to stamp, the id stays nullopt instead of turning into an empty string.
    EXPECT_EQ(stampPlaylistId(in, {})[0].playlistId(), std::nullopt);
}

TEST(LiveLists, VisibleChannelsDropDividersAndHidden) {
    const QList<LiveChannel> in{channel(u"1"_s, u"a"_s), channel(u"2"_s, u"a"_s, {}, u"===== UK ====="_s),
                                channel(u"3"_s, u"b"_s), channel(u"4"_s), channel(u"5"_s, u"a"_s)};
    // Channel 2 goes because of its name alone, even with both hidden sets empty.
    EXPECT_EQ(ids(visibleChannels(in, {}, {})), (QStringList{u"1"_s, u"3"_s, u"4"_s, u"5"_s}));
    // Channel 5 is hidden by its id and 3 through category b; 4 has no category and stays.
    EXPECT_EQ(ids(visibleChannels(in, {u"5"_s}, {u"b"_s})), (QStringList{u"1"_s, u"4"_s}));
}

TEST(LiveLists, SavedOrderPutsUnplacedLastInProviderOrder) {
    const QList<LiveChannel> in{channel(u"a"_s), channel(u"b"_s), channel(u"c"_s), channel(u"d"_s), channel(u"e"_s)};
    // Only d and b have a saved position, so a, c and e follow them in input order.
    EXPECT_EQ(ids(applyChannelOrder(in, {{u"d"_s, 0}, {u"b"_s, 1}})),
              (QStringList{u"d"_s, u"b"_s, u"a"_s, u"c"_s, u"e"_s}));
    EXPECT_EQ(ids(applyChannelOrder(in, {})), ids(in));
}

TEST(LiveLists, AllChannelsFollowTheCategoryIndex) {
    const QList<LiveChannel> in{channel(u"1"_s, u"news"_s),  channel(u"2"_s, u"gone"_s),
                                channel(u"3"_s, u"sport"_s), channel(u"4"_s),
                                channel(u"5"_s, u"news"_s),  channel(u"6"_s, u"sport"_s)};
    // The category with the empty id takes channel 4, which has none. Channel 2 names a category
    // that is not in the index, so it comes after all the groups.
    const QList<Category> categories{Category(u"sport"_s, u"Sport"_s), Category(u""_s, u"Uncategorised"_s),
                                     Category(u"news"_s, u"News"_s)};
    EXPECT_EQ(ids(orderByCategories(in, categories)), (QStringList{u"3"_s, u"6"_s, u"4"_s, u"1"_s, u"5"_s, u"2"_s}));
    EXPECT_EQ(ids(orderByCategories(in, {})), ids(in));
}

// A big playlist's lists are shaped on every change of the screen's inputs: a step that changes
// nothing hands back the list it was given instead of a copy of every channel, and a step that
// reorders a list another holder shares reads it and leaves it as it was.
TEST(LiveLists, StepsThatChangeNothingKeepTheListShared) {
    const QList<LiveChannel> in{channel(u"1"_s, u"news"_s, u"p1"_s), channel(u"2"_s, u"sport"_s, u"p1"_s),
                                channel(u"3"_s, u"news"_s, u"p1"_s)};
    const QList<Category> inOrder{Category(u"news"_s, u"News"_s), Category(u"sport"_s, u"Sport"_s)};
    // The arguments are picked so that no step has work to do: the playlist ids are already set,
    // the hidden ids match no channel, and the saved positions equal the present order.
    const struct {
        const char* step;
        QList<LiveChannel> out;
    } unchanged[] = {
        {"stamp", stampPlaylistId(in, u"p1"_s)},
        {"visible", visibleChannels(in, {u"9"_s}, {u"films"_s})},
        {"adult filter", filterAdultChannels(in, AdultVisibility::hidden, {u"adult"_s}, false)},
        {"saved order of listed ids", applyChannelOrder(in, {{u"1"_s, 0}, {u"2"_s, 1}, {u"3"_s, 2}})},
    };
    for (const auto& c : unchanged) {
        // An equal copy would pass the id check below but fail here, since isSharedWith compares
        // the storage.
        EXPECT_TRUE(c.out.isSharedWith(in)) << c.step;
        EXPECT_EQ(ids(c.out), ids(in)) << c.step;
    }

    // The news group pulls 3 ahead of 2, so this step has to build a new list.
    const QList<LiveChannel> grouped = orderByCategories(in, inOrder);
    EXPECT_EQ(ids(grouped), (QStringList{u"1"_s, u"3"_s, u"2"_s}));
    EXPECT_FALSE(grouped.isSharedWith(in));
    EXPECT_EQ(ids(in), (QStringList{u"1"_s, u"2"_s, u"3"_s}));
    // The grouped list is already in category order, so grouping it again must not copy it.
    EXPECT_TRUE(orderByCategories(grouped, inOrder).isSharedWith(grouped));
    EXPECT_EQ(ids(stampPlaylistId(in, u"p2"_s)), ids(in));
    EXPECT_EQ(stampPlaylistId({channel(u"4"_s), channel(u"5"_s, {}, u"p1"_s)}, u"p2"_s)[0].playlistId(), u"p2"_s);
}
