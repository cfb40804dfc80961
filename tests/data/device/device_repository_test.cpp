/*
 * Checks that a device keeps the same id as long as its machine id file stays the same, and that a
 * random id held by the secure store takes over when no machine id can be read. Each simulated run
 * builds a new repository, so only the store and the file carry anything from one run to the next.
 * Swapping the store stands for a reinstall, and swapping the file stands for another machine.
 */
#include "data/device/DeviceRepository.h"
#include "data/device/HardwareId.h"

#include "fakes/FakeSecureBackend.h"
#include "support/Async.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

using namespace tarvo;
using namespace tarvo::test;
using namespace Qt::StringLiterals;

namespace {

// The repository is taken by value so that it lives in this coroutine's frame until the awaited
// task has finished. `out` must outlive the coroutine; idOfRun ensures that by blocking.
QCoro::Task<> idInto(DeviceRepository repository, QString* out) {
    QCoro::Task<QString> asking = repository.getOrCreateRawId();
    *out = co_await std::move(asking);
}

// One run of the program: a fresh repository over `store`, with the machine id read from `file`.
QString idOfRun(const SerialSecureStorage& store, const QString& file) {
    QString id;
    QCoro::waitFor(idInto(DeviceRepository(store, [file] { return HardwareId::readFrom({file}); }), &id));
    return id;
}

// Returns an empty path if the file can't be opened. The QFile closes on return, which flushes the
// text before anyone reads the path.
QString writeMachineId(const QTemporaryDir& dir, const QString& name, const QByteArray& text) {
    const QString path = dir.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return {};
    file.write(text);
    return path;
}

} // namespace

TEST(HardwareIdTest, MachineIdsAndGuidsAreNormalisedBeforeHashing) {
    const auto plain = HardwareId::fromMachineId(u"0123456789abcdef0123456789abcdef"_s);
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->size(), 64);
    EXPECT_EQ(HardwareId::fromMachineId(u" 0123456789ABCDEF0123456789ABCDEF\n"_s), plain);
    // Empty, only 16 digits, and 32 characters ending in "g", which is not a hex digit.
    for (const QString& bad : {u""_s, u"0123456789abcdef"_s, u"0123456789abcdef0123456789abcdeg"_s})
        EXPECT_EQ(HardwareId::fromMachineId(bad), std::nullopt) << bad.toStdString();

    const auto guid = HardwareId::fromMachineGuid(u"1b4e28ba-2fa1-11d2-883f-0016d3cca427"_s);
    ASSERT_TRUE(guid);
    EXPECT_EQ(HardwareId::fromMachineGuid(u" {1B4E28BA-2FA1-11D2-883F-0016D3CCA427} "_s), guid);
    // Without its dashes a GUID is refused, although fromMachineId takes the same 32 digits.
    EXPECT_EQ(HardwareId::fromMachineGuid(u"1b4e28ba2fa111d2883f0016d3cca427"_s), std::nullopt);
    EXPECT_NE(guid, HardwareId::fromMachineId(u"1b4e28ba2fa111d2883f0016d3cca427"_s)) << "each platform its own prefix";
}

TEST(DeviceRepositoryTest, TheIdFollowsTheMachineAcrossRunsAndReinstalls) {
    QTemporaryDir dir;
    const QString machineA = writeMachineId(dir, u"a"_s, "0123456789abcdef0123456789abcdef\n");
    const QString machineB = writeMachineId(dir, u"b"_s, "fedcba9876543210fedcba9876543210\n");
    const SerialSecureStorage store(std::make_shared<FakeSecureBackend>());

    const QString first = idOfRun(store, machineA);
    EXPECT_TRUE(device_id::isValid(first)) << first.toStdString();
    EXPECT_EQ(idOfRun(store, machineA), first) << "the next run";
    // A reinstall: the secure store is empty again, the machine is the same.
    EXPECT_EQ(idOfRun(SerialSecureStorage(std::make_shared<FakeSecureBackend>()), machineA), first);
    // Both stores started empty, so only the file can make the ids differ.
    EXPECT_NE(idOfRun(SerialSecureStorage(std::make_shared<FakeSecureBackend>()), machineB), first);

    // An empty first file (an image not yet booted) leaves the id to the next one.
    const QString empty = writeMachineId(dir, u"empty"_s, "\n");
    EXPECT_EQ(HardwareId::readFrom({empty, machineA}), HardwareId::readFrom({machineA}));
    EXPECT_EQ(HardwareId::readFrom({empty}), std::nullopt);

    // No machine id: a random one, kept by the store from then on.
    const SerialSecureStorage other(std::make_shared<FakeSecureBackend>());
    const QString random = idOfRun(other, dir.filePath(u"missing"_s));
    EXPECT_TRUE(device_id::isValid(random));
    EXPECT_EQ(idOfRun(other, dir.filePath(u"missing"_s)), random);
    // The same missing path with a new store gives another id, so the path plays no part in it.
    EXPECT_NE(idOfRun(SerialSecureStorage(std::make_shared<FakeSecureBackend>()), dir.filePath(u"missing"_s)), random);
}
