/*
 * Produces the installation's device id from the secure store, or derives and stores a new one.
 * The first caller publishes a lookup in g_running and runs lookUp(); callers that overlap it wait
 * for its finished signal and take the same id or exception. Once the lookup ends, g_running is
 * cleared, so a later call reads the store again.
 */
#include "data/device/DeviceRepository.h"

#include "core/utils/NextSignal.h"
#include "data/device/HardwareId.h"

#include <QCryptographicHash>
#include <QRegularExpression>
#include <QUuid>

namespace tarvo {

namespace device_id {

bool isValid(const QString& id) {
    static const QRegularExpression pattern(QStringLiteral("^[0-9A-F]{12}$"));
    return pattern.match(id).hasMatch();
}

QString deriveFromHardware(const QString& hardwareId) {
    const QByteArray digest = QCryptographicHash::hash((QStringLiteral("tarvotv-device:") + hardwareId).toUtf8(),
                                                       QCryptographicHash::Sha256);
    return QString::fromLatin1(digest.toHex().left(12)).toUpper();
}

QString deriveFromUuid(const QString& uuid) {
    static const QRegularExpression notHex(QStringLiteral("[^0-9a-fA-F]"));
    QString digits = uuid;
    // "ab-12" leaves "ab12" and is padded to "AB1200000000"; a full UUID has 32 digits, of which
    // the first 12 stay.
    digits.remove(notHex);
    if (digits.size() < 12) digits = digits.leftJustified(12, QLatin1Char('0'));
    return digits.left(12).toUpper();
}

QString generate() { return deriveFromUuid(QUuid::createUuid().toString(QUuid::WithoutBraces)); }

} // namespace device_id

namespace {
// Shared by every DeviceRepository of the process, so concurrent callers cause one read and at
// most one write.
std::shared_ptr<DeviceIdLookup> g_running;
} // namespace

DeviceRepository::DeviceRepository(SerialSecureStorage store, HardwareIdSource hardwareId)
    : m_store(std::move(store)),
      m_hardwareId(hardwareId ? std::move(hardwareId) : HardwareIdSource([] { return HardwareId::get(); })) {}

QCoro::Task<QString> DeviceRepository::getOrCreateRawId() {
    // The local shared pointer keeps the lookup alive across the wait, since its owner clears
    // g_running before emitting.
    if (std::shared_ptr<DeviceIdLookup> running = g_running) {
        if (!running->done) {
            auto finished = nextSignal(running.get(), &DeviceIdLookup::finished);
            co_await finished;
        }
        if (running->error) std::rethrow_exception(running->error);
        QString id = running->id;
        co_return id;
    }

    auto lookup = std::make_shared<DeviceIdLookup>();
    g_running = lookup;
    try {
        QCoro::Task<QString> task = lookUp();
        lookup->id = co_await std::move(task);
    } catch (...) {
        lookup->error = std::current_exception();
    }
    // The result and done are set before the signal, because waiters read them as soon as they
    // resume. g_running is released first too, so a call made from a resumed waiter starts a new
    // lookup instead of joining this one.
    lookup->done = true;
    if (g_running == lookup) g_running.reset();
    Q_EMIT lookup->finished();
    if (lookup->error) std::rethrow_exception(lookup->error);
    QString id = lookup->id;
    co_return id;
}

QCoro::Task<QString> DeviceRepository::lookUp() {
    QCoro::Task<std::optional<QString>> read = m_store.read(kDeviceIdKey);
    const std::optional<QString> stored = co_await std::move(read);
    if (stored && device_id::isValid(*stored)) {
        QString id = *stored;
        co_return id;
    }
    // Missing, or of another form (lower case, wrong length): made anew and stored first.
    const std::optional<QString> hardware = m_hardwareId ? m_hardwareId() : std::nullopt;
    // An empty hardware id counts as none and leads to a random id.
    QString id = hardware && !hardware->isEmpty() ? device_id::deriveFromHardware(*hardware) : device_id::generate();
    QCoro::Task<> write = m_store.write(kDeviceIdKey, id);
    // A failed write throws out of here, so no caller receives an id that was not stored.
    co_await std::move(write);
    co_return id;
}

} // namespace tarvo
