// How the end of one Xtream try is read: which answers and failures end a request, which climb
// the retry ladder, and which count as silence for the host's breaker.
#include "data/sources/XtreamVerdict.h"

#include "data/sources/XtreamApi.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

using namespace tarvo;
using namespace Qt::StringLiterals;

namespace {

using Next = TryVerdict::Next;
using Kind = XtreamErrorKind;
using E = QNetworkReply::NetworkError;
using Origin = HttpFailure::Origin;

// The rows show the split by range: 5xx is retried, 401 and 403 end the request as auth, the other
// 4xx rows end it as refused, and what is left, such as 204 or 302, ends it as unexpected. 400 and
// 499 pin both ends of the refused range, and 500 sits one past it, where retrying begins.
TEST(XtreamVerdict, AnswerStatuses) {
    struct Case {
        int status;
        Next next;
        Kind kind;
        const char* message;
    };
    const Case cases[] = {
        {200, Next::read, Kind::unknown, ""},
        {500, Next::retry, Kind::providerDown, "Server error 500"},
        {503, Next::retry, Kind::providerDown, "Server error 503"},
        {401, Next::fail, Kind::auth, "Unauthorized (HTTP 401/403)"},
        {403, Next::fail, Kind::auth, "Unauthorized (HTTP 401/403)"},
        {400, Next::fail, Kind::refused, "Provider refused the line (HTTP 400)"},
        {429, Next::fail, Kind::refused, "Provider refused the line (HTTP 429)"},
        {458, Next::fail, Kind::refused, "Provider refused the line (HTTP 458)"},
        {499, Next::fail, Kind::refused, "Provider refused the line (HTTP 499)"},
        {204, Next::fail, Kind::unknown, "Unexpected HTTP 204"},
        {302, Next::fail, Kind::unknown, "Unexpected HTTP 302"},
    };
    for (const Case& c : cases) {
        // The rows share one set of assertions, so the trace tells which status failed.
        SCOPED_TRACE(c.status);
        const TryVerdict v = classifyStatus(c.status);
        EXPECT_EQ(v.next, c.next);
        // For a status that is to be read, the table promises nothing beyond next, so the unknown
        // kind and empty message in the 200 row are fillers and are not compared.
        if (c.next == Next::read) continue;
        EXPECT_EQ(v.kind, c.kind);
        EXPECT_EQ(v.message, QString::fromUtf8(c.message));
        // A status means the host did answer, so even a 503 that is retried must not count as
        // silence, and there is no underlying failure to carry as a cause.
        EXPECT_FALSE(v.noAnswer);
        EXPECT_FALSE(v.cause);
    }
}

// The verdict depends on where a failure arose as well as on its code. TimeoutError shows this:
// from Origin::timedOut it keeps its own text and is not silence, while from Origin::socket it
// becomes "Network error" with noAnswer set.
TEST(XtreamVerdict, FailuresWithoutAnAnswer) {
    auto http = [](Origin origin, E code, const char* text) {
        return std::make_exception_ptr(HttpFailure(origin, code, QString::fromUtf8(text)));
    };
    struct Case {
        const char* name;
        std::exception_ptr failure;
        // Whether the client had been closed. It turns the retry of a refused connection, a client
        // error or an unknown exception into fail, but leaves the whole time limit on retry.
        bool closed;
        Next next;
        Kind kind;
        const char* message;
        // Silence from the host, as when a connection is refused, not made in time or reset. A
        // closed client clears it: "refused" expects true, "refused, closed" false.
        bool noAnswer;
        // Set in the socket and tls rows, and unlike noAnswer it stays true when the client is
        // closed. An unknown host or being offline sets it without counting as silence.
        bool connectFailure;
    };
    // OperationCanceledError alone does not end a request: the "aborted" row is retried, while the
    // same code from Origin::client with the already closed text fails, even though closed is
    // false.
    const Case cases[] = {
        {"whole time limit", http(Origin::timedOut, E::TimeoutError, "Request timed out"), false, Next::retry,
         Kind::network, "Request timed out", false, false},
        // A time limit that ended the try before the client was closed still stands as the error.
        {"whole time limit, closed", http(Origin::timedOut, E::TimeoutError, "Request timed out"), true, Next::retry,
         Kind::network, "Request timed out", false, false},
        {"refused", http(Origin::socket, E::ConnectionRefusedError, "Connection refused"), false, Next::retry,
         Kind::network, "Network error", true, true},
        {"no connection in time", http(Origin::socket, E::TimeoutError, "Connection timed out"), false, Next::retry,
         Kind::network, "Network error", true, true},
        {"unknown host", http(Origin::socket, E::HostNotFoundError, "Failed host lookup"), false, Next::retry,
         Kind::network, "Network error", false, true},
        {"offline", http(Origin::socket, E::TemporaryNetworkFailureError, "Network is unreachable"), false, Next::retry,
         Kind::network, "Network error", false, true},
        {"refused, closed", http(Origin::socket, E::ConnectionRefusedError, "Connection refused"), true, Next::fail,
         Kind::network, "Network error", false, true},
        {"tls handshake", http(Origin::tls, E::SslHandshakeFailedError, "handshake failed"), false, Next::retry,
         Kind::network, "Network error", false, true},
        {"aborted", http(Origin::aborted, E::OperationCanceledError, "Request aborted"), false, Next::retry,
         Kind::network, "Network error", false, false},
        {"client, reset", http(Origin::client, E::ProtocolFailure, "connection reset"), false, Next::retry,
         Kind::network, "HTTP client error: connection reset", true, false},
        {"client, other", http(Origin::client, E::ProtocolFailure, "bad chunk"), false, Next::retry, Kind::network,
         "HTTP client error: bad chunk", false, false},
        {"client closed itself",
         http(Origin::client, E::OperationCanceledError, "HTTP request failed. Client is already closed."), false,
         Next::fail, Kind::network, "HTTP client error: HTTP request failed. Client is already closed.", false, false},
        {"client, closed", http(Origin::client, E::ProtocolFailure, "connection reset"), true, Next::fail,
         Kind::network, "HTTP client error: connection reset", false, false},
        {"provider down", std::make_exception_ptr(XtreamException(Kind::providerDown, u"down"_s)), false, Next::retry,
         Kind::providerDown, "down", false, false},
        {"provider failure of another kind", std::make_exception_ptr(XtreamException(Kind::auth, u"no"_s)), false,
         Next::passOn, Kind::auth, "no", false, false},
        {"anything else", std::make_exception_ptr(std::runtime_error("odd")), false, Next::retry, Kind::network,
         "Network error", false, false},
        {"anything else, closed", std::make_exception_ptr(std::runtime_error("odd")), true, Next::fail, Kind::network,
         "Network error", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TryVerdict v = classifyFailure(c.failure, c.closed);
        EXPECT_EQ(v.next, c.next);
        EXPECT_EQ(v.kind, c.kind);
        // The text depends on the origin: client failures keep their detail after "HTTP client
        // error: ", while socket, tls and aborted ones are reduced to "Network error".
        EXPECT_EQ(v.message, QString::fromUtf8(c.message));
        EXPECT_EQ(v.noAnswer, c.noAnswer);
        EXPECT_EQ(v.connectFailure, c.connectFailure);
    }
}

// The error a retry keeps carries the HTTP layer's failure, so callers can still tell silence
// from a cut line; a provider error keeps its own cause.
TEST(XtreamVerdict, ErrorsCarryTheirCause) {
    const auto refused = std::make_exception_ptr(
        HttpFailure(Origin::socket, E::ConnectionRefusedError, u"Connection refused"_s));
    const XtreamException kept = classifyFailure(refused, false).error();
    EXPECT_EQ(kept.kind(), Kind::network);
    // The kept error is a plain network error by now, so the refusal can be recognised only
    // through its cause.
    EXPECT_TRUE(XtreamApi::isNoAnswer(kept.cause()));

    const auto inner = std::make_exception_ptr(std::runtime_error("inner"));
    const auto down = std::make_exception_ptr(XtreamException(Kind::providerDown, u"down"_s, inner));
    // Equality of exception_ptr means the same exception object, so this fails if down itself
    // becomes the cause or inner is copied into a new exception.
    EXPECT_EQ(classifyFailure(down, false).error().cause(), inner);
}

} // namespace
