#include "app/scaffold/overlays/ReminderChannels.h"

#include <gtest/gtest.h>

using namespace tarvo;
using namespace tarvo::app;
using namespace Qt::StringLiterals;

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
