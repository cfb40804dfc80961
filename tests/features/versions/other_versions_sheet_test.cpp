/*
 * Checks how a viewer picks another copy of a title, from the row texts through the sheet to the
 * answer its caller gets. Rows are worked out from the whole list of copies, because equal names
 * are numbered by place. The QML sheet writes the outcome into its state object: a chosen copy, or
 * finished with none. The presenter puts that sheet on a navigator and turns the outcome into an
 * optional copy, and the action then opens it or returns the focus. The presenter tests need the
 * shared language lookup created once, with a store that outlives them.
 */
#include "features/versions/OtherVersionsPresenter.h"
#include "features/versions/OtherVersionsSheetState.h"

#include "core/Preferences.h"
#include "core/i18n/LocaleController.h"
#include "support/Async.h"
#include "support/QmlHarness.h"
#include "widgets/navigation/RootNavigator.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

using namespace tarvo;
using namespace tarvo::features::versions;
using tarvo::test::QmlHarness;
using namespace Qt::StringLiterals;

namespace {

// A poster is set unless the caller passes std::nullopt, because a copy without one gets "No
// artwork" in its description.
TitleVersion sheetCopy(const QString& id, const QString& name, std::optional<QString> year = std::nullopt,
                       std::optional<QString> poster = u"http://127.0.0.1:9/p.jpg"_s) {
    Movie::Data d;
    d.streamId = id;
    d.name = name;
    d.year = std::move(year);
    d.poster = std::move(poster);
    return titleVersionOf(Movie(std::move(d)), 0);
}

// Takes the whole list, since a row's copy number depends on the other rows.
QStringList descriptions(const QList<TitleVersion>& versions) {
    QStringList out;
    for (const VersionRow& r : versionRowsOf(versions)) out << r.description;
    return out;
}

// Answers the sheet with a set reply.
class ScriptedSheet : public OtherVersionsSheetUi {
public:
    // An empty reply stands for a dismissed sheet. It is copied on each call, so it stays set for
    // the next one.
    std::optional<TitleVersion> reply;
    int shown{0};
    // Finishes without suspending, so the action under test runs through with no event loop or
    // window.
    QCoro::Task<std::optional<TitleVersion>> showOtherVersionsSheet(QList<TitleVersion>) override {
        ++shown;
        std::optional<TitleVersion> out = reply;
        co_return out;
    }
};

TEST(OtherVersionsSheet, DescriptionsAndCopyNumbers) {
    EXPECT_EQ(descriptions({sheetCopy(u"1"_s, u"Dune 4K"_s, u"2019"_s, std::nullopt)}),
              QStringList{u"4K Ultra HD · 2019 · No artwork"_s});
    EXPECT_EQ(descriptions({sheetCopy(u"1"_s, u"FR - Dune CAM"_s)}), QStringList{u"French · Cam copy"_s});
    EXPECT_EQ(descriptions({sheetCopy(u"1"_s, u"EN - Dune 4K"_s)}), QStringList{u"English"_s}); // the tag wins
    EXPECT_EQ(descriptions({sheetCopy(u"1"_s, u"Dune"_s)}), QStringList{u""_s});

    // Equal displayed names (any case, blanks around) are numbered by their place in the list.
    const QList<TitleVersion> list = {sheetCopy(u"1"_s, u"NF - Dark"_s), sheetCopy(u"2"_s, u"Dune"_s),
                                      sheetCopy(u"3"_s, u"netflix - dark "_s), sheetCopy(u"4"_s, u"Dune 4K"_s)};
    // The first and third names both display as "Netflix - Dark" once case and blanks are ignored.
    // The number is the place in the whole list and not a count of equals, hence Copy 1 and Copy 3
    // with no Copy 2. "Dune" and "Dune 4K" differ, so neither is numbered.
    EXPECT_EQ(descriptions(list), (QStringList{u"Netflix · Copy 1"_s, u""_s, u"Copy 3"_s, u"4K Ultra HD"_s}));
    const auto rows = versionRowsOf(list);
    EXPECT_EQ(rows[0].title, u"Netflix - Dark"_s);
    EXPECT_EQ(rows[3].badge, u"4K"_s);
    EXPECT_TRUE(rows[3].accent);
    EXPECT_FALSE(rows[1].accent);
}

TEST(OtherVersionsSheet, TheActionOpensTheChoiceOrGivesTheFocusBack) {
    struct Case {
        bool chosen;
        bool pageAlive;
        QString opened;
        int refocused;
    };
    // With the page alive, a chosen copy is opened and a dismissal gives the focus back. Once the
    // page is gone neither happens, even if a copy was chosen.
    const Case cases[] = {
        {true, true, u"2"_s, 0}, {false, true, u""_s, 1}, {true, false, u""_s, 0}, {false, false, u""_s, 0}};
    for (const Case& c : cases) {
        auto ui = std::make_shared<ScriptedSheet>();
        if (c.chosen) ui->reply = sheetCopy(u"2"_s, u"FR - Dune"_s);
        QString opened;
        int refocused = 0;
        // The three callbacks are the page check, the opening and the refocusing. They capture
        // locals by reference, which holds because the action is awaited before those go out of
        // scope.
        test::await(runOtherVersionsAction(
            ui, {sheetCopy(u"2"_s, u"FR - Dune"_s)},
            {[&] { return c.pageAlive; }, [&](const TitleVersion& v) { opened = v.id; }, [&] { ++refocused; }}));
        EXPECT_EQ(opened, c.opened) << c.chosen << c.pageAlive;
        EXPECT_EQ(refocused, c.refocused) << c.chosen << c.pageAlive;
    }
    auto ui = std::make_shared<ScriptedSheet>();
    // The callbacks are left empty as well, so the action has to stop before it needs them.
    test::await(runOtherVersionsAction(ui, {}, {}));
    EXPECT_EQ(ui->shown, 0); // never a sheet for no versions
    EXPECT_EQ(otherVersionsLabel(3), u"Other versions (3)"_s);
}

struct SheetPage {
    OtherVersionsSheetState state; // outlives the page that binds to it
    QmlHarness h;
    // The state is built before the harness because it is declared first, and so its address is
    // ready when the page is loaded with it.
    SheetPage(QSize size, bool tv, const QList<TitleVersion>& versions) : state(versions, tv), h(size) {
        const bool loaded = h.loadData("import QtQuick\nimport TarvoTV.Versions\nOtherVersionsSheet {}", {},
                                       {{u"sheetState"_s, QVariant::fromValue(&state)}});
        // A constructor cannot use ASSERT, so a page that fails to load is reported here without
        // ending the test.
        EXPECT_TRUE(loaded) << h.errors().toStdString();
        // The QML gives the sheet no size of its own, so the root is sized to the window before
        // the layout settles.
        h.root()->setSize(size);
        h.settle();
    }
};

// Gives four copies, with ids 2 to 5. The second and fourth share the name "FR - Dune", so their
// rows are numbered Copy 2 and Copy 4.
QList<TitleVersion> threeCopies() {
    // Without pictures: the harness has no artwork provider, so every row shows the placeholder.
    return {sheetCopy(u"2"_s, u"EN - Dune 4K"_s, u"2021"_s, std::nullopt),
            sheetCopy(u"3"_s, u"FR - Dune"_s, u"2021"_s, std::nullopt),
            sheetCopy(u"4"_s, u"Dune CAM"_s, std::nullopt, std::nullopt),
            sheetCopy(u"5"_s, u"FR - Dune"_s, std::nullopt, std::nullopt)};
}

TEST(OtherVersionsSheet, KeysAndFirstFocus) {
    {
        SheetPage page({1920, 1080}, false, threeCopies());
        EXPECT_FALSE(page.h.focusedName().startsWith(u"versionRow_"_s)) << "no row focused on the desktop";
        page.h.snap(u"other_versions_sheet_1920"_s);
        // The spy is attached after the page has loaded, so it counts only what the key press
        // causes.
        QSignalSpy finished(&page.state, &OtherVersionsSheetState::finished);
        page.h.press(Qt::Key_Escape);
        EXPECT_EQ(finished.count(), 1);
        // Escape finishes the sheet but leaves no choice; that pair is how a dismissal is told
        // from a pick.
        EXPECT_FALSE(page.state.chosen());
    }
    {
        SheetPage page({1280, 720}, true, threeCopies());
        // In TV mode the first row has the focus from the start, as a remote has no pointer. Row
        // names carry the prefix "m:" before the id, while the chosen copy's id is plain.
        EXPECT_EQ(page.h.focusedName(), u"versionRow_m:2"_s);
        page.h.snap(u"other_versions_sheet_1280_tv"_s);
        // Down moves from copy 2 to copy 3 and Return chooses it.
        page.h.pressKeys(u"Down,Return"_s);
        ASSERT_TRUE(page.state.chosen());
        EXPECT_EQ(page.state.chosen()->id, u"3"_s);
    }
}

TEST(OtherVersionsSheet, ClicksChooseARowOrDismissOutside) {
    {
        SheetPage page({1280, 720}, false, threeCopies());
        QQuickItem* row = page.h.item(u"versionRow_m:4"_s);
        ASSERT_TRUE(row);
        page.h.click(row);
        ASSERT_TRUE(page.state.chosen());
        EXPECT_EQ(page.state.chosen()->id, u"4"_s);
    }
    {
        SheetPage page({1280, 720}, false, threeCopies());
        QQuickItem* panel = page.h.item(u"otherVersionsPanel"_s);
        ASSERT_TRUE(panel);
        // 720 × 0.72 is 518.4, and the panel has to stay strictly below that.
        EXPECT_LT(panel->height(), 720 * 0.72) << "three rows: the sheet shrinks to them";
        QSignalSpy finished(&page.state, &OtherVersionsSheetState::finished);
        // A point 40 px from the top edge, outside the panel.
        page.h.clickAt({640, 40});
        EXPECT_EQ(finished.count(), 1);
        EXPECT_FALSE(page.state.chosen());
    }
}

} // namespace

namespace {

// A detail-like page under the root navigator, which the presenter puts the sheet over.
const QByteArray kNavigatorPage = R"qml(
import QtQuick
import TarvoTV
Item {
    Item {
        anchors.fill: parent
        LayoutMirroring.enabled: Strings.isRightToLeft
        LayoutMirroring.childrenInherit: true
        RootNavigator {
            objectName: "navigator"
            anchors.fill: parent
            focus: true
            isRoot: true
            initialPage: Component {
                Rectangle {
                    objectName: "detailPage"
                    color: TarvoColors.bgPrimary
                    StyledText { x: 40; y: 40; text: "Dune (2021)"; textStyle: TarvoType.displaySmall; color: "white" }
                }
            }
        }
    }
})qml";

class OtherVersionsPresenterTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // The language lookup lives for the whole process: give it a store that does too.
        static const std::unique_ptr<Preferences> localePrefs = Preferences::inMemory();
        Preferences::setInstance(localePrefs.get());
        (void)i18n::LocaleController::instance();
        // The store is installed only while the lookup is created; clearing it keeps later tests
        // from picking it up by accident.
        Preferences::setInstance(nullptr);
    }
    // The language is shared by the whole process, and the test's loop leaves it at Arabic.
    void TearDown() override { i18n::LocaleController::instance().setLanguage(QString()); }
};

} // namespace

TEST_F(OtherVersionsPresenterTest, TheSheetIsAModalOfTheNavigatorThatAnswersOnce) {
    // Arabic mirrors the layout, so the same key and the same click have to work from right to
    // left too.
    for (const char* language : {"en", "ar"}) {
        i18n::LocaleController::instance().setLanguage(QString::fromLatin1(language));
        QmlHarness h({1280, 720});
        ASSERT_TRUE(h.loadData(kNavigatorPage)) << h.errors().toStdString();
        h.settle();
        auto* navigator = h.object<ui::RootNavigator>(u"navigator"_s);
        ASSERT_TRUE(navigator);
        OtherVersionsSheetPresenter presenter(false);
        QQuickItem* sheet = nullptr;
        // The signal hands over the sheet item, which shows that it is up and ready for input.
        QObject::connect(&presenter, &OtherVersionsSheetPresenter::shown,
                         [&](OtherVersionsSheetState*, QQuickItem* s) { sheet = s; });

        // Dismissed with Back: no copy, and the sheet is off the navigator.
        std::optional<std::optional<TitleVersion>> answer;
        auto first = [&]() -> QCoro::Task<> {
            auto showing = presenter.showOtherVersionsSheet(threeCopies());
            answer = co_await std::move(showing);
        }();
        ASSERT_TRUE(test::waitUntil([&] { return sheet != nullptr; }));
        // The detail page and the sheet above it.
        EXPECT_EQ(navigator->depth(), 2);
        h.settle();
        h.snap(u"other_versions_presenter_1280_"_s + QString::fromLatin1(language));
        h.press(Qt::Key_Escape);
        ASSERT_TRUE(test::waitUntil([&] { return answer.has_value(); }));
        // The outer optional tells whether the coroutine has answered, the inner one whether a
        // copy was chosen. Back gives an answer that holds no copy.
        EXPECT_FALSE(answer->has_value());
        // Waited for separately, since the answer may arrive before the navigator has dropped the
        // page.
        EXPECT_TRUE(test::waitUntil([&] { return navigator->depth() == 1; }));

        // A clicked row answers with its copy.
        sheet = nullptr;
        // Both results are cleared, or the waits below would be met at once by those of the first
        // sheet.
        answer.reset();
        auto second = [&]() -> QCoro::Task<> {
            auto showing = presenter.showOtherVersionsSheet(threeCopies());
            answer = co_await std::move(showing);
        }();
        ASSERT_TRUE(test::waitUntil([&] { return sheet != nullptr; }));
        // The row needs its final position before it is clicked.
        h.settle();
        QQuickItem* row = h.item(u"versionRow_m:3"_s);
        ASSERT_TRUE(row);
        h.click(row);
        ASSERT_TRUE(test::waitUntil([&] { return answer.has_value(); }));
        ASSERT_TRUE(answer->has_value());
        EXPECT_EQ((*answer)->id, u"3"_s);
        EXPECT_TRUE(test::waitUntil([&] { return navigator->depth() == 1; }));
    }
}
