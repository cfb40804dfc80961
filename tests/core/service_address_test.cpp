/*
 * Checks how the program picks the base address of its service: which texts count as an address,
 * which source wins when several are set, and that a real request goes to the result. The sources
 * are process-wide (an override, an environment variable and the address built in), so a test that
 * changes one undoes the change before it ends. A refused text yields an empty address, and the
 * choice then falls through to the built-in one.
 */
#include "core/ServiceAddress.h"

#include "core/BuildConfig.h"
#include "core/SelfUpdate.h"
#include "core/utils/Log.h"
#include "support/Async.h"
#include "support/FakeHttpServer.h"

#include <gtest/gtest.h>

#include <QStringList>

using namespace tarvo;
using namespace tarvo::test;

namespace {

// Sets TARVO_SERVICE_URL for one test and puts back what was there.
class ServiceUrlVariable {
public:
    // The old value is read in the initialiser list, which runs before the body overwrites the
    // variable.
    explicit ServiceUrlVariable(const QByteArray& value)
        : m_had(qEnvironmentVariableIsSet(kServiceUrlVariable)), m_old(qgetenv(kServiceUrlVariable)) {
        qputenv(kServiceUrlVariable, value);
    }
    ~ServiceUrlVariable() {
        // qgetenv gives an empty array for an unset variable too, so m_had decides between
        // restoring an empty value and removing the variable.
        if (m_had) qputenv(kServiceUrlVariable, m_old);
        else qunsetenv(kServiceUrlVariable);
    }
    // A copy would restore the variable a second time, perhaps after another test had set it.
    ServiceUrlVariable(const ServiceUrlVariable&) = delete;
    ServiceUrlVariable& operator=(const ServiceUrlVariable&) = delete;

private:
    bool m_had;
    QByteArray m_old;
};

// Counts as a platform the update check runs on; never starts anything.
class NoStartLauncher final : public InstallerLauncher {
public:
    void startDetached(const QString&, const QStringList&) override {}
};

// Trailing slashes go here as they do in serviceBaseUrlFrom, so both sides compare equal however
// the built-in address is written.
QString buildAddress() {
    QString url = QString::fromUtf8(build::kServiceBaseUrl);
    while (url.endsWith(u'/')) url.chop(1);
    return url;
}

} // namespace

TEST(ServiceAddressText, AcceptsHttpsAnywhereAndPlainHttpOnlyToThisMachine) {
    const struct {
        const char* text;
        const char* chosen; // "" = refused
    } cases[] = {
        {"https://api.example.net", "https://api.example.net"},
        {"  https://api.example.net:8443/// ", "https://api.example.net:8443"},
        {"https://api.example.net/base", "https://api.example.net/base"},
        {"http://127.0.0.1:8080", "http://127.0.0.1:8080"},
        {"http://localhost:9000/", "http://localhost:9000"},
        {"http://[::1]:9000", "http://[::1]:9000"},
        {"http://127.0.0.2:9000", "http://127.0.0.2:9000"},
        // The device key would cross the network in the clear.
        {"http://api.example.net", ""},
        {"http://192.168.1.10:8080", ""},
        {"ftp://api.example.net", ""},
        {"file:///tmp/service", ""},
        {"https://user:pw@api.example.net", ""},
        {"https://api.example.net/?a=1", ""},
        {"api.example.net", ""},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(serviceBaseUrlFrom(QString::fromUtf8(c.text)), QString::fromUtf8(c.chosen)) << c.text;
}

TEST(ServiceAddressChoice, TestOverrideThenVariableThenBuild) {
    {
        const ServiceUrlVariable variable("http://127.0.0.1:4567/");
        EXPECT_EQ(serviceBaseUrl(), QStringLiteral("http://127.0.0.1:4567"));
        setServiceBaseUrlOverride(QStringLiteral("http://127.0.0.1:9999"));
        EXPECT_EQ(serviceBaseUrl(), QStringLiteral("http://127.0.0.1:9999"));
        // A null string clears the override, and the variable, still set, shows through again.
        setServiceBaseUrlOverride(QString());
        EXPECT_EQ(serviceBaseUrl(), QStringLiteral("http://127.0.0.1:4567"));
    }
    EXPECT_EQ(serviceBaseUrl(), buildAddress());

    QStringList lines;
    // The sink holds a reference to the local list, so it is taken out again before the test
    // returns.
    log::setSink([&](const QString& l) { lines << l; });
    {
        const ServiceUrlVariable refused("http://service.example.net");
        EXPECT_EQ(serviceBaseUrl(), buildAddress());
        EXPECT_EQ(serviceBaseUrl(), buildAddress());
    }
    log::setSink(nullptr);
    // Said once, not on every request.
    EXPECT_EQ(lines.filter(QStringLiteral("SERVICE refused=TARVO_SERVICE_URL")).size(), 1)
        << lines.join(u'\n').toStdString();
}

// A real client of the service (the update check) goes where the variable says.
TEST(ServiceAddressChoice, ClientsAskTheAddressTheVariableNames) {
    FakeHttpServer service;
    service.route("/apks/windows/version.json", FakeResponse::json(R"({"build_number": 1})"));
    // Declared after the server, so it is destroyed first: the variable stops naming the server
    // before the server goes.
    const ServiceUrlVariable variable(QByteArray::fromStdString(service.baseUrl()));
    NoStartLauncher launcher;
    // Only a pointer is handed over, so it is cleared below while the launcher still exists.
    WindowsInstaller::setLauncher(&launcher);
    const UpdateInfo info = await(checkForUpdate(QStringLiteral("19")));
    WindowsInstaller::setLauncher(nullptr);
    // Build 1 is older than the running 19, so there is no update; the hit count is what shows
    // that this server was asked.
    EXPECT_FALSE(info.available);
    EXPECT_EQ(service.hits("/apks/windows/version.json"), 1);
}
