// The guide inside the player on fake sources and the fake clock: its sources and their
// highlight, the delayed switch, the channel cap, the messages, the day's programmes and the full
// guide page; and, on a whole player screen, a snack said in the guide while it is open.
#include "FakePlayer.h"
#include "data/domain/Reminders.h"
#include "features/player/PlayerGuideState.h"

#include <gtest/gtest.h>

using namespace tarvo;
using namespace tarvo::test;
using features::player::GuidePane;
using features::player::GuideSource;
using features::player::KeyPhase;
using features::player::PlayerGuideState;
using features::player::PlayerKey;

namespace {

// The content id defaults to the channel number, the same id liveChannels() gives, so schedules,
// reminders and zap lists can be matched by "1", "2" and so on.
playback::Playable guideChannel(int n, std::optional<QString> id = std::nullopt) {
    return playback::Playable({.url = u"http://panel.example/live/%1.ts"_qs.arg(n),
                               .title = u"Channel %1"_qs.arg(n),
                               .kind = playback::PlayKind::Live,
                               .contentId = id ? id : std::optional(QString::number(n)),
                               .playlistId = u"x"_qs});
}

// Ids start at 1 while list indexes start at 0: channel "3" sits at index 2.
QList<LiveChannel> liveChannels(int count) {
    QList<LiveChannel> list;
    for (int i = 1; i <= count; ++i) list.append(LiveChannel(QString::number(i), u"Channel %1"_qs.arg(i)));
    return list;
}

// Runs the guide without a player. The host callbacks note what the guide asks for, and the
// sources answer from the fields at the moment of the call, so a test may change a field after
// construction. The lambdas hold this, so the rig must stay where it was built. The clock is
// declared first and the guide last: the guide is destroyed before the clock and the fields its
// callbacks use.
struct GuideRig {
    ScopedFakeClock clock;
    std::optional<playback::LiveZapContext> zap;
    playback::Playable playing = guideChannel(1);
    QList<Category> categories{Category(u"10"_qs, u"News"_qs), Category(u"20"_qs, u"Sport"_qs),
                               Category(u"30"_qs, u"Films"_qs), Category(u"40"_qs, u"Kids"_qs)};
    QMap<QString, int> channelCounts; // by category id ("" all); 2 channels when not given
    std::optional<QList<LiveChannel>> recents;
    // Makes the playable source return nothing, as for a channel list from which no request can be
    // built.
    bool buildNone{false};
    QStringList loads; // category ids read, in order
    QMap<QString, QList<EpgProgramme>> schedules;
    QSet<QString> reminderSlots;
    bool lowRam{false};
    // The host's calls in order. Tests compare the order too, for example that the guide closes
    // before the zap.
    QStringList calls;
    // Stays empty until the grid page is asked for, so it also shows whether that happened.
    std::optional<state::GuideGridRequest> gridAsked;
    // The page's answer; empty means it was closed without a choice.
    std::optional<playback::Playable> gridChoice;
    std::unique_ptr<PlayerGuideState> guide;

    explicit GuideRig(std::optional<QString> label = std::nullopt) {
        // The zap list stands on index 1, channel 2, while playing is channel 1. The two differ,
        // so a test can tell which of them the guide follows.
        zap = playback::LiveZapContext({guideChannel(1), guideChannel(2), guideChannel(3)}, 1, label);
        PlayerGuideState::Host host;
        host.shown = [] { return true; };
        host.zap = [this] { return zap; };
        host.playable = [this] { return playing; };
        // Stored back into zap, so the guide's next host.zap() sees the list it has just switched
        // to.
        host.replaceZap = [this](playback::LiveZapContext next) { zap = std::move(next); };
        host.setOpen = [this](bool open) { calls << (open ? u"controls hidden"_qs : u"guide closed"_qs); };
        host.zapTo = [this](int index) { calls << u"zap %1"_qs.arg(index); };
        host.lowRam = [this] { return lowRam; };
        host.stopEngine = [this] { calls << u"stop"_qs; };
        host.reopen = [this] { calls << u"reopen"_qs; };
        host.showControls = [this] { calls << u"show controls"_qs; };
        host.switchTo = [this](playback::Playable p) { calls << u"switch to "_qs + p.title(); };
        host.remind = [this](const playback::Playable&, const EpgProgramme& p) { calls << u"remind "_qs + p.title(); };
        host.scheduleRecording = [this](const playback::Playable&, const EpgProgramme& p) {
            calls << u"record "_qs + p.title();
        };
        PlayerGuideState::Sources s;
        // The coroutine sources co_return without awaiting anything, so their answers are ready at
        // once and the delays in these tests come from the guide's own timers.
        s.categories = [this]() -> QCoro::Task<QList<Category>> { co_return categories; };
        s.channels = [this](QString id) -> QCoro::Task<QList<LiveChannel>> {
            // Noted even when the category turns out to be empty, so loads counts reads and not
            // successes.
            loads << id;
            co_return liveChannels(channelCounts.value(id, 2));
        };
        s.favourites = [this]() -> QCoro::Task<QList<LiveChannel>> {
            loads << u"favourites"_qs;
            co_return liveChannels(1);
        };
        // No value means the recents aren't known yet, which is different from an empty list.
        s.recents = [this] { return recents; };
        s.playable = [this](LiveChannel c) -> QCoro::Task<std::optional<playback::Playable>> {
            if (buildNone) co_return std::nullopt;
            co_return guideChannel(c.streamId().toInt());
        };
        s.schedule = [this](state::ScheduleKey key) -> std::optional<QList<EpgProgramme>> {
            // A channel without an entry gives no value instead of an empty day.
            if (!schedules.contains(key.streamId)) return std::nullopt;
            return schedules.value(key.streamId);
        };
        s.reminderSlots = [this] { return reminderSlots; };
        // Hidden for the whole rig; the page test plays a channel of this category to see that the
        // page isn't asked to open on it.
        s.hiddenCategories = [] { return QStringList{u"99"_qs}; };
        s.showGrid = [this](state::GuideGridRequest r) -> QCoro::Task<std::optional<playback::Playable>> {
            gridAsked = r;
            co_return gridChoice;
        };
        guide = std::make_unique<PlayerGuideState>(std::move(host), std::move(s));
    }
    // Sends the press alone, with no release after it.
    void key(int k) { guide->handleKey(PlayerKey{k, Qt::NoModifier, KeyPhase::down}); }
    // Moving the clock fires the timers that are due, and processEvents() then runs what was
    // queued. advance(0) therefore lets pending work finish without using up any delay.
    void advance(qint64 ms) {
        clock->advance(ms);
        QCoreApplication::processEvents();
    }
};

// Counts from the Clock instance and not from system time. Call it once a rig exists, so that "on
// now" and "later" agree with the fake clock the guide runs on. Negative minutes lie in the past:
// at(-30) to at(30) is on now.
QDateTime at(qint64 minutesFromNow) {
    return QDateTime::fromMSecsSinceEpoch(Clock::instance().nowMs(), Qt::UTC).addSecs(minutesFromNow * 60);
}

} // namespace

// The fixed sources take indexes 0 to 2 and the categories follow in their order, so News is 3 and
// Sport is 4. A label that matches no source, or no label at all, falls back to 0.
TEST(PlayerGuideSources, TheFixedThreeComeFirstAndTheZapListsLabelPicksTheHighlight) {
    struct Case {
        std::optional<QString> label;
        int highlighted;
    };
    const Case cases[] = {{u"My Favourites"_qs, 1}, {u"Sport"_qs, 4}, {u"No Such Source"_qs, 0}, {std::nullopt, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label.value_or(u"(none)"_qs).toStdString());
        GuideRig rig(c.label);
        rig.guide->openLiveGuide();
        ASSERT_TRUE(rig.guide->sources());
        QStringList labels;
        for (const auto& s : *rig.guide->sources()) labels << s.label;
        EXPECT_EQ(labels, (QStringList{u"All Channels"_qs, u"My Favourites"_qs, u"Recently Watched"_qs, u"News"_qs,
                                       u"Sport"_qs, u"Films"_qs, u"Kids"_qs}));
        EXPECT_EQ(rig.guide->sourceIndex(), c.highlighted);
        EXPECT_TRUE(rig.guide->open());
        EXPECT_EQ(rig.guide->pane(), GuidePane::channels);
        EXPECT_EQ(rig.guide->channel(), 1) << "opens on the zap list's current channel";
    }
}

// Each Down starts the 550 ms again. With a pause of 200 ms the wait for News is dropped and Sport
// alone is read; with 600 ms News has already been read when the second Down comes.
TEST(PlayerGuideSources, ASourceOpensOnlyOnceTheHighlightHasRestedFor550Ms) {
    struct Case {
        const char* what;
        qint64 pause;
        QStringList loads;
    };
    const Case cases[] = {
        {"quick presses load only the last", 200, {u"20"_qs}},
        {"slow presses load each one passed", 600, {u"10"_qs, u"20"_qs}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Starting on source 2, the two Downs reach News (3, id 10) and then Sport (4, id 20).
        GuideRig rig(u"Recently Watched"_qs);
        rig.guide->openLiveGuide();
        rig.key(Qt::Key_Left); // to the categories, highlight on "Recently Watched" (2)
        ASSERT_EQ(rig.guide->pane(), GuidePane::categories);
        rig.key(Qt::Key_Down);
        rig.advance(c.pause);
        rig.key(Qt::Key_Down);
        rig.advance(549);
        // One millisecond before the end the last source is still unread, so there is one load
        // fewer than expected in the end: none after quick presses, one after slow ones.
        EXPECT_EQ(rig.loads.size(), c.loads.size() - 1);
        rig.advance(1);
        EXPECT_EQ(rig.loads, c.loads);
        // The label comes from the zap list itself, so the switch has replaced the list and not
        // just read the channels.
        EXPECT_EQ(rig.zap->sourceLabel(), u"Sport"_qs);
    }
}

TEST(PlayerGuideSources, TheDelayedSwitchNeedsTheCategoriesColumnStillFocused) {
    GuideRig rig;
    rig.guide->openLiveGuide();
    rig.key(Qt::Key_Left);
    // Down goes from source 0 to My Favourites, whose read would appear in loads as "favourites".
    rig.key(Qt::Key_Down);
    rig.key(Qt::Key_Right); // on to the channels before the delay is over
    // 600 ms is past the 550 ms delay, so a switch still waiting would have happened by now.
    rig.advance(600);
    EXPECT_TRUE(rig.loads.isEmpty());
}

// Of 450 channels the first 300 are kept: ids count from 1, so the last one left is "300". The
// list's index goes from 1 to 0 and the highlight goes with it.
TEST(PlayerGuideSources, ASwitchCapsTheListAt300AndSaysTheSourcesName) {
    GuideRig rig;
    rig.channelCounts.insert(u"20"_qs, 450);
    rig.guide->openLiveGuide();
    auto switching = rig.guide->switchGuideSource(GuideSource{.label = u"Sport"_qs, .categoryId = u"20"_qs});
    // No time passes, so the message with the source's name is still within its four seconds when
    // it is read.
    rig.advance(0);
    ASSERT_TRUE(rig.zap);
    EXPECT_EQ(rig.zap->items().size(), 300);
    EXPECT_EQ(rig.zap->items().last().contentId(), u"300"_qs);
    EXPECT_EQ(rig.zap->index(), 0);
    EXPECT_EQ(rig.guide->channel(), 0);
    EXPECT_EQ(rig.guide->message(), u"Sport"_qs);
    EXPECT_FALSE(rig.guide->sourceLoading());
}

// Two different messages: a source that gives no channels "has no channels", while one whose
// channels give no request "could not be opened". In both cases the three channels the viewer was
// zapping through must remain, or a failed switch would leave nothing to step to.
TEST(PlayerGuideSources, AnEmptyOrUnplayableSourceSaysSoAndKeepsTheZapList) {
    struct Case {
        const char* what;
        GuideSource source;
        std::optional<QList<LiveChannel>> recents;
        int channels{2};
        bool buildNone{false};
        QString message;
    };
    const Case cases[] = {
        {"recents without a value yet",
         {.label = u"Recently Watched"_qs, .recents = true},
         std::nullopt,
         2,
         false,
         u"Recently Watched has no channels"_qs},
        {"an empty category",
         {.label = u"Kids"_qs, .categoryId = u"40"_qs},
         std::nullopt,
         0,
         false,
         u"Kids has no channels"_qs},
        {"no channel gives a request",
         {.label = u"News"_qs, .categoryId = u"10"_qs},
         std::nullopt,
         2,
         true,
         u"News could not be opened"_qs},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        GuideRig rig;
        rig.recents = c.recents;
        // Set before the switch, which reads it. The recents row has no category id and takes its
        // channels from recents, so its count of 2 doesn't save it from being empty.
        rig.channelCounts.insert(c.source.categoryId.value_or(QString()), c.channels);
        rig.buildNone = c.buildNone;
        auto switching = rig.guide->switchGuideSource(c.source);
        rig.advance(0);
        EXPECT_EQ(rig.guide->message(), c.message);
        EXPECT_EQ(rig.zap->items().size(), 3) << "the zap list changed";
        // Loading has to end on the failure paths as well, or the guide would go on showing a load
        // that is over.
        EXPECT_FALSE(rig.guide->sourceLoading());
    }
}

// The first message would end at 4,000 ms, one second after the second was said. At 6,999 ms the
// second is still there, so the old timer didn't clear it; at 7,000 ms its own four seconds are
// up.
TEST(PlayerGuideMessages, ANewMessageReplacesTheOldAndRestartsItsFourSeconds) {
    GuideRig rig;
    rig.guide->guideSay(u"first"_qs);
    rig.advance(3'000);
    rig.guide->guideSay(u"second"_qs);
    rig.advance(3'999);
    EXPECT_EQ(rig.guide->message(), u"second"_qs);
    rig.advance(1);
    EXPECT_FALSE(rig.guide->message());
}

// The zap list's index 1 highlights channel 2, so its schedule is the one read. The programme that
// ended 30 minutes ago is left out, and two of the three remain.
TEST(PlayerGuideProgrammes, TheDaysProgrammesComeFromTheHighlightedChannelsSchedule) {
    GuideRig rig;
    rig.schedules.insert(u"2"_qs, {EpgProgramme(u"Ended"_qs, std::nullopt, at(-90), at(-30)),
                                   EpgProgramme(u"On now"_qs, std::nullopt, at(-30), at(30)),
                                   EpgProgramme(u"Later"_qs, std::nullopt, at(30), at(90))});
    // Both remaining programmes have a reminder, so the missing bell on the first row comes from
    // its having started and not from a missing reminder.
    rig.reminderSlots = {reminderSlotKey(u"2"_qs, at(30)), reminderSlotKey(u"2"_qs, at(-30))};
    rig.guide->openLiveGuide();
    const auto programmes = rig.guide->guideProgrammes();
    ASSERT_EQ(programmes.size(), 2);
    EXPECT_EQ(programmes.first().title(), u"On now"_qs);
    const std::vector<ui::GuideProgrammeRow>& rows = rig.guide->programmeRows()->rows();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_FALSE(rows.at(0).reminded) << "only a future programme shows its bell";
    EXPECT_TRUE(rows.at(1).reminded);
    EXPECT_EQ(rows.at(1).chips.value(0), u"Remind"_qs) << "the player offers no reminder cancel";

    // A channel without a content id has no programmes: OK in the programmes column does nothing.
    rig.zap = playback::LiveZapContext(
        {playback::Playable(
            {.url = u"http://panel.example/live/5.ts"_qs, .title = u"No id"_qs, .kind = playback::PlayKind::Live})},
        0);
    // Opening again takes up the zap list replaced above, and the highlight moves to its single
    // channel.
    rig.guide->openLiveGuide();
    EXPECT_TRUE(rig.guide->guideProgrammes().isEmpty());
    rig.key(Qt::Key_Right);
    ASSERT_EQ(rig.guide->pane(), GuidePane::programmes);
    // Opening and moving may already have noted calls; from here on, the list shows what OK alone
    // does.
    rig.calls.clear();
    rig.key(Qt::Key_Return);
    EXPECT_TRUE(rig.calls.isEmpty()) << rig.calls.join(u", "_qs).toStdString();
    EXPECT_TRUE(rig.guide->open());
}

// A step to a channel whose programmes are all others changes the rows the view already holds
// (made again, each step cost a whole schedule column of new delegates).
TEST(PlayerGuideProgrammes, AStepToTheNextChannelChangesTheRowsInPlace) {
    // Channels 1 and 2 have two programmes each, at the same times, and channel 3 has one. The
    // first step can therefore be done by changing data, while the step to channel 3 has to remove
    // a row.
    GuideRig rig;
    const auto day = [](const char* a, const char* b) {
        return QList<EpgProgramme>{EpgProgramme(QString::fromLatin1(a), std::nullopt, at(-30), at(30)),
                                   EpgProgramme(QString::fromLatin1(b), std::nullopt, at(30), at(90))};
    };
    rig.schedules.insert(u"1"_qs, day("News", "Weather"));
    rig.schedules.insert(u"2"_qs, day("Film", "Late film"));
    rig.schedules.insert(u"3"_qs, {EpgProgramme(u"Match"_qs, std::nullopt, at(-30), at(30))});
    rig.guide->openLiveGuide();
    // Taken once, before the steps: the counters below listen to this one object, so the guide has
    // to keep its model from channel to channel.
    QAbstractItemModel* rows = rig.guide->programmeRows();
    // Counts resets, insertions, removals and moves, the signals after which a view has to create
    // or drop delegates; changed counts updates that leave the rows in place.
    int reshaped = 0;
    int changed = 0;
    QObject::connect(rows, &QAbstractItemModel::modelReset, rows, [&] { ++reshaped; });
    QObject::connect(rows, &QAbstractItemModel::rowsInserted, rows, [&] { ++reshaped; });
    QObject::connect(rows, &QAbstractItemModel::rowsRemoved, rows, [&] { ++reshaped; });
    QObject::connect(rows, &QAbstractItemModel::rowsMoved, rows, [&] { ++reshaped; });
    QObject::connect(rows, &QAbstractItemModel::dataChanged, rows, [&] { ++changed; });

    rig.key(Qt::Key_Up); // channel 1
    EXPECT_EQ(reshaped, 0);
    EXPECT_GT(changed, 0);
    // Checks the content too: no reshaping would also be the result if the rows had simply not
    // followed the highlight.
    ASSERT_EQ(rig.guide->programmeRows()->rows().size(), 2u);
    EXPECT_EQ(rig.guide->programmeRows()->rows().at(1).title, u"Weather"_qs);

    // A shorter day drops only the rows past its end.
    rig.key(Qt::Key_Down);
    // The way down passes channel 2 again, whose two rows are changed in place. Going from two
    // rows to one on channel 3 is then the single change of shape.
    rig.key(Qt::Key_Down); // channel 3
    ASSERT_EQ(rig.guide->programmeRows()->rows().size(), 1u);
    EXPECT_EQ(rig.guide->programmeRows()->rows().at(0).title, u"Match"_qs);
    EXPECT_EQ(reshaped, 1) << "one removal of the last row";
}

// The same key does different things by column: in programmes, with watch highlighted, it reminds
// of a programme still to come; back in channels it zaps.
TEST(PlayerGuideProgrammes, OkOnAFutureProgrammeRemindsAndOnAChannelZapsWithTheGuideClosed) {
    GuideRig rig;
    rig.schedules.insert(u"3"_qs, {EpgProgramme(u"Tonight"_qs, std::nullopt, at(60), at(120))});
    rig.guide->openLiveGuide();
    rig.key(Qt::Key_Down); // channel 3
    rig.key(Qt::Key_Right);
    rig.key(Qt::Key_Return);
    EXPECT_EQ(rig.calls.last(), u"remind Tonight"_qs);
    rig.key(Qt::Key_Left);
    rig.key(Qt::Key_Return);
    // The guide closes before the zap. The 2 is the index in the zap list, which is channel 3, not
    // the channel's number.
    EXPECT_EQ(rig.calls.mid(rig.calls.size() - 2), (QStringList{u"guide closed"_qs, u"zap 2"_qs}));
    EXPECT_FALSE(rig.guide->open());
}

// With low memory the engine is stopped before the page is shown, so the stream has to be brought
// back afterwards: reopened if nothing was chosen, or replaced by the chosen channel. A reopen
// before that switch would start the old stream for nothing. With enough memory the stream is left
// alone, and closing without a choice just shows the controls.
TEST(PlayerGuidePage, ThePageOpensOnTheVisibleCategoryAndAChoiceSwitchesTheStream) {
    struct Case {
        const char* what;
        std::optional<QString> category;
        std::optional<QString> asked;
        bool lowRam;
        bool chosen;
        QStringList calls;
    };
    const Case cases[] = {
        {"a visible category", u"10"_qs, u"10"_qs, false, true, {u"show controls"_qs, u"switch to Channel 2"_qs}},
        {"a hidden category", u"99"_qs, std::nullopt, false, false, {u"show controls"_qs}},
        {"low memory, closed without a choice",
         std::nullopt,
         std::nullopt,
         true,
         false,
         {u"stop"_qs, u"show controls"_qs, u"reopen"_qs}},
        {"low memory, a channel chosen",
         std::nullopt,
         std::nullopt,
         true,
         true,
         {u"stop"_qs, u"show controls"_qs, u"switch to Channel 2"_qs}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        GuideRig rig;
        // Built by hand because guideChannel() sets no category, and the page's opening category
        // comes from the channel playing.
        rig.playing = playback::Playable({.url = u"http://panel.example/live/1.ts"_qs,
                                          .title = u"Channel 1"_qs,
                                          .kind = playback::PlayKind::Live,
                                          .contentId = u"1"_qs,
                                          .categoryId = c.category});
        rig.lowRam = c.lowRam;
        // Must be set before openGuide(), since the page's fake answers as soon as it is asked.
        if (c.chosen) rig.gridChoice = guideChannel(2);
        auto opening = rig.guide->openGuide();
        rig.advance(0);
        ASSERT_TRUE(rig.gridAsked);
        // Category 99 is hidden, so the request leaves the category out, while the start channel
        // below is still passed.
        EXPECT_EQ(rig.gridAsked->categoryId, c.asked);
        EXPECT_EQ(rig.gridAsked->startChannelId, u"1"_qs);
        // The whole list is compared, so an extra reopen or a stop in the wrong place fails as
        // well.
        EXPECT_EQ(rig.calls, c.calls);
        EXPECT_FALSE(rig.guide->screenOpen());
    }
}

// The controls are hidden while the guide is open, so a snack shown there would be lost. It
// becomes the guide's message instead, and the controls keep no copy that could turn up after the
// guide closes.
TEST(PlayerGuideOnTheScreen, ASnackWhileTheGuideIsOpenGoesToItsHintBar) {
    QList<playback::Playable> channels{liveChannel(), liveChannel(u"http://panel.example/live/2.ts"_qs)};
    PlayerFixture p(channels.first(), 0, playback::LiveZapContext(channels, 0));
    p.screen->seams().openLiveGuide();
    ASSERT_TRUE(p.screen->guide()->open());
    EXPECT_TRUE(p.screen->controls()->guideOpen());
    p.screen->controls()->snack(u"Recording scheduled"_qs);
    EXPECT_EQ(p.screen->guide()->message(), u"Recording scheduled"_qs);
    EXPECT_TRUE(p.screen->controls()->snackText().isEmpty());
    EXPECT_FALSE(p.screen->controls()->controlsVisible());
    // Back closes the guide, and the controls' own guideOpen flag has to follow, or later snacks
    // would still be sent to a closed guide.
    p.screen->back();
    EXPECT_FALSE(p.screen->guide()->open());
    EXPECT_FALSE(p.screen->controls()->guideOpen());
}

// The route's request to open the guide needs a zap list: without one there are no channels to
// show, and the guide stays closed.
TEST(PlayerGuideOnTheScreen, APlayerAskedToOpenWithTheGuideOpensItOnceItIsUp) {
    QList<playback::Playable> channels{liveChannel(), liveChannel(u"http://panel.example/live/2.ts"_qs)};
    for (const bool withZap : {true, false}) {
        SCOPED_TRACE(withZap);
        PlayerFixture p(
            state::PlayerRoute{.playable = channels.first(),
                               .zap = withZap ? std::optional(playback::LiveZapContext(channels, 0)) : std::nullopt,
                               .openGuide = true});
        // Gives work queued at the start a turn before the check, without moving the clock.
        p.advance(0);
        EXPECT_EQ(p.screen->guide()->open(), withZap);
    }
}
