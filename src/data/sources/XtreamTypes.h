#pragma once

#include <QByteArray>
#include <QNetworkReply>
#include <QString>

#include <simdjson.h>

#include <exception>
#include <functional>
#include <memory>
#include <optional>

namespace tarvo {

// What went wrong talking to a provider. Only the identity and the name of a kind matter;
// nothing stores or compares their positions.
enum class XtreamErrorKind { network, auth, expired, disabled, refused, providerDown, parse, unknown };

[[nodiscard]] QString kindName(XtreamErrorKind kind);

// The urgency of a catalogue request; each has a guard lane of the same name.
enum class FetchPriority { detail = 0, user = 1, background = 2 };

// The provider guard's lanes, in serving order (detail first).
enum class GuardLane { detail, user, background };

[[nodiscard]] GuardLane laneFor(FetchPriority priority);
[[nodiscard]] QString laneName(GuardLane lane);

// Why the provider guard refused a request.
enum class GuardBlock { breakerOpen, lineRefused, backgroundBudgetSpent, walkBudgetSpent, slowDown, cancelled };

[[nodiscard]] QString blockName(GuardBlock block);

// What a finished request tells the host's breaker.
enum class GuardOutcome { answered, noAnswer, neutral };

// Answers whether the caller no longer wants the result of a request.
using CancelCheck = std::function<bool()>;

// Who asks and how urgently, handed explicitly to every provider call instead of living in
// task-local storage: the lane, whether the request walks a whole catalogue, and the caller's
// cancel check (none when the caller never gives up).
struct RequestContext {
    GuardLane lane{GuardLane::user};
    bool walker{false};
    CancelCheck cancelled;

    [[nodiscard]] bool isCancelled() const { return cancelled && cancelled(); }
};

// A provider failure; screens show `message()`.
class XtreamException : public std::exception {
public:
    XtreamException(XtreamErrorKind kind, QString message, std::exception_ptr cause = nullptr);

    [[nodiscard]] XtreamErrorKind kind() const { return m_kind; }
    [[nodiscard]] const QString& message() const { return m_message; }
    [[nodiscard]] const std::exception_ptr& cause() const { return m_cause; }
    // "XtreamException(kind): message"
    [[nodiscard]] QString toString() const;
    const char* what() const noexcept override { return m_what.constData(); }

private:
    XtreamErrorKind m_kind;
    QString m_message;
    std::exception_ptr m_cause;
    QByteArray m_what;
};

// A request dropped because its caller no longer wanted it; it was never sent.
class RequestCancelledException : public XtreamException {
public:
    RequestCancelledException();
};

// A request the provider guard refused, with the guard's reason.
class ProviderPausedException : public XtreamException {
public:
    [[nodiscard]] static ProviderPausedException of(GuardBlock block);
    [[nodiscard]] GuardBlock block() const { return m_block; }

private:
    ProviderPausedException(GuardBlock block, XtreamErrorKind kind, QString message);
    GuardBlock m_block;
};

// What a refused guard admission or confirmation completes with.
class GuardBlocked : public std::exception {
public:
    explicit GuardBlocked(GuardBlock block);
    [[nodiscard]] GuardBlock block() const { return m_block; }
    // "GuardBlocked(name)"
    [[nodiscard]] QString toString() const;
    const char* what() const noexcept override { return m_what.constData(); }

private:
    GuardBlock m_block;
    QByteArray m_what;
};

// A failure of the HTTP layer below a provider request: the reply's error code and text, and
// whether the request had been aborted on purpose (time-out or cancellation). Kept as the cause
// of the XtreamException the caller sees. The text never holds the request's address.
class HttpFailure : public std::exception {
public:
    enum class Origin { socket, client, tls, aborted, timedOut };

    HttpFailure(Origin origin, QNetworkReply::NetworkError code, QString message);

    [[nodiscard]] Origin origin() const { return m_origin; }
    [[nodiscard]] QNetworkReply::NetworkError code() const { return m_code; }
    [[nodiscard]] const QString& message() const { return m_message; }
    const char* what() const noexcept override { return m_what.constData(); }

private:
    Origin m_origin;
    QNetworkReply::NetworkError m_code;
    QString m_message;
    QByteArray m_what;
};

// A decoded JSON answer. The tree lives in a document of its own (the parser's work space is
// gone once it is read), so it can move between threads and outlive the body text it was read from.
class JsonDocument {
public:
    // An empty object.
    JsonDocument();
    // Decodes `utf8`; throws simdjson::simdjson_error when it is not JSON.
    [[nodiscard]] static JsonDocument parse(const QByteArray& utf8);
    // Decodes `length` bytes at `utf8` without copying them: simdjson::SIMDJSON_PADDING bytes past
    // the end must be readable. Throws like parse().
    [[nodiscard]] static JsonDocument parsePadded(const char* utf8, size_t length);

    [[nodiscard]] simdjson::dom::element root() const { return m_root; }
    [[nodiscard]] bool isObject() const { return m_root.type() == simdjson::dom::element_type::OBJECT; }

private:
    explicit JsonDocument(int) {}
    [[nodiscard]] static JsonDocument read(const char* utf8, size_t length, bool padded);
    std::shared_ptr<simdjson::dom::document> m_document;
    simdjson::dom::element m_root;
};

} // namespace tarvo
