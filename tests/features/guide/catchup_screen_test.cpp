/*
 * Checks how a channel's past programmes are grouped into days and played back from the provider's
 * archive. The pure grouping rules are tested against a fixed evening. The page state is then run
 * over a container whose repository, logins and player are fakes: play() resolves the playlist's
 * login, builds an address from the programme's times, and hands it to the player or reports that
 * it can't. Logins can be held back, so a page can be destroyed in the middle of that work. The
 * last test moves the page through its phases, from loading to days, empty or failed.
 */
#include "features/guide/CatchupScreenState.h"

#include "core/i18n/LocaleController.h"
#include "features/guide/EpgGridState.h"
#include "state/CatalogueTestUtil.h"
#include "state/FakePlaylistAccess.h"
#include "support/FakeClock.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace tarvo;
using namespace tarvo::features::guide;
using namespace Qt::StringLiterals;
namespace state = tarvo::state;
using tarvo::test::waitUntil;

namespace {

// Expected labels come from the same translations as the page's, so they don't depend on the
// language in use.
QString catchupText(const char* key) { return i18n::LocaleController::instance().tr(QString::fromLatin1(key)); }

// Thursday 11 December 2025, evening.
QDateTime catchupNow() { return QDateTime(QDate(2025, 12, 11), QTime(20, 15)); }
// Built in local time, like catchupNow(), because the day labels go by the local calendar.
QDateTime localOn(int day, int h, int m) { return QDateTime(QDate(2025, 12, day), QTime(h, m)); }

// The start is also passed as text in "yyyy-MM-dd HH:mm:ss" form, beside the date value.
EpgProgramme archived(const char* title, const QDateTime& start, const QDateTime& end) {
    return EpgProgramme(QString::fromLatin1(title), std::nullopt, start, end, std::nullopt, true,
                        start.toString(u"yyyy-MM-dd HH:mm:ss"_s));
}

// Logins that can be held back until the test lets them through.
struct HeldLogins : test::FakePlaylistAccess {
    // While this is set, each login lookup waits for it. Copies share one completion, so a test
    // can resolve its own copy to release the lookup.
    std::optional<Completion<bool>> hold;
    QCoro::Task<std::optional<XtreamConfig>> resolveXtreamConfig(db::Playlist playlist) override {
        if (hold) {
            // The wait comes before the lookup, so a caller is suspended with nothing resolved
            // yet. That is the moment at which a test can close the page.
            auto waiting = hold->wait();
            co_await std::move(waiting);
        }
        auto resolving = FakePlaylistAccess::resolveXtreamConfig(std::move(playlist));
        const std::optional<XtreamConfig> found = co_await std::move(resolving);
        co_return found;
    }
};

struct CatchupFixture : test::CatalogueFixture {
    // Shared between the fixture and the container's provider, so a hold set by a test reaches the
    // lookups made by the page.
    std::shared_ptr<HeldLogins> access = std::make_shared<HeldLogins>();
    QList<playback::Playable> played;

    CatchupFixture() {
        auto& box = fx.container;
        // "xt" is the one playlist with a login. "m3u" has none, so its lookup finds nothing and
        // playback must be refused.
        access->logins.insert(
            u"xt"_s, XtreamConfig{.base = u"http://127.0.0.1:9/"_s, .password = u"pass"_s, .username = u"user"_s});
        box.overrideWith(state::playlistAccessProvider,
                         [a = access](state::Ref&) { return std::shared_ptr<state::PlaylistAccess>(a); });
        // Records what would be played instead of opening a player. It captures this fixture,
        // which must therefore stay alive while pages use the container.
        box.overrideValue(gridOpenPlayerProvider,
                          GridOpenPlayer([this](QObject*, playback::Playable p) { played.append(std::move(p)); }));
        setProfile(false);
        fx.setPlaylists(
            {test::playlistRow(u"xt"_s, true, u"http://127.0.0.1:9"_s), test::playlistRow(u"m3u"_s, false)});
    }
    static LiveChannel channel(const QString& playlistId) {
        return LiveChannel(u"7"_s, u"Seven"_s).withPlaylist(playlistId);
    }
};

} // namespace

TEST(CatchupDays, LabelsFollowTheLocalDayTheProgrammeStartsOn) {
    const QDateTime now = catchupNow();
    struct Case {
        QDateTime start;
        QString label;
    };
    // Labels go by calendar day, not by hours passed: 23:59 on the 10th is about twenty hours
    // before "now" and is already yesterday. From two days back the weekday and date are shown.
    const Case cases[] = {
        {localOn(11, 0, 0), catchupText("today")},
        {localOn(10, 23, 59), catchupText("yesterday")},
        {localOn(9, 6, 0), u"Tuesday, 9 Dec"_s},
        {localOn(5, 21, 0), u"Friday, 5 Dec"_s},
        {QDateTime(QDate(2025, 11, 30), QTime(12, 0)), u"Sunday, 30 Nov"_s},
    };
    for (const Case& c : cases) EXPECT_EQ(catchupDayLabel(c.start, now), c.label) << c.start.toString().toStdString();
}

TEST(CatchupDays, ProgrammesFormRunsByTheirStartNewestFirst) {
    const QDateTime now = catchupNow();
    // Newest first, as the schedule gives them; the late show crossing midnight starts yesterday.
    const QList<EpgProgramme> schedule{
        archived("Evening", localOn(11, 18, 0), localOn(11, 19, 0)),
        archived("Morning", localOn(11, 7, 0), localOn(11, 8, 0)),
        archived("Late show", localOn(10, 23, 30), localOn(11, 0, 30)),
        archived("Film", localOn(10, 20, 0), localOn(10, 22, 0)),
        archived("Old", localOn(5, 21, 0), localOn(5, 22, 0)),
    };
    // Five programmes give three runs of 2, 2 and 1. Days without programmes get no entry, so the
    // list goes from yesterday straight to the 5th.
    const auto days = catchupDays(schedule, now);
    ASSERT_EQ(days.size(), 3U);
    EXPECT_EQ(days[0].label, catchupText("today"));
    EXPECT_EQ(days[0].programmes.size(), 2);
    EXPECT_EQ(days[1].label, catchupText("yesterday"));
    ASSERT_EQ(days[1].programmes.size(), 2);
    // The late show ends at 00:30 on the 11th but counts as yesterday's, because its start at
    // 23:30 decides.
    EXPECT_EQ(days[1].programmes[0].title(), u"Late show"_s);
    EXPECT_EQ(days[2].label, u"Friday, 5 Dec"_s);
    EXPECT_TRUE(catchupDays({}, now).empty());
}

TEST(CatchupScreen, PlaysFromTheArchiveOrSaysItCannot) {
    CatchupFixture f;
    const EpgProgramme late = archived("Late show", localOn(10, 23, 30), localOn(11, 0, 30));

    CatchupScreenState page(&f.fx.container, CatchupFixture::channel(u"xt"_s));
    QSignalSpy snacks(&page, &CatchupScreenState::snack);
    auto playing = page.play(late);
    // play() has to wait for the login, so the recorded list is read after its task has finished.
    ASSERT_TRUE(waitUntil([&] { return playing.isReady(); }));
    ASSERT_EQ(f.played.size(), 1);
    // The address carries the length in minutes, then the start, then the channel id: 23:30 to
    // 00:30 gives 60. The base's closing slash is not doubled.
    EXPECT_EQ(f.played[0].url(), u"http://127.0.0.1:9/timeshift/user/pass/60/2025-12-10:23-30/7.ts"_s);
    EXPECT_EQ(f.played[0].title(), u"Late show"_s);
    EXPECT_EQ(f.played[0].subtitle(), u"Seven"_s);
    EXPECT_EQ(snacks.count(), 0);

    // An untitled programme plays under the channel's name.
    auto untitled = page.play(archived("", localOn(11, 7, 0), localOn(11, 7, 0).addSecs(30)));
    ASSERT_TRUE(waitUntil([&] { return untitled.isReady(); }));
    ASSERT_EQ(f.played.size(), 2);
    EXPECT_EQ(f.played[1].title(), u"Seven"_s);
    // The programme lasts 30 seconds, which would be 0 whole minutes; the length is raised to 1.
    EXPECT_TRUE(f.played[1].url().contains(u"/1/2025-12-11:07-00/"_s)) << "at least one minute";

    // A plain M3U playlist has no archive login.
    CatchupScreenState m3u(&f.fx.container, CatchupFixture::channel(u"m3u"_s));
    QSignalSpy m3uSnacks(&m3u, &CatchupScreenState::snack);
    auto refused = m3u.play(late);
    ASSERT_TRUE(waitUntil([&] { return refused.isReady(); }));
    ASSERT_EQ(m3uSnacks.count(), 1);
    EXPECT_EQ(m3uSnacks[0][0].toString(), catchupText("unable_to_play"));
    // The count is still two from the first page, so the refusal reached the snack and not the
    // player.
    EXPECT_EQ(f.played.size(), 2);
}

TEST(CatchupScreen, APageClosedWhileBuildingDoesNothing) {
    CatchupFixture f;
    const EpgProgramme late = archived("Late show", localOn(10, 23, 30), localOn(11, 0, 30));
    // Once released, "xt" would go on to play and "m3u" to show a snack, so the two together cover
    // both effects that a closed page must not have.
    for (const char* playlist : {"xt", "m3u"}) {
        SCOPED_TRACE(playlist);
        Completion<bool> hold;
        f.access->hold = hold;
        auto page = std::make_unique<CatchupScreenState>(&f.fx.container,
                                                         CatchupFixture::channel(QString::fromLatin1(playlist)));
        bool snacked = false;
        QObject::connect(page.get(), &CatchupScreenState::snack, [&] { snacked = true; });
        auto playing = page->play(late);
        ASSERT_FALSE(playing.isReady()) << "the login is held";
        // The page is destroyed while its play() task is suspended on the login. Releasing the
        // login then resumes a task whose page is gone.
        page.reset();
        hold.resolve(true);
        // The task must still finish, or whoever awaits it would hang.
        ASSERT_TRUE(waitUntil([&] { return playing.isReady(); }));
        EXPECT_FALSE(snacked);
        EXPECT_TRUE(f.played.isEmpty());
    }
}

TEST(CatchupScreen, PageFollowsTheScheduleFromLoadingToDaysOrFailure) {
    // The clock is fixed before any page exists, so "today" and "still to come" are judged at
    // 20:15 on the 11th.
    test::ScopedFakeClock clock(catchupNow().toMSecsSinceEpoch());
    CatchupFixture f;
    // Given oldest first, while the page is expected to list the newest day first. "Later" starts
    // at 21:00, after the fixed time.
    f.repo->archive[u"7"_s] = {archived("Old", localOn(5, 21, 0), localOn(5, 22, 0)),
                               archived("Morning", localOn(11, 7, 0), localOn(11, 8, 0)),
                               archived("Later", localOn(11, 21, 0), localOn(11, 22, 0))};
    const auto settled = [&](CatchupScreenState& page) {
        return waitUntil([&] {
            // Advancing by zero on each poll drives the fake clock without moving its time.
            clock->advance(0);
            return page.phase() != u"loading"_s;
        });
    };

    CatchupScreenState page(&f.fx.container, CatchupFixture::channel(u"xt"_s));
    ASSERT_TRUE(settled(page));
    EXPECT_EQ(page.phase(), u"ready"_s);
    const QVariantList days = page.dayList();
    // Three programmes become two days: "Later" is dropped, which leaves "Morning" as today's one
    // row.
    ASSERT_EQ(days.size(), 2) << "the programme still to come is left out";
    EXPECT_EQ(days[0].toMap()[u"label"_s].toString(), catchupText("today"));
    const QVariantList today = days[0].toMap()[u"rows"_s].toList();
    ASSERT_EQ(today.size(), 1);
    EXPECT_EQ(today[0].toMap()[u"title"_s].toString(), u"Morning"_s);
    EXPECT_TRUE(today[0].toMap()[u"slot"_s].toString().contains(u" - "_s));
    EXPECT_EQ(days[1].toMap()[u"label"_s].toString(), u"Friday, 5 Dec"_s);

    // The arguments are the day and the row in it, so (1, 0) is "Old". There are two days, so day
    // 2 doesn't exist and the call is ignored.
    page.playAt(1, 0);
    page.playAt(2, 0); // outside the days
    ASSERT_TRUE(waitUntil([&] { return !f.played.isEmpty(); }));
    EXPECT_EQ(f.played.front().title(), u"Old"_s);

    // Channel 8 has no archive entry, so its schedule loads without error and has nothing to show.
    const LiveChannel other = LiveChannel(u"8"_s, u"Eight"_s).withPlaylist(u"xt"_s);
    CatchupScreenState empty(&f.fx.container, other);
    ASSERT_TRUE(settled(empty));
    EXPECT_EQ(empty.phase(), u"empty"_s);

    // Failure is turned on after the first two pages have settled. A third channel is used, so its
    // schedule has not been loaded before.
    f.repo->failing = {u"catchup"_s};
    CatchupScreenState failed(&f.fx.container, LiveChannel(u"9"_s, u"Nine"_s).withPlaylist(u"xt"_s));
    ASSERT_TRUE(settled(failed));
    EXPECT_EQ(failed.phase(), u"failed"_s);
}
