#include "core/SelfUpdate.h"

#include "core/AwaitThrowing.h"
#include "core/DesktopExit.h"
#include "core/ServiceAddress.h"
#include "core/utils/Log.h"
#include "support/Async.h"
#include "support/FakeHttpServer.h"

#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QTemporaryDir>

using namespace tarvo;
using namespace tarvo::test;

namespace {

QJsonObject manifestJson(const QString& url, const QString& sha, const QJsonValue& size = 4096,
                         const QJsonValue& code = 20) {
    QJsonObject o{{QStringLiteral("versionCode"), code},
                  {QStringLiteral("versionName"), QStringLiteral("2.0")},
                  {QStringLiteral("url"), url},
                  {QStringLiteral("notes"), QStringLiteral("Faster guide")},
                  {QStringLiteral("sha256"), sha}};
    if (!size.isUndefined()) o.insert(QStringLiteral("size"), size);
    return o;
}

const QString kSha = QString(64, QLatin1Char('a'));

struct ParseCase {
    const char* name;
    QJsonObject json;
    bool valid;
    qint64 size;
};

void PrintTo(const ParseCase& c, std::ostream* os) { *os << c.name; }

class ManifestParse : public ::testing::TestWithParam<ParseCase> {};

TEST_P(ManifestParse, AcceptsOnlyHttpsAndAFullDigest) {
    const ParseCase& c = GetParam();
    const auto m = WindowsUpdateManifest::parse(c.json);
    ASSERT_EQ(m.has_value(), c.valid);
    if (m) {
        EXPECT_EQ(m->size, c.size);
        EXPECT_EQ(m->sha256, m->sha256.toLower());
    }
}

const QString kUrl = QStringLiteral("https://cdn.example/TarvoTV-Setup.exe");

INSTANTIATE_TEST_SUITE_P(
    Cases, ManifestParse,
    ::testing::Values(
        ParseCase{"Valid", manifestJson(kUrl, kSha), true, 4096},
        ParseCase{"CodeAsText", manifestJson(kUrl, kSha, 4096, QStringLiteral("12")), true, 4096},
        ParseCase{"CodeZero", manifestJson(kUrl, kSha, 4096, 0), false, 0},
        ParseCase{"CodeNotANumber", manifestJson(kUrl, kSha, 4096, QStringLiteral("new")), false, 0},
        ParseCase{"HttpAddress", manifestJson(QStringLiteral("http://cdn.example/s.exe"), kSha), false, 0},
        ParseCase{"NoHost", manifestJson(QStringLiteral("https:///s.exe"), kSha), false, 0},
        ParseCase{"AddressTrimmed", manifestJson(QStringLiteral("  ") + kUrl + QStringLiteral(" "), kSha), true, 4096},
        ParseCase{"Digest63", manifestJson(kUrl, QString(63, QLatin1Char('a'))), false, 0},
        ParseCase{"Digest65", manifestJson(kUrl, QString(65, QLatin1Char('a'))), false, 0},
        ParseCase{"DigestNotHex", manifestJson(kUrl, QString(63, QLatin1Char('a')) + QLatin1Char('g')), false, 0},
        ParseCase{"DigestUpperCase", manifestJson(kUrl, QString(64, QLatin1Char('A'))), true, 4096},
        ParseCase{"DigestEmpty", manifestJson(kUrl, QString()), false, 0},
        ParseCase{"SizeAsText", manifestJson(kUrl, kSha, QStringLiteral("2048")), true, 2048},
        ParseCase{"SizeMissing", manifestJson(kUrl, kSha, QJsonValue(QJsonValue::Undefined)), true, 0},
        ParseCase{"SizeNegative", manifestJson(kUrl, kSha, -5), true, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ManifestParse, NotAnObjectIsNoManifest) {
    EXPECT_FALSE(WindowsUpdateManifest::parse(QJsonValue(QStringLiteral("x"))));
    QJsonObject missingDigest = manifestJson(kUrl, kSha);
    missingDigest.remove(QStringLiteral("sha256"));
    EXPECT_FALSE(WindowsUpdateManifest::parse(missingDigest));
}

TEST(UpdateDecision, OffersOnlyAHigherVersion) {
    WindowsInstaller::forgetPromises();
    EXPECT_EQ(windowsUpdateInfo(manifestJson(kUrl, kSha), 20), UpdateInfo::none());
    EXPECT_FALSE(WindowsInstaller::promised(kUrl));
    const UpdateInfo info = windowsUpdateInfo(manifestJson(kUrl, kSha), 19);
    EXPECT_EQ(info, (UpdateInfo{true, QStringLiteral("2.0"), kUrl, QStringLiteral("Faster guide"), 4096}));
    EXPECT_TRUE(WindowsInstaller::promised(kUrl));
    const UpdateInfo noSize = windowsUpdateInfo(manifestJson(kUrl, kSha, QJsonValue(QJsonValue::Undefined)), 19);
    EXPECT_EQ(noSize.size, 125'829'120);
}

// Records installer starts instead of running anything.
class RecordingLauncher final : public InstallerLauncher {
public:
    QString program;
    QStringList arguments;
    int starts{0};
    bool fail{false};
    bool runs{true};
    [[nodiscard]] bool runsHere() const override { return runs; }
    void startDetached(const QString& p, const QStringList& a) override {
        if (fail) throw UpdateError("CreateProcess failed");
        ++starts;
        program = p;
        arguments = a;
    }
};

QByteArray installerBytes(int size) {
    QByteArray b = "MZ";
    for (int i = 2; i < size; ++i) b += char(i * 31 % 251);
    return b;
}

QString sha256Of(const QByteArray& b) {
    return QString::fromLatin1(QCryptographicHash::hash(b, QCryptographicHash::Sha256).toHex());
}

// The whole update against a local HTTPS service that serves the manifest and the installer.
class SelfUpdateFlow : public ::testing::Test {
protected:
    void SetUp() override {
        // Each test process stages its installer in its own temporary folder.
        m_oldTmp = qgetenv("TMPDIR");
        qputenv("TMPDIR", m_tmp.path().toUtf8());
        QSslConfiguration conf = m_originalSsl;
        conf.addCaCertificates(QSslCertificate::fromData(m_server.certificatePem()));
        QSslConfiguration::setDefaultConfiguration(conf);
        setServiceBaseUrlOverride(QString::fromStdString(m_server.baseUrl()));
        WindowsInstaller::forgetPromises();
        WindowsInstaller::setLauncher(&m_launcher);
        WindowsInstaller::setExitHook([this] { ++m_exits; });
        DesktopExit::reset();
        DesktopExit::setBusy([](bool) -> QCoro::Task<> { co_return; });
        log::setSink([this](const QString& l) { m_log << l; });
        QFile::remove(WindowsInstaller::stagingPath());
    }
    void TearDown() override {
        QSslConfiguration::setDefaultConfiguration(m_originalSsl);
        setServiceBaseUrlOverride(QString());
        WindowsInstaller::setLauncher(nullptr);
        WindowsInstaller::setExitHook(nullptr);
        WindowsInstaller::forgetPromises();
        DesktopExit::reset();
        log::setSink(nullptr);
        QFile::remove(WindowsInstaller::stagingPath());
        qputenv("TMPDIR", m_oldTmp);
    }

    // Serves `file` and a manifest for it (digest and size as given, defaults: the file's own).
    QString publish(const QByteArray& file, std::optional<QString> sha = std::nullopt,
                    QJsonValue size = QJsonValue(QJsonValue::Undefined), int delayMs = 0) {
        const QString url = m_server.url(QStringLiteral("/files/TarvoTV-Setup.exe")).toString();
        FakeResponse body = FakeResponse::text(file.toStdString());
        body.contentType = "application/octet-stream";
        body.delayBeforeHeadersMs = delayMs;
        body.headers.emplace_back("Connection", "close");
        m_server.route("/files/TarvoTV-Setup.exe", body);
        if (size.isUndefined()) size = qint64(file.size());
        FakeResponse manifest = FakeResponse::json(
            QJsonDocument(manifestJson(url, sha.value_or(sha256Of(file)), size)).toJson().toStdString());
        manifest.headers.emplace_back("Connection", "close");
        m_server.route("/apks/windows/version.json", manifest);
        return url;
    }

    QTemporaryDir m_tmp;
    QByteArray m_oldTmp;
    QSslConfiguration m_originalSsl{QSslConfiguration::defaultConfiguration()};
    FakeHttpServer m_server{FakeHttpServer::Options{.https = true}};
    RecordingLauncher m_launcher;
    int m_exits{0};
    QStringList m_log;
};

TEST_F(SelfUpdateFlow, ChecksDownloadsVerifiesStartsAndCloses) {
    const QByteArray file = installerBytes(64 * 1024);
    publish(file);
    const UpdateInfo info = awaitThrowing(checkForUpdate(QStringLiteral("19")));
    ASSERT_TRUE(info.available);
    EXPECT_EQ(info.size, file.size());

    std::vector<std::optional<double>> progress;
    const bool ok = awaitThrowing(
        WindowsInstaller::downloadAndRun(info.url, [&](std::optional<double> f) { progress.push_back(f); }));
    EXPECT_TRUE(ok);
    EXPECT_EQ(m_launcher.starts, 1);
    EXPECT_EQ(m_launcher.program, WindowsInstaller::stagingPath());
    EXPECT_TRUE(m_launcher.program.startsWith(m_tmp.path() + QStringLiteral("/TarvoTV/")));
    EXPECT_EQ(m_launcher.arguments, (QStringList{QStringLiteral("/VERYSILENT"), QStringLiteral("/SUPPRESSMSGBOXES"),
                                                 QStringLiteral("/NORESTART")}));
    EXPECT_EQ(m_exits, 1);
    EXPECT_TRUE(m_log.contains(QStringLiteral("UPDATE installer started — closing for it")));
    ASSERT_FALSE(progress.empty());
    EXPECT_EQ(progress.back(), std::optional<double>(1.0));
    QFile staged(WindowsInstaller::stagingPath());
    ASSERT_TRUE(staged.open(QIODevice::ReadOnly));
    EXPECT_EQ(staged.readAll(), file);
}

TEST_F(SelfUpdateFlow, WithoutSizeTheServersLengthIsTheMeasure) {
    const QByteArray file = installerBytes(10'000);
    publish(file, std::nullopt, 0);
    const UpdateInfo info = awaitThrowing(checkForUpdate(QStringLiteral("19")));
    ASSERT_TRUE(info.available);
    EXPECT_EQ(info.size, UpdateInfo::kUnknownSize);
    EXPECT_TRUE(awaitThrowing(WindowsInstaller::downloadAndRun(info.url)));
    EXPECT_EQ(m_launcher.starts, 1);
}

struct RejectCase {
    const char* name;
    QByteArray file;
    std::optional<QString> sha; // nullopt: the file's own
    qint64 size;                // -1: the file's own
    QString message;
};

void PrintTo(const RejectCase& c, std::ostream* os) { *os << c.name; }

class SelfUpdateReject : public SelfUpdateFlow, public ::testing::WithParamInterface<RejectCase> {};

TEST_P(SelfUpdateReject, RejectedFileIsDeletedAndNeverStarted) {
    const RejectCase& c = GetParam();
    publish(c.file, c.sha, c.size < 0 ? QJsonValue(qint64(c.file.size())) : QJsonValue(c.size));
    const UpdateInfo info = awaitThrowing(checkForUpdate(QStringLiteral("1")));
    ASSERT_TRUE(info.available);
    try {
        awaitThrowing(WindowsInstaller::downloadAndRun(info.url));
        FAIL() << "accepted";
    } catch (const UpdateError& e) {
        EXPECT_EQ(QString::fromUtf8(e.what()), c.message);
    }
    EXPECT_EQ(m_launcher.starts, 0);
    EXPECT_EQ(m_exits, 0);
    EXPECT_FALSE(QFile::exists(WindowsInstaller::stagingPath()));
    EXPECT_TRUE(m_log.contains(QStringLiteral("UPDATE installer rejected: ") +
                               c.message.mid(QStringLiteral("Update download rejected: ").size())));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SelfUpdateReject,
    ::testing::Values(RejectCase{"NotMZ", QByteArray(4096, 'x'), std::nullopt, -1,
                                 QStringLiteral("Update download rejected: not an installer")},
                      RejectCase{"WrongDigest", installerBytes(4096), QString(64, QLatin1Char('0')), -1,
                                 QStringLiteral("Update download rejected: sha256 mismatch")},
                      RejectCase{"ShortFile", installerBytes(4000), std::nullopt, 4096,
                                 QStringLiteral("Update download rejected: incomplete: got 4000 of 4096 bytes")},
                      RejectCase{"OneByte", QByteArray("M"), std::nullopt, -1,
                                 QStringLiteral("Update download rejected: not an installer")}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SelfUpdateFlow, AddressNoCheckVouchedForIsNeverFetched) {
    const QString url = publish(installerBytes(4096));
    try {
        awaitThrowing(WindowsInstaller::downloadAndRun(url));
        FAIL() << "accepted";
    } catch (const UpdateError& e) {
        EXPECT_STREQ(e.what(), "Update download rejected: no valid manifest");
    }
    EXPECT_EQ(m_server.hits("/files/TarvoTV-Setup.exe"), 0);
    EXPECT_EQ(m_launcher.starts, 0);
}

TEST_F(SelfUpdateFlow, HeldWhileTheViewerKeepsARecording) {
    publish(installerBytes(4096));
    int asked = 0;
    DesktopExit::setConfirm([&asked]() -> QCoro::Task<bool> {
        ++asked;
        co_return false;
    });
    const UpdateInfo info = awaitThrowing(checkForUpdate(QStringLiteral("1")));
    EXPECT_TRUE(awaitThrowing(WindowsInstaller::downloadAndRun(info.url)));
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(m_launcher.starts, 0);
    EXPECT_EQ(m_exits, 0);
    EXPECT_TRUE(QFile::exists(WindowsInstaller::stagingPath()));
    EXPECT_TRUE(m_log.contains(QStringLiteral("UPDATE held — the viewer is keeping a recording going")));
}

TEST_F(SelfUpdateFlow, FailedStartForgetsTheYesAndPassesTheError) {
    publish(installerBytes(4096));
    int asked = 0;
    DesktopExit::setConfirm([&asked]() -> QCoro::Task<bool> {
        ++asked;
        co_return true;
    });
    m_launcher.fail = true;
    const UpdateInfo info = awaitThrowing(checkForUpdate(QStringLiteral("1")));
    EXPECT_THROW(awaitThrowing(WindowsInstaller::downloadAndRun(info.url)), UpdateError);
    EXPECT_EQ(m_exits, 0);
    // The user's yes was for the installer; a later close asks again.
    EXPECT_EQ(awaitThrowing(DesktopExit::handleExitRequest()), ExitAnswer::Exit);
    EXPECT_EQ(asked, 2);
}

TEST_F(SelfUpdateFlow, OneUpdateAtATime) {
    publish(installerBytes(4096), std::nullopt, QJsonValue(QJsonValue::Undefined), 300);
    const UpdateInfo info = awaitThrowing(checkForUpdate(QStringLiteral("1")));
    auto first = ApkInstaller::downloadAndInstall(info.url);
    try {
        awaitThrowing(ApkInstaller::downloadAndInstall(info.url));
        FAIL() << "second update ran";
    } catch (const UpdateError& e) {
        EXPECT_STREQ(e.what(), "An update is already in progress");
    }
    EXPECT_TRUE(awaitThrowing(std::move(first)));
    // Released after a failure too.
    EXPECT_THROW(awaitThrowing(ApkInstaller::downloadAndInstall(QStringLiteral("https://unknown.example/x.exe"))),
                 UpdateError);
    EXPECT_TRUE(awaitThrowing(ApkInstaller::downloadAndInstall(info.url)));
    EXPECT_EQ(m_launcher.starts, 2);
}

TEST_F(SelfUpdateFlow, InstallerThatCannotRunHereIsNeitherOfferedNorDownloaded) {
    const QByteArray file = installerBytes(4096);
    const QString url = publish(file);
    m_launcher.runs = false;
    SystemInstallerLauncher system;
    std::vector<std::pair<const char*, InstallerLauncher*>> launchers{{"cannot run", &m_launcher}};
    if (!system.runsHere()) launchers.emplace_back("this platform's own", nullptr);
    for (const auto& [name, launcher] : launchers) {
        SCOPED_TRACE(name);
        WindowsInstaller::setLauncher(launcher);
        m_server.resetCounts();
        EXPECT_EQ(awaitThrowing(checkForUpdate(QStringLiteral("19"))), UpdateInfo::none());
        EXPECT_EQ(m_server.hits("/apks/windows/version.json"), 0);

        // Even an address a check once vouched for is not fetched.
        WindowsInstaller::remember(*WindowsUpdateManifest::parse(manifestJson(url, sha256Of(file), file.size())));
        EXPECT_THROW(awaitThrowing(ApkInstaller::downloadAndInstall(url)), UpdateError);
        EXPECT_EQ(m_server.hits("/files/TarvoTV-Setup.exe"), 0);
        EXPECT_FALSE(QFile::exists(WindowsInstaller::stagingPath()));
    }
    EXPECT_EQ(m_launcher.starts, 0);
    EXPECT_EQ(m_exits, 0);
}

struct CheckCase {
    const char* name;
    const char* build;
    int status;
    const char* body;
    bool expectRequest;
};

void PrintTo(const CheckCase& c, std::ostream* os) { *os << c.name; }

class UpdateCheck : public SelfUpdateFlow, public ::testing::WithParamInterface<CheckCase> {};

TEST_P(UpdateCheck, FailuresOfferNothing) {
    const CheckCase& c = GetParam();
    FakeResponse r = FakeResponse::json(c.body, c.status);
    r.headers.emplace_back("Connection", "close");
    m_server.route("/apks/windows/version.json", r);
    EXPECT_EQ(awaitThrowing(checkForUpdate(QString::fromUtf8(c.build))), UpdateInfo::none());
    EXPECT_EQ(m_server.hits("/apks/windows/version.json"), c.expectRequest ? 1 : 0);
}

const std::string kGoodManifest = QJsonDocument(manifestJson(kUrl, kSha)).toJson(QJsonDocument::Compact).toStdString();

INSTANTIATE_TEST_SUITE_P(Cases, UpdateCheck,
                         ::testing::Values(CheckCase{"BuildZero", "0", 200, kGoodManifest.c_str(), false},
                                           CheckCase{"BuildUnparsable", "dev", 200, kGoodManifest.c_str(), false},
                                           CheckCase{"BuildMissing", "", 200, kGoodManifest.c_str(), false},
                                           CheckCase{"ServerError", "1", 500, kGoodManifest.c_str(), true},
                                           CheckCase{"BadJson", "1", 200, "{not json", true},
                                           CheckCase{"SameVersion", "20", 200, kGoodManifest.c_str(), true}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
