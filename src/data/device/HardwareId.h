#pragma once

// A stable id of this machine (64 lower-case hexadecimal digits) that registration sends to the
// service and the device id is derived from, so that reinstalling on the same machine keeps the
// same device id. On Linux it comes from the systemd machine id; Windows keeps a GUID in the
// registry for the same purpose.

#include <QString>
#include <QStringList>

#include <optional>

namespace tarvo {

class HardwareId {
public:
    // The files the machine id is read from, first found wins.
    static inline const QStringList kMachineIdFiles{QStringLiteral("/etc/machine-id"),
                                                    QStringLiteral("/var/lib/dbus/machine-id")};

    // The hardware id, cached once a reading succeeded; none when no machine id can be read or it
    // is malformed (the next call reads again). Never fails.
    [[nodiscard]] static std::optional<QString> get();
    // Reads the first of `files` that exists; no cache.
    [[nodiscard]] static std::optional<QString> readFrom(const QStringList& files);

    // From a systemd machine id (32 hexadecimal digits, any case, blanks around).
    [[nodiscard]] static std::optional<QString> fromMachineId(const QString& text);
    // From a Windows machine GUID (braces and upper case allowed).
    [[nodiscard]] static std::optional<QString> fromMachineGuid(const QString& text);
};

} // namespace tarvo
