// The pre-roll on the fake clock: when the player shows it, its texts, the slow-start panel's
// timing with and without progress reports, and the rotating facts.

#include "FakePlayer.h"

#include "core/i18n/AppStrings.h"
#include "core/i18n/LocaleController.h"

#include <QImage>
#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace tarvo;
using namespace tarvo::test;
using features::player::PreRollState;

namespace {

// A pre-roll fed by a percent and an ultra-HD flag the test sets.
struct PreRoll {
    // Members are built in the order they are declared, so the fake clock is in place before the
    // state is constructed and goes away only after the state is gone.
    ScopedFakeClock clock;
    // The state reads this and the flag below through its two getters, so a test changes them by
    // plain assignment and the state picks up the new value at its next poll.
    int percent{0};
    bool ultraHd{false};
    PreRollState state;

    // The fact index is fixed at 0 by default to keep the texts predictable; passing std::nullopt
    // leaves the choice to the state. Both getters capture `this`, so a PreRoll must stay where it
    // was built and must not be copied or moved.
    explicit PreRoll(playback::Playable item = film(), std::optional<int> firstFact = 0)
        : state(
              std::move(item), [this] { return percent; }, [this] { return ultraHd; }, firstFact) {}
    void advance(qint64 ms) { clock->advance(ms); }
    // Moves to `atMs` after the start, in steps no longer than a poll.
    void until(qint64 atMs) {
        while (clock->monotonicMs() < atMs) clock->advance(std::min<qint64>(100, atMs - clock->monotonicMs()));
    }
};

// Builds a network item that differs between cases only in kind, subtitle and catch-up slice. With
// `catchup` set the item keeps the kind it was given, which lets a test show that the slice counts
// for more than the kind.
playback::Playable item(playback::PlayKind kind, std::optional<QString> subtitle, bool catchup = false) {
    std::optional<playback::CatchupSlice> slice;
    if (catchup) {
        slice = playback::CatchupSlice({.base = u"http://panel.example"_qs,
                                        .streamId = u"4"_qs,
                                        .startText = u"2024-03-07 21:00:00"_qs,
                                        .minutes = 60});
    }
    return playback::Playable({.url = u"http://panel.example/x/1.mkv"_qs,
                               .title = u"Harbour Lights"_qs,
                               .kind = kind,
                               .subtitle = std::move(subtitle),
                               .catchup = std::move(slice)});
}

} // namespace

TEST(PlayerPreRoll, ShowsForANetworkFilmUntilPlaybackBeganEvenAfterTheFirstPicture) {
    PlayerFixture p(film());
    PreRollState* shown = p.screen->preRoll();
    ASSERT_NE(shown, nullptr);
    p.engine->show(1000, /*paused=*/true); // the first picture, but playback has not begun
    // Compares the pointer and not just its presence: a pre-roll built anew at this point would
    // start its waits and its facts over.
    EXPECT_EQ(p.screen->preRoll(), shown) << "the same pre-roll carries on through the first picture";
    // The position now moves on without a pause, which counts as playback having begun and takes
    // the pre-roll away.
    p.engine->show(2000);
    EXPECT_EQ(p.screen->preRoll(), nullptr);
}

TEST(PlayerPreRoll, LiveChannelsLocalFilesAndErrorCardsGetNoPreRoll) {
    PlayerFixture live(liveChannel());
    EXPECT_EQ(live.screen->preRoll(), nullptr);
    // A path without a scheme or host is a local file, so the player has no network wait to cover
    // although the kind is Vod, the same as a film's.
    PlayerFixture local(
        playback::Playable({.url = u"/recordings/news.ts"_qs, .title = u"News"_qs, .kind = playback::PlayKind::Vod}));
    EXPECT_EQ(local.screen->preRoll(), nullptr);
    PlayerFixture dead(film(), 4);
    dead.advance(10'000);
    // Asserted first, so that the missing pre-roll below is known to belong to the error card.
    ASSERT_TRUE(dead.screen->hasError());
    EXPECT_EQ(dead.screen->preRoll(), nullptr);
}

TEST(PlayerPreRoll, HeadingAndMetaLineFollowTheKindOfItem) {
    // The meta line is the word for the kind, then a bullet with two spaces on each side and the
    // trimmed subtitle. A missing subtitle and one of blanks only both leave the word alone,
    // without a bullet.
    struct Case {
        playback::Playable item;
        QString heading;
        QString meta;
    };
    // The catch-up case has the kind Vod like the films, yet gets the programme heading: the slice
    // decides before the kind does.
    const Case cases[] = {
        {item(playback::PlayKind::Vod, std::nullopt), u"Getting your movie ready"_qs, u"Movie"_qs},
        {item(playback::PlayKind::Vod, u"  2019 "_qs), u"Getting your movie ready"_qs, u"Movie  •  2019"_qs},
        {item(playback::PlayKind::Episode, u"S1 E2 · Storm"_qs), u"Getting your show ready"_qs,
         u"Show  •  S1 E2 · Storm"_qs},
        {item(playback::PlayKind::Vod, u"Evening news"_qs, true), u"Getting your programme ready"_qs,
         u"Catch-up  •  Evening news"_qs},
        {item(playback::PlayKind::Vod, u"   "_qs), u"Getting your movie ready"_qs, u"Movie"_qs},
    };
    for (const auto& c : cases) {
        PreRoll r(c.item);
        EXPECT_EQ(r.state.heading(), c.heading) << c.meta.toStdString();
        EXPECT_EQ(r.state.meta(), c.meta);
    }
}

TEST(PlayerPreRoll, WithoutAPercentTheBarRunsAndTheSlowPanelComesAt30SThen90SAfterKeepWaiting) {
    PreRoll r;
    // One millisecond before the panel is due, which pins the limit to exactly 30 s together with
    // the check at 30,000.
    r.until(29'999);
    EXPECT_FALSE(r.state.slowVisible());
    EXPECT_EQ(r.state.percent(), 0);
    EXPECT_EQ(r.state.statusLine(), u"Loading the video…"_qs);
    r.until(30'000);
    EXPECT_TRUE(r.state.slowVisible());

    // Hides the panel at once and counts 90 s from this call, not from the start, so the next
    // panel is due at 120,000 ms.
    r.state.keepWaiting();
    EXPECT_FALSE(r.state.slowVisible());
    r.until(30'000 + 89'999);
    EXPECT_FALSE(r.state.slowVisible());
    r.until(30'000 + 90'000);
    EXPECT_TRUE(r.state.slowVisible());
}

TEST(PlayerPreRoll, OnlyARiseOfThePercentRestartsTheSlowWait) {
    PreRoll r;
    // The poll due at 10,000 ms has already run when the percent is set below, so the new value
    // waits for the next one, 500 ms later.
    r.until(10'000);
    r.percent = 40; // read at the next poll, 10.5 s: the wait now ends at 40.5 s
    r.until(40'400);
    EXPECT_FALSE(r.state.slowVisible());
    r.until(40'500);
    EXPECT_TRUE(r.state.slowVisible()) << "40 % read again and again restarted the wait";

    r.until(41'000);
    // A rise of a single point is enough, and it also takes away a panel that is already showing.
    r.percent = 41; // read at 41.5 s: the panel goes, the wait ends at 71.5 s
    r.until(41'500);
    EXPECT_FALSE(r.state.slowVisible());
    r.until(50'000);
    // Read at 50.5 s. Had the fall restarted the wait, the panel would come at 80.5 s and the
    // check at 71.5 s would fail.
    r.percent = 20; // falling: the bar follows, the wait does not restart
    r.until(71'400);
    EXPECT_EQ(r.state.percent(), 20);
    EXPECT_FALSE(r.state.slowVisible());
    r.until(71'500);
    EXPECT_TRUE(r.state.slowVisible());
}

TEST(PlayerPreRoll, ARiseAfterKeepWaitingReplacesThe90SWaitWith30SFromTheRise) {
    PreRoll r;
    r.until(30'000);
    ASSERT_TRUE(r.state.slowVisible());
    r.state.keepWaiting(); // next panel at 120 s
    r.until(50'000);
    r.percent = 5; // read at 50.5 s
    r.until(80'400);
    EXPECT_FALSE(r.state.slowVisible());
    // 50.5 s plus 30 s. The rise brings the panel forward from 120 s, so a longer wait the viewer
    // asked for does not outlast fresh progress.
    r.until(80'500);
    EXPECT_TRUE(r.state.slowVisible());
}

TEST(PlayerPreRoll, StatusLineByPercentAndUltraHd) {
    struct Case {
        int percent;
        bool ultraHd;
        QString status;
    };
    // From 99 on the line says the video starts, with or without ultra HD. Below that the ultra-HD
    // flag picks the optimising text, shown here for 50 and 98, and without the flag the loading
    // text stays.
    const Case cases[] = {
        {0, false, u"Loading the video…"_qs},         {50, false, u"Loading the video…"_qs},
        {50, true, u"Optimising video playback…"_qs}, {98, true, u"Optimising video playback…"_qs},
        {99, true, u"Starting the video…"_qs},        {100, false, u"Starting the video…"_qs},
    };
    for (const auto& c : cases) {
        PreRoll r;
        r.percent = c.percent;
        r.ultraHd = c.ultraHd;
        // One poll interval is needed because assigning the two values tells the state nothing by
        // itself.
        r.advance(PreRollState::kPollMs);
        EXPECT_EQ(r.state.statusLine(), c.status) << c.percent << " " << c.ultraHd;
        EXPECT_EQ(r.state.ultraHd(), c.ultraHd);
    }
}

TEST(PlayerPreRoll, AChangeOfLanguageAnnouncesTheStatusLineAndTheFactAgain) {
    PreRoll r;
    QSignalSpy progress(&r.state, &PreRollState::changed);
    QSignalSpy item(&r.state, &PreRollState::itemChanged);
    i18n::LocaleController::instance().setLanguage(u"ar"_qs);
    // Both texts are copied while Arabic is set, since they follow the current language. The
    // controller is shared by the whole process, so the language is put back before the checks.
    const QString status = r.state.statusLine();
    const QString fact = r.state.fact();
    i18n::LocaleController::instance().setLanguage(QString());
    // At least one and not exactly one, because switching the language back is a change that the
    // spies may count too.
    EXPECT_GE(progress.count(), 1) << "the status line and the fact go with this signal";
    EXPECT_GE(item.count(), 1);
    EXPECT_EQ(status, i18n::AppStrings::translate(u"ar", u"preroll_loading"_qs));
    // The keys count from 1 and the fact index from 0, so the first fact, index 0, is looked up as
    // fact 1.
    EXPECT_EQ(fact, i18n::AppStrings::translate(u"ar", u"preroll_fact_1"_qs));
}

TEST(PlayerPreRoll, FactsChangeEvery9SecondsWrapAfterTheLastAndStopWithThePreRoll) {
    // Fatal on a mismatch, because the index 39 used below relies on the list having its full
    // length.
    ASSERT_EQ(PreRollState::facts().size(), PreRollState::kFactCount);
    for (const QString& fact : PreRollState::facts()) {
        EXPECT_GE(fact.size(), 59) << fact.toStdString();
        EXPECT_LE(fact.size(), 137) << fact.toStdString();
    }
    // Starts on the last fact, so the very first change has to wrap: index 39 is followed by 0 and
    // not by 40.
    PreRoll r(film(), 39);
    EXPECT_EQ(r.state.fact(), PreRollState::facts().at(39));
    r.advance(8'999);
    EXPECT_EQ(r.state.factIndex(), 39);
    r.advance(1);
    EXPECT_EQ(r.state.factIndex(), 0);
    EXPECT_EQ(r.state.fact(), PreRollState::facts().at(0));
    r.advance(9'000);
    EXPECT_EQ(r.state.factIndex(), 1);

    r.state.stop();
    r.percent = 50;
    // Long enough for 13 more facts, many polls and the 30 s panel. The index stays at 1, the
    // percent of 50 is not read and no panel comes, so stop() ends all three.
    r.advance(120'000);
    EXPECT_EQ(r.state.factIndex(), 1);
    EXPECT_EQ(r.state.percent(), 0);
    EXPECT_FALSE(r.state.slowVisible());
}

TEST(PlayerPreRoll, TheFirstFactIsDrawnAtRandom) {
    ScopedFakeClock clock;
    QSet<int> first;
    // Each state lives for this one expression and is given no first fact, so it draws its own.
    for (int i = 0; i < 40; ++i) first.insert(PreRollState(film(), {}, {}).factIndex());
    // Forty draws from forty facts give about 25 different ones on average, so more than 5 is a
    // bound that chance will practically not miss, while a fixed first fact would give 1.
    EXPECT_GT(first.size(), 5);
    for (const int index : first) EXPECT_TRUE(index >= 0 && index < PreRollState::kFactCount);
}

TEST(PlayerPreRoll, TheBuiltInBackdropShipsWithTheProgram) {
    // QImage throws nothing when a resource is missing or cannot be decoded; it stays null with a
    // width of 0, so the width check catches that as well as a picture of another size.
    const QImage backdrop(u":/assets/heroes/preroll_bg.jpg"_qs);
    EXPECT_EQ(backdrop.width(), 1280) << "the backdrop for items without artwork is missing from the resources";
}
