/*
 * Checks which title an episode row shows, given the provider's label, an optional title from a
 * lookup, and the show, season and episode it belongs to. A label that names this very episode is
 * cut down to the episode's own name, while a label that says nothing beyond show and number gives
 * way to the lookup title. Labels that don't fit the show or the numbers are kept whole. The later
 * tests take the parts one by one: placeholders, own names, bare labels and the comparison of show
 * names.
 */
#include "data/domain/EpisodeNaming.h"

#include <gtest/gtest.h>

using namespace tarvo;
using namespace Qt::StringLiterals;

namespace {

const QString kShow = u"Harbour Lights"_s;
constexpr qint64 kSeason = 1;
constexpr qint64 kEpisode = 2;

// The last three fields have defaults, so most rows list just the label, the lookup title and the
// expected result. An expected nullopt means that no title is shown.
struct RowCase {
    std::optional<QString> provider;
    std::optional<QString> lookup;
    std::optional<QString> expected;
    std::optional<qint64> episode = kEpisode;
    qint64 season = kSeason;
    QString show = kShow;
};

TEST(EpisodeNaming, RowTitleOfProviderLabels) {
    const std::optional<QString> none;
    // Season 2 instead of 1, so the label is not about this episode. It is shown whole and even
    // wins over a lookup title.
    const QString storm = u"Harbour Lights - S02E02 - Storm"_s;
    // The same with the right season but episode 3.
    const QString fog = u"Harbour Lights - S01E03 - Fog"_s;
    // The "EN - " prefix means the show part matches only loosely, and a loose match needs a known
    // episode number. With nullopt as the episode the label stays uncut.
    const QString tagged = u"EN - Harbour Lights - S01E02 - The Pier"_s;
    // Show and number but no name. The lookup title replaces it, unless that is blank, as "  " is.
    const QString bare = u"Harbour Lights - S01E02"_s;
    // "Harbour" passes for "Harbour Lights" because it ends where a word ends; for "HarbourLights"
    // it does not, and the label stays whole. "Ha" is too short to be trusted as a show name. An
    // own name like "Episode 2" is only a placeholder, so it yields to a lookup title and is shown
    // when there is none.
    const std::vector<RowCase> cases = {
        {u"Harbour Lights - S01E02 - The Pier"_s, none, u"The Pier"_s},
        {u"harbour lights (2019) - s1 e2 - The Pier"_s, u"Lookup"_s, u"The Pier"_s},
        {u"  Harbour  Lights [FHD] - S001E0002 -  The Pier  "_s, none, u"The Pier"_s},
        {u"Harbour\u00a0Lights\u00a0-\u00a0S01E02\u00a0-\u00a0The Pier"_s, none, u"The Pier"_s},
        {tagged, none, u"The Pier"_s},
        {tagged, none, tagged, std::nullopt},
        {storm, u"Lookup"_s, storm},
        {fog, u"Lookup"_s, fog},
        {bare, u"The Pier"_s, u"The Pier"_s},
        {bare, u"  "_s, bare},
        {u"Harbour Lights - S01E02 - Episode 2"_s, u"The Pier"_s, u"The Pier"_s},
        {u"Harbour Lights - S01E02 - Episode 2"_s, none, u"Episode 2"_s},
        {u"S01E02 - The Pier"_s, u"Lookup"_s, u"S01E02 - The Pier"_s},
        {u"Ha - S01E02 - The Pier"_s, none, u"Ha - S01E02 - The Pier"_s},
        {u"Harbour - S01E02 - The Pier"_s, none, u"The Pier"_s},
        {u"Harbour - S01E02 - The Pier"_s, none, u"Harbour - S01E02 - The Pier"_s, kEpisode, kSeason,
         u"HarbourLights"_s},
        {u"The Pier"_s, u"Lookup"_s, u"The Pier"_s},
        {none, none, none},
        {u"   "_s, none, none},
        {none, u" Der Anruf "_s, u"Der Anruf"_s},
        // Other languages and numbering styles.
        {u"DE - Tatort - S12E03 - Der stille Tod"_s, none, u"Der stille Tod"_s, 3, 12, u"Tatort"_s},
        {u"Les Revenants (FR) - S01 E02 - Camille"_s, none, u"Camille"_s, 2, 1, u"Les Revenants"_s},
        {u"Метод - S01E02 - Пилот"_s, none, u"Пилот"_s, 2, 1, u"Метод"_s},
        {u"Метод - S01E02 - Пилот"_s, none, u"Метод - S01E02 - Пилот"_s, 2, 1, u"Методист"_s},
        {u"Kuzey Güney - S02E140 - Bölüm 140"_s, none, u"Bölüm 140"_s, 140, 2, u"Kuzey Güney"_s},
        {u"La casa de papel - S03E01"_s, u"Hemos vuelto"_s, u"Hemos vuelto"_s, 1, 3, u"La Casa de Papel"_s},
        {u"Harbour 2 - S01E02 - Next"_s, none, u"Harbour 2 - S01E02 - Next"_s, 2, 1, u"Harbour 24"_s},
        {u"Specials - S00E01 - Behind the Scenes"_s, none, u"Behind the Scenes"_s, 1, 0, u"Specials"_s},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(episodeRowTitle(c.episode, c.provider, c.lookup, c.season, c.show), c.expected)
            << c.provider.value_or(u"<none>"_s).toStdString() << " / show " << c.show.toStdString();
    }
}

TEST(EpisodeNaming, PlaceholdersAreShownOnlyWithoutALookupTitle) {
    // The number is not compared with the episode: " EPISODE  12 " is a placeholder although
    // kEpisode is 2.
    for (const QString& p : {u"Episode 2"_s, u"ep. 2"_s, u"EP2"_s, u"e 2"_s, u" EPISODE  12 "_s}) {
        EXPECT_TRUE(isPlaceholderEpisodeTitle(p)) << p.toStdString();
        EXPECT_EQ(episodeRowTitle(kEpisode, p, u"The Pier"_s, kSeason, kShow), u"The Pier"_s) << p.toStdString();
        // Only the ends are trimmed; the double space inside " EPISODE  12 " stays.
        EXPECT_EQ(episodeRowTitle(kEpisode, p, std::nullopt, kSeason, kShow), p.trimmed()) << p.toStdString();
    }
    // No number, a word that isn't recognised, a real name after the number, and a letter directly
    // after the number.
    for (const QString& p : {u"Episode"_s, u"Episodio 2"_s, u"Episode 2 - The Pier"_s, u"E2E"_s}) {
        EXPECT_FALSE(isPlaceholderEpisodeTitle(p)) << p.toStdString();
    }
}

TEST(EpisodeNaming, OwnNameAndBareLabelNeedThisSeasonAndEpisode) {
    struct Case {
        QString title;
        std::optional<qint64> episode;
        bool own;
        bool bare;
    };
    // A title is never both: `own` needs a name after the number, `bare` needs the title to end
    // there. "S01E02 - " is neither, since its dash is followed by nothing. "S01E22" fails because
    // the whole number is compared, not its first digits.
    const std::vector<Case> cases = {
        {u"Harbour Lights - S01E02 - The Pier"_s, kEpisode, true, false},
        {u"Harbour Lights - S01E02"_s, kEpisode, false, true},
        {u"Harbour Lights - S1E2"_s, std::nullopt, false, true}, // the exact show name needs no number
        {u"Harbour - S01E02"_s, std::nullopt, false, false},     // a loose show part does
        {u"Harbour Lights - S02E02"_s, kEpisode, false, false},
        {u"Harbour Lights - S01E22"_s, kEpisode, false, false},
        {u"Harbour Lights - S01E02 - "_s, kEpisode, false, false},
        {u"Harbour Lights -S01E02"_s, kEpisode, false, false}, // the dash needs space on both sides
        {u"Harbour Lights - S1234E02"_s, kEpisode, false, false},
        {u"(2019) - S01E02 - The Pier"_s, kEpisode, false, false}, // nothing left of the show part
    };
    for (const auto& c : cases) {
        EXPECT_EQ(episodeOwnName(c.title, c.episode, kSeason, kShow).has_value(), c.own) << c.title.toStdString();
        EXPECT_EQ(isBareEpisodeLabel(c.title, c.episode, kSeason, kShow), c.bare) << c.title.toStdString();
    }
}

TEST(EpisodeNaming, ComparableShowAndLooserComparison) {
    // Lower case, bracketed parts removed, ends trimmed and inner runs of spaces reduced to one.
    EXPECT_EQ(episode_detail::comparableShow(u" The  Office (US) [HD]\t"_s), u"the office"_s);
    // In Qt a null string equals an empty one, so either result passes.
    EXPECT_EQ(episode_detail::comparableShow(u"(2019)"_s), QString());
    struct Case {
        QString a;
        QString b;
        bool same;
    };
    // The order of the arguments matters: `a` may be a shortened form of `b`, but "harbour lights"
    // does not match the shorter "harbour". A language prefix is ignored on either side, yet what
    // remains must still be long enough, so "en - ha" fails. The last row's letter takes two
    // UTF-16 units; looking at just the first one would not show a letter and would wrongly see
    // the end of a word after "show".
    const std::vector<Case> cases = {
        {u"harbour"_s, u"harbour lights"_s, true},
        {u"harbour"_s, u"harbourlights"_s, false},
        {u"harbour"_s, u"harbour-lights"_s, true},
        {u"en - harbour lights"_s, u"harbour lights"_s, true},
        {u"harbour lights"_s, u"uk - harbour lights"_s, true},
        {u"ha"_s, u"harbour lights"_s, false},
        {u"en - ha"_s, u"harbour"_s, false},
        {u"harbour lights"_s, u"harbour"_s, false},
        {u"метод"_s, u"методист"_s, false},
        {u"метод"_s, u"метод 2"_s, true},
        {u"show"_s, u"show\U0001D400"_s, false}, // a letter outside the basic plane
    };
    for (const auto& c : cases) {
        EXPECT_EQ(episode_detail::sameShow(c.a, c.b), c.same) << c.a.toStdString() << " | " << c.b.toStdString();
    }
}

} // namespace
