/*
 * Checks the texts, the switch offer and the focus shown when a playlist's line has a problem,
 * first on PlaylistLineState alone and then on the PlaylistExpiredEmpty page in QML. The fixture
 * makes playlistHealthProvider watch a provider local to these tests, so a test drives the health
 * by setting that one value on its container. Playlists and health go in before the state object
 * or the page is built; the last test then changes the health under a live page to see it follow.
 */
#include "features/playlists/PlaylistLineState.h"
#include "state/app/UiContext.h"
#include "state/health/PlaylistHealth.h"

#include "state/StateTestUtil.h"
#include "support/QmlHarness.h"

#include <gtest/gtest.h>

using tarvo::state::PlaylistHealth;
using tarvo::test::QmlHarness;

namespace {

const tarvo::state::StateProvider<PlaylistHealth> testHealth{
    "testHealth", [](tarvo::state::Ref&) { return PlaylistHealth::Expired; }};

struct Fixture : tarvo::test::StateFixture {
    Fixture() {
        // Watching, rather than reading once, lets a later set of testHealth reach whatever
        // depends on the real provider; the page test needs that for its change to Refused.
        container.overrideWith(tarvo::state::playlistHealthProvider,
                               [](tarvo::state::Ref& ref) { return ref.watch(testHealth); });
    }
};

} // namespace

TEST(PlaylistLineState, TextsAndSwitchFollowTheLineHealth) {
    struct Case {
        PlaylistHealth health;
        int playlists;
        const char* title;
        const char* message;
        bool canSwitch;
    };
    // Switching needs both an unreachable line and a second playlist: Unreachable with 2 gives
    // true, with 1 false, and Refused with 2 is still false. Ok has no texts of its own and gets
    // those of Expired.
    const Case cases[] = {
        {PlaylistHealth::Unreachable, 2, "playlist_unreachable_title", "playlist_unreachable_msg", true},
        {PlaylistHealth::Unreachable, 1, "playlist_unreachable_title", "playlist_unreachable_msg", false},
        {PlaylistHealth::Refused, 2, "playlist_refused_title", "playlist_refused_msg", false},
        {PlaylistHealth::Expired, 2, "playlist_expired_empty_title", "playlist_expired_empty_msg", false},
        {PlaylistHealth::Ok, 2, "playlist_expired_empty_title", "playlist_expired_empty_msg", false},
    };
    for (const auto& c : cases) {
        Fixture f;
        std::vector<tarvo::db::Playlist> rows;
        for (int i = 0; i < c.playlists; ++i) rows.push_back(tarvo::test::playlistRow(QString::number(i + 1), i == 0));
        f.setPlaylists(rows);
        f.container.set(testHealth, c.health);
        tarvo::ui::PlaylistLineState line(&f.container);
        EXPECT_EQ(line.titleKey(), QString::fromLatin1(c.title));
        EXPECT_EQ(line.messageKey(), QString::fromLatin1(c.message));
        EXPECT_EQ(line.canSwitch(), c.canSwitch) << c.title << " with " << c.playlists;
        EXPECT_TRUE(line.addendumKey().isEmpty());
    }
}

TEST(PlaylistLineState, FirstOtherIsTheFirstPlaylistThatIsNotActive) {
    Fixture f;
    f.setPlaylists({tarvo::test::playlistRow(QStringLiteral("a")), tarvo::test::playlistRow(QStringLiteral("b"), true),
                    tarvo::test::playlistRow(QStringLiteral("c"))});
    tarvo::ui::PlaylistLineState line(&f.container);
    ASSERT_EQ(line.playlists().size(), 3u);
    EXPECT_TRUE(line.playlists()[1].current);
    // The answer is an index into playlists(), not an id: b at index 1 is active, so the first
    // other is a at index 0.
    EXPECT_EQ(line.firstOther(), 0);
}

TEST(PlaylistExpiredEmpty, ShowsTheHealthsTextsAndFocusesRecheckOnArrival) {
    Fixture f;
    f.setPlaylists(
        {tarvo::test::playlistRow(QStringLiteral("1"), true), tarvo::test::playlistRow(QStringLiteral("2"))});
    f.container.set(testHealth, PlaylistHealth::Unreachable);
    // Declared before the harness, so the container is in place when the QML loads and stays until
    // the harness is gone.
    tarvo::ui::ScopedAppContainer scope(&f.container);
    QmlHarness h({1000, 700});
    ASSERT_TRUE(h.loadData(R"(import QtQuick
import TarvoTV
import TarvoTV.Playlists
Rectangle { color: "#0b0f14"; PlaylistExpiredEmpty { objectName: "empty"; anchors.fill: parent } })"))
        << h.errors().toStdString();
    h.settle(200);
    EXPECT_EQ(h.focusedName(), QStringLiteral("recheckButton"));
    auto* title = h.item(QStringLiteral("emptyStateTitle"));
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->property("text").toString(), QStringLiteral("Can't reach your provider"));
    auto* sw = h.item(QStringLiteral("switchPlaylistButton"));
    ASSERT_NE(sw, nullptr);
    EXPECT_TRUE(sw->isVisible());
    h.shot(QStringLiteral("empty_unreachable"));

    // The switch dialog lists both playlists, the active one marked, and starts on the other.
    sw->forceActiveFocus();
    h.press(Qt::Key_Return);
    h.settle(300);
    // Playlist 1 is active and takes row 0, so focus has to land on row 1.
    EXPECT_EQ(h.focusedName(), QStringLiteral("switchRow_1"));
    auto* activeRow = h.item(QStringLiteral("switchRow_0"));
    ASSERT_NE(activeRow, nullptr);
    EXPECT_TRUE(activeRow->property("current").toBool());
    EXPECT_EQ(activeRow->property("name").toString(), QStringLiteral("Playlist 1"));
    h.shot(QStringLiteral("empty_switch_dialog"));
    h.press(Qt::Key_Escape);
    h.settle(200);

    f.container.set(testHealth, PlaylistHealth::Refused);
    h.settle(100);
    // title and sw are the items found before the change, so the page must update them in place
    // and not rebuild them.
    EXPECT_EQ(title->property("text").toString(), QStringLiteral("Your playlist isn't working right now"));
    EXPECT_FALSE(sw->isVisible());
    h.shot(QStringLiteral("empty_refused"));
}
