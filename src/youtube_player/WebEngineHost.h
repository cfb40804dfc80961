#pragma once

#include "YoutubeHost.h"
#include "core/utils/Clock.h"

#include <QDir>
#include <QHash>
#include <QPointer>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

#include <memory>

#include <QQuickWebEngineProfile>

namespace tarvo::youtube {

// The host of one player page on Qt WebEngine. Pages are written to the page folder and served to
// the web view from a loopback server of the run, one file per player id and host serial; the
// page folder is emptied of old pages when the first host of a run starts. The web view itself is
// the QML WebEngineView of YoutubeWebSurface, which attaches to its host: scripts, page messages,
// navigation checks and focus go through here. The page exposes nothing to its scripts: the host
// collects the page's messages by asking the page for them.
class WebEngineHost : public YoutubeHost {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by a player controller")
    Q_PROPERTY(QUrl pageUrl READ pageUrl NOTIFY pageUrlChanged)
    Q_PROPERTY(bool disposed READ disposed NOTIFY disposedChanged)
    Q_PROPERTY(bool started READ started NOTIFY startedChanged)
    Q_PROPERTY(QQuickWebEngineProfile* profile READ profile CONSTANT)

public:
    explicit WebEngineHost(QObject* parent = nullptr);
    ~WebEngineHost() override;

    QCoro::Task<> loadPlayerHtml(QString html, QString playerId) override;
    QCoro::Task<> runJavaScript(QString script) override;
    QCoro::Task<QVariant> runJavaScriptReturningResult(QString script) override;
    QCoro::Task<> dispose() override;

    [[nodiscard]] QUrl pageUrl() const { return m_pageUrl; }
    [[nodiscard]] bool disposed() const { return m_disposed; }
    [[nodiscard]] bool started() const { return m_started.isSet(); }
    [[nodiscard]] QQuickWebEngineProfile* profile() const;
    [[nodiscard]] int serial() const { return m_serial; }
    [[nodiscard]] int loadCount() const { return m_loadCount; }
    [[nodiscard]] QString pageFile() const { return m_pageFile; }
    [[nodiscard]] bool surfaceAttached() const { return m_surfaceAttached; }

    // The page with the referrer policy the embedded player needs (YouTube refuses embeds that
    // send no referrer).
    [[nodiscard]] static QString withReferrerPolicy(const QString& page);
    // Per-user folders: the root is LOCALAPPDATA (else the user's cache folder), then the
    // organisation, then "tarvotv".
    [[nodiscard]] static QString rootDirectory();
    [[nodiscard]] static QString pageDirectory();
    [[nodiscard]] static QString userDataPath();
    // Deletes every "*.html" of the page folder (any case); other files stay.
    static void clearOldPages();
    // Checks once per run whether Qt WebEngine can run here and records it for the YouTube links.
    static void probe();
    // Installs this host as the controllers' host and its probe as the links' probe.
    static void install();
    // Forgets the run's shared state (tests): the host counter, the page server, the clearing.
    static void resetRunForTest();

    // --- the surface's side (YoutubeWebSurface.qml) ---
    Q_INVOKABLE void attachSurface();
    Q_INVOKABLE void detachSurface();
    // Only this host's page in the main frame, and only the video service's player in frames.
    Q_INVOKABLE bool allowsNavigation(const QUrl& url, bool mainFrame) const;
    Q_INVOKABLE void scriptFinished(int id, const QVariant& result);
    Q_INVOKABLE void pageLoadChanged(const QUrl& url, bool failed, const QString& error);
    Q_INVOKABLE void viewFailed(const QString& error);
    Q_INVOKABLE void webFocusChanged(bool hasFocus);
    Q_INVOKABLE void pointerActive(bool pressed);

Q_SIGNALS:
    void pageUrlChanged();
    void disposedChanged();
    void startedChanged();
    void scriptRequested(int id, const QString& script);
    // The surface gives keyboard focus back to the program.
    void focusHandBack();
    void refusedNavigation(const QUrl& url);

private:
    QCoro::Task<> start();
    QCoro::Task<QVariant> execute(QString script);
    void fail(const QString& error);
    void pollMessages();
    void startPolling();
    void stopPolling();
    QCoro::Task<> drain();
    [[nodiscard]] bool usable() const { return m_usable && !m_disposed; }

    int m_serial{0};
    int m_loadCount{0};
    QString m_pageFile;
    QString m_playerId;
    QUrl m_pageUrl;
    bool m_disposed{false};
    bool m_usable{false};
    bool m_surfaceAttached{false};
    bool m_webHasFocus{false};
    bool m_pointerPressed{false};
    bool m_pendingFocusRelease{false};
    bool m_draining{false};
    OneShot m_started;
    OneShot m_surface;
    // The next collection of the page's queued events while the page and its view are there.
    Clock::TimerId m_poll{0};
    int m_nextScript{1};
    struct PendingScript {
        OneShot done;
        QVariant result;
    };
    QHash<int, std::shared_ptr<PendingScript>> m_scripts;
};

} // namespace tarvo::youtube
