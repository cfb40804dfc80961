#include "core/SecureStorage.h"

#include "core/AwaitThrowing.h"
#include "support/Async.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

using namespace tarvo;
using namespace tarvo::test;

namespace {

// A backend whose calls wait until the test opens their gate, and can be told to fail.
class GatedBackend final : public SecureBackend {
public:
    QStringList started;
    OneShot gate;
    int failNext{0};

    GatedBackend() { gate.set(); }

    QCoro::Task<std::optional<QString>> read(QString key) override {
        started << QStringLiteral("read:") + key;
        co_await gate;
        check();
        co_return m_inner.values().contains(key) ? std::optional<QString>(m_inner.values().value(key)) : std::nullopt;
    }
    QCoro::Task<> write(QString key, QString value) override {
        started << QStringLiteral("write:") + key;
        co_await gate;
        check();
        QCoro::Task<> w = m_inner.write(key, value);
        co_await std::move(w);
    }
    QCoro::Task<> remove(QString key) override {
        started << QStringLiteral("remove:") + key;
        co_await gate;
        check();
        QCoro::Task<> r = m_inner.remove(key);
        co_await std::move(r);
    }
    QCoro::Task<QMap<QString, QString>> readAll() override {
        started << QStringLiteral("readAll");
        co_await gate;
        check();
        co_return m_inner.values();
    }
    QCoro::Task<> deleteAll() override {
        started << QStringLiteral("deleteAll");
        co_await gate;
        check();
        QCoro::Task<> d = m_inner.deleteAll();
        co_await std::move(d);
    }

private:
    void check() {
        if (failNext > 0) {
            --failNext;
            throw SecureStoreError("keyring locked");
        }
    }
    MemorySecureBackend m_inner;
};

TEST(SerialSecureStorage, ReadAfterASlowWriteSeesTheWrite) {
    auto backend = std::make_shared<GatedBackend>();
    backend->gate = OneShot(); // closed
    SerialSecureStorage store(backend);
    auto write = store.write(QStringLiteral("playlist_secret_1"), QStringLiteral("{\"username\":\"u\"}"));
    auto read = store.read(QStringLiteral("playlist_secret_1"));
    QCoreApplication::processEvents();
    // The read has not even started while the write is out.
    EXPECT_EQ(backend->started, QStringList{QStringLiteral("write:playlist_secret_1")});
    backend->gate.set();
    EXPECT_EQ(awaitThrowing(std::move(read)), std::optional<QString>(QStringLiteral("{\"username\":\"u\"}")));
    EXPECT_TRUE(write.isReady());
}

TEST(SerialSecureStorage, AFailureGoesToItsCallerOnlyAndTheQueueGoesOn) {
    auto backend = std::make_shared<GatedBackend>();
    backend->failNext = 1;
    SerialSecureStorage store(backend);
    auto failing = store.write(QStringLiteral("k"), QStringLiteral("v1"));
    auto next = store.write(QStringLiteral("k"), QStringLiteral("v2"));
    EXPECT_THROW(awaitThrowing(std::move(failing)), SecureStoreError);
    EXPECT_NO_THROW(awaitThrowing(std::move(next)));
    EXPECT_EQ(awaitThrowing(store.read(QStringLiteral("k"))), std::optional<QString>(QStringLiteral("v2")));
}

TEST(SerialSecureStorage, TwoStoresShareOneQueue) {
    auto first = std::make_shared<GatedBackend>();
    auto second = std::make_shared<GatedBackend>();
    first->gate = OneShot();
    SerialSecureStorage a(first);
    SerialSecureStorage b(second);
    auto pending = a.write(QStringLiteral("x"), QStringLiteral("1"));
    auto waiting = b.read(QStringLiteral("y"));
    QCoreApplication::processEvents();
    EXPECT_TRUE(second->started.isEmpty()) << "ran beside a pending call of another store";
    first->gate.set();
    EXPECT_EQ(awaitThrowing(std::move(waiting)), std::nullopt);
    EXPECT_EQ(second->started, QStringList{QStringLiteral("read:y")});
}

TEST(SerialSecureStorage, AllFiveOperationsOnMemory) {
    SerialSecureStorage store(std::make_shared<MemorySecureBackend>());
    EXPECT_EQ(awaitThrowing(store.read(QStringLiteral("never"))), std::nullopt);
    awaitThrowing(store.write(QStringLiteral("a"), QStringLiteral("1")));
    awaitThrowing(store.write(QStringLiteral("b"), QStringLiteral("2")));
    awaitThrowing(store.remove(QStringLiteral("a")));
    EXPECT_EQ(awaitThrowing(store.readAll()), (QMap<QString, QString>{{QStringLiteral("b"), QStringLiteral("2")}}));
    // Reading everything leaves everything in place.
    EXPECT_EQ(awaitThrowing(store.read(QStringLiteral("b"))), std::optional<QString>(QStringLiteral("2")));
    awaitThrowing(store.deleteAll());
    EXPECT_TRUE(awaitThrowing(store.readAll()).isEmpty());
    EXPECT_TRUE(awaitThrowing(store.isAvailable()));
}

// Runs the keyring checks against the process's own session bus (a real Secret Service).
void exerciseKeyring() {
    SerialSecureStorage store(std::make_shared<KeychainSecureBackend>(QStringLiteral("TarvoTV-test")));
    ASSERT_TRUE(awaitThrowing(store.isAvailable()));
    awaitThrowing(store.deleteAll());
    EXPECT_EQ(awaitThrowing(store.read(QStringLiteral("tarvotv_device_id"))), std::nullopt);
    // Queued back to back: the read must see the write.
    auto w = store.write(QStringLiteral("tarvotv_device_id"), QStringLiteral("A1B2C3D4E5F6"));
    auto r = store.read(QStringLiteral("tarvotv_device_id"));
    awaitThrowing(std::move(w));
    EXPECT_EQ(awaitThrowing(std::move(r)), std::optional<QString>(QStringLiteral("A1B2C3D4E5F6")));
    awaitThrowing(store.write(QStringLiteral("playlist_secret_7"), QStringLiteral("{\"password\":\"p\"}")));
    EXPECT_EQ(awaitThrowing(store.readAll()),
              (QMap<QString, QString>{{QStringLiteral("tarvotv_device_id"), QStringLiteral("A1B2C3D4E5F6")},
                                      {QStringLiteral("playlist_secret_7"), QStringLiteral("{\"password\":\"p\"}")}}));
    awaitThrowing(store.remove(QStringLiteral("playlist_secret_7")));
    EXPECT_EQ(awaitThrowing(store.read(QStringLiteral("playlist_secret_7"))), std::nullopt);
    awaitThrowing(store.deleteAll());
    EXPECT_TRUE(awaitThrowing(store.readAll()).isEmpty());
}

TEST(KeychainSecureBackend, RoundTripsThroughARealSecretService) {
    if (qEnvironmentVariableIsSet("TARVO_KEYRING_SESSION")) {
        exerciseKeyring();
        return;
    }
    const QString runSession = QStandardPaths::findExecutable(QStringLiteral("dbus-run-session"));
    const QString daemon = QStandardPaths::findExecutable(QStringLiteral("gnome-keyring-daemon"));
    if (runSession.isEmpty() || daemon.isEmpty())
        GTEST_SKIP() << "needs dbus-run-session and gnome-keyring-daemon (packages dbus, gnome-keyring)";

    // This same test again, inside a private session bus with an unlocked keyring of its own.
    QTemporaryDir home;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), home.path());
    env.insert(QStringLiteral("XDG_DATA_HOME"), home.path() + QStringLiteral("/data"));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), home.path());
    env.insert(QStringLiteral("TARVO_KEYRING_SESSION"), QStringLiteral("1"));
    QProcess child;
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    const QString self = QCoreApplication::applicationFilePath();
    child.start(runSession,
                {QStringLiteral("--"), QStringLiteral("sh"), QStringLiteral("-c"),
                 QStringLiteral("printf test | \"$1\" --unlock --components=secrets >/dev/null && exec \"$2\" "
                                "--gtest_filter=KeychainSecureBackend.RoundTripsThroughARealSecretService"),
                 QStringLiteral("sh"), daemon, self});
    ASSERT_TRUE(child.waitForFinished(60000));
    const QByteArray out = child.readAll();
    if (out.contains("NoBackendAvailable") || out.contains("org.freedesktop.secrets was not provided"))
        GTEST_SKIP() << "no Secret Service came up headless here:\n" << out.constData();
    EXPECT_EQ(child.exitCode(), 0) << out.constData();
    EXPECT_TRUE(out.contains("[  PASSED  ] 1 test")) << out.constData();
}

TEST(KeychainSecureBackend, WithoutAKeyringTheStoreIsUnavailable) {
    // A session bus whose keyring is neither set up nor unlocked.
    const QString runSession = QStandardPaths::findExecutable(QStringLiteral("dbus-run-session"));
    if (qEnvironmentVariableIsSet("TARVO_NO_KEYRING_SESSION")) {
        SerialSecureStorage store(std::make_shared<KeychainSecureBackend>(QStringLiteral("TarvoTV-test")));
        EXPECT_FALSE(awaitThrowing(store.isAvailable()));
        // The keyring's own error reaches the caller; nothing falls back to a plain file.
        EXPECT_THROW(awaitThrowing(store.write(QStringLiteral("k"), QStringLiteral("secret-value"))), SecureStoreError);
        return;
    }
    if (runSession.isEmpty()) GTEST_SKIP() << "needs dbus-run-session (package dbus)";
    QTemporaryDir home;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), home.path());
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.path() + QStringLiteral("/config"));
    env.insert(QStringLiteral("XDG_DATA_HOME"), home.path() + QStringLiteral("/data"));
    env.insert(QStringLiteral("TARVO_NO_KEYRING_SESSION"), QStringLiteral("1"));
    QProcess child;
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(runSession,
                {QStringLiteral("--"), QCoreApplication::applicationFilePath(),
                 QStringLiteral("--gtest_filter=KeychainSecureBackend.WithoutAKeyringTheStoreIsUnavailable")});
    ASSERT_TRUE(child.waitForFinished(60000));
    const QByteArray out = child.readAll();
    EXPECT_EQ(child.exitCode(), 0) << out.constData();
    EXPECT_TRUE(out.contains("[  PASSED  ] 1 test")) << out.constData();
    // Nothing of the secret reached a file in the child's home.
    QProcess grep;
    grep.start(QStringLiteral("grep"),
               {QStringLiteral("-r"), QStringLiteral("-l"), QStringLiteral("secret-value"), home.path()});
    ASSERT_TRUE(grep.waitForFinished(10000));
    EXPECT_TRUE(grep.readAllStandardOutput().isEmpty());
}

} // namespace
