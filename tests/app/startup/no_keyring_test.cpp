// A desktop where no keyring answers: a playlist can still be added, its login lives in memory for
// this run only (nothing reaches any store), the user is told so, and at the next start the
// playlist asks for its login again through the edit screen before it loads. Driven through the
// root gate's real screens over the real repositories, against a loopback panel.
#include "RootGateModel.h"
#include "StartupTask.h"
#include "fakes/FakeSecureBackend.h"

#include "core/Preferences.h"
#include "core/SecureStorage.h"
#include "data/repositories/PlaylistRepository.h"
#include "fakes/FakeXtreamPanel.h"
#include "features/onboarding/AddPlaylistController.h"
#include "features/onboarding/LoginKeptNotice.h"
#include "state/app/AppCells.h"
#include "state/app/RepositoryCells.h"
#include "state/app/UiContext.h"
#include "state/prefs/PrefHolders.h"
#include "support/Async.h"
#include "support/FakeClock.h"
#include "support/QmlHarness.h"

#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QTemporaryDir>

using namespace tarvo;
using namespace tarvo::test;
using View = app::RootGateModel::View;

namespace {

// One start of the program: its own state container over a database in `dir`, the keyring
// missing, and the root gate on screen.
struct Start {
    // The container's end only starts the database's close, and its worker thread must be gone
    // before the process's statics are: the last thing a start does (after its screens are gone)
    // is to wait for the close.
    struct CloseWait {
        std::weak_ptr<db::AppDatabase> opened;
        ~CloseWait() {
            QDeadlineTimer closing(10'000);
            while (!opened.expired() && !closing.hasExpired())
                QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        }
    } closeWait;
    std::unique_ptr<Preferences> prefs = Preferences::inMemory();
    std::shared_ptr<FakeSecureBackend> keyring = std::make_shared<FakeSecureBackend>();
    std::unique_ptr<state::Container> container = std::make_unique<state::Container>();
    std::optional<ui::ScopedAppContainer> scope;
    QmlHarness h;

    explicit Start(const QString& dbPath) {
        keyring->mode = FakeSecureBackend::Mode::Missing;
        SerialSecureStorage::setDefaultBackend(keyring);
        Preferences::setInstance(prefs.get());
        container->overrideValue(state::preferencesProvider, prefs.get());
        container->overrideWith(state::appDatabaseProvider, [this, dbPath](state::Ref& ref) {
            auto database = state::openAppDatabase(ref, {dbPath});
            closeWait.opened = database;
            return database;
        });
        container->overrideValue(app::secureStorageProvider, SerialSecureStorage(keyring));
        scope.emplace(container.get());
    }
    ~Start() {
        scope.reset();
        container.reset();
        SerialSecureStorage::setDefaultBackend(nullptr);
        Preferences::setInstance(nullptr);
    }
    bool show() {
        return h.loadData("import QtQuick\nimport TarvoTV.App\nRootGate { width: 1280; height: 720; focus: true }");
    }
    app::RootGateModel* gate() const { return h.object<app::RootGateModel>(QStringLiteral("rootGateModel")); }
    bool reaches(View v) {
        return waitUntil([&] { return gate() && gate()->view() == v; }, 20000);
    }
    ui::AddPlaylistController* form() const {
        return h.object<ui::AddPlaylistController>(QStringLiteral("addPlaylistController"));
    }
    QString notice() const {
        QQuickItem* box = h.item(QStringLiteral("loginKeptNotice"));
        return box && box->isVisible() ? gate()->loginNotice() : QString();
    }
    db::AppDatabase& database() { return *container->read(state::appDatabaseProvider); }
};

} // namespace

TEST(NoKeyring, APlaylistIsAddedItsLoginKeptForThisRunAndAskedForAgainNextTime) {
    FakeXtreamPanel panel;
    panel.setCredentials("viewer", "pass word");
    QTemporaryDir dir;
    const QString dbPath = dir.filePath(QStringLiteral("tarvotv.sqlite"));
    QString id;
    {
        Start first(dbPath);
        ASSERT_TRUE(first.show()) << first.h.errors().toStdString();
        ASSERT_TRUE(first.reaches(View::Onboarding));
        ASSERT_TRUE(waitUntil([&] { return first.form() != nullptr; }));
        auto* form = first.form();
        form->name()->setText(QStringLiteral("Home"));
        form->server()->setText(panel.base());
        form->username()->setText(QStringLiteral("viewer"));
        form->password()->setText(QStringLiteral("pass word"));
        ASSERT_TRUE(form->submit());
        ASSERT_TRUE(first.reaches(View::Scaffold))
            << first.form() << " " << (first.form() ? first.form()->errorText().toStdString() : "");
        ASSERT_TRUE(waitUntil([&] { return !first.notice().isEmpty(); }));
        EXPECT_TRUE(first.notice().contains(QStringLiteral("no keyring"))) << first.notice().toStdString();
        EXPECT_TRUE(first.notice().contains(QStringLiteral("“Home”"))) << first.notice().toStdString();
        EXPECT_TRUE(first.notice().contains(QStringLiteral("ask you for it again"))) << first.notice().toStdString();
        first.h.shot(QStringLiteral("no_keyring_saved"));

        const auto rows = await(first.database().allPlaylists());
        ASSERT_EQ(rows.size(), 1u);
        id = rows[0].id;
        EXPECT_TRUE(PlaylistRepository::loginKeptForThisRunOnly(id));
        // This run has the login; nothing of it reached a store or the database file.
        const auto creds = await(first.container->read(state::playlistRepositoryProvider)->getCreds(id));
        ASSERT_TRUE(creds);
        EXPECT_EQ(creds->password, QStringLiteral("pass word"));
        EXPECT_TRUE(first.keyring->values.isEmpty());
        EXPECT_FALSE(rows[0].username.has_value());
        EXPECT_FALSE(rows[0].password.has_value());

        // A click puts the note away (it goes by itself too, see below).
        first.h.click(first.h.item(QStringLiteral("loginKeptNotice")));
        EXPECT_TRUE(waitUntil([&] { return first.notice().isEmpty(); }, 2000));
    }
    // Nothing on disk holds the password.
    QDirIterator files(dir.path(), QDir::Files);
    while (files.hasNext()) {
        QFile f(files.next());
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_FALSE(f.readAll().contains("pass word")) << f.fileName().toStdString();
    }

    // The next start: the run that held the login is gone. A request the first run sent just
    // before it closed may still reach the panel: count from when the panel has gone quiet.
    int account = panel.hits("account");
    for (int quiet = 0; quiet < 5;) {
        QElapsedTimer pause;
        pause.start();
        while (pause.elapsed() < 100) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        const int now = panel.hits("account");
        quiet = now == account ? quiet + 1 : 0;
        account = now;
    }
    {
        PlaylistRepository::forgetLoginsOfThisRun();
        Start next(dbPath);
        ASSERT_TRUE(next.show()) << next.h.errors().toStdString();
        ASSERT_TRUE(next.reaches(View::LoginNeeded)) << int(next.gate() ? next.gate()->view() : View::Splash);
        EXPECT_EQ(next.gate()->loginPlaylistId(), id);
        EXPECT_TRUE(next.gate()->loginPrompt().contains(QStringLiteral("“Home”")));
        EXPECT_TRUE(next.gate()->loginPrompt().contains(QStringLiteral("no keyring")));
        EXPECT_NE(next.h.item(QStringLiteral("loginAgain")), nullptr);
        // Asked before the playlist loads: the panel heard nothing of this start yet.
        EXPECT_EQ(panel.hits("account"), account);
        ASSERT_TRUE(waitUntil([&] { return next.form() && next.form()->server()->text() == panel.base(); }));
        EXPECT_EQ(next.form()->name()->text(), QStringLiteral("Home"));
        EXPECT_TRUE(next.form()->username()->text().isEmpty());
        next.h.shot(QStringLiteral("no_keyring_asked_again"));

        next.form()->username()->setText(QStringLiteral("viewer"));
        next.form()->password()->setText(QStringLiteral("pass word"));
        ASSERT_TRUE(next.form()->submit());
        ASSERT_TRUE(next.reaches(View::Scaffold)) << (next.form() ? next.form()->errorText().toStdString() : "");
        ASSERT_TRUE(waitUntil([&] { return !next.notice().isEmpty(); }));
        EXPECT_TRUE(PlaylistRepository::loginKeptForThisRunOnly(id));
        EXPECT_TRUE(next.keyring->values.isEmpty());
    }
}

// Back on the edit screen leaves the login for later: the main scaffold, for this run.
TEST(NoKeyring, ALoginAskedForAgainCanWait) {
    QTemporaryDir dir;
    const QString dbPath = dir.filePath(QStringLiteral("tarvotv.sqlite"));
    PlaylistRepository::forgetLoginsOfThisRun();
    Start start(dbPath);
    await(start.database().upsertPlaylist(
        db::PlaylistsCompanion::insert(QStringLiteral("p1"), QStringLiteral("Old"), QStringLiteral("m3u"), 1)));
    ASSERT_TRUE(start.show()) << start.h.errors().toStdString();
    ASSERT_TRUE(start.reaches(View::LoginNeeded));
    QQuickItem* back = start.h.item(QStringLiteral("addPlaylistBack"));
    ASSERT_NE(back, nullptr);
    start.h.click(back);
    ASSERT_TRUE(start.reaches(View::Scaffold));
}

// The note stays up for its time, then goes by itself; a second save of the same name is told again.
TEST(NoKeyring, TheNoteGoesByItself) {
    ScopedFakeClock clock;
    Start start(QStringLiteral(":memory:"));
    app::RootGateModel model;
    model.attach(start.container.get());
    for (int serial = 1; serial <= 2; ++serial) {
        start.container->set(ui::loginKeptNoticeProvider, ui::LoginKeptNotice{QStringLiteral("Home"), serial});
        ASSERT_TRUE(waitUntil([&] { return !model.loginNotice().isEmpty(); }, 2000)) << serial;
        EXPECT_TRUE(model.loginNotice().contains(QStringLiteral("“Home”")));
        clock->advance(app::RootGateModel::kLoginNoticeMs - 1);
        QCoreApplication::processEvents();
        EXPECT_FALSE(model.loginNotice().isEmpty());
        clock->advance(1);
        EXPECT_TRUE(waitUntil([&] { return model.loginNotice().isEmpty(); }, 2000)) << serial;
    }
    model.attach(nullptr);
}
