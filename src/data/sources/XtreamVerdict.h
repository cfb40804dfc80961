#pragma once

// How one try of an Xtream request ended, read for the retry ladder: pure functions of what the
// try saw, so each case can be checked without a network.

#include "data/sources/XtreamTypes.h"

#include <QString>

#include <exception>
#include <optional>

namespace tarvo {

struct TryVerdict {
    enum class Next : unsigned char {
        // A 200 answer: its body is read.
        read,
        // Worth another try on the ladder; the error stands when no try is left.
        retry,
        // The request ends with the error.
        fail,
        // The request ends with the try's own failure, raised as it is.
        passOn,
    };
    Next next{Next::read};
    XtreamErrorKind kind{XtreamErrorKind::unknown};
    QString message;
    // What the error carries as its cause (the failure of the HTTP layer, where there is one).
    std::exception_ptr cause;
    // Nobody answered: counts toward the host's breaker.
    bool noAnswer{false};
    // No connection to the provider came about (refused, no such host, TLS handshake…).
    bool connectFailure{false};

    [[nodiscard]] XtreamException error() const { return XtreamException(kind, message, cause); }
};

// A try that got an answer with this HTTP status.
[[nodiscard]] TryVerdict classifyStatus(int status);
// A try that ended in `failure` without a usable answer; `closed` when the client was closed
// meanwhile (nothing is retried then).
[[nodiscard]] TryVerdict classifyFailure(const std::exception_ptr& failure, bool closed);

} // namespace tarvo
