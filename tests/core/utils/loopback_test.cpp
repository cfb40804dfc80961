#include "core/utils/Loopback.h"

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

} // namespace
