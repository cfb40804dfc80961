/*
 * Asks the service for a version manifest, decides whether it names a newer build, and later
 * downloads, checks and starts that installer. The two halves meet in one table: a check that
 * finds an update stores its manifest under the download address, and the download refuses an
 * address that is not in the table, so the check must come first in the same process. The
 * installer is written to one staging file, compared with the manifest's size and digest, and
 * started only after that; the app closes last. The table and the g_ variables have no lock.
 */
#include "core/SelfUpdate.h"

#include "core/AsyncWait.h"
#include "core/DesktopExit.h"
#include "core/ServiceAddress.h"
#include "core/utils/Log.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QProcess>
#include <QRegularExpression>
#include <QUrl>

namespace tarvo {

namespace {

constexpr qint64 kCheckLimitMs = 8'000;
constexpr qint64 kConnectLimitMs = 20'000;
constexpr qint64 kReceiveLimitMs = 300'000;

QHash<QString, WindowsUpdateManifest>& promises() {
    static QHash<QString, WindowsUpdateManifest> map;
    return map;
}

InstallerLauncher* g_launcher = nullptr;
QPointer<QNetworkAccessManager> g_network;
std::function<void()> g_exitHook;
bool g_updating = false;

InstallerLauncher& launcher() {
    static SystemInstallerLauncher system;
    return g_launcher ? *g_launcher : system;
}

QNetworkAccessManager& updateNetwork() {
    if (g_network) return *g_network;
    // Created on first use as a child of the application object, which must exist by then and
    // deletes it on shutdown.
    static auto* nam = new QNetworkAccessManager(QCoreApplication::instance());
    return *nam;
}

QString textOf(const QJsonValue& v) {
    if (v.isString()) return v.toString();
    // Whole numbers up to 17 digits come out without a point or exponent, so integerOf can read
    // them: 42.0 gives "42". 1.5 gives "1.5", which integerOf turns into 0.
    if (v.isDouble()) return QString::number(v.toDouble(), 'g', 17);
    if (v.isBool()) return v.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    return {};
}

// 12 and "12" both count; anything else gives 0.
qint64 integerOf(const QJsonValue& v) {
    bool ok = false;
    const qint64 n = textOf(v).trimmed().toLongLong(&ok);
    return ok ? n : 0;
}

void sayUpdate(const QString& text) { log::line(u"UPDATE", text); }

} // namespace

std::optional<WindowsUpdateManifest> WindowsUpdateManifest::parse(const QJsonValue& json) {
    if (!json.isObject()) return std::nullopt;
    const QJsonObject o = json.toObject();
    WindowsUpdateManifest m;
    const qint64 code = integerOf(o.value(QStringLiteral("versionCode")));
    // Checked while still 64 bits wide: 2147483648 is refused here, where the cast below would
    // have wrapped it to a negative code.
    if (code <= 0 || code > std::numeric_limits<int>::max()) return std::nullopt;
    m.versionCode = int(code);
    m.url = textOf(o.value(QStringLiteral("url"))).trimmed();
    const QUrl url(m.url, QUrl::StrictMode);
    if (!url.isValid() || url.scheme() != QStringLiteral("https") || url.host().isEmpty()) return std::nullopt;
    static const QRegularExpression digest(QStringLiteral("^[0-9a-f]{64}$"));
    m.sha256 = textOf(o.value(QStringLiteral("sha256"))).trimmed().toLower();
    if (!digest.match(m.sha256).hasMatch()) return std::nullopt;
    // 0 stands for an unknown size; a missing, unreadable or negative one becomes 0 too and does
    // not spoil the manifest.
    m.size = std::max<qint64>(0, integerOf(o.value(QStringLiteral("size"))));
    m.versionName = o.value(QStringLiteral("versionName")).toString();
    m.notes = o.value(QStringLiteral("notes")).toString();
    return m;
}

UpdateInfo windowsUpdateInfo(const QJsonValue& json, qint64 buildNumber) {
    const auto manifest = WindowsUpdateManifest::parse(json);
    // An equal number is no update: with versionCode 120, build 119 gets an offer and build 120
    // does not.
    if (!manifest || buildNumber >= manifest->versionCode) return UpdateInfo::none();
    // From here on downloadAndRun accepts this address. The stored manifest keeps 0 for an unknown
    // size; the 120 MiB figure goes into UpdateInfo alone, since verify would reject a file for
    // not matching it.
    WindowsInstaller::remember(*manifest);
    return {true, manifest->versionName, manifest->url, manifest->notes,
            manifest->size < 1 ? UpdateInfo::kUnknownSize : manifest->size};
}

QCoro::Task<UpdateInfo> checkForUpdate(QString buildNumber) {
    bool ok = false;
    const qint64 build = buildNumber.trimmed().toLongLong(&ok);
    if (!ok || build == 0) co_return UpdateInfo::none();
    // The manifest names a Windows installer: elsewhere there is nothing it could install.
    if (!launcher().runsHere()) co_return UpdateInfo::none();
    QNetworkReply* reply = updateNetwork().get(
        QNetworkRequest(QUrl(serviceBaseUrl() + QStringLiteral("/apks/windows/version.json"))));
    QCoro::Task<bool> checking = waitForReply(reply, kCheckLimitMs);
    const bool inTime = co_await std::move(checking);
    // Deletion waits for the event loop, so the reply can still be read below, as long as no
    // co_await comes between.
    reply->deleteLater();
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (!inTime || reply->error() != QNetworkReply::NoError || status != 200) co_return UpdateInfo::none();
    QJsonParseError err{};
    const QJsonDocument doc = QJsonDocument::fromJson(reply->readAll(), &err);
    if (err.error != QJsonParseError::NoError) co_return UpdateInfo::none();
    co_return windowsUpdateInfo(doc.isObject() ? QJsonValue(doc.object()) : QJsonValue(), build);
}

bool SystemInstallerLauncher::runsHere() const {
#ifdef Q_OS_WIN
    return true;
#else
    return false;
#endif
}

void SystemInstallerLauncher::startDetached(const QString& program, const QStringList& arguments) {
#ifdef Q_OS_WIN
    if (!QProcess::startDetached(program, arguments)) throw UpdateError("the installer could not be started");
#else
    Q_UNUSED(program);
    Q_UNUSED(arguments);
    throw UpdateError("installers run on Windows only");
#endif
}

WindowsUpdateManifest WindowsInstaller::remember(const WindowsUpdateManifest& manifest) {
    promises().insert(manifest.url, manifest);
    return manifest;
}

// Hands out a copy, so a running download keeps its manifest when forgetPromises or a newer check
// changes the table.
std::optional<WindowsUpdateManifest> WindowsInstaller::promised(const QString& url) {
    const auto it = promises().constFind(url);
    if (it == promises().constEnd()) return std::nullopt;
    return *it;
}

void WindowsInstaller::forgetPromises() { promises().clear(); }
void WindowsInstaller::setLauncher(InstallerLauncher* l) { g_launcher = l; }
void WindowsInstaller::setNetwork(QNetworkAccessManager* n) { g_network = n; }
void WindowsInstaller::setExitHook(std::function<void()> hook) { g_exitHook = std::move(hook); }

QString WindowsInstaller::stagingPath() {
    const QString folder = QDir(QDir::tempPath()).filePath(QStringLiteral("TarvoTV"));
    QDir().mkpath(folder);
    return QDir(folder).filePath(QStringLiteral("TarvoTV-Setup.exe"));
}

// Goes from the cheapest test to the dearest and returns the first reason found. A size of 0 or
// less skips the length test; a missing digest can never pass.
std::optional<QString> WindowsInstaller::verify(const QString& path, qint64 size,
                                                const std::optional<QString>& sha256) {
    QFile file(path);
    const qint64 length = file.size();
    if (size > 0 && length != size) return QStringLiteral("incomplete: got %1 of %2 bytes").arg(length).arg(size);
    if (!file.open(QIODevice::ReadOnly)) return QStringLiteral("not an installer");
    // peek leaves the position at 0. With read, the digest below would miss the first two bytes
    // and not match.
    const QByteArray head = file.peek(2);
    if (length <= 1 || head != QByteArrayLiteral("MZ")) return QStringLiteral("not an installer");
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (!hash.addData(&file)) return QStringLiteral("sha256 mismatch");
    const QString actual = QString::fromLatin1(hash.result().toHex());
    if (!sha256 || actual != sha256->toLower()) return QStringLiteral("sha256 mismatch");
    return std::nullopt;
}

QCoro::Task<bool> WindowsInstaller::downloadAndRun(QString url, Progress onProgress) {
    const auto manifest = promised(url);
    // Only an address an update check vouched for (https, with a digest) is ever installed.
    if (!manifest) {
        sayUpdate(QStringLiteral("installer rejected: no valid manifest"));
        throw UpdateError("Update download rejected: no valid manifest");
    }
    if (!launcher().runsHere()) {
        sayUpdate(QStringLiteral("installer rejected: it cannot run on this platform"));
        throw UpdateError("Update download rejected: the installer cannot run on this platform");
    }
    const QString staging = stagingPath();
    // A file left by an earlier run, such as one held back for a recording, must not be taken for
    // this download.
    QFile::remove(staging);

    qint64 lastTotal = 0;
    {
        QFile out(staging);
        if (!out.open(QIODevice::WriteOnly)) throw UpdateError("cannot write " + staging.toStdString());
        QNetworkReply* reply = updateNetwork().get(QNetworkRequest(QUrl(url)));
        // Writing each piece as it arrives keeps the installer from piling up in memory. out is
        // captured by reference, which holds while this block is suspended and ends with it.
        QObject::connect(reply, &QNetworkReply::readyRead, reply, [reply, &out] { out.write(reply->readAll()); });
        QObject::connect(reply, &QNetworkReply::downloadProgress, reply,
                         [&lastTotal, onProgress](qint64 received, qint64 total) {
                             if (total > 0) lastTotal = total;
                             if (!onProgress) return;
                             if (total > 0) onProgress(double(received) / double(total));
                             else onProgress(std::nullopt);
                         });
        QCoro::Task<bool> downloading = waitForReply(reply, kConnectLimitMs, kReceiveLimitMs);
        const bool inTime = co_await std::move(downloading);
        // Takes what arrived after the last readyRead; closing then flushes it, so verify sees the
        // whole file.
        out.write(reply->readAll());
        out.close();
        reply->deleteLater();
        // The reply outlives this block until the event loop deletes it, while out does not: a
        // late signal would write into a dead object.
        QObject::disconnect(reply, nullptr, nullptr, nullptr);
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        if (!inTime || reply->error() != QNetworkReply::NoError || status != 200) {
            QFile::remove(staging);
            const QString why = !inTime ? QStringLiteral("download timed out")
                                : reply->error() != QNetworkReply::NoError
                                    ? reply->errorString()
                                    : QStringLiteral("download failed with status %1").arg(status);
            throw UpdateError(why.toStdString());
        }
    }

    // The manifest's size wins over the total the server reported. With neither it is 0, and
    // verify skips the length test.
    const qint64 expectedSize = manifest->size >= 1 ? manifest->size : lastTotal;
    if (const auto reason = verify(staging, expectedSize, manifest->sha256)) {
        QFile::remove(staging);
        sayUpdate(QStringLiteral("installer rejected: ") + *reason);
        throw UpdateError(("Update download rejected: " + *reason).toStdString());
    }

    QCoro::Task<bool> asking = DesktopExit::askFirst();
    if (co_await std::move(asking)) {
        try {
            launcher().startDetached(staging, kSilentArguments);
        } catch (...) {
            // The app stays open after a failed start, so the confirmation is cleared before the
            // error reaches the caller.
            DesktopExit::clearConfirmedAhead();
            throw;
        }
        sayUpdate(QStringLiteral("installer started — closing for it"));
        if (g_exitHook) g_exitHook();
        else exitApp();
    } else {
        sayUpdate(QStringLiteral("held — the viewer is keeping a recording going"));
    }
    co_return true;
}

QCoro::Task<bool> ApkInstaller::downloadAndInstall(QString url, WindowsInstaller::Progress onProgress) {
    if (g_updating) throw UpdateError("An update is already in progress");
    // No co_await lies between the test and this line, so two calls on one thread cannot both get
    // through.
    g_updating = true;
    struct Release {
        // Runs on return and on a throw alike; otherwise one failed download would block later
        // ones until a restart.
        ~Release() { g_updating = false; }
    } release;
    QCoro::Task<bool> running = WindowsInstaller::downloadAndRun(std::move(url), std::move(onProgress));
    co_return co_await std::move(running);
}

} // namespace tarvo
