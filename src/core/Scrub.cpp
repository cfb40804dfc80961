#include "core/Scrub.h"

#include "core/BuildConfig.h"

#include <QRegularExpression>
#include <QUrl>

namespace tarvo {

namespace {

// A "/" as written in plain text or inside a JSON string ("\/"); a path segment between two.
const QString kSlash = QStringLiteral(R"((?:\\?/))");
const QString kSegment = QStringLiteral(R"([^/\\\s]+)");

const QRegularExpression& addressPattern() {
    // scheme (web and the stream schemes that carry "user:pass@"), host (anything up to "/" or
    // white space, so it may hold "user:pass@"), path. Both may be JSON-escaped ("http:\/\/").
    static const QRegularExpression re(QStringLiteral(R"(((?:https?|rtmp[est]?|rtsps?|rtp|udp):\\?/\\?/)()") +
                                           kSegment + QStringLiteral(")(") + kSlash +
                                           QStringLiteral(R"([^\s)\]",]*)?)"),
                                       QRegularExpression::CaseInsensitiveOption);
    return re;
}

const QRegularExpression& streamPathPattern() {
    // "/live/<user>/<password>/" and its kin, in any case, with or without a scheme and host.
    static const QRegularExpression re(kSlash + QStringLiteral("(live|movie|series|timeshift)") + kSlash + kSegment +
                                           kSlash + kSegment + kSlash,
                                       QRegularExpression::CaseInsensitiveOption);
    return re;
}

const QRegularExpression& secretValuePattern() {
    // A whole parameter name only: "key=" but not "monkey=".
    static const QRegularExpression re(QStringLiteral(R"(\b(username|password|api_key|device_key|key|token)=[^&\s]+)"),
                                       QRegularExpression::CaseInsensitiveOption);
    return re;
}

const QString kRedacted = QStringLiteral("[redacted]");

// True when `host` (which may end in ":port") is the service domain itself or one of its
// subdomains. A plain substring test would let "tarvotv.example.evil.tv" pass as ours.
bool isOwnHost(QStringView host, const QString& ownDomain) {
    if (ownDomain.isEmpty()) return false;
    if (const qsizetype colon = host.lastIndexOf(QLatin1Char(':')); colon >= 0 && !host.endsWith(QLatin1Char(']')))
        host = host.left(colon);
    if (host.endsWith(QLatin1Char('.'))) host.chop(1); // a fully qualified "example.com."
    if (host.compare(ownDomain, Qt::CaseInsensitive) == 0) return true;
    return host.size() > ownDomain.size() && host.endsWith(ownDomain, Qt::CaseInsensitive) &&
           host.at(host.size() - ownDomain.size() - 1) == QLatin1Char('.');
}

} // namespace

QString serviceDomain() {
    static const QString domain = [] {
        const QString host = QUrl(QString::fromUtf8(build::kServiceBaseUrl)).host().toLower();
        const QStringList labels = host.split(QLatin1Char('.'), Qt::SkipEmptyParts);
        if (labels.size() <= 2) return host;
        return labels.mid(labels.size() - 2).join(QLatin1Char('.'));
    }();
    return domain;
}

QString scrubSecrets(const QString& text) { return scrubSecrets(text, serviceDomain()); }

QString scrubSecrets(const QString& text, const QString& ownDomain) {
    QString out;
    out.reserve(text.size());
    qsizetype last = 0;
    auto it = addressPattern().globalMatch(text);
    while (it.hasNext()) {
        const auto m = it.next();
        out += QStringView(text).mid(last, m.capturedStart() - last);
        last = m.capturedEnd();

        QString host = m.captured(2);
        QString shownHost = host;
        // A login in front of the host ("user:password@") is never shown, on any address.
        if (const qsizetype at = host.lastIndexOf(QLatin1Char('@')); at > 0) {
            host = host.mid(at + 1);
            shownHost = kRedacted + QLatin1Char('@') + host;
        }
        out += m.captured(1) + shownHost;
        if (!m.hasCaptured(3)) continue;
        const bool own = isOwnHost(host, ownDomain);
        out += own ? m.captured(3) : QStringLiteral("/[redacted-path]");
    }
    out += QStringView(text).mid(last);

    out.replace(streamPathPattern(), QStringLiteral("/\\1/[redacted]/[redacted]/"));
    out.replace(secretValuePattern(), QStringLiteral("\\1=[redacted]"));
    return out;
}

} // namespace tarvo
