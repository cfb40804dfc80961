// The guide overlay in the QML harness with a small channel list and schedule (the kit's list
// models, as the hosts give them): the columns by width, the focused programme's chips, taps back
// to the host, and pictures for review.
#include "support/QmlHarness.h"
#include "widgets/guide/GuideRows.h"

#include "core/utils/Clock.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <functional>

using namespace tarvo;
using namespace tarvo::test;

namespace {

// Builds a live channel whose id serves both as the content id and in the stream address. The
// strings are copied into QStrings, so the pointers need to last no longer than the call.
playback::Playable channel(const char* title, const char* id, const char* logo = "") {
    return playback::Playable({.url = QStringLiteral("http://panel.example/live/%1.ts").arg(QLatin1String(id)),
                               .title = QString::fromUtf8(title),
                               .kind = playback::PlayKind::Live,
                               .contentId = QString::fromLatin1(id),
                               .imageUrl = QString::fromLatin1(logo)});
}

// What the page's three columns show, as a host hands it over.
struct GuideLists {
    // The schedule answers by content id and ignores the flag for the focused row. The last pair
    // sets how far around the focus the model reads what is on now; ten rows either way take in
    // the four basic channels.
    ui::GuideChannelRows channels{
        {.schedule = [](const playback::Playable& p, bool) -> std::optional<QList<EpgProgramme>> {
             // On now for the first two: 60 % and 25 % of an hour gone.
             const QDateTime now = Clock::instance().nowUtc();
             // Counts the start back from the current time, so the share gone does not depend on
             // when the test runs: 36 minutes of 60 gives 0.6.
             const auto hour = [&](const char* title, int minutesGone) {
                 const QDateTime start = now.addSecs(-60 * minutesGone);
                 return QList<EpgProgramme>{
                     EpgProgramme(QString::fromUtf8(title), std::nullopt, start, start.addSecs(3600))};
             };
             if (p.contentId() == u"101") return hour("Evening Match", 36);
             if (p.contentId() == u"102") return hour("Cup Highlights", 15);
             return QList<EpgProgramme>{};
         },
         .recording = [](const playback::Playable& p) { return p.contentId() == u"103"; }},
        {10, 10}};
    ui::GuideProgrammeRows programmes;
    ui::GuideLabelRows categories;

    // The four channels and six sources of the pictures, then as many more as asked.
    explicit GuideLists(int moreChannels = 0, int moreSources = 0) {
        // The third channel has a logo address that is not a web address, and the fourth a title
        // long enough to strain the row's width.
        QList<playback::Playable> list{channel("Arena One", "101"), channel("Arena Two HD", "102"),
                                       channel("Motor World", "103", "ftp://not-a-logo"),
                                       channel("A Channel With A Rather Long Name Without Guide", "104")};
        for (int i = 0; i < moreChannels; ++i) {
            // Ids from 200 up cannot clash with 101 to 104, which the schedule and recording
            // callbacks look for. The temporary strings behind the pointers live until the end of
            // this statement, and by then `channel` has copied them.
            list << channel(qPrintable(QStringLiteral("More %1").arg(i)), qPrintable(QString::number(200 + i)));
        }
        channels.setChannels(list);
        // Row 1 is also the page's default `channel`, and its id 102 is the page's `playingId`, so
        // model and page agree on the focused row at the start.
        channels.setFocused(1);
        // The chip texts are given ready-made and have to fit the timing by hand: 1 goes with a
        // programme on now (Watch), 2 with one still to come. The second row is the one the page
        // focuses through `focusedProgramme: 1`, so its chips are the ones the tests read and tap.
        programmes.setRows({
            {.startMs = 1,
             .time = QStringLiteral("20:00"),
             .title = QStringLiteral("Cup Highlights"),
             .description = QStringLiteral("The best goals of the round."),
             .timing = 1,
             .chips = {QStringLiteral("Watch"), QStringLiteral("Record")}},
            {.startMs = 2,
             .time = QStringLiteral("22:00"),
             .title = QStringLiteral("Late Kick-off"),
             .description = QStringLiteral("Live from the stadium, with the build-up and the post-match talk."),
             .timing = 2,
             .booked = true,
             .reminded = true,
             .chips = {QStringLiteral("Cancel reminder"), QStringLiteral("Cancel")}},
            {.startMs = 3,
             .time = QStringLiteral("23:45"),
             .title = QStringLiteral("Night Desk"),
             .timing = 2,
             .chips = {QStringLiteral("Remind"), QStringLiteral("Record")}},
        });
        // Sports is at index 2, matching the page's default `category` and its `sourceLabel`.
        QStringList sources{QStringLiteral("All channels"), QStringLiteral("News"), QStringLiteral("Sports"),
                            QStringLiteral("Films"),        QStringLiteral("Kids"), QStringLiteral("Music")};
        for (int i = 0; i < moreSources; ++i) sources << QStringLiteral("Source %1").arg(i);
        categories.setRows(ui::guideLabelRows(sources));
    }
    // The page's inputs, with `more` on top.
    QVariantMap properties(QVariantMap more = {}) {
        // These are plain pointers to members of this struct, so the lists must outlive the scene.
        // The tests declare `GuideLists` before the harness for that reason: locals are destroyed
        // in reverse order. An entry in `more` under one of these three names would be replaced.
        more.insert(QStringLiteral("channelModel"), QVariant::fromValue<QObject*>(&channels));
        more.insert(QStringLiteral("programmeModel"), QVariant::fromValue<QObject*>(&programmes));
        more.insert(QStringLiteral("categoryModel"), QVariant::fromValue<QObject*>(&categories));
        return more;
    }
};

// The properties on the root are what a test can set from outside, and the overlay is bound to
// them. Taps come back through `tappedChannel` and `tappedChip`, where -1 means no tap, since
// indexes start at 0. `childrenInherit` is needed for the right-to-left test: without it the
// mirroring would stay on the root and not reach the overlay.
const QByteArray kGuidePage = R"(
import QtQuick
import TarvoTV
Item {
    id: page
    property int pane: 2
    property bool mirrored: false
    LayoutMirroring.enabled: mirrored
    LayoutMirroring.childrenInherit: true
    property bool touch: true
    property int tappedChannel: -1
    property int tappedChip: -1
    property int channel: 1
    property int category: 2
    property var channelModel: null
    property var programmeModel: null
    property var categoryModel: null
    GuideOverlay {
        id: overlay
        objectName: "overlay"
        anchors.fill: parent
        touch: page.touch
        pane: page.pane
        sourceLabel: "Sports"
        clockText: "21:40"
        nowMs: 1781121600000
        focusedChannel: page.channel
        focusedCategory: page.category
        focusedProgramme: 1
        focusedAction: 0
        playingId: "102"
        categories: page.categoryModel
        channels: page.channelModel
        scheduleTitle: "Arena Two HD"
        programmes: page.programmeModel
        onChannelTapped: (i) => page.tappedChannel = i
        onChipTapped: (i) => page.tappedChip = i
    }
}
)";

// An item that does not exist, is hidden (itself or through a parent) or has no width counts as
// not shown, so the tests need not know how a column is left out.
bool shown(QmlHarness& h, const char* name) {
    QQuickItem* item = h.item(QString::fromLatin1(name));
    return item && item->isVisible() && item->width() > 0;
}

} // namespace

TEST(GuideOverlayView, WideShowsThreeColumnsAndNarrowOneByPane) {
    struct Case {
        QSize size;
        int pane;
        bool categories, channels, schedule;
        const char* shot;
    };
    // The panes are passed as plain numbers: 0 categories, 1 channels, 2 programmes, 3 dates. The
    // widths 600 and 599 check in a real scene that the switch falls where the column rules put
    // it. A case without a picture name is checked but not photographed.
    const Case cases[] = {
        {{1920, 1080}, 2, true, true, true, "guide_overlay_1920"},
        {{1280, 720}, 2, true, true, true, "guide_overlay_1280"},
        {{600, 720}, 3, true, true, true, nullptr},
        {{599, 720}, 2, false, false, true, "guide_overlay_599_programmes"},
        {{599, 720}, 3, false, true, false, "guide_overlay_599_dates"},
        {{599, 720}, 0, true, false, false, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size.width());
        GuideLists lists;
        QmlHarness h(c.size);
        ASSERT_TRUE(
            h.loadData(kGuidePage, QUrl(QStringLiteral("qrc:/harness/Page.qml")), lists.properties({{"pane", c.pane}})))
            << h.errors().toStdString();
        h.settle(200);
        EXPECT_EQ(shown(h, "guideCategoryColumn"), c.categories);
        EXPECT_EQ(shown(h, "guideChannelColumn"), c.channels);
        EXPECT_EQ(shown(h, "guideScheduleColumn"), c.schedule);
        // At 600 the schedule is on show too, but the pane there is the dates row, so no chips are
        // looked for.
        if (c.schedule && c.pane == 2) {
            // The focused future programme offers its two chips.
            ASSERT_TRUE(h.item(QStringLiteral("guideChip_1")));
            // The label is read from the chip's first child item, so putting another item before
            // it in the chip would break this check.
            EXPECT_EQ(h.item(QStringLiteral("guideChip_0"))->childItems().value(0)->property("text").toString(),
                      QStringLiteral("Cancel reminder"));
        }
        if (c.shot) {
            h.snap(QString::fromLatin1(c.shot));
        }
    }
}

TEST(GuideOverlayView, TapsReachTheHostOnlyWithTouch) {
    // A new page for each value: the recorded taps start at -1 again, and nothing carries over
    // from the run with touch.
    for (const bool touch : {true, false}) {
        GuideLists lists;
        QmlHarness h({1280, 720});
        ASSERT_TRUE(
            h.loadData(kGuidePage, QUrl(QStringLiteral("qrc:/harness/Page.qml")), lists.properties({{"touch", touch}})))
            << h.errors().toStdString();
        h.settle(200);
        // Row 2 is not the focused channel (1), so the index that arrives can come from the tap
        // alone and not from the focus.
        h.click(h.item(QStringLiteral("guideChannelRow_2")));
        h.click(h.item(QStringLiteral("guideChip_1")));
        h.settle(50);
        // Without touch the same clicks must leave both properties at their starting value of -1.
        EXPECT_EQ(h.root()->property("tappedChannel").toInt(), touch ? 2 : -1);
        EXPECT_EQ(h.root()->property("tappedChip").toInt(), touch ? 1 : -1);
        EXPECT_EQ(shown(h, "guideBack"), touch);
    }
}

TEST(GuideOverlayView, RightToLeftTheColumnsAndTheDateTabsMirror) {
    GuideLists lists;
    QmlHarness h({1280, 720});
    ASSERT_TRUE(
        h.loadData(kGuidePage, QUrl(QStringLiteral("qrc:/harness/Page.qml")), lists.properties({{"mirrored", true}})))
        << h.errors().toStdString();
    h.settle(200);
    // Maps each column's origin to the scene, because `x()` counts from the item's parent and
    // would not be comparable if the columns had different parents.
    const auto left = [&](const char* name) { return h.item(QString::fromLatin1(name))->mapToScene({0, 0}).x(); };
    // Mirrored, the first column stands furthest right, so the left edges fall from categories to
    // channels to schedule.
    EXPECT_GT(left("guideCategoryColumn"), left("guideChannelColumn"));
    EXPECT_GT(left("guideChannelColumn"), left("guideScheduleColumn"));
    // A channel row keeps its number, logo and title inside the column, the number at its start.
    QQuickItem* row = h.item(QStringLiteral("guideChannelRow_0"));
    ASSERT_TRUE(row);
    for (QQuickItem* part : row->childItems()) {
        if (!part->isVisible()) continue;
        EXPECT_GE(part->x(), 0);
        EXPECT_LE(part->x() + part->width(), row->width());
    }
    // A text with room to spare sits on the reading side, Latin names and headings too.
    int texts = 0;
    // Walks the item tree and calls itself for the children, which is why it is a `std::function`
    // with a name to capture. A hidden item ends the walk there, so the texts below it are not
    // counted either.
    const std::function<void(QQuickItem*)> readingSide = [&](QQuickItem* item) {
        if (!item->isVisible()) return;
        // A text that fills its item looks the same whichever way it is aligned, so it is passed
        // over: 200 wide with 120 of text is checked, 120 wide with 119.5 is not. The type is
        // matched by name, as the class has no public header.
        if (item->inherits("QQuickText") && item->width() > item->implicitWidth() + 1) {
            ++texts;
            // The effective alignment is the one after mirroring; `horizontalAlignment` would
            // still give the value as set. Latin text with no alignment of its own goes to the
            // left by its script, so a label that relies on the default shows up here.
            EXPECT_EQ(item->property("effectiveHorizontalAlignment").toInt(), int(Qt::AlignRight))
                << item->property("text").toString().toStdString();
        }
        for (QQuickItem* child : item->childItems()) readingSide(child);
    };
    for (const char* column : {"guideCategoryColumn", "guideChannelColumn", "guideScheduleColumn"})
        readingSide(h.item(QString::fromLatin1(column)));
    // Guards the walk itself: with no texts found, the checks inside it would pass without having
    // looked at anything.
    EXPECT_GT(texts, 10);
    h.snap(QStringLiteral("guide_overlay_rtl"));
}

TEST(GuideOverlayView, TheFocusedChannelAndSourceStayInViewAsTheyMove) {
    GuideLists lists(56, 24); // 60 channels, 30 sources
    QmlHarness h({1280, 720});
    ASSERT_TRUE(h.loadData(kGuidePage, QUrl(QStringLiteral("qrc:/harness/Page.qml")), lists.properties({{"pane", 1}})))
        << h.errors().toStdString();
    h.settle(200);
    // Whether the row lies inside its column, top and bottom.
    const auto inView = [&](const QString& row, const char* column) {
        // The item is looked up afresh at every call, as a row far from the view may have none
        // until the list has scrolled to it. A row without an item counts as out of view.
        QQuickItem* item = h.item(row);
        if (!item || !item->isVisible()) return false;
        const QRectF r = QmlHarness::sceneRect(item);
        const QRectF c = QmlHarness::sceneRect(h.item(QString::fromLatin1(column)));
        // Half a pixel of slack allows for rows that come to rest between whole pixels. Left and
        // right are not compared.
        return r.top() >= c.top() - 0.5 && r.bottom() <= c.bottom() + 0.5;
    };
    struct Step {
        const char* property;
        int index;
        const char* row;
        const char* column;
    };
    // The steps run on one page, so each scrolls from where the one before left the list: far down
    // to 40, on to the last of the 60 channels, then back up to 3. The sources go near their end
    // at 27 of 30 and back to the first.
    const Step steps[] = {{"channel", 40, "guideChannelRow_", "guideChannelColumn"},
                          {"channel", 59, "guideChannelRow_", "guideChannelColumn"},
                          {"channel", 3, "guideChannelRow_", "guideChannelColumn"},
                          {"category", 27, "guideCategoryRow_", "guideCategoryColumn"},
                          {"category", 0, "guideCategoryRow_", "guideCategoryColumn"}};
    for (const Step& s : steps) {
        SCOPED_TRACE(std::string(s.property) + " " + std::to_string(s.index));
        // Sets the page's property and leaves the channel model's own focus at row 1, so what is
        // tested is the view following the index it is bound to.
        h.root()->setProperty(s.property, s.index);
        h.settle(50);
        EXPECT_TRUE(inView(QString::fromLatin1(s.row) + QString::number(s.index), s.column));
    }
}

TEST(GuideHintsView, TheMessageStripComesWithAMessageAndTheKeyPairsOnlyOnATv) {
    // The hints stand alone here, without the overlay, and `parent` is the root item, so `message`
    // and `tv` follow what the test hands to the page.
    const QByteArray page = R"(
import QtQuick
import TarvoTV
Item {
    property string message: ""
    property bool tv: false
    GuideHints {
        width: parent.width
        anchors.bottom: parent.bottom
        pane: 2
        message: parent.message
        tv: parent.tv
    }
}
)";
    struct Case {
        const char* message;
        bool tv;
        bool strip;
        bool pairs;
    };
    // All four combinations of message and TV: the strip depends on the message alone and the key
    // pairs on the TV flag alone.
    const Case cases[] = {{"", false, false, false},
                          {"Recording scheduled", false, true, false},
                          {"Tuesday 12 May", true, true, true},
                          {"", true, false, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        QmlHarness h({1280, 720});
        ASSERT_TRUE(h.loadData(page, QUrl(QStringLiteral("qrc:/harness/Page.qml")),
                               {{"message", QString::fromUtf8(c.message)}, {"tv", c.tv}}))
            << h.errors().toStdString();
        h.settle(50);
        EXPECT_EQ(shown(h, "guideMessage"), c.strip);
        // The bar has to exist in all the cases, even with nothing to show, because its height is
        // what tells whether the key pairs are there.
        QQuickItem* bar = h.item(QStringLiteral("guideHints"));
        ASSERT_TRUE(bar);
        // Key pairs make the bar taller than the message strip alone.
        const qreal message = shown(h, "guideMessage") ? h.item(QStringLiteral("guideMessage"))->height() : 0;
        // Without a strip the height to beat is 0. The first case therefore requires a bar of no
        // height, and the last one a bar raised by the key pairs alone. With a message and no TV
        // the bar may be no taller than the strip.
        EXPECT_EQ(bar->height() > message, c.pairs);
        if (c.strip && c.pairs) {
            h.snap(QStringLiteral("guide_hints_tv"));
        }
    }
}
