// The recordings page with 500 recordings in the recordings folder (the real program, headless at
// 1920x1080): the time from the request to the first frame drawn with the list's rows, the
// longest main-thread stall in between, and what listing the folder costs on its own. Each
// opening is left with Back before the next; every opening lists the folder again.

#include "BenchCommon.h"
#include "KeyScroll.h"
#include "MainThreadBlock.h"

#include "app/AppRootFixture.h"
#include "app/startup/PcRecordingService.h"
#include "core/utils/Detached.h"
#include "features/recordings/RecordingsScreenState.h"
#include "features/recordings/pc/PcRecorder.h"
#include "state/recordings/RecordingPages.h"
#include "widgets/navigation/RootNavigator.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>
#include <optional>
#include <vector>

using namespace tarvo;
using namespace tarvo::test;

namespace {

// Drives one live program through repeated page openings and keeps the raw figures for its own
// summary. RecordingsOpenings owns the folder and the program: prepare() must succeed before
// open() can be called in turn, and finish() tears down after both success and failure. The
// benchmark function makes those calls and appends to the lists behind runs() and listings(). When
// the library is done, main() reads both lists to print the spread and compare it with the target.
constexpr int kRecordings = 500;
constexpr int kOpenings = 5;
constexpr int kListings = 20;

struct OpenFigures {
    double drawnMs{-1};
    double stallMs{-1};
};

class RecordingsOpenings : public AppRootFixture {
public:
    QTemporaryDir videos;

    RecordingsOpenings() {
        qputenv("XDG_VIDEOS_DIR", videos.path().toUtf8());
        drive.walkItemTree = true;
    }
    ~RecordingsOpenings() override { qunsetenv("XDG_VIDEOS_DIR"); }
    // GoogleTest declares TestBody() pure virtual; the empty override lets the benchmark create
    // the fixture itself and call SetUp() and TearDown() through prepare() and finish().
    void TestBody() override {}

    bool prepare() {
        // Small files with the names the recorder writes, a minute apart.
        QDir().mkpath(videos.path() + u"/TarvoTV"_s);
        const QDateTime first(QDate(2026, 1, 1), QTime(8, 0));
        const QByteArray packet(188 * 64, '\x47');
        for (int i = 0; i < kRecordings; ++i) {
            // The minute in the stamp keeps each name unique although the channel number repeats
            // after 40 files: index 41 gives "Channel 1_2026-01-01_0841.ts".
            const QString stamp = first.addSecs(qint64(i) * 60).toString(u"yyyy-MM-dd_HHmm"_s);
            QFile file(videos.path() + u"/TarvoTV/Channel %1_%2.ts"_s.arg(i % 40).arg(stamp));
            if (!file.open(QIODevice::WriteOnly) || file.write(packet) != packet.size()) return false;
        }
        SetUp();
        start();
        if (!window) return false;
        window->resize(1920, 1080);
        addPanelPlaylist();
        return waitUntil([&] { return shown(u"mainScaffold"_s); }, 20'000);
    }

    // Works in two steps: the poll notices that the list is complete, then the next swapped frame
    // stops both clocks. Gives nullopt when drawing the rows or closing the page takes too long.
    std::optional<OpenFigures> open() {
        OpenFigures f;
        QElapsedTimer t;
        bool ready = false;
        bool done = false;
        bench::MainThreadBlockMeter meter;
        // With window as the context, the handler runs on the window's thread even if a render
        // thread swaps the frames, so ready and done need no locking.
        const auto connection = QObject::connect(window, &QQuickWindow::frameSwapped, window, [&] {
            if (done || !ready) return;
            done = true;
            f.drawnMs = double(t.nsecsElapsed()) / 1e6;
            f.stallMs = meter.stopMs();
        });
        QTimer poll;
        poll.setInterval(5);
        QObject::connect(&poll, &QTimer::timeout, window, [&] {
            if (ready) return;
            if (listShown()) {
                ready = true;
                // The rows may have been drawn before the poll saw them; without a requested frame
                // an idle window might swap no more, and done would stay false.
                window->update();
            }
        });
        t.start();
        auto open = cells().read(state::openRecordingsPageProvider);
        runDetached(open(), u"bench recordings page"_s);
        poll.start();
        const bool finished = waitUntil([&] { return done; }, 60'000);
        // The handler refers to locals of this call, so it must be disconnected before they go.
        QObject::disconnect(connection);
        if (!finished) return std::nullopt;
        ui::RootNavigator::root()->pop();
        // A page still on screen would let the next opening find the old list complete at once.
        if (!waitUntil([&] { return !shown(u"recordingsPage"_s); }, 10'000)) return std::nullopt;
        settle(300);
        return f;
    }

    // The folder listed alone, as each opening lists it.
    double listMs() {
        app::PcRecordingService service(recordings::PcRecorder::instance());
        QElapsedTimer t;
        t.start();
        const QList<state::Recording> all = QCoro::waitFor(service.list());
        const double ms = double(t.nsecsElapsed()) / 1e6;
        // A wrong count gives -1, which main() reports instead of a time for only part of the
        // folder.
        return all.size() == kRecordings ? ms : -1;
    }

    void finish() {
        root.reset();
        TearDown();
    }

private:
    bool listShown() const {
        QQuickItem* list = item(u"recordingsList"_s);
        if (!list || !list->isVisible()) return false;
        auto* screen = item(u"recordingsScreen"_s);
        auto* logic = screen ? screen->property("logic").value<features::recordings::RecordingsScreenState*>()
                             : nullptr;
        // The model can be full before the view has taken it over, and the view's count can be
        // right before a row is shown, so all three are required.
        return logic && logic->recordingRows().count() == kRecordings &&
               list->property("count").toInt() == kRecordings && shown(u"recordingRow"_s);
    }
};

std::vector<OpenFigures>& runs() {
    static std::vector<OpenFigures> r;
    return r;
}
std::vector<double>& listings() {
    static std::vector<double> r;
    return r;
}

void BM_RecordingsPageOpen(benchmark::State& state) {
    RecordingsOpenings openings;
    if (!openings.prepare()) {
        state.SkipWithError("the program never showed its scaffold over the recordings folder");
        openings.finish();
        return;
    }
    for (auto _ : state) {
        auto f = openings.open();
        if (!f) {
            state.SkipWithError("the recordings page never drew its rows");
            break;
        }
        // Manual time is given in seconds, so 250 ms becomes 0.25. Closing the page and settling
        // inside open() are thereby left out.
        state.SetIterationTime(f->drawnMs / 1e3);
        runs().push_back(*f);
    }
    for (int i = 0; i < kListings; ++i) listings().push_back(openings.listMs());
    openings.finish();
}

BENCHMARK(BM_RecordingsPageOpen)->Iterations(kOpenings)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    bench::prepareGuiBenchmark();
    QGuiApplication app(argc, argv);
    bench::runBenchmarks(argc, argv);
    std::printf("\nrecordings page, %d recordings on disk, 1920x1080 offscreen, %zu openings:\n", kRecordings,
                runs().size());
    if (runs().empty()) {
        std::printf("  no figures\n");
        return 1;
    }
    std::vector<double> drawn, stalls;
    for (const auto& r : runs()) {
        drawn.push_back(r.drawnMs);
        stalls.push_back(r.stallMs);
    }
    std::printf("  opening -> first frame with the rows: first %.0f ms, median %.0f ms, max %.0f ms; longest "
                "main-thread stall median %.1f ms max %.1f ms\n",
                runs().front().drawnMs, bench::percentile(drawn, 0.5), bench::percentile(drawn, 1.0),
                bench::percentile(stalls, 0.5), bench::percentile(stalls, 1.0));
    // The empty check comes first because min_element would return end(), which can't be
    // dereferenced.
    if (!listings().empty() && *std::min_element(listings().begin(), listings().end()) >= 0)
        std::printf("  listing the folder (%d files, on the recorder's disk thread): median %.1f ms, max %.1f ms\n",
                    kRecordings, bench::percentile(listings(), 0.5), bench::percentile(listings(), 1.0));
    else std::printf("  listing the folder: did not find every file\n");
    // The slowest opening decides: 280, 290 and 310 ms print "NOT met", as would exactly 300. The
    // exit code is 0 either way.
    std::printf("  target: first frame under 300 ms -> %s\n", bench::percentile(drawn, 1.0) < 300 ? "met" : "NOT met");
    return 0;
}
