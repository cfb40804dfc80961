/*
 * Runs one player page per host in Qt WebEngine and carries scripts and messages between it and
 * the C++ side. A host writes its page to a file, a loopback server shared by the run's hosts
 * serves it, and the attached surface shows pageUrl. Scripts leave as scriptRequested with an id
 * and come back through scriptFinished; page messages are fetched by a script run from a repeating
 * timer. Work waits for m_started and, for scripts, also for m_surface, then checks usable(),
 * because the host may have been disposed meanwhile.
 */
#include "WebEngineHost.h"

#include "YoutubePlayerController.h"
#include "core/YoutubeLinks.h"
#include "core/utils/Clock.h"
#include "core/utils/Log.h"

#include <QCoreApplication>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QHttpServer>
#include <QHttpServerResponse>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLibraryInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStandardPaths>
#include <QtWebEngineCore/qtwebenginecoreglobal.h>

namespace tarvo::youtube {

namespace {

constexpr qint64 kFocusReleaseDelayMs = 120;
constexpr int kPollIntervalMs = 100;

// What every host of a run shares: the counter, the environment (old pages cleared, the page
// server, the profile) and the probe.
struct HostRun {
    int hostCounter{0};
    bool environmentStarted{false};
    std::unique_ptr<QHttpServer> server;
    quint16 port{0};
    QPointer<QQuickWebEngineProfile> profile;
    bool probed{false};
};

HostRun& run() {
    static HostRun state;
    return state;
}

// A name is `youtube_`, eleven letters, digits or underscores, the host serial and `.html`, for
// instance `youtube_abcdefghijk_3.html`. loadPlayerHtml() and the server's route both test against
// it, so a change to the naming has to be made here too.
bool isPageFileName(const QString& name) {
    static const QRegularExpression pattern(QStringLiteral("^youtube_[A-Za-z0-9_]{11}_[0-9]+\\.html$"));
    return pattern.match(name).hasMatch();
}

void ensureEnvironment() {
    auto& state = run();
    if (state.environmentStarted) return;
    // Set before the work, so the clearing happens once, ahead of the first host's own page; a
    // later clearing would delete pages still in use.
    state.environmentStarted = true;
    try {
        WebEngineHost::clearOldPages();
    } catch (...) {
        log::caught(u"youtube-clear-pages");
    }
    // Pages are served from the loopback interface only, and only files the hosts wrote.
    state.server = std::make_unique<QHttpServer>();
    state.server->route(QStringLiteral("/<arg>"), [](const QString& name) {
        if (!isPageFileName(name)) return QHttpServerResponse(QHttpServerResponder::StatusCode::NotFound);
        QFile file(QDir(WebEngineHost::pageDirectory()).filePath(name));
        if (!file.open(QIODevice::ReadOnly)) return QHttpServerResponse(QHttpServerResponder::StatusCode::NotFound);
        QHttpServerResponse response(QByteArrayLiteral("text/html; charset=utf-8"), file.readAll());
        response.setHeader(QByteArrayLiteral("Cache-Control"), QByteArrayLiteral("no-store"));
        return response;
    });
    // Port 0 lets the system pick a free port; a result of 0 means listening failed, and start()
    // later reports the reset server as an error.
    state.port = state.server->listen(QHostAddress::LocalHost, 0);
    if (state.port == 0) {
        log::line(u"YOUTUBE", {{u"error", QStringLiteral("page server did not start")}});
        state.server.reset();
    }
    auto* profile = new QQuickWebEngineProfile(QCoreApplication::instance());
    profile->setStorageName(QStringLiteral("youtube_player"));
    profile->setPersistentStoragePath(WebEngineHost::userDataPath());
    profile->setCachePath(QDir(WebEngineHost::userDataPath()).filePath(QStringLiteral("cache")));
    state.profile = profile;
}

QCoro::Task<> swallowedDrain(QCoro::Task<> task) {
    try {
        co_await std::move(task);
    } catch (...) {
        log::caught(u"youtube-drain");
    }
}

} // namespace

// Serials begin at 1. A QCoro task starts running at once, so the shared environment has been set
// up when the constructor returns; the rest of start() follows after its first wait.
WebEngineHost::WebEngineHost(QObject* parent) : YoutubeHost(parent), m_serial(++run().hostCounter) {
    [[maybe_unused]] auto starting = start();
}

WebEngineHost::~WebEngineHost() {
    if (!m_disposed) {
        [[maybe_unused]] auto disposing = dispose();
    }
    stopPolling();
}

QQuickWebEngineProfile* WebEngineHost::profile() const { return run().profile; }

QString WebEngineHost::rootDirectory() {
    QString base = qEnvironmentVariable("LOCALAPPDATA");
    // Not the shared temporary folder: whoever can write the page folder can put script into the
    // player page, so it must be the user's own.
    if (base.isEmpty()) base = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    if (base.isEmpty()) base = QDir::homePath();
    QString organisation = QCoreApplication::organizationName();
    if (organisation.isEmpty()) organisation = QStringLiteral("TarvoTV");
    return QDir(base).filePath(organisation + QStringLiteral("/tarvotv"));
}

QString WebEngineHost::pageDirectory() { return QDir(rootDirectory()).filePath(QStringLiteral("youtube_player")); }

QString WebEngineHost::userDataPath() { return QDir(rootDirectory()).filePath(QStringLiteral("WebEngine")); }

void WebEngineHost::clearOldPages() {
    const QDir dir(pageDirectory());
    if (!dir.exists()) return;
    const QFileInfoList files = dir.entryInfoList(QDir::Files | QDir::Hidden);
    for (const QFileInfo& info : files) {
        if (info.fileName().toLower().endsWith(QStringLiteral(".html"))) QFile::remove(info.absoluteFilePath());
    }
}

void WebEngineHost::probe() {
    auto& state = run();
    if (state.probed) return;
    state.probed = true;
    const QString version = QString::fromLatin1(qWebEngineChromiumVersion());
    QString process = qEnvironmentVariable("QTWEBENGINEPROCESS_PATH");
    if (process.isEmpty())
        process = QDir(QLibraryInfo::path(QLibraryInfo::LibraryExecutablesPath))
                      .filePath(QStringLiteral("QtWebEngineProcess"));
    const bool available = !version.isEmpty() && QFileInfo(process).isExecutable();
    log::line(u"YOUTUBE", {{u"probe", available ? QStringLiteral("available") : QStringLiteral("missing")},
                           {u"chromium", version}});
    recordYoutubeWebViewProbe(available);
}

void WebEngineHost::install() {
    setYoutubeHostFactory([](QObject* parent) -> YoutubeHost* { return new WebEngineHost(parent); });
    setYoutubeWebViewProbe([] { probe(); });
}

void WebEngineHost::resetRunForTest() {
    auto& state = run();
    state.hostCounter = 0;
    state.environmentStarted = false;
    state.server.reset();
    state.port = 0;
    state.probed = false;
}

QString WebEngineHost::withReferrerPolicy(const QString& page) {
    const QString tag = QStringLiteral("<meta name=\"referrer\" content=\"strict-origin-when-cross-origin\" />");
    // Six is the length of `<head>`: with the tag found at 15, the insertion goes to 21, right
    // behind it. A page without that exact text gets the meta tag in front of everything.
    const qsizetype head = page.indexOf(QStringLiteral("<head>"));
    if (head < 0) return tag + u'\n' + page;
    QString out = page;
    out.insert(head + 6, QStringLiteral("\n    ") + tag);
    return out;
}

QCoro::Task<> WebEngineHost::start() {
    QPointer<WebEngineHost> self(this);
    ensureEnvironment();
    // Let the constructor's caller connect to failed() before a failure is reported.
    auto nextTurn = tarvo::sleepFor(0, this);
    co_await nextTurn;
    if (!self) co_return;
    if (m_disposed) {
        m_started.set();
        co_return;
    }
    QString error;
    if (!QDir().mkpath(pageDirectory())) error = QStringLiteral("cannot create the page folder");
    else if (!run().server) error = QStringLiteral("the page server did not start");
    else if (!run().profile) error = QStringLiteral("no web profile");
    // Decided before m_started releases the waiting calls, because they test usable() as soon as
    // they resume.
    m_usable = error.isEmpty() && !m_disposed;
    m_started.set();
    Q_EMIT startedChanged();
    if (!error.isEmpty() && !m_disposed) fail(error);
}

void WebEngineHost::fail(const QString& error) {
    recordYoutubeWebViewFailure();
    // Closing comes before the signal, so whoever handles failed() finds isClosed() true.
    markClosed();
    Q_EMIT failed(error);
}

QCoro::Task<> WebEngineHost::loadPlayerHtml(QString html, QString playerId) {
    QPointer<WebEngineHost> self(this);
    OneShot started = m_started;
    co_await started;
    if (!self || !usable()) co_return;
    m_playerId = playerId;
    const QString name = QStringLiteral("%1_%2.html").arg(playerId).arg(m_serial);
    if (!isPageFileName(name)) {
        log::line(u"YOUTUBE", {{u"refused", QStringLiteral("player-id")}});
        co_return;
    }
    const QString path = QDir(pageDirectory()).filePath(name);
    // QSaveFile replaces the page only at commit(), so the server doesn't hand out a half-written
    // one.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(withReferrerPolicy(html).toUtf8()) < 0 || !file.commit()) {
        if (!m_disposed) fail(QStringLiteral("cannot write the player page"));
        co_return;
    }
    m_pageFile = path;
    ++m_loadCount;
    QUrl url;
    url.setScheme(QStringLiteral("http"));
    url.setHost(QStringLiteral("127.0.0.1"));
    url.setPort(run().port);
    url.setPath(u'/' + name);
    // Loading again keeps the path, so the count makes the address differ, `?load=1` and then
    // `?load=2`, and pageUrl really changes. The checks of navigation and load failures leave the
    // query out.
    url.setQuery(QStringLiteral("load=%1").arg(m_loadCount));
    m_pageUrl = url;
    Q_EMIT pageUrlChanged();
    if (m_surfaceAttached) startPolling();
}

QCoro::Task<QVariant> WebEngineHost::execute(QString script) {
    QPointer<WebEngineHost> self(this);
    OneShot started = m_started;
    co_await started;
    if (!self || !usable()) co_return QVariant();
    OneShot surface = m_surface;
    co_await surface;
    // m_surface stays set after a detach, so the flag is tested as well; without it a script could
    // be sent to a view that is gone and wait for an answer.
    if (!self || !usable() || !m_surfaceAttached) co_return QVariant();
    const int id = m_nextScript++;
    // Shared with m_scripts, so the result can still be read here after the entry has been taken
    // out or the host deleted. It is stored before the signal, because the surface may answer from
    // within it.
    auto pending = std::make_shared<PendingScript>();
    m_scripts.insert(id, pending);
    Q_EMIT scriptRequested(id, script);
    OneShot done = pending->done;
    co_await done;
    co_return pending->result;
}

QCoro::Task<> WebEngineHost::runJavaScript(QString script) {
    QCoro::Task<QVariant> running = execute(std::move(script));
    co_await std::move(running);
}

QCoro::Task<QVariant> WebEngineHost::runJavaScriptReturningResult(QString script) {
    QCoro::Task<QVariant> running = execute(std::move(script));
    const QVariant result = co_await std::move(running);
    co_return result;
}

void WebEngineHost::scriptFinished(int id, const QVariant& result) {
    // Taking the entry out makes a second answer to the same id, or one that arrives after a
    // detach, find nothing.
    const auto pending = m_scripts.take(id);
    if (!pending) return;
    pending->result = result;
    pending->done.set();
}

void WebEngineHost::startPolling() {
    // Starting again restarts the wait, as a running interval timer would.
    stopPolling();
    m_poll = Clock::instance().callLater(kPollIntervalMs, this, [this] {
        // This timer has already fired, so its id is cleared before startPolling() would cancel
        // it. The next round is set before the page is asked, so the interval doesn't wait for the
        // answer.
        m_poll = 0;
        startPolling();
        pollMessages();
    });
}

void WebEngineHost::stopPolling() {
    if (m_poll != 0) Clock::instance().cancel(std::exchange(m_poll, 0));
}

void WebEngineHost::pollMessages() {
    // One collection at a time: if the page takes 250 ms to answer, the rounds at 100 and 200 ms
    // do nothing and the one at 300 collects next.
    if (m_draining || !usable() || !m_surfaceAttached) return;
    [[maybe_unused]] auto draining = swallowedDrain(drain());
}

QCoro::Task<> WebEngineHost::drain() {
    QPointer<WebEngineHost> self(this);
    m_draining = true;
    // The page answers with a JSON array in a string. A page without the function gives `[]`, and
    // an invalid result parses to an empty array as well, so nothing is emitted.
    QCoro::Task<QVariant> running = execute(QStringLiteral("window.__tarvoTake ? window.__tarvoTake() : '[]'"));
    const QVariant result = co_await std::move(running);
    if (!self) co_return;
    m_draining = false;
    if (m_disposed) co_return;
    const QJsonArray texts = QJsonDocument::fromJson(result.toString().toUtf8()).array();
    for (const QJsonValue& text : texts) {
        // Only texts are page messages; a failure while handling one is the handler's alone.
        if (!text.isString()) continue;
        try {
            Q_EMIT message(text.toString());
        } catch (...) {
            log::caught(u"youtube-message");
        }
        if (!self || m_disposed) co_return;
    }
}

void WebEngineHost::attachSurface() {
    if (m_disposed) return;
    m_surfaceAttached = true;
    m_surface.set();
    if (!m_pageUrl.isEmpty()) startPolling();
}

void WebEngineHost::detachSurface() {
    m_surfaceAttached = false;
    stopPolling();
    // The collection in flight is about to be abandoned, and a surface attached later must be able
    // to start a new one.
    m_draining = false;
    // A script sent to a view that is gone never answers.
    const auto pending = std::exchange(m_scripts, {});
    // m_scripts was emptied before the waiters are released, since one that resumes may change it
    // during the loop; their results stay invalid variants.
    for (const auto& script : pending) script->done.set();
}

bool WebEngineHost::allowsNavigation(const QUrl& url, bool mainFrame) const {
    bool allowed = false;
    if (url.scheme() == u"about") {
        allowed = true;
    } else if (mainFrame) {
        allowed = url.scheme() == u"http" && url.host() == u"127.0.0.1" && url.port() == run().port &&
                  !m_pageFile.isEmpty() && url.path() == u'/' + QFileInfo(m_pageFile).fileName();
    } else {
        // Scheme, host and port must all match the embed origin; a URL without an explicit port
        // reports -1 on both sides, so the default origin matches itself.
        const QUrl player(youtubeEmbedOrigin());
        allowed = url.scheme() == player.scheme() && url.host() == player.host() && url.port() == player.port();
    }
    if (!allowed) {
        log::line(u"YOUTUBE", {{u"refused", QStringLiteral("navigation")}, {u"host", url.host()}});
        const_cast<WebEngineHost*>(this)->refusedNavigation(url);
    }
    return allowed;
}

void WebEngineHost::pageLoadChanged(const QUrl& url, bool failed, const QString& error) {
    // Only the path is compared, so a failure of this page counts whatever its `load` number,
    // while a failure of another path is ignored.
    if (!failed || m_disposed || url.isEmpty() || url.path() != m_pageUrl.path()) return;
    fail(QStringLiteral("page load failed: ") + error);
}

void WebEngineHost::viewFailed(const QString& error) {
    if (!m_disposed) fail(error);
}

void WebEngineHost::webFocusChanged(bool hasFocus) {
    m_webHasFocus = hasFocus;
    if (!hasFocus || m_disposed) return;
    // Focus gained during a press is handed back later by pointerActive(); handing it back now
    // would take it from the click.
    if (!m_pointerPressed) Q_EMIT focusHandBack();
    else m_pendingFocusRelease = true;
}

void WebEngineHost::pointerActive(bool pressed) {
    m_pointerPressed = pressed;
    if (pressed || m_disposed || !(m_pendingFocusRelease || m_webHasFocus)) return;
    m_pendingFocusRelease = false;
    // Only once the click is over: the web view keeps the focus it needs for the click itself.
    QPointer<WebEngineHost> self(this);
    Clock::instance().callLater(kFocusReleaseDelayMs, this, [self] {
        // The state is tested again after the 120 ms: a new press, a lost focus or disposal in the
        // meantime cancels the hand-back.
        if (self && !self->m_disposed && self->m_webHasFocus && !self->m_pointerPressed) Q_EMIT self->focusHandBack();
    });
}

QCoro::Task<> WebEngineHost::dispose() {
    if (m_disposed) co_return;
    // Set first, so that a second call returns above and code resumed by the signals below finds
    // usable() false.
    m_disposed = true;
    markClosed();
    const bool hadFocus = m_webHasFocus;
    stopPolling();
    if (hadFocus) Q_EMIT focusHandBack();
    const auto pending = std::exchange(m_scripts, {});
    for (const auto& script : pending) script->done.set();
    m_started.set();
    m_surface.set();
    Q_EMIT disposedChanged();
    if (!m_pageFile.isEmpty()) QFile::remove(m_pageFile);
    co_return;
}

} // namespace tarvo::youtube
