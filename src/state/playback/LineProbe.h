#pragma once

// A line-busy probe of the service, started before the caller builds its requests and awaited
// when it is about to play. Its answer is bounded: a probe that has not answered 3 s after its
// start reads as no answer, so a slow or dead service never holds playback back for longer.

#include <QCoroTask>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace tarvo::state {

// What the service said of a line.
struct LineProbeAnswer {
    bool busy{false};
    QString recording; // the recording that holds it, "" when a viewer does
    QString watcher;   // the other device's name, may be ""
    friend bool operator==(const LineProbeAnswer&, const LineProbeAnswer&) = default;
};

class LineProbe {
public:
    static constexpr qint64 kLimitMs = 3'000;

    // Starts `probe` at once (its failures read as no answer) and the 3 s limit with it.
    explicit LineProbe(std::function<QCoro::Task<std::optional<LineProbeAnswer>>()> probe);
    ~LineProbe();
    LineProbe(const LineProbe&) = delete;
    LineProbe& operator=(const LineProbe&) = delete;

    // The answer, or none when it did not come within 3 s of the start. Awaited again, it gives
    // the same result at once.
    QCoro::Task<std::optional<LineProbeAnswer>> answer();
    // When the answer came and said the line is free; none otherwise.
    [[nodiscard]] std::optional<qint64> answeredFreeAtMs() const;

    struct Shared;

private:
    std::shared_ptr<Shared> m_shared;
};

} // namespace tarvo::state
