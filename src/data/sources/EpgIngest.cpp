/*
 * Refreshes a playlist's guide sources one after another and records how each one went. The
 * refresh reads the sources from the store, hands each one that is due to `ingestOne`, and `drain`
 * moves its programmes from the download to the store batch by batch. Download errors end up in
 * the source's status row, while an error in writing that row ends the whole run. `m_running` and
 * `m_pending` tie overlapping calls together: the first call works, and a later one only leaves
 * its playlist id behind.
 */
#include "data/sources/EpgIngest.h"

#include "core/utils/Clock.h"
#include "core/utils/Log.h"

#include <QUrl>

#include <exception>
#include <utility>

namespace tarvo {

namespace {

const QString kNoProgrammes = QStringLiteral("No programmes found in this guide");

// Division truncates toward zero, so -1500 ms gives -1 with remainder -500, and the correction
// makes it -2.
qint64 epochSecondsNow() {
    const qint64 ms = Clock::instance().nowMs();
    // Whole seconds toward minus infinity.
    return ms / 1000 - ((ms % 1000 < 0) ? 1 : 0);
}

// `EpgIngestError` must be caught before `std::exception`, its base, so that its own QString text
// is used.
QString errorText(std::exception_ptr error) {
    try {
        std::rethrow_exception(std::move(error));
    } catch (const EpgIngestError& e) {
        return e.text();
    } catch (const std::exception& e) {
        const QString what = QString::fromUtf8(e.what());
        return what.isEmpty() ? QStringLiteral("Unknown error") : what;
    } catch (...) {
        return QStringLiteral("Unknown error");
    }
}

// Runs a refresh nobody waits for; its errors have nowhere to go.
QCoro::Task<> refreshDetached(EpgIngest* ingest, QString playlistId) {
    try {
        auto run = ingest->refresh(std::move(playlistId));
        co_await std::move(run);
    } catch (...) {
        log::caught(u"refreshDetached");
    }
}

} // namespace

// The steps rely on unsigned 32-bit wrap-around. Changing any of them gives known addresses new
// ids, and their stored rows would no longer match.
QString epgSourceIdFor(const QString& playlistId, const QString& url) {
    quint32 h = 0;
    for (const QChar unit : url) {
        h += unit.unicode();
        h += h << 10;
        h ^= h >> 6;
    }
    h += h << 3;
    h ^= h >> 11;
    h += h << 15;
    h &= 0x3FFF'FFFFu;
    if (h == 0) h = 1;
    return QStringLiteral("epg:") + playlistId + u':' + QString::number(h);
}

QString epgSourceLabelFor(const QString& url) {
    const QString host = QUrl(url).host();
    return host.isEmpty() ? QStringLiteral("Guide") : host;
}

// The ellipsis is one UTF-16 unit, so a text of 121 units comes back with 118.
QString epgShortError(const QString& text) {
    if (text.size() <= 120) return text;
    return text.left(117) + QStringLiteral("…");
}

EpgIngest::EpgIngest(std::shared_ptr<EpgIngestStore> store, QObject* parent)
    : QObject(parent), m_store(std::move(store)) {}

EpgIngest::~EpgIngest() = default;

void EpgIngest::setRunning(bool running) {
    if (m_running == running) return;
    m_running = running;
    Q_EMIT runningChanged();
}

QCoro::Task<int> EpgIngest::refresh(QString playlistId, bool force) {
    if (m_running) {
        // The one slot is overwritten by each later call, and `force` is not kept.
        m_pending = std::move(playlistId);
        co_return 0;
    }
    // Set before the first `co_await`, so a call arriving while this run is suspended sees it.
    setRunning(true);
    int total = 0;
    std::exception_ptr error;
    try {
        // Tasks are named before being awaited: g++ 12 mishandles temporaries (arguments
        // included) inside co_await expressions.
        auto readSources = m_store->epgSourcesFor(playlistId);
        const std::vector<EpgIngestSource> sources = co_await std::move(readSources);
        // One time serves all sources of the run, for the age check, the programme window and the
        // stored fetch time.
        const qint64 now = epochSecondsNow();
        for (const EpgIngestSource& source : sources) {
            if (!source.enabled) continue;
            // A source fetched 21,599 s ago is skipped, one fetched 21,600 s ago is due, and one
            // never fetched passes.
            if (!force && source.lastFetchedAt && now - *source.lastFetchedAt < kRefetchAfterSeconds) continue;
            auto one = ingestOne(source, now);
            total += co_await std::move(one);
        }
        if (total > 0) {
            auto prune = m_store->pruneEpgBefore(epochSecondsNow() - kPruneAfterSeconds);
            co_await std::move(prune);
        }
    } catch (...) {
        // Held back rather than thrown on, so that the running flag is cleared and a pending
        // refresh starts first.
        error = std::current_exception();
    }
    // Must come before the pending refresh starts, which would otherwise find a run in progress
    // and only register itself again.
    setRunning(false);
    // `total` still holds what earlier sources stored when a later one threw, so listeners hear of
    // those programmes.
    if (total > 0) Q_EMIT programmesStored();
    // Emptied before the next run starts, so that run can collect a pending request of its own.
    if (std::optional<QString> next = std::exchange(m_pending, std::nullopt)) {
        refreshDetached(this, std::move(*next));
    }
    if (error) std::rethrow_exception(error);
    co_return total;
}

QCoro::Task<int> EpgIngest::ingestOne(EpgIngestSource source, qint64 now) {
    EpgSourceStatus status{source.id, source.playlistId, source.url, source.label, source.enabled, now, {}, {}};
    int count = 0;
    int kept = 0;
    // A `co_await` is not allowed inside a catch handler, so the error is carried out and its
    // status written below.
    std::exception_ptr error;
    try {
        auto download = drain(source.url, now - kWindowBackSeconds, now + kWindowAheadSeconds);
        count = co_await std::move(download);
    } catch (const EpgIngestError& e) {
        kept = e.kept();
        error = std::current_exception();
    } catch (...) {
        error = std::current_exception();
    }
    if (error) {
        const QString text = epgShortError(errorText(error));
        status.lastError = text;
        if (kept > 0) {
            // Too big a guide still leaves its first programmes stored and shown: the count says so.
            status.lastCount = kept;
        } // otherwise the count of the last good fetch stays
        auto write = m_store->upsertEpgSource(status);
        co_await std::move(write);
        if (kept > 0) {
            log::line(u"EPG SOURCE", QStringLiteral("\"%1\" CUT SHORT, kept the first %2 programmes: %3")
                                         .arg(source.label)
                                         .arg(kept)
                                         .arg(text));
        } else {
            log::line(u"EPG SOURCE", QStringLiteral("\"%1\" FAILED: %2").arg(source.label, text));
        }
        // Returned as a normal count, so a guide cut at its limit still leads to pruning and the
        // stored signal.
        co_return kept;
    }
    if (count > 0) {
        status.lastCount = count;
        // `lastError` is still absent here, which clears the error of an earlier failed fetch.
        auto write = m_store->upsertEpgSource(status);
        co_await std::move(write);
        log::line(u"EPG SOURCE", QStringLiteral("\"%1\": %2 programmes").arg(source.label).arg(count));
        co_return count;
    }
    // A download that worked but held no programmes sets the count to 0, unlike a failed one,
    // which leaves the stored count alone.
    status.lastCount = 0;
    status.lastError = kNoProgrammes;
    auto write = m_store->upsertEpgSource(status);
    co_await std::move(write);
    co_return 0;
}

QCoro::Task<int> EpgIngest::drain(QString url, qint64 windowStart, qint64 windowEnd) {
    const QUrl address(url.trimmed());
    const QString scheme = address.scheme().toLower();
    // Only web addresses: the download client would otherwise read local files too.
    if (!address.isValid() || (scheme != u"http" && scheme != u"https") || address.host().isEmpty()) {
        throw EpgIngestError(QStringLiteral("Guide address must start with http:// or https://"));
    }
    XmltvFetchJob job(address, windowStart, windowEnd, m_limits, m_timeouts);
    int count = 0;
    for (;;) {
        auto nextMessage = job.next();
        XmltvFetchMessage message = co_await std::move(nextMessage);
        if (message.kind == XmltvFetchMessage::Kind::Batch) {
            // Read before the rows are moved into the store call.
            const int size = int(message.rows->size());
            auto store = m_store->upsertEpg(std::move(message.rows));
            co_await std::move(store);
            count += size;
            // Acknowledged only once the batch is stored; if storing throws, the batch is neither
            // counted nor acknowledged.
            job.ack();
        } else if (message.kind == XmltvFetchMessage::Kind::Failed) {
            // Earlier batches are already stored either way. After two batches of 500, a stop at
            // the limit reports 1000 kept, while any other failure reports 0.
            throw EpgIngestError(message.error, message.cutAtLimit ? count : 0);
        } else {
            break;
        }
    }
    co_return count;
}

} // namespace tarvo
