/*
 * Exercises the playlist chip, its popup and the mark that goes with a playlist, from the plain
 * models up to the QML. The state test passes choices straight to apply and reads back the scope
 * providers, while the QML tests open the popup, press keys or click, and watch focus, navigation
 * depth and signals. A scoped selector falls back to the active playlist while its scope is empty,
 * so the tests that build a selector set the playlists first.
 */
#include "features/playlists/PlaylistSelectorState.h"
#include "state/app/PlaylistStyles.h"
#include "state/app/UiContext.h"
#include "state/scope/Scopes.h"
#include "widgets/icons/IconFont.h"

#include "state/StateTestUtil.h"
#include "support/QmlHarness.h"
#include "support/QtPrinters.h"
#include "widgets/navigation/RootNavigator.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

#include <QSignalSpy>

using tarvo::test::playlistRow;
using tarvo::test::QmlHarness;
using tarvo::test::StateFixture;
using namespace tarvo::ui;

TEST(PlaylistMarkModel, BlankIdIsEmptyAndTheMarkFollowsTheUsersChoice) {
    StateFixture f;
    f.setPlaylists({playlistRow(QStringLiteral("p1"), true)});
    PlaylistMarkModel mark(&f.container, nullptr);
    mark.setPlaylistId(QStringLiteral("   "));
    EXPECT_TRUE(mark.empty());
    mark.setPlaylistId(QStringLiteral("p1"));
    EXPECT_FALSE(mark.empty());
    EXPECT_TRUE(mark.icon().isEmpty());
    int changes = 0;
    // Connected only after the id is set, so the count holds nothing but the two preference writes
    // below, one change for each.
    QObject::connect(&mark, &PlaylistMarkModel::changed, [&] { ++changes; });
    f.prefs->setValue(tarvo::state::playlistColourPrefKey(QStringLiteral("p1")), 7);
    f.prefs->setValue(tarvo::state::playlistIconPrefKey(QStringLiteral("p1")), 2);
    EXPECT_EQ(changes, 2);
    // The preferences hold numbers that the model looks up: 7 gives this colour and 2 gives the
    // icon name "looks_3".
    EXPECT_EQ(mark.colour(), QColor(0x00, 0xAC, 0xC1));
    EXPECT_EQ(mark.icon(), QStringLiteral("looks_3"));
}

TEST(PlaylistSelector, PopupStaysOnScreenAndKeepsRoomBelowTheChip) {
    struct Case {
        QRectF anchor;
        QSizeF screen;
        QRectF expected;
    };
    // The popup is as wide as the chip but at least 220, and at most the screen less 32. It starts
    // 4 below the chip and ends 12 above the screen's bottom, with a height of at least 120. In
    // the first case the top is 50 + 40 + 4 = 94 and the height 800 - 94 - 12 = 694. In the second
    // the left edge moves to 1200 - 16 - 300 = 884. In the fourth 800 - 794 - 12 is negative, so
    // 120 applies.
    const Case cases[] = {
        {{100, 50, 160, 40}, {1200, 800}, {100, 94, 220, 694}},   // narrow chip: 220 px wide
        {{1100, 50, 300, 40}, {1200, 800}, {884, 94, 300, 694}},  // far right: 16 px to the edge
        {{0, 50, 300, 40}, {1200, 800}, {16, 94, 300, 694}},      // far left
        {{100, 760, 300, 30}, {1200, 800}, {100, 794, 300, 120}}, // near the bottom: at least 120
        {{10, 10, 400, 30}, {200, 300}, {16, 44, 168, 244}},      // tiny screen: W − 32 wide
    };
    for (const auto& c : cases)
        EXPECT_EQ(selectorPopupGeometry(c.anchor, c.screen), c.expected) << c.anchor.x() << "," << c.anchor.y();
}

TEST(PlaylistSelector, ShownPlaylistCurrentValueAndChoices) {
    StateFixture f;
    f.setPlaylists({playlistRow(QStringLiteral("a")), playlistRow(QStringLiteral("b"), true)});
    PlaylistSelectorState s(&f.container, nullptr);
    s.setScoped(true);
    // Nothing in the scope: the active playlist.
    EXPECT_EQ(s.shownId(), QStringLiteral("b"));
    EXPECT_EQ(s.currentValue(), QStringLiteral("b"));
    EXPECT_EQ(s.resultFor(QStringLiteral("b")), QString()); // the current one closes with nothing
    EXPECT_EQ(s.resultFor(QStringLiteral("a")), QStringLiteral("a"));

    int applied = 0;
    QObject::connect(&s, &PlaylistSelectorState::applied, [&] { ++applied; });
    // A new choice marks another row: the rows stay, only their marks change.
    ASSERT_EQ(s.rows().size(), 2u);
    // The spies must exist before apply. A reset, removal or layout change would mean that the
    // rows were rebuilt, where a single dataChanged is enough to move the mark.
    QSignalSpy reshaped(s.rowModel(), &QAbstractItemModel::layoutChanged);
    QSignalSpy removed(s.rowModel(), &QAbstractItemModel::rowsRemoved);
    QSignalSpy reset(s.rowModel(), &QAbstractItemModel::modelReset);
    QSignalSpy marked(s.rowModel(), &QAbstractItemModel::dataChanged);
    s.apply(QStringLiteral("a"));
    EXPECT_EQ(reshaped.count() + removed.count() + reset.count(), 0);
    EXPECT_EQ(marked.count(), 1);
    EXPECT_EQ(f.container.read(tarvo::state::searchScopeProvider), QStringLiteral("a"));
    EXPECT_EQ(s.shownName(), QStringLiteral("Playlist a"));
    EXPECT_EQ(s.rows().at(0).current, true);

    // "All" while already all: set again and reported again.
    s.apply(QStringLiteral("__all__"));
    // Unlike a playlist, the all-value is returned even when it is the current one; the current
    // playlist b gave an empty result above. That is why applying it twice counts twice: a, all
    // and all make 3.
    EXPECT_EQ(s.resultFor(QStringLiteral("__all__")), QStringLiteral("__all__"));
    s.apply(QStringLiteral("__all__"));
    EXPECT_TRUE(s.allMode());
    EXPECT_TRUE(s.shownId().isEmpty());
    EXPECT_EQ(applied, 3);

    // A scope naming a playlist that is gone: the chip shows the active one, no row is selected.
    f.container.set(tarvo::state::searchScopeProvider, std::optional<QString>(QStringLiteral("gone")));
    EXPECT_EQ(s.shownId(), QStringLiteral("b"));
    ASSERT_EQ(s.rows().size(), 2u);
    // shownId falls back to b for the chip, but the marks follow the scope's own value, and "gone"
    // matches neither row.
    for (const auto& row : s.rows()) EXPECT_FALSE(row.current);

    // The VOD scope is a cell of its own; no value and the add choice change nothing here.
    s.setScopeName(QStringLiteral("vod"));
    s.apply(QStringLiteral("b"));
    EXPECT_EQ(f.container.read(tarvo::state::vodScopeProvider), QStringLiteral("b"));
    s.apply(QString());
    s.apply(kAddPlaylistChoice);
    // Only the VOD choice of b was added to the earlier 3. Setting the search scope directly on
    // the container went past apply and so was not counted.
    EXPECT_EQ(applied, 4);

    // Switching mode: the all-value shows only when the scope holds it.
    PlaylistSelectorState sw(&f.container, nullptr);
    // This selector was never set to scoped, so it takes the active playlist as its value although
    // the search scope still holds "gone".
    EXPECT_EQ(sw.currentValue(), QStringLiteral("b"));
}

TEST(PlaylistSelector, ChipAndPopupScreenshot) {
    StateFixture f;
    f.setPlaylists({playlistRow(QStringLiteral("a"), false, QStringLiteral("http://one.example")),
                    playlistRow(QStringLiteral("b"), true, QStringLiteral("http://one.example")),
                    playlistRow(QStringLiteral("c"))});
    f.prefs->setValue(tarvo::state::playlistIconPrefKey(QStringLiteral("c")), 0);
    ScopedAppContainer scope(&f.container);
    QmlHarness h({640, 420});
    ASSERT_TRUE(h.loadData(R"(import QtQuick
import TarvoTV
import TarvoTV.Playlists
Rectangle {
    color: "#0b0f14"
    PlaylistSelector { objectName: "selector"; x: 20; y: 20; compact: false; showAll: true; scoped: true }
    PlaylistSelector { objectName: "empty"; x: 380; y: 20; compact: true; showAll: false; scoped: false; scopeName: "vod" }
})")) << h.errors().toStdString();
    h.settle(100);
    // The label is looked up inside "selector" because the page holds two PlaylistSelectors. Its
    // scope has no value yet, so it shows the active playlist b.
    EXPECT_EQ(h.item(QStringLiteral("selector"))
                  ->findChild<QQuickItem*>(QStringLiteral("chipLabel"))
                  ->property("text")
                  .toString(),
              QStringLiteral("Playlist b"));
    QMetaObject::invokeMethod(h.item(QStringLiteral("selector")), "open");
    h.settle(300);
    // Looked up as a QObject because a Qt Quick Controls popup is not a QQuickItem.
    auto* popup = h.item(QStringLiteral("selector"))->findChild<QObject*>(QStringLiteral("playlistPopup"));
    ASSERT_TRUE(popup);
    EXPECT_TRUE(popup->property("opened").toBool());
    h.shot(QStringLiteral("playlist_selector"));
    // The selected row took focus; Escape closes without a choice.
    EXPECT_EQ(h.focusedName(), QStringLiteral("playlistRowMain_1"));
    h.press(Qt::Key_Escape);
    h.settle(200);
    EXPECT_FALSE(popup->property("opened").toBool());
    // Closing by Escape must leave the scope without a value, not write the playlist that was
    // shown.
    EXPECT_FALSE(f.container.read(tarvo::state::searchScopeProvider).has_value());
}

// "Add playlist" pushes the page its caller gave, with a title bar; the page's back or done
// leaves it, and the choice counts once it has gone. Without a page nothing is offered.
TEST(PlaylistSelector, AddPlaylistPushesTheCallersPageAndCountsOnceItHasGone) {
    StateFixture f;
    f.setPlaylists({playlistRow(QStringLiteral("a"), true)});
    ScopedAppContainer scope(&f.container);
    QmlHarness h;
    ASSERT_TRUE(h.loadData(R"(import QtQuick
import TarvoTV
import TarvoTV.Playlists
Item {
    Component {
        id: addPage
        Item {
            objectName: "addPage"
            property bool showAppBar: false
            signal done()
            signal back()
        }
    }
    RootNavigator {
        objectName: "nav"
        anchors.fill: parent
        focus: true
        initialPage: Component {
            Item {
                PlaylistSelector { objectName: "selector"; x: 20; y: 20; addPlaylistPage: addPage }
                PlaylistSelector { objectName: "bare"; x: 20; y: 120 }
            }
        }
    }
})")) << h.errors().toStdString();
    h.settle(100);
    auto* nav = h.object<tarvo::ui::RootNavigator>(QStringLiteral("nav"));
    QQuickItem* selector = h.item(QStringLiteral("selector"));
    QQuickItem* bare = h.item(QStringLiteral("bare"));
    ASSERT_TRUE(nav && selector && bare);
    // The signal is given as a string because the selector is known here only as a QQuickItem,
    // whose C++ type does not declare it.
    QSignalSpy changed(selector, SIGNAL(changed()));

    // Opens the popup and gives its add row, or null if there is none. The row exists even when
    // nothing is offered, so callers also have to check that it is visible.
    const auto addRow = [&](QQuickItem* of) {
        QMetaObject::invokeMethod(of, "open");
        h.settle(300);
        return of->findChild<QQuickItem*>(QStringLiteral("addPlaylistRow"));
    };
    // Without a page: no row to add one, and the choice does nothing.
    QQuickItem* bareRow = addRow(bare);
    ASSERT_TRUE(bareRow);
    EXPECT_FALSE(bareRow->isVisible());
    h.press(Qt::Key_Escape);
    h.settle(200);
    // The hidden row cannot be clicked, so the choice is handed to finish directly. Depth 1
    // afterwards is the initial page alone: nothing was pushed.
    QMetaObject::invokeMethod(bare, "finish", Q_ARG(QVariant, QStringLiteral("__add_playlist__")));
    h.settle(100);
    EXPECT_EQ(nav->depth(), 1);

    // Each round opens the popup and pushes the page anew, so both signals are tried from the same
    // starting point, a depth of 1.
    for (const char* leave : {"back", "done"}) {
        SCOPED_TRACE(leave);
        QQuickItem* row = addRow(selector);
        ASSERT_TRUE(row && row->isVisible());
        h.click(row);
        h.settle(300);
        ASSERT_EQ(nav->depth(), 2);
        QQuickItem* page = h.item(QStringLiteral("addPage"));
        ASSERT_TRUE(page);
        // The page declares showAppBar as false, so true here shows that the push turned it on.
        EXPECT_TRUE(page->property("showAppBar").toBool());
        // Read while the page is still up: a change reported too early, at the click, would
        // already be in this number and the check for one more would fail.
        const int before = changed.count();
        QMetaObject::invokeMethod(page, leave);
        h.settle(200);
        EXPECT_EQ(nav->depth(), 1);
        EXPECT_EQ(changed.count(), before + 1);
    }
}
