// A 250,000-entry M3U playlist (about 50 MB) through the whole program, headless at 1920x1080:
// added through the add-playlist form as a new user adds it, with the Live tab chosen as soon as
// the scaffold shows, then a restart on the same profile folder (a new program, the list from
// its stored copy). Printed: the time from the answer's last byte to the Live tab's channel list
// holding every channel and to the first frame after it, the longest main-thread stall in that
// time, the downloads of the list, and the resident memory once the list is shown beside that of
// the same program before the list was added (the program with no playlist); for the restart,
// the time from the program's start to the list and to its frame, the stall, and the memory again.
// A restart's stall is printed twice: from the program's start (the start-up before the window has
// drawn anything included) and from the window's first frame on, which the target reads: before
// its first frame there is no window on the screen to hold still.
// The allocator is tuned as the program's main() tunes it.
//
// The list comes from a loopback server of the benchmark's own that makes each entry as it
// sends it: the benchmark holds no copy of the file, so the memory printed is the program's.

#include "BenchCommon.h"
#include "KeyScroll.h"

#include "app/AppRootFixture.h"
#include "app/scaffold/MainScaffoldState.h"
#include "app/scaffold/ScaffoldTabs.h"
#include "core/utils/MemoryRelease.h"
#include "features/live/LiveChannelColumn.h"
#include "features/onboarding/AddPlaylistController.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <malloc.h>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace tarvo;
using namespace tarvo::test;

namespace {

constexpr int kEntries = 250'000;
constexpr int kGroups = 900;
constexpr int kAdds = 2;     // fresh profiles, each added once
constexpr int kRestarts = 2; // restarts of each profile
constexpr int kWaitMs = 180'000;

qint64 monotonicNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// One entry of the list, about 200 bytes, as big providers write them. Addresses and logos point
// at a closed loopback port: nothing is played or drawn from them.
std::string entry(int i) {
    const int group = i % kGroups;
    const std::string n = std::to_string(i);
    const std::string name = "UK: Channel " + n + (i % 3 == 0 ? " FHD" : " HD");
    return "#EXTINF:-1 tvg-id=\"channel" + n + ".uk\" tvg-name=\"" + name + "\" tvg-logo=\"http://127.0.0.1:9/logos/" +
           n + ".png\" group-title=\"UK | Group " + std::to_string(group) + "\"," + name +
           "\nhttp://127.0.0.1:9/live/viewer/secret/" + n + ".ts\n";
}

// A loopback HTTP server that answers "/list.m3u" with the list, made while it is sent, and
// notes when the last byte of each answer went out.
class ListServer {
public:
    ListServer() {
        m_socket = ::socket(AF_INET, SOCK_STREAM, 0);
        const int one = 1;
        ::setsockopt(m_socket, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = 0;
        ::bind(m_socket, reinterpret_cast<sockaddr*>(&address), sizeof address);
        ::listen(m_socket, 16);
        socklen_t length = sizeof address;
        ::getsockname(m_socket, reinterpret_cast<sockaddr*>(&address), &length);
        m_port = ntohs(address.sin_port);
        m_bytes = std::string("#EXTM3U\n").size();
        for (int i = 0; i < kEntries; ++i) m_bytes += entry(i).size();
        m_thread = std::thread([this] { serve(); });
    }
    ~ListServer() {
        m_stopping = true;
        ::shutdown(m_socket, SHUT_RDWR);
        ::close(m_socket);
        m_thread.join();
    }
    [[nodiscard]] QString url() const { return QStringLiteral("http://127.0.0.1:%1/list.m3u").arg(m_port); }
    [[nodiscard]] int downloads() const { return m_downloads; }
    // When the last answer's last byte was sent (monotonic ns), 0 before.
    [[nodiscard]] qint64 lastByteNs() const { return m_lastByteNs; }
    [[nodiscard]] long long bytes() const { return m_bytes; }
    void reset() {
        m_downloads = 0;
        m_lastByteNs = 0;
    }

private:
    void serve() {
        while (!m_stopping) {
            const int client = ::accept(m_socket, nullptr, nullptr);
            if (client < 0) continue;
            std::string request;
            char buffer[4096];
            while (request.find("\r\n\r\n") == std::string::npos) {
                const ssize_t got = ::recv(client, buffer, sizeof buffer, 0);
                if (got <= 0) break;
                request.append(buffer, size_t(got));
            }
            if (request.rfind("GET /list.m3u", 0) == 0) answer(client);
            else sendAll(client, "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
            ::close(client);
        }
    }
    bool sendAll(int client, const std::string& bytes) {
        size_t sent = 0;
        while (sent < bytes.size()) {
            const ssize_t n = ::send(client, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
            if (n <= 0) return false;
            sent += size_t(n);
        }
        return true;
    }
    void answer(int client) {
        ++m_downloads;
        std::string out = "HTTP/1.1 200 OK\r\nContent-Type: audio/x-mpegurl\r\nContent-Length: " +
                          std::to_string(m_bytes) + "\r\nConnection: close\r\n\r\n#EXTM3U\n";
        for (int i = 0; i < kEntries; ++i) {
            out += entry(i);
            if (out.size() >= (1 << 16) || i + 1 == kEntries) {
                if (!sendAll(client, out)) return;
                out.clear();
            }
        }
        m_lastByteNs = monotonicNs();
    }

    int m_socket{-1};
    int m_port{0};
    long long m_bytes{0};
    std::thread m_thread;
    std::atomic<bool> m_stopping{false};
    std::atomic<int> m_downloads{0};
    std::atomic<qint64> m_lastByteNs{0};
};

ListServer& server() {
    static ListServer s;
    return s;
}

// The ticks of a 10 ms timer on the main thread: the longest gap between two of them within a
// span of time, less the interval, is the longest stall there.
class Ticks {
public:
    Ticks() {
        m_timer.setTimerType(Qt::PreciseTimer);
        m_timer.setInterval(10);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { m_at.push_back(monotonicNs()); });
        m_at.push_back(monotonicNs());
        m_timer.start();
    }
    [[nodiscard]] double longestStallMs(qint64 fromNs, qint64 toNs) const {
        qint64 longest = 0;
        for (size_t i = 1; i < m_at.size(); ++i) {
            const qint64 a = std::max(m_at[i - 1], fromNs);
            const qint64 b = std::min(m_at[i], toNs);
            if (b > a) longest = std::max(longest, b - a);
        }
        return std::max(0.0, double(longest) / 1e6 - 10.0);
    }

private:
    QTimer m_timer;
    std::vector<qint64> m_at;
};

struct Figures {
    double listMs{-1};       // the answer's last byte (a restart: the program's start) to the full channel list
    double frameMs{-1};      // the same to the first frame after it
    double stallMs{-1};      // longest main-thread stall in that time
    double shownStallMs{-1}; // the same from the window's first frame on (an add: the same as stallMs)
    double firstFrameMs{-1}; // a restart: the program's start to the window's first frame
    double scaffoldMs{-1};   // the same start to the scaffold shown
    double columnMs{-1};     // and to the Live tab's channel column made
    int downloads{0};
    long rssMb{-1};
    long baselineMb{-1}; // an add: the program with no playlist, just before the list was added
};

class M3uProgram : public AppRootFixture {
public:
    M3uProgram() { drive.walkItemTree = true; }
    void TestBody() override {}

    void begin() { SetUp(); }
    void finish() {
        stop();
        TearDown();
    }

    // A new user's add; nullopt when the list never showed.
    std::optional<Figures> add() {
        Figures f;
        server().reset();
        window = nullptr;
        start();
        if (!window) return std::nullopt;
        window->resize(1920, 1080);
        // The program with no playlist, settled as the loaded one is before it is measured. A later
        // add in this process starts from what the programs before it left in it.
        settle(3'000);
        f.baselineMb = bench::rssKb() / 1024;
        Ticks ticks;
        ui::AddPlaylistController form;
        form.componentComplete();
        form.pickType(ui::AddPlaylistController::M3u);
        form.name()->setText(QStringLiteral("Big list"));
        form.m3uUrl()->setText(server().url());
        if (!form.submit()) return std::nullopt;
        const auto shownAt = watchList();
        if (!shownAt) return std::nullopt;
        const qint64 from = server().lastByteNs();
        if (from == 0) return std::nullopt;
        f.listMs = double(shownAt->first - from) / 1e6;
        f.frameMs = double(shownAt->second - from) / 1e6;
        f.stallMs = ticks.longestStallMs(from, shownAt->second);
        f.shownStallMs = f.stallMs;
        f.scaffoldMs = double(m_scaffoldAt - from) / 1e6;
        f.columnMs = double(m_columnAt - from) / 1e6;
        settle(3'000);
        f.downloads = server().downloads();
        f.rssMb = bench::rssKb() / 1024;
        return f;
    }

    // A new program on the same profile folder; nullopt when the list never showed.
    std::optional<Figures> restart() {
        Figures f;
        stop();
        // The last program's freed memory goes back first, as it would with its process.
        malloc_trim(0);
        settle(1'000);
        server().reset();
        const qint64 from = monotonicNs();
        Ticks ticks;
        start();
        if (!window) return std::nullopt;
        std::optional<qint64> firstFrameAt;
        const auto firstFrame = QObject::connect(window, &QQuickWindow::frameSwapped, window, [&] {
            if (!firstFrameAt) firstFrameAt = monotonicNs();
        });
        window->resize(1920, 1080);
        const auto shownAt = watchList();
        QObject::disconnect(firstFrame);
        if (!shownAt || !firstFrameAt) return std::nullopt;
        f.listMs = double(shownAt->first - from) / 1e6;
        f.frameMs = double(shownAt->second - from) / 1e6;
        f.stallMs = ticks.longestStallMs(from, shownAt->second);
        f.shownStallMs = ticks.longestStallMs(*firstFrameAt, shownAt->second);
        f.firstFrameMs = double(*firstFrameAt - from) / 1e6;
        f.scaffoldMs = double(m_scaffoldAt - from) / 1e6;
        f.columnMs = double(m_columnAt - from) / 1e6;
        settle(3'000);
        f.downloads = server().downloads();
        f.rssMb = bench::rssKb() / 1024;
        return f;
    }

private:
    // Chooses the Live tab once the scaffold shows and waits for its channel column to list every
    // entry; the moments the list was complete and the next frame was drawn (monotonic ns).
    std::optional<std::pair<qint64, qint64>> watchList() {
        QPointer<ui::LiveChannelColumn> column;
        std::optional<qint64> listAt;
        std::optional<qint64> frameAt;
        bool tabChosen = false;
        const auto frames = QObject::connect(window, &QQuickWindow::frameSwapped, window, [&] {
            if (listAt && !frameAt) frameAt = monotonicNs();
        });
        QTimer poll;
        poll.setInterval(5);
        QObject::connect(&poll, &QTimer::timeout, window, [&] {
            if (listAt) return;
            if (!tabChosen) {
                auto* shell = window->findChild<app::MainScaffoldState*>(QStringLiteral("scaffoldState"));
                if (!shell || !shown(QStringLiteral("mainScaffold"))) return;
                m_scaffoldAt = monotonicNs();
                shell->selectTab(int(app::ScaffoldTabs::Live));
                tabChosen = true;
                return;
            }
            if (!column) {
                QQuickItem* view = item(QStringLiteral("liveColumn"));
                column = view ? view->property("column").value<ui::LiveChannelColumn*>() : nullptr;
                if (!column) return;
                m_columnAt = monotonicNs();
            }
            if (column->rowCount() == kEntries && column->rowModel()->rowCount() == kEntries) {
                listAt = monotonicNs();
                window->update();
            }
        });
        poll.start();
        const bool drawn = waitUntil([&] { return frameAt.has_value(); }, kWaitMs);
        QObject::disconnect(frames);
        if (!drawn) return std::nullopt;
        return std::pair{*listAt, *frameAt};
    }
    qint64 m_scaffoldAt{0};
    qint64 m_columnAt{0};

    void stop() {
        root.reset();
        window = nullptr;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
};

std::vector<Figures>& adds() {
    static std::vector<Figures> r;
    return r;
}
std::vector<Figures>& restarts() {
    static std::vector<Figures> r;
    return r;
}

void BM_M3uAddThenRestart(benchmark::State& state) {
    for (auto _ : state) {
        M3uProgram program;
        program.begin();
        const auto added = program.add();
        if (!added) {
            state.SkipWithError("the added list never showed on the Live tab");
            program.finish();
            return;
        }
        adds().push_back(*added);
        state.SetIterationTime(added->frameMs / 1e3);
        for (int i = 0; i < kRestarts; ++i) {
            const auto again = program.restart();
            if (!again) {
                state.SkipWithError("the stored list never showed after a restart");
                break;
            }
            restarts().push_back(*again);
        }
        program.finish();
        QTest::qWait(1'000);
        malloc_trim(0);
    }
}

BENCHMARK(BM_M3uAddThenRestart)->Iterations(kAdds)->UseManualTime()->Unit(benchmark::kMillisecond);

void print(const char* what, const std::vector<Figures>& runs, const char* from) {
    std::vector<double> list, frame, stall, shownStall, firstFrame, rss, downloads, scaffold, column, baseline;
    for (const Figures& f : runs) {
        shownStall.push_back(f.shownStallMs);
        if (f.firstFrameMs >= 0) firstFrame.push_back(f.firstFrameMs);
        scaffold.push_back(f.scaffoldMs);
        column.push_back(f.columnMs);
        list.push_back(f.listMs);
        frame.push_back(f.frameMs);
        stall.push_back(f.stallMs);
        rss.push_back(double(f.rssMb));
        if (f.baselineMb >= 0) baseline.push_back(double(f.baselineMb));
        downloads.push_back(f.downloads);
    }
    std::printf("  %s, %zu runs:\n", what, runs.size());
    std::printf("    %s -> Live tab's list holds every channel: median %.0f ms   max %.0f ms\n", from,
                bench::percentile(list, 0.5), bench::percentile(list, 1.0));
    std::printf("    %s -> first frame after it: median %.0f ms   max %.0f ms\n", from, bench::percentile(frame, 0.5),
                bench::percentile(frame, 1.0));
    std::printf("    of which: the scaffold shown at median %.0f ms, the Live tab's column made at median %.0f ms\n",
                bench::percentile(scaffold, 0.5), bench::percentile(column, 0.5));
    if (firstFrame.empty()) {
        std::printf("    longest main-thread stall in between: median %.1f ms   max %.1f ms\n",
                    bench::percentile(stall, 0.5), bench::percentile(stall, 1.0));
    } else {
        std::printf("    the window's first frame at median %.0f ms\n", bench::percentile(firstFrame, 0.5));
        std::printf(
            "    longest main-thread stall from the program's start (before the first frame too): median %.1f ms"
            "   max %.1f ms\n",
            bench::percentile(stall, 0.5), bench::percentile(stall, 1.0));
        std::printf(
            "    longest main-thread stall from the first frame on (the target's): median %.1f ms   max %.1f ms\n",
            bench::percentile(shownStall, 0.5), bench::percentile(shownStall, 1.0));
    }
    std::printf("    downloads of the list: max %.0f\n", bench::percentile(downloads, 1.0));
    std::printf("    resident memory 3 s after: median %.0f MB   max %.0f MB\n", bench::percentile(rss, 0.5),
                bench::percentile(rss, 1.0));
    if (!baseline.empty()) {
        std::printf("    the same program with no playlist, just before the add:");
        for (const Figures& f : runs) std::printf(" %ld MB", f.baselineMb);
        std::printf("   (loaded:");
        for (const Figures& f : runs) std::printf(" %ld MB", f.rssMb);
        std::printf(")\n");
    }
}

} // namespace

int main(int argc, char** argv) {
    // As the program's main() does, before any thread exists.
    tuneAllocator();
    bench::prepareGuiBenchmark();
    QGuiApplication app(argc, argv);
    (void)server();
    bench::runBenchmarks(argc, argv);
    std::printf("\nan M3U playlist of %d entries (%.1f MB) from loopback, 1920x1080 offscreen:\n", kEntries,
                double(server().bytes()) / 1e6);
    if (adds().empty()) {
        std::printf("  no figures: the list never showed\n");
        return 1;
    }
    print("added through the form", adds(), "answer's last byte");
    if (!restarts().empty()) print("restarted with the stored list", restarts(), "program start");
    const auto worst = [](const std::vector<Figures>& runs, auto field) {
        double w = 0;
        for (const Figures& f : runs) w = std::max(w, double(f.*field));
        return w;
    };
    const bool met = worst(adds(), &Figures::frameMs) <= 1'000 && worst(restarts(), &Figures::frameMs) <= 1'000 &&
                     worst(adds(), &Figures::shownStallMs) <= 50 && worst(restarts(), &Figures::shownStallMs) <= 50 &&
                     worst(adds(), &Figures::rssMb) <= 400 && worst(restarts(), &Figures::rssMb) <= 400;
    std::printf(
        "  target: list drawn within 1 s, no stall over 50 ms once the window has drawn its first frame, at most "
        "400 MB -> %s\n",
        met ? "met" : "NOT met");
    return 0;
}
