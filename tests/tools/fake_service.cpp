// The whole-service fake as a program of its own, to run the app against by hand:
//   build/release/bin/tarvo_fake_service [--delay MS] [--status CODE]
// prints the address to pass as TARVO_SERVICE_URL, then one line per request (endpoint,
// operation, where the device key came, status), and serves until it is stopped. --delay holds
// every answer that long (a service that does not answer), --status answers every request with
// that status (a service that refuses).
#include "fakes/FakeTarvonetService.h"

#include <QCoreApplication>
#include <QStringList>
#include <QTimer>

#include <cstdio>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    int delayMs = 0;
    int status = 0;
    for (qsizetype i = 1; i + 1 < args.size(); ++i) {
        if (args[i] == QLatin1String("--delay")) delayMs = args[i + 1].toInt();
        if (args[i] == QLatin1String("--status")) status = args[i + 1].toInt();
    }
    tarvo::test::FakeTarvonetService service;
    for (const char* endpoint : {"register",
                                 "sync",
                                 "playlists",
                                 "playlist-secret",
                                 "playlist-status",
                                 "device-playlists",
                                 "device-link",
                                 "devices",
                                 "device-rename",
                                 "delete-device",
                                 "device-sync",
                                 "device-remove",
                                 "history",
                                 "heartbeat",
                                 "line-busy",
                                 "switch-request",
                                 "stop-recording",
                                 "recording-orders",
                                 "friends",
                                 "report-play",
                                 "top10",
                                 "epg",
                                 "logo",
                                 "cinema",
                                 "shorts",
                                 "poster",
                                 "tvmaze",
                                 "related",
                                 "title-themes",
                                 "tmdb-search"}) {
        if (delayMs > 0) service.delay(endpoint, delayMs);
        if (status > 0) service.answerAlways(endpoint, tarvo::test::FakeResponse::json("{}", status));
    }
    std::printf("TARVO_SERVICE_URL=%s\n", service.baseUrl().toUtf8().constData());
    std::fflush(stdout);
    size_t printed = 0;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        const auto log = service.log();
        for (; printed < log.size(); ++printed) {
            const auto& e = log[printed];
            std::printf("%s %s %s key=%s -> %d\n", e.verb.c_str(), e.endpoint.c_str(), e.operation.c_str(),
                        e.identityIn.c_str(), e.status);
        }
        std::fflush(stdout);
    });
    poll.start(200);
    return app.exec();
}
