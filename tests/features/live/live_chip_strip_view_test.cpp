#include "core/i18n/LocaleController.h"
#include "widgets/icons/IconFont.h"

#include "state/CatalogueTestUtil.h"
#include "state/app/UiContext.h"
#include "support/QmlHarness.h"
#include "widgets/navigation/RootNavigator.h"

#include <QCoreApplication>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQmlExpression>
#include <QQmlProperty>
#include <gtest/gtest.h>

#include <functional>

using tarvo::test::QmlHarness;
using namespace Qt::StringLiterals;

namespace {

// The portrait layout with stand-in panes: the column shows the chip row it is handed as its
// header and records what else it was given; picks land in `sel` and `picks`.
const QByteArray kPage = R"(import QtQuick
import TarvoTV
import TarvoTV.Live
Rectangle {
    id: page
    color: TarvoColors.bgPrimary
    property string sel: ""
    property var picks: []
    property var actions: []
    DpadRescue {
        anchors.fill: parent
        LivePortraitLayout {
            objectName: "portrait"
            anchors.fill: parent
            selection: page.sel
            title: "All"
            categories: [{ id: "n1", name: "World News" }, { id: "s1", name: "Sport" },
                         { id: "n2", name: "News 24" }, { id: "k1", name: "Kids" }]
            groups: [{ id: "g1", name: "Evening" }]
            recentCount: 2
            unseenCount: 3
            recordingsCount: 2
            senders: ({ "p|1": ["Ann"] })
            previewPane: Component {
                Rectangle {
                    objectName: "preview"
                    property bool compact: false
                    property string title: ""
                    implicitHeight: 400
                    color: TarvoColors.bgSecondary
                    StyledText { anchors.centerIn: parent; color: "white"; text: "preview " + parent.title }
                }
            }
            channelColumn: Component {
                Item {
                    objectName: "column"
                    property string selection: ""
                    property var attributions: ({})
                    property bool reorderable: true
                    property bool showRecents: true
                    property Component header: null
                    Loader { objectName: "columnHeader"; width: parent.width; sourceComponent: parent.header }
                }
            }
            remindersView: Component { Item { objectName: "reminders" } }
            playlistSelector: Component {
                Rectangle {
                    objectName: "selectorStandIn"
                    implicitWidth: 96; implicitHeight: 36; radius: 18
                    color: TarvoColors.bgTertiary
                    StyledText { anchors.centerIn: parent; color: "white"; text: "Playlist" }
                }
            }
            onSelected: (id, label) => { page.sel = id; page.picks = page.picks.concat([id + "|" + label]) }
            onEditGroupsRequested: page.actions = page.actions.concat(["edit"])
            onRecordingsRequested: page.actions = page.actions.concat(["recordings"])
        }
    }
})";

QString lastPick(const QmlHarness& h) {
    const QVariantList picks = h.root()->property("picks").toList();
    return picks.isEmpty() ? QString() : picks.last().toString();
}

QQuickItem* strip(const QmlHarness& h) { return h.item(u"portraitDropdown"_s); }
// The open group picker sheet, or null.
QQuickItem* picker(const QmlHarness& h) { return strip(h)->property("picker").value<QQuickItem*>(); }
// A named item of the open sheet, list rows too (they are its items, not its QObject children).
QQuickItem* inPicker(const QmlHarness& h, const QString& name) {
    std::function<QQuickItem*(QQuickItem*)> walk = [&](QQuickItem* node) -> QQuickItem* {
        for (QQuickItem* child : node->childItems()) {
            if (child->objectName() == name) return child;
            if (QQuickItem* hit = walk(child)) return hit;
        }
        return nullptr;
    };
    QQuickItem* sheet = picker(h);
    return sheet ? walk(sheet) : nullptr;
}
void openPicker(QmlHarness& h) {
    QMetaObject::invokeMethod(strip(h), "openPicker");
    h.settle(300);
}

} // namespace

TEST(LiveChipStripView, ChipsByKeysAndMouse) {
    tarvo::ui::IconFont::instance();
    QmlHarness h({599, 720});
    ASSERT_TRUE(h.loadData(kPage)) << h.errors().toStdString();
    h.settle(100);
    // The column got the chip row as its header, and neither reordering nor recents.
    auto* column = h.item(u"column"_s);
    ASSERT_TRUE(column);
    EXPECT_FALSE(column->property("reorderable").toBool());
    EXPECT_FALSE(column->property("showRecents").toBool());
    EXPECT_TRUE(h.item(u"selectorStandIn"_s)); // the leading selector
    EXPECT_TRUE(h.item(u"preview"_s)->property("compact").toBool());
    // The preview takes at most 40% of the window's height.
    EXPECT_LE(h.item(u"portraitPreview"_s)->height(), 720 * 0.4);

    // Keys: from "all" to the favourites heart and Enter.
    h.item(u"liveChip_all"_s)->forceActiveFocus();
    h.press(Qt::Key_Right);
    EXPECT_EQ(h.focusedName(), u"liveChip_favourites"_s);
    h.press(Qt::Key_Return);
    h.settle(50);
    EXPECT_EQ(lastPick(h), u"__favourites__|Favourites"_s);
    EXPECT_TRUE(h.item(u"liveChip_favourites"_s)->property("chipSelected").toBool());

    // Mouse: the shared chip, with its unseen count.
    auto* shared = h.item(u"liveChip_shared"_s);
    EXPECT_TRUE(shared->findChild<QQuickItem*>(u"chipCount"_s)->isVisible());
    h.click(shared);
    h.settle(50);
    EXPECT_EQ(lastPick(h), u"__shared_with_me__|Shared with me"_s);
    // Only the received list is attributed in the column.
    EXPECT_EQ(column->property("attributions").toMap().value(u"p|1"_s).toString(), u"From Ann"_s);
    h.click(h.item(u"liveChip_recent"_s));
    h.settle(50);
    EXPECT_EQ(lastPick(h), u"__recent__|Recently Watched"_s);
    EXPECT_TRUE(column->property("attributions").toMap().isEmpty());
    h.click(h.item(u"liveChip_all"_s));
    h.settle(50);
    EXPECT_EQ(lastPick(h), u"|All"_s);
    h.snap(u"live_portrait_599"_s);
}

TEST(LiveChipStripView, PickerBySearchKeysAndMouse) {
    tarvo::ui::IconFont::instance();
    QmlHarness h({1280, 720});
    ASSERT_TRUE(h.loadData(kPage)) << h.errors().toStdString();
    h.settle(100);
    auto* dropdown = h.item(u"liveCategoryDropdown"_s);
    EXPECT_EQ(dropdown->findChild<QQuickItem*>(u"dropdownLabel"_s)->property("text").toString(), u"Categories"_s);

    // Enter on the dropdown opens the sheet with focus on the search field; Down reaches
    // "all channels", past the heading; two more Downs and Enter pick favourites.
    dropdown->forceActiveFocus();
    h.press(Qt::Key_Return);
    h.settle(300);
    ASSERT_TRUE(picker(h));
    EXPECT_EQ(h.focusedName(), u"tvSearchBtn"_s);
    h.press(Qt::Key_Down);
    EXPECT_EQ(h.focusedName(), u"pickerEntry_fixed:all"_s);
    h.settle(200);
    h.snap(u"live_picker_1280"_s);
    h.press(Qt::Key_Down);
    h.press(Qt::Key_Down);
    EXPECT_EQ(h.focusedName(), u"pickerEntry_fixed:favourites"_s);
    h.press(Qt::Key_Return);
    h.settle(300);
    EXPECT_EQ(lastPick(h), u"__favourites__|Favourites"_s);
    EXPECT_FALSE(picker(h));
    EXPECT_EQ(h.focusedName(), u"liveCategoryDropdown"_s); // back where it was opened

    // A query keeps the matching categories only; a click picks one and names the dropdown.
    openPicker(h);
    auto* search = inPicker(h, u"pickerSearch"_s);
    ASSERT_TRUE(search);
    search->property("controller").value<QObject*>()->setProperty("text", u"  NEWS "_s);
    h.settle(100);
    EXPECT_EQ(inPicker(h, u"pickerList"_s)->property("count").toInt(), 2);
    EXPECT_FALSE(inPicker(h, u"pickerEntry_fixed:all"_s) && inPicker(h, u"pickerEntry_fixed:all"_s)->isVisible());
    h.click(inPicker(h, u"pickerEntry_cat:n2"_s));
    h.settle(300);
    EXPECT_EQ(lastPick(h), u"n2|News 24"_s);
    EXPECT_FALSE(picker(h));
    EXPECT_EQ(dropdown->findChild<QQuickItem*>(u"dropdownLabel"_s)->property("text").toString(), u"News 24"_s);

    // Reopened, the query is gone; an action closes the sheet and is sent; Escape and a tap on
    // the barrier close it without a pick.
    openPicker(h);
    EXPECT_GT(inPicker(h, u"pickerList"_s)->property("count").toInt(), 10);
    h.click(inPicker(h, u"pickerEntry_editGroups"_s));
    h.settle(300);
    EXPECT_FALSE(picker(h));
    EXPECT_EQ(h.root()->property("actions").toStringList(), QStringList{u"edit"_s});
    openPicker(h);
    h.press(Qt::Key_Escape);
    h.settle(300);
    EXPECT_FALSE(picker(h));
    openPicker(h);
    h.clickAt({640, 40});
    h.settle(300);
    EXPECT_FALSE(picker(h));
    EXPECT_EQ(h.root()->property("picks").toList().size(), 2);
}

// The built-in on-screen keyboard of the search field opens above the sheet, and what it types
// filters the list.
TEST(LiveChipStripView, OwnKeyboardOpensAboveThePicker) {
    tarvo::ui::IconFont::instance();
    QmlHarness h({1280, 720});
    ASSERT_TRUE(h.loadData(kPage)) << h.errors().toStdString();
    h.settle(100);
    QQmlExpression(qmlContext(h.root()), h.root(), u"OwnKeyboardSetting.set(true)"_s).evaluate();
    openPicker(h);
    ASSERT_EQ(h.focusedName(), u"tvSearchBtn"_s);
    h.press(Qt::Key_Return);
    h.settle(400);
    // A click where the focused key is drawn reaches the key, not the sheet under it.
    QQuickItem* key = h.focused();
    ASSERT_TRUE(key);
    ASSERT_FALSE(picker(h)->isAncestorOf(key));
    h.snap(u"live_picker_own_keyboard"_s);
    h.clickAt(QmlHarness::sceneRect(key).center().toPoint());
    h.settle(100);
    const QString typed = inPicker(h, u"pickerSearch"_s)->property("query").toString();
    EXPECT_FALSE(typed.isEmpty());
    QQmlExpression(qmlContext(h.root()), h.root(), u"OwnKeyboardSetting.set(false)"_s).evaluate();
}

TEST(LiveChipStripView, RightToLeftScreenshots) {
    tarvo::ui::IconFont::instance();
    auto& locale = tarvo::i18n::LocaleController::instance();
    locale.setLanguage(u"ar"_s);
    QCoreApplication::processEvents();
    {
        QmlHarness h({599, 720});
        ASSERT_TRUE(h.loadData(kPage)) << h.errors().toStdString();
        h.settle(150);
        // The row starts at the right edge: "all" lies right of "favourites".
        const QRectF all = QmlHarness::sceneRect(h.item(u"liveChip_all"_s));
        const QRectF fav = QmlHarness::sceneRect(h.item(u"liveChip_favourites"_s));
        EXPECT_GT(all.left(), fav.left());
        EXPECT_GT(QmlHarness::sceneRect(h.item(u"selectorStandIn"_s)).right(), 599 - 24);
        h.snap(u"live_portrait_599_ar"_s);
        openPicker(h);
        // An entry's text runs from the icon at the right edge leftwards, with room to show.
        auto* entry = inPicker(h, u"pickerEntry_fixed:favourites"_s);
        ASSERT_TRUE(entry);
        const QRectF text = QmlHarness::sceneRect(entry->findChild<QQuickItem*>(u"pickerText"_s));
        EXPECT_GT(text.width(), 300);
        EXPECT_GT(text.right(), 599 - 80);
        h.snap(u"live_picker_599_ar"_s);
    }
    locale.setLanguage(QString());
}

// In the app the sheet is a dialog route of the navigator: a pick pops it, and so does Back.
TEST(LiveChipStripView, PickerIsADialogOfTheNavigator) {
    tarvo::ui::IconFont::instance();
    QmlHarness h({599, 720});
    ASSERT_TRUE(h.loadData(R"(import QtQuick
import TarvoTV
import TarvoTV.Live
Item {
    property var picks: []
    RootNavigator {
        objectName: "nav"
        anchors.fill: parent
        focus: true
        initialPage: Component {
            Item {
                LiveChipStrip {
                    objectName: "strip"
                    width: 599
                    part: LiveChipStripModel.Dropdown
                    categories: [{ id: "s1", name: "Sport" }]
                    recentCount: 0
                    onSelected: (id, label) => picks = picks.concat([id + "|" + label])
                }
            }
        }
    }
})")) << h.errors().toStdString();
    h.settle(100);
    auto* nav = h.object<tarvo::ui::RootNavigator>(u"nav"_s);
    auto* strip = h.item(u"strip"_s);
    ASSERT_TRUE(nav && strip);
    auto* dropdown = h.item(u"liveCategoryDropdown"_s);
    h.click(dropdown);
    h.settle(300);
    EXPECT_EQ(nav->depth(), 2);
    ASSERT_TRUE(strip->property("pickerOpen").toBool());
    h.click(h.item(u"pickerEntry_cat:s1"_s));
    h.settle(300);
    EXPECT_EQ(nav->depth(), 1);
    EXPECT_FALSE(strip->property("pickerOpen").toBool());
    EXPECT_EQ(h.root()->property("picks").toStringList(), QStringList{u"s1|Sport"_s});

    h.click(dropdown);
    h.settle(300);
    ASSERT_EQ(nav->depth(), 2);
    h.press(Qt::Key_Escape);
    h.settle(300);
    EXPECT_EQ(nav->depth(), 1);
    EXPECT_FALSE(strip->property("pickerOpen").toBool());
    EXPECT_EQ(h.focusedName(), u"liveCategoryDropdown"_s);
}

// Without categories the strip lists the live categories cell's; given ones never load it.
// (The recents count is given: the recently watched cell reads the categories for its filter.)
TEST(LiveChipStripView, CategoriesCellIsReadOnlyWhenNoneAreGiven) {
    tarvo::test::CatalogueFixture f;
    f.setProfile(false);
    f.fx.setPlaylists({tarvo::test::playlistRow(u"p1"_s, true)});
    f.repo->live = {tarvo::Category(u"s1"_s, u"Sport"_s)};
    tarvo::ui::ScopedAppContainer scope(&f.fx.container);
    QmlHarness h({599, 200});
    ASSERT_TRUE(h.loadData(R"(import QtQuick
import TarvoTV.Live
Item {
    LiveChipStrip {
        objectName: "given"; width: 599; part: LiveChipStripModel.Dropdown
        selection: "s1"; categories: [{ id: "s1", name: "Given" }]; recentCount: 0
    }
})")) << h.errors().toStdString();
    h.settle(100);
    EXPECT_EQ(h.item(u"dropdownLabel"_s)->property("text").toString(), u"Given"_s);
    EXPECT_EQ(f.repo->calls.value(u"live"_s), 0);

    QmlHarness cells({599, 200});
    ASSERT_TRUE(cells.loadData(R"(import QtQuick
import TarvoTV.Live
Item {
    LiveChipStrip { width: 599; part: LiveChipStripModel.Dropdown; selection: "s1"; recentCount: 0 }
})")) << cells.errors().toStdString();
    EXPECT_TRUE(tarvo::test::waitUntil(
        [&] { return cells.item(u"dropdownLabel"_s)->property("text").toString() == u"Sport"_s; }));
    EXPECT_GE(f.repo->calls.value(u"live"_s), 1);
}
