#pragma once

#include <QCoroTask>
#include <QJsonValue>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <stdexcept>

class QNetworkAccessManager;

namespace tarvo {

// The newest installer as our web service describes it ("/apks/windows/version.json").
struct WindowsUpdateManifest {
    int versionCode{0};
    QString versionName;
    QString url;
    QString notes;
    qint64 size{0};
    QString sha256;

    // nullopt unless the code is above 0, the address is https with a host and the digest is
    // 64 hexadecimal digits.
    [[nodiscard]] static std::optional<WindowsUpdateManifest> parse(const QJsonValue& json);
};

struct UpdateInfo {
    static constexpr qint64 kUnknownSize = 125'829'120; // 120 MiB, shown when the manifest has none
    bool available{false};
    QString versionName;
    QString url;
    QString notes;
    qint64 size{kUnknownSize};

    [[nodiscard]] static UpdateInfo none() { return {}; }
    bool operator==(const UpdateInfo&) const = default;
};

// The decision for a decoded manifest against the app's own build number.
[[nodiscard]] UpdateInfo windowsUpdateInfo(const QJsonValue& json, qint64 buildNumber);

// One update check: no update on any failure. `buildNumber` is the package's text; without a
// usable number, or where the installer cannot run, nothing is asked.
QCoro::Task<UpdateInfo> checkForUpdate(QString buildNumber);

class UpdateError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Starts the downloaded installer as a process of its own that outlives the app.
class InstallerLauncher {
public:
    virtual ~InstallerLauncher() = default;
    // Whether the installer can run on this platform at all. When it cannot, no update is
    // offered and nothing is downloaded for one.
    [[nodiscard]] virtual bool runsHere() const { return true; }
    // Throws when the process could not be started.
    virtual void startDetached(const QString& program, const QStringList& arguments) = 0;
};

// The launcher of this platform: a detached process on Windows; elsewhere there is no
// installer to run and starting fails.
class SystemInstallerLauncher final : public InstallerLauncher {
public:
    [[nodiscard]] bool runsHere() const override;
    void startDetached(const QString& program, const QStringList& arguments) override;
};

class WindowsInstaller {
public:
    // Fraction done (0..1), or nullopt while the download has reported no total size.
    using Progress = std::function<void(std::optional<double>)>;

    static inline const QStringList kSilentArguments{QStringLiteral("/VERYSILENT"), QStringLiteral("/SUPPRESSMSGBOXES"),
                                                     QStringLiteral("/NORESTART")};

    // Records the manifest an update check returned, under its address.
    static WindowsUpdateManifest remember(const WindowsUpdateManifest& manifest);
    [[nodiscard]] static std::optional<WindowsUpdateManifest> promised(const QString& url);
    static void forgetPromises();

    // Downloads, verifies and starts the installer, then closes the app. True when the file
    // was verified (started, or held because the user keeps a recording going). Throws
    // UpdateError("Update download rejected: " + reason) when verification fails or the
    // installer cannot run here (then before anything is downloaded), and the download's own
    // error when the download fails.
    static QCoro::Task<bool> downloadAndRun(QString url, Progress onProgress = {});

    // nullopt when the file passes, else the reason.
    [[nodiscard]] static std::optional<QString> verify(const QString& file, qint64 size,
                                                       const std::optional<QString>& sha256);

    [[nodiscard]] static QString stagingPath();

    // Seams (not owned; nullptr restores the default).
    static void setLauncher(InstallerLauncher* launcher);
    static void setNetwork(QNetworkAccessManager* network);
    // What closes the app once the installer runs (default: exitApp).
    static void setExitHook(std::function<void()> hook);
};

// The entry screens call; one update at a time.
class ApkInstaller {
public:
    static QCoro::Task<bool> downloadAndInstall(QString url, WindowsInstaller::Progress onProgress = {});
    [[nodiscard]] static bool canInstall() { return true; }
    [[nodiscard]] static bool makeRoom(qint64 /*bytes*/) { return false; }
    [[nodiscard]] static qint64 freeBytes() { return -1; }
    static void openInstallSettings() {}
    static void clearRunway(qint64 /*bytes*/) {}
};

} // namespace tarvo
