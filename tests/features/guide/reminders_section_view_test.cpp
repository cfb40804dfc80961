// The favourites hub's reminders section on a page: nothing at all without an upcoming reminder
// (or when the list cannot be read); otherwise a header and one row per reminder, cancelled
// through the row's dialog by keys and with the round button by the mouse, with pictures at
// 1920x1080, 1280x720 and right to left.
#include "core/i18n/LocaleController.h"
#include "state/StateTestUtil.h"
#include "state/app/AppCells.h"
#include "state/app/UiContext.h"
#include "state/guide/ReminderCells.h"
#include "support/Async.h"
#include "support/QmlHarness.h"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace tarvo;
using namespace Qt::StringLiterals;
namespace state = tarvo::state;
using tarvo::test::await;
using tarvo::test::QmlHarness;
using tarvo::test::waitUntil;

namespace {

// The page counts the Left presses that its children leave unhandled. The "below" bar follows the
// section in a Column, which gives no room to hidden items, so its position shows how much space
// the section takes.
const QByteArray kSectionPage = R"(import QtQuick
import TarvoTV
import TarvoTV.Guide
Rectangle {
    id: page
    color: TarvoColors.bgPrimary
    property int lefts: 0
    LayoutMirroring.enabled: Strings.isRightToLeft
    LayoutMirroring.childrenInherit: true
    Keys.onLeftPressed: page.lefts++
    Column {
        width: parent.width
        RemindersSection { objectName: "section"; width: parent.width }
        Rectangle { objectName: "below"; width: parent.width; height: 40; color: TarvoColors.bgSecondary }
    }
})";

// Read once and shared by writing and querying, so the offsets passed to store are measured from
// the same instant as the queries, however long a test runs.
const qint64 kSectionProfileNow = QDateTime::currentSecsSinceEpoch();

// The stored rows still to come, with the channel "City TV" for stream 77.
QCoro::Task<std::vector<state::UpcomingReminder>> sectionRows(std::shared_ptr<state::Ref> ref, bool fail) {
    // Thrown inside a coroutine, so the error is kept in the task and reaches whoever awaits it,
    // not the caller that starts it.
    if (fail) throw std::runtime_error("the reminders table cannot be read");
    auto database = ref->watch(state::appDatabaseProvider);
    auto reading = database->upcomingReminders(u"default"_s, kSectionProfileNow);
    const std::vector<db::Reminder> rows = co_await std::move(reading);
    std::vector<state::UpcomingReminder> out;
    for (const auto& r : rows) {
        state::UpcomingReminder e{.reminder = r};
        // A reminder for another stream, such as 78, keeps the default channel, so the two stored
        // rows cover both a known and an unknown channel.
        if (r.channelId == u"77"_s) e.channel = LiveChannel(u"77"_s, u"City TV"_s);
        out.push_back(std::move(e));
    }
    co_return out;
}

struct SectionFixture {
    test::StateFixture fx;
    state::Container& c = fx.container;
    explicit SectionFixture(bool fail = false) {
        c.overrideWith(state::upcomingRemindersProvider,
                       [fail](std::shared_ptr<state::Ref> ref) { return sectionRows(std::move(ref), fail); });
    }
    // Takes the start as seconds from the shared instant: 600 means ten minutes ahead. It waits
    // for the write to finish, so the row is in the table before a page is loaded.
    void store(const QString& id, const QString& channel, qint64 inSeconds, const QString& title) {
        auto database = c.read(state::appDatabaseProvider);
        await(database->addReminder(
            db::RemindersCompanion::insert(id, u"default"_s, channel, kSectionProfileNow + inSeconds, title)));
    }
    // Asks the database itself rather than the overridden provider, so it shows that a cancel
    // reached the table and did not merely hide a row.
    int stored() {
        auto database = c.read(state::appDatabaseProvider);
        return int(await(database->upcomingReminders(u"default"_s, kSectionProfileNow)).size());
    }
};

// Counts from row 0 and stops at the first one missing or hidden, so a gap ends the count: with
// rows 0 and 2 shown but not 1, the result is 1.
int sectionRowsShown(QmlHarness& h) {
    int n = 0;
    while (h.item(u"sectionReminder%1"_s.arg(n)) && h.item(u"sectionReminder%1"_s.arg(n))->isVisible()) ++n;
    return n;
}

} // namespace

TEST(RemindersSectionView, ShowsNothingAtAllWithoutAnUpcomingReminder) {
    for (const bool fail : {false, true}) {
        SCOPED_TRACE(fail ? "the list cannot be read" : "no reminder");
        SectionFixture f(fail);
        ui::ScopedAppContainer scope{&f.c};
        QmlHarness h(QSize(1280, 720));
        ASSERT_TRUE(h.loadData(kSectionPage)) << h.errors().toStdString();
        // Nothing is due to appear here, so there is no condition to wait for; the page just gets
        // time in which a wrong row could show up.
        h.settle(200);
        QQuickItem* section = h.item(u"section"_s);
        ASSERT_NE(section, nullptr);
        EXPECT_FALSE(section->isVisible());
        EXPECT_EQ(section->height(), 0.0);
        // The bar at 0 shows that neither the section nor any spacing is left above it.
        EXPECT_EQ(h.item(u"below"_s)->y(), 0.0) << "what follows takes its place";
        EXPECT_EQ(sectionRowsShown(h), 0);
    }
}

TEST(RemindersSectionView, RowsUnderAHeaderCancelledByKeysThroughTheDialogAndByMouse) {
    SectionFixture f;
    f.store(u"rem:77:1"_s, u"77"_s, 600, u"Evening news"_s);
    f.store(u"rem:78:2"_s, u"78"_s, 7200, u"Late film"_s);
    ui::ScopedAppContainer scope{&f.c};
    QmlHarness h(QSize(1280, 720));
    ASSERT_TRUE(h.loadData(kSectionPage)) << h.errors().toStdString();
    // The rows come from an asynchronous read, so they may not be there as soon as the page has
    // loaded.
    ASSERT_TRUE(waitUntil([&] { return sectionRowsShown(h) == 2; }));
    h.settle(200);
    QQuickItem* section = h.item(u"section"_s);
    QQuickItem* header = h.item(u"remindersSectionHeader"_s);
    ASSERT_TRUE(section && header && header->isVisible());
    EXPECT_EQ(QmlHarness::sceneRect(header).top(), 8.0);
    EXPECT_EQ(QmlHarness::sceneRect(header).left(), 16.0);
    EXPECT_EQ(h.item(u"below"_s)->y(), section->height());
    // The section starts at the top of the window, so a scene coordinate can be compared with its
    // height: 8 and 16 pixels remain under the last row.
    EXPECT_EQ(QmlHarness::sceneRect(h.item(u"sectionReminder1"_s)).bottom() + 8 + 16, section->height());
    h.snap(u"reminders_section_1280"_s);

    // Keys: the first row opens its dialog, whose Cancel reminder has the focus.
    h.item(u"sectionReminder0"_s)->forceActiveFocus();
    h.press(Qt::Key_Left);
    // The focused row does not use Left, so the key climbs to the page, which counts it once.
    EXPECT_EQ(h.root()->property("lefts").toInt(), 1) << "Left passes on to the hub";
    h.press(Qt::Key_Return);
    h.settle(100);
    QQuickItem* dialog = h.item(u"reminderDialog"_s);
    ASSERT_TRUE(dialog && dialog->isVisible());
    // The focus has to be on this button, because the next Return is meant to press it.
    EXPECT_TRUE(h.focusIsIn(u"dialogCancelReminder"_s)) << h.focusedName().toStdString();
    EXPECT_TRUE(h.item(u"dialogOpenGuide"_s)->isVisible()) << "the channel is known";
    EXPECT_EQ(QmlHarness::sceneRect(dialog).size(), QSizeF(1280, 720)) << "over the whole window";
    h.snap(u"reminders_section_dialog_1280"_s);
    h.press(Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return sectionRowsShown(h) == 1; }));
    EXPECT_FALSE(dialog->isVisible());
    // One of the two rows is left in the table, so the cancel removed a single reminder and not
    // the list.
    EXPECT_EQ(f.stored(), 1);

    // Mouse: the round button of the remaining row.
    h.settle(100);
    QQuickItem* cancel = nullptr;
    // The button is searched for inside the row, since its object name carries no row number.
    // After the first cancel the remaining reminder has moved up to index 0.
    for (auto* i : h.item(u"sectionReminder0"_s)->findChildren<QQuickItem*>(u"reminderCancel"_s)) cancel = i;
    ASSERT_NE(cancel, nullptr);
    h.click(cancel);
    // Waits for both the table and the view, as the row's removal and the section's hiding need
    // not happen at the same moment.
    ASSERT_TRUE(waitUntil([&] { return f.stored() == 0 && !section->isVisible(); }));
    EXPECT_EQ(section->height(), 0.0) << "the last one gone, the section goes";
}

TEST(RemindersSectionView, PicturesAtBothSizesAndRightToLeft) {
    struct Case {
        const char* name;
        QSize size;
        const char* language;
    };
    const Case cases[] = {
        {"reminders_section_1920", {1920, 1080}, "en"},
        {"reminders_section_720", {1280, 720}, "en"},
        {"reminders_section_rtl", {1280, 720}, "ar"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        i18n::LocaleController::instance().setLanguage(QString::fromLatin1(c.language));
        SectionFixture f;
        f.store(u"rem:77:1"_s, u"77"_s, 600, u"Evening news"_s);
        // Three days ahead, 259,200 seconds, against ten minutes for the other row, so the
        // pictures show a near and a distant time. The tags put markup characters in a title.
        f.store(u"rem:78:2"_s, u"78"_s, 3 * 86'400, u"<b>Late</b> film"_s);
        ui::ScopedAppContainer scope{&f.c};
        QmlHarness h(c.size);
        ASSERT_TRUE(h.loadData(kSectionPage)) << h.errors().toStdString();
        ASSERT_TRUE(waitUntil([&] { return sectionRowsShown(h) == 2; }));
        h.settle(300);
        const QRectF row = QmlHarness::sceneRect(h.item(u"sectionReminder0"_s));
        EXPECT_EQ(row.left(), 16.0);
        // Both margins are 16, so the same numbers hold in either direction: at 1280 wide the row
        // runs from 16 to 1264.
        EXPECT_EQ(row.right(), c.size.width() - 16.0);
        QQuickItem* header = h.item(u"remindersSectionHeader"_s);
        const QList<QQuickItem*> parts = header->childItems();
        // The order check below relies on the header having exactly two children, the bell first.
        ASSERT_EQ(parts.size(), 2);
        const bool rtl = QString::fromLatin1(c.language) == u"ar"_s;
        // The comparison has to equal rtl: in Arabic the bell lies to the right of the heading's
        // text, in English to its left.
        EXPECT_EQ(parts.at(0)->mapToScene({0, 0}).x() > parts.at(1)->mapToScene({0, 0}).x(), rtl)
            << "the bell leads in reading order";
        const QRectF heading = QmlHarness::sceneRect(header);
        // Measures from the side where reading starts: in Arabic at 1280 wide the header's right
        // edge must be at 1264, in English its left edge at 16.
        EXPECT_EQ(rtl ? c.size.width() - heading.right() : heading.left(), 16.0) << "on the reading side";
        h.snap(QString::fromLatin1(c.name));
    }
    // Undoes the Arabic of the last case, since the language setting is shared by the tests of
    // this process.
    i18n::LocaleController::instance().setLanguage(QString());
}
