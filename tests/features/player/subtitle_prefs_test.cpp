// The remembered subtitle choices on the in-memory preferences: the 300-show cap and its order,
// the show key, what a stored choice asks of the engine, and a choice stored before the first load.

#include "features/player/SubtitlePrefs.h"

#include <gtest/gtest.h>

#include <QJsonDocument>
#include <QJsonObject>

using namespace tarvo;
using features::player::pickSubtitle;
using features::player::SubtitlePrefs;
using tarvo::player::SubtitleTrackInfo;

namespace {

SubtitleTrackInfo subTrack(const QString& id, std::optional<QString> language) {
    return SubtitleTrackInfo{.id = id, .title = std::nullopt, .language = std::move(language), .selected = false};
}

QJsonObject storedMap(const Preferences& store) {
    return QJsonDocument::fromJson(store.stringValue(SubtitlePrefs::kStoreKey).toUtf8()).object();
}

TEST(SubtitlePrefs, TheThreeHundredAndFirstShowEvictsTheFirstEvenWhenItsChoiceJustChanged) {
    auto store = Preferences::inMemory();
    SubtitlePrefs prefs(*store);
    prefs.load();
    for (int i = 0; i < 300; ++i) prefs.setFor(u"x|"_qs + QString::number(i), u"en"_qs);
    // A changed choice keeps its place in the order.
    prefs.setFor(u"x|0"_qs, u"__off__"_qs);
    EXPECT_EQ(prefs.choiceFor(u"x|0"_qs), u"__off__"_qs);
    prefs.setFor(u"x|300"_qs, u"de"_qs);

    EXPECT_EQ(prefs.order().size(), 300);
    EXPECT_EQ(prefs.order().first(), u"x|1"_qs);
    EXPECT_EQ(prefs.choiceFor(u"x|0"_qs), std::nullopt);
    EXPECT_EQ(prefs.choiceFor(u"x|300"_qs), u"de"_qs);
    const QJsonObject saved = storedMap(*store);
    EXPECT_EQ(saved.size(), 300);
    EXPECT_FALSE(saved.contains(u"x|0"_qs));

    // A later run reads the shows back in the order they were first stored.
    SubtitlePrefs next(*store);
    next.load();
    EXPECT_EQ(next.order(), prefs.order());
    EXPECT_EQ(next.choiceFor(u"x|300"_qs), u"de"_qs);
}

TEST(SubtitlePrefs, ReadsChoicesAlwaysOnFirstThenTheShowThenAStoredGlobalOff) {
    auto store = Preferences::inMemory();
    store->setValue(SubtitlePrefs::kStoreKey, u"{\"x|7\":\"fr\",\"x|8\":5}"_qs);
    store->setValue(SubtitlePrefs::kGlobalKey, u"__off__"_qs);
    SubtitlePrefs prefs(*store);
    prefs.load();
    EXPECT_EQ(prefs.choiceFor(u"x|7"_qs), u"fr"_qs);
    EXPECT_EQ(prefs.choiceFor(u"x|8"_qs), u"5"_qs); // values are turned into text
    EXPECT_EQ(prefs.choiceFor(u"x|9"_qs), u"__off__"_qs);
    prefs.setAlwaysOn(true);
    EXPECT_EQ(prefs.choiceFor(u"x|7"_qs), u"__on__"_qs);
    EXPECT_EQ(prefs.choiceFor(u"x|9"_qs), u"__on__"_qs);

    // Without a global off, a show with no choice has none.
    store->setValue(SubtitlePrefs::kGlobalKey, u"en"_qs);
    SubtitlePrefs other(*store);
    other.load();
    EXPECT_EQ(other.choiceFor(u"x|9"_qs), std::nullopt);
}

TEST(SubtitlePrefs, AStoredMapThatIsNotAnObjectRemembersNothingAndIsReplacedOnTheNextChoice) {
    for (const QString& stored : {u"[\"x|1\",\"en\"]"_qs, u"{broken"_qs, u"\"en\""_qs}) {
        auto store = Preferences::inMemory();
        store->setValue(SubtitlePrefs::kStoreKey, stored);
        SubtitlePrefs prefs(*store);
        prefs.load();
        EXPECT_TRUE(prefs.loaded()) << stored.toStdString();
        EXPECT_TRUE(prefs.order().isEmpty()) << stored.toStdString();
        prefs.setFor(u"x|2"_qs, u"en"_qs);
        EXPECT_EQ(storedMap(*store), (QJsonObject{{u"x|2"_qs, u"en"_qs}})) << stored.toStdString();
    }
}

// Another part of the program may store a choice before any player has loaded the map: the
// map stored earlier must survive, in memory and on disk, and a later load must not undo it.
TEST(SubtitlePrefs, AChoiceStoredBeforeTheFirstLoadKeepsTheStoredChoices) {
    auto store = Preferences::inMemory();
    store->setValue(SubtitlePrefs::kStoreKey, u"{\"x|7\":\"fr\"}"_qs);
    SubtitlePrefs prefs(*store);
    prefs.setFor(u"x|8"_qs, u"__off__"_qs);
    prefs.load();
    EXPECT_EQ(prefs.choiceFor(u"x|7"_qs), u"fr"_qs);
    EXPECT_EQ(prefs.choiceFor(u"x|8"_qs), u"__off__"_qs);
    EXPECT_EQ(storedMap(*store), (QJsonObject{{u"x|7"_qs, u"fr"_qs}, {u"x|8"_qs, u"__off__"_qs}}));
    EXPECT_EQ(prefs.order(), (QStringList{u"x|7"_qs, u"x|8"_qs}));
}

TEST(SubtitlePrefs, EpisodesOfASeriesShareTheirPlaylistsKey) {
    const std::optional<QString> none;
    struct Case {
        std::optional<QString> content, playlist, series;
        QString key;
    };
    const Case cases[] = {
        {u"e1"_qs, u"x"_qs, u"9"_qs, u"x|9"_qs}, {u"e2"_qs, u"x"_qs, u"9"_qs, u"x|9"_qs},
        {u"e1"_qs, u"y"_qs, u"9"_qs, u"y|9"_qs}, {u"7"_qs, u"x"_qs, u""_qs, u"x|7"_qs},
        {u"7"_qs, none, none, u"|7"_qs},         {none, none, none, u"|"_qs},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SubtitlePrefs::showKey(c.content, c.playlist, c.series), c.key) << c.key.toStdString();

    // Off for one episode is off for the next one of the same series, not in another playlist.
    auto store = Preferences::inMemory();
    SubtitlePrefs prefs(*store);
    prefs.load();
    prefs.setFor(SubtitlePrefs::showKey(u"e1"_qs, u"y"_qs, u"9"_qs), u"en"_qs);
    prefs.setFor(SubtitlePrefs::showKey(u"e1"_qs, u"x"_qs, u"9"_qs), u"__off__"_qs);
    EXPECT_EQ(prefs.choiceFor(SubtitlePrefs::showKey(u"e2"_qs, u"x"_qs, u"9"_qs)), u"__off__"_qs);
    EXPECT_EQ(prefs.choiceFor(SubtitlePrefs::showKey(u"e2"_qs, u"y"_qs, u"9"_qs)), u"en"_qs);
}

TEST(SubtitlePick, TheStoredChoiceAgainstTheTracks) {
    const QList<SubtitleTrackInfo> tracks{subTrack(u"1"_qs, std::nullopt), subTrack(u"2"_qs, u"EN"_qs),
                                          subTrack(u"3"_qs, u"de"_qs)};
    struct Case {
        const char* name;
        std::optional<QString> choice;
        bool live;
        bool keep;
        std::optional<QString> trackId; // none: subtitles off (unless kept)
    };
    const Case cases[] = {
        {"no choice: off", std::nullopt, false, false, std::nullopt},
        {"off", u"__off__"_qs, true, false, std::nullopt},
        {"on: the first track", u"__on__"_qs, false, false, u"1"_qs},
        {"en matches EN", u"en"_qs, true, false, u"2"_qs},
        {"DE matches de", u"DE"_qs, false, false, u"3"_qs},
        {"film, missing language: first track", u"fr"_qs, false, false, u"1"_qs},
        {"live, missing language: kept", u"fr"_qs, true, true, std::nullopt},
    };
    for (const Case& c : cases) {
        const auto pick = pickSubtitle(c.choice, tracks, c.live);
        EXPECT_EQ(pick.keep, c.keep) << c.name;
        EXPECT_EQ(pick.track ? std::optional(pick.track->id) : std::nullopt, c.trackId) << c.name;
    }
    EXPECT_TRUE(pickSubtitle(u"__on__"_qs, {}, false).keep);
}

} // namespace
