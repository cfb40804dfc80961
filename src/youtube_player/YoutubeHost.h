#pragma once

#include "core/AsyncWait.h"

#include <QObject>
#include <QString>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <QCoroTask>

#include <functional>

namespace tarvo::youtube {

// What the player controller needs of the web view that shows one player page: load the page,
// run scripts on it, hear the texts the page posts, and know when the view is gone or broken.
// The program's host is WebEngineHost (Qt WebEngine); tests use a scripted one.
class YoutubeHost : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by a player controller")

public:
    explicit YoutubeHost(QObject* parent = nullptr) : QObject(parent) {}
    ~YoutubeHost() override = default;

    // Completes when the page is in place and its navigation started, or nothing was done.
    virtual QCoro::Task<> loadPlayerHtml(QString html, QString playerId) = 0;
    // Completes after the script ran; its result is dropped.
    virtual QCoro::Task<> runJavaScript(QString script) = 0;
    // The script's result, or an invalid QVariant when there is none.
    virtual QCoro::Task<QVariant> runJavaScriptReturningResult(QString script) = 0;
    // Releases the view; later calls do nothing.
    virtual QCoro::Task<> dispose() = 0;

    // Set by a failure or by disposal, so that nothing keeps waiting for a page that will not come.
    [[nodiscard]] const OneShot& closedSignal() const { return m_closed; }
    [[nodiscard]] bool isClosed() const { return m_closed.isSet(); }

Q_SIGNALS:
    // A text the page posted.
    void message(const QString& text);
    // Start-up or page load failed.
    void failed(const QString& error);
    void closed();

protected:
    void markClosed() {
        if (m_closed.isSet()) return;
        m_closed.set();
        Q_EMIT closed();
    }

private:
    OneShot m_closed;
};

using YoutubeHostFactory = std::function<YoutubeHost*(QObject* parent)>;
// Replaces how controllers make their host (the program installs the WebEngine host; tests a fake).
void setYoutubeHostFactory(YoutubeHostFactory factory);
[[nodiscard]] YoutubeHost* createYoutubeHost(QObject* parent);

// Where the player page gets YouTube's embeddable player from (scheme and host, no path):
// YouTube's cookie-less embed host unless set (tests point it at a local stand-in).
void setYoutubeEmbedOrigin(const QString& origin);
[[nodiscard]] QString youtubeEmbedOrigin();
// The host of YouTube's thumbnail images.
void setYoutubeThumbnailHost(const QString& host);
[[nodiscard]] QString youtubeThumbnailHost();
// The address of YouTube's player API script that the page loads.
void setYoutubeApiScript(const QString& address);
[[nodiscard]] QString youtubeApiScript();

} // namespace tarvo::youtube
