// The hub's focus memory in a Qt Quick scene: the page's focus scope over real items in a window,
// its repairs running one step per drawn frame. A focused card that leaves gives the focus to the
// card in its place; when its rail is left empty, to the first card of the next rail that has
// cards, passing over an empty one; a restore gives up once its 30 frames are spent; posters
// grow for the keys only.
#include "features/favourites/hub/HubFocusMemory.h"
#include "features/favourites/hub/HubHighlightMode.h"

#include "support/Async.h"
#include "support/QmlHarness.h"

#include <QQuickWindow>

#include <gtest/gtest.h>

#include <memory>

using namespace tarvo;
using namespace Qt::StringLiterals;
using tarvo::features::favourites::HubFocusMemory;
using tarvo::test::QmlHarness;
using tarvo::test::waitUntil;

namespace {

// A chip above three rails of plain cards; each card hands itself to the memory when it is made.
const QByteArray kPage = R"(import QtQuick
import TarvoTV.Favourites
Item {
    id: page
    property HubFocusMemory memory: null
    function rail(name) { return name === "live" ? live : name === "movies" ? movies : series }
    function add(name, key) { page.rail(name).append({ key: key }) }
    function removeAt(name, index) { page.rail(name).remove(index) }
    ListModel { id: live }
    ListModel { id: movies }
    ListModel { id: series }
    Rectangle {
        id: chip
        objectName: "chip"
        width: 80; height: 40
        activeFocusOnTab: true
        color: activeFocus ? "white" : "grey"
    }
    HubFocusScope {
        y: 60
        width: parent.width
        height: parent.height - 60
        memory: page.memory
        fallbackItem: chip
        body: rails
        Column {
            id: rails
            spacing: 10
            Repeater {
                model: [["live", live], ["movies", movies], ["series", series]]
                delegate: Row {
                    id: railRow
                    required property var modelData
                    spacing: 10
                    height: 40
                    Repeater {
                        model: railRow.modelData[1]
                        delegate: Rectangle {
                            id: card
                            required property string key
                            objectName: railRow.modelData[0] + ":" + key
                            width: 60; height: 40
                            activeFocusOnTab: true
                            color: activeFocus ? "white" : "steelblue"
                            Component.onCompleted: page.memory.attach(railRow.modelData[0], card.key, card)
                        }
                    }
                }
            }
        }
    }
}
)";

struct Scene {
    std::unique_ptr<HubFocusMemory> memory = std::make_unique<HubFocusMemory>();
    QmlHarness h{QSize(640, 360)};
    int frames{0};

    Scene() {
        memory->setRailOrder({u"live"_s, u"movies"_s, u"series"_s});
        EXPECT_TRUE(h.loadData(kPage, QUrl(u"qrc:/harness/Page.qml"_s),
                               {{u"memory"_s, QVariant::fromValue<QObject*>(memory.get())}}))
            << h.errors().toStdString();
        QObject::connect(h.window(), &QQuickWindow::afterAnimating, h.window(), [this] { ++frames; });
        h.settle(50);
    }
    ~Scene() {
        memory->dispose();
        h.settle(30);
    }
    // The rail's cards, reported to the memory before the view changes, as the hub's lists do.
    void fill(const QString& rail, const QStringList& keys) {
        memory->sync(rail, keys);
        for (const QString& key : keys)
            QMetaObject::invokeMethod(h.root(), "add", Q_ARG(QVariant, rail), Q_ARG(QVariant, key));
        h.settle(30);
    }
    void removeAt(const QString& rail, int index) {
        QStringList keys = memory->keysOf(rail);
        keys.removeAt(index);
        memory->sync(rail, keys);
        QMetaObject::invokeMethod(h.root(), "removeAt", Q_ARG(QVariant, rail), Q_ARG(QVariant, index));
    }
    void focus(const QString& name) {
        QQuickItem* it = h.item(name);
        ASSERT_NE(it, nullptr) << name.toStdString();
        it->forceActiveFocus();
        ASSERT_TRUE(waitUntil([&] { return h.focusedName() == name; }, 2'000)) << name.toStdString();
    }
    // Draws `n` more frames.
    void drawFrames(int n) {
        const int until = frames + n;
        ASSERT_TRUE(waitUntil(
            [&] {
                h.window()->update();
                return frames >= until;
            },
            10'000));
    }
};

} // namespace

TEST(HubFocusScene, AFocusedCardThatLeavesGivesTheFocusToTheCardInItsPlaceOrTheNextRailWithCards) {
    struct Case {
        const char* name;
        QStringList live, movies, series;
        int removed; // from "live", which holds the focus
        QString expected;
    } const cases[] = {
        {"the third of five: the former fourth",
         {u"a"_s, u"b"_s, u"c"_s, u"d"_s, u"e"_s},
         {u"m"_s},
         {},
         2,
         u"live:d"_s},
        {"the last: the new last", {u"a"_s, u"b"_s, u"c"_s}, {u"m"_s}, {}, 2, u"live:b"_s},
        {"the rail's only card: the next rail's first", {u"a"_s}, {u"m"_s, u"n"_s}, {u"s"_s}, 0, u"movies:m"_s},
        {"an empty rail is passed over", {u"a"_s}, {}, {u"s"_s, u"t"_s}, 0, u"series:s"_s},
        {"every rail empty: the fallback", {u"a"_s}, {}, {}, 0, u"chip"_s},
    };
    for (const Case& tc : cases) {
        SCOPED_TRACE(tc.name);
        Scene scene;
        scene.fill(u"live"_s, tc.live);
        scene.fill(u"movies"_s, tc.movies);
        scene.fill(u"series"_s, tc.series);
        ASSERT_NO_FATAL_FAILURE(scene.focus(u"live:"_s + tc.live.at(tc.removed)));
        ASSERT_TRUE(scene.memory->lastFocused().has_value());
        scene.removeAt(u"live"_s, tc.removed);
        EXPECT_TRUE(waitUntil([&] { return scene.h.focusedName() == tc.expected; }, 5'000))
            << "focus on " << scene.h.focusedName().toStdString();
        // It stays there through the hold.
        ASSERT_NO_FATAL_FAILURE(scene.drawFrames(25));
        EXPECT_EQ(scene.h.focusedName(), tc.expected);
    }
}

TEST(HubFocusScene, ARestoreFocusesTheOpenedCardOnceItCanAndGivesUpAfterThirtyFrames) {
    struct Case {
        const char* name;
        int shownAfterFrames;
        QString expected;
    } const cases[] = {
        {"laid out within the restore's frames", 10, u"live:b"_s},
        {"laid out after them", 40, u"chip"_s},
    };
    for (const Case& tc : cases) {
        SCOPED_TRACE(tc.name);
        Scene scene;
        scene.fill(u"live"_s, {u"a"_s, u"b"_s, u"c"_s});
        ASSERT_NO_FATAL_FAILURE(scene.focus(u"chip"_s));
        // The card was opened; when the page above it closes, it is not laid out yet.
        scene.memory->rememberTap(u"live"_s, u"b"_s);
        QQuickItem* card = scene.h.item(u"live:b"_s);
        ASSERT_NE(card, nullptr);
        card->setVisible(false);
        const int start = scene.frames;
        QObject::connect(scene.h.window(), &QQuickWindow::afterAnimating, card, [&scene, card, start, &tc] {
            if (scene.frames - start >= tc.shownAfterFrames) card->setVisible(true);
        });
        scene.memory->restore();
        ASSERT_NO_FATAL_FAILURE(scene.drawFrames(tc.shownAfterFrames + 10));
        EXPECT_TRUE(card->isVisible());
        EXPECT_EQ(scene.h.focusedName(), tc.expected);
        EXPECT_FALSE(scene.memory->lastTap().has_value()) << "a restore takes the tap";
    }
}

// Posters grow only for the keys: a key press puts the hub in the keys' mode, a mouse button or a
// touch in the pointer's; before any input the keys count.
TEST(HubFocusScene, TheHighlightModeFollowsTheLastInputByKeysOrByPointer) {
    QmlHarness h(QSize(320, 200));
    ASSERT_TRUE(h.loadData(R"(import QtQuick
import TarvoTV.Favourites
Rectangle {
    width: 320; height: 200
    Rectangle {
        objectName: "poster"
        width: 100; height: 150
        focus: true
        scale: activeFocus && HubHighlightMode.keys ? 1.04 : 1.0
    }
}
)")) << h.errors().toStdString();
    QQuickItem* poster = h.item(u"poster"_s);
    ASSERT_NE(poster, nullptr);
    auto& mode = tarvo::features::favourites::HubHighlightMode::instance();
    struct Step {
        const char* input;
        bool keys;
    } const steps[] = {{"mouse", false}, {"key", true}, {"mouse", false}, {"mouse", false}, {"key", true}};
    for (const Step& step : steps) {
        SCOPED_TRACE(step.input);
        if (QByteArray(step.input) == "key") h.press(Qt::Key_Down);
        else h.clickAt(QPoint(300, 180));
        h.settle(30);
        EXPECT_EQ(mode.keys(), step.keys);
        EXPECT_EQ(poster->scale(), step.keys ? 1.04 : 1.0);
    }
}
