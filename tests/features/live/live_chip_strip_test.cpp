/*
 * Checks the functions and models behind the live tab's chip row, group picker and narrow shared
 * lists, without loading QML. Row builders get plain values, and their rows are flattened to
 * strings so that one comparison covers order, presence and selection. The models are driven
 * through their setters, with signal spies reading the id and label they emit. One test puts the
 * strip on a container instead, where categories arrive asynchronously and must be waited for.
 * Selections travel as strings: empty means all channels, double underscores mark fixed lists, a
 * __group__ prefix marks a group, and a category goes by its bare id.
 */
#include "features/live/LiveChipStripModel.h"
#include "features/live/LiveGroupPickerModel.h"
#include "features/live/LiveNarrowModel.h"
#include "state/live/LiveCells.h"

#include "state/CatalogueTestUtil.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace tarvo;
using namespace tarvo::ui;
using namespace Qt::StringLiterals;

namespace {

// Keeps the display order and marks each selected row, so a second marked chip fails the
// comparison just as a missing or misplaced one does.
QStringList chipIds(const std::vector<LiveChipRow>& rows) {
    QStringList out;
    for (const auto& r : rows) out << r.chipId + (r.selected ? u"*"_s : QString());
    return out;
}

// The same flattening for picker rows. Headings and dividers have keys too, so their places in the
// list are compared along with the entries.
QStringList pickerKeys(const std::vector<LivePickerRow>& rows) {
    QStringList out;
    for (const auto& r : rows) out << r.rowKey + (r.selected ? u"*"_s : QString());
    return out;
}

// The names are not in alphabetical order and hold "news" in two different cases, so the picker
// tests can show that the given order is kept and that case is ignored.
const std::vector<LiveNamedItem> kCategories{
    {u"n1"_s, u"World News"_s}, {u"s1"_s, u"Sport"_s}, {u"n2"_s, u"news 24"_s}, {u"k1"_s, u"Kids"_s}};
const std::vector<LiveNamedItem> kGroups{{u"g1"_s, u"Evening"_s}, {u"g2"_s, u"Football"_s}};

QVariantList asList(const std::vector<LiveNamedItem>& items) { return variantListOf(items); }

} // namespace

// Which chips show and which one is marked; "*" marks the selected chip.
TEST(LiveChipStrip, ChipsFollowRecentsAndSelection) {
    const struct {
        QString selection;
        int recent;
        QStringList expected;
    } cases[] = {
        {{}, 0, {u"all*"_s, u"favourites"_s, u"shared"_s}}, // no channel watched yet: no "recent"
        {{}, 3, {u"recent"_s, u"all*"_s, u"favourites"_s, u"shared"_s}},
        {u"__recent__"_s, 1, {u"recent*"_s, u"all"_s, u"favourites"_s, u"shared"_s}},
        {u"__favourites__"_s, 0, {u"all"_s, u"favourites*"_s, u"shared"_s}},
        {u"__shared_with_me__"_s, 0, {u"all"_s, u"favourites"_s, u"shared*"_s}},
        // Selections without a chip of their own mark none.
        {u"__shared_by_me__"_s, 0, {u"all"_s, u"favourites"_s, u"shared"_s}},
        {u"news"_s, 2, {u"recent"_s, u"all"_s, u"favourites"_s, u"shared"_s}},
    };
    // The third argument is the number shown on the shared chip. It stays 0 here because chipIds
    // does not look at counts.
    for (const auto& c : cases)
        EXPECT_EQ(chipIds(liveChipRows(c.selection, c.recent, 0)), c.expected) << c.selection.toStdString();

    // One recent channel brings the recent chip in at index 0, which puts favourites at 2 and
    // shared at 3 in the checks below.
    const auto rows = liveChipRows({}, 1, 0);
    EXPECT_EQ(rows[0].icon, u"history"_s);
    EXPECT_TRUE(rows[2].labelKey.isEmpty()); // favourites: the heart alone
    EXPECT_EQ(rows[3].count, 0);             // no pill at 0
    // Without recents the indexes shift down by one, but shared is still the last chip, hence
    // back().
    EXPECT_EQ(liveChipRows({}, 0, 4).back().count, 4);
}

TEST(LiveChipStrip, AChipSendsItsSelectionAndLabel) {
    // With both pointers null there is no container to read from, so the recents count has to be
    // given by hand.
    LiveChipStripModel strip(nullptr, nullptr);
    // Must come before the loop: the recent chip can be chosen only while the count is above 0, as
    // the end of this test shows.
    strip.setRecentCount(2);
    QSignalSpy chosen(&strip, &LiveChipStripModel::chosen);
    const struct {
        QString chip;
        QString id;
        QString label;
    } cases[] = {
        {u"recent"_s, u"__recent__"_s, u"Recently Watched"_s},
        {u"all"_s, QString(), u"All"_s},
        {u"favourites"_s, u"__favourites__"_s, u"Favourites"_s},
        {u"shared"_s, u"__shared_with_me__"_s, u"Shared with me"_s},
    };
    for (const auto& c : cases) {
        strip.chooseChip(c.chip);
        // An ASSERT, because at(0) on a spy that caught nothing would read out of range.
        ASSERT_EQ(chosen.count(), 1) << c.chip.toStdString();
        EXPECT_EQ(chosen.at(0).at(0).toString(), c.id);
        EXPECT_EQ(chosen.at(0).at(1).toString(), c.label);
        // Emptied after each chip, so that a count of 1 always refers to the chip just chosen.
        chosen.clear();
    }
    strip.setRecentCount(0);
    strip.chooseChip(u"recent"_s); // gone with the last recent channel
    EXPECT_EQ(chosen.count(), 0);
}

// The two flags flip together. A selection that resolves to an item gives that item's name with
// false, true; one that does not gives the key live_categories_label with true, false. A deleted
// group therefore looks the same as no selection.
TEST(LiveChipStrip, DropdownNamesTheSelectedGroupOrCategory) {
    const struct {
        const char* name;
        QString selection;
        LiveDropdownLabel expected;
    } cases[] = {
        {"nothing selected", {}, {u"live_categories_label"_s, true, false}},
        {"a category", u"s1"_s, {u"Sport"_s, false, true}},
        {"a group", u"__group__g2"_s, {u"Football"_s, false, true}},
        {"a deleted group", u"__group__gone"_s, {u"live_categories_label"_s, true, false}},
        {"a fixed list", u"__favourites__"_s, {u"live_categories_label"_s, true, false}},
        {"an unknown category", u"zz"_s, {u"live_categories_label"_s, true, false}},
    };
    for (const auto& c : cases) EXPECT_EQ(liveDropdownLabel(c.selection, kCategories, kGroups), c.expected) << c.name;
    // The first entry with the id wins.
    const std::vector<LiveNamedItem> twice{{u"a"_s, u"First"_s}, {u"a"_s, u"Second"_s}};
    EXPECT_EQ(liveDropdownLabel(u"a"_s, twice, {}).text, u"First"_s);
}

// A query of blanks counts as empty. The selected group g2 gets the mark and fixed:all loses it,
// while the count of 3 brings in the recordings entry.
TEST(LiveGroupPicker, EmptyQueryListsFixedEntriesGroupsActionsThenCategories) {
    EXPECT_EQ(pickerKeys(livePickerRows(u"  "_s, u"__group__g2"_s, kCategories, kGroups, 3)),
              (QStringList{u"head:fixed"_s, u"fixed:all"_s, u"fixed:recent"_s, u"fixed:favourites"_s,
                           u"fixed:sharedByMe"_s, u"div:fixed"_s, u"head:groups"_s, u"group:g1"_s, u"group:g2*"_s,
                           u"editGroups"_s, u"showHideGroups"_s, u"recordings"_s, u"div:categories"_s,
                           u"head:categories"_s, u"cat:n1"_s, u"cat:s1"_s, u"cat:n2"_s, u"cat:k1"_s}));
    // No groups: no group heading; no finished recording: no recordings entry.
    const auto bare = livePickerRows({}, {}, kCategories, {}, 0);
    // The first ten rows are enough, since the categories after them were compared above. The
    // empty selection marks fixed:all, and the first divider is followed directly by editGroups.
    EXPECT_EQ(
        pickerKeys(bare).mid(0, 10),
        (QStringList{u"head:fixed"_s, u"fixed:all*"_s, u"fixed:recent"_s, u"fixed:favourites"_s, u"fixed:sharedByMe"_s,
                     u"div:fixed"_s, u"editGroups"_s, u"showHideGroups"_s, u"div:categories"_s, u"head:categories"_s}));
    const auto recordings = livePickerRows({}, {}, {}, {}, 7);
    // Looked up by key, since its index depends on which optional rows are present.
    const auto it = std::find_if(recordings.begin(), recordings.end(),
                                 [](const LivePickerRow& r) { return r.rowKey == u"recordings"_s; });
    ASSERT_NE(it, recordings.end());
    EXPECT_EQ(it->subtitle, u"7"_s);
}

TEST(LiveGroupPicker, QueryKeepsOnlyMatchingCategories) {
    const struct {
        QString query;
        QString selection;
        QStringList expected;
    } cases[] = {
        {u"news"_s, {}, {u"cat:n1"_s, u"cat:n2"_s}},
        {u"  NEWS "_s, u"n2"_s, {u"cat:n1"_s, u"cat:n2*"_s}}, // trimmed, any case
        {u"ort"_s, {}, {u"cat:s1"_s}},                        // anywhere in the name
        {u"evening"_s, {}, {}},                               // groups are not searched
        {u"all"_s, {}, {}},                                   // nor the fixed entries
    };
    // The recordings count is 2, yet no expected list has a recordings entry: a query removes
    // actions, headings and dividers along with the fixed entries and groups.
    for (const auto& c : cases)
        EXPECT_EQ(pickerKeys(livePickerRows(c.query, c.selection, kCategories, kGroups, 2)), c.expected)
            << c.query.toStdString();
}

// choose() returns whether the key led to anything. Entries that select send chosen with an id and
// a label, while the three action rows each have a signal of their own.
TEST(LiveGroupPicker, ChoosingSendsTheSelectionOrTheAction) {
    LiveGroupPickerModel picker;
    picker.setCategories(asList(kCategories));
    picker.setGroups(asList(kGroups));
    picker.setRecordingsCount(1);
    QSignalSpy chosen(&picker, &LiveGroupPickerModel::chosen);
    QSignalSpy edit(&picker, &LiveGroupPickerModel::editGroupsRequested);
    QSignalSpy showHide(&picker, &LiveGroupPickerModel::showHideGroupsRequested);
    QSignalSpy recordings(&picker, &LiveGroupPickerModel::recordingsRequested);

    const struct {
        QString key;
        QString id;
        QString label;
    } picks[] = {
        {u"fixed:all"_s, QString(), u"All"_s},
        {u"fixed:recent"_s, u"__recent__"_s, u"Recently Watched"_s},
        {u"fixed:favourites"_s, u"__favourites__"_s, u"Favourites"_s},
        {u"fixed:sharedByMe"_s, u"__shared_by_me__"_s, u"Shared by me"_s},
        {u"group:g2"_s, u"__group__g2"_s, u"Football"_s},
        {u"cat:s1"_s, u"s1"_s, u"Sport"_s},
    };
    for (const auto& p : picks) {
        EXPECT_TRUE(picker.choose(p.key)) << p.key.toStdString();
        ASSERT_EQ(chosen.count(), 1) << p.key.toStdString();
        EXPECT_EQ(chosen.at(0).at(0).toString(), p.id);
        EXPECT_EQ(chosen.at(0).at(1).toString(), p.label);
        chosen.clear();
    }
    EXPECT_TRUE(picker.choose(u"editGroups"_s));
    EXPECT_TRUE(picker.choose(u"showHideGroups"_s));
    EXPECT_TRUE(picker.choose(u"recordings"_s));
    // The sum shows that three picks gave three signals in total; the next line ties one of them
    // to recordings.
    EXPECT_EQ(edit.count() + showHide.count() + recordings.count(), 3);
    EXPECT_EQ(recordings.count(), 1);
    // Headings, dividers and entries filtered away do nothing.
    EXPECT_FALSE(picker.choose(u"head:fixed"_s));
    EXPECT_FALSE(picker.choose(u"div:fixed"_s));
    // Only "Kids" contains "kid", so cat:s1 is refused although Sport is still among the
    // categories: a key counts only while its row is listed.
    picker.setQuery(u"kid"_s);
    EXPECT_FALSE(picker.choose(u"cat:s1"_s));
    EXPECT_TRUE(picker.choose(u"cat:k1"_s));
    // The spy was last cleared in the loop, so this 1 also shows that the actions and the refused
    // keys sent no chosen.
    EXPECT_EQ(chosen.count(), 1);
}

// Without categories given, the strip reads the live categories cell (empty until loaded) and
// the recently watched cell.
TEST(LiveChipStrip, CategoriesAndRecentsComeFromTheCellsUnlessGiven) {
    test::CatalogueFixture f;
    f.setProfile(false);
    f.fx.setPlaylists({test::playlistRow(u"p1"_s, true)});
    f.repo->live = {Category(u"news"_s, u"News"_s), Category(u"sport"_s, u"Sport"_s)};
    LiveChipStripModel strip(&f.fx.container, nullptr);
    strip.setSelection(u"sport"_s);
    // The categories cell loads asynchronously. Reading the dropdown text before both categories
    // are there would give the fallback label.
    ASSERT_TRUE(test::waitUntil([&] { return strip.categoryList().size() == 2; }));
    EXPECT_EQ(strip.dropdownText(), u"Sport"_s);
    EXPECT_TRUE(strip.dropdownHighlighted());
    EXPECT_EQ(chipIds(strip.chipRows()).first(), u"all"_s); // nothing watched on this device

    // Same id, different name, so the text shows which source was used.
    strip.setCategories(QVariantList{QVariantMap{{u"id"_s, u"sport"_s}, {u"name"_s, u"Given"_s}}});
    EXPECT_EQ(strip.dropdownText(), u"Given"_s);
    // An invalid QVariant means "not given" and returns the strip to the cell, whose name is
    // expected at once, without another wait.
    strip.setCategories(QVariant());
    EXPECT_EQ(strip.dropdownText(), u"Sport"_s);
}

// In the result the first flag picks the sent list and the second shows the toggle. Sent is
// sharedByMe, or sentView off a TV; the toggle is missing only when sharedByMe and tv are both
// set.
TEST(LiveNarrow, SharedBodyByModeDeviceAndSide) {
    const struct {
        const char* name;
        bool sharedByMe, tv, sentView;
        LiveSharedBody expected;
    } cases[] = {
        {"received", false, false, false, {false, true}},
        {"received, sent side chosen", false, false, true, {true, true}},
        {"TV: received whatever the side", false, true, true, {false, true}},
        {"sent", true, false, false, {true, true}},
        {"TV: the sent list stands alone", true, true, false, {true, false}},
    };
    for (const auto& c : cases) EXPECT_EQ(liveSharedBody(c.sharedByMe, c.tv, c.sentView), c.expected) << c.name;
}

TEST(LiveNarrow, AttributionsNameSendersOrRecipients) {
    LiveNarrowModel m;
    m.setSendersTemplate(u"From %s"_s);
    m.setRecipientsTemplate(u"To %s (%s)"_s);
    m.setSenders({{u"p|1"_s, QStringList{u"Ann"_s, u"Bo"_s}}, {u"p|2"_s, QStringList{}}});
    // The "$1" in the name must come out as typed, so the name may not be treated as a replacement
    // pattern when it is put into the template.
    m.setRecipients({{u"p|3"_s, QStringList{u"Cy $1"_s}}});
    EXPECT_EQ(m.listSelection(), u"__shared_with_me__"_s);
    EXPECT_EQ(m.listAttributions(), (QVariantMap{{u"p|1"_s, u"From Ann, Bo"_s}})); // no names, no line
    m.setSharedByMe(true);
    EXPECT_EQ(m.listSelection(), u"__shared_by_me__"_s);
    EXPECT_EQ(m.listTitleKey(), u"shared_by_me"_s);
    EXPECT_EQ(m.listAttributions(), (QVariantMap{{u"p|3"_s, u"To Cy $1 (%s)"_s}})); // first marker only
    // The portrait column attributes only the received list.
    m.setSelection(u"__shared_by_me__"_s);
    EXPECT_TRUE(m.portraitAttributions().isEmpty());
    m.setSelection(u"__shared_with_me__"_s);
    EXPECT_EQ(m.portraitAttributions().value(u"p|1"_s).toString(), u"From Ann, Bo"_s);
}
