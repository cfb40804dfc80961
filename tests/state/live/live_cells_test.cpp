/*
 * Runs the live-channel and category providers against a small fake catalogue and checks which
 * entries come out, in what order, and stamped with which playlist. Adult filtering depends on the
 * profile, the unlock and the adult category ids, so tests that rely on those ids wait for them
 * before reading a list. Hiding and reordering go through other providers in the same container,
 * and the next read has to show the change. The fake repository counts its calls and fails by
 * name, which shows where a list came from. Rail rows, hidden lines and some counts are checked by
 * calling plain functions with hand-made data.
 */
#include "state/live/LiveCells.h"
#include "state/live/LiveListSeams.h"

#include "state/CatalogueTestUtil.h"
#include "state/OtherPlaylistPanel.h"

#include <gtest/gtest.h>

using namespace tarvo;
using namespace tarvo::state;
using namespace Qt::StringLiterals;
using tarvo::test::waitUntil;

namespace {

// An empty name becomes "Channel " plus the id, so channel "1" is "Channel 1". The playlist id is
// left unset, so a stamp seen in a test was put there by the provider.
LiveChannel channel(QString id, QString category, QString name = {}, bool archive = false) {
    LiveChannel::Data d;
    d.streamId = id;
    d.name = name.isEmpty() ? u"Channel "_s + id : name;
    d.categoryId = category;
    d.tvArchive = archive;
    return LiveChannel(d);
}

QStringList ids(const QList<LiveChannel>& list) {
    QStringList out;
    for (const LiveChannel& c : list) out << c.streamId();
    return out;
}

// Each odd row has its purpose: 3 is a divider by its name, 4 sits in an adult category, 5 is
// adult by title only inside an ordinary category, and 6 is the one channel with an archive.
// Playlist p1 is the active one.
struct LiveFixture : test::CatalogueFixture {
    LiveFixture() {
        setProfile(false);
        fx.setPlaylists({test::playlistRow(u"p1"_s, true), test::playlistRow(u"p2"_s)});
        repo->live = {Category(u"news"_s, u"News"_s), Category(u"xx"_s, u"XXX Adult"_s),
                      Category(u"sport"_s, u"Sport"_s)};
        repo->channels = {channel(u"1"_s, u"news"_s),
                          channel(u"2"_s, u"sport"_s),
                          channel(u"3"_s, u"news"_s, u"===="_s),
                          channel(u"4"_s, u"xx"_s),
                          channel(u"5"_s, u"news"_s, u"DE-XXX | Late"_s),
                          channel(u"6"_s, u"sport"_s, {}, true)};
    }
    // Both helpers take a category id as key, and an empty key asks for the whole catalogue.
    QList<LiveChannel> all(const QString& key) { return settled(allChannelsForCategoryProvider, key); }
    QList<LiveChannel> shown(const QString& key) { return settled(liveChannelsProvider, key); }
};

} // namespace

TEST(LiveCells, CategoryFallsBackToTheFullList) {
    const struct {
        const char* name;
        // Names of the fake's fetches that fail: "streams:sport" is the category's own fetch,
        // "streams" the full list.
        QSet<QString> failing;
        QStringList expected;
    } cases[] = {
        {"own fetch works", {}, {u"2"_s, u"6"_s}},
        {"own fetch fails", {u"streams:sport"_s}, {u"2"_s, u"6"_s}},
        {"own fetch and full list fail: the last plain fetch decides", {u"streams:sport"_s, u"streams"_s}, {}},
    };
    for (const auto& c : cases) {
        LiveFixture f;
        f.repo->failing = c.failing;
        // With both fetches failing the cell ends in an error instead of a list, so it is polled
        // for hasError rather than settled.
        if (c.failing.size() == 2) {
            EXPECT_TRUE(waitUntil([&] {
                return f.fx.container.read(allChannelsForCategoryProvider, u"sport"_s).hasError();
            })) << c.name;
            continue;
        }
        EXPECT_EQ(ids(f.all(u"sport"_s)), c.expected) << c.name;
    }
    // A category whose own answer is all adult falls back, and finds nothing else either.
    LiveFixture f;
    f.repo->channels.append(channel(u"7"_s, u"late"_s, u"XXX - Night"_s));
    EXPECT_TRUE(f.all(u"late"_s).isEmpty());
    // The order of fetches explains the counts: the category's own list is filtered to nothing,
    // the full list is asked once and gives nothing either, then the category is asked a second
    // time as the last resort.
    EXPECT_EQ(f.repo->calls[u"streams"_s], 1);
    EXPECT_EQ(f.repo->calls[u"streams:late"_s], 2);
}

TEST(LiveCells, AllChannelsAreAdultFilteredAndStamped) {
    LiveFixture f;
    const QList<LiveChannel> all = f.all(QString());
    // Channel 4 goes because of its category and 5 because of its title; the divider 3 stays at
    // this stage.
    EXPECT_EQ(ids(all), (QStringList{u"1"_s, u"2"_s, u"3"_s, u"6"_s}));
    for (const LiveChannel& c : all) EXPECT_EQ(c.playlistId(), u"p1"_s);

    markAdultUnlocked(f.fx.container);
    EXPECT_EQ(f.all(QString()).size(), 6);
}

TEST(LiveCells, KidProfileOnAMostlyAdultListNeverFallsOpen) {
    LiveFixture f;
    f.repo->live = {Category(u"a"_s, u"Adult"_s), Category(u"n"_s, u"News"_s)};
    f.repo->channels.clear();
    // Ids 0 to 819 are adult and 820 to 999 are news, so 82% would be filtered, just over the
    // limit of 80%. The names are harmless, which leaves the category as the only ground for
    // filtering.
    for (int i = 0; i < 1000; ++i) f.repo->channels.append(channel(QString::number(i), i < 820 ? u"a"_s : u"n"_s));
    // The category ids must be known first, or the full list below could come from a filter that
    // had nothing to go by rather than from falling open.
    EXPECT_TRUE(waitUntil([&] { return f.fx.container.read(adultCategoryIdsProvider).hasData(); }));
    EXPECT_EQ(f.all(QString()).size(), 1000); // a grown-up's locked list falls open past 4 in 5 filtered

    // Same catalogue and same 82%, but for a kid the filter holds and leaves 1000 - 820 = 180
    // channels.
    f.setProfile(true);
    const QList<LiveChannel> kid = f.all(QString());
    EXPECT_EQ(kid.size(), 180);
    for (const LiveChannel& c : kid) EXPECT_EQ(c.categoryId(), u"n"_s);
    markAdultUnlocked(f.fx.container); // a kid profile cannot be unlocked
    EXPECT_EQ(f.all(QString()).size(), 180);
}

TEST(LiveCells, VisibleListsDropDividersAndHiddenAndFollowTheCategoryOrder) {
    LiveFixture f;
    auto& c = f.fx.container;
    c.read(hiddenChannelsProvider).hide(u"1"_s);
    c.read(hiddenLiveCategoriesProvider).hide(u"sport"_s);
    EXPECT_TRUE(f.shown(QString()).isEmpty()); // 1 hidden, 3 a divider, 2 and 6 in a hidden category
    EXPECT_EQ(ids(f.shown(u"sport"_s)), (QStringList{u"2"_s, u"6"_s})); // the category's own list ignores that

    c.read(hiddenChannelsProvider).show(u"1"_s);
    c.read(hiddenLiveCategoriesProvider).show(u"sport"_s);
    // The list passed in is the current order; moving sport up from second place makes it sport,
    // news.
    c.read(categoryOrderProvider).moveUp(CatOrderKind::Live, {u"news"_s, u"sport"_s}, u"sport"_s);
    (void)f.settled(allLiveCategoriesProvider);
    // Inside a category the catalogue order stays, so 2 comes before 6. The divider 3 is still
    // left out although news is shown again.
    EXPECT_EQ(ids(f.shown(QString())), (QStringList{u"2"_s, u"6"_s, u"1"_s})); // sport first, then news
    EXPECT_EQ(ids(f.settled(catchupChannelsProvider)), (QStringList{u"6"_s}));
}

TEST(LiveCells, CategoriesAreAdultFilteredOrderedAndHidden) {
    LiveFixture f;
    auto& c = f.fx.container;
    // The move puts news behind sport, the reverse of the catalogue order, so the result below
    // proves that the stored order is used. The adult category xx is missing from both lists.
    c.read(categoryOrderProvider).moveDown(CatOrderKind::Live, {u"news"_s, u"sport"_s}, u"news"_s);
    const auto names = [](const QList<Category>& list) {
        QStringList out;
        for (const auto& cat : list) out << cat.categoryId();
        return out;
    };
    EXPECT_EQ(names(f.settled(allLiveCategoriesProvider)), (QStringList{u"sport"_s, u"news"_s}));
    c.read(hiddenLiveCategoriesProvider).hide(u"news"_s);
    EXPECT_EQ(names(f.settled(liveCategoriesProvider)), (QStringList{u"sport"_s}));

    // A fresh fixture has no category list loaded yet, so the failure hits the first fetch and
    // must come out as an empty list.
    LiveFixture failing;
    failing.repo->failing = {u"live"_s};
    EXPECT_TRUE(failing.settled(allLiveCategoriesProvider).isEmpty()); // never an error
}

TEST(LiveCells, PinnedCategoryChannels) {
    LiveFixture f;
    // Pins are stored as JSON text, with the playlist under "pid" and the category under "id".
    // They are written before the first read of a pinned list.
    f.fx.prefs->setValue(kPinnedLiveCategoriesKey,
                         uR"([{"pid":"p1","id":"news","name":"News"},{"pid":"p1","id":"xx","name":"XXX Adult"}])"_s);
    EXPECT_TRUE(waitUntil([&] { return f.fx.container.read(adultCategoryIdsProvider).hasData(); }));
    // A key reads pin:playlist:category, and a malformed one gives an empty list. Channel 3 is
    // expected in the first case because pinned lists keep dividers.
    const struct {
        QString key;
        QStringList expected;
    } cases[] = {
        {u"pin:p1:news"_s, {u"1"_s, u"3"_s}}, // the adult-titled 5 is filtered
        {u"pin:p1"_s, {}},                    // fewer than three parts
        {u"pin::news"_s, {}},
        {u"pin:p1:xx"_s, {}},   // an adult category while adult content is hidden
        {u"pin:p2:news"_s, {}}, // no catalogue source for that playlist
    };
    for (const auto& c : cases)
        EXPECT_EQ(ids(f.settled(pinnedCategoryChannelsProvider, c.key)), c.expected) << c.key.toStdString();
    for (const LiveChannel& ch : f.settled(pinnedCategoryChannelsProvider, u"pin:p1:news"_s))
        EXPECT_EQ(ch.playlistId(), u"p1"_s);
}

TEST(LiveCells, PinsOfAnotherPlaylistReadItsOwnCatalogue) {
    LiveFixture f;
    // Gives p2 a catalogue source of its own, which it lacks in the previous test.
    test::OtherPlaylistPanel other(f);
    f.fx.prefs->setValue(kPinnedLiveCategoriesKey,
                         uR"([{"pid":"p2","id":"1","name":"News"},{"pid":"p2","id":"2","name":"Night"}])"_s);
    (void)f.settled(adultCategoryIdsForPlaylistProvider, u"p2"_s); // a pin shows nothing until they are known
    const struct {
        QString key;
        QStringList expected;
    } cases[] = {
        {u"pin:p2:1"_s, {u"1"_s, u"5"_s, u"9"_s}},
        {u"pin:p2:2"_s, {}},   // adult by p2's own category list, though the pin's name is not
        {u"pin:gone:1"_s, {}}, // no such playlist
    };
    for (const auto& c : cases)
        EXPECT_EQ(ids(f.settled(pinnedCategoryChannelsProvider, c.key)), c.expected) << c.key.toStdString();
    for (const LiveChannel& ch : f.settled(pinnedCategoryChannelsProvider, u"pin:p2:1"_s))
        EXPECT_EQ(ch.playlistId(), u"p2"_s);
    // The active repository would have logged a fetch for category "1" under this name, so zero
    // shows that the channels came from p2 alone.
    EXPECT_EQ(f.repo->calls[u"streams:1"_s], 0) << "the active playlist's catalogue was asked";

    markAdultUnlocked(f.fx.container);
    // After the unlock the category that was empty above lists its channels, so it had been
    // filtered and was not simply missing.
    EXPECT_EQ(ids(f.settled(pinnedCategoryChannelsProvider, u"pin:p2:2"_s)), (QStringList{u"2"_s, u"6"_s, u"10"_s}));
}

TEST(LiveCells, PinnedRailRows) {
    const std::vector<PinnedCategory> pins{{u"p1"_s, u"news"_s, u"News"_s},
                                           {u"gone"_s, u"news"_s, u"News"_s},
                                           {u"p1"_s, u"xx"_s, u"Hot XXX"_s},
                                           {u"p2"_s, u"kids"_s, u"Kids"_s},
                                           {u"p2"_s, u"sport"_s, u"Sport"_s}};
    const std::vector<db::Playlist> playlists{test::playlistRow(u"p1"_s), test::playlistRow(u"p2"_s)};
    HiddenByPlaylist hidden;
    hidden.byPlaylist[u"p2"_s] = {u"kids"_s};
    hidden.unscoped = {u"news"_s}; // p1 has no set of its own
    // The function gets no category list, so a pin can be judged adult only by what it carries
    // itself, such as the name "Hot XXX".
    const auto rows = [&](AdultVisibility v, const HiddenByPlaylist& h) {
        QStringList out;
        for (const auto& pin : pinnedRailRows(pins, playlists, v, h)) out << pin.playlistId + u':' + pin.categoryId;
        return out;
    };
    // Traced pin by pin: p1's news falls to the unscoped set, "gone" has no playlist row, xx is
    // adult, and kids is in p2's own set. Only p2's sport is left.
    EXPECT_EQ(rows(AdultVisibility::hidden, hidden), (QStringList{u"p2:sport"_s}));
    // With adult content visible and nothing hidden, the pin of the unknown playlist is still
    // dropped.
    EXPECT_EQ(rows(AdultVisibility::visible, {}), (QStringList{u"p1:news"_s, u"p1:xx"_s, u"p2:kids"_s, u"p2:sport"_s}));
}

TEST(LiveCells, HiddenOnOwnLine) {
    HiddenByPlaylist channels, categories;
    channels.byPlaylist[u"p1"_s] = {u"7"_s};
    categories.byPlaylist[u"p2"_s] = {u"news"_s};
    EXPECT_TRUE(liveHiddenOnOwnLine(categories, u"x"_s, channels, u"p1"_s, u"7"_s));
    EXPECT_FALSE(liveHiddenOnOwnLine(categories, u"x"_s, channels, u"p2"_s, u"7"_s)); // same id, other playlist
    // Channel 8 is not hidden itself; its category in p2 is enough.
    EXPECT_TRUE(liveHiddenOnOwnLine(categories, u"news"_s, channels, u"p2"_s, u"8"_s));
    // Empty ids match no hidden entry.
    EXPECT_FALSE(liveHiddenOnOwnLine(categories, u""_s, channels, u"p2"_s, u""_s));
}

TEST(LiveCells, ChannelCountsAreThoseOfTheShownCatalogue) {
    LiveFixture f;
    // Channels 4 and 5 are adult, so only the rest are counted; the divider is a channel here.
    ASSERT_EQ(ids(f.all(QString())), (QStringList{u"1"_s, u"2"_s, u"3"_s, u"6"_s}));
    // The counts arrive as an optional that is empty until they are ready, hence the wait before
    // it is dereferenced.
    ASSERT_TRUE(waitUntil([&] { return f.fx.container.read(liveChannelCountsProvider).has_value(); }));
    const LiveCatalogueStats counted = *f.fx.container.read(liveChannelCountsProvider);
    EXPECT_EQ(counted.total, 4);
    // News counts 1 and 3, sport counts 2 and 6.
    EXPECT_EQ(counted.perCategory, (QHash<QString, int>{{u"news"_s, 2}, {u"sport"_s, 2}}));

    // Counted on the ids as written, in any script; a channel without a category counts only in the total.
    LiveChannel::Data plain;
    plain.streamId = u"9"_s;
    plain.name = u"Nine"_s;
    const LiveCatalogueStats mixed = statsOf({channel(u"7"_s, u"ünï_news"_s), LiveChannel(plain),
                                              channel(u"8"_s, u"ünï_news"_s), channel(u"10"_s, u"news"_s)});
    EXPECT_EQ(mixed.total, 4);
    EXPECT_EQ(mixed.perCategory, (QHash<QString, int>{{u"ünï_news"_s, 2}, {u"news"_s, 1}}));
}
