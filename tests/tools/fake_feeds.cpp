// The free features' feeds as a program of its own, to run the app against by hand:
//   build/release/bin/tarvo_fake_feeds [--big N] [--delay MS] [--status CODE]
// prints the address to pass as TARVO_FEED_URL, then one line per request, and serves a demo
// Free Hub (a collection of N videos in Comedy, 1000 unless told) and its live cameras until it
// is stopped. --delay holds every collection page that long, --status answers them all with that
// status.
#include "fakes/FakeFeedService.h"

#include <QCoreApplication>
#include <QStringList>
#include <QTimer>

#include <cstdio>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    int big = 1000;
    int delayMs = 0;
    int status = 0;
    for (qsizetype i = 1; i + 1 < args.size(); ++i) {
        if (args[i] == QLatin1String("--big")) big = args[i + 1].toInt();
        if (args[i] == QLatin1String("--delay")) delayMs = args[i + 1].toInt();
        if (args[i] == QLatin1String("--status")) status = args[i + 1].toInt();
    }
    tarvo::test::FakeFeedService feeds;
    feeds.serveDemoHub(big);
    feeds.serveDemoCams();
    if (delayMs > 0 || status > 0)
        feeds.serve("/api/hub.php?collection", {.body = "{}", .status = status > 0 ? status : 200, .delayMs = delayMs});
    std::printf("TARVO_FEED_URL=%s\n", feeds.baseUrl().toUtf8().constData());
    std::fflush(stdout);
    size_t printed = 0;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        const auto seen = feeds.recorded();
        for (; printed < seen.size(); ++printed)
            std::printf("%s?%s\n", seen[printed].path.c_str(), seen[printed].query.c_str());
        std::fflush(stdout);
    });
    poll.start(200);
    return app.exec();
}
