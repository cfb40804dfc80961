/*
 * Checks how watch history and the channels now listed are merged into the recent channels rows.
 * recentChannelRows walks history given newest first, looks each row up among the listed channels
 * and applies the rules for known playlists, hidden categories and adult content. The tests
 * flatten the result with keys() or look at its size and ends.
 */
#include "data/domain/RecentChannels.h"

#include <gtest/gtest.h>

using namespace tarvo;
using namespace Qt::StringLiterals;

namespace {

db::WatchHistoryData row(QString id, QString playlist, qint64 at, std::optional<QString> title = u"Saved"_s,
                         QString type = u"channel"_s) {
    db::WatchHistoryData r;
    r.contentType = std::move(type);
    r.contentId = std::move(id);
    r.playlistId = std::move(playlist);
    r.watchedAt = at;
    r.title = std::move(title);
    return r;
}

// The playlist is fixed to p1, so a history row of p2 with the same id must not match this
// channel.
LiveChannel listed(QString id, QString name, QString category = u"c"_s) {
    LiveChannel::Data d;
    d.streamId = std::move(id);
    d.name = std::move(name);
    d.categoryId = std::move(category);
    d.playlistId = u"p1"_s;
    return LiveChannel(d);
}

// One string holds identity, time and name, as in "p1|7@900=Seven".
QStringList keys(const QList<RecentChannelRow>& rows) {
    QStringList out;
    for (const auto& r : rows) out << r.channel.identity() + u'@' + QString::number(r.at) + u'=' + r.channel.name();
    return out;
}

} // namespace

TEST(RecentChannels, RowsAreKeyedByPlaylistAndId) {
    // The map is keyed by stream id alone, so the playlist has to be compared separately.
    const QHash<QString, LiveChannel> channels{{u"7"_s, listed(u"7"_s, u"Seven"_s)},
                                               {u"8"_s, listed(u"8"_s, u"[x] Eight"_s)},
                                               {u"9"_s, listed(u"9"_s, u"Nine"_s, u"hid"_s)}};
    const std::vector<db::WatchHistoryData> history{
        row(u"7"_s, u"p1"_s, 900),
        row(u"7"_s, u"p2"_s, 800, u"Seven elsewhere"_s), // same id, other playlist: another channel
        row(u"7"_s, u"p1"_s, 700),                       // older row of a listed channel
        row(u"m"_s, u"p1"_s, 650, u"Film"_s, u"movie"_s),
        row(u"gone"_s, u"p1"_s, 600, std::nullopt),    // no title, not listed
        row(u"old"_s, u"p1"_s, 500, u"Old channel"_s), // no longer listed: from the row
        row(u"8"_s, u"p1"_s, 400),                     // adult by its title
        row(u"9"_s, u"p1"_s, 300),                     // in a hidden category
        row(u"5"_s, u"elsewhere"_s, 200),              // of a playlist that no longer exists
    };
    RecentChannelRules rules;
    rules.knownPlaylists = {u"p1"_s, u"p2"_s};
    rules.hidden = [](const QString& playlist, const QString&, const QString& category) {
        return playlist == u"p1" && category == u"hid";
    };
    // The row at 900 shows the listed name "Seven", not its saved title, and the one at 700 folds
    // into it. Rows without a listed channel take the saved title.
    EXPECT_EQ(keys(recentChannelRows(history, channels, rules)),
              (QStringList{u"p1|7@900=Seven"_s, u"p2|7@800=Seven elsewhere"_s, u"p1|old@500=Old channel"_s}));

    rules.visibility = AdultVisibility::visible;
    rules.hidden = {};
    // The rows at 400 and 300 join the three above. The film, the untitled row and the one of an
    // unknown playlist stay out.
    EXPECT_EQ(recentChannelRows(history, channels, rules).size(), 5);
}

TEST(RecentChannels, AtMostThirtyNewestFirst) {
    std::vector<db::WatchHistoryData> history;
    // Times run from 50 down to 1, so thirty rows end at 21.
    for (int i = 50; i > 0; --i) history.push_back(row(QString::number(i), u"p1"_s, i));
    const QList<RecentChannelRow> rows = recentChannelRows(history, {}, {});
    ASSERT_EQ(rows.size(), 30);
    EXPECT_EQ(rows.first().at, 50);
    EXPECT_EQ(rows.last().at, 21);
}
