#pragma once

#include <QCoroTask>
#include <QString>

#include <functional>
#include <optional>

namespace tarvo {

// Errors nothing else caught (and a few chosen events) are kept as JSON lines on disk and sent
// to our web service at the next start. Every text is scrubbed before it is written.
class CrashLog {
public:
    static inline const QString kFileName = QStringLiteral("pending_crashes.jsonl");
    // No line is appended while the file is larger than this.
    static constexpr qint64 kMaxBytes = 262'144;
    static constexpr int kMaxFieldChars = 4000;
    static constexpr int kPassesPerFlush = 5;
    static constexpr int kReportsPerPost = 20;
    static constexpr qint64 kPostLimitMs = 20'000;

    // Works out the file's place in the application's data folder; when there is no such
    // folder the crash log does nothing for the rest of the run.
    static QCoro::Task<> init();
    // Keeps the file in `folder` (empty: no crash log). init() ends here; tests call it directly.
    static void useFolder(const QString& folder);
    [[nodiscard]] static QString path();

    // Appends one line synchronously: it is on disk when this returns. Never fails.
    static void record(const QString& kind, const QString& error, const std::optional<QString>& stack = std::nullopt);

    // Sends what is queued: at most 5 posts of 20 reports, one flush after another.
    static QCoro::Task<> flush(QString appVersion, QString deviceId);

    struct Pending {
        qint64 bytes{0};
        int lines{0};
        bool operator==(const Pending&) const = default;
    };
    // (0, 0) when there is no file or it cannot be read.
    [[nodiscard]] static Pending pending();
};

// Kinds of line written by the capture below.
inline const QString kToolkitErrorKind = QStringLiteral("qt-error");
inline const QString kZoneErrorKind = QStringLiteral("zone");

// Image downloads that fail on the network are noise, not crashes.
[[nodiscard]] bool isNetworkFailureText(const QString& text);
[[nodiscard]] bool isImageFetchNoise(const QString& error, const std::optional<QString>& stack);

// Called by catch blocks that handled an error on purpose; deliberately records nothing.
void captureSilent(const QString& error, const QString& stack, const QString& label);

// Puts the crash log on Qt's message handler (warnings and worse are printed scrubbed and
// recorded; the handler that was there before still gets every message, scrubbed, unless it
// is Qt's own console printer) and on std::terminate.
void installErrorCapture();
// Restores the message handler that was there before installErrorCapture() (tests).
void removeErrorCapture();

// Installs the capture, then runs `startApp`; an exception escaping it is printed, recorded
// with the kind "zone", and turned into exit status 1.
int initObservability(const std::function<int()>& startApp);

} // namespace tarvo
