// The live guide screen's state on fake sources and the fake clock: the source it opens on, the
// channel cap, sources that give nothing to show, a switch asked for while another loads, the
// keys of its columns and the play and reminder actions.
#include "features/guide/LiveGuideState.h"

#include "core/i18n/AppStrings.h"
#include "core/i18n/LocaleController.h"
#include "support/Async.h"
#include "support/FakeClock.h"

#include <QCoroSignal>
#include <QTimer>

#include <gtest/gtest.h>

#include <map>
#include <memory>

using namespace tarvo;
using namespace tarvo::test;
using features::guide::LiveGuidePane;
using features::guide::LiveGuideSource;
using features::guide::LiveGuideState;

namespace {

// The ids run from "1" upwards while the guide's rows start at 0, so channel "2" stands on row 1.
// Every source built from this function shares the same ids, which lets a test tell "the channel
// is not in this source" from "the guide did not look for it". A count of 0 gives an empty list.
QList<LiveChannel> lgChannels(int count) {
    QList<LiveChannel> list;
    for (int i = 1; i <= count; ++i) list.append(LiveChannel(QString::number(i), u"Channel %1"_qs.arg(i)));
    return list;
}

// The content id repeats the stream id, so a test can check that the play requests still pair up
// with the channels after a filter or a dropped channel.
playback::Playable lgRequest(const LiveChannel& c) {
    return playback::Playable({.url = u"http://127.0.0.1/live/%1.ts"_qs.arg(c.streamId()),
                               .title = c.name(),
                               .kind = playback::PlayKind::Live,
                               .contentId = c.streamId(),
                               .playlistId = u"p"_qs});
}

// Counts from the clock the guide itself reads, so call it while the rig's fake clock is in place.
// Negative minutes lie in the past.
QDateTime lgAt(qint64 minutesFromNow) {
    return QDateTime::fromMSecsSinceEpoch(Clock::instance().nowMs(), Qt::UTC).addSecs(minutesFromNow * 60);
}

// Fakes what the guide reads and what it asks of its host, and logs both. The callbacks capture
// the rig by pointer, so the guide is declared last: members go in reverse order, and the guide is
// gone before the lists and the clock it works on.
struct LiveGuideRig {
    ScopedFakeClock clock;
    // Three fixed sources stand before these in the column, so News is row 3, Sport row 4 and
    // World News row 5. Two of the names contain "news", which the source query test relies on.
    QList<Category> categories{Category(u"10"_qs, u"News"_qs), Category(u"20"_qs, u"Sport"_qs),
                               Category(u"30"_qs, u"World News"_qs)};
    QMap<QString, int> counts; // channels by category id ("" all, "fav" favourites); 2 when not given
    std::optional<QList<LiveChannel>> recents;
    // Checked against the category being read and not against the channel, because the same stream
    // ids occur in every category.
    QSet<QString> unbuildable;  // category ids whose channels give no play request
    QStringList unbuildableIds; // stream ids that give none
    // Filled when a read starts, before it waits at a gate, so a read that still hangs is already
    // listed.
    QStringList loads;
    // A read of that category id waits until its gate fires.
    std::map<QString, std::unique_ptr<QTimer>> gates;
    // Looked up by stream id when the guide asks, so a test may fill it after the guide has
    // opened.
    QMap<QString, QList<EpgProgramme>> schedules;
    QStringList calls;
    bool canRecord{false};
    bool withCallback{false};
    QString loadingCategory; // the id of the channels read now running
    std::unique_ptr<LiveGuideState> guide;

    // Starts the guide at once, so the counts, gates, recents and unbuildable ids that the first
    // source depends on must be set before this call.
    void open(LiveGuideState::Inputs inputs = {}) {
        LiveGuideState::Host host;
        host.close = [this] { calls << u"close"_qs; };
        host.playList = [this](QList<LiveChannel> list, int i, QString label) {
            calls << u"player %1/%2 %3"_qs.arg(i).arg(list.size()).arg(label);
        };
        // Decided once, here: changing withCallback after open() has no effect. Left unset, the
        // guide plays through playList.
        if (withCallback) host.onPlayChannel = [this](playback::Playable p) { calls << u"handed "_qs + p.title(); };
        host.canRecord = [this] { return canRecord; };
        // Answers from the log: the first call for a title says the reminder is set, and a later
        // one says it is removed. It does not alternate beyond that, as the title stays in the
        // log.
        host.toggleReminder = [this](playback::Playable, EpgProgramme p) -> QCoro::Task<bool> {
            const bool set = !calls.contains(u"remind "_qs + p.title());
            calls << u"remind "_qs + p.title();
            co_return set;
        };
        LiveGuideState::Sources s;
        s.categories = [this]() -> QCoro::Task<QList<Category>> {
            QList<Category> copy = categories;
            co_return copy;
        };
        s.channels = [this](QString id) -> QCoro::Task<QList<LiveChannel>> {
            loads << id;
            loadingCategory = id;
            // A category without a gate is answered without waiting. With one, the read hangs here
            // until release() starts that timer, as nothing else does.
            if (auto it = gates.find(id); it != gates.end() && it->second) {
                auto opened = qCoro(it->second.get(), &QTimer::timeout);
                co_await std::move(opened);
            }
            co_return lgChannels(counts.value(id, 2));
        };
        s.favourites = [this]() -> QCoro::Task<QList<LiveChannel>> {
            loads << u"fav"_qs;
            loadingCategory = u"fav"_qs;
            co_return lgChannels(counts.value(u"fav"_qs, 2));
        };
        s.recents = [this] { return recents; };
        s.playable = [this](LiveChannel c) -> QCoro::Task<std::optional<playback::Playable>> {
            // Giving no request makes the guide leave the channel out of the source.
            if (unbuildable.contains(loadingCategory) || unbuildableIds.contains(c.streamId())) co_return std::nullopt;
            co_return lgRequest(c);
        };
        s.schedule = [this](state::ScheduleKey key) -> std::optional<QList<EpgProgramme>> {
            // No entry gives nullopt, which is not the same answer as a schedule with no
            // programmes in it.
            if (!schedules.contains(key.streamId)) return std::nullopt;
            return schedules.value(key.streamId);
        };
        guide = std::make_unique<LiveGuideState>(std::move(host), std::move(s), std::move(inputs));
        guide->start();
        settle();
    }
    // Runs several rounds because handling one event may post the next. The fake clock stands
    // still meanwhile, so messages do not expire and delayed openings do not start here; advance()
    // is for those.
    void settle() {
        for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
    }
    void advance(qint64 ms) {
        clock->advance(ms);
        settle();
    }
    void key(int k) {
        guide->handleKey(k);
        settle();
    }
    // The gate must exist, or at() throws. The wait lasts until the guide has stopped loading, so
    // it also covers a switch that was queued behind the released read.
    void release(const QString& id) {
        gates.at(id)->start(0);
        waitUntil([this] { return !guide->loading(); });
        settle();
    }
    [[nodiscard]] QString openLabel() const { return guide->openSource() ? guide->openSource()->label : u"(none)"_qs; }
    [[nodiscard]] QStringList shownIds() const {
        QStringList ids;
        for (const auto& c : guide->shownChannels()) ids << c.streamId();
        return ids;
    }
};

} // namespace

// Recents come first when there are some, but an asked channel goes before them: its category
// opens if it is listed, and All Channels otherwise.
TEST(LiveGuideOpening, OpensOnRecentsOnlyWhenThereAreSomeAndOnTheAskedCategoryWhenItIsListed) {
    struct Case {
        const char* what;
        std::optional<QList<LiveChannel>> recents;
        LiveGuideState::Inputs inputs;
        QString opened;
        QStringList loads;
        int channel;
        int sourceIndex;
    };
    // The recents are handed over directly and not read through a load, hence the empty list of
    // loads in that row. An asked channel "2" lands on row 1, and one that the source lacks leaves
    // the focus on row 0.
    const Case cases[] = {
        {"no recents yet", std::nullopt, {}, u"All Channels"_qs, {u""_qs}, 0, 0},
        {"an empty recent list", QList<LiveChannel>{}, {}, u"All Channels"_qs, {u""_qs}, 0, 0},
        {"recents", lgChannels(3), {}, u"Recently Watched"_qs, {}, 0, 2},
        {"a channel in a listed category", lgChannels(3), {u"2"_qs, u"20"_qs}, u"Sport"_qs, {u"20"_qs}, 1, 4},
        {"a channel in a hidden category", std::nullopt, {u"2"_qs, u"99"_qs}, u"All Channels"_qs, {u""_qs}, 1, 0},
        {"a channel without a category", lgChannels(3), {u"2"_qs, std::nullopt}, u"All Channels"_qs, {u""_qs}, 1, 0},
        {"a channel not in the source", std::nullopt, {u"77"_qs, std::nullopt}, u"All Channels"_qs, {u""_qs}, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        LiveGuideRig rig;
        rig.recents = c.recents;
        rig.open(c.inputs);
        EXPECT_EQ(rig.openLabel(), c.opened);
        EXPECT_EQ(rig.loads, c.loads);
        EXPECT_EQ(rig.guide->channel(), c.channel);
        EXPECT_EQ(rig.guide->sourceIndex(), c.sourceIndex);
        EXPECT_EQ(rig.guide->pane(), LiveGuidePane::channels);
        EXPECT_FALSE(rig.guide->loading());
        EXPECT_EQ(rig.guide->sourceLabels(),
                  (QStringList{u"All Channels"_qs, u"My Favourites"_qs, u"Recently Watched"_qs, u"News"_qs, u"Sport"_qs,
                               u"World News"_qs}));
    }
}

TEST(LiveGuideOpening, AChangeOfLanguageWhileOpenRenamesTheFixedSourcesAndKeepsTheCategories) {
    LiveGuideRig rig;
    rig.open({});
    ASSERT_EQ(rig.openLabel(), u"All Channels"_qs);
    i18n::LocaleController::instance().setLanguage(u"de"_qs);
    const QStringList german = rig.guide->sourceLabels();
    const QString open = rig.openLabel();
    // The language belongs to the whole process, so it is put back before anything is checked, and
    // what was shown in German was copied first.
    i18n::LocaleController::instance().setLanguage(QString());
    const QString all = i18n::AppStrings::translate(u"de", u"guide_all_channels"_qs);
    // If the German text were the same as the English one, the comparisons below would pass
    // without any renaming.
    EXPECT_NE(all, u"All Channels"_qs);
    EXPECT_EQ(german, (QStringList{all, i18n::AppStrings::translate(u"de", u"my_favourites"_qs),
                                   i18n::AppStrings::translate(u"de", u"recently_watched"_qs), u"News"_qs, u"Sport"_qs,
                                   u"World News"_qs}));
    EXPECT_EQ(open, all);
    EXPECT_EQ(rig.guide->sourceLabels().first(), u"All Channels"_qs) << "and back in English";
}

TEST(LiveGuideSwitch, KeepsAtMost300ChannelsAndOnlyThoseThatGiveAPlayRequest) {
    struct Case {
        int count;
        QStringList unbuildable;
        qsizetype shown;
        QString last;
    };
    // In the last row channels 1 to 300 are taken and 5 and 300 then drop out, which leaves 298
    // with 299 at the end. Were the failures dropped before the cap, 301 would be shown too, as
    // 299 channels fit under it.
    const Case cases[] = {
        {300, {}, 300, u"300"_qs},
        {301, {}, 300, u"300"_qs},
        // The cap comes first: channel 301 does not fill the place of one that failed.
        {301, {u"5"_qs, u"300"_qs}, 298, u"299"_qs},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.count);
        LiveGuideRig rig;
        rig.counts.insert(u""_qs, c.count);
        rig.unbuildableIds = c.unbuildable;
        rig.open();
        ASSERT_EQ(rig.guide->shownChannels().size(), c.shown);
        ASSERT_TRUE(rig.guide->shownZap());
        EXPECT_EQ(rig.guide->shownZap()->items().size(), c.shown);
        EXPECT_EQ(rig.guide->shownZap()->sourceLabel(), u"All Channels"_qs);
        EXPECT_EQ(rig.guide->shownChannels().constLast().streamId(), c.last);
        EXPECT_EQ(rig.guide->shownZap()->items().constLast().contentId(), c.last) << "channels and requests pair up";
        EXPECT_EQ(rig.shownIds().contains(u"5"_qs), !c.unbuildable.contains(u"5"_qs));
    }
}

// An empty source and one whose channels give no play request are told apart by their message.
// Neither replaces the channels on show.
TEST(LiveGuideSwitch, ASourceWithNothingToShowSaysSoAndKeepsTheOpenOne) {
    struct Case {
        const char* what;
        int count;
        bool buildable;
        QString message;
    };
    const Case cases[] = {
        {"no channels", 0, true, u"News has no channels"_qs},
        {"none playable", 4, false, u"News could not be opened"_qs},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        LiveGuideRig rig;
        rig.counts.insert(u""_qs, 3);
        rig.counts.insert(u"10"_qs, c.count);
        // Marked by category, since All Channels holds the same stream ids and must still open.
        if (!c.buildable) rig.unbuildable.insert(u"10"_qs);
        rig.open();
        // Moves off row 0, so that a focus that was kept can be told from one that was reset.
        rig.key(Qt::Key_Down); // channel 1
        rig.guide->tapSource(3);
        rig.settle();
        EXPECT_EQ(rig.guide->messageText(), c.message);
        EXPECT_EQ(rig.openLabel(), u"All Channels"_qs);
        EXPECT_EQ(rig.shownIds(), (QStringList{u"1"_qs, u"2"_qs, u"3"_qs}));
        EXPECT_EQ(rig.guide->channel(), 1) << "the open source's focus stays";
        EXPECT_FALSE(rig.guide->loading());
        // The message is still up one millisecond before its time and gone exactly at it.
        rig.advance(LiveGuideState::kMessageMs - 1);
        EXPECT_EQ(rig.guide->messageText(), c.message);
        rig.advance(1);
        EXPECT_FALSE(rig.guide->message());
    }
}

TEST(LiveGuideSwitch, ASourceAskedForWhileAnotherLoadsOpensNextAndTheLatestAskWins) {
    LiveGuideRig rig;
    // The gate has to be there before open(), which starts reading All Channels straight away.
    rig.gates[u""_qs] = std::make_unique<QTimer>();
    // Five channels instead of the default two show that the list really is that of World News.
    rig.counts.insert(u"30"_qs, 5);
    rig.open();
    ASSERT_TRUE(rig.guide->loading());
    rig.guide->tapSource(3); // News
    rig.guide->tapSource(5); // then World News
    rig.settle();
    EXPECT_EQ(rig.loads, QStringList{u""_qs}) << "nothing else starts while a switch runs";
    rig.release(u""_qs);
    // News was asked for first but replaced by the later tap, so its id "10" is not read at all.
    EXPECT_EQ(rig.loads, (QStringList{u""_qs, u"30"_qs}));
    EXPECT_EQ(rig.openLabel(), u"World News"_qs);
    EXPECT_EQ(rig.guide->shownChannels().size(), 5);
    EXPECT_EQ(rig.guide->sourceIndex(), 5);
    EXPECT_FALSE(rig.guide->loading());

    // With nothing asked meanwhile, a later switch runs at once.
    rig.guide->tapSource(4);
    rig.settle();
    EXPECT_EQ(rig.openLabel(), u"Sport"_qs);
}

// Sport also has a channel "2", on row 1. Ending on row 0 therefore means that the asked channel
// was given up, not that it could not be found.
TEST(LiveGuideSwitch, AChoiceMadeWhileTheFirstSourceLoadsWinsOverLandingOnTheAskedChannel) {
    LiveGuideRig rig;
    rig.gates[u""_qs] = std::make_unique<QTimer>();
    rig.open({u"2"_qs, std::nullopt});
    rig.guide->tapSource(4); // Sport: channels 1 and 2 as well
    rig.release(u""_qs);
    EXPECT_EQ(rig.openLabel(), u"Sport"_qs);
    EXPECT_EQ(rig.guide->channel(), 0);
}

TEST(LiveGuideKeys, SearchRowsDateTabsAndDays) {
    LiveGuideRig rig;
    rig.open();
    // Row -1 is the search row above the first channel; one more step up leaves the column for the
    // dates.
    rig.key(Qt::Key_Up);
    EXPECT_EQ(rig.guide->channel(), -1) << "the channel search row";
    rig.key(Qt::Key_Up);
    EXPECT_EQ(rig.guide->pane(), LiveGuidePane::dates);
    rig.key(Qt::Key_Down);
    EXPECT_EQ(rig.guide->pane(), LiveGuidePane::channels);

    // Page Up goes one day ahead, from 0 to 6, which is the last day.
    for (int i = 0; i < 6; ++i) rig.key(Qt::Key_PageUp);
    EXPECT_EQ(rig.guide->day(), 6);
    // Lets the message of the last change run out, so that a message after the next key could only
    // come from that key.
    rig.advance(LiveGuideState::kMessageMs);
    rig.key(Qt::Key_PageUp);
    EXPECT_EQ(rig.guide->day(), 6);
    EXPECT_FALSE(rig.guide->message()) << "no change, no message";
    // Five steps back from day 6 give day 1. The fake clock stands on Thursday, 9 October, so that
    // day is the Friday.
    for (int i = 0; i < 5; ++i) rig.key(Qt::Key_ChannelDown);
    EXPECT_EQ(rig.guide->day(), 1);
    EXPECT_NE(rig.guide->messageText(), u"Today"_qs);
    // Named from the guide's own clock, the one its days are counted on.
    EXPECT_EQ(rig.guide->messageText(), u"Friday, 10 October"_qs) << "the next day in full";
    rig.key(Qt::Key_PageDown);
    EXPECT_EQ(rig.guide->messageText(), u"Today"_qs);

    // The host's close only writes to the log, so the guide is still there for the keys that
    // follow. Escape closes at once, while Left first goes to the sources and closes from there.
    rig.key(Qt::Key_Escape);
    rig.key(Qt::Key_Left); // to the sources
    rig.key(Qt::Key_Left); // closes
    EXPECT_EQ(rig.calls, (QStringList{u"close"_qs, u"close"_qs}));
}

TEST(LiveGuideKeys, ASourceQueryNarrowsTheColumnAndTheFocusedMatchOpensAfterTheDelay) {
    LiveGuideRig rig;
    rig.open();
    rig.key(Qt::Key_Left);
    rig.key(Qt::Key_Up);
    EXPECT_EQ(rig.guide->sourceIndex(), -1);
    QStringList wanted;
    QObject::connect(rig.guide.get(), &LiveGuideState::queryWanted, [&](bool sources, const QString& current) {
        wanted << (sources ? u"sources:"_qs : u"channels:"_qs) + current;
    });
    rig.key(Qt::Key_Return);
    EXPECT_EQ(wanted, QStringList{u"sources:"_qs});
    // The query is trimmed and matched without regard to case anywhere in the name. From here on
    // the source index counts the narrowed column, so 1 is World News and not My Favourites.
    rig.guide->queryEntered(true, u" NEWS "_qs);
    EXPECT_EQ(rig.guide->sourceLabels(), (QStringList{u"News"_qs, u"World News"_qs}));
    rig.key(Qt::Key_Down);
    rig.key(Qt::Key_Down);
    EXPECT_EQ(rig.guide->sourceIndex(), 1);
    rig.key(Qt::Key_Down);
    EXPECT_EQ(rig.guide->sourceIndex(), 1) << "the last shown source";
    // The focus passed News on its way, but only the source it rests on when the delay ends is
    // read.
    rig.advance(LiveGuideState::kMoveDelayMs - 1);
    EXPECT_EQ(rig.loads, QStringList{u""_qs});
    rig.advance(1);
    EXPECT_EQ(rig.loads, (QStringList{u""_qs, u"30"_qs}));
    EXPECT_EQ(rig.openLabel(), u"World News"_qs);
}

TEST(LiveGuideKeys, AChannelQueryFiltersByNameAndKeepsTheRequestsInStep) {
    LiveGuideRig rig;
    rig.counts.insert(u""_qs, 12);
    rig.open();
    // Of the 12 names, "Channel 1" and "Channel 10" to "Channel 12" contain the query. The focus
    // goes back to the search row.
    rig.guide->queryEntered(false, u"channel 1"_qs);
    EXPECT_EQ(rig.shownIds(), (QStringList{u"1"_qs, u"10"_qs, u"11"_qs, u"12"_qs}));
    ASSERT_TRUE(rig.guide->shownZap());
    EXPECT_EQ(rig.guide->shownZap()->items().at(1).contentId(), u"10"_qs);
    EXPECT_EQ(rig.guide->channel(), -1);
    rig.key(Qt::Key_Down);
    rig.key(Qt::Key_Down);
    rig.key(Qt::Key_Select);
    // The player gets the filtered list and the index within it: row 1 of 4, which is channel 10.
    EXPECT_EQ(rig.calls, QStringList{u"player 1/4 All Channels"_qs});
    // A query of spaces alone counts as none and brings all 12 channels back.
    rig.guide->queryEntered(false, u"  "_qs);
    EXPECT_EQ(rig.guide->shownChannels().size(), 12);
}

TEST(LiveGuideActions, OkPlaysOnNowRemindsLaterAndACallbackTakesTheRequest) {
    LiveGuideRig rig;
    rig.withCallback = true;
    rig.open();
    // Added after opening, which works because the schedule is looked up when asked for. The times
    // need the rig's clock, so they cannot be made before the rig.
    rig.schedules.insert(u"1"_qs, {EpgProgramme(u"On now"_qs, std::nullopt, lgAt(-30), lgAt(30)),
                                   EpgProgramme(u"Later"_qs, std::nullopt, lgAt(30), lgAt(90))});
    rig.key(Qt::Key_Right);
    ASSERT_EQ(rig.guide->programmes().size(), 2);
    rig.key(Qt::Key_Down);
    rig.key(Qt::Key_Return);
    EXPECT_EQ(rig.guide->messageText(), u"Reminder set"_qs);
    rig.key(Qt::Key_Return);
    EXPECT_EQ(rig.guide->messageText(), u"Reminder removed"_qs);
    rig.key(Qt::Key_Right);
    EXPECT_EQ(rig.guide->pane(), LiveGuidePane::dates) << "no record chip without recording";
    // Down returns from the dates to the programme left there, Later, and Up goes on to the one
    // that is on now.
    rig.key(Qt::Key_Down);
    rig.key(Qt::Key_Up);
    rig.key(Qt::Key_Return);
    // The guide closes before it hands the request over, and playList is not called when a
    // callback is given.
    EXPECT_EQ(rig.calls, (QStringList{u"remind Later"_qs, u"remind Later"_qs, u"close"_qs, u"handed Channel 1"_qs}));
}
