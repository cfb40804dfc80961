#include "core/utils/Loopback.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkProxyFactory>
#include <QNetworkReply>
#include <QTimer>
#include <QUrl>

#include <gtest/gtest.h>

namespace {

// This machine by any loopback name, but only 127.0.0.1, localhost and ::1 for the program's own
// servers: a stream on another loopback address is opened like a provider's.
TEST(Loopback, AnyLoopbackHostIsThisMachineAndThreeNameItsOwnServers) {
    const struct {
        const char* url;
        bool thisMachine;
        bool ownServer;
    } cases[] = {
        {"http://127.0.0.1:8080/live/1.ts", true, true},
        {"http://LOCALHOST:1234/", true, true},
        {"http://[::1]:9000/file.ts", true, true},
        {"http://127.0.0.2/relay", true, false},
        {"https://provider.example/live/1.ts", false, false},
        {"http://127.example/live", false, false},
        {"http://10.0.0.1/", false, false},
        {"/home/user/recording.ts", false, false},
        {"", false, false},
    };
    for (const auto& c : cases) {
        const QString url = QString::fromLatin1(c.url);
        EXPECT_EQ(tarvo::isLoopbackHost(QUrl(url).host()), c.thisMachine) << c.url;
        EXPECT_EQ(tarvo::isOwnServerUrl(url), c.ownServer) << c.url;
    }
}

// While held (the test process holds one, the demo another), nothing leaves this machine: every
// host outside it goes to a proxy that is not there, so the request fails at once.
TEST(Loopback, WhileLoopbackOnlyIsHeldAnOutsideHostIsRefusedAndThisMachineIsNot) {
    const tarvo::LoopbackOnly held;
    for (const char* url : {"http://127.0.0.2:8080/", "http://localhost/", "http://[::1]/"}) {
        const auto proxies = QNetworkProxyFactory::proxyForQuery(QNetworkProxyQuery(QUrl(QString::fromLatin1(url))));
        ASSERT_FALSE(proxies.isEmpty()) << url;
        EXPECT_EQ(proxies.first().type(), QNetworkProxy::NoProxy) << url;
    }
    QNetworkAccessManager network;
    QNetworkReply* reply = network.get(QNetworkRequest(QUrl(QStringLiteral("http://feeds.example/rss.xml"))));
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    QTimer::singleShot(30'000, &loop, &QEventLoop::quit);
    if (!reply->isFinished()) loop.exec();
    ASSERT_TRUE(reply->isFinished());
    // Qt names the refusal of its proxy either way.
    EXPECT_TRUE(reply->error() == QNetworkReply::ConnectionRefusedError ||
                reply->error() == QNetworkReply::ProxyConnectionRefusedError)
        << reply->errorString().toStdString();
    reply->deleteLater();
}

} // namespace
