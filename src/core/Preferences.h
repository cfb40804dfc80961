#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

namespace tarvo {

// The key-value preferences store for UI and feature settings.
//
// Values are JSON values under lower_snake_case keys. The file-backed store keeps one JSON object
// in "preferences.json" in the application-support folder (QStandardPaths::AppDataLocation) and
// rewrites it atomically on every change, so a crash never leaves half a file. The in-memory store
// (tests, tools) never touches the disk.
//
// Reads never fail: an unreadable or corrupt file starts the store empty (a corrupt file is moved
// aside to "preferences.json.corrupt" rather than overwritten, so it can still be inspected). A
// failed write keeps the new value for this run and reports false; callers that treat preference
// failures as harmless simply ignore the result.
//
// Main thread only: no locking.
class Preferences : public QObject {
    Q_OBJECT
public:
    // filePath empty: in-memory store.
    explicit Preferences(QString filePath = {}, QObject* parent = nullptr);
    ~Preferences() override;

    [[nodiscard]] static std::unique_ptr<Preferences> inMemory();
    // "<app data folder>/preferences.json"; needs the application name to be set first.
    [[nodiscard]] static QString defaultFilePath();

    // The process-wide store: the installed one, else a file-backed store at defaultFilePath()
    // created on first use.
    [[nodiscard]] static Preferences& instance();
    // Installs a store for the process (tests, the composition root); nullptr restores the default.
    // The caller keeps ownership and must keep it alive while installed.
    static void setInstance(Preferences* prefs);

    [[nodiscard]] bool isInMemory() const { return m_path.isEmpty(); }
    [[nodiscard]] const QString& filePath() const { return m_path; }

    [[nodiscard]] bool contains(const QString& key) const;
    [[nodiscard]] std::optional<QJsonValue> value(const QString& key) const;
    // The text stored under key; fallback when absent or not text.
    [[nodiscard]] QString stringValue(const QString& key, const QString& fallback = {}) const;
    [[nodiscard]] QStringList keys() const;

    // Stores the value (null removes the key). Returns false when it could not be written to disk;
    // the value is kept in memory either way.
    bool setValue(const QString& key, const QJsonValue& value);
    bool remove(const QString& key);

    // How many setValue/remove calls this store has received (changing anything or not), so a
    // caller's test can tell that nothing was written.
    [[nodiscard]] int writeRequests() const { return m_writeRequests; }

Q_SIGNALS:
    void valueChanged(const QString& key);

private:
    void load();
    bool save();

    QString m_path;
    QJsonObject m_values;
    int m_writeRequests{0};
};

} // namespace tarvo
