#pragma once

#include "data/sources/XmltvStream.h"

#include <QCoroTask>
#include <QObject>
#include <QThread>
#include <QUrl>

#include <coroutine>
#include <deque>
#include <memory>
#include <vector>

namespace tarvo {

class XmltvFetchWorker;

// Time-outs of a guide download.
struct XmltvTimeouts {
    qint64 headMs{60'000};  // until the status line and headers arrive
    qint64 stallMs{45'000}; // without a byte of the body
};

// What the download thread sends back, in order: batches, then one failure or one end.
struct XmltvFetchMessage {
    enum class Kind { Batch, Failed, Done };
    Kind kind{Kind::Done};
    std::shared_ptr<std::vector<EpgRow>> rows; // Batch
    QString error;                             // Failed: a sentence for the status row
    bool cutAtLimit{false};                    // Failed: over the programme limit, the batches sent stay
};

// One guide download on a thread of its own: the HTTP request, inflating and parsing all run
// there, and only batches of rows cross to the owner's thread. The worker sends a few batches
// ahead and then waits for `ack()` (the owner stored one), so a slow database holds the
// download back instead of piling rows up in memory.
//
// Destroying the job stops the download at once; nothing is delivered afterwards.
class XmltvFetchJob : public QObject {
    Q_OBJECT
public:
    XmltvFetchJob(QUrl url, qint64 windowStart, qint64 windowEnd, XmltvLimits limits = {}, XmltvTimeouts timeouts = {},
                  QObject* parent = nullptr);
    ~XmltvFetchJob() override;

    // The next message (waits for one).
    QCoro::Task<XmltvFetchMessage> next();
    // The last batch taken from `next()` has been stored.
    void ack();

    // Batches the worker may have in flight before it waits for an ack.
    static constexpr int kBatchesAhead = 3;

private:
    friend class XmltvFetchWorker;
    void deliver(XmltvFetchMessage message);

    std::unique_ptr<QThread> m_thread;
    XmltvFetchWorker* m_worker{nullptr}; // lives on m_thread, deleted there when it ends
    std::deque<XmltvFetchMessage> m_queue;
    std::coroutine_handle<> m_waiter; // the coroutine waiting in next(), if any
};

} // namespace tarvo
