/*
 * Keeps all settings in one JSON object in memory and mirrors it to a file. The constructor loads
 * the file once; after that reads are served from memory, and each real change rewrites the whole
 * file and then signals the key. The process-wide store is either one installed by the caller or a
 * default created on first use.
 */
#include "core/Preferences.h"

#include "core/utils/Log.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QSaveFile>
#include <QStandardPaths>

namespace tarvo {

namespace {
// Not owned, unlike g_default. Installing a store leaves an existing default alive, so
// setInstance(nullptr) brings back that same object with its values.
Preferences* g_installed = nullptr;
std::unique_ptr<Preferences> g_default;
} // namespace

Preferences::Preferences(QString filePath, QObject* parent) : QObject(parent), m_path(std::move(filePath)) {
    if (!m_path.isEmpty()) load();
}

Preferences::~Preferences() {
    // A store destroyed while installed takes itself out, so instance() falls back to the default
    // instead of a dangling pointer.
    if (g_installed == this) g_installed = nullptr;
}

std::unique_ptr<Preferences> Preferences::inMemory() { return std::make_unique<Preferences>(); }

QString Preferences::defaultFilePath() {
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QStringLiteral("/preferences.json");
}

Preferences& Preferences::instance() {
    if (g_installed) return *g_installed;
    if (!g_default) g_default = std::make_unique<Preferences>(defaultFilePath());
    return *g_default;
}

void Preferences::setInstance(Preferences* prefs) { g_installed = prefs; }

bool Preferences::contains(const QString& key) const { return m_values.contains(key); }

std::optional<QJsonValue> Preferences::value(const QString& key) const {
    const auto it = m_values.constFind(key);
    if (it == m_values.constEnd()) return std::nullopt;
    return it.value();
}

QString Preferences::stringValue(const QString& key, const QString& fallback) const {
    const auto it = m_values.constFind(key);
    if (it == m_values.constEnd() || !it.value().isString()) return fallback;
    return it.value().toString();
}

QStringList Preferences::keys() const { return m_values.keys(); }

bool Preferences::setValue(const QString& key, const QJsonValue& value) {
    // Handed over before the counter goes up, because remove counts the call itself.
    if (value.isNull() || value.isUndefined()) return remove(key);
    ++m_writeRequests;
    if (m_values.value(key) == value && m_values.contains(key)) return true;
    m_values.insert(key, value);
    const bool ok = save();
    // Sent even when the save failed, since the value in memory has changed and listeners read it
    // from there.
    Q_EMIT valueChanged(key);
    return ok;
}

bool Preferences::remove(const QString& key) {
    ++m_writeRequests;
    if (!m_values.contains(key)) return true;
    m_values.remove(key);
    const bool ok = save();
    Q_EMIT valueChanged(key);
    return ok;
}

void Preferences::load() {
    QFile file(m_path);
    if (!file.exists()) return;
    if (!file.open(QIODevice::ReadOnly)) {
        log::line(u"PREFS", {{u"load", QStringLiteral("unreadable")}, {u"error", file.errorString()}});
        return;
    }
    const QByteArray bytes = file.readAll();
    // Closed before the rename below, as Windows refuses to rename a file that is still open.
    file.close();
    QJsonParseError err{};
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &err);
    // Valid JSON is not enough: a file holding [1] parses but is no object, so it is moved aside
    // too.
    if (err.error != QJsonParseError::NoError || !doc.isObject()) {
        // Keep the damaged file for inspection instead of silently replacing it on the next save.
        const QString aside = m_path + QStringLiteral(".corrupt");
        // QFile::rename does not overwrite, so an older .corrupt file has to go first.
        QFile::remove(aside);
        QFile::rename(m_path, aside);
        log::line(u"PREFS", {{u"load", QStringLiteral("corrupt")}, {u"moved", aside}});
        return;
    }
    m_values = doc.object();
}

bool Preferences::save() {
    if (m_path.isEmpty()) return true;
    // QSaveFile does not create folders, and on a first run this one may not exist yet.
    QDir().mkpath(QFileInfo(m_path).absolutePath());
    QSaveFile file(m_path);
    if (!file.open(QIODevice::WriteOnly)) {
        log::line(u"PREFS", {{u"save", QStringLiteral("failed")}, {u"error", file.errorString()}});
        return false;
    }
    // The result of write needs no check here: QSaveFile remembers a write error and commit then
    // fails, leaving the previous file as it was.
    file.write(QJsonDocument(m_values).toJson(QJsonDocument::Compact));
    if (!file.commit()) {
        log::line(u"PREFS", {{u"save", QStringLiteral("failed")}, {u"error", file.errorString()}});
        return false;
    }
    return true;
}

} // namespace tarvo
