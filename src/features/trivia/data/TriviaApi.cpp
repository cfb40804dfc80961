/*
 * Asks a question service over HTTP for questions and session tokens. The public coroutines each
 * choose a path and query, and get does the rest: it builds the URL, waits for the reply, retries
 * a rate-limited request once and returns the JSON object. Transport and service failures leave as
 * TriviaApiException, while unparsable JSON leaves as TriviaJsonError. The TriviaApi object must
 * outlive the tasks it returns, because they use its network manager after suspending.
 */
#include "features/trivia/data/TriviaApi.h"

#include "core/AsyncWait.h"
#include "core/utils/Clock.h"
#include "data/feeds/FeedClient.h"
#include "data/sources/ReplyBody.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

using namespace Qt::StringLiterals;

namespace tarvo::features::trivia {

namespace {

// One string for the whole process, built on first use; empty means that no override is set.
QString& triviaOverride() {
    static QString value;
    return value;
}

QString withoutTrailingSlash(QString text) {
    while (text.endsWith(u'/')) text.chop(1);
    return text;
}

// A JSON answer the reader could not parse: passed on as it is, not as a service message.
class TriviaJsonError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Used when no HTTP status arrived. The word ends up in brackets in the player's message, as in
// "(connectionError)".
QString failureKind(QNetworkReply::NetworkError error) {
    switch (error) {
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::RemoteHostClosedError:
    case QNetworkReply::HostNotFoundError:
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::UnknownNetworkError: return u"connectionError"_s;
    case QNetworkReply::SslHandshakeFailedError: return u"badCertificate"_s;
    case QNetworkReply::OperationCanceledError: return u"cancel"_s;
    default: return u"unknown"_s;
    }
}

TriviaApiException unreachable(const QString& kind) {
    return TriviaApiException(u"Couldn't reach the trivia service. Check your connection. ("_s + kind + u")"_s);
}

} // namespace

// Evaluated anew for each request. An override wins unchecked; the environment value counts only
// as an http or https URL with a host, so a bare host and port falls through to the default.
QString triviaBaseUrl() {
    if (!triviaOverride().isEmpty()) return triviaOverride();
    const QString fromEnvironment = qEnvironmentVariable(kTriviaUrlVariable).trimmed();
    const QUrl url(fromEnvironment);
    if (url.isValid() && (url.scheme() == u"http"_s || url.scheme() == u"https"_s) && !url.host().isEmpty())
        return withoutTrailingSlash(fromEnvironment);
    return u"https://opentdb.com"_s;
}

// Trimming goes first, because a trailing space would hide the slash to be removed. An empty text
// clears the override.
void setTriviaBaseUrlOverride(const QString& baseUrl) { triviaOverride() = withoutTrailingSlash(baseUrl.trimmed()); }

// Constructor and destructor are defined here because the header only forward-declares
// QNetworkAccessManager, and unique_ptr needs the full type to delete it.
TriviaApi::TriviaApi() : m_network(std::make_unique<QNetworkAccessManager>()) {}
TriviaApi::~TriviaApi() = default;

QCoro::Task<QJsonObject> TriviaApi::get(QString path, QList<std::pair<QString, QString>> query) {
    // Fixed before the loop, so the retry goes to the same address even if the override changes
    // during the pause.
    const QUrl url = feeds::feedUrl(triviaBaseUrl(), path, query);
    for (int attempt = 0;; ++attempt) {
        QNetworkRequest request(url);
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
        QNetworkReply* reply = m_network->get(request);
        QCoro::Task<bool> waiting = waitForReply(reply, kTimeoutMs, kTimeoutMs);
        const bool inTime = co_await std::move(waiting);
        // From here each exit, by return, throw or continue, releases the reply. deleteLater
        // leaves the deletion to the event loop, in case the reply is still delivering a signal.
        std::unique_ptr<QNetworkReply, void (*)(QNetworkReply*)> owned(reply,
                                                                       [](QNetworkReply* r) { r->deleteLater(); });
        if (!inTime) throw unreachable(u"receiveTimeout"_s);
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        // Without an HTTP answer the status attribute is unset and toInt gives 0; only then does
        // the network error name the cause.
        if (status == 0) throw unreachable(failureKind(reply->error()));
        // Must come before the 2xx check, which would report a 429 as badResponse. A second 429,
        // at attempt 1, ends with code 5, so at most two requests go out.
        if (status == 429) {
            if (attempt == 0) {
                auto pause = sleepFor(kRateLimitWaitMs);
                co_await pause;
                continue;
            }
            throw TriviaApiException(triviaMessageForCode(5), 5);
        }
        if (status < 200 || status > 299) throw unreachable(u"badResponse"_s);
        QCoro::Task<QByteArray> reading = readReplyBody(reply);
        const QByteArray body = co_await std::move(reading);
        QJsonParseError error{};
        const QJsonDocument doc = QJsonDocument::fromJson(body, &error);
        if (error.error != QJsonParseError::NoError)
            throw TriviaJsonError("trivia answer is not JSON: " + error.errorString().toStdString());
        if (!doc.isObject()) throw TriviaApiException(u"Unexpected response from the trivia service."_s);
        co_return doc.object();
    }
}

QCoro::Task<QList<TriviaQuestion>> TriviaApi::fetchQuestions(std::optional<int> categoryId, TriviaDifficulty difficulty,
                                                             QString token) {
    QList<std::pair<QString, QString>> query{{u"amount"_s, QString::number(kQuestionsPerRound)},
                                             {u"type"_s, u"multiple"_s}};
    if (categoryId) query.append({u"category"_s, QString::number(*categoryId)});
    if (difficulty != TriviaDifficulty::any) query.append({u"difficulty"_s, difficultyQueryValue(difficulty)});
    if (!token.isEmpty()) query.append({u"token"_s, token});
    QCoro::Task<QJsonObject> asking = get(u"/api.php"_s, std::move(query));
    const QJsonObject answer = co_await std::move(asking);
    const QJsonValue codeValue = answer.value(u"response_code"_s);
    // A missing or non-numeric code becomes -1, which fails the next check and shows as "(-1)" in
    // the message.
    const int code = codeValue.isDouble() ? int(codeValue.toDouble()) : -1;
    if (code != 0) throw TriviaApiException(triviaMessageForCode(code), code);
    // Elements that are not objects are skipped, so the list can be short or empty even when the
    // code is 0.
    QList<TriviaQuestion> questions;
    for (const QJsonValue& v : answer.value(u"results"_s).toArray())
        if (v.isObject()) questions.append(TriviaQuestion::fromJson(v.toObject()));
    co_return questions;
}

QCoro::Task<QString> TriviaApi::requestToken() {
    QCoro::Task<QJsonObject> asking = get(u"/api_token.php"_s, {{u"command"_s, u"request"_s}});
    const QJsonObject answer = co_await std::move(asking);
    const QJsonValue token = answer.value(u"token"_s);
    // A number is accepted in its text form; a missing token or one of another kind becomes empty
    // and throws below.
    const QString text = token.isString() ? token.toString()
                                          : (token.isDouble() ? QString::number(token.toDouble()) : QString());
    if (text.isEmpty()) throw TriviaApiException(u"Could not get a trivia session token."_s);
    co_return text;
}

QCoro::Task<> TriviaApi::resetToken(QString token) {
    QCoro::Task<QJsonObject> asking = get(u"/api_token.php"_s, {{u"command"_s, u"reset"_s}, {u"token"_s, token}});
    // Awaited for its exceptions: once get returns an object, the reset counts as done, whatever
    // the object says.
    const QJsonObject ignored = co_await std::move(asking);
    (void)ignored;
}

} // namespace tarvo::features::trivia
