/*
 * Turns a machine id or machine GUID into a SHA-256 hex string. get() answers from the cache or
 * goes through readFrom(), which hands each file's text to fromMachineId(). Both converters
 * normalise case and surrounding blanks before hashing, so spelling variants of one id give one
 * hash, and each adds its own prefix, which keeps the two kinds apart.
 */
#include "data/device/HardwareId.h"

#include <QCryptographicHash>
#include <QFile>
#include <QMutex>
#include <QRegularExpression>

namespace tarvo {

namespace {

QMutex g_hardwareMutex;
QString g_hardwareCache;

QString sha256Hex(const QString& text) {
    return QString::fromLatin1(QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Sha256).toHex());
}

} // namespace

std::optional<QString> HardwareId::fromMachineId(const QString& text) {
    static const QRegularExpression shape(QStringLiteral("^[0-9a-f]{32}$"));
    const QString id = text.trimmed().toLower();
    if (!shape.match(id).hasMatch()) return std::nullopt;
    return sha256Hex(QStringLiteral("tarvotv-linux:") + id);
}

std::optional<QString> HardwareId::fromMachineGuid(const QString& text) {
    static const QRegularExpression shape(
        QStringLiteral("^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$"));
    QString guid = text.trimmed();
    if (guid.startsWith(QLatin1Char('{'))) guid.remove(0, 1);
    if (guid.endsWith(QLatin1Char('}'))) guid.chop(1);
    guid = guid.toLower();
    if (!shape.match(guid).hasMatch()) return std::nullopt;
    return sha256Hex(QStringLiteral("tarvotv-win:") + guid);
}

std::optional<QString> HardwareId::readFrom(const QStringList& files) {
    for (const QString& path : files) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) continue;
        // A machine id is one short line; anything longer is not one. A file that holds none (an
        // image not yet booted leaves /etc/machine-id empty) leaves the next one to try.
        if (std::optional<QString> id = fromMachineId(QString::fromLatin1(file.read(256)))) return id;
    }
    return std::nullopt;
}

std::optional<QString> HardwareId::get() {
    {
        // The mutex covers the cache only, not the file reading, so two early callers may both
        // read the files. An empty cache string means nothing is cached yet; a failed reading is
        // not stored.
        QMutexLocker lock(&g_hardwareMutex);
        if (!g_hardwareCache.isEmpty()) return g_hardwareCache;
    }
    std::optional<QString> read = readFrom(kMachineIdFiles);
    if (read) {
        QMutexLocker lock(&g_hardwareMutex);
        g_hardwareCache = *read;
    }
    return read;
}

} // namespace tarvo
