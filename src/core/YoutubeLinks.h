#pragma once

#include <QString>
#include <QUrl>

#include <QCoroTask>

#include <functional>
#include <optional>

namespace tarvo {

// YouTube videos (trailers, clips, archive footage, cameras) play inside the program while its
// embedded web player can run, else in the system browser. This is the decision and the browser
// road; the embedded player itself lives in youtube_player/ and reports here whether it can run.

// A YouTube video id: exactly 11 letters, digits, "_" or "-". Nothing else reaches a page, a
// thumbnail address or the browser.
[[nodiscard]] bool isYoutubeVideoId(const QString& id);
// The video id of a trailer reference: a bare id (spaces around it allowed), or the id behind
// "v=" of a watch address, "youtu.be/", "embed/" or "/v/", tried in that order; none otherwise.
[[nodiscard]] std::optional<QString> parseYoutubeId(const std::optional<QString>& raw);

// Whether the in-program web view can run: none until known, false for the rest of the run after
// any failure of it (whatever an earlier probe said).
[[nodiscard]] std::optional<bool> youtubeWebViewAvailable();
// The probe's answer: kept only while nothing is recorded yet.
void recordYoutubeWebViewProbe(bool available);
// A web view failed: false from now on.
void recordYoutubeWebViewFailure();
// Starts the probe of the web view (installed by the embedded player); run once per run, by the
// first read of kInAppYoutube.
void setYoutubeWebViewProbe(std::function<void()> probe);

// True while nothing is recorded yet; the first read starts the probe without waiting for it.
[[nodiscard]] bool kInAppYoutube();

// The host of YouTube's watch page (configuration; "www.youtube.com" unless set).
void setYoutubeWatchHost(const QString& host);
// https://<watch host>/watch?v=<id>; empty for an id that is not a video id.
[[nodiscard]] QUrl youtubeWatchUri(const QString& videoId);

// The host of YouTube's still images (configuration; "i.ytimg.com" unless set; the embedded
// player's thumbnail host setting sets it too).
void setYoutubeStillHost(const QString& host);
// https://<still host>/vi/<id>/mqdefault.jpg, the medium still of a video; empty for an id that
// is not a video id.
[[nodiscard]] QString youtubeStill(const QString& videoId);

// Opens an address in the system browser and answers whether it could. Replaceable (tests);
// nullptr restores the platform's launcher.
using YoutubeLauncher = std::function<QCoro::Task<bool>(QUrl)>;
void setYoutubeLauncher(YoutubeLauncher launcher);

// Opens the video's watch page through the launcher. When that fails (or the id is no video id)
// and `snack` is set, calls it with the translated "could_not_open_browser" text.
QCoro::Task<> watchYoutubeInBrowser(QString videoId, std::function<void(const QString&)> snack = {});

// Forgets what the run recorded (tests).
void resetYoutubeLinksForTest();

} // namespace tarvo
