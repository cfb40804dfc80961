/*
 * Drives EpgGridState through keys, clicks, channel lists and bookings while a fake clock holds
 * the time. GridFixture puts a fake playlist access and a fake recorder into the container, and
 * opens a grid whose callbacks and view sizes are set before its list arrives. What the grid does
 * comes back through the played and primed lists, the recorder's requests, signals and the
 * database. Loading and booking are asynchronous, so the tests settle or wait for a condition
 * before they check results. Create the clock first, then the fixture, then the grid, because the
 * later ones hold references to the earlier.
 */
#include "features/guide/EpgGridState.h"

#include "core/i18n/LocaleController.h"
#include "data/domain/Reminders.h"
#include "state/CatalogueTestUtil.h"
#include "state/FakePlaylistAccess.h"
#include "state/app/AppCells.h"
#include "state/recordings/Recorder.h"
#include "state/recordings/RecordingCells.h"
#include "support/FakeClock.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

#include <memory>

using namespace tarvo;
using namespace tarvo::features::guide;
using namespace Qt::StringLiterals;
namespace state = tarvo::state;
using tarvo::test::waitUntil;

namespace {

// One fixed day in local time, so the expected window edges can be written as plain wall clock
// times.
const QDate kGridDay(2026, 3, 10);
QDateTime localAt(int h, int m, int s = 0) { return QDateTime(kGridDay, QTime(h, m, s)); }

// The recorder as the grid sees it: it keeps what it is asked to book and lists it back.
struct BookingRecorder : state::Recorder {
    QList<state::ScheduleRequest> requests;
    // Sets only the answer: schedule() appends the request before it returns this, so a refused
    // request is still counted in requests and still listed by scheduled().
    bool accepts{true};
    QCoro::Task<bool> schedule(state::ScheduleRequest request) override {
        requests.append(request);
        co_return accepts;
    }
    QCoro::Task<QList<state::ScheduledRecording>> scheduled() override {
        // The listed start includes the lead-in margin: a 20:00 request with 2 minutes of padding
        // before is listed at 19:58. The duration is passed on unchanged.
        QList<state::ScheduledRecording> out;
        for (const auto& r : requests)
            out.append({r.id, r.title, r.url, r.start.addSecs(-60LL * r.padBeforeMinutes), r.durationSeconds,
                        r.playlistId, r.channelId});
        co_return out;
    }
};

// Owns the fakes and keeps a reference to the test's clock. The grids it opens point into its
// container and call back into its lists, so a grid must be destroyed before its fixture.
struct GridFixture : test::CatalogueFixture {
    test::ScopedFakeClock& clock;
    std::shared_ptr<test::FakePlaylistAccess> access = std::make_shared<test::FakePlaylistAccess>();
    BookingRecorder recorder;
    QList<playback::Playable> played;
    QList<QList<LiveChannel>> primed;

    // With activePlaylist false no playlist row is set, although the login for p1 stays in place.
    // That is how a test gets a grid without an active playlist.
    explicit GridFixture(test::ScopedFakeClock& c, bool activePlaylist = true) : clock(c) {
        auto& box = fx.container;
        access->logins.insert(u"p1"_s, XtreamConfig{u"http://127.0.0.1:9"_s, u"user"_s, u"pass"_s});
        // The lambda holds its own shared_ptr copy, so the container and the fixture share
        // ownership of the fake.
        box.overrideWith(state::playlistAccessProvider,
                         [a = access](state::Ref&) { return std::shared_ptr<state::PlaylistAccess>(a); });
        // The container gets a plain pointer to the interface while the recorder stays a member of
        // the fixture, which lets tests read its requests directly.
        box.overrideValue(state::recorderProvider, static_cast<state::Recorder*>(&recorder));
        setProfile(false);
        if (activePlaylist) fx.setPlaylists({test::playlistRow(u"p1"_s, true, u"http://127.0.0.1:9"_s)});
    }

    // Row number, stream id and name share one number: channel 19 has id "19" and name "Channel
    // 19". Tests rely on this to turn a row into a content id.
    static LiveChannel channel(int i) {
        LiveChannel::Data d;
        d.streamId = QString::number(i);
        d.name = u"Channel %1"_s.arg(i);
        d.categoryId = u"c"_s;
        return LiveChannel(d);
    }
    static QList<LiveChannel> channels(int n) {
        QList<LiveChannel> out;
        for (int i = 0; i < n; ++i) out.append(channel(i));
        return out;
    }
    // The key is the row number as text, which equals the stream id that channel() gives that row.
    // Fill it before open(), which hands over the channel list and settles.
    void guide(int row, QList<EpgProgramme> programmes) { repo->guide[QString::number(row)] = std::move(programmes); }

    // The order matters: primer, play callback, initial channel and view sizes are in place before
    // setChannelList(), so the first placement and the priming already see them. The primer only
    // notes which channels it was asked for and returns 0, so nothing is fetched.
    std::unique_ptr<EpgGridState> open(QList<LiveChannel> list, QString initial = {}) {
        auto grid = std::make_unique<EpgGridState>(&fx.container);
        grid->setPrimer([this](state::Container&, QList<LiveChannel> asked) -> QCoro::Task<int> {
            primed.append(asked);
            co_return 0;
        });
        grid->setOnPlay([this](playback::Playable p) { played.append(p); });
        grid->setInitialChannelId(initial);
        grid->setRowsView(0, 640);
        grid->setTimeView(0, 1000);
        grid->setChannelList(state::AsyncValue<QList<LiveChannel>>::ofData(std::move(list)));
        settle();
        return grid;
    }
    // Lets posted work and due timers run without moving the clock.
    void settle() {
        // One finished step can post the next, so a single pass is not enough. Thirty short passes
        // let such chains run out when there is no condition to wait for.
        for (int i = 0; i < 30; ++i) {
            clock->advance(0);
            QCoreApplication::processEvents(QEventLoop::AllEvents, 2);
        }
    }
    // Runs timers that are already due before each check, so work that hangs on the fake clock can
    // finish between polls. The result is that of waitUntil, so assert it before using what was
    // waited for.
    bool settleUntil(const std::function<bool()>& done) {
        return waitUntil([&] {
            clock->advance(0);
            return done();
        });
    }
};

EpgProgramme programme(const char* title, const QDateTime& start, const QDateTime& end) {
    return EpgProgramme(QString::fromLatin1(title), std::nullopt, start, end);
}

} // namespace

// The window starts at the half hour at or before now and spans eight hours: 10:44 gives 10:30 to
// 18:30, and eight hours of half hour steps give 16 ruler labels.
TEST(EpgGridState, WindowFollowsTheHalfHourAndTheCursorStartsAtNow) {
    test::ScopedFakeClock clock(localAt(10, 44).toMSecsSinceEpoch());
    GridFixture f(clock);
    auto grid = f.open(GridFixture::channels(3));
    EXPECT_EQ(grid->windowStart(), localAt(10, 30));
    EXPECT_EQ(grid->windowEnd(), localAt(18, 30));
    EXPECT_EQ(grid->cursorTime(), localAt(10, 44));
    EXPECT_EQ(grid->rulerLabels().size(), 16);
    EXPECT_EQ(grid->rulerLabels().first(), u"10:30"_s);

    // The cursor moves back to 10:50; after 11:00 the window moves on and takes the cursor along.
    ASSERT_TRUE(grid->handleKey(Qt::Key_Right));
    EXPECT_EQ(grid->cursorTime(), localAt(11, 14));
    ASSERT_TRUE(grid->handleKey(Qt::Key_Left));
    EXPECT_EQ(grid->cursorTime(), localAt(10, 44));
    // A full step back from 10:44 would be 10:14, before the window, so the cursor stops at the
    // window's start. Only a further Left is refused.
    ASSERT_TRUE(grid->handleKey(Qt::Key_Left));
    EXPECT_EQ(grid->cursorTime(), localAt(10, 30));
    ASSERT_FALSE(grid->handleKey(Qt::Key_Left)) << "Left at the window's start leaves the grid";
    // Now jumps to 11:00:30, then one more minute runs so that timed work can notice it. At
    // 11:01:30 the half hour is 11:00, and the cursor left at 10:30 is pulled up to the new start.
    clock->setNowMs(localAt(11, 0, 30).toMSecsSinceEpoch());
    clock->advance(60'000);
    EXPECT_EQ(grid->windowStart(), localAt(11, 0));
    EXPECT_EQ(grid->cursorTime(), localAt(11, 0));
}

TEST(EpgGridState, KeysStepThroughProgrammesAndRowsAndLeaveAtTheEdges) {
    test::ScopedFakeClock clock(localAt(11, 30).toMSecsSinceEpoch());
    GridFixture f(clock);
    f.guide(0,
            {programme("Morning", localAt(11, 0), localAt(12, 0)), programme("Noon", localAt(12, 0), localAt(13, 0))});
    auto grid = f.open(GridFixture::channels(2));
    // Keys sent before row 0 has its programmes could step by half hours, as over an empty row,
    // and the times below would not hold.
    ASSERT_TRUE(f.settleUntil([&] { return !grid->guideUnavailable(); }));

    EXPECT_TRUE(grid->handleKey(Qt::Key_Right));
    // Right lands one second inside the next programme, so the cursor is clearly in Noon and not
    // on the border with Morning.
    EXPECT_EQ(grid->cursorTime(), localAt(12, 0, 1));
    EXPECT_TRUE(grid->handleKey(Qt::Key_Left));
    // Left goes to one minute before the start of the current programme: 12:00 less a minute is
    // 11:59, inside Morning.
    EXPECT_EQ(grid->cursorTime(), localAt(11, 59));

    EXPECT_FALSE(grid->handleKey(Qt::Key_Up)) << "Up on the first row";
    EXPECT_TRUE(grid->handleKey(Qt::Key_Down));
    EXPECT_EQ(grid->cursorRow(), 1);
    EXPECT_FALSE(grid->handleKey(Qt::Key_Down)) << "Down on the last row";
    EXPECT_EQ(grid->cursorTime(), localAt(11, 59)) << "a row change keeps the time";
    EXPECT_FALSE(grid->handleKey(Qt::Key_Tab));

    // The row without programmes shows the marker at its half hour and the banner.
    EXPECT_TRUE(grid->guideUnavailable());
    const RowPaint gap = grid->rowPaint(1);
    EXPECT_TRUE(gap.noData);
    EXPECT_EQ(gap.cursorMarkerX, 0) << "11:59 lies in the half hour from the window's start at 11:30";
    const RowPaint first = grid->rowPaint(0);
    // The scale is 4 pixels a minute. Morning runs 60 minutes from 11:00, but the window starts at
    // 11:30, so 30 minutes remain, which makes 120 pixels from x 0.
    ASSERT_EQ(first.blocks.size(), 2u);
    EXPECT_FALSE(first.blocks[0].focused) << "only the cursor row marks a block";
    EXPECT_EQ(first.blocks[0].left, 0);
    EXPECT_EQ(first.blocks[0].width, 120) << "clipped to the window's start";
}

TEST(EpgGridState, ShowsTheFirstTwoThousandAndPrimesTheFirstThreeHundredOnce) {
    test::ScopedFakeClock clock(localAt(10, 44).toMSecsSinceEpoch());
    struct Case {
        int channels;
        int shown;
        int primed;
    };
    // The sizes fall on different sides of the two limits: 2500 exceeds both, 400 exceeds only the
    // priming limit of 300, and 250 exceeds neither, so it is shown and primed whole.
    for (const Case k : {Case{2500, 2000, 300}, Case{400, 400, 300}, Case{250, 250, 250}}) {
        SCOPED_TRACE(k.channels);
        // A fresh fixture for each size, so primed starts empty and a count of 1 belongs to this
        // case alone.
        GridFixture f(clock);
        auto grid = f.open(GridFixture::channels(k.channels));
        EXPECT_EQ(grid->count(), k.shown);
        EXPECT_EQ(grid->channels()->rowCount(), k.shown);
        ASSERT_EQ(f.primed.size(), 1);
        EXPECT_EQ(f.primed[0].size(), k.primed);
        // A new list keeps the cursor row and does not prime again.
        grid->handleKey(Qt::Key_Down);
        // The cursor was moved to row 1 first, because a reset to row 0 would otherwise look the
        // same as a kept row. Row 1 also exists in the new list of five.
        grid->setChannelList(state::AsyncValue<QList<LiveChannel>>::ofData(GridFixture::channels(5)));
        f.settle();
        EXPECT_EQ(f.primed.size(), 1);
        EXPECT_EQ(grid->cursorRow(), 1);
    }
}

TEST(EpgGridState, StartsOnTheGivenChannelAsTheSecondVisibleRow) {
    test::ScopedFakeClock clock(localAt(10, 44).toMSecsSinceEpoch());
    GridFixture f(clock);
    {
        // Built by hand instead of through open(), because the spy must be connected before the
        // list arrives or the one scroll request would be missed.
        auto grid = std::make_unique<EpgGridState>(&f.fx.container);
        grid->setPrimer([](state::Container&, QList<LiveChannel>) -> QCoro::Task<int> { co_return 0; });
        QSignalSpy scrolls(grid.get(), &EpgGridState::scrollRowsRequested);
        grid->setInitialChannelId(u"19"_s);
        grid->setRowsView(0, 640);
        grid->setChannelList(state::AsyncValue<QList<LiveChannel>>::ofData(GridFixture::channels(100)));
        f.settle();
        EXPECT_EQ(grid->cursorRow(), 19);
        ASSERT_EQ(scrolls.size(), 1);
        // With rows 64 pixels high, row 18 starts at 18 * 64 = 1152. Scrolling there puts row 18
        // on top and row 19 second.
        EXPECT_EQ(scrolls[0][0].toReal(), 1152.0);
        EXPECT_FALSE(scrolls[0][1].toBool()) << "the first placement jumps";
    }
    // An initial id that is not in the list falls back to the first row.
    auto missing = f.open(GridFixture::channels(100), u"nope"_s);
    EXPECT_EQ(missing->cursorRow(), 0);
}

TEST(EpgGridState, OkOpensTheProgrammeOrPlaysTheChannelAndClicksOpenAnyRow) {
    test::ScopedFakeClock clock(localAt(12, 10).toMSecsSinceEpoch());
    GridFixture f(clock);
    // At 12:10 the row holds a programme that has ended, one on air and one to come, so opening
    // the sheet shows which of them the cursor at now picks.
    f.guide(0, {programme("Ended", localAt(11, 0), localAt(12, 0)), programme("On air", localAt(12, 0), localAt(13, 0)),
                programme("Later", localAt(13, 0), localAt(14, 0))});
    f.guide(1, {programme("Other", localAt(12, 0), localAt(13, 0))});
    auto grid = f.open(GridFixture::channels(3));
    ASSERT_TRUE(f.settleUntil([&] { return !grid->guideUnavailable(); }));
    QSignalSpy sheets(grid.get(), &EpgGridState::detailsRequested);

    grid->handleKey(Qt::Key_Return);
    ASSERT_EQ(sheets.size(), 1);
    // takeFirst() empties the spy again, so the later size checks count only sheets opened after
    // this point.
    QVariantMap sheet = sheets.takeFirst()[0].toMap();
    EXPECT_EQ(sheet[u"title"_s].toString(), u"On air"_s);
    EXPECT_TRUE(sheet[u"onAir"_s].toBool());
    // A programme on air can be watched or recorded, but its start has passed, so no reminder is
    // offered.
    EXPECT_TRUE(sheet[u"watch"_s].toBool() && sheet[u"record"_s].toBool() && !sheet[u"remind"_s].toBool());
    EXPECT_EQ(sheet[u"times"_s].toString(), u"12:00 \u2013 13:00"_s);

    // The action names no programme, so it applies to the sheet opened just before. Playback
    // reaches the play callback asynchronously, hence the wait.
    grid->sheetAction(u"watch"_s);
    ASSERT_TRUE(f.settleUntil([&] { return f.played.size() == 1; }));
    EXPECT_EQ(f.played[0].contentId(), u"0"_s);

    // A click on another row opens that row's programme; the cursor stays.
    grid->clickAt(1, 130);
    ASSERT_EQ(sheets.size(), 1);
    EXPECT_EQ(sheets.takeFirst()[0].toMap()[u"channelName"_s].toString(), u"Channel 1"_s);
    EXPECT_EQ(grid->cursorRow(), 0);
    grid->clickAt(2, 10);
    EXPECT_TRUE(sheets.isEmpty()) << "a row without programmes has nothing to open";

    // Over a gap OK plays the channel at once.
    grid->handleKey(Qt::Key_Down);
    grid->handleKey(Qt::Key_Down);
    grid->handleKey(Qt::Key_Return);
    EXPECT_TRUE(sheets.isEmpty());
    ASSERT_TRUE(f.settleUntil([&] { return f.played.size() == 2; }));
    EXPECT_EQ(f.played[1].contentId(), u"2"_s);
}

TEST(EpgGridState, ReminderIdIsScopedToTheActivePlaylistElseLegacy) {
    for (const bool active : {true, false}) {
        SCOPED_TRACE(active);
        test::ScopedFakeClock clock(localAt(12, 10).toMSecsSinceEpoch());
        GridFixture f(clock, active);
        auto grid = f.open(GridFixture::channels(1));
        const EpgProgramme later = programme("Later", localAt(13, 0), localAt(14, 0));
        auto reminding = grid->remind(GridFixture::channel(0), later);
        ASSERT_TRUE(f.settleUntil([&] { return reminding.isReady(); }));
        const auto database = f.fx.container.read(state::appDatabaseProvider);
        // The expected id is built here and looked up in the database. With p1 active it carries
        // the playlist id; otherwise it is "rem:", the channel id and the start in milliseconds.
        const QString id = active ? scopedReminderId(u"p1"_s, later.start(), u"0"_s)
                                  : u"rem:0:"_s + QString::number(later.start().toMSecsSinceEpoch());
        auto checking = database->hasReminder(id);
        EXPECT_TRUE(test::await(std::move(checking))) << id.toStdString();
        // Only the end of the message is compared, so the check does not depend on the wording
        // before the title.
        EXPECT_TRUE(grid->message().endsWith(u" Later"_s)) << grid->message().toStdString();
    }
}

TEST(EpgGridState, BookingsAreConfirmedUniqueAndNeverDoubled) {
    test::ScopedFakeClock clock(localAt(12, 10).toMSecsSinceEpoch());
    GridFixture f(clock);
    auto grid = f.open(GridFixture::channels(2));
    // The handler answers from within the signal, so each record() call gets its confirmation
    // without a dialog.
    QObject::connect(grid.get(), &EpgGridState::confirmRecordRequested, grid.get(),
                     [g = grid.get()] { g->answerConfirm(true); });
    const EpgProgramme onAir = programme("Match", localAt(12, 0), localAt(13, 0));
    const EpgProgramme later = programme("Film", localAt(20, 0), localAt(22, 0));
    const EpgProgramme ended = programme("Old", localAt(10, 0), localAt(11, 0));

    // Two bookings pressed in the same second: two rows with distinct ids.
    auto first = grid->record(GridFixture::channel(0), onAir);
    auto second = grid->record(GridFixture::channel(1), later);
    ASSERT_TRUE(f.settleUntil([&] { return first.isReady() && second.isReady(); }));
    ASSERT_EQ(f.recorder.requests.size(), 2);
    EXPECT_NE(f.recorder.requests[0].id, f.recorder.requests[1].id);
    EXPECT_FALSE(f.recorder.requests[0].id.isEmpty());
    // The programme on air is recorded from now to its end.
    EXPECT_EQ(f.recorder.requests[0].start, localAt(12, 10));
    // From 12:10 to the end at 13:00 are 50 minutes, so 3000 seconds are booked and not the full
    // hour.
    EXPECT_EQ(f.recorder.requests[0].durationSeconds, 50 * 60);
    EXPECT_EQ(f.recorder.requests[0].title, u"Channel 0 \u2014 Match"_s);

    // The same programme again, twice at once: still one booking.
    auto again = grid->record(GridFixture::channel(1), later);
    auto twice = grid->record(GridFixture::channel(1), later);
    ASSERT_TRUE(f.settleUntil([&] { return again.isReady() && twice.isReady(); }));
    EXPECT_EQ(f.recorder.requests.size(), 2);

    // An ended programme is not booked, and the grid says it has finished.
    auto late = grid->record(GridFixture::channel(0), ended);
    ASSERT_TRUE(f.settleUntil([&] { return late.isReady(); }));
    EXPECT_EQ(f.recorder.requests.size(), 2);
    EXPECT_EQ(grid->message(), i18n::LocaleController::instance().tr(u"programme_already_finished"_s));

    // A refused confirmation books nothing; a refused booking says so.
    QObject::disconnect(grid.get(), &EpgGridState::confirmRecordRequested, grid.get(), nullptr);
    QObject::connect(grid.get(), &EpgGridState::confirmRecordRequested, grid.get(),
                     [g = grid.get()] { g->answerConfirm(false); });
    auto declined = grid->record(GridFixture::channel(0), programme("Next", localAt(14, 0), localAt(15, 0)));
    ASSERT_TRUE(f.settleUntil([&] { return declined.isReady(); }));
    EXPECT_EQ(f.recorder.requests.size(), 2);
    QObject::disconnect(grid.get(), &EpgGridState::confirmRecordRequested, grid.get(), nullptr);
    QObject::connect(grid.get(), &EpgGridState::confirmRecordRequested, grid.get(),
                     [g = grid.get()] { g->answerConfirm(true); });
    f.recorder.accepts = false;
    // Next was declined above and so never booked, which makes this a new booking that gets as far
    // as the recorder. The fake keeps even a refused request, so the message is checked and not
    // the count.
    auto refused = grid->record(GridFixture::channel(0), programme("Next", localAt(14, 0), localAt(15, 0)));
    ASSERT_TRUE(f.settleUntil([&] { return refused.isReady(); }));
    EXPECT_EQ(grid->message(), i18n::LocaleController::instance().tr(u"recording_failed"_s));
}
