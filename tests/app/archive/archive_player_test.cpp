// The clip page's rules on a stand-in player: where the rail's clips come from, choosing a clip,
// the skips, the play button against the player's reports, and the player made again at the
// place reached when the window comes back.
#include "app/archive/ArchivePlayerState.h"

#include "state/sports/SportsData.h"
#include "support/Async.h"

#include <gtest/gtest.h>

using namespace tarvo;
using namespace tarvo::app;
using tarvo::state::ArchiveClip;
using tarvo::test::waitUntil;
using youtube::PlayerState;
using namespace Qt::StringLiterals;

namespace {

// One record for each call of the page's player factory, so the size of `made` tells whether a
// step built a new player or reused the old one.
struct Made {
    QString id;
    bool captions{false};
    // Seconds, while positions and durations are in milliseconds; nullopt means no start place was
    // asked for.
    std::optional<double> start;
};

// Writes each command into the log as text and finishes at once. It reports nothing by itself: a
// test plays the real player's part by calling `stateListener` and `positionListener` directly.
class StandInVideo final : public ClipVideo {
public:
    // Not owned and not checked for null: the factory sets it before the page gets the player, and
    // every command writes through it.
    QStringList* log{nullptr};
    // In seconds, as `seekTo` takes them, unlike `duration` below.
    double now{0};
    qint64 duration{0};
    std::function<void(PlayerState)> stateListener;
    std::function<void(qint64)> positionListener;

    // A QCoro task runs from the call itself, so the log line is there as soon as the caller
    // returns, awaited or not.
    QCoro::Task<> load(QString id) override {
        *log << u"load "_s + id;
        co_return;
    }
    QCoro::Task<> play() override {
        *log << u"play"_s;
        co_return;
    }
    QCoro::Task<> pause() override {
        *log << u"pause"_s;
        co_return;
    }
    QCoro::Task<> seekTo(double s) override {
        *log << u"seek "_s + QString::number(s);
        co_return;
    }
    QCoro::Task<> setCaptions(bool on) override {
        *log << (on ? u"captions on"_s : u"captions off"_s);
        co_return;
    }
    QCoro::Task<double> currentTime() override { co_return now; }
    [[nodiscard]] qint64 durationMs() const override { return duration; }
    void close() override { *log << u"close"_s; }
    void onState(std::function<void(PlayerState)> l) override { stateListener = std::move(l); }
    void onPosition(std::function<void(qint64)> l) override { positionListener = std::move(l); }
};

// Member order matters: `log`, `made` and `container` are declared before `player`, so they are
// destroyed after it and a command sent during its teardown still has a log to write to.
struct Page {
    QStringList log;
    std::vector<Made> made;
    // The player made last; after a rebuild it points to the new one.
    StandInVideo* video{nullptr};
    state::Container container;
    std::unique_ptr<ArchivePlayerState> player;

    Page(ArchiveClip first, QList<ArchiveClip> related, QList<ArchiveClip> archive = {}) {
        // Overridden before the page state is made, so that its first read already finds this
        // archive.
        container.overrideWith(
            state::sportsArchiveProvider,
            [archive](std::shared_ptr<state::Ref>) -> QCoro::Task<QList<ArchiveClip>> { co_return archive; });
        // The factory keeps `this`, so a Page has to stay where it was built.
        player = std::make_unique<ArchivePlayerState>(
            &container, std::move(first), std::move(related),
            [this](const QString& id, bool captions, std::optional<double> start) -> std::unique_ptr<ClipVideo> {
                made.push_back({id, captions, start});
                auto v = std::make_unique<StandInVideo>();
                v->log = &log;
                video = v.get();
                return v;
            });
    }
    [[nodiscard]] QStringList railIds() const {
        QStringList ids;
        for (int i = 0; i < player->rail()->rowCount(); ++i)
            ids << player->rail()->index(i, 0).data(player->rail()->roleNames().key("clipId")).toString();
        return ids;
    }
    [[nodiscard]] bool current(int row) const {
        return player->rail()->index(row, 0).data(player->rail()->roleNames().key("current")).toBool();
    }
};

// The title repeats the id, so a check on the title tells which clip is on.
ArchiveClip clip(const char* id, const char* category = "") {
    return {.id = QString::fromLatin1(id), .title = QString::fromLatin1(id), .category = QString::fromLatin1(category)};
}

} // namespace

TEST(ArchivePlayer, TheRailIsTheGivenListElseTheCategoryElseTheClipAlone) {
    {
        Page page(clip("aaaaaaaaaa1"), {clip("aaaaaaaaaa1"), clip("aaaaaaaaaa2")});
        EXPECT_EQ(page.railIds(), (QStringList{u"aaaaaaaaaa1"_s, u"aaaaaaaaaa2"_s}));
        EXPECT_TRUE(page.current(0));
        EXPECT_FALSE(page.current(1));
    }
    {
        // The opening clip is not in the archive, so the rail holds only the other Tennis clip and
        // the Golf one is left out.
        Page page(clip("aaaaaaaaaa1", "Tennis"), {}, {clip("bbbbbbbbbb1", "Golf"), clip("bbbbbbbbbb2", "Tennis")});
        ASSERT_TRUE(waitUntil([&] { return page.railIds() == QStringList{u"bbbbbbbbbb2"_s}; }))
            << "the category's clips once the archive is in";
    }
    {
        Page page(clip("aaaaaaaaaa1", "Curling"), {}, {clip("bbbbbbbbbb1", "Golf")});
        (void)waitUntil([&] { return page.container.read(state::sportsArchiveProvider).hasData(); });
        // Lets queued updates reach the rail, so the check sees the result after the archive came
        // in and not the state before it.
        QCoreApplication::processEvents();
        EXPECT_EQ(page.railIds(), QStringList{u"aaaaaaaaaa1"_s});
        EXPECT_TRUE(page.current(0)) << "the clip alone, highlighted";
    }
}

TEST(ArchivePlayer, ChoosingSkippingAndThePlayButton) {
    Page page(clip("aaaaaaaaaa1"), {clip("aaaaaaaaaa1"), clip("aaaaaaaaaa2")});
    ASSERT_EQ(page.made.size(), 1u);
    EXPECT_EQ(page.made[0].start, std::nullopt);
    page.player->choose(0);
    EXPECT_TRUE(page.log.isEmpty()) << "the clip playing is not loaded again";
    // Moves the position off zero, so the zero expected after the next choice proves a reset.
    page.video->positionListener(42'000);
    page.player->choose(1);
    EXPECT_EQ(page.log, QStringList{u"load aaaaaaaaaa2"_s});
    EXPECT_EQ(page.player->title(), u"aaaaaaaaaa2"_s);
    EXPECT_TRUE(page.current(1));
    EXPECT_EQ(page.player->positionMs(), 0);

    // The target is the current time plus the step, held at zero: 4 - 10 gives 0, 100 + 30 gives
    // 130. The duration is 0 throughout, and that does not cap a forward skip.
    const std::vector<std::tuple<double, int, QString>> skips{
        {4, -10, u"seek 0"_s}, {100, 30, u"seek 130"_s}, {0, 10, u"seek 10"_s}, {20, -30, u"seek 0"_s}};
    for (const auto& [now, delta, seek] : skips) {
        page.log.clear();
        page.video->now = now;
        page.player->skip(delta);
        // The skip asks the player for its time through a task first, so the seek may come after
        // `skip` has returned.
        ASSERT_TRUE(waitUntil([&] { return !page.log.isEmpty(); }));
        EXPECT_EQ(page.log.last(), seek) << now << " " << delta;
    }

    page.log.clear();
    EXPECT_TRUE(page.player->playing());
    page.player->togglePlay();
    EXPECT_FALSE(page.player->playing()) << "the button turns at once";
    EXPECT_EQ(page.log, QStringList{u"pause"_s});
    // A cued clip has not started, but a buffering one counts as started and playing, even though
    // the button had just paused it: the player's report wins.
    page.video->stateListener(PlayerState::cued);
    EXPECT_FALSE(page.player->started());
    page.video->stateListener(PlayerState::buffering);
    EXPECT_TRUE(page.player->started());
    EXPECT_TRUE(page.player->playing());
    page.video->stateListener(PlayerState::ended);
    EXPECT_FALSE(page.player->playing()) << "an ended clip shows Play and nothing else happens";
    EXPECT_EQ(page.player->title(), u"aaaaaaaaaa2"_s);

    page.player->toggleCaptions();
    EXPECT_EQ(page.log.last(), u"captions on"_s);
}

TEST(ArchivePlayer, TheWindowComingBackRebuildsThePlayerWhereItWas) {
    struct Case {
        qint64 positionMs;
        qint64 durationMs;
        std::optional<double> start;
    };
    // Only a place inside a known length is resumed: 130'000 of 600'000 ms gives 130.0 s. Position
    // zero, an unknown length (0) and a position at the very end all start without a place.
    const std::vector<Case> cases{{130'000, 600'000, 130.0},
                                  {0, 600'000, std::nullopt},
                                  {130'000, 0, std::nullopt},
                                  {600'000, 600'000, std::nullopt}};
    for (const Case& c : cases) {
        Page page(clip("aaaaaaaaaa1"), {});
        // Makes `started` true first, so that finding it false after the rebuild means something.
        page.video->stateListener(PlayerState::playing);
        page.video->positionListener(c.positionMs);
        page.video->duration = c.durationMs;
        page.player->windowShown();
        EXPECT_EQ(page.made.size(), 1u) << "shown without having been hidden: nothing";
        page.player->windowHidden();
        page.player->windowShown();
        ASSERT_EQ(page.made.size(), 2u);
        EXPECT_EQ(page.made[1].id, u"aaaaaaaaaa1"_s);
        EXPECT_EQ(page.made[1].start, c.start) << c.positionMs << "/" << c.durationMs;
        EXPECT_FALSE(page.player->started()) << "the still shows until the new player reports";
        EXPECT_TRUE(page.player->playing());
        // The new player has logged nothing yet, so the last entry is still the old one's close.
        EXPECT_EQ(page.log.last(), u"close"_s) << "the old player goes";
    }
}
