/*
 * Tests renaming a stored playlist and choosing its colour and icon, first through the controller
 * alone and then through the QML dialog around it. The name lives in the database, the choices
 * live in the preferences, and a colour nobody chose is derived from the playlist's rank on its
 * host. Saving finishes later than the call that starts it, so the tests wait for the finished or
 * done signal before they read anything back. A blank name or Escape must leave both stores as
 * they were.
 */
#include "features/playlists/PlaylistEditController.h"

#include "core/DesktopExit.h"
#include "core/i18n/LocaleController.h"
#include "state/app/PlaylistStyles.h"
#include "state/app/RepositoryCells.h"
#include "state/app/UiContext.h"
#include "widgets/playlists/PlaylistMarkModel.h"

#include "state/StateTestUtil.h"
#include "support/Async.h"
#include "support/QmlHarness.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QSignalSpy>

using namespace tarvo;
using namespace tarvo::ui;
using tarvo::test::await;
using tarvo::test::playlistRow;
using tarvo::test::QmlHarness;
using tarvo::test::waitUntil;

namespace {

// One stored playlist "p" (the rename target) on a host shared with "q", as the playlist list
// shows them, and counts of the style-changed hook.
class PlaylistEdit : public ::testing::Test {
protected:
    void SetUp() override {
        DesktopExit::reset();
        const QString server = QStringLiteral("http://tv.provider.test");
        auto database = fx.container.read(state::appDatabaseProvider);
        // Only "p" gets a database row, since it is the one renamed. "q" exists just in the list
        // set below, where it shares the host and so takes part in deriving colours.
        await(database->upsertPlaylist(db::PlaylistsCompanion::insert(QStringLiteral("p"), QStringLiteral("Playlist p"),
                                                                      QStringLiteral("xtream"), 1, server)));
        fx.setPlaylists(
            {playlistRow(QStringLiteral("p"), true, server), playlistRow(QStringLiteral("q"), false, server)});
        state::onPlaylistStyleChanged = [this] { ++styleChanges; };
    }
    void TearDown() override {
        // The hook is global and its lambda captures this fixture, so it must be cleared before
        // the fixture is destroyed.
        state::onPlaylistStyleChanged = nullptr;
        DesktopExit::reset();
    }

    // Reads the name from the database and not from the list given to setPlaylists, so it shows
    // what a save really wrote. A missing row gives a null string, which differs from any saved
    // name.
    QString storedName() {
        auto repository = fx.container.read(state::playlistRepositoryProvider);
        const auto row = await(repository->byId(QStringLiteral("p")));
        return row ? row->name : QString();
    }
    std::optional<QJsonValue> stored(const QString& key) { return fx.prefs->value(key); }
    const QString colourKey = state::playlistColourPrefKey(QStringLiteral("p"));
    const QString iconKey = state::playlistIconPrefKey(QStringLiteral("p"));

    test::StateFixture fx;
    int styleChanges{0};
};

// Connects before calling save(), so a finish reported during that call is not missed. False means
// either that the save was refused or that the finish never came.
bool saveAndWait(PlaylistEditController& ctl) {
    bool finished = false;
    QObject::connect(&ctl, &PlaylistEditController::finished, [&] { finished = true; });
    if (!ctl.save()) return false;
    return waitUntil([&] { return finished; });
}

} // namespace

TEST_F(PlaylistEdit, SavingUntouchedPinsTheDerivedColourAndKeepsTheIcon) {
    // "p" ranks first on its host: colour 0 (the host's hash is a multiple of 12); "q" gets 5.
    fx.prefs->setValue(iconKey, 12);
    PlaylistEditController ctl(&fx.container, nullptr);
    ctl.setPlaylistId(QStringLiteral("p"));
    EXPECT_EQ(ctl.name()->text(), QStringLiteral("Playlist p"));
    EXPECT_EQ(ctl.chosenColour(), 0);
    EXPECT_EQ(ctl.chosenIcon(), 12);
    // The blanks around the name are cut on saving, so "Kitchen" is what reaches the database.
    ctl.name()->setText(QStringLiteral("  Kitchen  "));
    ASSERT_TRUE(saveAndWait(ctl));
    EXPECT_EQ(stored(colourKey), QJsonValue(0)) << "the derived colour is now a stored choice";
    EXPECT_EQ(stored(iconKey), QJsonValue(12));
    EXPECT_EQ(storedName(), QStringLiteral("Kitchen"));
    // One save runs the hook twice here, with both a colour and an icon stored.
    EXPECT_EQ(styleChanges, 2);

    // Stored now: removing "q" no longer moves p's colour.
    fx.setPlaylists({playlistRow(QStringLiteral("p"), true, QStringLiteral("http://tv.provider.test"))});
    EXPECT_EQ(fx.container.read(state::playlistColourIndexProvider, QStringLiteral("p")), 0);
}

TEST_F(PlaylistEdit, ABlankNameSavesNothingAtAll) {
    PlaylistEditController ctl(&fx.container, nullptr);
    ctl.setPlaylistId(QStringLiteral("p"));
    // Valid choices are made first, to show that a refused name holds back the colour and the icon
    // too and not just itself.
    ctl.setChosenColour(7);
    ctl.setChosenIcon(3);
    // Counted after the controller is set up, so only writes caused by the refused saves could
    // change it.
    const int writes = fx.prefs->writeRequests();
    for (const char* blank : {"", "   ", "\t \n"}) {
        ctl.name()->setText(QString::fromLatin1(blank));
        EXPECT_FALSE(ctl.save()) << "blank: \"" << blank << '"';
    }
    // A refused save must not leave the controller busy, or the next attempt with a proper name
    // would be stuck.
    EXPECT_FALSE(ctl.saving());
    EXPECT_EQ(fx.prefs->writeRequests(), writes);
    EXPECT_EQ(styleChanges, 0);
    EXPECT_EQ(storedName(), QStringLiteral("Playlist p"));
}

TEST_F(PlaylistEdit, TheDashRemovesTheIconAndAChoiceShowsOnEveryMarkAtOnce) {
    fx.prefs->setValue(iconKey, 40);
    // Built before the edit and never told about it, so its new colour and missing icon at the end
    // show that marks already on screen follow a save.
    PlaylistMarkModel mark(&fx.container, nullptr);
    mark.setPlaylistId(QStringLiteral("p"));
    ASSERT_EQ(mark.icon(), QStringLiteral("menu_book"));
    PlaylistEditController ctl(&fx.container, nullptr);
    ctl.setPlaylistId(QStringLiteral("p"));
    ctl.setChosenColour(9);
    EXPECT_EQ(ctl.chosenTone(), QColor(0x8D, 0x6E, 0x63)) << "the strip's icons take the chosen colour";
    // -1 stands for no icon.
    ctl.setChosenIcon(-1);
    // Out-of-range choices are refused.
    ctl.setChosenColour(12);
    ctl.setChosenIcon(127);
    // A refused choice leaves the previous one in place; it is neither cleared nor moved to the
    // nearest valid number.
    EXPECT_EQ(ctl.chosenColour(), 9);
    EXPECT_EQ(ctl.chosenIcon(), -1);
    ASSERT_TRUE(saveAndWait(ctl));
    // Removing the icon deletes the key; -1 is never written to the preferences.
    EXPECT_FALSE(fx.prefs->contains(iconKey));
    EXPECT_EQ(mark.colourIndex(), 9);
    EXPECT_EQ(mark.icon(), QString());
}

namespace {

// The page mirrors itself and its children when the application's layout runs right to left, which
// the Arabic case relies on.
const QByteArray kDialogPage = R"(import QtQuick
import TarvoTV
import TarvoTV.Playlists
Rectangle {
    color: "#0b0f14"
    LayoutMirroring.enabled: Qt.application.layoutDirection === Qt.RightToLeft
    LayoutMirroring.childrenInherit: true
    PlaylistEditDialog { objectName: "editDialog" }
})";

} // namespace

TEST_F(PlaylistEdit, DialogByKeysAndMouseAtEachSizeAndRightToLeft) {
    // The first call of instance() builds the locale controller, and these in-memory preferences
    // are installed just for that moment. They are static because the controller outlives this
    // test and may hold on to them.
    static const std::unique_ptr<Preferences> localePrefs = Preferences::inMemory();
    Preferences::setInstance(localePrefs.get());
    (void)i18n::LocaleController::instance();
    Preferences::setInstance(nullptr);
    // The dialog creates its controller from QML, where no container can be passed in, so the
    // fixture's container is offered to the whole application while this scope lasts.
    ScopedAppContainer scope(&fx.container);
    struct Case {
        QSize size;
        const char* language;
        const char* shot;
    };
    const Case cases[] = {{{1920, 1080}, "en", "playlist_edit_1920"},
                          {{1280, 720}, "en", "playlist_edit_1280"},
                          {{1280, 720}, "ar", "playlist_edit_1280_arabic"}};
    for (const auto& c : cases) {
        // Set before the page is loaded, with the pending events run, so the page starts out in
        // the right language and direction.
        i18n::LocaleController::instance().setLanguage(QString::fromLatin1(c.language));
        QCoreApplication::processEvents();
        QmlHarness h(c.size);
        ASSERT_TRUE(h.loadData(kDialogPage)) << h.errors().toStdString();
        QObject* dialog = h.root()->findChild<QObject*>(QStringLiteral("editDialog"));
        ASSERT_TRUE(dialog);
        // A function written in QML takes its arguments as QVariant, so the id has to be wrapped
        // for the call to match.
        QMetaObject::invokeMethod(dialog, "openFor", Q_ARG(QVariant, QStringLiteral("p")));
        h.settle(300);
        ASSERT_TRUE(dialog->property("opened").toBool()) << c.shot;
        // The column is 80 % of the screen, 280 to 560 px.
        auto* strip = h.item(QStringLiteral("iconStrip"));
        ASSERT_TRUE(strip);
        // 80 % of 1920 is 1536 and of 1280 is 1024, so at both sizes the upper limit applies and
        // the strip is 560 px wide.
        EXPECT_EQ(strip->width(), std::clamp(c.size.width() * 0.8, 280.0, 560.0)) << c.shot;
        EXPECT_TRUE(h.focusIsIn(QStringLiteral("playlistNameField"))) << h.focusedName().toStdString();
        h.snap(QString::fromLatin1(c.shot));
        // The full round of keys, mouse and saving runs at this size only; the other cases check
        // the layout and the first focus and save nothing.
        if (c.size.width() == 1920) {
            // Typing stops at 30 characters ("Playlist p" is 10).
            for (int i = 0; i < 25; ++i) h.press(Qt::Key_X);
            h.settle(50);
            auto* ctl = dialog->property("controller").value<PlaylistEditController*>();
            ASSERT_TRUE(ctl);
            // 10 characters plus 25 typed would be 35; the last five are dropped.
            EXPECT_EQ(ctl->name()->text().size(), 30);
            // Down to the swatches, right once, select: colour 1; the icons follow it.
            h.press(Qt::Key_Down);
            h.settle(50);
            ASSERT_TRUE(h.focusIsIn(QStringLiteral("colourSwatch_0"))) << h.focusedName().toStdString();
            h.press(Qt::Key_Right);
            h.press(Qt::Key_Return);
            h.settle(50);
            EXPECT_EQ(ctl->chosenColour(), 1);
            EXPECT_EQ(ctl->chosenTone(), QColor(0x1E, 0x88, 0xE5));
            // The mouse picks an icon and saves.
            h.click(h.item(QStringLiteral("iconEntry_2")));
            // The entry's name is one ahead of the icon's number: entry 2 chooses icon 1.
            EXPECT_EQ(ctl->chosenIcon(), 1);
            h.settle(100);
            h.snap(QStringLiteral("playlist_edit_1920_chosen"));
            // The signal is declared in QML and has no C++ member to point at, so it is named by
            // its signature. The spy is set before the click so as not to miss it.
            QSignalSpy done(dialog, SIGNAL(done()));
            h.click(h.item(QStringLiteral("playlistEditSave")));
            ASSERT_TRUE(waitUntil([&] { return done.count() == 1; }));
            EXPECT_FALSE(dialog->property("opened").toBool());
            EXPECT_EQ(stored(colourKey), QJsonValue(1));
            EXPECT_EQ(stored(iconKey), QJsonValue(1));
            // The 10 characters of the old name and the 20 that still fitted.
            EXPECT_EQ(storedName(), QStringLiteral("Playlist p") + QString(20, u'x'));
        }
    }
    // The language belongs to the whole process, so the Arabic of the last case must not reach the
    // tests that follow.
    i18n::LocaleController::instance().setLanguage(QString());
}

TEST_F(PlaylistEdit, TheSelectorsEditButtonOpensTheDialogAndEscapeKeepsEverything) {
    ScopedAppContainer scope(&fx.container);
    QmlHarness h({1280, 720});
    ASSERT_TRUE(h.loadData(R"(import QtQuick
import TarvoTV
import TarvoTV.Playlists
Rectangle {
    color: "#0b0f14"
    PlaylistSelector { objectName: "selector"; x: 20; y: 20 }
})")) << h.errors().toStdString();
    h.settle(100);
    QQuickItem* selector = h.item(QStringLiteral("selector"));
    ASSERT_TRUE(selector);
    QSignalSpy asked(selector, SIGNAL(editRequested(QString)));
    QMetaObject::invokeMethod(selector, "open");
    h.settle(300);
    // The button of the first row, which is "p".
    auto* edit = h.item(QStringLiteral("playlistEdit_0"));
    ASSERT_TRUE(edit);
    h.click(edit);
    h.settle(300);
    auto* dialog = selector->findChild<QObject*>(QStringLiteral("playlistEditDialog"));
    ASSERT_TRUE(dialog);
    ASSERT_TRUE(dialog->property("opened").toBool());
    // The list closes as the dialog opens, so the two are never up together.
    EXPECT_FALSE(selector->findChild<QObject*>(QStringLiteral("playlistPopup"))->property("opened").toBool());
    ASSERT_EQ(asked.count(), 1);
    EXPECT_EQ(asked.at(0).at(0).toString(), QStringLiteral("p"));
    auto* ctl = dialog->property("controller").value<PlaylistEditController*>();
    ASSERT_TRUE(ctl);
    EXPECT_EQ(ctl->name()->text(), QStringLiteral("Playlist p"));

    QSignalSpy done(dialog, SIGNAL(done()));
    // Taken once the dialog is open, so only the choice and the Escape that follow are measured.
    const int writes = fx.prefs->writeRequests();
    ctl->setChosenColour(4);
    h.press(Qt::Key_Escape);
    h.settle(300);
    EXPECT_FALSE(dialog->property("opened").toBool());
    // The dialog reports done when it is cancelled as well, so the signal alone does not mean that
    // anything was saved; the unchanged write count shows that it was not.
    EXPECT_EQ(done.count(), 1);
    EXPECT_EQ(fx.prefs->writeRequests(), writes);
    EXPECT_EQ(styleChanges, 0);
}
