#pragma once

#include "youtube_player/YoutubeHost.h"

#include <QMap>
#include <QStringList>

#include <functional>
#include <memory>

namespace tarvo::test {

// A host that records the scripts it is given and answers result scripts from a table; a script
// listed in `unanswered` never completes (a page that hangs).
class FakeYoutubeHost : public youtube::YoutubeHost {
public:
    using YoutubeHost::YoutubeHost;

    QStringList scripts;
    QMap<QString, QVariant> answers;
    QStringList unanswered;
    QString loadedHtml;
    int loads{0};
    bool disposedOnce{false};
    std::function<void()> onDispose; // for a test that outlives the host

    QCoro::Task<> loadPlayerHtml(QString html, QString) override {
        loadedHtml = html;
        ++loads;
        co_return;
    }
    QCoro::Task<> runJavaScript(QString script) override {
        if (isClosed()) co_return;
        scripts << script;
        if (unanswered.contains(script)) {
            OneShot never;
            co_await never;
        }
    }
    QCoro::Task<QVariant> runJavaScriptReturningResult(QString script) override {
        if (isClosed()) co_return QVariant();
        scripts << script;
        co_return answers.value(script);
    }
    QCoro::Task<> dispose() override {
        disposedOnce = true;
        if (onDispose) onDispose();
        markClosed();
        co_return;
    }
    void post(const QString& text) { Q_EMIT message(text); }
    void breakDown(const QString& error) {
        markClosed();
        Q_EMIT failed(error);
    }
};

// Installs a factory whose hosts the test can reach (the latest one in `last`).
struct FakeHostFactory {
    FakeYoutubeHost* last{nullptr};
    FakeHostFactory() {
        youtube::setYoutubeHostFactory([this](QObject* parent) {
            last = new FakeYoutubeHost(parent);
            return last;
        });
    }
    ~FakeHostFactory() { youtube::setYoutubeHostFactory({}); }
};

} // namespace tarvo::test
