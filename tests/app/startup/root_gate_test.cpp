/*
 * Drives the program's start-up gate from the splash to onboarding, the main scaffold or an error
 * text, and checks what start-up does to stored logins, pins and the database on the way. Cases
 * build a Gate, prepare its database, preferences and fake keyring, then attach the model and wait
 * for a view, since start-up goes on asynchronously after attach. Failure cases then remove the
 * cause and call retry on the same model. Two tests are helper processes: the lock cases start
 * this same executable with a filter and an environment variable, and without that variable they
 * skip. The last case loads the QML gate instead of the bare model.
 */
#include "MainProfile.h"
#include "RootGateModel.h"
#include "StartupTask.h"
#include "fakes/FakeSecureBackend.h"

#include "core/Preferences.h"
#include "core/theme/TarvoPalette.h"
#include "data/repositories/PlaylistRepository.h"
#include "data/repositories/ProfileRepository.h"
#include "state/app/AppCells.h"
#include "state/app/UiContext.h"
#include "state/prefs/PrefHolders.h"
#include "support/Async.h"
#include "support/ImageChecks.h"
#include "support/QmlHarness.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QMetaObject>
#include <QProcess>
#include <QQuickItem>
#include <QTemporaryDir>

#include <SQLiteCpp/SQLiteCpp.h>
#include <sqlite3.h>

#include <iostream>

using namespace tarvo;
using namespace tarvo::test;
using View = app::RootGateModel::View;

namespace {

// Cases compare this entry as a whole string, so a start-up that rewrote it, for instance by
// trimming the spaces around the password or dropping the null field, would fail them.
const QString kLogin = QStringLiteral(R"({"username":"ann","password":" pw ","m3uUrl":null})");

// Everything one start-up needs, private to a case. Preparation belongs between construction and
// attach: the model starts its work on attach, so rows, secrets and files have to be in place by
// then.
struct Gate {
    QTemporaryDir dir;
    QString dbPath;
    // Declared before the container, which is given the raw pointer, so the preferences are
    // destroyed after it.
    std::unique_ptr<Preferences> prefs = Preferences::inMemory();
    // Shared with the storage inside the container, so a case can change the mode or read the
    // entries while the program is using them.
    std::shared_ptr<FakeSecureBackend> secrets = std::make_shared<FakeSecureBackend>();
    std::unique_ptr<state::Container> container = std::make_unique<state::Container>();
    app::RootGateModel model;

    // The hook is handed to the database opening, which calls it with the name of the step it has
    // reached; a hook that throws makes the opening fail there. With onDisk false the database is
    // in memory, which is enough unless a case needs a real file or a second process.
    explicit Gate(bool onDisk = false, db::schema::StepHook hook = {}) {
        dbPath = onDisk ? dir.filePath(QStringLiteral("tarvotv.sqlite")) : QStringLiteral(":memory:");
        Preferences::setInstance(prefs.get());
        container->overrideValue(state::preferencesProvider, prefs.get());
        // A local copy, so the closure kept by the container holds the path by value and not a
        // pointer to this Gate.
        const QString path = dbPath;
        container->overrideWith(state::appDatabaseProvider, [path, hook](state::Ref& ref) {
            return state::openAppDatabase(ref, {path, hook});
        });
        container->overrideValue(app::secureStorageProvider, SerialSecureStorage(secrets));
    }
    ~Gate() {
        // The order matters: the model lets go of the container before it is destroyed, and the
        // container goes before the global preferences pointer is cleared, while the preferences
        // object itself is still alive.
        model.attach(nullptr);
        container.reset();
        Preferences::setInstance(nullptr);
    }
    db::AppDatabase& database() { return *container->read(state::appDatabaseProvider); }
    // With a user, the login is written in plain columns of the row, the old layout that start-up
    // moves into the keyring. Without one, username and password stay unset and there is nothing
    // to move.
    void addPlaylist(const QString& id, QString user = {}, QString m3u = {}) {
        auto row = db::PlaylistsCompanion::insert(id, QStringLiteral("P ") + id, QStringLiteral("m3u"), 1);
        if (!user.isEmpty()) {
            row.username = user;
            row.password = QStringLiteral("secret");
        }
        if (!m3u.isEmpty()) row.m3uUrl = m3u;
        await(database().upsertPlaylist(row));
    }
    // Gives false when the time runs out. It is also met by a view that is already showing, so a
    // case should wait for a view that differs from the one before it.
    bool reaches(View v, int ms = 10000) {
        return waitUntil([&] { return model.view() == v; }, ms);
    }
};

} // namespace

TEST(RootGate, FirstStartShowsTheSplashThenOnboarding) {
    Gate g;
    g.model.attach(g.container.get());
    // Checked with no wait in between: attach itself has to put up the splash.
    EXPECT_EQ(g.model.view(), View::Splash);
    EXPECT_EQ(g.model.splashText(), QStringLiteral("Setting things up…"));
    ASSERT_TRUE(g.reaches(View::Onboarding));
    // The settings row exists now and the seeded profile is the current one.
    const db::AppSetting s = await(g.database().getSettings());
    EXPECT_EQ(s.currentProfileId.value_or(QString()), QStringLiteral("default"));
    EXPECT_EQ(g.prefs->value(app::kDefaultPinUnseedDoneKey).value_or(QJsonValue()).toBool(), true);
}

// A root torn down while its start-up task waits leaves that task nothing to write to: the
// settings it would have marked outlive the container here, and stay untouched.
TEST(RootGate, AStartUpTornDownMidwayWritesNothingAfterwards) {
    // Declared outside the inner block so that it is still there to be read once the Gate has been
    // destroyed.
    const std::unique_ptr<Preferences> survivor = Preferences::inMemory();
    {
        Gate g;
        // No keyring: the task's first wait is the database read of the profiles.
        g.secrets->mode = FakeSecureBackend::Mode::Missing;
        // Replaces the Gate's own preferences in the container, so the done mark of this start-up
        // would land in the survivor.
        g.container->overrideValue(state::preferencesProvider, survivor.get());
        g.model.attach(g.container.get());
        ASSERT_EQ(g.model.view(), View::Splash);
    }
    // The wait is expected to fail: the full 1.5 seconds pass without the mark appearing, which
    // gives a task that was still running the time to show itself.
    EXPECT_FALSE(waitUntil([&] { return survivor->value(app::kDefaultPinUnseedDoneKey).has_value(); }, 1500))
        << "the start-up task went on after its container was gone";
}

// Each step changes one thing and expects the other view, so no wait can be met by the view left
// from the step before. Demo mode leads to the scaffold with no playlist stored, and switching it
// off falls back to onboarding.
TEST(RootGate, FollowsThePlaylistsAndDemoMode) {
    Gate g;
    g.addPlaylist(QStringLiteral("p1"));
    g.model.attach(g.container.get());
    ASSERT_TRUE(g.reaches(View::Scaffold));

    await(g.database().deletePlaylist(QStringLiteral("p1")));
    ASSERT_TRUE(g.reaches(View::Onboarding));
    g.container->set(state::demoModeProvider, true);
    ASSERT_TRUE(g.reaches(View::Scaffold));
    g.container->set(state::demoModeProvider, false);
    ASSERT_TRUE(g.reaches(View::Onboarding));
    g.addPlaylist(QStringLiteral("p2"));
    EXPECT_TRUE(g.reaches(View::Scaffold));
}

TEST(RootGate, AKeyringThatDoesNotAnswerStopsStartUpAndLosesNothing) {
    Gate g;
    g.secrets->values = {{QStringLiteral("playlist_secret_p1"), kLogin},
                         {QStringLiteral("device_identity"), QStringLiteral("abc")}};
    // A copy of the whole map, so the later comparison notices a lost, changed or added entry,
    // whichever key it has.
    const auto before = g.secrets->values;
    g.secrets->mode = FakeSecureBackend::Mode::NotAnswering;
    g.addPlaylist(QStringLiteral("p1"));
    g.model.attach(g.container.get());
    ASSERT_TRUE(g.reaches(View::Error));
    EXPECT_TRUE(g.model.errorMessage().startsWith(QStringLiteral("Could not start TarvoTV.\n")))
        << g.model.errorMessage().toStdString();
    EXPECT_TRUE(g.model.errorMessage().contains(QStringLiteral("keyring")));
    EXPECT_EQ(g.secrets->values, before);
    EXPECT_EQ(g.secrets->wipes, 0);
    EXPECT_EQ(g.secrets->removals, 0);

    // Unlocked: Retry goes through the splash to the normal start.
    g.secrets->mode = FakeSecureBackend::Mode::Working;
    g.model.retry();
    // Retry shows the splash before it returns. Later cases rely on this when they wait for a
    // second error: the first one is already gone from the view.
    EXPECT_EQ(g.model.view(), View::Splash);
    ASSERT_TRUE(g.reaches(View::Scaffold));
    EXPECT_EQ(g.secrets->values.value(QStringLiteral("playlist_secret_p1")), kLogin);
    EXPECT_EQ(g.secrets->values.value(QStringLiteral("device_identity")), QStringLiteral("abc"));
}

TEST(RootGate, OnlyEntriesThatDoNotDecodeAreRemoved) {
    Gate g;
    // Two of the three values are not JSON, but only the one under a playlist key may go; the
    // device identity is plain text and has to stay. No playlist row exists here, so the good
    // login also shows that an entry without a row is kept.
    g.secrets->values = {{QStringLiteral("playlist_secret_bad"), QStringLiteral("{not json")},
                         {QStringLiteral("playlist_secret_ok"), kLogin},
                         {QStringLiteral("device_identity"), QStringLiteral("plain text")}};
    g.model.attach(g.container.get());
    ASSERT_TRUE(g.reaches(View::Onboarding));
    EXPECT_FALSE(g.secrets->values.contains(QStringLiteral("playlist_secret_bad")));
    EXPECT_EQ(g.secrets->values.value(QStringLiteral("playlist_secret_ok")), kLogin);
    EXPECT_EQ(g.secrets->values.value(QStringLiteral("device_identity")), QStringLiteral("plain text"));
    EXPECT_EQ(g.secrets->wipes, 0);
}

TEST(RootGate, OldLoginsMoveIntoTheStoreAndStayPutWithoutOne) {
    {
        Gate g;
        g.addPlaylist(QStringLiteral("p1"), QStringLiteral("ann"), QStringLiteral("http://h/get.php"));
        g.model.attach(g.container.get());
        ASSERT_TRUE(g.reaches(View::Scaffold));
        const auto row = await(g.database().playlistById(QStringLiteral("p1")));
        ASSERT_TRUE(row);
        // The move has two halves: the column is emptied and the login can be read back under the
        // playlist's key. Checking just one would miss a login that was lost or one left in both
        // places.
        EXPECT_FALSE(row->username.has_value());
        const auto creds = XtreamCreds::fromJson(
            g.secrets->values.value(PlaylistRepository::secretKey(QStringLiteral("p1"))));
        ASSERT_TRUE(creds);
        EXPECT_EQ(creds->username, QStringLiteral("ann"));
    }
    {
        // No keyring at all on this desktop: the app starts and the login is not thrown away.
        Gate g;
        // Missing differs from NotAnswering in the earlier case: a keyring that does not answer
        // stops start-up with an error, while a desktop without one starts and keeps the login in
        // its row.
        g.secrets->mode = FakeSecureBackend::Mode::Missing;
        g.addPlaylist(QStringLiteral("p1"), QStringLiteral("ann"), QStringLiteral("http://h/get.php"));
        g.model.attach(g.container.get());
        ASSERT_TRUE(g.reaches(View::Scaffold));
        const auto row = await(g.database().playlistById(QStringLiteral("p1")));
        ASSERT_TRUE(row);
        EXPECT_EQ(row->username.value_or(QString()), QStringLiteral("ann"));
    }
}

// The done mark decides. Without it, the pin 8529, equal to the default, is cleared at start; with
// it, the same pin counts as the user's own and stays. So the expected "has a pin" is simply
// alreadyDone: false gives no pin, true gives a pin.
TEST(RootGate, DefaultPinsAreClearedOnlyOnce) {
    for (const bool alreadyDone : {false, true}) {
        Gate g;
        if (alreadyDone) g.prefs->setValue(app::kDefaultPinUnseedDoneKey, true);
        ProfileRepository profiles(g.database(), [] { return QStringLiteral("8529"); });
        g.prefs->setValue(kDefaultPinPreference, QStringLiteral("8529"));
        // Set before attach, so start-up finds the pin already stored on the default profile.
        await(profiles.setPin(QStringLiteral("default"), QStringLiteral("8529")));
        g.model.attach(g.container.get());
        ASSERT_TRUE(g.reaches(View::Onboarding));
        const auto p = await(g.database().profileById(QStringLiteral("default")));
        ASSERT_TRUE(p);
        EXPECT_EQ(p->parentalPin.has_value() && !p->parentalPin->isEmpty(), alreadyDone) << alreadyDone;
    }
}

// Only a database that another program holds says "already open"; every other failure of the
// opening is shown with its own reason, and Retry tries again.
TEST(RootGate, OnlyAHeldDatabaseSaysAlreadyOpen) {
    using Fail = std::function<void()>;
    // SQLITE_IOERR_TRUNCATE is an extended code whose low byte is the plain one: 1546 & 0xff = 10,
    // SQLITE_IOERR. It must read as a disk error, while SQLITE_BUSY, SQLITE_LOCKED and
    // DatabaseInUseError all give the locked text. Those rows leave expected empty because their
    // message is compared whole.
    const struct {
        const char* name;
        Fail fail;            // thrown by the opening while it fails
        QByteArray fileBytes; // written as the database file first, when not empty
        const char* expected; // the message, or a part of it after "Could not start TarvoTV.\n"
        bool locked;
    } cases[] = {
        {"disk i/o", [] { throw SQLite::Exception("disk I/O error", SQLITE_IOERR); }, {}, "disk I/O error", false},
        {"truncate",
         [] { throw SQLite::Exception("disk I/O error", SQLITE_IOERR_TRUNCATE); },
         {},
         "disk I/O error",
         false},
        {"not a database", {}, QByteArray(4096, 'x'), "file is not a database", false},
        {"busy", [] { throw SQLite::Exception("database is locked", SQLITE_BUSY); }, {}, "", true},
        {"table locked", [] { throw SQLite::Exception("database table is locked", SQLITE_LOCKED); }, {}, "", true},
        {"held by a copy", [] { throw db::DatabaseInUseError("held by process 7"); }, {}, "", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Shared because the container holds its own copy of the hook; clearing the flag here
        // reaches that copy, and the next opening succeeds.
        auto failing = std::make_shared<bool>(true);
        Gate g(true, [failing, fail = c.fail](const QString& step) {
            if (*failing && fail && step == QStringLiteral("before-open")) fail();
        });
        // Written after the Gate exists, which supplies the path, and before attach opens it. The
        // file object closes at the end of this block, so the bytes are on disk by then.
        if (!c.fileBytes.isEmpty()) {
            QFile f(g.dbPath);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(c.fileBytes);
        }
        g.model.attach(g.container.get());
        ASSERT_TRUE(g.reaches(View::Error));
        const QString message = g.model.errorMessage();
        if (c.locked) {
            EXPECT_EQ(message, app::kDatabaseLockedMessage);
        } else {
            EXPECT_TRUE(message.startsWith(QStringLiteral("Could not start TarvoTV.\n"))) << message.toStdString();
            EXPECT_TRUE(message.contains(QString::fromLatin1(c.expected))) << message.toStdString();
        }
        // The bad file is still in place and the flag has no say over it, so a retry could not
        // succeed.
        if (!c.fileBytes.isEmpty()) continue;
        *failing = false;
        g.model.retry();
        EXPECT_TRUE(g.reaches(View::Onboarding)) << g.model.errorMessage().toStdString();
    }
}

TEST(RootGate, ADatabaseOfANewerVersionSaysSoAndIsLeftAlone) {
    // On disk, since the case compares the bytes of the file before and after.
    Gate g(true);
    {
        // The inner block closes this connection before the file is read, so the snapshot is taken
        // with no writer left.
        SQLite::Database raw(g.dbPath.toStdString(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
        raw.exec("CREATE TABLE future (x); PRAGMA user_version = 20;");
    }
    QFile f(g.dbPath);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray before = f.readAll();
    f.close();
    g.model.attach(g.container.get());
    ASSERT_TRUE(g.reaches(View::Error));
    EXPECT_TRUE(g.model.errorMessage().startsWith(QStringLiteral("Could not start TarvoTV.\n")));
    EXPECT_TRUE(g.model.errorMessage().contains(QStringLiteral("made by a newer version of TarvoTV")))
        << g.model.errorMessage().toStdString();
    // A second attempt has to leave the file alone too; the byte comparison below covers both.
    g.model.retry();
    ASSERT_TRUE(waitUntil([&] { return g.model.view() == View::Error; }));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), before);
}

// The rows spell out the order of choice. A default profile that is not a kid's wins even when
// newer (created 5 against 1). If it is a kid's, the oldest other adult wins: 3 before 9. With
// kids only, the default is taken although k is older, and without a default the oldest kid, 2
// before 7. An empty list gives no profile.
TEST(RootGate, MainProfileIsTheDefaultUnlessItIsAKidProfile) {
    auto p = [](const char* id, bool kid, qint64 created) {
        db::Profile r;
        r.id = QString::fromLatin1(id);
        r.isKid = kid;
        r.createdAt = created;
        return r;
    };
    const struct {
        std::vector<db::Profile> list;
        const char* expected;
    } cases[] = {
        {{}, ""},
        {{p("a", false, 1), p("default", false, 5)}, "default"},
        {{p("default", true, 1), p("b", false, 9), p("a", false, 3)}, "a"},
        {{p("default", true, 4), p("k", true, 1)}, "default"},
        {{p("k2", true, 7), p("k1", true, 2)}, "k1"},
    };
    for (const auto& c : cases) {
        const auto main = app::mainProfileOf(c.list);
        EXPECT_EQ(main ? main->id : QString(), QString::fromLatin1(c.expected));
    }
}

// A second process that holds the database file's lock until its input closes.
TEST(RootGate, LockHolder) {
    const QByteArray path = qgetenv("TARVO_HOLD_DB_LOCK");
    if (path.isEmpty()) GTEST_SKIP() << "only run as the lock-holding helper";
    SQLite::Database db(path.toStdString(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
    db.exec("CREATE TABLE IF NOT EXISTS holder(x)");
    // Takes the exclusive lock at once and keeps it, as the transaction is not committed. When the
    // process ends, SQLite rolls the insert back and only the empty table remains, which does not
    // hinder a later normal start.
    db.exec("BEGIN EXCLUSIVE");
    db.exec("INSERT INTO holder VALUES (1)");
    // The flush of std::endl is needed: output to a pipe is buffered, and the waiting case would
    // not see the word while this process blocks on its input.
    std::cout << "LOCKED" << std::endl;
    std::string line;
    std::getline(std::cin, line);
}

TEST(RootGate, ADatabaseHeldByAnotherProcessShowsTheLockedText) {
    Gate g(true);
    QProcess holder;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("TARVO_HOLD_DB_LOCK"), g.dbPath);
    holder.setProcessEnvironment(env);
    holder.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=RootGate.LockHolder")});
    ASSERT_TRUE(holder.waitForStarted());
    QByteArray out;
    ASSERT_TRUE(waitUntil(
        [&] {
            // Output is collected across polls, because the word may arrive in pieces or after the
            // test runner's own lines.
            out += holder.readAllStandardOutput();
            return out.contains("LOCKED");
        },
        10000));

    g.model.attach(g.container.get());
    // A longer limit than usual, as the lock is held inside SQLite and the opening may wait for it
    // before giving up.
    ASSERT_TRUE(g.reaches(View::Error, 30000));
    EXPECT_EQ(g.model.errorMessage(), app::kDatabaseLockedMessage);

    // Ends the helper's getline with end of input. Waiting for the process to finish then makes
    // sure the lock is released before retry.
    holder.closeWriteChannel();
    ASSERT_TRUE(holder.waitForFinished(10000));
    g.model.retry();
    EXPECT_TRUE(g.reaches(View::Onboarding, 30000)) << g.model.errorMessage().toStdString();
}

// Another copy of the program, on the profile folder named by the variable, until its input closes.
TEST(RootGate, RunningCopy) {
    const QByteArray path = qgetenv("TARVO_RUNNING_COPY_DB");
    if (path.isEmpty()) GTEST_SKIP() << "only run as the helper copy";
    // Opens the file through the program's own database class and starts no transaction itself,
    // unlike LockHolder, so the second copy has to be refused for the open database alone.
    db::AppDatabase::Options options;
    options.path = QString::fromLocal8Bit(path);
    db::AppDatabase database(options);
    // Awaited before the word is printed, so the database has really been opened and has answered
    // by the time the other process tries it.
    await(database.getSettings());
    await(database.upsertPlaylist(
        db::PlaylistsCompanion::insert(QStringLiteral("p1"), QStringLiteral("Mine"), QStringLiteral("m3u"), 1)));
    std::cout << "OPEN" << std::endl;
    std::string line;
    std::getline(std::cin, line);
}

TEST(RootGate, ASecondCopyOnTheSameProfileSaysAlreadyOpen) {
    Gate g(true);
    QProcess first;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("TARVO_RUNNING_COPY_DB"), g.dbPath);
    first.setProcessEnvironment(env);
    first.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=RootGate.RunningCopy")});
    ASSERT_TRUE(first.waitForStarted());
    QByteArray out;
    ASSERT_TRUE(waitUntil(
        [&] {
            out += first.readAllStandardOutput();
            return out.contains("OPEN");
        },
        10000))
        << out.data();

    // Told at once, not after the database's lock wait.
    g.model.attach(g.container.get());
    ASSERT_TRUE(g.reaches(View::Error, 4000)) << int(g.model.view());
    EXPECT_EQ(g.model.errorMessage(), app::kDatabaseLockedMessage);
    g.model.retry();
    // The first copy still runs, so the retry has to fail again, and just as quickly.
    ASSERT_TRUE(g.reaches(View::Error, 4000));

    // Once the first copy has ended, Retry starts normally: with the playlist that copy added.
    first.closeWriteChannel();
    ASSERT_TRUE(first.waitForFinished(10000));
    g.model.retry();
    // The scaffold, not onboarding, is the proof that the first copy's playlist was read from the
    // same file.
    EXPECT_TRUE(g.reaches(View::Scaffold, 10000)) << int(g.model.view()) << g.model.errorMessage().toStdString();
}

TEST(RootGate, PersonaliseStepWithoutAProfileShowsAPlainSplashUntilOneExists) {
    Gate g;
    // The profile list, held by the test: empty until it pushes the seeded profile.
    std::optional<state::StreamSink<std::vector<db::Profile>>> profiles;
    g.container->overrideWith(state::profilesProvider,
                              [&profiles](state::Ref&, state::StreamSink<std::vector<db::Profile>> sink) {
                                  // An empty list is a delivered value, not a list still loading.
                                  // The sink is kept so that the case can push the next list
                                  // itself.
                                  sink.push({});
                                  profiles = sink;
                              });
    // Gives the QML gate this container; g.model is not attached in this case. The harness is
    // declared after the scope, so the scene is destroyed before the scope and the container.
    ui::ScopedAppContainer scope{g.container.get()};
    QmlHarness h;
    ASSERT_TRUE(h.loadData("import QtQuick\nimport TarvoTV.App\nRootGate { width: 1280; height: 720; focus: true }"))
        << h.errors().toStdString();
    ASSERT_TRUE(waitUntil([&] { return h.item(QStringLiteral("onboardingAddPlaylist")) != nullptr; }));
    EXPECT_EQ(h.item(QStringLiteral("personaliseSplash")), nullptr);

    // The add-playlist step finished while the list holds no profile yet.
    QObject* flowModel = h.root()->findChild<QObject*>(QStringLiteral("onboardingFlowModel"));
    ASSERT_NE(flowModel, nullptr);
    // Stands in for finishing the form, so the flow moves on without a playlist being added. The
    // call gives false if the model has no such invokable method.
    ASSERT_TRUE(QMetaObject::invokeMethod(flowModel, "playlistAdded"));
    QQuickItem* splash = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (splash = h.item(QStringLiteral("personaliseSplash"))) != nullptr; }));
    EXPECT_TRUE(splash->isVisible());
    EXPECT_EQ(splash->property("text").toString(), QString());
    EXPECT_FALSE(splash->property("showProgress").toBool());
    EXPECT_GE(splash->width(), 1280.0);
    EXPECT_EQ(h.item(QStringLiteral("onboardingPersonalise")), nullptr);
    // On the picture: the page colour over the whole window but for the logo (its "TV" in the
    // accent) and the dots, and nothing below the dots (no line of text, no bar).
    const QImage shot = h.snap(QStringLiteral("personalise_waiting"));
    // Matches on the start of the class name, because the QML engine adds a generated suffix to
    // the names of component types. Gives null when no child matches, which the assertion below
    // catches.
    auto part = [&](const char* type) -> QQuickItem* {
        for (QQuickItem* i : splash->findChildren<QQuickItem*>())
            if (QLatin1String(i->metaObject()->className()).startsWith(QLatin1String(type))) return i;
        return nullptr;
    };
    QQuickItem* logo = part("TarvoLogo");
    QQuickItem* dots = part("SplashDots");
    ASSERT_TRUE(logo && dots);
    const QColor page = theme::TarvoColors::bgPrimary();
    EXPECT_TRUE(drawnInside(shot, logo, page, 500));
    EXPECT_GT(shareNear(shot, QmlHarness::sceneRect(logo), theme::TarvoColors::accent()), 0.02);
    EXPECT_TRUE(drawnInside(shot, dots, page));
    const QRectF dotsRect = QmlHarness::sceneRect(dots);
    // The strip above the logo and the one from 4 pixels below the dots to the window's bottom
    // edge. With dots ending at 400, the second starts at 404 and is 720 - 400 - 4 = 316 high. The
    // gap keeps the edge of the dots out of the check.
    const QRectF outside[] = {{0, 0, 1280, QmlHarness::sceneRect(logo).top()},
                              {0, dotsRect.bottom() + 4, 1280, 720 - dotsRect.bottom() - 4}};
    for (const QRectF& area : outside) EXPECT_TRUE(areaShows(shot, area, page, 1.0, 12));

    db::Profile seeded;
    seeded.id = QStringLiteral("default");
    seeded.name = QStringLiteral("Me");
    ASSERT_TRUE(profiles.has_value());
    // The same sink delivers the first profile, and the open scene has to react by itself: the
    // personalise step appears and the waiting splash is removed.
    profiles->push({seeded});
    EXPECT_TRUE(waitUntil([&] { return h.item(QStringLiteral("onboardingPersonalise")) != nullptr; }));
    EXPECT_TRUE(waitUntil([&] { return h.item(QStringLiteral("personaliseSplash")) == nullptr; }));
}
