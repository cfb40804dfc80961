// 300 live cards of the favourites hub on one page (offscreen, 1920x1080), their channels on three
// playlists, the guide answered at once by a catalogue that counts requests: per 30-second tick,
// the guide requests sent and the main-thread time of the tick itself (every card asks again and
// redraws), of the fetch run with its publish, and of the frame after it. Each tick follows a new
// visit of the hub, so the budget of 40 channels per visit is spent every time; a last tick
// within the same visit shows what a tick costs once every entry is fresh.

#include "BenchCommon.h"
#include "MainThreadBlock.h"

#include "state/StateTestUtil.h"
#include "state/app/UiContext.h"
#include "state/favourites/HubGuide.h"
#include "support/FakeClock.h"
#include "support/QmlHarness.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QQuickWindow>

#include <cstdio>
#include <vector>

using namespace tarvo;
using namespace Qt::StringLiterals;

namespace {

constexpr int kCards = 300;
constexpr int kVisits = 9; // 8 × 40 covers the 300, the 9th finds everything fresh

const QByteArray kPage = R"(
import QtQuick
import TarvoTV
import TarvoTV.Favourites
Rectangle {
    width: 1920; height: 1080
    color: "black"
    Flow {
        anchors.fill: parent
        spacing: 4
        Repeater {
            model: 300
            HubLiveCard {
                required property int index
                width: 104
                row: ({ playlistId: "P" + (index % 3), contentId: "" + (1000 + index),
                        title: "Channel " + index, image: "", guideId: "ch" + index })
            }
        }
    }
}
)";

struct Tick {
    int requests{0};
    double tickMs{0};    // every card asks again and redraws
    double publishMs{0}; // the longest publish: every card looks its entry up, the changed redraw
    double stallMs{0};   // the longest the main thread went without its event loop in the run
    double frameMs{0};   // the frame after it
};

std::vector<Tick>& ticks() {
    static std::vector<Tick> t;
    return t;
}

void BM_HubGuideTicks(benchmark::State& state) {
    test::ScopedFakeClock clock;
    test::StateFixture fx;
    int requests = 0;
    fx.container.overrideWith(state::hubEpgProvider, [&requests](state::Ref& ref) {
        state::HubEpgPlanner::Fetchers f;
        f.fullOrShort = [&requests](std::optional<QString>, LiveChannel c) -> QCoro::Task<QList<EpgProgramme>> {
            ++requests;
            // One answer from the network: the run goes on in a later turn of the event loop.
            co_await sleepFor(1);
            const qint64 hour = Clock::instance().nowMs() / 3'600'000 * 3'600'000;
            QList<EpgProgramme> out;
            for (int i = -1; i < 5; ++i)
                out << EpgProgramme(u"Programme %1 on %2"_s.arg(i + 2).arg(c.streamId()), std::nullopt,
                                    QDateTime::fromMSecsSinceEpoch(hour + i * 3'600'000, Qt::UTC),
                                    QDateTime::fromMSecsSinceEpoch(hour + (i + 1) * 3'600'000, Qt::UTC));
            co_return out;
        };
        f.pool = [](std::optional<QString>, QList<LiveChannel>) -> QCoro::Task<int> { co_return 0; };
        f.fullOnly = [](std::optional<QString>, LiveChannel) -> QCoro::Task<QList<EpgProgramme>> { co_return {}; };
        f.nowMs = [] { return Clock::instance().nowMs(); };
        return std::make_unique<state::HubEpgNotifier>(&ref.container(), std::move(f));
    });
    ui::ScopedAppContainer scoped(&fx.container);
    auto& guide = fx.container.read(state::hubEpgProvider);
    auto& tick = fx.container.read(state::hubTickProvider);

    // The publish's first and last listeners: the cards connect in between.
    QElapsedTimer publishClock;
    double publishMs = 0;
    QObject::connect(&guide, &state::Notifier::stateChanged, [&] { publishClock.start(); });
    for (auto _ : state) {
        test::QmlHarness h(QSize(1920, 1080));
        if (!h.loadData(kPage, QUrl(u"qrc:/bench/HubGuidePage.qml"_s))) {
            state.SkipWithError(h.errors().toStdString().c_str());
            return;
        }
        QObject::connect(&guide, &state::Notifier::stateChanged, h.window(),
                         [&] { publishMs = std::max(publishMs, double(publishClock.nsecsElapsed()) / 1e6); });
        guide.beginSession();
        h.settle(100);
        // The cards' first asks, gathered into one run.
        clock->advance(state::HubEpgNotifier::kGatherMs + 100);
        h.settle(100);
        ticks().push_back({requests, 0, 0, 0, 0});
        for (int visit = 1; visit < kVisits; ++visit) {
            if (visit < kVisits - 1) guide.beginSession();
            Tick t;
            const int before = requests;
            QElapsedTimer timer;
            timer.start();
            Q_EMIT tick.stateChanged(); // what the 30-second timer sends
            t.tickMs = double(timer.nsecsElapsed()) / 1e6;
            publishMs = 0;
            bench::MainThreadBlockMeter meter;
            clock->advance(state::HubEpgNotifier::kGatherMs + 100);
            t.stallMs = meter.stopMs();
            t.publishMs = publishMs;
            bool swapped = false;
            const auto c = QObject::connect(h.window(), &QQuickWindow::frameSwapped, h.window(),
                                            [&] { swapped = true; });
            timer.restart();
            h.window()->update();
            (void)test::waitUntil([&] { return swapped; }, 10'000);
            t.frameMs = double(timer.nsecsElapsed()) / 1e6;
            QObject::disconnect(c);
            t.requests = requests - before;
            ticks().push_back(t);
        }
        state.counters["entries"] = double(guide.table().size());
    }
}

BENCHMARK(BM_HubGuideTicks)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    bench::runBenchmarks(argc, argv);
    std::printf("\nhub guide, %d live cards on one page on 3 playlists, 1920x1080 offscreen:\n", kCards);
    if (ticks().empty()) {
        std::printf("  no figures\n");
        return 1;
    }
    std::printf("  opening: %d guide requests\n", ticks().front().requests);
    double worst = 0;
    for (std::size_t i = 1; i < ticks().size(); ++i) {
        const Tick& t = ticks()[i];
        std::printf("  tick %zu%s: %3d requests; tick %.1f ms, longest publish %.1f ms, longest stall in the run "
                    "%.1f ms, frame %.1f ms\n",
                    i, i + 1 == ticks().size() ? " (same visit)" : " (new visit)", t.requests, t.tickMs, t.publishMs,
                    t.stallMs, t.frameMs);
        worst = std::max({worst, t.tickMs, t.publishMs, t.stallMs});
    }
    std::printf("  target: no main-thread stall over 16 ms in a tick -> %s (longest %.1f ms)\n",
                worst < 16 ? "met" : "NOT met", worst);
    return 0;
}
