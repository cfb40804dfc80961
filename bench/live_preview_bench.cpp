// Live preview start: the program as it runs, its live tab on a loopback Xtream panel that holds
// every response back 150 ms (the stream included), and the time from Enter on a focused channel
// row to the preview's first rendered picture. Each round moves down one row first, so the
// preview switches channel as a user zapping through the column sees it. Each round also prints
// when the tab had the preview's address (the tap's line checks and play request are done) and
// when the player's view was attached (the engine opens on the next turn). Needs an X display
// with OpenGL: run it under xvfb-run (there the window's frames are drawn in software, which
// the figures include).
#include "app/TestProfile.h"
#include "app/startup/AppRoot.h"
#include "core/DesktopExit.h"
#include "core/Preferences.h"
#include "core/SecureStorage.h"
#include "core/ServiceAddress.h"
#include "fakes/FakeSecureBackend.h"
#include "fakes/FakeXtreamPanel.h"
#include "features/live/LiveScreenState.h"
#include "state/app/RepositoryCells.h"
#include "support/Async.h"
#include "widgets/video/LivePreviewPlayer.h"

#include "BenchCommon.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>
#include <memory>
#include <vector>

using namespace tarvo;
using namespace tarvo::test;
using namespace Qt::StringLiterals;
using tarvo::bench::median;

namespace {

constexpr int kDelayMs = 150;
constexpr int kRounds = 7;

// A visible item of that name in the window's item tree (a Repeater's items are not QObject
// children of the window).
QQuickItem* visibleItemBelow(QQuickItem* node, const QString& name) {
    for (QQuickItem* child : node->childItems()) {
        if (!child->isVisible()) continue;
        if (child->objectName() == name) return child;
        if (QQuickItem* hit = visibleItemBelow(child, name)) return hit;
    }
    return nullptr;
}

QQuickItem* visibleItem(QQuickWindow* window, const QString& name) {
    return visibleItemBelow(window->contentItem(), name);
}

QString focusPath(QQuickWindow* window) {
    QStringList names;
    for (QQuickItem* i = window->activeFocusItem(); i; i = i->parentItem())
        if (!i->objectName().isEmpty()) names << i->objectName();
    return names.join(u" < "_s);
}

void key(QQuickWindow* window, Qt::Key k) {
    QTest::keyClick(window, k);
    QTest::qWait(60);
}

int fail(const char* what, QQuickWindow* window = nullptr) {
    std::fprintf(stderr, "live_preview_bench: %s%s%s\n", what, window ? " — focus at " : "",
                 window ? focusPath(window).toUtf8().constData() : "");
    return 1;
}

} // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    if (QGuiApplication::platformName() != u"xcb"_s) return fail("needs an X display (run under xvfb-run)");

    QTemporaryDir home;
    if (!pointHomeInto(home)) return fail("no profile folder");
    DesktopExit::reset();
    pinLanguageStore();
    const std::unique_ptr<Preferences> prefs = Preferences::inMemory();
    Preferences::setInstance(prefs.get());
    prefs->setValue(u"seen_disclaimer_v1"_s, true);
    SerialSecureStorage::setDefaultBackend(std::make_shared<FakeSecureBackend>());
    FakeXtreamPanel panel(PanelCatalogue{.channels = 40});
    panel.setCredentials("viewer", "secret");
    panel.enableMedia();
    FakeHttpServer service; // the maker's service, a local stand-in
    setServiceBaseUrlOverride(QString::fromStdString(service.baseUrl()));

    auto root = std::make_unique<app::AppRoot>(std::nullopt);
    if (!root->start()) return fail("the program did not start");
    auto* window = qobject_cast<QQuickWindow*>(root->engine()->rootObjects().value(0));
    if (!window) return fail("no window");
    window->resize(1920, 1080);
    window->requestActivate();
    if (!waitUntil([&] { return window->isExposed() && window->isActive(); }, 10'000)) return fail("window not active");
    auto repo = root->container()->read(state::playlistRepositoryProvider);
    (void)await(repo->addXtream(u"Home"_s, panel.base(), u"viewer"_s, u"secret"_s));
    if (!waitUntil([&] { return visibleItem(window, u"mainScaffold"_s) != nullptr; }, 20'000))
        return fail("no scaffold");
    // Every answer of the panel from here on comes 150 ms late.
    panel.addFault("*", PanelFault::slowFirstByte(kDelayMs));

    // The Live tab by keys, then the first row of its channel column.
    if (!waitUntil([&] { return focusPath(window).contains(u"navTab"_s); }, 10'000))
        return fail("no bar focus", window);
    for (int i = 0; i < 8 && !focusPath(window).startsWith(u"navTab1"_s); ++i) key(window, Qt::Key_Right);
    key(window, Qt::Key_Return);
    ui::LiveScreenState* live = nullptr;
    if (!waitUntil(
            [&] {
                QQuickItem* tab = visibleItem(window, u"tabPage1"_s);
                live = tab ? tab->findChild<ui::LiveScreenState*>() : nullptr;
                return live && live->channelModel()->rowCount() > kRounds + 2;
            },
            30'000))
        return fail("the live tab never listed the channels", window);
    const auto onRow = [&] { return focusPath(window).contains(u"liveRow_"_s); };
    for (int i = 0; i < 6 && !onRow(); ++i)
        key(window, focusPath(window).contains(u"rail:"_s) ? Qt::Key_Right : Qt::Key_Down);
    if (!onRow()) return fail("no channel row took the focus", window);

    std::vector<double> samples;
    // One round to warm up (the first engine, the decoders), then the measured ones.
    for (int round = 0; round <= kRounds; ++round) {
        key(window, Qt::Key_Down);
        const QString before = live->highlightedIdText();
        QElapsedTimer timer;
        timer.start();
        QTest::keyClick(window, Qt::Key_Return);
        // When the tab had the address and when the player's view was attached (it opens then).
        double addressMs = -1, attachedMs = -1;
        const bool shown = waitUntil(
            [&] {
                const bool mine = live->highlightedIdText() != before;
                if (mine && addressMs < 0 && live->previewing()) addressMs = double(timer.nsecsElapsed()) / 1e6;
                ui::LivePreviewPlayer* p = live->preview();
                if (mine && attachedMs < 0 && p && p->attached() && p->config().streamUrl == live->previewUrl())
                    attachedMs = double(timer.nsecsElapsed()) / 1e6;
                return mine && p && p->ready() && p->engine() != nullptr;
            },
            20'000);
        const double ms = double(timer.nsecsElapsed()) / 1e6;
        if (!shown) return fail("the preview showed no picture", window);
        if (round > 0) samples.push_back(ms);
        std::printf("  round %d: %.1f ms (address at %.1f, view attached at %.1f)%s\n", round, ms, addressMs,
                    attachedMs, round == 0 ? " (warm-up)" : "");
        QTest::qWait(500);
    }
    std::printf("\nlive preview, Enter on a focused row -> first picture, %d ms before every panel response,"
                " median of %d: %.1f ms (goal under 800 ms)\n",
                kDelayMs, kRounds, median(samples));

    root.reset();
    SerialSecureStorage::setDefaultBackend(nullptr);
    Preferences::setInstance(nullptr);
    setServiceBaseUrlOverride(QString());
    return 0;
}
