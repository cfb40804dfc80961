#pragma once

// Transcoding before the relay is a facility of the Android host; this desktop build has none, so
// every start answers no address and casting goes on with the source itself.

#include <QString>

#include <optional>

namespace tarvo::cast {

class CastTranscoder {
public:
    [[nodiscard]] static bool available() { return false; }
    [[nodiscard]] std::optional<QString> start(const QString&) { return std::nullopt; }
    [[nodiscard]] std::optional<QString> vodStart(const QString&) { return std::nullopt; }
    void stop() {}
    void vodStop() {}
};

} // namespace tarvo::cast
