// The PIN sheet and the adult gate in the window the program opens, on the loopback Xtream panel
// with one adult live category: the live tab does not list it; the parental page's unlock asks
// the profile's PIN; three wrong PINs (by keys and by mouse) lock entry with a countdown; once the
// lock has run out the right PIN unlocks, and the adult category opens on the live tab with its
// channels; another profile becoming current locks it again and, having no PIN, is asked to
// choose one; back on the first profile its PIN is asked again. Pictures at 1920x1080, 1280x720
// and right to left.
#include "app/AppRootFixture.h"

#include "core/i18n/LocaleController.h"
#include "core/utils/Clock.h"
#include "data/repositories/ProfileRepository.h"
#include "features/live/LiveScreenState.h"
#include "state/adult/AdultCells.h"
#include "state/adult/AdultGate.h"
#include "state/app/RepositoryCells.h"
#include "state/live/LiveCells.h"

#include <QGuiApplication>

using namespace tarvo;
using namespace tarvo::test;

namespace {

// The system clock with its wall time moved on at will, so that a 30 s lock can run out without
// 30 s of waiting. Timers keep real time.
class ShiftedClock final : public Clock {
public:
    [[nodiscard]] qint64 nowMs() const override { return m_real.nowMs() + m_shiftMs; }
    [[nodiscard]] qint64 monotonicMs() const override { return m_real.monotonicMs(); }
    TimerId callLater(qint64 delayMs, QObject* context, std::function<void()> fn) override {
        return m_real.callLater(delayMs, context, std::move(fn));
    }
    void cancel(TimerId id) override { m_real.cancel(id); }
    void shift(qint64 ms) { m_shiftMs += ms; }

private:
    SystemClock m_real;
    qint64 m_shiftMs{0};
};

class ParentalOnScreen : public AppRootFixture {
protected:
    ParentalOnScreen() {
        drive.shotPrefix = u"parental_"_s;
        drive.clickWait = 150;
        drive.walkItemTree = true;
    }
    void SetUp() override {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            GTEST_SKIP() << "needs an X display; ctest runs this under xvfb-run";
        Clock::setInstance(&clock);
        AppRootFixture::SetUp();
        // The panel's fourth live category is an adult one.
        panel.addFault("get_live_categories",
                       PanelFault::withBody(R"([{"category_id":"1","category_name":"News","parent_id":0},)"
                                            R"({"category_id":"2","category_name":"Sport","parent_id":0},)"
                                            R"({"category_id":"3","category_name":"Kids","parent_id":0},)"
                                            R"({"category_id":"4","category_name":"XXX Adults","parent_id":0}])"));
    }
    void TearDown() override {
        AppRootFixture::TearDown();
        Clock::setInstance(nullptr);
    }
    void openScaffold() {
        start();
        activate();
        addPanelPlaylist();
        window->resize(1280, 720);
        ASSERT_TRUE(waitUntil([&] { return focusPath().contains(u"navTab"_s); }, 20'000)) << focusPath().toStdString();
    }
    ProfileRepository& profiles() { return *cells().read(state::profileRepositoryProvider); }
    // The live categories as the live tab lists them.
    [[nodiscard]] QStringList liveCategories() {
        QStringList out;
        if (!waitUntil([&] { return cells().read(state::liveCategoriesProvider).hasData(); }, 10'000)) return out;
        const auto& value = cells().read(state::liveCategoriesProvider);
        for (const Category& c : *value.value()) out << c.categoryName();
        return out;
    }
    [[nodiscard]] bool adultListed() { return liveCategories().contains(u"XXX Adults"_s); }
    [[nodiscard]] QString message() const {
        QQuickItem* m = item(u"pinPromptMessage"_s);
        return m ? m->property("text").toString() : QString();
    }
    [[nodiscard]] QString fieldText() const {
        QQuickItem* f = item(u"pinPromptField"_s);
        return f ? f->property("text").toString() : QString();
    }
    [[nodiscard]] bool fieldEnabled() const {
        QQuickItem* f = item(u"pinPromptField"_s);
        return f && f->isEnabled();
    }
    [[nodiscard]] ui::LiveScreenState* live() const {
        QQuickItem* screen = item(u"tabPage1"_s);
        return screen ? screen->findChild<ui::LiveScreenState*>() : nullptr;
    }
    [[nodiscard]] QString tileTitle(const QString& tile) const {
        QQuickItem* t = item(tile);
        QQuickItem* title = t ? t->findChild<QQuickItem*>(u"settingsTileTitle"_s) : nullptr;
        return title ? title->property("text").toString() : QString();
    }
    // The parental page by keys from the scaffold: the settings button, Account, Parental controls.
    void openParentalPage() {
        ASSERT_TRUE(shows(u"navSettings"_s, 5'000));
        click(u"navSettings"_s);
        ASSERT_TRUE(shows(u"settingsPage"_s, 5'000));
        ASSERT_TRUE(focusComesTo(u"settingsAccount"_s, 5'000)) << focusPath().toStdString();
        press(Qt::Key_Return);
        ASSERT_TRUE(shows(u"accountGroup"_s, 5'000));
        ASSERT_TRUE(moveTo(u"settingsParental"_s, Qt::Key_Down, 8)) << focusPath().toStdString();
        press(Qt::Key_Return);
        ASSERT_TRUE(shows(u"parentalSection"_s, 5'000));
        ASSERT_TRUE(focusComesTo(u"parentalUnlock"_s, 5'000)) << focusPath().toStdString();
    }
    // Back, page by page, to the tab the settings were opened over.
    void leaveSettings() {
        for (const char* page : {"parentalSection", "accountGroup", "settingsPage"}) {
            press(Qt::Key_Escape);
            ASSERT_TRUE(waitUntil([&] { return !shown(QString::fromLatin1(page)); }, 5'000)) << page;
        }
    }
    void type(const QString& text) {
        for (const QChar ch : text)
            QTest::sendKeyEvent(QTest::Click, window, Qt::Key_unknown, QString(ch), Qt::NoModifier);
        settle(drive.keyWait);
    }

    ShiftedClock clock;
};

} // namespace

TEST_F(ParentalOnScreen, WrongPinsLockTheRightOneOpensTheAdultCategoryAndAnotherProfileIsLockedAgain) {
    openScaffold();
    // The profile's PIN, as the parental page stores it.
    ASSERT_EQ(await(profiles().setPin(u"default"_s, u"2468"_s)), 1);
    ASSERT_TRUE(waitUntil([&] {
        const auto* p = cells().read(state::currentProfileProvider).value();
        return p && *p && (*p)->parentalPin;
    }));

    // The live tab, by mouse: the adult category is not there.
    ASSERT_TRUE(shows(u"navTab1"_s, 10'000));
    click(u"navTab1"_s);
    ASSERT_TRUE(waitUntil([&] { return live() && live()->categoryModel()->rowCount() > 2; }, 20'000));
    ASSERT_TRUE(shows(u"rail:c:1"_s, 10'000));
    EXPECT_FALSE(shown(u"rail:c:4"_s));
    EXPECT_FALSE(adultListed()) << liveCategories().join(u',').toStdString();

    // Settings, Account, Parental controls, "Unlock adult content": the PIN sheet.
    ASSERT_NO_FATAL_FAILURE(openParentalPage());
    EXPECT_EQ(tileTitle(u"parentalUnlock"_s), u"Unlock adult content"_s);
    press(Qt::Key_Return);
    ASSERT_TRUE(focusComesTo(u"pinPromptField"_s, 5'000)) << focusPath().toStdString();
    EXPECT_EQ(item(u"pinPromptTitle"_s)->property("text").toString(), u"Enter PIN to unlock adult content"_s);
    threeShots(u"prompt"_s);

    // Letters are ignored and a fifth digit refused; three digits are not a wrong PIN.
    type(u"1a2b35"_s);
    EXPECT_EQ(fieldText(), u"1235"_s);
    for (int i = 0; i < 4; ++i) press(Qt::Key_Backspace);
    type(u"123"_s);
    press(Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return message() == u"Enter 4 digits."_s; }, 5'000)) << message().toStdString();

    // Two wrong PINs by keys, the third by mouse.
    type(u"4"_s);
    press(Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return message() == u"Incorrect PIN. 2 attempts left"_s; }, 5'000))
        << "message '" << message().toStdString() << "' field '" << fieldText().toStdString() << "'";
    EXPECT_TRUE(fieldText().isEmpty());
    type(u"0000"_s);
    press(Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return message() == u"Incorrect PIN. 1 attempts left"_s; }, 5'000))
        << message().toStdString();
    click(u"pinPromptField"_s);
    type(u"9999"_s);
    click(u"pinPromptUnlock"_s);
    ASSERT_TRUE(waitUntil([&] { return message().startsWith(u"Too many attempts. Try again in "_s); }, 5'000))
        << message().toStdString();
    EXPECT_FALSE(fieldEnabled());
    threeShots(u"locked"_s);
    // The countdown goes on in whole seconds.
    const QString first = message();
    ASSERT_TRUE(waitUntil([&] { return message() != first; }, 5'000));
    EXPECT_TRUE(message().startsWith(u"Too many attempts. Try again in 2"_s)) << message().toStdString();

    // The lock runs out; the right PIN, by keys, unlocks.
    clock.shift(30'000);
    ASSERT_TRUE(waitUntil([&] { return fieldEnabled() && message().isEmpty(); }, 5'000)) << message().toStdString();
    ASSERT_TRUE(focusComesTo(u"pinPromptField"_s, 5'000)) << focusPath().toStdString();
    type(u"2468"_s);
    press(Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return !shown(u"pinPromptSheet"_s); }, 10'000));
    EXPECT_TRUE(waitUntil([&] { return tileTitle(u"parentalUnlock"_s) == u"Adult content unlocked"_s; }, 5'000));
    ASSERT_NO_FATAL_FAILURE(leaveSettings());

    // The live tab now lists the adult category; it opens, by mouse, on its channels.
    ASSERT_TRUE(shows(u"rail:c:4"_s, 10'000)) << liveCategories().join(u',').toStdString();
    click(u"rail:c:4"_s);
    ASSERT_TRUE(waitUntil([&] { return live()->selectedIdText() == u"4"_s; }, 5'000))
        << live()->selectedIdText().toStdString();
    ASSERT_TRUE(waitUntil([&] { return live()->channelModel()->rowCount() == 3; }, 10'000))
        << live()->channelModel()->rowCount();
    QAbstractListModel* rows = live()->channelModel();
    const QString firstRow = rows->data(rows->index(0, 0), rows->roleNames().key("rowId")).toString();
    ASSERT_TRUE(shows(u"liveRow_"_s + firstRow, 10'000)) << "the category's first channel";
    QStringList names;
    for (int i = 0; i < rows->rowCount(); ++i)
        names << rows->data(rows->index(i, 0), rows->roleNames().key("label")).toString();
    names.sort();
    EXPECT_EQ(names, (QStringList{u"Channel 12"_s, u"Channel 4"_s, u"Channel 8"_s}));
    threeShots(u"adult_category"_s);
    // Unlocked: the next adult item opens without a prompt.
    EXPECT_TRUE(await(state::passAdultGate(cells(), true)));
    EXPECT_FALSE(shown(u"pinPromptSheet"_s));

    // Another grown-up profile becomes current (nothing on screen switches profiles; the start-up
    // makes the main profile current): adult content is locked again at once.
    auto database = cells().read(state::appDatabaseProvider);
    (void)await(database->run([](db::Connection& c) {
        c.insert<db::ProfilesTable>(db::ProfilesCompanion::insert(u"guest"_s, u"Guest"_s, u"letter:G:3"_s, 5));
        return 0;
    }));
    await(profiles().setCurrent(u"guest"_s));
    ASSERT_TRUE(waitUntil([&] { return !shown(u"rail:c:4"_s); }, 10'000)) << "the adult category left the rail";
    EXPECT_FALSE(adultListed());
    EXPECT_FALSE(cells().read(state::adultUnlockedAtProvider).has_value());
    shots(u"locked_again"_s);

    // Its parental page offers the unlock again; having no PIN, it is asked to choose one.
    ASSERT_NO_FATAL_FAILURE(openParentalPage());
    EXPECT_EQ(tileTitle(u"parentalUnlock"_s), u"Unlock adult content"_s);
    press(Qt::Key_Return);
    ASSERT_TRUE(shows(u"pinPromptSheet"_s, 5'000));
    QQuickItem* title = item(u"pinPromptTitle"_s);
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->property("text").toString(), u"Choose a PIN to view adult content"_s);
    threeShots(u"choose"_s);
    // Cancel by mouse unlocks nothing.
    click(u"pinPromptCancel"_s);
    ASSERT_TRUE(waitUntil([&] { return !shown(u"pinPromptSheet"_s); }, 5'000));
    EXPECT_EQ(tileTitle(u"parentalUnlock"_s), u"Unlock adult content"_s);
    EXPECT_FALSE(adultListed());

    // Back on the first profile the unlock is gone too: its PIN is asked again; Escape says no.
    await(profiles().setCurrent(u"default"_s));
    ASSERT_TRUE(waitUntil([&] {
        const auto* p = cells().read(state::currentProfileProvider).value();
        return p && *p && (*p)->id == u"default"_s;
    }));
    ASSERT_TRUE(focusComesTo(u"parentalUnlock"_s, 5'000)) << focusPath().toStdString();
    press(Qt::Key_Return);
    ASSERT_TRUE(shows(u"pinPromptSheet"_s, 5'000));
    EXPECT_EQ(item(u"pinPromptTitle"_s)->property("text").toString(), u"Enter PIN to unlock adult content"_s);
    press(Qt::Key_Escape);
    ASSERT_TRUE(waitUntil([&] { return !shown(u"pinPromptSheet"_s); }, 5'000));
    EXPECT_FALSE(adultListed());
}
