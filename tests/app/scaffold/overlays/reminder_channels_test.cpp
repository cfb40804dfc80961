/*
 * Checks which channels count as adult and when a reminder for one is filtered out. The first two
 * tests run plain functions over tables: the rules for titles and category names, then the
 * decision for a channel, which joins those rules with the channel's own flag, its category and a
 * strict mode. The last test runs ReminderChannels over a fake catalogue, where the profile and
 * the adult unlock decide how much of that applies. Its filter answers asynchronously, so each
 * result is awaited.
 */
#include "app/scaffold/overlays/ReminderChannels.h"

#include "state/CatalogueTestUtil.h"

#include <gtest/gtest.h>

using namespace tarvo;
using namespace tarvo::app;
using namespace Qt::StringLiterals;

// The title rule is the narrower one: it wants a bracketed x in either case or an upper-case XXX
// set off as a tag, so "XXXL Sports" fails it. The category rule accepts a marker anywhere, even
// inside a word.
TEST(ReminderAdultRules, TitlesAndCategoryNames) {
    const struct {
        QString text;
        bool title;    // isAdultItemTitle
        bool category; // isAdultCategoryName
    } cases[] = {
        {u"[X] Night"_s, true, true},       {u"   (x) late"_s, true, true},
        {u"XXX - Movie"_s, true, true},     {u"| XXX | Film"_s, true, true},
        {u"AB-XXX | Film"_s, true, true},   {u"XXX-12 - Film"_s, true, true},
        {u"xxx - film"_s, false, true}, // the filing tag is upper case
        {u"XXXL Sports"_s, false, true},    {u"Adults Only"_s, false, true},
        {u"FÜR ERWACHSENE"_s, false, true}, {u"Sussex News"_s, false, true}, // the markers are plain substrings
        {u"News 24"_s, false, false},       {u""_s, false, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(isAdultItemTitle(c.text), c.title) << c.text.toStdString();
        EXPECT_EQ(isAdultCategoryName(c.text), c.category) << c.text.toStdString();
    }
}

TEST(ReminderAdultRules, OneChannelThroughTheFilter) {
    const auto channel = [](QString name, bool flagged, QString category) {
        LiveChannel::Data d;
        d.streamId = u"1"_s;
        d.name = std::move(name);
        d.isAdult = flagged;
        d.categoryId = std::move(category);
        return LiveChannel(d);
    };
    // Category 66 is the adult one, so the third case is filtered by its category alone, with a
    // plain name and no flag.
    const QSet<QString> adultCategories{u"66"_s};
    const struct {
        LiveChannel channel;
        bool strict;
        bool out;
    } cases[] = {
        {channel(u"News"_s, false, u"1"_s), false, false},
        {channel(u"News"_s, true, u"1"_s), false, true},
        {channel(u"News"_s, false, u"66"_s), false, true},
        {channel(u"[x] News"_s, false, u"1"_s), false, true},
        {channel(u"Adult Swim"_s, false, u"1"_s), false, false},
        {channel(u"Adult Swim"_s, false, u"1"_s), true, true}, // a kid profile filters every marker
    };
    for (const auto& c : cases)
        EXPECT_EQ(isAdultChannel(c.channel, adultCategories, c.strict), c.out)
            << c.channel.name().toStdString() << " strict=" << c.strict;
}

TEST(ReminderChannels, AdultFilterFollowsTheProfileAndTheUnlock) {
    const auto channel = [](QString name, QString category) {
        LiveChannel::Data d;
        d.streamId = u"1"_s;
        d.name = std::move(name);
        d.categoryId = std::move(category);
        return LiveChannel(d);
    };
    const LiveChannel filed = channel(u"Night"_s, u"66"_s);      // in an adult category of the catalogue
    const LiveChannel marked = channel(u"Adult Swim"_s, u"1"_s); // a marker only a kid profile minds
    const LiveChannel plain = channel(u"News"_s, u"1"_s);
    const struct {
        const char* name;
        bool kid;
        bool unlocked;
        bool filedOut, markedOut, plainOut;
    } cases[] = {
        {"locked", false, false, true, false, false},
        {"unlocked", false, true, false, false, false},
        {"kid, unlock ignored", true, true, true, true, false},
    };
    for (const auto& c : cases) {
        // Each case builds its own fixture, so an unlock made in one cannot carry over to the
        // next.
        test::CatalogueFixture f;
        // Category 66 counts as adult through its name, which ReminderChannels has to look up in
        // the catalogue; the channel itself carries no flag.
        f.repo->live = {Category(u"66"_s, u"XXX"_s), Category(u"1"_s, u"News"_s)};
        f.setProfile(c.kid);
        // For the kid profile the unlock is set as well, and both adult channels must still be
        // filtered out.
        if (c.unlocked) state::markAdultUnlocked(f.fx.container);
        ReminderChannels reminders(f.fx.container);
        EXPECT_EQ(test::await(reminders.adultFilteredOut(filed)), c.filedOut) << c.name;
        EXPECT_EQ(test::await(reminders.adultFilteredOut(marked)), c.markedOut) << c.name;
        EXPECT_EQ(test::await(reminders.adultFilteredOut(plain)), c.plainOut) << c.name;
    }
}
