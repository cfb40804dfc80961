/*
 * Drives an embedded YouTube player by running scripts in a host's page and keeps m_value in step
 * with what the page reports. A command passes prepare() before it reaches the page: those sent
 * through run() and runWithResult() wait until init() has handed the page to the host, and all
 * wait for the page's Ready message or the end of the host. Texts from the page go through
 * handleMessage() to update(), which changes m_value and publishes a copy in a later event-loop
 * turn. close() stops the video, disposes the host and releases what still waits.
 */
#include "YoutubePlayerController.h"

#include "core/YoutubeLinks.h"
#include "core/utils/Log.h"

#include <QCoreApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

#include <simdjson.h>

#include <cmath>

namespace tarvo::youtube {

namespace {

// Runs a command nobody waits for; its failure (a readiness time-out, a closed host) is dropped.
QCoro::Task<> swallowed(QCoro::Task<> task) {
    try {
        co_await std::move(task);
    } catch (...) {
        log::caught(u"youtube-command");
    }
}

// Starts a command and lets go of it: a QCoro task runs on after its handle is destroyed, and
// swallowed() takes care of the exceptions.
void detach(QCoro::Task<> task) { [[maybe_unused]] auto running = swallowed(std::move(task)); }

YoutubeHostFactory& hostFactory() {
    static YoutubeHostFactory factory;
    return factory;
}

struct YoutubeConfig {
    QString embedOrigin{QStringLiteral("https://www.youtube-nocookie.com")};
    QString thumbnailHost{QStringLiteral("i.ytimg.com")};
    QString apiScript{QStringLiteral("https://www.youtube.com/iframe_api")};
};

YoutubeConfig& config() {
    static YoutubeConfig c;
    return c;
}

// Turns a text into a quoted, escaped JSON string. It is wrapped in an array because QJsonDocument
// holds no bare value, then the brackets are cut: `["abc"]` becomes `"abc"]` and then `"abc"`.
QString jsonText(const QString& text) {
    return QString::fromUtf8(QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact)).mid(1).chopped(1);
}

// One entry of a page message, its value as Qt JSON.
struct Entry {
    QString key;
    QJsonValue value;
};

// The entries of a JSON object in the order the page wrote them (Qt's object sorts its keys).
std::optional<std::vector<Entry>> orderedEntries(const QByteArray& text) {
    simdjson::dom::parser parser;
    simdjson::dom::element doc;
    if (parser.parse(text.constData(), size_t(text.size())).get(doc) != simdjson::SUCCESS) return std::nullopt;
    simdjson::dom::object object;
    if (doc.get_object().get(object) != simdjson::SUCCESS) return std::nullopt;
    std::vector<Entry> entries;
    for (auto field : object) {
        // Each value is written out again and parsed by Qt inside brackets, as QJsonDocument holds
        // an object or an array: 5 becomes `[5]`, whose first item is the value. Repeated keys are
        // kept as separate entries.
        const std::string raw = simdjson::minify(field.value);
        const QJsonArray wrapped =
            QJsonDocument::fromJson(QByteArray("[") + QByteArray::fromStdString(raw) + "]").array();
        entries.push_back({QString::fromUtf8(field.key.data(), qsizetype(field.key.size())), wrapped.at(0)});
    }
    return entries;
}

// JSON makes no difference between 1 and 1.0, so both give 1; 1.5 and the text "1" give none.
std::optional<int> wholeNumber(const QJsonValue& value) {
    if (!value.isDouble()) return std::nullopt;
    const double d = value.toDouble();
    if (std::floor(d) != d) return std::nullopt;
    return int(d);
}

} // namespace

void setYoutubeHostFactory(YoutubeHostFactory factory) { hostFactory() = std::move(factory); }

YoutubeHost* createYoutubeHost(QObject* parent) { return hostFactory() ? hostFactory()(parent) : nullptr; }

void setYoutubeEmbedOrigin(const QString& origin) { config().embedOrigin = origin; }
QString youtubeEmbedOrigin() { return config().embedOrigin; }
void setYoutubeThumbnailHost(const QString& host) {
    config().thumbnailHost = host;
    // The clip lists' stills come from the same host.
    tarvo::setYoutubeStillHost(host);
}
QString youtubeThumbnailHost() { return config().thumbnailHost; }
void setYoutubeApiScript(const QString& address) { config().apiScript = address; }
QString youtubeApiScript() { return config().apiScript; }

// m_playerId is computed from the member, as the parameter has been moved from. Members are
// initialised in declaration order, so m_initialVideoId must stay declared before m_playerId.
YoutubePlayerController::YoutubePlayerController(QString videoId, YoutubePlayerParams params, QObject* parent)
    : QObject(parent), m_initialVideoId(std::move(videoId)), m_params(params),
      m_playerId(playerIdFor(m_initialVideoId)) {
    m_host = createYoutubeHost(this);
    if (!m_host) {
        // No web view can be made here: behave as a host that failed at once.
        recordYoutubeWebViewFailure();
        m_readyOrClosed.set();
        m_value.error = YoutubeError::unknown;
        return;
    }
    connect(m_host, &YoutubeHost::message, this, &YoutubePlayerController::handleMessage);
    connect(m_host, &YoutubeHost::failed, this, [this](const QString& error) {
        log::line(u"YOUTUBE", {{u"source", QStringLiteral("ostrel/webview2")}, {u"error", error}});
        update({.error = YoutubeError::unknown});
    });
    connect(m_host, &YoutubeHost::closed, this, [this] { m_readyOrClosed.set(); });
    // A host that closed inside its own constructor sent its signal before the connection existed.
    if (m_host->isClosed()) m_readyOrClosed.set();
}

YoutubePlayerController::~YoutubePlayerController() {
    // Waiting commands must not resume into a deleted controller: release them first.
    m_closed = true;
    // The waiting commands' QPointers are still set at this point, since QObject clears them in
    // its own destructor; it is m_closed that makes prepare() return false to a command resumed
    // here.
    m_initialised.set();
    m_readyOrClosed.set();
}

// Returns null for a refused id, so callers must check. The load command is issued at once but
// waits in prepare() until init() has run and the page is ready.
YoutubePlayerController* YoutubePlayerController::fromVideoId(const QString& videoId, YoutubePlayerParams params,
                                                              std::optional<double> startSeconds, QObject* parent) {
    if (!isYoutubeVideoId(videoId)) {
        log::line(u"YOUTUBE", {{u"refused", QStringLiteral("video-id")}});
        return nullptr;
    }
    auto* controller = new YoutubePlayerController(videoId, params, parent);
    detach(controller->loadVideoById(videoId, startSeconds));
    return controller;
}

QUrl YoutubePlayerController::thumbnail(const QString& videoId) {
    if (!isYoutubeVideoId(videoId)) return {};
    QUrl url;
    url.setScheme(QStringLiteral("https"));
    url.setHost(youtubeThumbnailHost());
    url.setPath(QStringLiteral("/vi_webp/%1/hqdefault.webp").arg(videoId));
    return url;
}

// Only hyphens change: `a-b_c-d_e-f` gives `youtube_a_b_c_d_e_f`, which fits the page file names
// WebEngineHost accepts. Ids that differ just in `-` and `_` give the same result.
QString YoutubePlayerController::playerIdFor(const QString& videoId) {
    return QStringLiteral("youtube_") + QString(videoId).replace(u'-', u'_');
}

// Works in one pass over the original page: the text before each match and then its value are
// appended to out. An inserted value that itself contains `<<host>>` is thus left alone, and a
// placeholder without a value stays in the page as written.
QString YoutubePlayerController::fillTemplate(QString page, const QList<std::pair<QString, QString>>& values) {
    static const QRegularExpression placeholder(QStringLiteral("<<([a-zA-Z]+)>>"));
    QString out;
    qsizetype last = 0;
    auto it = placeholder.globalMatch(page);
    while (it.hasNext()) {
        const auto match = it.next();
        out += QStringView(page).mid(last, match.capturedStart() - last);
        const QString name = match.captured(1);
        auto found = std::find_if(values.begin(), values.end(), [&](const auto& v) { return v.first == name; });
        out += found != values.end() ? found->second : match.captured(0);
        last = match.capturedEnd();
    }
    out += QStringView(page).mid(last);
    return out;
}

void YoutubePlayerController::probeWebView() {
    // The host side installs the probe; see WebEngineHost::probe.
    [[maybe_unused]] const bool inApp = kInAppYoutube();
}

bool YoutubePlayerController::loading() const { return m_loading; }

QString YoutubePlayerController::playerHtml() const {
    QFile file(QStringLiteral(":/qt/qml/TarvoTV/YoutubePlayer/player.html"));
    if (!file.open(QIODevice::ReadOnly)) return {};
    return fillTemplate(QString::fromUtf8(file.readAll()),
                        {{QStringLiteral("playerId"), m_playerId},
                         {QStringLiteral("pointerEvents"), QStringLiteral("initial")},
                         {QStringLiteral("playerVars"), QString::fromUtf8(m_params.toJson())},
                         {QStringLiteral("platform"), QStringLiteral("windows")},
                         {QStringLiteral("host"), youtubeEmbedOrigin()},
                         {QStringLiteral("videoStateUpdateInterval"), QStringLiteral("100")},
                         {QStringLiteral("apiScript"), youtubeApiScript()}});
}

QCoro::Task<> YoutubePlayerController::init() {
    QPointer<YoutubePlayerController> self(this);
    if (m_host && !m_closed) {
        QCoro::Task<> loading = m_host->loadPlayerHtml(playerHtml(), m_playerId);
        co_await std::move(loading);
    }
    // Set even when nothing was loaded, so that commands in prepare() go on and find out for
    // themselves whether the page can be reached.
    if (self) m_initialised.set();
}

void YoutubePlayerController::startInit() { detach(init()); }

// Returns when the page is ready and equally when the host has closed, so the caller must still
// test which; running out of time throws.
QCoro::Task<> YoutubePlayerController::waitReady() {
    if (m_readyOrClosed.isSet()) co_return;
    OneShot event = m_readyOrClosed;
    QCoro::Task<bool> waiting = finishWithin([event]() -> QCoro::Task<> { co_await event; }, kReadyLimitMs);
    const bool inTime = co_await std::move(waiting);
    if (!inTime) throw YoutubeTimeout();
}

// True means that the controller exists, is open and has a host. eval() and evalWithResult() pass
// false and skip the wait for init(); a time-out leaves here as the exception of waitReady().
QCoro::Task<bool> YoutubePlayerController::prepare(bool afterInit) {
    QPointer<YoutubePlayerController> self(this);
    if (afterInit) {
        OneShot initialised = m_initialised;
        co_await initialised;
        if (!self || m_closed) co_return false;
    }
    QCoro::Task<> ready = waitReady();
    co_await std::move(ready);
    co_return self && !m_closed && m_host;
}

QCoro::Task<> YoutubePlayerController::run(QString function, QString data) {
    QPointer<YoutubePlayerController> self(this);
    QCoro::Task<bool> preparing = prepare(true);
    if (!co_await std::move(preparing) || !self) co_return;
    // Both placeholders are replaced in one step, so a percent sign in data isn't taken for a
    // placeholder. A load gives
    // `player.loadVideoById({"videoId":"abcdefghijk","startSeconds":12.5,"endSeconds":null});`.
    QCoro::Task<> running = m_host->runJavaScript(QStringLiteral("player.%1(%2);").arg(function, data));
    co_await std::move(running);
}

QCoro::Task<QString> YoutubePlayerController::runWithResult(QString function) {
    QPointer<YoutubePlayerController> self(this);
    QCoro::Task<bool> preparing = prepare(true);
    if (!co_await std::move(preparing) || !self) co_return QString();
    // Only the script itself is covered: a failure here becomes an empty text, while a time-out in
    // prepare() above still reaches the caller.
    try {
        QCoro::Task<QVariant> running = m_host->runJavaScriptReturningResult(
            QStringLiteral("player.%1();").arg(function));
        const QVariant result = co_await std::move(running);
        co_return result.isValid() && !result.isNull() ? result.toString() : QString();
    } catch (...) {
        log::caught(u"youtube-runWithResult");
        co_return QString();
    }
}

QCoro::Task<> YoutubePlayerController::eval(QString script) {
    QPointer<YoutubePlayerController> self(this);
    QCoro::Task<bool> preparing = prepare(false);
    if (!co_await std::move(preparing) || !self) co_return;
    QCoro::Task<> running = m_host->runJavaScript(script);
    co_await std::move(running);
}

QCoro::Task<QString> YoutubePlayerController::evalWithResult() {
    QPointer<YoutubePlayerController> self(this);
    QCoro::Task<bool> preparing = prepare(false);
    if (!co_await std::move(preparing) || !self) co_return QString();
    QCoro::Task<QVariant> running = m_host->runJavaScriptReturningResult(QStringLiteral("getVideoData()"));
    const QVariant result = co_await std::move(running);
    co_return result.isValid() && !result.isNull() ? result.toString() : QString();
}

QCoro::Task<> YoutubePlayerController::loadVideoById(QString videoId, std::optional<double> startSeconds) {
    if (!isYoutubeVideoId(videoId)) {
        log::line(u"YOUTUBE", {{u"refused", QStringLiteral("video-id")}});
        co_return;
    }
    const QString start = startSeconds ? secondsText(*startSeconds) : QStringLiteral("null");
    const QString data =
        QStringLiteral("{\"videoId\":%1,\"startSeconds\":%2,\"endSeconds\":null}").arg(jsonText(videoId), start);
    QCoro::Task<> running = run(QStringLiteral("loadVideoById"), data);
    co_await std::move(running);
}

QCoro::Task<> YoutubePlayerController::playVideo() {
    QCoro::Task<> running = run(QStringLiteral("playVideo"));
    co_await std::move(running);
}

QCoro::Task<> YoutubePlayerController::pauseVideo() {
    QCoro::Task<> running = run(QStringLiteral("pauseVideo"));
    co_await std::move(running);
}

QCoro::Task<> YoutubePlayerController::stopVideo() {
    QCoro::Task<> running = run(QStringLiteral("stopVideo"));
    co_await std::move(running);
}

QString YoutubePlayerController::secondsText(double seconds) {
    // The text is the same in every locale: 12 becomes `12.0`, 12.5 stays, and 1e+20 keeps its
    // exponent. Infinity and NaN, which JSON can't express, become `0.0`.
    if (!std::isfinite(seconds)) return QStringLiteral("0.0");
    QString text = QString::number(seconds, 'g', QLocale::FloatingPointShortest);
    if (!text.contains(u'.') && !text.contains(u'e')) text += QStringLiteral(".0");
    return text;
}

QCoro::Task<> YoutubePlayerController::seekTo(double seconds) {
    QCoro::Task<> running = eval(QStringLiteral("player.seekTo(%1, true)").arg(secondsText(seconds)));
    co_await std::move(running);
}

QCoro::Task<> YoutubePlayerController::setCaptionsEnabled(bool on) {
    const QString verb = on ? QStringLiteral("loadModule") : QStringLiteral("unloadModule");
    // Each call has its own try, so a player that throws for `captions` is still asked for `cc`.
    QCoro::Task<> running = eval(
        QStringLiteral("try{player.%1('captions')}catch(e){};try{player.%1('cc')}catch(e){};").arg(verb));
    co_await std::move(running);
}

QCoro::Task<double> YoutubePlayerController::numberOf(QString function) {
    QCoro::Task<QString> running = runWithResult(function);
    const QString text = co_await std::move(running);
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    co_return ok&& std::isfinite(value) ? value : 0.0;
}

QCoro::Task<double> YoutubePlayerController::currentTime() {
    QCoro::Task<double> running = numberOf(QStringLiteral("getCurrentTime"));
    co_return co_await std::move(running);
}

QCoro::Task<double> YoutubePlayerController::duration() {
    QCoro::Task<double> running = numberOf(QStringLiteral("getDuration"));
    co_return co_await std::move(running);
}

QCoro::Task<VideoData> YoutubePlayerController::videoData() {
    QCoro::Task<QString> running = evalWithResult();
    const QString text = co_await std::move(running);
    const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8());
    if (!doc.isObject()) throw std::runtime_error("video data is no JSON object");
    const QJsonObject o = doc.object();
    co_return VideoData{o.value(QStringLiteral("video_id")).toString(), o.value(QStringLiteral("author")).toString(),
                        o.value(QStringLiteral("title")).toString()};
}

// Takes over just the fields set in change. loadingChanged goes out at once, while valueChanged
// follows later; a handler of the first already finds m_value changed.
void YoutubePlayerController::update(const Change& change) {
    if (m_closed) return;
    if (change.playerState) m_value.playerState = *change.playerState;
    if (change.error) m_value.error = *change.error;
    if (change.metaData) m_value.metaData = *change.metaData;
    if (change.playbackQuality) m_value.playbackQuality = *change.playbackQuality;
    if (change.playbackRate) m_value.playbackRate = *change.playbackRate;
    if (change.fullScreenOption) m_value.fullScreenOption = *change.fullScreenOption;
    // Loading lasts until the player reports a state other than these two, and begins again if it
    // returns to one of them.
    const bool loading = m_value.playerState == PlayerState::unknown || m_value.playerState == PlayerState::unStarted;
    if (loading != m_loading) {
        m_loading = loading;
        Q_EMIT loadingChanged();
    }
    publishLater();
}

void YoutubePlayerController::publishLater() {
    // Each call queues its own copy: two updates in one turn give two signals, the first without
    // the second change. Handlers therefore run after the message has been dealt with, not in the
    // middle of it.
    QMetaObject::invokeMethod(
        this,
        [this, value = m_value] {
            if (!m_closed) Q_EMIT valueChanged(value);
        },
        Qt::QueuedConnection);
}

QCoro::Task<> YoutubePlayerController::closeAndDelete(QPointer<YoutubePlayerController> controller, QString where) {
    if (!controller) co_return;
    try {
        QCoro::Task<> closing = controller->close();
        co_await std::move(closing);
    } catch (...) {
        log::caught(where);
    }
    // Reached even when closing failed. The pointer is tested again, because the controller may
    // have been deleted during the wait.
    if (controller) controller->deleteLater();
}

QCoro::Task<> YoutubePlayerController::close() {
    QPointer<YoutubePlayerController> self(this);
    if (m_closed) co_return;
    // Without a loaded and ready page the stop would just wait in prepare(), so it is skipped.
    // m_closed stays false until the end of close() for a related reason: prepare() turns commands
    // away once it is set, and the stop would not reach the page.
    if (m_initialised.isSet() && m_pageReady) {
        try {
            QCoro::Task<bool> stopping = finishWithin(
                [self]() -> QCoro::Task<> {
                    if (!self) co_return;
                    QCoro::Task<> stop = self->stopVideo();
                    co_await std::move(stop);
                },
                kStopLimitMs);
            co_await std::move(stopping);
        } catch (...) {
            log::caught(u"youtube-close-stop");
        }
    }
    if (!self) co_return;
    if (m_host) {
        QCoro::Task<> disposing = m_host->dispose();
        co_await std::move(disposing);
    }
    if (!self) co_return;
    m_closed = true;
    // Commands still waiting end without reaching the page.
    m_initialised.set();
    m_readyOrClosed.set();
}

void YoutubePlayerController::onStateChange(int code) {
    const PlayerState state = playerStateFromCode(code);
    if (state != PlayerState::playing) {
        update({.playerState = state});
        return;
    }
    update({.playerState = state, .error = YoutubeError::none});
    detach(readMetaData(m_value.metaData.videoId));
}

QCoro::Task<> YoutubePlayerController::readMetaData(QString knownVideoId) {
    QPointer<YoutubePlayerController> self(this);
    // Both tasks start here, before either is awaited, so the two questions to the page overlap.
    QCoro::Task<double> durationTask = duration();
    QCoro::Task<VideoData> dataTask = videoData();
    const double seconds = co_await std::move(durationTask);
    if (!self) co_return;
    const VideoData data = co_await std::move(dataTask);
    if (!self) co_return;
    // Resuming the same video changes nothing, but a new id does, and while no id is known even an
    // empty answer is taken over. The duration is in milliseconds: 212.5 s becomes 212500.
    if (data.videoId != knownVideoId || knownVideoId.isEmpty())
        update({.metaData = YoutubeMetaData{data.videoId, data.title, data.author, qint64(seconds * 1000)}});
}

void YoutubePlayerController::handleMessage(const QString& text) {
    const auto entries = orderedEntries(text.toUtf8());
    if (!entries) return;
    // The id is looked up ahead of the loop, since it may stand behind the entries it applies to.
    // Text that isn't a JSON object, lacks the id or names another player is dropped.
    const auto id = std::find_if(entries->begin(), entries->end(), [](const Entry& e) { return e.key == u"playerId"; });
    if (id == entries->end() || id->value.toString() != m_playerId) return;
    // Entries take effect in the page's order. A malformed quality, rate or video state ends the
    // message: what came before it stays applied, what follows is ignored.
    for (const Entry& entry : *entries) {
        const QString& key = entry.key;
        const QJsonValue& value = entry.value;
        if (key == u"Ready") {
            m_pageReady = true;
            m_ready.set();
            m_readyOrClosed.set();
        } else if (key == u"StateChange") {
            if (auto code = wholeNumber(value)) onStateChange(*code);
        } else if (key == u"PlaybackQualityChange") {
            if (!value.isString()) return;
            update({.playbackQuality = std::optional<QString>(value.toString())});
        } else if (key == u"PlaybackRateChange") {
            if (!value.isDouble()) return;
            update({.playbackRate = value.toDouble()});
        } else if (key == u"PlayerError") {
            // Accepts 150 as well as the text "150"; anything else leaves -1 for
            // youtubeErrorFromCode() to map.
            int code = -1;
            if (auto n = wholeNumber(value)) {
                code = *n;
            } else if (value.isString()) {
                bool ok = false;
                const int parsed = value.toString().trimmed().toInt(&ok);
                if (ok) code = parsed;
            }
            update({.error = youtubeErrorFromCode(code)});
        } else if (key == u"VideoState") {
            if (m_closed) continue;
            // The value is itself JSON in a string and is parsed a second time:
            // `{"currentTime":12.5,"loadedFraction":0.3}` gives 12500 ms. A missing time counts as
            // 0; loadedFraction is checked but not passed on.
            const QJsonDocument doc = QJsonDocument::fromJson(value.toString().toUtf8());
            if (!doc.isObject()) return;
            const QJsonObject state = doc.object();
            const QJsonValue time = state.value(QStringLiteral("currentTime"));
            const QJsonValue loaded = state.value(QStringLiteral("loadedFraction"));
            if ((!time.isUndefined() && !time.isDouble()) || (!loaded.isUndefined() && !loaded.isDouble())) return;
            const qint64 positionMs = qint64(time.toDouble(0) * 1000);
            QMetaObject::invokeMethod(
                this,
                [this, positionMs] {
                    if (!m_closed) Q_EMIT videoStateChanged(positionMs);
                },
                Qt::QueuedConnection);
        } else if (key == u"AutoplayBlocked") {
            log::line(u"YOUTUBE",
                      QStringLiteral("Autoplay was blocked by browser. Most modern browser does not allow video with "
                                     "sound to autoplay. Try muting the video to autoplay."));
        }
        // "ApiChange", "FullscreenButtonPressed" (no full screen on the desktop) and keys without
        // an operation ("playerId" among them) change nothing.
    }
}

} // namespace tarvo::youtube
