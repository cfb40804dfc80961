/*
 * Turns a relinker page address into the address and headers a player should use. resolveStream
 * passes other addresses through untouched; for a relinker it has resolveRelinker fetch the page
 * and addressIn pick the address out of the answer. Failure at any of these steps gives back the
 * caller's own address and headers, so playback can still be tried.
 */
#include "data/repositories/RelinkerStreams.h"

#include "core/utils/Clock.h"
#include "core/utils/Log.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRegularExpression>

#include <QCoroNetworkReply>

#include <memory>

namespace tarvo {

const QString RelinkerStreams::kBrowserAgent = QStringLiteral(
    "Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/122.0.0.0 Safari/537.36");

bool RelinkerStreams::isRelinkerUrl(const QString& url) {
    return url.toLower().contains(QLatin1String("relinkerservlet"));
}

std::optional<QString> RelinkerStreams::addressIn(const QString& body) {
    // The CDATA wrapper is optional on both sides and the capture is lazy, so it stops at the
    // first closing tag and leaves out the "]]>". The dot matches line breaks too, as the address
    // may stand on a line of its own.
    static const QRegularExpression re(
        QStringLiteral(R"(<url\s+type="content"\s*>\s*(?:<!\[CDATA\[)?(.*?)(?:\]\]>)?\s*</url>)"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    const auto match = re.match(body);
    if (!match.hasMatch()) return std::nullopt;
    // Outside CDATA an ampersand in XML is written as an entity, which would break the query
    // string if it were kept.
    const QString address = match.captured(1).trimmed().replace(QLatin1String("&amp;"), QLatin1String("&"));
    if (address.isEmpty() || !address.startsWith(QLatin1String("http"))) return std::nullopt;
    return address;
}

QCoro::Task<std::optional<QString>> RelinkerStreams::resolveRelinker(QString url) {
    try {
        // The parameter joins an existing query with "&" and otherwise starts one with "?".
        const QString asked = url + (url.contains(QLatin1Char('?')) ? QStringLiteral("&") : QStringLiteral("?")) +
                              QStringLiteral("output=45");
        auto http = std::make_unique<QNetworkAccessManager>();
        QNetworkRequest request{QUrl(asked)};
        request.setRawHeader("User-Agent", kBrowserAgent.toUtf8());
        QNetworkReply* reply = http->get(request);
        // This timer is the sole time limit, as the wait below has none (-1). Aborting makes the
        // reply finish, which resumes the coroutine. The reply is also the timer's context object.
        const auto timer = Clock::instance().callLater(kLimitMs, reply, [reply]() { reply->abort(); });
        auto finished = qCoro(reply).waitForFinished(std::chrono::milliseconds(-1));
        co_await finished;
        Clock::instance().cancel(timer);
        // deleteLater, because the coroutine may have been resumed from the reply's own finished
        // signal, where deleting it directly is not allowed.
        std::unique_ptr<QNetworkReply, void (*)(QNetworkReply*)> owned(reply,
                                                                       [](QNetworkReply* r) { r->deleteLater(); });
        // A reply that ended before any status arrived has no such attribute, which reads as 0 and
        // is refused here too.
        if (reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() != 200) co_return std::nullopt;
        co_return addressIn(QString::fromUtf8(reply->readAll()));
    } catch (...) {
        log::caught(u"RelinkerStreams.resolveRelinker");
        co_return std::nullopt;
    }
}

QCoro::Task<std::pair<QString, QMap<QString, QString>>> RelinkerStreams::resolveStream(QString url,
                                                                                       QMap<QString, QString> headers) {
    if (!isRelinkerUrl(url)) co_return std::make_pair(url, headers);
    auto task = resolveRelinker(url);
    const auto real = co_await std::move(task);
    if (!real) co_return std::make_pair(url, headers);
    // The browser agent goes in first, so a "user-agent" from the caller replaces it; without one,
    // the player presents itself just as the lookup did.
    QMap<QString, QString> out{{QStringLiteral("user-agent"), kBrowserAgent}};
    for (auto it = headers.cbegin(); it != headers.cend(); ++it) out.insert(it.key(), it.value());
    co_return std::make_pair(*real, out);
}

} // namespace tarvo
