#pragma once

// What a caught failure says, for a message or a card's cause.

#include <QString>

#include <exception>

namespace tarvo::features {

// The exception's own text, or "unknown failure" for anything that is not a std::exception.
[[nodiscard]] inline QString describeFailure(const std::exception_ptr& failure) {
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("unknown failure");
    }
}

} // namespace tarvo::features
