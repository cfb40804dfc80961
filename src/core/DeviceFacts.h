#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QJsonValue>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>
#include <optional>

namespace tarvo {

// What the device is, recorded once at start-up and read everywhere.
class DeviceTier {
public:
    static QCoro::Task<> init();
    [[nodiscard]] static bool recorded();
    [[nodiscard]] static QString make();
    [[nodiscard]] static QString model();
    // Memory in MB; 0 when not measured (the desktop build never measures it).
    [[nodiscard]] static int ramMb();
    [[nodiscard]] static bool isTv();
    [[nodiscard]] static bool isLowRam();
    // Devices that get a smaller image cache and fewer artwork retries.
    [[nodiscard]] static bool holdsFewerImages();
    // Demand buffer of the Android playback engine.
    [[nodiscard]] static int vodBufferMb();
};

// The name the user gave this device, shown to the user's other devices. Kept in the
// preferences (Preferences::instance()).
class MyDeviceName : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString value READ value NOTIFY valueChanged)
public:
    static inline const QString kPrefKey = QStringLiteral("my_device_name");

    [[nodiscard]] static MyDeviceName* listenable();

    static QCoro::Task<> load();
    [[nodiscard]] QString value() const { return m_value; }
    // The service's answers call this; an empty name is only taken with allowEmpty.
    static QCoro::Task<> set(const std::optional<QString>& name, bool allowEmpty = false);

Q_SIGNALS:
    void valueChanged(const QString& value);

private:
    MyDeviceName() = default;
    QString m_value;
};

// Beta features the service switched on for this device (kept in the preferences).
class BetaFlag : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool enabled READ isEnabled NOTIFY enabledChanged)
public:
    static inline const QString kPrefKey = QStringLiteral("beta_features");

    [[nodiscard]] static BetaFlag* listenable();
    [[nodiscard]] static bool enabled() { return listenable()->m_enabled; }
    [[nodiscard]] bool isEnabled() const { return m_enabled; }
    static QCoro::Task<> load();
    static QCoro::Task<> set(bool on);
    // The service's "beta" member: only the JSON value true switches the features on.
    [[nodiscard]] static bool fromServiceValue(const QJsonValue& value);

Q_SIGNALS:
    void enabledChanged(bool enabled);

private:
    BetaFlag() = default;
    bool m_enabled{false};
};

// Runs a program to its end (a seam so the registry read can be tested with captured output).
struct CommandResult {
    bool started{false};
    bool timedOut{false};
    int exitCode{-1};
    QByteArray standardOutput;
};

class CommandRunner {
public:
    virtual ~CommandRunner() = default;
    virtual QCoro::Task<CommandResult> run(const QString& program, const QStringList& arguments, qint64 limitMs) = 0;
};

// QProcess under the clock's time limit.
class ProcessCommandRunner final : public CommandRunner {
public:
    QCoro::Task<CommandResult> run(const QString& program, const QStringList& arguments, qint64 limitMs) override;
};

// The Windows machine GUID, read through reg.exe.
class WindowsRegistry {
public:
    // Answers nullopt on any failure; the caller then falls back to another identity.
    static QCoro::Task<std::optional<QString>> readString(CommandRunner& runner);
    // The program to run: SystemRoot's System32\reg.exe when it exists, else "reg" on the path.
    [[nodiscard]] static QString program(const QString& systemRoot);
    [[nodiscard]] static QStringList arguments();
    // The GUID in reg.exe's answer, or nullopt.
    [[nodiscard]] static std::optional<QString> parseQueryOutput(const QString& output);
};

// This machine's stable identity through the platform's own source: the registry's
// machine GUID on Windows, the systemd machine id elsewhere. nullopt when none is readable.
QCoro::Task<std::optional<QString>> readMachineIdentity();
// The machine id file's content (trimmed), nullopt when missing or empty.
[[nodiscard]] std::optional<QString> readMachineIdFile(const QString& path = QStringLiteral("/etc/machine-id"));

namespace ApiConfig {
// The platform name sent to our web service.
inline const QString kTarvonetPlatform = QStringLiteral("windows");
} // namespace ApiConfig

} // namespace tarvo
