// Discovery against a real Avahi daemon. mDNS is multicast, so the daemon never runs on this
// machine's own interfaces: the test runs itself again inside a network and mount namespace of
// its own (a veth pair, a private system bus, a private daemon), publishes a receiver there and
// browses for it through libavahi-client.
#include "player/cast/AvahiCastBrowser.h"
#include "player/cast/CastService.h"

#include "support/Async.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <unistd.h>

using namespace tarvo;
using namespace tarvo::cast;

namespace {

constexpr auto kInside = "TARVO_AVAHI_NAMESPACE";

// Run by unshare -n -m: everything it starts lives and dies with the namespace.
const char* const kScript = R"(set -eu
dir="$1"; shift
mount -t tmpfs tmpfs /run/dbus
mkdir -p /run/avahi-daemon && mount -t tmpfs tmpfs /run/avahi-daemon
ip link set lo up
ip link add v0 type veth peer name v1
ip addr add 10.211.7.1/24 dev v0
ip addr add 10.211.7.2/24 dev v1
ip link set v0 up
ip link set v1 up
cat >"$dir/avahi.conf" <<CONF
[server]
use-ipv4=yes
use-ipv6=no
allow-interfaces=v0,v1
enable-dbus=yes
[wide-area]
enable-wide-area=no
[publish]
publish-workstation=no
publish-hinfo=no
CONF
dbus-daemon --system --fork
avahi-daemon --no-drop-root --no-chroot --no-rlimits -f "$dir/avahi.conf" -D
for i in $(seq 1 50); do avahi-daemon --check 2>/dev/null && break; sleep 0.1; done
avahi-publish -s "Tarvo-Test-TV" _googlecast._tcp 8009 "id=abc" "md=Chromecast" "fn=Test Living Room" &
publisher=$!
sleep 1.5
set +e
"$@"
status=$?
kill $publisher 2>/dev/null
avahi-daemon --kill 2>/dev/null
kill $(cat /run/dbus/pid) 2>/dev/null
exit $status
)";

bool haveTools(QString& missing) {
    for (const char* tool : {"unshare", "ip", "dbus-daemon", "avahi-daemon", "avahi-publish", "mount"}) {
        if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty() &&
            QStandardPaths::findExecutable(QString::fromLatin1(tool), {"/usr/sbin", "/sbin"}).isEmpty()) {
            missing = QString::fromLatin1(tool);
            return false;
        }
    }
    return true;
}

} // namespace

TEST(AvahiDiscovery, FindsAReceiverPublishedOnItsOwnNetwork) {
    if (qEnvironmentVariableIsSet(kInside)) {
        // Inside the namespace: the real browser, the real 4 s browse.
        CastService service([] { return std::make_unique<AvahiCastBrowser>(); }, nullptr);
        const QList<CastReceiver> found = test::await(service.discover());
        ASSERT_EQ(found.size(), 1);
        EXPECT_EQ(found[0].instanceName, "Tarvo-Test-TV");
        EXPECT_EQ(found[0].displayName, "Test Living Room");
        EXPECT_EQ(found[0].port, 8009);
        EXPECT_TRUE(found[0].host == "10.211.7.1" || found[0].host == "10.211.7.2") << found[0].host.toStdString();
        return;
    }
    QString missing;
    if (geteuid() != 0) GTEST_SKIP() << "needs root for its own network namespace";
    if (!haveTools(missing)) GTEST_SKIP() << "needs " << missing.toStdString();

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QProcess run;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(kInside), "1");
    env.insert("PATH", env.value("PATH") + ":/usr/sbin:/sbin");
    run.setProcessEnvironment(env);
    run.setProcessChannelMode(QProcess::MergedChannels);
    run.start("unshare", {"-n", "-m", "--propagation", "private", "bash", "-c", QString::fromLatin1(kScript), "avahi",
                          dir.path(), QCoreApplication::applicationFilePath(),
                          "--gtest_filter=AvahiDiscovery.FindsAReceiverPublishedOnItsOwnNetwork"});
    ASSERT_TRUE(run.waitForFinished(60'000));
    const QString output = QString::fromUtf8(run.readAll());
    if (output.contains("unshare failed") || output.contains("Operation not permitted"))
        GTEST_SKIP() << "no network namespace here: " << output.toStdString();
    EXPECT_EQ(run.exitCode(), 0) << output.toStdString();
    EXPECT_TRUE(output.contains("[  PASSED  ] 1 test")) << output.toStdString();
}
