/*
 * Keeps error reports in a file and posts them to the web service. Qt warnings and worse, escaped
 * exceptions and std::terminate lead to record(), which appends one scrubbed JSON line under a
 * mutex. A flush reads the file, posts a batch and rewrites the file without the lines it has
 * dealt with; flushes take turns through one serial queue. init() or useFolder() has to set the
 * path first, because recording and flushing do nothing while it is empty.
 */
#include "core/CrashLog.h"

#include "core/AsyncWait.h"
#include "core/DeviceFacts.h"
#include "core/Scrub.h"
#include "core/ServiceAddress.h"
#include "core/utils/Clock.h"
#include "core/utils/Log.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutex>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSaveFile>
#include <QStandardPaths>
#include <QStringDecoder>

#include <atomic>
#include <cstdio>
#include <exception>

namespace tarvo {

namespace {

// Guards g_path and the writes to the file. It is not recursive, so code that holds it must not
// call path() or useFolder().
QMutex g_fileMutex;
QString g_path;

SerialQueue& flushQueue() {
    static SerialQueue queue;
    return queue;
}

QNetworkAccessManager& crashNetwork() {
    static auto* nam = new QNetworkAccessManager(QCoreApplication::instance());
    return *nam;
}

// JSON text of one string value, quotes included.
QByteArray jsonString(const QString& s) {
    // The string is wrapped in a one-element array to make a valid document; cutting the first and
    // last character of ["a"] leaves "a" with its quotes.
    QByteArray a = QJsonDocument(QJsonArray{s}).toJson(QJsonDocument::Compact);
    return a.mid(1, a.size() - 2);
}

QString cut(const QString& s) { return s.left(CrashLog::kMaxFieldChars); }

// Bytes that are not valid UTF-8 give nothing instead of replacement characters; queueFlush() then
// stops and leaves the file as it is.
std::optional<QString> decodeStrict(const QByteArray& bytes) {
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(bytes);
    if (decoder.hasError()) return std::nullopt;
    return text;
}

bool isBlank(const QString& line) { return line.trimmed().isEmpty(); }

// Each record ends in a newline, so splitting leaves an empty last piece, which is dropped here
// with other blank lines.
QStringList nonBlankLines(const QString& text) {
    QStringList out;
    for (const QString& l : text.split(QLatin1Char('\n')))
        if (!isBlank(l)) out << l;
    return out;
}

// Rewrites the file as `lines`, or deletes it when there are none. False when it failed.
bool keepOnly(const QString& path, const QStringList& lines) {
    // A file that is already gone counts as success; only one that is still there after the
    // attempt gives false.
    if (lines.isEmpty()) return QFile::remove(path) || !QFile::exists(path);
    // The new content replaces the old file only at commit(), so a failure halfway keeps the
    // reports that were there.
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly)) return false;
    for (const QString& l : lines) {
        out.write(l.toUtf8());
        out.write("\n");
    }
    return out.commit();
}

// Each pass posts one batch and rewrites the file before the next pass reads it. With 45 readable
// lines and nothing new arriving, the passes send 20, 20 and 5, and the third ends the flush. A
// failed post returns before the rewrite, so its lines stay for a later flush.
QCoro::Task<> queueFlush(QString appVersion, QString deviceId) {
    const QString path = CrashLog::path();
    if (path.isEmpty() || deviceId.isEmpty()) co_return;
    for (int pass = 0; pass < CrashLog::kPassesPerFlush; ++pass) {
        QByteArray before;
        {
            QFile file(path);
            if (!file.exists() || !file.open(QIODevice::ReadOnly)) co_return;
            before = file.readAll();
        }
        const auto text = decodeStrict(before);
        if (!text) co_return;

        const QStringList lines = text->split(QLatin1Char('\n'));
        QJsonArray reports;
        qsizetype walked = 0;
        // Blank and unreadable lines advance `walked` without filling the batch, so the rewrite
        // drops them too. If the third of 25 lines is malformed, the loop walks 21 lines to
        // collect 20 reports and leaves 4.
        for (; walked < lines.size() && reports.size() < CrashLog::kReportsPerPost; ++walked) {
            const QString& line = lines[walked];
            if (isBlank(line)) continue;
            QJsonParseError err{};
            const QJsonDocument doc = QJsonDocument::fromJson(line.toUtf8(), &err);
            if (err.error != QJsonParseError::NoError || !doc.isObject()) continue;
            QJsonObject report = doc.object();
            report.insert(QStringLiteral("app_version"), appVersion);
            report.insert(QStringLiteral("make"), DeviceTier::make());
            report.insert(QStringLiteral("model"), DeviceTier::model());
            report.insert(QStringLiteral("android"), QJsonValue::Null);
            reports.append(report);
        }
        QStringList remaining;
        for (qsizetype i = walked; i < lines.size(); ++i)
            if (!isBlank(lines[i])) remaining << lines[i];

        // A pass that found no readable report posts nothing but still goes on to the rewrite,
        // which clears out the lines it skipped.
        if (!reports.isEmpty()) {
            const QJsonObject body{{QStringLiteral("device_id"), deviceId}, {QStringLiteral("reports"), reports}};
            QNetworkRequest request(QUrl(serviceBaseUrl() + QStringLiteral("/api/crash.php")));
            // Without a type Qt guesses a form encoding and warns on every post.
            request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("text/plain; charset=utf-8"));
            QNetworkReply* reply = crashNetwork().post(request, QJsonDocument(body).toJson(QJsonDocument::Compact));
            QCoro::Task<bool> posting = waitForReply(reply, CrashLog::kPostLimitMs);
            const bool inTime = co_await std::move(posting);
            // Without an HTTP answer the attribute is invalid and toInt() gives 0, so a broken
            // connection ends the flush like a refused post.
            const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
            reply->deleteLater();
            // A 404 means the service has no use for the reports: they count as delivered.
            if (!inTime || (status != 200 && status != 404)) co_return;
        }

        // Lines recorded while the post was out were appended after what this pass read.
        QByteArray now;
        {
            QFile file(path);
            if (file.open(QIODevice::ReadOnly)) now = file.readAll();
        }
        // New lines are carried over only if the file has grown and still begins with the bytes
        // read earlier. If it went from 900 to 1050 bytes, the last 150 are added to the lines to
        // keep.
        if (now.size() > before.size() && now.startsWith(before))
            remaining += nonBlankLines(QString::fromUtf8(now.mid(before.size())));
        {
            QMutexLocker lock(&g_fileMutex);
            if (!keepOnly(path, remaining)) co_return;
        }
        if (remaining.isEmpty()) co_return;
    }
}

} // namespace

QCoro::Task<> CrashLog::init() {
    useFolder(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation));
    co_return;
}

void CrashLog::useFolder(const QString& folder) {
    QMutexLocker lock(&g_fileMutex);
    // Cleared first, so a folder that cannot be created turns the log off instead of leaving the
    // previous path in use.
    g_path.clear();
    if (folder.isEmpty() || !QDir().mkpath(folder)) return;
    g_path = QDir(folder).filePath(kFileName);
}

QString CrashLog::path() {
    QMutexLocker lock(&g_fileMutex);
    return g_path;
}

void CrashLog::record(const QString& kind, const QString& error, const std::optional<QString>& stack) {
    QMutexLocker lock(&g_fileMutex);
    if (g_path.isEmpty()) return;
    if (isImageFetchNoise(error, stack)) return;
    try {
        const QFileInfo info(g_path);
        // The size is checked before the append, so a file just under the limit still takes one
        // whole line and may end up above it.
        if (info.exists() && info.size() > kMaxBytes) return;
        const QString ts = Clock::instance().nowUtc().toString(Qt::ISODateWithMs);
        // Texts are scrubbed before they are cut, so the scrubber sees them whole and not with a
        // secret halved at the limit. JSON escapes line breaks inside the values, which keeps each
        // report on one line as queueFlush() expects.
        QByteArray line = "{\"ts\":" + jsonString(ts) + ",\"kind\":" + jsonString(kind) +
                          ",\"error\":" + jsonString(cut(scrubSecrets(error))) +
                          ",\"stack\":" + jsonString(cut(scrubSecrets(stack.value_or(QString())))) + "}\n";
        QFile file(g_path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Append)) return;
        file.write(line);
        file.flush();
    } catch (...) {
        log::caught(u"CrashLog.record");
        // A line that cannot be written is lost; recording never fails its caller.
    }
}

// A second flush waits for the first and then reads what that one left, so the two do not post the
// same batch side by side.
QCoro::Task<> CrashLog::flush(QString appVersion, QString deviceId) {
    std::function<QCoro::Task<>()> job = [appVersion, deviceId] { return queueFlush(appVersion, deviceId); };
    QCoro::Task<> queued = flushQueue().run<void>(std::move(job));
    co_await std::move(queued);
}

// Counts every line that is not blank, including those a flush would skip as unreadable.
CrashLog::Pending CrashLog::pending() {
    const QString p = path();
    if (p.isEmpty()) return {};
    QFile file(p);
    if (!file.open(QIODevice::ReadOnly)) return {};
    const QByteArray bytes = file.readAll();
    return {qint64(bytes.size()), int(nonBlankLines(QString::fromUtf8(bytes)).size())};
}

// The marks match anywhere in the text, so "http" also matches an error that merely names an https
// address. Both callers therefore also require a sign that an image was being loaded.
bool isNetworkFailureText(const QString& text) {
    static const QString kMarks[] = {
        QStringLiteral("socket"),           QStringLiteral("http"),           QStringLiteral("timed out"),
        QStringLiteral("timeout"),          QStringLiteral("time-out"),       QStringLiteral("connection closed"),
        QStringLiteral("connection reset"), QStringLiteral("server replied"),
    };
    for (const QString& m : kMarks)
        if (text.contains(m, Qt::CaseInsensitive)) return true;
    return false;
}

bool isImageFetchNoise(const QString& error, const std::optional<QString>& stack) {
    // Qt Quick loads network images through its pixmap reader.
    return stack.value_or(QString()).contains(QStringLiteral("QQuickPixmap")) && isNetworkFailureText(error);
}

void captureSilent(const QString& /*error*/, const QString& /*stack*/, const QString& /*label*/) {}

namespace {

QtMessageHandler g_kept = nullptr;
bool g_keptIsQtDefault = true;
bool g_captureInstalled = false;
std::terminate_handler g_keptTerminate = nullptr;
// Set while this thread is inside messageHandler(). A Qt message raised in there goes to the kept
// handler alone, which stops the handler from calling itself without end.
thread_local bool g_inHandler = false;

// Qt reports failed image loads of QML Image items as "<place>: QML Image: <why>".
bool isImageServiceReport(const QString& msg) {
    return msg.contains(QStringLiteral("QML Image:")) || msg.contains(QStringLiteral("QML AnimatedImage:")) ||
           msg.contains(QStringLiteral("QML BorderImage:"));
}

bool isImageDownloadFailure(const QString& msg) {
    return isImageServiceReport(msg) &&
           (isNetworkFailureText(msg) || msg.contains(QStringLiteral("Error transferring")));
}

QString firstLines(const QString& stack, int count) {
    QStringList out;
    for (const QString& l : stack.split(QLatin1Char('\n'))) {
        if (isBlank(l)) continue;
        out << l;
        if (out.size() == count) break;
    }
    return out.join(QLatin1Char('\n'));
}

QString contextStack(const QMessageLogContext& ctx) {
    // Qt leaves both null when message context is compiled out, as it is by default in release
    // builds; the stack is then empty.
    if (!ctx.file && !ctx.function) return {};
    QString s = QString::fromUtf8(ctx.function ? ctx.function : "?");
    if (ctx.file) s += QStringLiteral(" (%1:%2)").arg(QString::fromUtf8(ctx.file)).arg(ctx.line);
    return s;
}

void messageHandler(QtMsgType type, const QMessageLogContext& ctx, const QString& msg) {
    if (g_inHandler) {
        if (g_kept) g_kept(type, ctx, scrubSecrets(msg));
        return;
    }
    g_inHandler = true;
    const QString scrubbed = scrubSecrets(msg);
    const bool isReport = type == QtWarningMsg || type == QtCriticalMsg || type == QtFatalMsg;
    if (isReport) {
        const QString category = QString::fromUtf8(ctx.category ? ctx.category : "default");
        const QString stack = contextStack(ctx);
        const QString shownStack = scrubSecrets(firstLines(stack, 8));
        log::line(QStringLiteral("Qt error (%1):").arg(category),
                  shownStack.isEmpty() ? scrubbed : scrubbed + QLatin1Char('\n') + shownStack);
        // A failed image download has been printed above but is not recorded. record() takes the
        // raw text because it does its own scrubbing.
        if (!isImageDownloadFailure(msg)) CrashLog::record(kToolkitErrorKind, msg, stack);
    }
    // Reports were already printed by log::line, so Qt's own printer would show them twice; it
    // still gets debug and info messages.
    if (g_kept && !(isReport && g_keptIsQtDefault)) g_kept(type, ctx, scrubbed);
    g_inHandler = false;
}

void recordZoneError(const QString& text, const QString& stack) {
    log::line(u"Uncaught (zone):", scrubSecrets(text) + QLatin1Char('\n') + scrubSecrets(stack));
    CrashLog::record(kZoneErrorKind, text, stack);
}

// What an exception_ptr holds can only be reached by rethrowing it, so `error` must not be null.
QString describe(std::exception_ptr error) {
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("unknown exception");
    }
}

// std::terminate can also run with no exception in flight, and then nothing is recorded. The abort
// covers a kept handler that returns, since a terminate handler must not return.
void onTerminate() {
    if (auto error = std::current_exception()) recordZoneError(describe(error), QString());
    if (g_keptTerminate) g_keptTerminate();
    std::abort();
}

} // namespace

void installErrorCapture() {
    if (g_captureInstalled) return;
    // Resetting first makes the next install hand back Qt's own printer, so it can be told apart.
    QtMessageHandler previous = qInstallMessageHandler(nullptr);
    QtMessageHandler qtDefault = qInstallMessageHandler(messageHandler);
    g_kept = previous;
    // Equal pointers mean no other handler was installed before. messageHandler() then keeps
    // reports away from Qt's printer, and removeErrorCapture() passes null to bring that printer
    // back.
    g_keptIsQtDefault = previous == qtDefault;
    g_keptTerminate = std::set_terminate(onTerminate);
    g_captureInstalled = true;
}

void removeErrorCapture() {
    if (!g_captureInstalled) return;
    qInstallMessageHandler(g_keptIsQtDefault ? nullptr : g_kept);
    std::set_terminate(g_keptTerminate);
    g_kept = nullptr;
    g_captureInstalled = false;
}

int initObservability(const std::function<int()>& startApp) {
    // Comes before startApp() so that messages raised during startup already pass through the
    // handler.
    installErrorCapture();
    try {
        return startApp();
    } catch (...) {
        recordZoneError(describe(std::current_exception()), QString());
        return 1;
    }
}

} // namespace tarvo
