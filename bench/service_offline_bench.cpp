// The program against a web service that answers, one that refuses every connection (nothing
// listens on its port), one that takes every connection and closes it at once (counted, to see
// that nothing asks again and again), and one that takes every connection and never answers (each
// answer held for two minutes), on a small loopback line: the warm start to the scaffold's first frame, the
// four tabs from selection to their page on screen, and a film from openPlayer to the player
// screen. Median of 3 warm starts per service. Figures, not a verdict: compare the three rows.

#include "app/AppRootFixture.h"
#include "app/scaffold/MainScaffoldState.h"
#include "app/scaffold/ScaffoldTabs.h"
#include "state/playback/OpenPlayer.h"

#include "BenchCommon.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QTcpServer>
#include <QTcpSocket>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

using namespace tarvo;
using namespace tarvo::test;
using namespace Qt::StringLiterals;

namespace {

// Runs the whole program against one service mode after another and prints a row of medians for
// each. A run first starts the program unmeasured, adds the playlist and stops it; the measured
// starts then go through the same steps: start, four tabs, player, stop. stop must take the old
// program down fully, because the next start reuses the same fixture. A failed step ends that mode
// only: main prints FAILED, goes on with the next and returns 1 at the end.
constexpr int kStarts = 3;

enum class Service { answering, refusing, dropping, silent };

const char* nameOf(Service s) {
    switch (s) {
    case Service::answering: return "answering";
    case Service::refusing: return "refusing";
    case Service::dropping: return "dropping";
    case Service::silent: return "silent";
    }
    return "";
}

// Takes a copy, so the samples keep their order. Three values give the middle one, v[1]; an even
// count gives the upper of the two in the middle, and none gives -1.
double median(std::vector<double> v) {
    if (v.empty()) return -1;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

struct Figures {
    std::vector<double> startMs;
    std::vector<double> tabsMs; // all four tabs, one after the other
    std::vector<double> playerMs;
    int serviceRequests{0};
    std::map<std::string, int> byEndpoint;
};

class OfflineRun : public AppRootFixture {
public:
    OfflineRun() : AppRootFixture(PanelCatalogue{.vodCategories = 4, .films = 2'000, .series = 200}) {
        drive.walkItemTree = true;
    }
    // A Google Test fixture cannot be created while TestBody is pure virtual. Here the class is
    // used as a plain object, with prepare and finish calling SetUp and TearDown by hand.
    void TestBody() override {}

    bool prepare(Service mode) {
        SetUp();
        // Two minutes exceed each wait in measure (60 s at most), so an answer asked for during a
        // wait cannot come in time to end it. An endpoint not listed here would get no such delay.
        if (mode == Service::silent) {
            for (const char* e : {"register", "sync", "top10", "logo", "epg", "cinema", "shorts", "poster", "crash",
                                  "tvmaze", "related", "title-themes", "tmdb-search", "heartbeat", "friends"})
                service.delay(e, 120'000);
        }
        if (mode == Service::dropping) {
            dropper.listen(QHostAddress::LocalHost, 0);
            QObject::connect(&dropper, &QTcpServer::newConnection, &dropper, [this] {
                // One newConnection signal can stand for several queued connections, so the queue
                // is emptied each time. The sockets are children of the server and would pile up
                // until it goes, hence deleteLater.
                while (QTcpSocket* s = dropper.nextPendingConnection()) {
                    ++dropped;
                    s->abort();
                    s->deleteLater();
                }
            });
            setServiceBaseUrlOverride(u"http://127.0.0.1:%1"_s.arg(dropper.serverPort()));
        }
        if (mode == Service::refusing) {
            QTcpServer closed;
            closed.listen(QHostAddress::LocalHost, 0);
            // Port 0 had the system pick a free port. It must be read before close, after which
            // serverPort returns 0.
            const quint16 port = closed.serverPort();
            closed.close();
            setServiceBaseUrlOverride(u"http://127.0.0.1:%1"_s.arg(port));
        }
        start();
        if (!window) return false;
        window->resize(1280, 720);
        addPanelPlaylist();
        settle(2'000);
        stop();
        // Requests made by the unmeasured start, and while it shut down, are left out of the
        // counts.
        service.clearLog();
        dropped = 0;
        return true;
    }

    bool fail(const char* why) {
        std::fprintf(stderr, "BENCH failed: %s\n", why);
        return false;
    }

    bool measure(Figures& f) {
        QElapsedTimer t;
        t.start();
        start();
        if (!window) return fail("no window");
        window->resize(1280, 720);
        if (!waitUntil([&] { return shown(u"mainScaffold"_s); }, 60'000)) return fail("no scaffold");
        f.startMs.push_back(double(t.nsecsElapsed()) / 1e6);

        auto* scaffold = item(u"mainScaffold"_s);
        auto* shell = scaffold ? scaffold->property("shellState").value<app::MainScaffoldState*>() : nullptr;
        if (!shell) return fail("no shell state");
        t.restart();
        // One clock covers all four, each selected only once the one before is on screen. Home
        // follows Series, so selecting it is a real switch whichever tab the start showed.
        const std::pair<app::ScaffoldTabs::Tab, const char*> tabs[] = {{app::ScaffoldTabs::Live, "tabPage1"},
                                                                       {app::ScaffoldTabs::Movies, "tabPage2"},
                                                                       {app::ScaffoldTabs::Series, "tabPage3"},
                                                                       {app::ScaffoldTabs::Home, "tabPage0"}};
        for (const auto& [tab, page] : tabs) {
            shell->selectTab(tab);
            if (!waitUntil([&, page = page] { return shown(QString::fromLatin1(page)); }, 60'000)) {
                std::fprintf(stderr, "tab now %d, splash %d\n", int(shell->currentTab()), int(shell->showSplash()));
                return fail(page);
            }
        }
        f.tabsMs.push_back(double(t.nsecsElapsed()) / 1e6);

        playback::Playable film(playback::Playable::Fields{.url = panel.base() + u"/movie/viewer/secret/1.mp4"_s,
                                                           .title = u"Film"_s,
                                                           .kind = playback::PlayKind::Vod});
        t.restart();
        auto opening = state::openPlayer(window, cells(), film);
        const bool pushed = waitUntil([&] { return shown(u"playerScreen"_s); }, 60'000);
        if (pushed) f.playerMs.push_back(double(t.nsecsElapsed()) / 1e6);
        // The guard's task waits for the player to close: it closes before the program goes.
        for (int i = 0; i < 3 && shown(u"playerScreen"_s); ++i) {
            // An Escape that leaves the player up for 5 s is followed by another, three at most;
            // if the player never came, none is sent.
            press(Qt::Key_Escape);
            waitUntil([&] { return !shown(u"playerScreen"_s); }, 5'000);
        }
        if (!waitUntil([&] { return opening.isReady(); }, 30'000)) return fail("the player never closed");
        // Adds what the fake service logged and what the dropper closed. Refused connections reach
        // neither, so that mode's count does not show its attempts.
        f.serviceRequests += static_cast<int>(service.log().size()) + dropped;
        dropped = 0;
        for (const auto& e : service.log()) ++f.byEndpoint[e.endpoint];
        service.clearLog();
        stop();
        return pushed || fail("no player");
    }

    void finish() { TearDown(); }

    QTcpServer dropper;
    int dropped{0};
    void stop() {
        root.reset();
        window = nullptr;
        // Without a running event loop, processEvents alone leaves deleteLater objects waiting, so
        // their deletion is forced before the next start.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
};

} // namespace

int main(int argc, char** argv) {
    // Qt picks its platform when QGuiApplication is built, so this comes first; a value already
    // set is kept.
    qputenv("QT_QPA_PLATFORM", qEnvironmentVariableIsSet("QT_QPA_PLATFORM") ? qgetenv("QT_QPA_PLATFORM") : "offscreen");
    QGuiApplication app(argc, argv);
    QTemporaryDir home;
    if (!pointHomeInto(home)) return 2;
    int status = 0;
    for (Service mode : {Service::answering, Service::refusing, Service::dropping, Service::silent}) {
        OfflineRun run;
        Figures f;
        bool ok = run.prepare(mode);
        for (int i = 0; ok && i < kStarts; ++i) ok = run.measure(f);
        run.finish();
        if (!ok) {
            std::printf("service %-9s  FAILED\n", nameOf(mode));
            status = 1;
            continue;
        }
        // The request count sums the three starts: 12 would mean 4 per start on average.
        std::printf("service %-9s  start %7.1f ms   four tabs %7.1f ms   player pushed %7.1f ms   (requests to "
                    "the service: %d)\n",
                    nameOf(mode), median(f.startMs), median(f.tabsMs), median(f.playerMs), f.serviceRequests);
        for (const auto& [endpoint, n] : f.byEndpoint) std::printf("    %s: %d\n", endpoint.c_str(), n);
    }
    return status;
}
