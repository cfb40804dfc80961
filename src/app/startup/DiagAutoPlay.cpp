/*
 * Runs one timed playback per process from an address in the environment. An element takes its
 * configuration when built, then arms itself once it has a window: the first swapped frame starts
 * the delay, and the end of the delay opens the player and sets the quit timer. The constructor
 * and the scene change can both try to arm, so the element's own flags and the process-wide
 * started flag let one attempt through.
 */
#include "app/startup/DiagAutoPlay.h"

#include "core/DesktopExit.h"
#include "core/utils/Clock.h"
#include "core/utils/Log.h"
#include "state/app/UiContext.h"
#include "state/playback/OpenPlayer.h"

#include <QCoreApplication>
#include <QQuickWindow>

#include <algorithm>

namespace tarvo::app {

namespace {

bool g_started = false;
// Two levels: an empty outer value means the environment decides, while an outer value holding
// nothing forces autoplay off.
std::optional<std::optional<DiagAutoPlayConfig>> g_override;

int wholeSeconds(const QString& text, int fallback, int low, int high) {
    bool ok = false;
    // Read as 64 bits so that large numbers are clamped instead of rejected: with limits 5 and
    // 3600, "2" gives 5 and "5000000000" gives 3600. Blank text, "1.5" or "abc" give the fallback.
    const qlonglong n = text.trimmed().toLongLong(&ok);
    if (!ok) return fallback;
    return int(std::clamp<qlonglong>(n, low, high));
}

QCoro::Task<> playDiagnosed(QPointer<QObject> context, playback::Playable playable) {
    state::Container* container = ui::appContainer();
    if (!context || !container) co_return;
    QCoro::Task<> opening = state::openPlayer(context.data(), *container, std::move(playable));
    co_await std::move(opening);
}

} // namespace

std::optional<DiagAutoPlayConfig> diagAutoPlayFromEnv(const player::DiagEnv& env, bool desktop) {
    if (!desktop) return std::nullopt;
    const QString url = env.value(player::kEnvDiagPlayUrl).trimmed();
    if (url.isEmpty()) return std::nullopt;
    if (!url.startsWith(QLatin1String("http://")) && !url.startsWith(QLatin1String("https://"))) return std::nullopt;
    return DiagAutoPlayConfig{url, wholeSeconds(env.value(kEnvDiagPlaySeconds), 60, 5, 3600),
                              wholeSeconds(env.value(kEnvDiagPlayDelay), 5, 0, 600)};
}

const std::optional<DiagAutoPlayConfig>& diagAutoPlayEnvConfig() {
    static const std::optional<DiagAutoPlayConfig> config = [] {
        // A throw caught here settles the value as none for the whole run; one that escaped would
        // leave the static unset and the read would be tried again.
        try {
            return diagAutoPlayFromEnv(player::processDiagEnv(), true);
        } catch (...) {
            log::caught(u"DiagAutoPlay.env");
            return std::optional<DiagAutoPlayConfig>();
        }
    }();
    return config;
}

DiagAutoPlay::DiagAutoPlay(QQuickItem* parent)
    : QQuickItem(parent), m_config(g_override ? *g_override : diagAutoPlayEnvConfig()) {
    // Made under a parent already in a window: the base constructor's scene change did not reach
    // this class yet.
    armOnFirstFrame();
}

DiagAutoPlay::~DiagAutoPlay() {
    if (m_delayTimer) Clock::instance().cancel(m_delayTimer);
}

bool DiagAutoPlay::started() { return g_started; }

void DiagAutoPlay::overrideConfig(std::optional<DiagAutoPlayConfig> config) { g_override = std::move(config); }
void DiagAutoPlay::resetForTests() {
    // The environment's configuration is not read again, as it sits in a function static.
    g_started = false;
    g_override.reset();
}

void DiagAutoPlay::itemChange(ItemChange change, const ItemChangeData& value) {
    QQuickItem::itemChange(change, value);
    if (change == ItemSceneChange && value.window) armOnFirstFrame();
}

void DiagAutoPlay::armOnFirstFrame() {
    if (!m_config || g_started || m_waitingForFrame || m_delayTimer) return;
    QQuickWindow* shown = window();
    if (!shown) return;
    m_waitingForFrame = true;
    // With this element as context, the handler runs on its thread even when the frame is swapped
    // on the render thread.
    connect(
        shown, &QQuickWindow::frameSwapped, this,
        [this] {
            m_waitingForFrame = false;
            if (g_started || m_delayTimer) return;
            m_delayTimer = Clock::instance().callLater(qint64(m_config->delaySeconds) * 1000, this, [this] {
                // Zero means no timer, so the destructor does not cancel one that has already
                // fired.
                m_delayTimer = 0;
                go();
            });
        },
        Qt::SingleShotConnection);
}

void DiagAutoPlay::go() {
    // An element that left its window during the delay stops here with the started flag still
    // clear, so entering a window again can arm it.
    if (g_started || !m_config || !window()) return;
    g_started = true;
    const DiagAutoPlayConfig config = *m_config;
    const QString seconds = QString::number(config.playForSeconds);
    player::PlaybackDiag::out(QStringLiteral("PBDIAG autoplay: opening host=") + player::pbHost(config.url) +
                              QStringLiteral(" container=") + player::pbContainer(config.url) +
                              QStringLiteral(" for ") + seconds + QLatin1Char('s'));
    // Not awaited: dropping the QCoro handle leaves the playback coroutine running.
    [[maybe_unused]] QCoro::Task<> playing = playDiagnosed(
        this,
        playback::Playable({.url = config.url, .title = kDiagAutoPlayTitle, .kind = playback::PlayKind::Episode}));
    // Counted from the open, not from the first picture; a failed playback changes nothing.
    Clock::instance().callLater(qint64(config.playForSeconds) * 1000, QCoreApplication::instance(), [seconds] {
        player::PlaybackDiag::out(QStringLiteral("PBDIAG autoplay: ") + seconds + QStringLiteral("s up — quitting"));
        exitApp();
    });
}

} // namespace tarvo::app
