/*
 * Pins what an episode queue reports about the item after its current index. One test builds
 * two-item queues standing on index 0 and compares the label made from the second item's number
 * and title. The other advances to the last item, where episode, image and label are all empty.
 * `advance()` hands its result back as a queue, and the later checks go on with that one.
 */
#include "state/playback/EpisodeQueue.h"

#include <gtest/gtest.h>

using namespace tarvo;
using namespace tarvo::state;
using namespace Qt::Literals::StringLiterals;

namespace {

// The season is fixed at 2, so a label without "S2" shows that the season is left out when the
// episode number is missing.
Episode episode(QString id, std::optional<qint64> number, std::optional<QString> title,
                std::optional<QString> still = std::nullopt) {
    Episode::Data d;
    d.id = std::move(id);
    d.season = 2;
    d.episodeNum = number;
    d.title = std::move(title);
    d.stillImage = std::move(still);
    return Episode(std::move(d));
}

} // namespace

TEST(EpisodeQueueTest, NextLabelNamesTheFollowingEpisode) {
    struct Case {
        std::optional<qint64> number;
        std::optional<QString> title;
        QString label;
    };
    const Case cases[] = {
        {3, u"Pilot"_s, u"S2 E3 · Pilot"_s},
        {std::nullopt, u"   "_s, u"Next episode"_s},
        {std::nullopt, std::nullopt, u"Next episode"_s},
        {3, std::nullopt, u"S2 E3"_s},
        {std::nullopt, u"Pilot"_s, u"Pilot"_s},
        {4, u"NF - Finale"_s, u"S2 E4 · Netflix - Finale"_s},
    };
    for (const auto& c : cases) {
        const EpisodeQueue queue(Series(u"9"_s, u"Show"_s),
                                 {episode(u"1"_s, 2, u"Before"_s), episode(u"2"_s, c.number, c.title)}, 0);
        EXPECT_EQ(queue.nextLabel(), c.label) << c.title.value_or(u"-"_s).toStdString();
    }
}

TEST(EpisodeQueueTest, AdvancingWalksToTheEndWhereNothingFollows) {
    const EpisodeQueue first(Series(u"9"_s, u"Show"_s),
                             {episode(u"1"_s, 1, u"A"_s), episode(u"2"_s, 2, u"B"_s, u"http://127.0.0.1:9/b.jpg"_s)},
                             0);
    EXPECT_EQ(first.nextEpisode()->id(), u"2"_s);
    EXPECT_EQ(first.nextImage(), u"http://127.0.0.1:9/b.jpg"_s);
    const EpisodeQueue last = first.advance();
    EXPECT_EQ(last.index(), 1);
    EXPECT_FALSE(last.nextEpisode());
    EXPECT_FALSE(last.nextImage());
    EXPECT_EQ(last.nextLabel(), QString());
    // Index -1 has no next episode, although -1 + 1 would point at the first item.
    EXPECT_FALSE(EpisodeQueue(first.series(), first.episodes(), -1).nextEpisode());
}
