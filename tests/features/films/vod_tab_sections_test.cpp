// The Movies and Series tabs' section rules without the screen: every empty section's texts in
// English (a key missing from the table would show the key itself), the continue and recently
// watched tiles' bars, artwork fallbacks and picks, and the group bar's focus labels.
#include "features/films/VodTabSections.h"

#include <gtest/gtest.h>

using namespace tarvo;
using namespace tarvo::ui;
using namespace Qt::StringLiterals;

namespace {

// A null message means the row fixes only the title. The test still demands some message for that
// section, just not a particular wording.
struct EmptyCase {
    VodSection section;
    bool series;
    const char16_t* title;
    const char16_t* message;
};

// For groups the title is the group's own name, "Heist night", as handed in by the test. The other
// titles are fixed texts that differ between the tabs only in some sections.
const EmptyCase kEmptyCases[] = {
    {VodSection::continueWatching, false, u"Nothing to continue",
     u"Movies you start watching show up here so you can pick up where you left off. Finished ones move to Recently "
     u"Watched."},
    {VodSection::continueWatching, true, u"Nothing to continue",
     u"Shows you start watching appear here so you can jump back into the next episode."},
    {VodSection::recentlyWatched, false, u"Nothing watched yet", u"Movies you watch show up here."},
    {VodSection::recentlyWatched, true, u"Nothing watched yet", u"Shows you watch show up here."},
    {VodSection::myList, false, u"Nothing in your list yet", u"Add a movie to My List to save it for later."},
    {VodSection::myList, true, u"Nothing in your list yet", u"Add a show to My List to save it for later."},
    {VodSection::favourites, false, u"No favourite movies yet", u"Mark a movie as a favourite and it appears here."},
    {VodSection::favourites, true, u"No favourite shows yet", u"Mark a show as a favourite and it appears here."},
    {VodSection::groups, false, u"Heist night",
     u"Nothing in this group yet. Open a film and use \"Add to group\" to put it here."},
    {VodSection::groups, true, u"Heist night",
     u"Nothing in this group yet. Open a show and use \"Add to group\" to put it here."},
    {VodSection::sharedWithMe, false, u"No movies shared with you yet.", nullptr},
    {VodSection::sharedWithMe, true, u"No series shared with you yet.", nullptr},
    {VodSection::sharedByMe, true, u"You haven’t shared anything yet.", nullptr},
};

TEST(VodTabSections, EverySectionsEmptyTextIsTheTablesEnglish) {
    for (const auto& c : kEmptyCases) {
        // The group name is passed for each section, so a section that wrongly used it as its
        // title would differ from the table.
        const VodEmptyText text = vodEmptyText(c.section, c.series, u"Heist night"_s);
        const std::string where = std::to_string(int(c.section)) + (c.series ? " series" : " movies");
        EXPECT_EQ(text.title, QString::fromUtf16(c.title)) << where;
        if (c.message) {
            EXPECT_EQ(text.message, QString::fromUtf16(c.message)) << where;
        }
        // Whatever the section, a text is never a bare key.
        EXPECT_FALSE(text.message.isEmpty() || text.message.contains(u'_')) << where;
    }
    // Categories has no empty text of its own and gives the default value, which would fail the
    // non-empty check above. That is why it is not a row in the table.
    EXPECT_EQ(vodEmptyText(VodSection::categories, false), VodEmptyText{});
}

// A device of nullopt stands for an entry of this device, and a name for one that came from
// another. The progress of 0.25 is what the tile's bar is compared with.
state::VodContinueEntry sectionFilm(const QString& id, const QString& playlist, std::optional<QString> device) {
    Movie::Data d;
    d.streamId = id;
    d.name = u"Film "_s + id;
    d.playlistId = playlist;
    state::VodContinueEntry e;
    e.movie = Movie(d);
    e.progress = 0.25;
    e.fromDevice = std::move(device);
    return e;
}

TEST(VodTabSections, EntryTilesBarFallbackAndPickFollowTheTabAndTheEntry) {
    // The three entries differ in one respect at a time: the first is ours and in the active
    // playlist p1, the second comes from another device, and the third belongs to p2. Only the
    // first meets both conditions for the artwork fallback.
    const QList<state::VodContinueEntry> entries{sectionFilm(u"1"_s, u"p1"_s, std::nullopt),
                                                 sectionFilm(u"2"_s, u"p1"_s, u"Lounge TV"_s),
                                                 sectionFilm(u"3"_s, u"p2"_s, std::nullopt)};
    // A pick is written as playlist, bar, id. "p2|3" therefore matches the third entry alone.
    VodEntryTileInputs in{.series = false, .recent = false, .activePlaylistId = u"p1"_s, .picks = {u"p2|3"_s}};
    const auto continuing = vodEntryTiles(entries, in);
    ASSERT_EQ(continuing.size(), 3u);
    // Only this device's entry of the active playlist falls back to the playlist's artwork.
    EXPECT_EQ(continuing[0].fallbackId, u"1"_s);
    EXPECT_EQ(continuing[1].fallbackId, QString());
    EXPECT_EQ(continuing[2].fallbackId, QString());
    EXPECT_DOUBLE_EQ(continuing[0].progress, 0.25);
    EXPECT_EQ((std::vector<bool>{continuing[0].picked, continuing[1].picked, continuing[2].picked}),
              (std::vector<bool>{false, false, true}));
    // Each tile opens its own entry, and rows stay apart by key.
    EXPECT_EQ(continuing[2].source, 2);
    EXPECT_NE(continuing[0].rowKey, continuing[1].rowKey);

    // The Movies tab's recently watched shows no bar; the Series tab's keeps it.
    in.recent = true;
    // -1 is the tile's value for no bar, distinct from 0, which would be a bar with nothing
    // watched. The entry itself still holds 0.25.
    EXPECT_DOUBLE_EQ(vodEntryTiles(entries, in)[0].progress, -1);
    state::VodContinueEntry show;
    show.series = Series(u"s9"_s, u"Show"_s);
    show.progress = 0.5;
    // `recent` is still true from above, so the tab alone decides here: the show keeps its 0.5
    // where the film lost its bar.
    in.series = true;
    EXPECT_DOUBLE_EQ(vodEntryTiles({show}, in)[0].progress, 0.5);
}

TEST(VodTabSections, TheGroupBarsFocusLabelsSitOnItsFirstChipAndTheNewChip) {
    // With no groups the new chip is also the first one. It then takes the bar's label and not its
    // own "GroupsNew" one, so focus sent to the group bar still finds a chip.
    const auto none = vodGroupChips({}, u"movies"_s);
    ASSERT_EQ(none.size(), 1u);
    EXPECT_TRUE(none[0].isNew);
    EXPECT_EQ(none[0].label, u"moviesGroupBar"_s);

    db::MediaGroup a;
    a.id = u"g1"_s;
    a.name = u"Heist night"_s;
    // A copy with the same name but another id. Two groups give three chips: the first holds the
    // bar's label, the middle one has none, and the new chip comes last with its own.
    db::MediaGroup b = a;
    b.id = u"g2"_s;
    const auto two = vodGroupChips({a, b}, u"series"_s);
    ASSERT_EQ(two.size(), 3u);
    EXPECT_EQ((QStringList{two[0].label, two[1].label, two[2].label}),
              (QStringList{u"seriesGroupBar"_s, QString(), u"seriesGroupsNew"_s}));
    EXPECT_EQ(two[2].name, u"New group"_s);
}

TEST(VodTabSections, TheChipRowMarksTheCurrentSectionAndCountsOnlyOnShared) {
    // The 4 is the number of shares. It must appear on the Shared chip, whose section is
    // sharedWithMe, and the other five chips must stay at 0 even though My List is the current
    // one.
    const auto rows = vodChipRows(VodSection::myList, 4);
    QStringList labels;
    for (const auto& r : rows) labels << r.label;
    EXPECT_EQ(labels, (QStringList{u"Categories"_s, u"Discover"_s, u"Continue Watching"_s, u"My List"_s,
                                   u"Favourites"_s, u"Shared"_s}));
    for (const auto& r : rows) {
        EXPECT_EQ(r.current, r.section == int(VodSection::myList)) << r.section;
        EXPECT_EQ(r.count, r.section == int(VodSection::sharedWithMe) ? 4 : 0) << r.section;
    }
}

} // namespace
