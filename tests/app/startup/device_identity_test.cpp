/*
 * Checks how a device id is validated, derived, stored and shared, and when a keyring counts as
 * reachable. Each lookup runs a DeviceIdentity over a SerialSecureStorage, which in turn calls a
 * fake backend whose counters and stored values the cases inspect. lookUpInto turns the
 * coroutine's result or exception into an Outcome, and lookUp drives it to the end for cases that
 * need no overlap. The concurrency case calls lookUpInto directly, because both lookups must be
 * pending before the held read is released.
 */
#include "DeviceIdentity.h"
#include "KeyringChoice.h"
#include "fakes/FakeSecureBackend.h"

#include "core/AsyncWait.h"
#include "support/Async.h"

#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QFile>
#include <QTemporaryDir>

using namespace tarvo;
using namespace tarvo::test;

namespace {

// Counts reads and writes; a read can be held open until the test lets it answer.
class CountingBackend final : public SecureBackend {
public:
    QMap<QString, QString> values;
    int reads{0};
    int writes{0};
    // Set this before a lookup starts: read() checks it once, on entry. Empty means reads answer
    // without waiting.
    std::optional<OneShot> holdReads;

    QCoro::Task<std::optional<QString>> read(QString key) override {
        ++reads;
        // The count goes up before the wait, so a test can see that a read has begun while it is
        // still held. The gate is copied into the coroutine's frame, so resetting holdReads cannot
        // destroy the one being awaited.
        if (holdReads) {
            OneShot gate = *holdReads;
            co_await gate;
        }
        // Looked up only after the gate opens, so a held read answers with what is stored at
        // release.
        if (!values.contains(key)) co_return std::nullopt;
        QString value = values.value(key);
        co_return value;
    }
    QCoro::Task<> write(QString key, QString value) override {
        ++writes;
        values.insert(key, value);
        co_return;
    }
    QCoro::Task<> remove(QString key) override {
        values.remove(key);
        co_return;
    }
    QCoro::Task<QMap<QString, QString>> readAll() override {
        QMap<QString, QString> copy = values;
        co_return copy;
    }
    QCoro::Task<> deleteAll() override {
        values.clear();
        co_return;
    }
};

// Runs the lookup to its end: the id, or the failure's text.
struct Outcome {
    QString id;
    std::string error;
};
// The identity is taken by value so it lives in the coroutine's frame across suspensions. The two
// pointers are not kept alive by it: their targets must outlast the coroutine. The flag is set
// after either a result or a caught exception.
QCoro::Task<> lookUpInto(app::DeviceIdentity identity, Outcome* out, bool* finished) {
    try {
        QCoro::Task<QString> task = identity.getOrCreateRawId();
        out->id = co_await std::move(task);
    } catch (const std::exception& e) {
        out->error = e.what();
    }
    *finished = true;
}
Outcome lookUp(app::DeviceIdentity identity) {
    Outcome out;
    bool finished = false;
    // Runs the event loop until the coroutine ends, so the pointers to these locals stay valid
    // throughout.
    QCoro::waitFor(lookUpInto(std::move(identity), &out, &finished));
    EXPECT_TRUE(finished);
    return out;
}

// Works the id out separately from the code under test, so a change of prefix, hash or length
// there shows up as a mismatch. Twelve hex digits are the first 6 bytes of the digest; toHex()
// gives lower case, hence toUpper().
QString expectedFromHardware(const QString& hardwareId) {
    return QString::fromLatin1(
               QCryptographicHash::hash(("tarvotv-device:" + hardwareId).toUtf8(), QCryptographicHash::Sha256)
                   .toHex()
                   .left(12))
        .toUpper();
}

} // namespace

TEST(DeviceIdRules, ValidIdsAndUuidDerivation) {
    EXPECT_TRUE(app::device_id::isValid(QStringLiteral("0123456789AB")));
    // In turn: lower case, 11 characters, 13 characters, empty, and a G that is no hex digit.
    for (const char* bad : {"0123456789ab", "0123456789A", "0123456789ABC", "", "0123456789AG"})
        EXPECT_FALSE(app::device_id::isValid(QString::fromLatin1(bad))) << bad;

    struct Case {
        const char* uuid;
        const char* id;
    };
    const Case cases[] = {
        {"1b4e28ba-2fa1-11d2-883f-0016d3cca427", "1B4E28BA2FA1"}, // dashes dropped, cut to 12
        {"{ab-cd}", "ABCD00000000"},                              // padded on the right
        {"zz-zz", "000000000000"},                                // nothing hexadecimal
    };
    for (const Case& c : cases)
        EXPECT_EQ(app::device_id::deriveFromUuid(QString::fromLatin1(c.uuid)), QString::fromLatin1(c.id)) << c.uuid;

    const QString generated = app::device_id::generate();
    EXPECT_TRUE(app::device_id::isValid(generated)) << generated.toStdString();
    // Two calls must differ, which a constant or a value fixed per process would not pass.
    EXPECT_NE(generated, app::device_id::generate());
    EXPECT_EQ(app::device_id::deriveFromHardware(QStringLiteral("abc")), expectedFromHardware(QStringLiteral("abc")));
}

TEST(DeviceIdentityTest, StoredValidIdIsKeptAndAnythingElseIsReplaced) {
    struct Case {
        std::optional<QString> stored;
        std::optional<QString> hardware;
        bool keepsStored;
    };
    const Case cases[] = {
        {QStringLiteral("ABCDEF012345"), std::nullopt, true},
        {QStringLiteral("abcdef012345"), std::nullopt, false}, // lower case is not a valid id
        {QStringLiteral("ABCDEF01234"), std::nullopt, false},  // too short
        {std::nullopt, std::nullopt, false},
        {std::nullopt, QStringLiteral("f00d"), false}, // derived from the hardware id
    };
    for (const Case& c : cases) {
        auto backend = std::make_shared<CountingBackend>();
        // Put straight into the map, not through write(), so the write count still starts at 0.
        if (c.stored) backend->values.insert(app::kDeviceIdKey, *c.stored);
        const std::optional<QString> hardware = c.hardware;
        const Outcome out = lookUp(app::DeviceIdentity(SerialSecureStorage(backend), [hardware] { return hardware; }));
        const std::string label = c.stored.value_or(QStringLiteral("(none)")).toStdString();
        ASSERT_TRUE(out.error.empty()) << out.error;
        EXPECT_TRUE(app::device_id::isValid(out.id)) << label;
        EXPECT_EQ(backend->values.value(app::kDeviceIdKey), out.id) << label;
        if (c.keepsStored) {
            EXPECT_EQ(out.id, *c.stored);
            // A valid stored id must not be written back, even unchanged.
            EXPECT_EQ(backend->writes, 0);
        } else {
            // Exactly one write, whether the old value was invalid or absent; the check above has
            // already matched the stored value to the returned id.
            EXPECT_EQ(backend->writes, 1) << label;
            if (c.hardware) {
                EXPECT_EQ(out.id, expectedFromHardware(*c.hardware));
            }
        }
    }
}

// The two callers use separate DeviceIdentity objects over the same store, so sharing cannot
// depend on one object being reused.
TEST(DeviceIdentityTest, ConcurrentCallersShareOneReadAndOneWrite) {
    auto backend = std::make_shared<CountingBackend>();
    OneShot gate;
    backend->holdReads = gate;
    const SerialSecureStorage store(backend);
    Outcome first, second;
    bool firstDone = false, secondDone = false;
    auto a = lookUpInto(app::DeviceIdentity(store), &first, &firstDone);
    auto b = lookUpInto(app::DeviceIdentity(store), &second, &secondDone);
    // The held read keeps the first lookup unfinished while the second is started, so the two
    // really overlap when the gate opens.
    ASSERT_TRUE(waitUntil([&] { return backend->reads == 1; }));
    gate.set();
    ASSERT_TRUE(waitUntil([&] { return firstDone && secondDone; }));
    EXPECT_EQ(backend->reads, 1);
    EXPECT_EQ(backend->writes, 1);
    EXPECT_TRUE(app::device_id::isValid(first.id));
    EXPECT_EQ(first.id, second.id);

    // A later call looks again and finds the stored id.
    backend->holdReads.reset();
    // The count going from 1 to 2 shows that a finished lookup is not reused for later calls,
    // while the write count stays at 1.
    EXPECT_EQ(lookUp(app::DeviceIdentity(store)).id, first.id);
    EXPECT_EQ(backend->reads, 2);
    EXPECT_EQ(backend->writes, 1);
}

TEST(DeviceIdentityTest, AStoreThatFailsFailsTheLookupAndTheNextCallTriesAgain) {
    auto backend = std::make_shared<FakeSecureBackend>();
    backend->mode = FakeSecureBackend::Mode::Missing;
    const SerialSecureStorage store(backend);
    const Outcome failed = lookUp(app::DeviceIdentity(store));
    EXPECT_EQ(failed.error, "no keyring on this desktop");
    EXPECT_TRUE(failed.id.isEmpty());
    EXPECT_TRUE(backend->values.isEmpty());

    // Same backend and same store as the failed call, so a remembered failure would show here.
    backend->mode = FakeSecureBackend::Mode::Working;
    const Outcome retried = lookUp(app::DeviceIdentity(store));
    EXPECT_TRUE(retried.error.empty()) << retried.error;
    EXPECT_EQ(backend->values.value(app::kDeviceIdKey), retried.id);
}

TEST(KeyringChoiceTest, NoSessionBusMeansNoKeyringAndCallsFailAtOnce) {
    QTemporaryDir runtime;
    ASSERT_TRUE(runtime.isValid());
    QProcessEnvironment none;
    QProcessEnvironment withAddress;
    withAddress.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QStringLiteral("unix:path=/run/user/1000/bus"));
    QProcessEnvironment runtimeWithoutBus;
    runtimeWithoutBus.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
    EXPECT_FALSE(app::keyringReachable(none));
    EXPECT_TRUE(app::keyringReachable(withAddress));
    EXPECT_FALSE(app::keyringReachable(runtimeWithoutBus));
    QFile bus(runtime.filePath(QStringLiteral("bus")));
    ASSERT_TRUE(bus.open(QIODevice::WriteOnly));
    bus.close();
    // The same environment now gives the other answer: only the file named bus was added, and a
    // plain file is enough.
    EXPECT_TRUE(app::keyringReachable(runtimeWithoutBus));

    // With no keyring the device id fails at once (no crash upload) instead of waiting.
    const Outcome out = lookUp(app::DeviceIdentity(SerialSecureStorage(std::make_shared<app::NoKeyringBackend>())));
    EXPECT_EQ(out.error, "no session bus, so no keyring can be reached");
}
