#pragma once

#include "data/sources/XmltvParser.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

namespace tarvo {

// Sized for TV devices: an all-countries guide is refused with a message the user can act on
// rather than exhausting memory or storage.
struct XmltvLimits {
    qint64 byteLimit{157'286'400}; // 150 MiB, on the wire and again after inflating
    qint64 programmeLimit{400'000};
    int batchSize{2'000};
};

// "Too big for a TV (…MB). Use a single-country guide, not an all-countries one."
[[nodiscard]] QString xmltvTooBigText(qint64 bytes);
[[nodiscard]] QString xmltvTooManyProgrammesText(qint64 limit);

// Guide bytes in, rows out, in constant memory: detects gzip by its magic bytes (whatever the
// address or headers claim), inflates and parses as bytes arrive, keeps only programmes inside
// the window and hands them on in batches. Enforces the byte and programme limits. Runs on one
// thread; the caller decides when to feed it and may pause between inflated pieces.
class XmltvIngestStream {
public:
    using BatchFn = std::function<void(std::vector<EpgRow>&&)>;

    XmltvIngestStream(qint64 windowStart, qint64 windowEnd, XmltvLimits limits, BatchFn onBatch);
    ~XmltvIngestStream();
    XmltvIngestStream(const XmltvIngestStream&) = delete;
    XmltvIngestStream& operator=(const XmltvIngestStream&) = delete;

    // Queues body bytes as received (counted against the byte limit at once).
    void append(const QByteArray& bytes);
    // Works through queued bytes until they are used up, the stream failed, or `pause()` says
    // to wait (checked after each inflated piece). `pause` may be empty.
    void pump(const std::function<bool()>& pause = {});
    // The body ended: parses what is left and sends the last batch. False when it failed.
    bool finish();

    [[nodiscard]] bool failed() const { return !m_error.isEmpty(); }
    [[nodiscard]] QString errorText() const { return m_error; }
    [[nodiscard]] bool hasPendingInput() const;
    [[nodiscard]] bool compressed() const { return m_mode == Mode::Gzip; }
    [[nodiscard]] qint64 programmes() const { return m_count; }
    // The guide held more programmes than the limit: the batches sent before it stay good.
    [[nodiscard]] bool overProgrammeLimit() const { return m_overLimit; }
    [[nodiscard]] qint64 wireBytes() const { return m_wireBytes; }
    [[nodiscard]] qint64 inflatedBytes() const { return m_inflatedBytes; }

private:
    enum class Mode { Undecided, Plain, Gzip };
    struct Inflater;

    void fail(const QString& text);
    void decideMode(bool atEnd);
    bool feedXml(const char* data, std::size_t size);
    bool onProgramme(const XmltvElement& element);

    qint64 m_windowStart;
    qint64 m_windowEnd;
    XmltvLimits m_limits;
    BatchFn m_onBatch;
    XmltvStreamParser m_parser;
    std::unique_ptr<Inflater> m_inflater;
    Mode m_mode{Mode::Undecided};
    QByteArray m_pending; // received, not yet inflated/parsed
    qsizetype m_pendingOffset{0};
    std::vector<EpgRow> m_batch;
    qint64 m_count{0};
    bool m_overLimit{false};
    qint64 m_wireBytes{0};
    qint64 m_inflatedBytes{0};
    QString m_error;
};

} // namespace tarvo
