/*
 * Turns the outcome of one try, a status or a captured exception, into a verdict that names the
 * next step and the error to raise. Status verdicts carry no cause; only the HttpFailure branch
 * can set noAnswer or connectFailure. Nothing is kept between calls.
 */
#include "data/sources/XtreamVerdict.h"

#include "data/sources/XtreamApi.h"

namespace tarvo {

namespace {

TryVerdict verdict(TryVerdict::Next next, XtreamErrorKind kind, QString message, std::exception_ptr cause = {}) {
    TryVerdict v;
    v.next = next;
    v.kind = kind;
    v.message = std::move(message);
    v.cause = std::move(cause);
    return v;
}

} // namespace

TryVerdict classifyStatus(int status) {
    using Next = TryVerdict::Next;
    if (status == 200) return verdict(Next::read, XtreamErrorKind::unknown, QString());
    if (status >= 500)
        return verdict(Next::retry, XtreamErrorKind::providerDown, QStringLiteral("Server error %1").arg(status));
    // Has to come before the general 4xx test, which would report these two as refused instead of
    // auth.
    if (status == 401 || status == 403)
        return verdict(Next::fail, XtreamErrorKind::auth, QStringLiteral("Unauthorized (HTTP 401/403)"));
    if (status >= 400 && status <= 499)
        return verdict(Next::fail, XtreamErrorKind::refused,
                       QStringLiteral("Provider refused the line (HTTP %1)").arg(status));
    // Left over are codes below 400 other than 200, such as 204 or 302; they end the request
    // without a retry.
    return verdict(Next::fail, XtreamErrorKind::unknown, QStringLiteral("Unexpected HTTP %1").arg(status));
}

TryVerdict classifyFailure(const std::exception_ptr& failure, bool closed) {
    using Next = TryVerdict::Next;
    const Next retryUnlessClosed = closed ? Next::fail : Next::retry;
    try {
        std::rethrow_exception(failure);
    } catch (const HttpFailure& f) {
        // Returns before the two flags are worked out, so a time-out leaves noAnswer and
        // connectFailure false.
        if (f.origin() == HttpFailure::Origin::timedOut)
            return verdict(Next::retry, XtreamErrorKind::network, QStringLiteral("Request timed out"), failure);
        TryVerdict v;
        if (f.origin() == HttpFailure::Origin::client) {
            // The client's own "closed" failure is never worth another try.
            const bool closedFailure = f.message().contains(QLatin1String("Client is already closed"));
            v = verdict(closedFailure ? Next::fail : retryUnlessClosed, XtreamErrorKind::network,
                        QStringLiteral("HTTP client error: ") + f.message(), failure);
        } else {
            v = verdict(retryUnlessClosed, XtreamErrorKind::network, QStringLiteral("Network error"), failure);
        }
        // Tied to a retry verdict so that a try cut short by closing the client does not count as
        // the provider's silence.
        v.noAnswer = v.next == Next::retry && XtreamApi::isNoAnswer(f);
        v.connectFailure = XtreamApi::isConnectFailure(f);
        return v;
    } catch (const XtreamException& e) {
        if (e.kind() == XtreamErrorKind::network || e.kind() == XtreamErrorKind::providerDown)
            return verdict(Next::retry, e.kind(), e.message(), e.cause());
        // The caller raises the original here, because error() would build a plain XtreamException
        // and lose a subclass such as RequestCancelledException.
        return verdict(Next::passOn, e.kind(), e.message(), e.cause());
    } catch (...) {
        return verdict(retryUnlessClosed, XtreamErrorKind::network, QStringLiteral("Network error"), failure);
    }
}

} // namespace tarvo
