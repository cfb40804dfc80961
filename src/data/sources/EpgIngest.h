#pragma once

#include "data/sources/XmltvFetch.h"
#include "data/sources/XmltvParser.h"
#include "data/sources/XmltvStream.h"

#include <QCoroTask>
#include <QObject>
#include <QString>

#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

namespace tarvo {

// A guide source as the ingest reads it (a row of `epg_sources`; times in epoch seconds).
// The id of a playlist's guide source of `url`: "epg:" + playlist id + ":" + the address's
// one-at-a-time hash over its UTF-16 units (low 30 bits, never 0), so the same address added
// again to the same playlist is the same source.
[[nodiscard]] QString epgSourceIdFor(const QString& playlistId, const QString& url);
// A source's label when none was given: the address's host, else "Guide".
[[nodiscard]] QString epgSourceLabelFor(const QString& url);

struct EpgIngestSource {
    QString id;
    QString playlistId;
    QString url;
    QString label;
    bool enabled{true};
    std::optional<qint64> lastFetchedAt;
    std::optional<qint64> lastCount;
    std::optional<QString> lastError;

    bool operator==(const EpgIngestSource&) const = default;
};

// The status written back after each source: the whole row, inserted or updated on `id`.
// `lastCount` absent means "keep the stored count" (a failed fetch); `lastError` absent
// is written as NULL.
struct EpgSourceStatus {
    QString id;
    QString playlistId;
    QString url;
    QString label;
    bool enabled{true};
    qint64 lastFetchedAt{0};
    std::optional<qint64> lastCount;
    std::optional<QString> lastError;
};

// Where the ingest reads its sources and writes programmes and statuses. Every operation runs
// on the database's own thread; failures are thrown to the awaiting caller.
class EpgIngestStore {
public:
    virtual ~EpgIngestStore() = default;
    // The playlist's sources in their stored order.
    virtual QCoro::Task<std::vector<EpgIngestSource>> epgSourcesFor(QString playlistId) = 0;
    virtual QCoro::Task<> upsertEpgSource(EpgSourceStatus status) = 0;
    // One transaction: each row inserted, or updated on (channel id, start).
    virtual QCoro::Task<> upsertEpg(std::shared_ptr<const std::vector<EpgRow>> rows) = 0;
    // Deletes every programme that ended before `epochSeconds`; returns how many.
    virtual QCoro::Task<qint64> pruneEpgBefore(qint64 epochSeconds) = 0;
};

// A guide source failed; `what()` is the text stored as the source's last error.
class EpgIngestError : public std::runtime_error {
public:
    explicit EpgIngestError(const QString& text, int kept = 0)
        : std::runtime_error(text.toStdString()), m_text(text), m_kept(kept) {}
    [[nodiscard]] const QString& text() const { return m_text; }
    // Programmes stored before the download stopped that make a usable guide on their own (the
    // first ones of a guide over the programme limit); 0 when what came before is not to be counted.
    [[nodiscard]] int kept() const { return m_kept; }

private:
    QString m_text;
    int m_kept;
};

// Error texts longer than 120 characters keep their first 117 and "…".
[[nodiscard]] QString epgShortError(const QString& text);

// Downloads the enabled XMLTV sources of a playlist and stores the programmes of the next days
// (from one day back to eight ahead). One run at a time: a refresh asked for during a run
// is remembered (the latest one) and runs, unforced, when the current run ends.
class EpgIngest : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool running READ running NOTIFY runningChanged)
public:
    static constexpr qint64 kRefetchAfterSeconds = 21'600; // 6 h; a failed fetch counts too
    static constexpr qint64 kWindowBackSeconds = 86'400;
    static constexpr qint64 kWindowAheadSeconds = 691'200; // 8 days
    static constexpr qint64 kPruneAfterSeconds = 86'400;

    explicit EpgIngest(std::shared_ptr<EpgIngestStore> store, QObject* parent = nullptr);
    ~EpgIngest() override;

    // The number of programmes stored by this run; 0 when the call only registered a pending
    // refresh. A source's own failure is recorded on its row; other errors are thrown.
    QCoro::Task<int> refresh(QString playlistId, bool force = false);

    [[nodiscard]] bool running() const { return m_running; }
    [[nodiscard]] std::optional<QString> pendingPlaylistId() const { return m_pending; }

    // Devices with other constraints (and tests) may change the limits and time-outs.
    void setLimits(XmltvLimits limits) { m_limits = limits; }
    void setTimeouts(XmltvTimeouts timeouts) { m_timeouts = timeouts; }
    [[nodiscard]] XmltvLimits limits() const { return m_limits; }

Q_SIGNALS:
    void runningChanged();
    // A run ended having stored programmes (once per run, not per batch).
    void programmesStored();

private:
    QCoro::Task<int> ingestOne(EpgIngestSource source, qint64 now);
    QCoro::Task<int> drain(QString url, qint64 windowStart, qint64 windowEnd);
    void setRunning(bool running);

    std::shared_ptr<EpgIngestStore> m_store;
    XmltvLimits m_limits;
    XmltvTimeouts m_timeouts;
    bool m_running{false};
    std::optional<QString> m_pending;
};

} // namespace tarvo
