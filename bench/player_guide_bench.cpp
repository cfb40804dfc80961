// The guide overlay inside the player over a zap list of 50,000 channels, headless at 1280x720:
// Down and Up pressed in the channel column, one key at a time. Prints the main thread's work per
// key press: the key itself (the guide's state, the bindings and list updates it sets off) and the
// next frame's polish and sync (the lists' layout), with the frame's drawing apart (drawn on the
// main thread here, offscreen; on the render thread with OpenGL).
#include "BenchCommon.h"
#include "features/player/PlayerGuideState.h"
#include "support/QmlHarness.h"

#include <QElapsedTimer>
#include <QEvent>
#include <QGuiApplication>
#include <QQuickWindow>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <numeric>
#include <optional>
#include <vector>

using namespace tarvo;
using namespace tarvo::test;
using features::player::KeyPhase;
using features::player::PlayerGuideState;
using features::player::PlayerKey;
using namespace Qt::StringLiterals;

namespace {

constexpr int kChannels = 50'000;
constexpr int kPresses = 300; // each way
constexpr int kStart = 25'000;

const QByteArray kPage = R"(import QtQuick
import TarvoTV
import TarvoTV.Player
Rectangle {
    id: page
    required property PlayerGuideState guide
    color: "black"
    PlayerGuideLayer { anchors.fill: parent; guide: page.guide; tv: false }
})";

struct Figures {
    std::vector<double> stateMs;  // the key press with no view: the guide's state and lists alone
    std::vector<double> keyMs;    // the key press itself
    std::vector<double> layoutMs; // the next frame's polish and sync (list layout)
    std::vector<double> drawMs;   // that frame's sync and drawing
    int reachedDown{-1};
    int reached{-1};
};
Figures& figures() {
    static Figures f;
    return f;
}

// Notes when the window starts a frame: the update request it handles polishes, syncs and draws.
class FrameStart : public QObject {
public:
    explicit FrameStart(std::function<void()> started) : m_started(std::move(started)) {}
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::UpdateRequest) m_started();
        return false;
    }

private:
    std::function<void()> m_started;
};

double percentile(std::vector<double> v, double p) {
    if (v.empty()) return -1;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, static_cast<std::size_t>(p * double(v.size() - 1) + 0.5))];
}
double mean(const std::vector<double>& v) {
    return v.empty() ? -1 : std::accumulate(v.begin(), v.end(), 0.0) / double(v.size());
}

QList<playback::Playable> bigZapList() {
    QList<playback::Playable> out;
    out.reserve(kChannels);
    for (int i = 0; i < kChannels; ++i) {
        out << playback::Playable({.url = QStringLiteral("http://panel.example/live/%1.ts").arg(i),
                                   .title = QStringLiteral("Channel %1 %2").arg(i).arg(i % 7 ? "HD" : "News"),
                                   .kind = playback::PlayKind::Live,
                                   .contentId = QString::number(i),
                                   .playlistId = QStringLiteral("p1")});
    }
    return out;
}

// A day of half-hour programmes around now, each with a description of a few lines; channels take
// one of seven such days by their id, so a step to the next channel changes every programme's
// title and description, as with a real guide.
QList<EpgProgramme> daySchedule(int variant) {
    const QDateTime now = Clock::instance().nowUtc();
    const QDateTime start = now.addSecs(-now.time().msecsSinceStartOfDay() / 1000 % 1800 - 6 * 3600);
    QList<EpgProgramme> out;
    for (int i = 0; i < 48; ++i) {
        out << EpgProgramme(QStringLiteral("Programme %1 of %2").arg(i).arg(variant),
                            QStringLiteral("Part %1 of %2. The team travels north to the coast, where an old friend "
                                           "waits with news of the storm that closed the harbour last winter; the "
                                           "crew argue over the route, and a late guest changes the plan for good.")
                                .arg(i)
                                .arg(variant),
                            start.addSecs(i * 1800), start.addSecs((i + 1) * 1800));
    }
    return out;
}

void BM_PlayerGuideKeys(benchmark::State& state) {
    Figures& f = figures();
    for (auto _ : state) {
        std::optional<playback::LiveZapContext> zap = playback::LiveZapContext(bigZapList(), kStart, u"All Channels"_s);
        std::vector<QList<EpgProgramme>> days; // one of seven by the channel's id
        for (int v = 0; v < 7; ++v) days.push_back(daySchedule(v));
        PlayerGuideState::Host host;
        host.shown = [] { return true; };
        host.zap = [&zap] { return zap; };
        host.playable = [&zap] { return zap->current(); };
        host.replaceZap = [&zap](playback::LiveZapContext next) { zap = std::move(next); };
        PlayerGuideState::Sources sources;
        sources.categories = []() -> QCoro::Task<QList<Category>> {
            co_return QList<Category>{Category(u"1"_s, u"News"_s), Category(u"2"_s, u"Sport"_s)};
        };
        sources.schedule = [&days](state::ScheduleKey key) -> std::optional<QList<EpgProgramme>> {
            return days[size_t(key.streamId.toInt() % 7)];
        };
        sources.reminderSlots = [] { return QSet<QString>{}; };
        PlayerGuideState guide(std::move(host), std::move(sources));
        // The player loads the overlay when the guide opens.
        guide.openLiveGuide();
        for (const int key : {Qt::Key_Down, Qt::Key_Up}) {
            for (int i = 0; i < kPresses; ++i) {
                QElapsedTimer one;
                one.start();
                guide.handleKey(PlayerKey{key, Qt::NoModifier, KeyPhase::down});
                f.stateMs.push_back(double(one.nsecsElapsed()) / 1e6);
            }
        }

        QmlHarness h(QSize(1280, 720));
        if (!h.loadData(kPage, QUrl(QStringLiteral("qrc:/harness/Page.qml")),
                        {{"guide", QVariant::fromValue<QObject*>(&guide)}})) {
            state.SkipWithError(h.errors().toStdString().c_str());
            return;
        }
        h.settle(300);

        QQuickWindow* w = h.window();
        QElapsedTimer clock;
        clock.start();
        qint64 frameStart = -1;
        qint64 polished = -1;
        bool measuring = false;
        FrameStart frames([&] { frameStart = clock.nsecsElapsed(); });
        w->installEventFilter(&frames);
        auto sync = QObject::connect(
            w, &QQuickWindow::beforeRendering, w, [&] { polished = clock.nsecsElapsed(); }, Qt::DirectConnection);
        auto end = QObject::connect(w, &QQuickWindow::frameSwapped, w, [&] {
            if (measuring && frameStart >= 0 && polished >= frameStart) {
                f.layoutMs.push_back(double(polished - frameStart) / 1e6);
                f.drawMs.push_back(double(clock.nsecsElapsed() - polished) / 1e6);
                measuring = false;
            }
            frameStart = polished = -1;
        });
        QElapsedTimer t;
        t.start();
        for (const int key : {Qt::Key_Down, Qt::Key_Up}) {
            for (int i = 0; i < kPresses; ++i) {
                QElapsedTimer one;
                one.start();
                guide.handleKey(PlayerKey{key, Qt::NoModifier, KeyPhase::down});
                f.keyMs.push_back(double(one.nsecsElapsed()) / 1e6);
                measuring = true;
                h.settle(40);
            }
            if (key == Qt::Key_Down) f.reachedDown = guide.channel();
        }
        f.reached = guide.channel();
        w->removeEventFilter(&frames);
        QObject::disconnect(sync);
        QObject::disconnect(end);
        state.SetIterationTime(double(t.nsecsElapsed()) / 1e9);
    }
    state.counters["key_p95_ms"] = percentile(f.keyMs, 0.95);
    state.counters["layout_p95_ms"] = percentile(f.layoutMs, 0.95);
}

BENCHMARK(BM_PlayerGuideKeys)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    bench::prepareGuiBenchmark();
    QGuiApplication app(argc, argv);
    bench::runBenchmarks(argc, argv);
    const Figures& f = figures();
    std::vector<double> total;
    for (std::size_t i = 0; i < f.keyMs.size(); ++i)
        total.push_back(f.keyMs[i] + (i < f.layoutMs.size() ? f.layoutMs[i] : 0));
    std::printf("\nplayer guide overlay, %d channels, %d presses of Down then %d of Up from row %d, 1280x720 "
                "offscreen:\n",
                kChannels, kPresses, kPresses, kStart);
    std::printf("  key press without a view (the guide's state and lists): median %.3f ms   p95 %.3f ms\n",
                percentile(f.stateMs, 0.5), percentile(f.stateMs, 0.95));
    std::printf("  key press (state, bindings, list updates): median %.3f ms   p95 %.3f ms   max %.3f ms\n",
                percentile(f.keyMs, 0.5), percentile(f.keyMs, 0.95), percentile(f.keyMs, 1.0));
    std::printf("  next frame's polish and sync, %zu frames: median %.3f ms   p95 %.3f ms   max %.3f ms\n",
                f.layoutMs.size(), percentile(f.layoutMs, 0.5), percentile(f.layoutMs, 0.95),
                percentile(f.layoutMs, 1.0));
    std::printf("  main-thread work per key press (key + polish and sync): mean %.3f ms   p95 %.3f ms\n", mean(total),
                percentile(total, 0.95));
    std::printf("  that frame's drawing (apart): median %.2f ms   p95 %.2f ms\n", percentile(f.drawMs, 0.5),
                percentile(f.drawMs, 0.95));
    std::printf("  focus went down to row %d and back up to row %d\n", f.reachedDown, f.reached);
    std::printf("  target: key + polish and sync p95 under 2 ms -> %s\n",
                percentile(total, 0.95) < 2.0 ? "met" : "NOT met");
    return 0;
}
