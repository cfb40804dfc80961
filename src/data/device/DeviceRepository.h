#pragma once

#include "core/SecureStorage.h"

#include <QCoroTask>
#include <QObject>
#include <QString>

#include <exception>
#include <functional>
#include <memory>
#include <optional>

namespace tarvo {

// The secure-store entry that keeps this installation's device id.
inline const QString kDeviceIdKey = QStringLiteral("tarvotv_device_id");

// Device ids: 12 upper-case hexadecimal digits.
namespace device_id {
[[nodiscard]] bool isValid(const QString& id);
// SHA-256 of "tarvotv-device:" + the hardware id, first 12 digits, upper-cased.
[[nodiscard]] QString deriveFromHardware(const QString& hardwareId);
// The UUID's hexadecimal digits, padded with "0" or cut to 12, upper-cased.
[[nodiscard]] QString deriveFromUuid(const QString& uuid);
// From a fresh random UUID.
[[nodiscard]] QString generate();
} // namespace device_id

// One lookup in flight; callers that arrive while it runs wait for its answer.
class DeviceIdLookup : public QObject {
    Q_OBJECT
public:
    bool done{false};
    QString id;
    std::exception_ptr error;
Q_SIGNALS:
    void finished();
};

// This installation's device id, kept in the secure store and made once when missing: from the
// machine's hardware id (HardwareId), so a reinstall on the same machine keeps it, else from a
// random UUID.
class DeviceRepository {
public:
    // The machine's stable hardware id, or none.
    using HardwareIdSource = std::function<std::optional<QString>()>;

    // Without a source, the machine's own (HardwareId::get).
    explicit DeviceRepository(SerialSecureStorage store, HardwareIdSource hardwareId = {});

    // Fails only when the secure store fails (no keyring, or one that does not answer); the
    // caller gets that failure and the next call tries again.
    QCoro::Task<QString> getOrCreateRawId();

private:
    QCoro::Task<QString> lookUp();

    SerialSecureStorage m_store;
    HardwareIdSource m_hardwareId;
};

} // namespace tarvo
