/*
 * Checks the facts the program keeps about its device: the fixed desktop values, the stored device
 * name and beta flag, and the machine id read from the Windows registry or from a file. Stored
 * values run against an in-memory Preferences that the fixture installs as the global instance
 * before loading. The registry path is tested in three layers: parsing captured text, building the
 * command with a canned runner, and running real processes. Coroutines are driven to their end by
 * awaitThrowing, so the tests read as plain sequential code.
 */
#include "core/DeviceFacts.h"

#include "core/AwaitThrowing.h"
#include "core/Preferences.h"
#include "support/Async.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>

using namespace tarvo;
using namespace tarvo::test;

namespace {

TEST(DeviceTier, DesktopFactsAfterInit) {
    awaitThrowing(DeviceTier::init());
    awaitThrowing(DeviceTier::init()); // later calls change nothing
    EXPECT_TRUE(DeviceTier::recorded());
    EXPECT_EQ(DeviceTier::make(), QStringLiteral("Windows"));
    EXPECT_EQ(DeviceTier::model(), QStringLiteral("PC"));
    // The memory size is reported as 0 here, and isLowRam must not take that for a small amount.
    EXPECT_EQ(DeviceTier::ramMb(), 0);
    EXPECT_FALSE(DeviceTier::isTv());
    EXPECT_FALSE(DeviceTier::isLowRam());
    EXPECT_FALSE(DeviceTier::holdsFewerImages());
    EXPECT_EQ(DeviceTier::vodBufferMb(), 160);
    EXPECT_EQ(ApiConfig::kTarvonetPlatform, QStringLiteral("windows"));
}

class StoredFacts : public ::testing::Test {
protected:
    // The order matters: the instance must be in place before the loads, which then replace
    // whatever values an earlier test left in the static holders.
    void SetUp() override {
        Preferences::setInstance(m_prefs.get());
        awaitThrowing(MyDeviceName::load());
        awaitThrowing(BetaFlag::load());
    }
    // Runs before m_prefs is destroyed, so the global pointer never outlasts the object it points
    // to.
    void TearDown() override { Preferences::setInstance(nullptr); }
    std::unique_ptr<Preferences> m_prefs{Preferences::inMemory()};
};

// Follows one name through trimming, ignored calls and an explicit clear, counting notifications
// and write requests along the way.
TEST_F(StoredFacts, DeviceNameIsTrimmedAndEmptyOnlyWhenAllowed) {
    int told = 0;
    auto c = QObject::connect(MyDeviceName::listenable(), &MyDeviceName::valueChanged, [&] { ++told; });
    awaitThrowing(MyDeviceName::set(QStringLiteral("  Living room  ")));
    EXPECT_EQ(MyDeviceName::listenable()->value(), QStringLiteral("Living room"));
    EXPECT_EQ(m_prefs->stringValue(QStringLiteral("my_device_name")), QStringLiteral("Living room"));

    // Taken after the first write, so the three calls below must leave the count exactly here.
    const int writes = m_prefs->writeRequests();
    awaitThrowing(MyDeviceName::set(QStringLiteral("Living room"))); // same name: nothing
    awaitThrowing(MyDeviceName::set(QStringLiteral("   ")));         // empty, not allowed: nothing
    awaitThrowing(MyDeviceName::set(std::nullopt));
    EXPECT_EQ(m_prefs->writeRequests(), writes);
    EXPECT_EQ(MyDeviceName::listenable()->value(), QStringLiteral("Living room"));

    awaitThrowing(MyDeviceName::set(QString(), /*allowEmpty=*/true));
    EXPECT_EQ(MyDeviceName::listenable()->value(), QString());
    // Clearing stores an empty string; the key is not removed, which would give an empty optional
    // instead.
    EXPECT_EQ(m_prefs->value(QStringLiteral("my_device_name")), std::optional<QJsonValue>(QString()));
    // One notification for "Living room" and one for the clear; the three ignored calls send none.
    EXPECT_EQ(told, 2);
    // The lambda refers to the local told, so the connection must not outlive this test.
    QObject::disconnect(c);
}

TEST_F(StoredFacts, LoadReadsWhatWasStoredElseDefaults) {
    // Written straight to the store, so the holders learn of the values only through the loads
    // below.
    m_prefs->setValue(QStringLiteral("my_device_name"), QStringLiteral("Den"));
    m_prefs->setValue(QStringLiteral("beta_features"), true);
    awaitThrowing(MyDeviceName::load());
    awaitThrowing(BetaFlag::load());
    EXPECT_EQ(MyDeviceName::listenable()->value(), QStringLiteral("Den"));
    EXPECT_TRUE(BetaFlag::enabled());

    m_prefs->setValue(QStringLiteral("beta_features"), QStringLiteral("true")); // wrong type: default
    m_prefs->remove(QStringLiteral("my_device_name"));
    awaitThrowing(MyDeviceName::load());
    awaitThrowing(BetaFlag::load());
    EXPECT_EQ(MyDeviceName::listenable()->value(), QString());
    EXPECT_FALSE(BetaFlag::enabled());
}

TEST_F(StoredFacts, OnlyJsonTrueSwitchesBetaOn) {
    struct Case {
        const char* json;
        bool on;
    };
    for (const Case c :
         {Case{"true", true}, Case{"\"true\"", false}, Case{"1", false}, Case{"null", false}, Case{"false", false}}) {
        // The bare value is wrapped in an array because QJsonDocument has an array or object at
        // its top level; at(0) takes it out again.
        const QJsonValue v = QJsonDocument::fromJson(QByteArray("[") + c.json + "]").array().at(0);
        EXPECT_EQ(BetaFlag::fromServiceValue(v), c.on) << c.json;
    }
    awaitThrowing(BetaFlag::set(true));
    EXPECT_TRUE(BetaFlag::enabled());
    EXPECT_EQ(m_prefs->value(QStringLiteral("beta_features")), std::optional<QJsonValue>(true));
    // The count is taken after the first write, so a repeated true must not raise it.
    const int writes = m_prefs->writeRequests();
    awaitThrowing(BetaFlag::set(true)); // unchanged: not written again
    EXPECT_EQ(m_prefs->writeRequests(), writes);
    awaitThrowing(BetaFlag::set(false));
    EXPECT_FALSE(BetaFlag::enabled());
}

// guid is empty for output that holds no usable value.
struct RegCase {
    const char* name;
    const char* output;
    std::optional<QString> guid;
};

void PrintTo(const RegCase& c, std::ostream* os) { *os << c.name; }

class RegQuery : public ::testing::TestWithParam<RegCase> {};

TEST_P(RegQuery, ParsesTheValueLine) {
    EXPECT_EQ(WindowsRegistry::parseQueryOutput(QString::fromUtf8(GetParam().output)), GetParam().guid);
}

// The same text is written out inside the captured outputs below, so a change here has to be made
// there too.
const QString kGuid = QStringLiteral("4c4c4544-0042-3510-8052-b4c04f384d32");

// The accepted rows show that name and type match in any letter case, that tabs or spaces may
// separate the fields, and that trailing blanks are dropped. A REG_DWORD, a blank value or an
// error message gives nothing.
INSTANTIATE_TEST_SUITE_P(
    Captured, RegQuery,
    ::testing::Values(
        RegCase{"RegSzCrlf",
                "\r\nHKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Cryptography\r\n"
                "    MachineGuid    REG_SZ    4c4c4544-0042-3510-8052-b4c04f384d32\r\n\r\n",
                kGuid},
        RegCase{"ExpandSzCrlf",
                "\r\nHKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Cryptography\r\n"
                "    MachineGuid    REG_EXPAND_SZ    4c4c4544-0042-3510-8052-b4c04f384d32\r\n\r\n",
                kGuid},
        RegCase{"OtherCaseAndTabs", "\n\tmachineguid\treg_sz\t4c4c4544-0042-3510-8052-b4c04f384d32  \n", kGuid},
        RegCase{"LineFeedsOnly",
                "HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Cryptography\n"
                "    MachineGuid    REG_SZ    4c4c4544-0042-3510-8052-b4c04f384d32\n",
                kGuid},
        RegCase{"NoValueLine", "\r\nHKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Cryptography\r\n\r\n", std::nullopt},
        RegCase{"OtherType", "    MachineGuid    REG_DWORD    0x1\r\n", std::nullopt},
        RegCase{"EmptyValue", "    MachineGuid    REG_SZ    \r\n", std::nullopt},
        RegCase{"Error", "ERROR: The system was unable to find the specified registry key or value.\r\n",
                std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

// Plays reg.exe with a captured answer.
class CannedRunner final : public CommandRunner {
public:
    // Tests change single fields between calls to play a different outcome.
    CommandResult result;
    QString program;
    QStringList arguments;
    qint64 limitMs{0};
    // Finishes without suspending and keeps only the latest call's arguments, copied so that they
    // can be checked after the caller's own are gone.
    QCoro::Task<CommandResult> run(const QString& p, const QStringList& a, qint64 limit) override {
        program = p;
        arguments = a;
        limitMs = limit;
        co_return result;
    }
};

TEST(WindowsRegistry, RunsRegQueryAndFailsSoftly) {
    CannedRunner runner;
    runner.result = {true, false, 0,
                     "\r\nHKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Cryptography\r\n"
                     "    MachineGuid    REG_EXPAND_SZ    4c4c4544-0042-3510-8052-b4c04f384d32\r\n"};
    EXPECT_EQ(awaitThrowing(WindowsRegistry::readString(runner)), std::optional<QString>(kGuid));
    // The /reg:64 switch makes reg.exe read the 64-bit view of the registry, whatever the bitness
    // of the caller.
    EXPECT_EQ(runner.arguments,
              (QStringList{QStringLiteral("query"), QStringLiteral("HKLM\\SOFTWARE\\Microsoft\\Cryptography"),
                           QStringLiteral("/v"), QStringLiteral("MachineGuid"), QStringLiteral("/reg:64")}));
    EXPECT_EQ(runner.limitMs, 5000);

    // The output still holds a valid line, so the empty result can only come from the exit code.
    runner.result.exitCode = 1;
    EXPECT_EQ(awaitThrowing(WindowsRegistry::readString(runner)), std::nullopt);
    // Put back to 0 so that the timeout alone decides the next result.
    runner.result.exitCode = 0;
    runner.result.timedOut = true;
    EXPECT_EQ(awaitThrowing(WindowsRegistry::readString(runner)), std::nullopt);
}

TEST(WindowsRegistry, ProgramComesFromSystemRootWhenItExists) {
    QTemporaryDir root;
    // On this file system the backslashes are part of a file name: the system root is a name
    // inside the temporary folder, so the "System32\\reg.exe" beside it lands there too.
    const QString systemRoot = root.filePath(QStringLiteral("Windows"));
    // Without a system root, or with one that holds no reg.exe, the bare name is returned and the
    // lookup is left to the system's search path.
    EXPECT_EQ(WindowsRegistry::program(QString()), QStringLiteral("reg"));
    EXPECT_EQ(WindowsRegistry::program(systemRoot), QStringLiteral("reg"));
    const QString exe = systemRoot + QStringLiteral("\\System32\\reg.exe");
    // Makes sure that the file created next lies inside the temporary folder and is removed with
    // it.
    ASSERT_TRUE(exe.startsWith(root.path() + QLatin1Char('/')));
    QFile f(exe);
    // Opening for writing creates an empty file, which is enough: only its existence counts.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    EXPECT_EQ(WindowsRegistry::program(systemRoot), exe);
}

// Starts real programs, so it needs sh and sleep on the machine. A non-zero exit still counts as
// started.
TEST(ProcessCommandRunner, CollectsOutputAndStopsAtTheLimit) {
    ProcessCommandRunner runner;
    const CommandResult ok = awaitThrowing(
        runner.run(QStringLiteral("sh"), {QStringLiteral("-c"), QStringLiteral("echo hi; exit 3")}, 5000));
    EXPECT_TRUE(ok.started);
    EXPECT_EQ(ok.exitCode, 3);
    EXPECT_EQ(ok.standardOutput, QByteArray("hi\n"));
    // The program would run for 10 seconds; the 200 ms limit has to end the wait.
    const CommandResult slow = awaitThrowing(runner.run(QStringLiteral("sleep"), {QStringLiteral("10")}, 200));
    EXPECT_TRUE(slow.timedOut);
    const CommandResult missing = awaitThrowing(runner.run(QStringLiteral("/nonexistent/reg.exe"), {}, 1000));
    EXPECT_FALSE(missing.started);
}

TEST(MachineIdentity, ReadsTheMachineIdFile) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("machine-id"));
    // The file does not exist yet, which gives an empty result rather than an error.
    EXPECT_EQ(readMachineIdFile(path), std::nullopt);
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("0123456789abcdef0123456789abcdef\n");
    // Closing flushes the buffered text, so the read below sees all of it. The trailing line feed
    // must not be part of the id.
    f.close();
    EXPECT_EQ(readMachineIdFile(path), std::optional<QString>(QStringLiteral("0123456789abcdef0123456789abcdef")));
}

} // namespace
