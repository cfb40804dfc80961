// What the line-busy probe adds to opening the player: from openPlayer to the player screen's
// push, through the app's line seam (presence empty, so the service's probe decides), against a
// service fake that answers "free" after 100 ms, one that never answers, and one that is not
// reachable from the start (nothing listens). Median of 5 opens each. The goal: no more than the
// probe's time (its 3 s limit for the silent service) plus 20 ms, and about nothing when the
// service cannot be reached.

#include "app/startup/AppLineSeam.h"
#include "data/api/TarvonetApi.h"
#include "data/repositories/TarvonetRepository.h"
#include "fakes/FakeTarvonetService.h"
#include "state/StateTestUtil.h"
#include "state/app/RepositoryCells.h"
#include "state/app/ServiceCells.h"
#include "state/playback/OpenPlayer.h"
#include "support/Async.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QTcpServer>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace tarvo;
using namespace tarvo::test;
using namespace Qt::StringLiterals;

namespace {

constexpr int kOpens = 5;

struct TimedPresenter final : state::PlayerPresenter {
    QElapsedTimer* since{nullptr};
    std::optional<double> pushedAfterMs;
    QCoro::Task<std::optional<playback::Playable>> pushPlayer(state::PlayerRoute) override {
        pushedAfterMs = since->nsecsElapsed() / 1e6;
        co_return std::nullopt;
    }
};

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? -1 : v[v.size() / 2];
}

// The median delay, or -1 when a player was never pushed.
double run(const QString& baseUrl, bool registerFirst) {
    StateFixture fx;
    SerialSecureStorage store{std::make_shared<MemorySecureBackend>()};
    auto& c = fx.container;
    c.overrideValue(state::secureStorageProvider, store);
    c.overrideValue(state::tarvonetApiProvider, std::make_shared<tarvonet::TarvonetApi>(baseUrl));
    TimedPresenter presenter;
    app::AppLineSeam line(c);
    c.overrideValue(state::playerPresenterProvider, static_cast<state::PlayerPresenter*>(&presenter));
    c.overrideValue(state::lineSeamProvider, static_cast<state::LineSeam*>(&line));
    if (registerFirst) (void)await(c.read(state::tarvonetRepositoryProvider)->ensureRegistered());
    std::vector<double> delays;
    QObject screen;
    for (int i = 0; i < kOpens; ++i) {
        QElapsedTimer timer;
        presenter.since = &timer;
        presenter.pushedAfterMs.reset();
        playback::Playable film({.url = u"http://panel.invalid/movie/u/p/%1.mp4"_s.arg(i),
                                 .title = u"Film"_s,
                                 .kind = playback::PlayKind::Vod,
                                 .contentId = QString::number(i),
                                 .playlistId = u"p1"_s});
        timer.start();
        await(state::openPlayer(&screen, c, film));
        if (!presenter.pushedAfterMs) return -1;
        delays.push_back(*presenter.pushedAfterMs);
    }
    return median(delays);
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    int status = 0;
    {
        FakeTarvonetService answering;
        answering.delay("line-busy", 100);
        const double ms = run(answering.baseUrl(), true);
        std::printf("probe answers in 100 ms   player pushed after %7.1f ms   (goal <= 120 ms)\n", ms);
        if (ms < 0) status = 1;
    }
    {
        FakeTarvonetService silent;
        silent.delay("line-busy", 120'000);
        const double ms = run(silent.baseUrl(), true);
        std::printf("probe never answers       player pushed after %7.1f ms   (goal <= 3020 ms)\n", ms);
        if (ms < 0) status = 1;
        silent.server().stop();
    }
    {
        QTcpServer closed;
        closed.listen(QHostAddress::LocalHost, 0);
        const quint16 port = closed.serverPort();
        closed.close(); // nothing listens there any more
        const double ms = run(u"http://127.0.0.1:%1"_s.arg(port), false);
        std::printf("service unreachable       player pushed after %7.1f ms   (goal: about 0)\n", ms);
        if (ms < 0) status = 1;
    }
    return status;
}
