/*
 * Decides whether a YouTube video can play inside the program and builds the watch and still-image
 * addresses. What the run learns or is configured with sits in one process-wide record: the
 * setters write it, the readers look it up at call time. An id passes one pattern check before it
 * goes into an address, so a bad one ends as an empty address and, on the browser road, as the
 * failure message. The probe has to be installed before the first kInAppYoutube() call, because
 * that call uses up the single start.
 */
#include "core/YoutubeLinks.h"

#include "core/i18n/LocaleController.h"
#include "core/utils/Log.h"

#include <QDesktopServices>
#include <QRegularExpression>
#include <QUrlQuery>

#include <array>

namespace tarvo {

namespace {

struct LinksState {
    std::optional<bool> available;
    bool probeStarted{false};
    std::function<void()> probe;
    QString watchHost{QStringLiteral("www.youtube.com")};
    QString stillHost{QStringLiteral("i.ytimg.com")};
    YoutubeLauncher launcher;
};

// Built on first use, so a setter that runs during static initialisation still finds it ready.
LinksState& links() {
    static LinksState state;
    return state;
}

QCoro::Task<bool> platformLaunch(QUrl url) { co_return QDesktopServices::openUrl(url); }

} // namespace

bool isYoutubeVideoId(const QString& id) {
    static const QRegularExpression pattern(QStringLiteral("^[A-Za-z0-9_-]{11}$"));
    return pattern.match(id).hasMatch();
}

std::optional<QString> parseYoutubeId(const std::optional<QString>& raw) {
    if (!raw) return std::nullopt;
    const QString text = raw->trimmed();
    if (text.isEmpty()) return std::nullopt;
    if (isYoutubeVideoId(text)) return text;
    static const std::array<QRegularExpression, 4> patterns{
        QRegularExpression(QStringLiteral("[?&]v=([A-Za-z0-9_-]{11})")),
        QRegularExpression(QStringLiteral("youtu\\.be/([A-Za-z0-9_-]{11})")),
        QRegularExpression(QStringLiteral("embed/([A-Za-z0-9_-]{11})")),
        QRegularExpression(QStringLiteral("/v/([A-Za-z0-9_-]{11})"))};
    for (const QRegularExpression& pattern : patterns) {
        if (const auto match = pattern.match(text); match.hasMatch()) return match.captured(1);
    }
    return std::nullopt;
}

std::optional<bool> youtubeWebViewAvailable() { return links().available; }

void recordYoutubeWebViewProbe(bool available) {
    // A probe that answers true after a failure was recorded finds a value here and changes
    // nothing.
    if (!links().available) links().available = available;
}

void recordYoutubeWebViewFailure() { links().available = false; }

void setYoutubeWebViewProbe(std::function<void()> probe) { links().probe = std::move(probe); }

bool kInAppYoutube() {
    auto& state = links();
    if (!state.probeStarted) {
        // Set before the probe runs, so a probe that reads kInAppYoutube() itself does not start
        // another one. An answer recorded during the call already counts in the return below.
        state.probeStarted = true;
        if (state.probe) state.probe();
    }
    return state.available.value_or(true);
}

void setYoutubeWatchHost(const QString& host) { links().watchHost = host; }

void setYoutubeStillHost(const QString& host) { links().stillHost = host; }

QString youtubeStill(const QString& videoId) {
    if (!isYoutubeVideoId(videoId)) return {};
    return QStringLiteral("https://") + links().stillHost + QStringLiteral("/vi/") + videoId +
           QStringLiteral("/mqdefault.jpg");
}

QUrl youtubeWatchUri(const QString& videoId) {
    if (!isYoutubeVideoId(videoId)) return {};
    QUrl url;
    url.setScheme(QStringLiteral("https"));
    url.setHost(links().watchHost);
    url.setPath(QStringLiteral("/watch"));
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("v"), videoId);
    url.setQuery(query);
    return url;
}

void setYoutubeLauncher(YoutubeLauncher launcher) { links().launcher = std::move(launcher); }

QCoro::Task<> watchYoutubeInBrowser(QString videoId, std::function<void(const QString&)> snack) {
    bool opened = false;
    try {
        const QUrl url = youtubeWatchUri(videoId);
        if (url.isValid() && !url.isEmpty()) {
            // The local copy keeps the callable alive while the coroutine is suspended, even if
            // setYoutubeLauncher() replaces the stored one meanwhile.
            YoutubeLauncher launch = links().launcher ? links().launcher : YoutubeLauncher(platformLaunch);
            QCoro::Task<bool> launching = launch(url);
            opened = co_await std::move(launching);
        } else {
            log::line(u"YOUTUBE", {{u"refused", QStringLiteral("video-id")}});
        }
    } catch (...) {
        log::caught(u"watchYoutubeInBrowser");
        opened = false;
    }
    // A refused id, a launcher that answers false and an exception all meet here, so the user gets
    // the same message for each.
    if (!opened && snack) snack(i18n::LocaleController::instance().tr(QStringLiteral("could_not_open_browser")));
}

// Assigning a fresh record also restores the default hosts, drops the installed probe and
// launcher, and lets a probe start again.
void resetYoutubeLinksForTest() { links() = LinksState{}; }

} // namespace tarvo
